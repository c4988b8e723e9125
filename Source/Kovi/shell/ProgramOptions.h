// The program's command line: where its content and the user's data live, and which backend runs it.
#pragma once
#include <string>
#include <vector>

struct ProgramOptions {
    std::string root;      // --root DIR, empty when not given
    std::string user;      // --user DIR, empty when not given
    bool headless = false; // --headless
    bool printSettings = false; // --print-settings
};

enum class ProgramOptionsOutcome { Run, Help, Error };

struct ProgramOptionsResult {
    ProgramOptionsOutcome outcome = ProgramOptionsOutcome::Run;
    ProgramOptions options;
    std::string error; // what was wrong, for Error
};

// The arguments after the program name. Both "--root DIR" and "--root=DIR" are accepted; a folder option
// given twice, a missing or empty folder, or anything unknown is an error.
ProgramOptionsResult ParseProgramOptions(const std::vector<std::string>& arguments);

const char* ProgramUsage();
