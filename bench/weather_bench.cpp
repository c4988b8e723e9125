// One world frame (Oberon::Run) of our Back Garden during a rain spell, every raindrop of the pool falling, with the
// caption banner cycling under the scene: the rain and the banner are updated, drawn and composited. Measured
// against the same scene's frame with no weather (the banner still there) in the same run; reports both in CPU time,
// the rain's cost per frame, the pixels the stage copied and the share of the 50 ms tick.
#include "BenchStage.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/draw/XPalette.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/files/xdownload.h"
#include "Engine/stage/XStage.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/BannerSprite.h"
#include "Kovi/world/DownloadInfo.h"
#include "Kovi/world/Oberon.h"
#include "Kovi/world/WeatherController.h"
#include "Platform/Audio.h"
#include "Platform/Clock.h"
#include "Platform/PathResolver.h"
#include "Platform/Presenter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// CPU time of this thread: the machine may be busy with other work, which wall time would count.
double CpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

using benchstage::kHeight;
using benchstage::kWidth;
constexpr double kTickNs = 50e6;

struct World {
    World()
    {
        platform::SetAudioBackend(platform::AudioBackend::kHeadless);
        platform::SetClockSource(&clock);
        const std::filesystem::path root = KOVI_BUILD_ROOT;
        const std::filesystem::path user = std::filesystem::temp_directory_path() / "kovi-weather-bench";
        platform::ThePathResolver().SetRoots(root, user);
        benchstage::StartStage(root, display);
        Get_ShlGlobals()->mDayNightMode = 0;
        benchstage::OpenStage(screen, stage);
        // The banner joins the scene when it is entered, as the world's own banner does.
        auto* banner = new BannerSprite;
        banner->InitBannerSprite(GetNewSessionID(1000));
        g_Oberon.AddVrel(*banner);

        area = benchstage::EnterScene("Back Garden", 20);
    }

    // Moves the local time to each drawn change minute until rain starts, then lets the whole pool fall.
    bool StartRain()
    {
        WeatherController* weather = area ? area->GetWeather() : nullptr;
        if (!weather) return false;
        for (int tries = 0; tries < 500 && !weather->GetRaining(); ++tries) {
            if (weather->GetSnowing()) clock.Advance(31 * 60 * 1000); // past any spell's end
            const platform::LocalTimeValue now = platform::LocalTime();
            const int wait = (weather->GetNextChange() - now.local.tm_min + 60) % 60;
            clock.Advance(uint64_t(wait == 0 ? 0 : wait) * 60 * 1000 - uint64_t(now.local.tm_sec) * 1000 + 1000);
            g_Oberon.Run();
        }
        if (!weather->GetRaining()) return false;
        for (int i = 0; i < 600; ++i) g_Oberon.Run();
        return weather->GetRaining();
    }

    platform::VirtualClock clock{0, 1'800'000'000};
    platform::HeadlessPresenter display{kWidth, kHeight, 32};
    XDrawPort screen;
    XStage stage;
    Area* area = nullptr;
};

// CPU nanoseconds of one frame: the best of several timed batches.
double BestFrameNs()
{
    double best = 1e30;
    for (int batch = 0; batch < 5; ++batch) {
        const int reps = 40;
        const double t0 = CpuNs();
        for (int i = 0; i < reps; ++i) {
            g_Oberon.Run();
            benchmark::ClobberMemory();
        }
        best = std::min(best, (CpuNs() - t0) / reps);
    }
    return best;
}

void BM_RainFrame(benchmark::State& state)
{
    static World* world = new World;
    if (!world->area) {
        state.SkipWithError("the Back Garden module did not load");
        return;
    }
    Get_ShlGlobals()->mWeatherEnabled = false;
    const double emptyNs = BestFrameNs();
    Get_ShlGlobals()->mWeatherEnabled = true;
    if (!world->StartRain()) {
        state.SkipWithError("no rain spell started");
        return;
    }
    int falling = 0;
    for (const auto& drop : world->area->GetWeather()->GetRainMaker()->GetParticles()) falling += drop->GetActive();

    int64_t pixels = 0, blits = 0;
    const double t0 = CpuNs();
    for (auto _ : state) {
        g_Oberon.Run();
        pixels += world->stage.GetLastPixels();
        blits += world->stage.GetLastBlits();
        benchmark::ClobberMemory();
    }
    const double per = (CpuNs() - t0) / state.iterations();
    state.counters["frame_ns"] = per;
    state.counters["empty_frame_ns"] = emptyNs;
    state.counters["rain_ns"] = per - emptyNs;
    state.counters["drops_falling"] = falling;
    state.counters["tick_pct"] = 100.0 * per / kTickNs;
    state.counters["pixels_copied"] = double(pixels) / state.iterations();
    state.counters["blits"] = double(blits) / state.iterations();
}

} // namespace

BENCHMARK(BM_RainFrame);

BENCHMARK_MAIN();
