// The program with our two adopted dogs out, as a user runs it in a window, against the same run headless: the
// processor time (every thread of the process) of frames 200 to 600, read inside the program's own process at
// those two frames, so that neither the start nor the end of a run is counted. Both dogs are out after frame 80.
//
// The goal compares like with like: a window frame and a headless frame of the same world at the same pace.
// The window runs at its real pace, a frame every 50 ms with a sleep between; so does the headless run it is
// measured against (its frames wait for the same 50 ms beat), since a frame after a sleep finds the caches
// cold. The headless frame as fast as it can run, back to back, is reported beside it. The headless runs start
// at the window run's time of day and every run puts the pointer on the same point of the window, so that both
// worlds do the same things (their behaviour traces are the same).
//
// The window is opened on the display the environment names, else on the window library's display-less driver,
// which leaves out only the display's own copy. This executable is also the program: started through a link
// named as the program, it runs the program's main loop itself with a clock on the two frames.
#include "HeadlessRun.h"
#include "Kovi/shell/KoviApp.h"
#include "Kovi/shell/ProgramMain.h"
#include "Engine/files/XPlatGlobals.h"
#include "Platform/WindowSystem.h"

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr long kFirstFrame = 200;
constexpr long kLastFrame = 600;
constexpr auto kBeat = std::chrono::milliseconds(50);
// Where the pointer rests in the window, in both runs: the dogs greet it, so it must be the same place.
constexpr XPoint kPointer{600, 650};

double ProcessorNs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return 1e9 * double(t.tv_sec) + double(t.tv_nsec);
}

// In the program's process: notes the processor time at the two frames and writes the cost of one frame
// between them; paced, each frame waits for the next beat as a window's frame timer does.
class FrameClock : public ShellCallback {
public:
    FrameClock(std::string out, bool paced) : m_out(std::move(out)), m_paced(paced) {}

    void OnFrameDrawn() override
    {
        ++m_frame;
        if (m_frame == 1) PlacePointer();
        if (m_frame == kFirstFrame) m_first = ProcessorNs();
        if (m_frame == kLastFrame) {
            const double per = (ProcessorNs() - m_first) / double(kLastFrame - kFirstFrame);
            std::ofstream(m_out) << per << "\n";
        }
        if (!m_paced) return;
        const auto now = std::chrono::steady_clock::now();
        m_beat = std::max(m_beat + kBeat, now);
        std::this_thread::sleep_until(m_beat);
    }

private:
    static void PlacePointer()
    {
        platform::WindowSystem* windows = platform::Windows();
        const CShlGlobals* shl = Get_ShlGlobals();
        if (windows && shl) windows->SetCursorPos(windows->ClientToScreen(shl->mMainWindow, kPointer));
    }

    std::string m_out;
    bool m_paced;
    long m_frame = 0;
    double m_first = 0;
    std::chrono::steady_clock::time_point m_beat{};
};

int RunAsProgram(int argc, char** argv, const char* out)
{
    const char* paced = std::getenv("KOVI_FRAME_BENCH_PACED");
    FrameClock clock(out, paced && *paced == '1');
    GetKoviApp().mCallbacks.Append(&clock);
    const int code = RunProgram(argc, argv);
    // The world's globals are not made to be torn down twice: the process ends here.
    std::fflush(nullptr);
    std::_Exit(code);
}

// Nanoseconds of processor time of one frame, the least over the runs (other work on the machine only ever adds);
// negative when a run failed.
double FrameNs(const benchstage::HeadlessRun& run, bool headless, bool paced, long startTime, int repeats,
               std::vector<std::string> environment)
{
    const std::string out = (run.folder / "frame-ns.txt").string();
    environment.push_back("KOVI_FRAME_BENCH_OUT=" + out);
    environment.push_back(std::string("KOVI_FRAME_BENCH_PACED=") + (paced ? "1" : "0"));
    std::vector<std::string> more;
    if (headless) more = {"--start-time", std::to_string(startTime)};
    double best = 1e30;
    for (int i = 0; i < repeats; ++i) {
        std::filesystem::remove(out);
        auto [args, variables] = run.Command(kLastFrame + 1, 21, headless, more, environment);
        args[0] = KOVI_BENCH_PROGRAM_LINK;
        if (benchstage::SpawnProgram(std::move(args), std::move(variables)).cpuNs < 0) return -1;
        double per = -1;
        if (!(std::ifstream(out) >> per) || per <= 0) return -1;
        best = std::min(best, per);
    }
    return best;
}

void BM_WindowFrameAgainstHeadless(benchmark::State& state)
{
    const benchstage::HeadlessRun run("kovi5-window-frame-bench", KOVI_PET_FIXTURE);
    if (!run.ok) {
        state.SkipWithError("the pets were not made");
        return;
    }
    std::vector<std::string> environment{"SDL_AUDIODRIVER=dummy"};
    const bool display = std::getenv("DISPLAY") && *std::getenv("DISPLAY");
    if (!display) environment.push_back("SDL_VIDEODRIVER=dummy");
    double window = -1, paced = -1, fast = -1;
    for (auto _ : state) {
        const long now = static_cast<long>(std::time(nullptr));
        window = FrameNs(run, false, false, now, 3, environment);
        paced = FrameNs(run, true, true, now, 3, {});
        fast = FrameNs(run, true, false, now, 3, {});
        if (window < 0 || paced < 0 || fast < 0) {
            state.SkipWithError("the program did not run");
            break;
        }
    }
    state.counters["window_frame_ns"] = window;
    state.counters["headless_frame_ns"] = paced;
    state.counters["ratio"] = paced > 0 ? window / paced : 0;
    state.counters["headless_back_to_back_ns"] = fast;
    state.counters["ratio_to_back_to_back"] = fast > 0 ? window / fast : 0;
    state.counters["on_display"] = display ? 1 : 0;
    state.SetLabel(display ? "on the display" : "display-less driver");
}

} // namespace

BENCHMARK(BM_WindowFrameAgainstHeadless)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (const char* out = std::getenv("KOVI_FRAME_BENCH_OUT")) return RunAsProgram(argc, argv, out);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
