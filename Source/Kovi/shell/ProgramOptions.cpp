/*
 * Turns the program's arguments into a ProgramOptions, or into an error text, in one pass from
 * left to right. Each option is checked by itself while the pass runs; rules that tie options
 * together wait until the pass is over, because options may come in any order. The first problem
 * found ends the parse. Arguments without two leading dashes are not judged here but collected,
 * and SystemCommandLine later joins them into the one line that the classic switches travel in.
 */
#include "Kovi/shell/ProgramOptions.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

// Starts from a fresh result, so the options read before the problem are dropped and the caller
// gets defaults beside the error text.
ProgramOptionsResult Failed(std::string error)
{
    ProgramOptionsResult result;
    result.outcome = ProgramOptionsOutcome::Error;
    result.error = std::move(error);
    return result;
}

// Tells a classic switch from a path by its characters alone: "/s" and "/s12" pass, while
// "/home/me/OLD.CAT" fails at its second slash. An empty argument is no switch and so ends up
// quoted.
bool IsSwitch(const std::string& argument)
{
    // The length test comes first, because the tests after it read the first two characters.
    if (argument.size() < 2 || (argument[0] != '/' && argument[0] != '-')) return false;
    // The cast matters for bytes above 127: where char is signed they would reach isalpha as
    // negative numbers, for which it is not defined.
    if (!std::isalpha(static_cast<unsigned char>(argument[1]))) return false;
    for (size_t i = 2; i < argument.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(argument[i]))) return false;
    return true;
}

} // namespace

