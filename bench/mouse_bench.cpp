// One world frame (Oberon::Run, stage drawing included) of our Family Room with the world's five mice out of their
// holes, each scurrying a few pixels every frame so that it is updated and redrawn, against the same frame before
// the mice were made, measured in the same run. The difference is the cost of the mice; the goal is under 100
// microseconds.
#include "BenchStage.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/draw/XPalette.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/files/xdownload.h"
#include "Engine/stage/XStage.h"
#include "Kovi/pet/MouseSprite.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/DownloadInfo.h"
#include "Kovi/world/Oberon.h"
#include "Platform/Audio.h"
#include "Platform/PathResolver.h"
#include "Platform/Presenter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMice = 5;

struct World : benchstage::SceneWorld {
    World() : SceneWorld("Family Room", "kovi-mouse-bench", 10) {}

    void MakeMice()
    {
        g_MouseSprite.SetSize(kMice);
        for (int i = 0; i < kMice; ++i) {
            auto* mouse = new MouseSprite;
            g_MouseSprite[i] = mouse;
            mouse->InitMouseSprite(int16_t(3000 + 10 * i));
            mouse->GetGlobalStateMachine()->NewState(eMouseGSExplore);
            mouse->SetDrawPoint(XPoint(120 + 180 * i, 600 - 20 * i));
        }
        g_Oberon.Run();
    }

    // Each mouse a step along its own short run, so each is updated and redrawn somewhere new.
    void Scurry(int frame)
    {
        for (int i = 0; i < kMice; ++i) {
            MouseSprite& mouse = *g_MouseSprite[i];
            const XPoint at = mouse.GetDrawPoint();
            const int step = (frame / 20 + i) % 2 ? 3 : -3;
            mouse.SetDrawPoint(XPoint(at.x + step, at.y));
        }
    }
};

World& TheWorld()
{
    static World* world = new World;
    return *world;
}

void BM_MiceFrame(benchmark::State& state)
{
    World& w = TheWorld();
    if (!w.area) {
        state.SkipWithError("the Family Room module did not load");
        return;
    }
    static const double emptyNs = benchstage::BestNs(50, [] { g_Oberon.Run(); });
    if (g_MouseSprite.GetCount() != kMice) w.MakeMice();
    int frame = 0;
    const auto t0 = Clock::now();
    for (auto _ : state) {
        w.Scurry(frame++);
        g_Oberon.Run();
        benchmark::ClobberMemory();
    }
    const double per = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / state.iterations();
    state.counters["frame_ns"] = per;
    state.counters["empty_frame_ns"] = emptyNs;
    state.counters["mice_us"] = (per - emptyNs) / 1000.0;
    state.counters["goal_us"] = 100.0;
}

} // namespace

BENCHMARK(BM_MiceFrame);

BENCHMARK_MAIN();
