// kovi5-content: builds our own content in the engine's formats and checks it through the engine's readers.
#include "ContentCommand.h"

#include "Engine/core/XApex.h"

#include <cstdio>
#include <cstring>

namespace {

// Dispatches a command line to commands that register themselves. A ContentCommand defined at
// namespace scope adds its own address to one shared list before main starts, and main then looks
// its first argument up there by exact name. The list is a static inside a function, so it exists
// by the first registration, whichever source file is initialised first.
std::vector<ContentCommand*>& Registry()
{
    static std::vector<ContentCommand*> commands;
    return commands;
}

int Usage(FILE* out)
{
    std::fprintf(out, "usage: kovi5-content COMMAND ARGS...\n");
    for (const ContentCommand* c : Registry()) std::fprintf(out, "  %s %s\n", c->name, c->usage);
    // Only requested help counts as success; a missing or unknown command prints the same list to
    // stderr and yields 1.
    return out == stdout ? 0 : 1;
}

} // namespace

ContentCommand::ContentCommand(const char* n, const char* u, Run r) : name(n), usage(u), run(r)
{
    Registry().push_back(this);
}

const std::vector<ContentCommand*>& ContentCommands() { return Registry(); }

int main(int argc, char** argv)
{
    if (argc < 2) return Usage(stderr);
    if (std::strcmp(argv[1], "--help") == 0) return Usage(stdout);
    for (const ContentCommand* c : Registry()) {
        if (std::strcmp(c->name, argv[1]) != 0) continue;
        std::vector<std::string> args(argv + 2, argv + argc);
        try {
            return c->run(args);
        } catch (ErrorType e) {
            std::fprintf(stderr, "kovi5-content %s: error %d (%s)\n", c->name, static_cast<int>(e),
                         XApex::theirErrorParamString1);
            return 1;
        }
    }
    std::fprintf(stderr, "kovi5-content: unknown command '%s'\n", argv[1]);
    return Usage(stderr);
}
