// The content tool's commands register themselves here, one file per command family.
#pragma once
#include <string>
#include <vector>

struct ContentCommand {
    using Run = int (*)(const std::vector<std::string>& args);
    ContentCommand(const char* name, const char* usage, Run run);
    const char* name;
    const char* usage;
    Run run;
};

const std::vector<ContentCommand*>& ContentCommands();
