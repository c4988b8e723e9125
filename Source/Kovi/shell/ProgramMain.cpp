// One run of the program: takes our own options, sets up the folders, the window layer (SDL, or headless on a
// virtual clock) and the presenter, then hands the classic command line to WinMain.
#include "Kovi/shell/ProgramMain.h"
#include "Engine/files/ProgramModule.h"
#include "Engine/ui/XDialog.h"
#include "Kovi/behaviour/engine/BehaviorChecker.h"
#include "Kovi/behaviour/engine/BehaviorTrace.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/heredity/AdoptedPetFiles.h"
#include "Kovi/shell/AnimateDemo.h"
#include "Kovi/shell/HeadlessRun.h"
#include "Kovi/shell/KoviApp.h"
#include "Kovi/shell/MenuBar.h"
#include "Kovi/shell/ProgramName.h"
#include "Kovi/shell/ProgramOptions.h"
#include "Kovi/shell/ProgramSettings.h"
#include "Kovi/shell/StageDemo.h"
#include "Kovi/world/GlobalKoviData.h"
#include "Platform/AtomicFile.h"
#include "Platform/Audio.h"
#include "Platform/Clock.h"
#include "Platform/FailureBox.h"
#include "Platform/HeadlessWindows.h"
#include "Platform/Module.h"
#include "Platform/PathResolver.h"
#include "Platform/Random.h"
#include "Platform/SoundRandom.h"
#include "Engine/files/CDataFile.h"
#include "Platform/SessionEnd.h"
#include "Platform/SettingsStore.h"
#include "Platform/SingleInstance.h"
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
// The wall-clock second at which a seeded headless run starts (2026-01-01 00:00:00 UTC).
constexpr int64_t kSeededRunStart = 1767225600;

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

