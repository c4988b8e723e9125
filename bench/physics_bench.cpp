// The world frame's physics and click pass (Oberon::Run without a stage) of a scene with a floor line, two ledges
// and 20 toys that fall, bounce, land on and ride the ledges and come to rest, one of them thrown again every
// frame and the lower ledge sliding to and fro, against the frame of the same scene without toys. The difference
// is the cost of the toys; the goal is under 50 microseconds.
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Ledge.h"
#include "Kovi/world/Oberon.h"
#include "Kovi/world/VrelSprite.h"
#include "Platform/Audio.h"
#include "Platform/PathResolver.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <numbers>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kToys = 20;

class BenchArea : public Area {
public:
    BenchArea() : Area("Physics Yard") {}
    void RealInitArea() override {}
    void AdjustNormalOrigin() const override {}
    int GetLowestHorizonAt(int, int) const override { return 520; }
};

class Toy : public VrelSprite {};

struct Scene {
    explicit Scene(bool withToys)
    {
        platform::SetAudioBackend(platform::AudioBackend::kHeadless);
        platform::ThePathResolver().SetRoots(KOVI_BUILD_ROOT,
                                             std::filesystem::temp_directory_path() / "kovi-physics-bench");
        NewGlobals();
        Get_ShlGlobals()->mShlRect = XRect(0, 0, 1024, 768);
        Get_ShlGlobals()->mStartupComplete = true;
        area = std::make_unique<BenchArea>();
        g_Oberon.AddArea(*area);
        area->InitHost(eOpenAll, false, 0);
        g_Oberon.SetNextArea("Physics Yard");
        g_Oberon.RunTransitions();
        ledges.push_back(std::make_unique<Ledge>(XRect(100, 300, 400, 310)));
        ledges.push_back(std::make_unique<Ledge>(XRect(600, 200, 900, 212)));
        for (auto& ledge : ledges) area->AddLedge(ledge.get());
        if (!withToys) return;
        for (int i = 0; i < kToys; ++i) {
            auto toy = std::make_unique<Toy>();
            const int x = 60 + (i * 173) % 880, y = 40 + (i * 59) % 300;
            toy->SetDrawRect(XRect(x, y, x + 24, y + 24));
            toy->SetAdjValue(eAdjBounce, 60);
            toy->SetAdjValue(eAdjFriction, 10);
            g_Oberon.AddVrel(*toy);
            g_Oberon.MoveVrelToHere(*toy, -1);
            toys.push_back(std::move(toy));
        }
    }
    ~Scene()
    {
        toys.clear();
        for (auto& ledge : ledges) area->RemoveLedge(ledge.get());
        g_Oberon.RemoveArea(*area);
        area.reset();
        DeleteGlobals();
    }

    // One frame, the hand sweeping steadily over the scene without a press (so it jerks no ledge), one resting toy
    // thrown up again.
    void Frame()
    {
        CShlGlobals* g = Get_ShlGlobals();
        std::copy_backward(g->mCursorHistory, g->mCursorHistory + 9, g->mCursorHistory + 10);
        g->mCursorHistory[0] = XPoint(int(100 + frame % 800), 600);
        if (!toys.empty()) {
            Toy& t = *toys[size_t(frame % kToys)];
            if (t.GetSpeed() == 0 && t.GetPhysicsState() == 1) t.SpurtFromShelf(8 + int(frame % 12), -1 - int(frame % 2));
        }
        // The lower shelf slides to and fro, carrying what stands on it.
        XRect shelf = ledges[0]->GetBounds();
        shelf.Offset(frame % 200 < 100 ? 1 : -1, 0);
        ledges[0]->SetBounds(shelf);
        g_Oberon.Run();
        ++g->mFrameCount;
        ++frame;
    }

    std::unique_ptr<BenchArea> area;
    std::vector<std::unique_ptr<Ledge>> ledges;
    std::vector<std::unique_ptr<Toy>> toys;
    uint64_t frame = 0;
};

// Nanoseconds of one frame: the best of several timed batches.
double BestNs(Scene& scene)
{
    double best = 1e30;
    for (int batch = 0; batch < 7; ++batch) {
        const int reps = 400;
        const auto t0 = Clock::now();
        for (int i = 0; i < reps; ++i) {
            scene.Frame();
            benchmark::ClobberMemory();
        }
        best = std::min(best, std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / reps);
    }
    return best;
}

void BM_PhysicsFrame(benchmark::State& state)
{
    double emptyNs = 0;
    {
        Scene empty(false);
        for (int i = 0; i < 50; ++i) empty.Frame();
        emptyNs = BestNs(empty);
    }
    Scene scene(true);
    // Past the first falls, into the mix of flights, bounces, rides and rests, which is counted.
    double states[4] = {};
    for (int i = 0; i < 400; ++i) {
        scene.Frame();
        if (i >= 200)
            for (auto& toy : scene.toys) states[std::clamp(toy->GetPhysicsState(), 0, 3)] += 1.0 / 200;
    }
    const auto t0 = Clock::now();
    for (auto _ : state) {
        scene.Frame();
        benchmark::ClobberMemory();
    }
    const double per = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / state.iterations();
    state.counters["frame_ns"] = per;
    state.counters["empty_frame_ns"] = emptyNs;
    state.counters["toys_us"] = (per - emptyNs) / 1000.0;
    state.counters["goal_us"] = 50.0;
    state.counters["falling"] = states[0] + states[3];
    state.counters["on_floor"] = states[1];
    state.counters["on_ledges"] = states[2];
}

} // namespace

BENCHMARK(BM_PhysicsFrame);

BENCHMARK_MAIN();
