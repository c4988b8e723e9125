// The Salon's clothes closet holding 30 clothing items, drawn again every frame with the hand moving over its
// shelves, against the frame of the same Salon when nothing in it changes; the goal is under 50 microseconds.
#include "BenchStage.h"
#include "PetWorld.h"

#include "Kovi/toys/Sprite_CClo.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kItems = 30;

struct Salon : benchstage::PetWorld {
    Salon() : PetWorld("kovi-closet-bench", {}, 0) {}

    // The Salon entered and its closet filled with 30 items: copies of our first clothing item under new names.
    bool Fill()
    {
        if (!area || !benchstage::EnterScene("Salon", 40)) return false;
        closet = Get_g_Closet();
        if (!closet) return false;
        const LoadInfo* first = nullptr;
        int clothing = 0;
        for (const LoadInfo& info : DownloadInfo::s_DownloadedToyz)
            if (info.IsClothingSpec()) {
                if (!first) first = &info;
                ++clothing;
            }
        if (!first) return false;
        const LoadInfo model = *first;
        for (int n = clothing; n < kItems; ++n) {
            LoadInfo copy = model;
            std::snprintf(copy.name, sizeof copy.name, "Bench Item %d", n);
            DownloadInfo::s_DownloadedToyz.Append(copy);
        }
        closet->mRefill = true;
        for (int f = 0; f < 20; ++f) benchstage::NextFrame();
        return int(closet->GetItems().size()) == kItems;
    }

    // The hand passes over the shelves and the whole closet is drawn again.
    void Stir(int frame)
    {
        const XRect shelf = closet->GetShelfRect();
        CShlGlobals* g = Get_ShlGlobals();
        g->mCursorHistory[0] = XPoint(shelf.left + (frame * 7) % std::max(shelf.Width(), 1), shelf.top + 10);
        closet->SetDirty(true);
        benchstage::NextFrame();
    }

    Sprite_CClo* closet = nullptr;
};

Salon& TheSalon()
{
    static Salon* salon = new Salon;
    return *salon;
}

void BM_ClosetFrame(benchmark::State& state)
{
    Salon& s = TheSalon();
    static bool ready = s.Fill();
    if (!ready) {
        state.SkipWithError("the Salon, its closet or our clothing did not load");
        return;
    }
    const double emptyNs = benchstage::BestNs(200, [] { benchstage::NextFrame(); });
    int frame = 0;
    for (int i = 0; i < 40; ++i) s.Stir(frame++);
    const auto t0 = Clock::now();
    for (auto _ : state) {
        s.Stir(frame++);
        benchmark::ClobberMemory();
    }
    const double per = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / state.iterations();
    state.counters["frame_ns"] = per;
    state.counters["empty_frame_ns"] = emptyNs;
    state.counters["closet_us"] = (per - emptyNs) / 1000.0;
    state.counters["goal_us"] = 50.0;
    state.counters["items"] = double(s.closet->GetItems().size());
    // What the last frame copied to the screen: the closet's rectangle, drawn again.
    state.counters["pixels"] = double(g_Stage->GetLastPixels());
}

} // namespace

BENCHMARK(BM_ClosetFrame);

BENCHMARK_MAIN();
