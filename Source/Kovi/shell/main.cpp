// The process's entry: takes our own options, sets up the folders, the window layer (SDL, or headless on a
// virtual clock) and the presenter, then hands the classic command line to WinMain.
#include "Engine/files/ProgramModule.h"
#include "Engine/ui/XDialog.h"
#include "Kovi/shell/AnimateDemo.h"
#include "Kovi/shell/KoviApp.h"
#include "Kovi/shell/ProgramName.h"
#include "Kovi/shell/ProgramOptions.h"
#include "Kovi/shell/ProgramSettings.h"
#include "Kovi/shell/StageDemo.h"
#include "Platform/Audio.h"
#include "Platform/Clock.h"
#include "Platform/HeadlessWindows.h"
#include "Platform/PathResolver.h"
#include "Platform/SettingsStore.h"
#include "Platform/WindowPresenter.h"
#include "Platform/WindowSystem.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Headless runs stop by themselves: nobody is there to close the window.
constexpr long kDefaultHeadlessFrames = 20;

// Ends the run once enough frames have been drawn.
class FrameLimit : public ShellCallback {
public:
    explicit FrameLimit(long frames) : m_left(frames) {}
    void OnFrameDrawn() override
    {
        if (m_left > 0 && --m_left == 0) GetKoviApp().SetWantToQuit();
    }

private:
    long m_left;
};

} // namespace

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
    // The palette reader finds the content root through the environment.
    setenv("KOVI_ROOT", roots.content.c_str(), 1);
    if (options.printSettings) return PrintSettings(stdout, platform::UserSettings().Path()) ? 0 : 1;

    std::error_code ec;
    SetProgramPath(std::filesystem::read_symlink("/proc/self/exe", ec).c_str());

    std::string error;
    platform::SetAudioBackend(options.headless ? platform::AudioBackend::kHeadless : platform::AudioBackend::kSdl);
    std::unique_ptr<platform::WindowSystem> windows = platform::CreateWindowSystem(
        options.headless ? platform::WindowBackend::kHeadless : platform::WindowBackend::kSdl, &error);
    if (!windows) {
        std::fprintf(stderr, "%s: no window can be opened: %s (--headless runs without one)\n", kProgramFileName,
                     error.c_str());
        return 1;
    }
    platform::WindowPresenter presenter(*windows);
    platform::SetCurrentPresenter(&presenter);
    // Headless, frames are shown only to be written out as pictures.
    if (options.headless && options.dump.empty()) presenter.SetShowing(false);

    if (!options.demo.empty()) {
        long frames = options.frames;
        if (options.headless) {
            auto* headless = static_cast<platform::HeadlessWindowSystem*>(windows.get());
            headless->SetIdleHandler([headless] {
                if (!headless->AdvanceToNextTimer()) headless->PostQuitMessage(0);
            });
            if (frames == 0) frames = kDefaultHeadlessFrames;
        }
        const int code = options.demo == "animate"
                             ? RunAnimateDemo(*windows, presenter, options.breed, options.action, frames, options.dump)
                             : RunStageDemo(*windows, presenter, frames, options.dump);
        platform::SetCurrentPresenter(nullptr);
        return code;
    }

    XDialogScript answers;
    long frames = options.frames;
    if (options.headless) {
        auto* headless = static_cast<platform::HeadlessWindowSystem*>(windows.get());
        headless->Clock().Set(0, static_cast<int64_t>(std::time(nullptr)));
        platform::SetClockSource(&headless->Clock());
        // Time moves from one tick to the next; with no timer left there is nothing more to wait for.
        headless->SetIdleHandler([headless] {
            if (!headless->AdvanceToNextTimer()) headless->PostQuitMessage(0);
        });
        answers.SetObserver([](const XDialogRecord& box) {
            std::fprintf(stderr, "%s: box \"%s\": %s\n", kProgramFileName, box.title.c_str(), box.text.c_str());
        });
        XDialogScript::Install(&answers);
        if (frames == 0) frames = kDefaultHeadlessFrames;
    }
    FrameLimit limit(frames);
    KoviApp& app = GetKoviApp();
    if (frames > 0) app.mCallbacks.Append(&limit);

    const std::string commandLine = SystemCommandLine(options.systemArguments);
    int code = WinMain(GetProgramModule(), nullptr, commandLine.c_str(), SW_SHOWNORMAL);
    // A run that ended on an error says so by its exit status.
    if (code == 0 && app.mExitError != kErrNone) code = 1;

    app.mCallbacks.Clear();
    XDialogScript::Install(nullptr);
    platform::SetClockSource(nullptr);
    platform::SetCurrentPresenter(nullptr);
    return code;
}
