// The program in a window, the processor time all its threads take over a stretch of wall time once it has
// settled, as a share of one core, beside its goal: resting in the Family Room with our two adopted dogs kept in
// the closed carrying case and the mouse hole covered (under 0.2 %); resting in the Adoption Center, a fresh user's
// first scene (under 0.2 %); and with the two dogs out in the Family Room (under 1.5 %). The window is opened on
// the display the environment names, else on the window library's display-less driver (which has no display
// connection to read, so it leaves out part of the real cost).
#include "HeadlessRun.h"

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

// Nanoseconds on a processor so far of every thread of the process; negative once it is gone.
double ProcessorNs(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = ::opendir(tasks.c_str());
    if (!dir) return -1;
    double sum = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream in(tasks + "/" + entry->d_name + "/schedstat");
        double onProcessor = 0;
        if (in >> onProcessor) sum += onProcessor;
    }
    ::closedir(dir);
    return sum;
}

// The dogs' settings changed so that nothing comes out or moves: none left in the playpen, the case closed, the
// hole covered, the Family Room the scene to come back to.
bool KeepEverythingStill(benchstage::HeadlessRun& run)
{
    const std::filesystem::path path = run.folder / "config" / "kovi5" / "settings";
    {
        platform::SettingsStore store(path);
        const char* key = g_DataFile.GetFullKey();
        const uint8_t playpen[16] = {};
        const uint8_t closed[4] = {2, 0, 0, 0};
        const uint8_t covered = 1;
        const char scene[] = "Family Room";
        using platform::SettingsStatus;
        if (store.SetValue(key, "Pets in Playpen", CDataFile::kTypeBinary, playpen, sizeof playpen) !=
                SettingsStatus::kOk ||
            store.SetValue(key, "Case Size", CDataFile::kTypeBinary, closed, sizeof closed) != SettingsStatus::kOk ||
            store.SetValue(key, "Cover Mouse Hole", CDataFile::kTypeBinary, &covered, 1) != SettingsStatus::kOk ||
            store.SetValue(key, "Oberon's Area", CDataFile::kTypeString, scene, sizeof scene) != SettingsStatus::kOk ||
            store.Flush() != SettingsStatus::kOk)
            return false;
    }
    std::ifstream in(path, std::ios::binary);
    run.settings.assign((std::istreambuf_iterator<char>(in)), {});
    return !run.settings.empty();
}

enum Scene { kFamilyRoomStill, kAdoptionCenter, kTwoDogsOut };

// Starts the program in a window on the scene's user and settings; its process id, or -1.
pid_t StartScene(benchstage::HeadlessRun& run, Scene scene, const std::vector<std::string>& environment)
{
    if (scene != kAdoptionCenter) return run.Start(1000000, 21, false, {}, environment);
    // A user with nothing yet: no pets, no settings.
    namespace fs = std::filesystem;
    const fs::path fresh = run.folder / "fresh";
    fs::remove_all(fresh);
    fs::create_directories(fresh / "run");
    ::chmod((fresh / "run").c_str(), 0700);
    std::vector<std::string> variables = benchstage::EnvironmentWithout({"XDG_CONFIG_HOME=", "XDG_RUNTIME_DIR="});
    variables.push_back("XDG_CONFIG_HOME=" + (fresh / "config").string());
    variables.push_back("XDG_RUNTIME_DIR=" + (fresh / "run").string());
    variables.insert(variables.end(), environment.begin(), environment.end());
    return benchstage::StartProgram({KOVI_PROGRAM, "--seed", "21", "--frames", "1000000", "--root", KOVI_BUILD_ROOT,
                                     "--user", (fresh / "user").string()},
                                    std::move(variables));
}

void BM_IdleWindow(benchmark::State& state)
{
    const auto scene = Scene(state.range(0));
    const auto settle = std::chrono::seconds(10);
    const auto measured = std::chrono::seconds(state.range(1));
    benchstage::HeadlessRun run("kovi5-window-idle-bench", KOVI_PET_FIXTURE);
    if (!run.ok || (scene == kFamilyRoomStill && !KeepEverythingStill(run))) {
        state.SkipWithError("the pets or their settings were not made");
        return;
    }
    std::vector<std::string> environment{"SDL_AUDIODRIVER=dummy"};
    const bool display = std::getenv("DISPLAY") && *std::getenv("DISPLAY");
    if (!display) environment.push_back("SDL_VIDEODRIVER=dummy");
    double share = -1;
    for (auto _ : state) {
        // Far more frames than the run lasts: it is ended by a terminate signal, as a user's session ends.
        const pid_t pid = StartScene(run, scene, environment);
        if (pid < 0) {
            state.SkipWithError("the program did not start");
            break;
        }
        std::this_thread::sleep_for(settle);
        const double before = ProcessorNs(pid);
        const auto t0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(measured);
        const double after = ProcessorNs(pid);
        const double wall = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
        ::kill(pid, SIGTERM);
        const bool ended = benchstage::WaitForProgram(pid).cpuNs >= 0;
        if (before < 0 || after < 0 || !ended) {
            state.SkipWithError("the program did not run to a clean end");
            break;
        }
        share = 100.0 * (after - before) / wall;
    }
    const double goal = scene == kTwoDogsOut ? 1.5 : 0.2;
    state.counters["core_pct"] = share;
    state.counters["goal_pct"] = goal;
    state.counters["of_goal"] = share / goal;
    state.counters["on_display"] = display ? 1 : 0;
    static const char* const kScenes[] = {"Family Room, dogs in the closed case", "Adoption Center, a fresh user",
                                          "Family Room, two dogs out"};
    state.SetLabel(std::string(kScenes[scene]) + (display ? ", on the display" : ", display-less driver"));
}

} // namespace

BENCHMARK(BM_IdleWindow)
    ->ArgNames({"scene", "seconds"})
    ->Args({kFamilyRoomStill, 60})
    ->Args({kAdoptionCenter, 30})
    ->Args({kTwoDogsOut, 30})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
