// The program's command line: where its content and the user's data live, which backend runs it, and the
// program's classic switches ("/s", "-a", a quoted ".CAT" path), which pass to its entry as one line.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ProgramOptions {
    std::string root;      // --root DIR, empty when not given
    std::string user;      // --user DIR, empty when not given
    bool headless = false; // --headless
    bool printSettings = false; // --print-settings
    long frames = 0;       // --frames N: stop after N frames (0: run until closed)
    std::string demo;      // --demo NAME: "stage" shows the compositor on its own, "animate" a pet playing
    std::string dump;      // --dump FILE: with --demo stage or --headless, what the window shows at the end, as a
                           // PNG; --dump DIR: with --demo animate, every frame as DIR/frame-0001.png ...
    std::string breed = "dog"; // --breed cat|dog: with --demo animate, the pet shown
    long action = 0;       // --action N: with --demo animate, the script action played
    bool seedGiven = false;
    uint32_t seed = 0;     // --seed S: the random generator's seed
    std::string input;     // --input FILE: with --headless, timed mouse and keyboard input
    int64_t startTime = -1; // --start-time T: with --headless, the clock's first second (since 1970)
    std::string traceBehaviour; // --trace-behaviour FILE: one line per state, goal and plan change of every pet
    bool checkBehaviour = false; // --check-behaviour: with --headless, the behaviour invariants checked each frame
    bool screenSaver = false; // --screen-saver: start a running copy's screen saver, else run as the screen saver
    std::vector<std::string> systemArguments; // every argument that does not begin with "--", in order
};

enum class ProgramOptionsOutcome { Run, Help, Error };

struct ProgramOptionsResult {
    ProgramOptionsOutcome outcome = ProgramOptionsOutcome::Run;
    ProgramOptions options;
    std::string error; // what was wrong, for Error
};

// The arguments after the program name. Both "--root DIR" and "--root=DIR" are accepted (likewise every option
// with a value); an option given twice, a missing or empty folder, a frame count that is not a positive number, or
// an unknown "--" option is an error.
ProgramOptionsResult ParseProgramOptions(const std::vector<std::string>& arguments);

// The classic command line made of those arguments, joined by blanks: a switch ("/" or "-" and letters or
// digits only) stands as it is; anything else is a path and is put in double quotes.
std::string SystemCommandLine(const std::vector<std::string>& systemArguments);

const char* ProgramUsage();
