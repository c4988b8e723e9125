// The program's entry: until the shell is built it takes its options, sets up its folders, says what it
// cannot do yet and exits.
#include "Kovi/shell/ProgramName.h"
#include "Kovi/shell/ProgramOptions.h"
#include "Kovi/shell/ProgramSettings.h"
#include "Platform/PathResolver.h"
#include "Platform/SettingsStore.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    ProgramOptionsResult parsed = ParseProgramOptions(arguments);
    if (parsed.outcome == ProgramOptionsOutcome::Error) {
        std::fprintf(stderr, "%s: %s\n%s", kProgramFileName, parsed.error.c_str(), ProgramUsage());
        return 2;
    }
    if (parsed.outcome == ProgramOptionsOutcome::Help) {
        std::fputs(ProgramUsage(), stdout);
        return 0;
    }

    const ProgramOptions& options = parsed.options;
    platform::RootChoice roots = platform::ChooseRoots(options.root.c_str(), options.user.c_str(),
                                                       [](const char* n) { return std::getenv(n); },
                                                       platform::ExecutableFolder());
    if (!roots.error.empty()) {
        std::fprintf(stderr, "%s: %s\n", kProgramFileName, roots.error.c_str());
        return 1;
    }
    UseProgramRoots(roots.content, roots.user);
    if (options.printSettings) return PrintSettings(stdout, platform::UserSettings().Path()) ? 0 : 1;

    std::printf("%s\n", kProgramTitle);
    std::printf("content folder: %s\n", roots.content.c_str());
    std::printf("user folder:    %s\n", roots.user.c_str());
    if (options.headless) std::printf("backend:        headless\n");
    std::printf("The program window is not built yet.\n");
    return 0;
}
