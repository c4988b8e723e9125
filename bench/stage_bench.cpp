// One stage frame of moving 64 x 64 sprites on a 1024 x 768 play area, against redrawing without dirty rectangles
// measured in the same run: the whole draw port restored from the background and the whole play area copied to
// the screen port. Reports the frame, the baseline, their ratio and the frame's share of the 50 ms tick.
#include "BouncingBox.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/stage/XStage.h"
#include "Kovi/world/VrelSprite.h"
#include "Platform/Presenter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kSprite = 64;
constexpr double kTickNs = 50e6;

struct World {
    World()
    {
        for (int i = 0; i < 256; ++i)
            XAbstractDraw::theirIdealBitmap.colors[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7), 0};
        // Made here, so the screen port does not look for the palette files.
        XDrawPort::theirPalette = std::make_unique<XLogPalette>();
        platform::SetCurrentPresenter(&display);
        NewGlobals();
        Get_ShlGlobals()->mScreenRect = XRect(0, 0, kWidth, kHeight);
        Get_ShlGlobals()->mShlRect = XRect(0, 0, kWidth, kHeight);
        screen.XInitScreenPort();
        stage.InitStage(true, true);
    }

    platform::HeadlessPresenter display{kWidth, kHeight, 32};
    XDrawPort screen;
    XStage stage;
};

World& TheWorld()
{
    static World* world = new World;
    return *world;
}

// Nanoseconds of the full redraw: the best of several timed batches.
double FullCopyNs(World& w)
{
    const XRect all(0, 0, kWidth, kHeight);
    double best = 1e30;
    for (int batch = 0; batch < 5; ++batch) {
        const int reps = 20;
        const auto t0 = Clock::now();
        for (int i = 0; i < reps; ++i) {
            w.stage.GetSavePort()->XCopyBits(w.stage.GetDrawPort(), all, all);
            w.stage.GetDrawPort()->XCopyBits(&w.screen, all, all);
            benchmark::ClobberMemory();
        }
        best = std::min(best, std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / reps);
    }
    return best;
}

void BM_StageFrame(benchmark::State& state)
{
    World& w = TheWorld();
    const int count = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<BouncingBox>> boxes;
    tlvector<VrelSprite*> list;
    for (int i = 0; i < count; ++i) {
        const int x = (i * 197) % (kWidth - kSprite), y = (i * 131) % (kHeight - kSprite);
        boxes.push_back(std::make_unique<BouncingBox>(XRect(x, y, x + kSprite, y + kSprite), 1 + i % 5, 1 + (i * 3) % 4,
                                                      10 + (i * 11) % 140, XRect(0, 0, kWidth, kHeight)));
        list.Append(boxes.back().get());
    }
    w.stage.SetFullRedraw();
    w.stage.DrawSprites(list);
    const double baseline = FullCopyNs(w);

    int64_t pixels = 0;
    const auto t0 = Clock::now();
    for (auto _ : state) {
        for (auto& b : boxes) b->Step();
        w.stage.DrawSprites(list);
        pixels += w.stage.GetLastPixels();
        benchmark::ClobberMemory();
    }
    const double per = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / state.iterations();
    state.counters["frame_ns"] = per;
    state.counters["full_copy_ns"] = baseline;
    state.counters["ratio"] = per / baseline;
    state.counters["tick_pct"] = 100.0 * per / kTickNs;
    state.counters["pixels_copied"] = double(pixels) / state.iterations();
    for (auto& b : boxes) b->FixStage();
}

} // namespace

BENCHMARK(BM_StageFrame)->ArgName("sprites")->Arg(10)->Arg(50);

BENCHMARK_MAIN();
