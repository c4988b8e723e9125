// One world frame (Oberon::Run) of our Family Room, built from its module, with 20 toys of which five move each
// frame, against the same frame with nothing moving and against memcpy of the stage's draw port measured in the
// same run. Reports the frame, the baselines, the ratio to memcpy and the frame's share of the 50 ms tick.
#include "BenchStage.h"
#include "BouncingBox.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/files/LoadedModule.h"
#include "Engine/files/XLibraryList.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/files/xdownload.h"
#include "Engine/draw/XPalette.h"
#include "Engine/stage/XStage.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/DownloadInfo.h"
#include "Kovi/world/Oberon.h"
#include "Kovi/world/VrelSprite.h"
#include "Platform/Audio.h"
#include "Platform/PathResolver.h"
#include "Platform/Presenter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

using benchstage::kHeight;
using benchstage::kWidth;
constexpr int kToys = 20;
constexpr int kMoving = 5;
constexpr double kTickNs = 50e6;

struct World : benchstage::SceneWorld {
    World() : SceneWorld("Family Room", "kovi-world-bench", 10)
    {
        if (!area) return;
        for (int i = 0; i < kToys; ++i) {
            // Toy-sized boxes bouncing over the floor.
            const int x = (i * 197) % (kWidth - 48), y = 420 + (i * 131) % (kHeight - 460);
            toys.push_back(std::make_unique<BouncingBox>(XRect(x, y, x + 48, y + 40), 1 + i % 5, 1 + (i * 3) % 4,
                                                         10 + (i * 11) % 140, XRect(0, 400, kWidth, kHeight)));
            g_Oberon.AddVrel(*toys.back());
            g_Oberon.MoveVrelToHere(*toys.back(), -1);
        }
        g_Oberon.Run();
    }

    std::vector<std::unique_ptr<BouncingBox>> toys;
};

World& TheWorld()
{
    static World* world = new World;
    return *world;
}

void BM_WorldFrame(benchmark::State& state)
{
    World& w = TheWorld();
    if (!w.area) {
        state.SkipWithError("the Family Room module did not load");
        return;
    }
    XDrawPort* port = w.stage.GetDrawPort();
    const size_t bytes = size_t(port->GetRowBytes()) * size_t(port->GetSize().y);
    std::vector<uint8_t> copy(bytes);
    const double memcpyNs = benchstage::BestNs(50, [&] { std::memcpy(copy.data(), port->GetBits(), bytes); });
    const double emptyNs = benchstage::BestNs(50, [] { g_Oberon.Run(); });

    int next = 0;
    int64_t pixels = 0;
    const auto t0 = Clock::now();
    for (auto _ : state) {
        for (int i = 0; i < kMoving; ++i) w.toys[size_t((next + i) % kToys)]->Step();
        next = (next + kMoving) % kToys;
        g_Oberon.Run();
        pixels += w.stage.GetLastPixels();
        benchmark::ClobberMemory();
    }
    const double per = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / state.iterations();
    state.counters["frame_ns"] = per;
    state.counters["empty_frame_ns"] = emptyNs;
    state.counters["stage_memcpy_ns"] = memcpyNs;
    state.counters["ratio_to_memcpy"] = per / memcpyNs;
    state.counters["tick_pct"] = 100.0 * per / kTickNs;
    state.counters["pixels_copied"] = double(pixels) / state.iterations();
}

} // namespace

BENCHMARK(BM_WorldFrame);

BENCHMARK_MAIN();
