// A photo of the whole 1024 x 768 stage as the photo box takes it with the scene behind the pets (the stage's
// screen pixels made into a 24-bit bitmap), against a memcpy of the stage's screen pixels measured in the same
// run. Reports the photo, the baseline and their ratio.
#include "Engine/draw/XDrawPort.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/stage/XStage.h"
#include "Kovi/world/VrelSprite.h"
#include "Platform/Presenter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

struct World {
    World()
    {
        for (int i = 0; i < 256; ++i)
            XAbstractDraw::theirIdealBitmap.colors[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7), 0};
        XDrawPort::theirPalette = std::make_unique<XLogPalette>();
        platform::SetCurrentPresenter(&display);
        NewGlobals();
        Get_ShlGlobals()->mScreenRect = XRect(0, 0, kWidth, kHeight);
        Get_ShlGlobals()->mShlRect = XRect(0, 0, kWidth, kHeight);
        screen.XInitScreenPort();
        stage.InitStage(true, true);
        // Something on the stage worth a picture.
        uint8_t* bits = screen.GetBits();
        for (int64_t i = 0; i < int64_t(screen.GetByteSize()); ++i) bits[i] = uint8_t(i * 31 + (i >> 11));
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

// Nanoseconds of a memcpy of the stage's screen pixels: the best of several timed batches.
double StageCopyNs(World& w)
{
    const size_t bytes = size_t(w.screen.GetByteSize());
    std::vector<uint8_t> copy(bytes);
    double best = 1e30;
    for (int batch = 0; batch < 5; ++batch) {
        const int reps = 20;
        const auto t0 = Clock::now();
        for (int i = 0; i < reps; ++i) {
            std::memcpy(copy.data(), w.screen.GetBits(), bytes);
            benchmark::DoNotOptimize(copy.data());
            benchmark::ClobberMemory();
        }
        best = std::min(best, std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / reps);
    }
    return best;
}

void BM_FullStagePhoto(benchmark::State& state)
{
    World& w = TheWorld();
    const double baseline = StageCopyNs(w);
    tlvector<VrelSprite*> none;
    const XRect all(0, 0, kWidth, kHeight);
    size_t bytes = 0;
    const auto t0 = Clock::now();
    for (auto _ : state) {
        std::vector<uint8_t> photo = w.stage.MakePicture(XSpriteList(none), all, 1);
        bytes = photo.size();
        benchmark::DoNotOptimize(photo.data());
    }
    const double per = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / state.iterations();
    state.counters["photo_ns"] = per;
    state.counters["stage_memcpy_ns"] = baseline;
    state.counters["ratio"] = per / baseline;
    state.counters["photo_bytes"] = double(bytes);
    state.counters["stage_bytes"] = double(w.screen.GetByteSize());
}

} // namespace

BENCHMARK(BM_FullStagePhoto);

BENCHMARK_MAIN();