ProgramOptionsResult ParseProgramOptions(const std::vector<std::string>& arguments)
{
    ProgramOptionsResult result;
    // Kept apart from the values, since a value cannot show whether it was given: breed, for one,
    // already holds "dog" before any option is read. The flags catch repeats in the loop and feed
    // the combination rules after it.
    bool rootGiven = false, userGiven = false, framesGiven = false, demoGiven = false, dumpGiven = false,
         breedGiven = false, actionGiven = false, seedGiven = false, inputGiven = false, traceGiven = false,
         startGiven = false;

    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A single dash lands here too, so "-a" is kept as a classic switch and not reported as an
        // unknown option.
        if (!argument.starts_with("--")) {
            result.options.systemArguments.push_back(argument);
            continue;
        }
        // Parsing goes on after this, so a later mistake still wins: "--help --bogus" answers
        // Error, not Help. The plain flags match the whole argument; "--headless=1" matches none
        // of them and ends as an unknown option.
        if (argument == "--help") {
            result.outcome = ProgramOptionsOutcome::Help;
            continue;
        }
        if (argument == "--headless") {
            result.options.headless = true;
            continue;
        }
        if (argument == "--check-behaviour") {
            result.options.checkBehaviour = true;
            continue;
        }
        if (argument == "--screen-saver") {
            result.options.screenSaver = true;
            continue;
        }
        if (argument == "--print-settings") {
            result.options.printSettings = true;
            continue;
        }

        std::string_view name = argument;
        std::string value;
        bool hasValue = false;
        // Splits at the first equals sign, so "--user=/a=b" gives the name "--user" and the value
        // "/a=b". With "--root=" the value counts as present but empty, which is refused below
        // instead of taking the next argument.
        if (size_t eq = name.find('='); eq != std::string_view::npos) {
            value = argument.substr(eq + 1);
            name = name.substr(0, eq);
            hasValue = true;
        }
        bool* given = nullptr;
        std::string* target = nullptr;
        // Numbers are first caught as text in these, and converted once the value is known. Their
        // addresses also serve as marks: comparing target with them tells which option is being
        // handled.
        std::string frames, action, seed, start;
        if (name == "--root") {
            given = &rootGiven;
            target = &result.options.root;
        } else if (name == "--user") {
            given = &userGiven;
            target = &result.options.user;
        } else if (name == "--frames") {
            given = &framesGiven;
            target = &frames;
        } else if (name == "--demo") {
            given = &demoGiven;
            target = &result.options.demo;
        } else if (name == "--dump") {
            given = &dumpGiven;
            target = &result.options.dump;
        } else if (name == "--breed") {
            given = &breedGiven;
            target = &result.options.breed;
        } else if (name == "--action") {
            given = &actionGiven;
            target = &action;
        } else if (name == "--seed") {
            given = &seedGiven;
            target = &seed;
        } else if (name == "--start-time") {
            given = &startGiven;
            target = &start;
        } else if (name == "--input") {
            given = &inputGiven;
            target = &result.options.input;
        } else if (name == "--trace-behaviour") {
            given = &traceGiven;
            target = &result.options.traceBehaviour;
        } else {
            return Failed("unknown option: " + argument);
        }
        const bool isFrames = target == &frames;
        // Chosen by where the value would be stored. Whatever matches none of the tests is the
        // root or the user folder, so a new option with a value needs its own case here or it will
        // ask for a folder.
        const char* what = isFrames                           ? " needs a number of frames"
                           : target == &action                ? " needs an action number"
                           : target == &seed || target == &start ? " needs a number"
                           : target == &result.options.demo  ? " needs a name"
                           : target == &result.options.breed ? " needs a breed"
                           : target == &result.options.dump || target == &result.options.input ||
                                     target == &result.options.traceBehaviour
                               ? " needs a file"
                                                             : " needs a folder";
        // Tested before a value is fetched, so a repeat is reported as such even when its value is
        // missing.
        if (*given) return Failed(std::string(name) + " given twice");
        // Without an equals sign the next argument is the value, whatever it looks like, and the
        // index moves on so that it is not parsed again. In "--action -1" the value is "-1", which
        // the number check then refuses.
        if (!hasValue) {
            if (i + 1 >= arguments.size()) return Failed(std::string(name) + what);
            value = arguments[++i];
        }
        // Past this point the value has at least one character, which the number checks rely on
        // when they look at the first one.
        if (value.empty()) return Failed(std::string(name) + what);
        *given = true;
        *target = value;
        // Zero is refused because a frame count of 0 in the options stands for no limit.
        if (isFrames) {
            char* end = nullptr;
            // strtol sets errno on overflow but does not reset it on success, so an old error
            // would otherwise be taken for a bad number.
            errno = 0;
            const long n = std::strtol(frames.c_str(), &end, 10);
            // The end test refuses trailing text as in "20x"; the digit test refuses the leading
            // blank or sign that strtol would skip or accept, as in "+20".
            if (errno != 0 || *end != 0 || n <= 0 || !std::isdigit(static_cast<unsigned char>(frames[0])))
                return Failed("--frames needs a positive number, not " + frames);
            result.options.frames = n;
        }
        // Unlike the frame count, 0 is valid here. The upper bound is tested separately because
        // long may be wider than 32 bits, and then strtol reports no overflow for 2147483648.
        if (target == &action) {
            char* end = nullptr;
            errno = 0;
            const long n = std::strtol(action.c_str(), &end, 10);
            if (errno != 0 || *end != 0 || n < 0 || n > INT32_MAX ||
                !std::isdigit(static_cast<unsigned char>(action[0])))
                return Failed("--action needs an action number, not " + action);
            result.options.action = n;
        }
        // strtoull accepts a minus sign and wraps the result: with 64 bits "-18446744073709551615"
        // comes out as 1, within the range, and the digit test is what refuses it.
        if (target == &seed) {
            char* end = nullptr;
            errno = 0;
            const unsigned long long n = std::strtoull(seed.c_str(), &end, 10);
            if (errno != 0 || *end != 0 || n > UINT32_MAX || !std::isdigit(static_cast<unsigned char>(seed[0])))
                return Failed("--seed needs a number from 0 to 4294967295, not " + seed);
            // A seed of 0 is a real seed, so this flag, not the value, says that one was given.
            result.options.seedGiven = true;
            result.options.seed = uint32_t(n);
        }
        // Negative numbers are refused, which leaves the default of -1 free to mean that no start
        // time was given.
        if (target == &start) {
            char* end = nullptr;
            errno = 0;
            const long long n = std::strtoll(start.c_str(), &end, 10);
            if (errno != 0 || *end != 0 || n < 0 || n > INT32_MAX || !std::isdigit(static_cast<unsigned char>(start[0])))
                return Failed("--start-time needs a number of seconds from 0 to 2147483647, not " + start);
            result.options.startTime = n;
        }
    }
    if (demoGiven && result.options.demo != "stage" && result.options.demo != "animate")
        return Failed("--demo knows only \"stage\" and \"animate\", not " + result.options.demo);
    // Covers a missing --demo as well, since the name is then empty. When both options are given,
    // the message names --breed.
    if ((breedGiven || actionGiven) && result.options.demo != "animate")
        return Failed(std::string(breedGiven ? "--breed" : "--action") + " goes with --demo animate");
    if (breedGiven && result.options.breed != "cat" && result.options.breed != "dog")
        return Failed("--breed knows only cat and dog, not " + result.options.breed);
    if (dumpGiven && !demoGiven && !result.options.headless) return Failed("--dump goes with --demo or --headless");
    if (inputGiven && !result.options.headless) return Failed("--input goes with --headless");
    if (startGiven && !result.options.headless) return Failed("--start-time goes with --headless");
    // The demos run on their own, without the program's input or pets.
    if (demoGiven && (inputGiven || result.options.checkBehaviour))
        return Failed(std::string(inputGiven ? "--input" : "--check-behaviour") + " does not go with --demo");
    if (result.options.checkBehaviour && !result.options.headless)
        return Failed("--check-behaviour goes with --headless");
    // The first system argument can be named without a further check: when no demo was given, this
    // branch is reached because the list is not empty.
    if (result.options.screenSaver && (demoGiven || !result.options.systemArguments.empty()))
        return Failed(demoGiven ? "--screen-saver does not go with --demo"
                                : "--screen-saver does not go with " + result.options.systemArguments[0]);
    return result;
}

