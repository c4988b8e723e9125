// Cost of building one frame's dirty region against copying the same rectangles into a plain array.
#include "Engine/core/XRegion.h"
#include "Platform/Random.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// Sprite-sized rectangles scattered over the screen, many of them overlapping, as a busy frame makes them.
std::vector<XRect> FrameRects(int count)
{
    platform::Random random(7);
    std::vector<XRect> rects;
    for (int i = 0; i < count; ++i) {
        int x = random.Next() % 1000, y = random.Next() % 740;
        rects.emplace_back(x, y, x + 20 + random.Next() % 120, y + 20 + random.Next() % 100);
    }
    return rects;
}

void BM_MemcpyBaseline(benchmark::State& state)
{
    std::vector<XRect> rects = FrameRects(int(state.range(0)));
    std::vector<XRect> copy(rects.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), rects.data(), rects.size() * sizeof(XRect));
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
}

void BM_RealAppend(benchmark::State& state)
{
    std::vector<XRect> rects = FrameRects(int(state.range(0)));
    XRegion region;
    for (auto _ : state) {
        region.Clear();
        for (const XRect& r : rects) region.RealAppend(r);
        benchmark::DoNotOptimize(region.GetCount());
    }
    state.counters["stored"] = region.GetCount();
}

} // namespace

BENCHMARK(BM_MemcpyBaseline)->Arg(20)->Arg(100)->Arg(400);
BENCHMARK(BM_RealAppend)->Arg(20)->Arg(100)->Arg(400);
BENCHMARK_MAIN();
