#include "Kovi/shell/ProgramOptions.h"

#include <string_view>

namespace {

ProgramOptionsResult Failed(std::string error)
{
    ProgramOptionsResult result;
    result.outcome = ProgramOptionsOutcome::Error;
    result.error = std::move(error);
    return result;
}

} // namespace

ProgramOptionsResult ParseProgramOptions(const std::vector<std::string>& arguments)
{
    ProgramOptionsResult result;
    bool rootGiven = false, userGiven = false;

    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help") {
            result.outcome = ProgramOptionsOutcome::Help;
            continue;
        }
        if (argument == "--headless") {
            result.options.headless = true;
            continue;
        }
        if (argument == "--print-settings") {
            result.options.printSettings = true;
            continue;
        }

        std::string_view name = argument;
        std::string value;
        bool hasValue = false;
        if (size_t eq = name.find('='); eq != std::string_view::npos && name.starts_with("--")) {
            value = argument.substr(eq + 1);
            name = name.substr(0, eq);
            hasValue = true;
        }
        bool* given = nullptr;
        std::string* target = nullptr;
        if (name == "--root") {
            given = &rootGiven;
            target = &result.options.root;
        } else if (name == "--user") {
            given = &userGiven;
            target = &result.options.user;
        } else {
            return Failed("unknown option: " + argument);
        }
        if (*given) return Failed(std::string(name) + " given twice");
        if (!hasValue) {
            if (i + 1 >= arguments.size()) return Failed(std::string(name) + " needs a folder");
            value = arguments[++i];
        }
        if (value.empty()) return Failed(std::string(name) + " needs a folder");
        *given = true;
        *target = value;
    }
    return result;
}

const char* ProgramUsage()
{
    return "usage: kovi5 [--root DIR] [--user DIR] [--headless] [--print-settings] [--help]\n"
           "  --root DIR   the content folder (default: KOVI_ROOT, else the program's folder)\n"
           "  --user DIR   the folder for adopted pets, photos and settings files\n"
           "               (default: KOVI_USER, else $XDG_DATA_HOME/kovi5, else ~/.local/share/kovi5)\n"
           "  --headless   run without a window or sound device\n"
           "  --print-settings\n"
           "               show where the settings are kept, the edition found and every setting\n"
           "  --help       show this text\n";
}