// Keeps the arguments' order, so "/s" and "/home/me/My Cat.CAT" become /s "/home/me/My Cat.CAT",
// and the quotes hold a path with blanks together.
std::string SystemCommandLine(const std::vector<std::string>& systemArguments)
{
    std::string line;
    for (const std::string& argument : systemArguments) {
        // Even an empty argument adds its two quotes, so the line is empty here before the first
        // argument and not after it.
        if (!line.empty()) line += ' ';
        line += IsSwitch(argument) ? argument : "\"" + argument + "\"";
    }
    return line;
}

// Returns one string literal, which the caller must not free. The text is tied to the parser by
// hand: an option, default or limit changed there has to be changed here too.
const char* ProgramUsage()
{
    return "usage: kovi5 [--root DIR] [--user DIR] [--headless] [--frames N] [--print-settings] [--help]\n"
           "             [--seed S] [--trace-behaviour FILE] [--screen-saver]\n"
           "             [--headless [--input FILE] [--dump FILE] [--check-behaviour] [--start-time T]]\n"
           "             [--demo stage [--dump FILE]] [--demo animate [--breed cat|dog] [--action N] [--dump DIR]]\n"
           "             [/s | /a | /f | \"FILE.CAT\"]\n"
           "  --root DIR   the content folder (default: KOVI_ROOT, else root/ beside the program, else the\n"
           "               installed ../share/kovi5)\n"
           "  --user DIR   the folder for adopted pets, photos and the settings' large values\n"
           "               (default: KOVI_USER, else $XDG_DATA_HOME/kovi5, else ~/.local/share/kovi5);\n"
           "               the settings file lies outside it and serves every user folder (--print-settings)\n"
           "  --headless   run without a window or sound device, on a virtual clock (20 frames unless\n"
           "               --frames says otherwise); boxes are answered at once and written to stderr\n"
           "  --frames N   end after N frames\n"
           "  --seed S     seed the random numbers, so that one seed and one input give the same run\n"
           "  --input FILE with --headless: timed input, one event a line: \"F move X Y\", \"F press left|right\",\n"
           "               \"F release left|right\", \"F key NAME\", \"F double-click\" (F the frame, X Y a point of\n"
           "               the stage, # a comment); \"F wait PET near X Y N|goal G|plan P|state S within M\" holds\n"
           "               the lines after it until the pet (name or trace number) comes within N pixels of X Y or\n"
           "               runs G, P or S, and then plays them as much later; not met within M frames, the run fails\n"
           "  --dump FILE  with --headless: write what the window shows after the last frame as a PNG\n"
           "  --start-time T\n"
           "               with --headless: the clock starts at T seconds after 1970 (default: now, or one\n"
           "               fixed second with --seed), as if the program were started then\n"
           "  --trace-behaviour FILE\n"
           "               write one line per state, goal and plan change of every pet\n"
           "  --check-behaviour\n"
           "               with --headless: check the pets' behaviour every frame; a broken rule is reported with\n"
           "               its frame and pet and makes the run fail\n"
           "  --demo stage a tiled lawn with balls bouncing over it, drawn by the stage alone\n"
           "  --dump FILE  with --demo stage: write what the window shows at the end as a PNG\n"
           "  --demo animate\n"
           "               one of our pets playing a script action over and over (--breed, default dog;\n"
           "               --action, default 0)\n"
           "  --dump DIR   with --demo animate: write every frame as DIR/frame-0001.png, ...\n"
           "  --screen-saver\n"
           "               start the screen saver of the copy that runs already; with none, run as the\n"
           "               screen saver until the first key, click or mouse move\n"
           "  --print-settings\n"
           "               show where the settings are kept, the edition found and every setting\n"
           "  --help       show this text\n"
           "  /s, /sNUMBER the screen saver; /a or /f full screen; a .CAT file of the earlier cat program\n"
           "               is handed to \"mauk\" in the same folder\n";
}