int RunProgram(int argc, char** argv)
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
    // A bad input file stops the run before anything starts.
    HeadlessInput input;
    if (!options.input.empty()) {
        std::string why;
        if (!input.Load(options.input, &why)) {
            std::fprintf(stderr, "%s: %s: %s\n", kProgramFileName, options.input.c_str(), why.c_str());
            return 2;
        }
    }
    if (options.seedGiven) platform::SeedRandom(options.seed);
    KeepRandomSeed(options.seedGiven);
    KoviInfo::SetReproducible(options.seedGiven);
    platform::RootChoice roots = platform::ChooseRoots(options.root.c_str(), options.user.c_str(),
                                                       [](const char* n) { return std::getenv(n); },
                                                       platform::ExecutableFolder());
    if (!roots.error.empty()) {
        std::fprintf(stderr, "%s: %s\n", kProgramFileName, roots.error.c_str());
        // Started from a desktop menu, nobody reads standard error.
        if (!options.headless && !options.printSettings) platform::ShowFailureBox(kProgramTitle, roots.error);
        return 1;
    }
    UseProgramRoots(roots.content, roots.user);
    // The palette reader finds the content root through the environment.
    setenv("KOVI_ROOT", roots.content.c_str(), 1);
    if (options.printSettings) return PrintSettings(stdout, platform::UserSettings().Path()) ? 0 : 1;
    // A settings save cut short leaves its temporary ".settings.XXXXXX" beside the settings.
    platform::RemoveStaleTemporaries(platform::UserSettings().Path().parent_path(), [](std::string_view name) {
        constexpr std::string_view kStart = ".settings.";
        return name.size() == kStart.size() + 6 && name.starts_with(kStart);
    });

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
    KoviMenuBar::SetShownOverFrames(!options.headless);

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

    if (!options.traceBehaviour.empty()) {
        std::string why;
        if (!BehaviorTrace::Open(options.traceBehaviour, &why)) {
            std::fprintf(stderr, "%s: %s: %s\n", kProgramFileName, options.traceBehaviour.c_str(), why.c_str());
            platform::SetCurrentPresenter(nullptr);
            return 1;
        }
    }
    if (options.checkBehaviour)
        BehaviorChecker::Start([](const std::string& failure) {
            std::fprintf(stderr, "%s: behaviour check: %s\n", kProgramFileName, failure.c_str());
        });

    XDialogScript answers;
    long frames = options.frames;
    KoviApp& app = GetKoviApp();
    std::unique_ptr<HeadlessRun> headlessRun;
    if (options.headless) {
        auto* headless = static_cast<platform::HeadlessWindowSystem*>(windows.get());
        // Time starts at the same second in every run of one seed, so such runs come out the same.
        const int64_t start = options.startTime >= 0 ? options.startTime
                              : options.seedGiven    ? kSeededRunStart
                                                     : static_cast<int64_t>(std::time(nullptr));
        headless->Clock().Set(0, start);
        platform::SetClockSource(&headless->Clock());
        answers.SetObserver([](const XDialogRecord& box) {
            std::fprintf(stderr, "%s: box \"%s\": %s\n", kProgramFileName, box.title.c_str(), box.text.c_str());
        });
        XDialogScript::Install(&answers);
        if (frames == 0) frames = kDefaultHeadlessFrames;
        headlessRun = std::make_unique<HeadlessRun>(*headless, app, frames);
        headlessRun->SetInput(std::move(input));
        headlessRun->SetDump(options.dump);
        headlessRun->Install();
        app.mCallbacks.Append(headlessRun.get());
    }
    FrameLimit limit(frames);
    if (frames > 0 && !headlessRun) app.mCallbacks.Append(&limit);

    app.SetScreenSaverLaunch(options.screenSaver);
    // Settings changed during a frame reach the file once, after it.
    CDataFile::DeferSettingsWrites(true);
    // A headless run is nobody's window: it is never handed to a running copy, nor stands in the way of one.
    app.SetSingleInstance(!options.headless);
    // A window waits for the user while nothing moves; a headless run keeps its clock as it is.
    app.SetRestWhenStill(!options.headless);
    const std::string commandLine = SystemCommandLine(options.systemArguments);
    platform::SessionEndWatch sessionEnd(*windows);
    platform::SetDisplayLostHandler([] { GetKoviApp().SaveBeforeTheDisplayEnds(); });
    // The catalogue opens every module at each start: the sums of their bytes are read once and kept beside the
    // single-instance lock, in a folder only we can write.
    platform::KeepModuleSumsIn(platform::SingleInstance::DefaultFolder());
    int code = WinMain(GetProgramModule(), nullptr, commandLine.c_str(), SW_SHOWNORMAL);
    CDataFile::FlushSettings();
    // A run that ended on an error says so by its exit status.
    if (code == 0 && app.mExitError != kErrNone) code = 1;
    if (headlessRun && !headlessRun->InputFailure().empty()) {
        std::fprintf(stderr, "%s: %s: %s\n", kProgramFileName, options.input.c_str(), headlessRun->InputFailure().c_str());
        code = code == 0 ? 1 : code;
    } else if (headlessRun && !answers.Failure().empty()) {
        std::fprintf(stderr, "%s: %s: %s\n", kProgramFileName, options.input.c_str(), answers.Failure().c_str());
        code = code == 0 ? 1 : code;
    }
    // So does one that could not keep a pet: the user was told, a caller learns it here.
    if (code == 0 && AdoptedPetFiles::SavesLost()) code = 1;
    if (headlessRun && !headlessRun->DumpError().empty()) {
        std::fprintf(stderr, "%s: %s: %s\n", kProgramFileName, options.dump.c_str(), headlessRun->DumpError().c_str());
        if (code == 0) code = 1;
    }
    if (BehaviorChecker::IsOn()) {
        if (code == 0 && !BehaviorChecker::Failures().empty()) code = 1;
        BehaviorChecker::Stop();
    }
    BehaviorTrace::Close();

    app.mCallbacks.Clear();
    headlessRun.reset();
    XDialogScript::Install(nullptr);
    platform::SetClockSource(nullptr);
    platform::SetCurrentPresenter(nullptr);
    return code;
}
