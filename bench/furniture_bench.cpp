// Our furniture on the stage: one of each kind (basket, paint can, spray bottle, clock, carpet unrolled, dancer
// swinging its pom-pom, stool with a toy on it, a flying boomerang, a prop that comes and goes) updated and drawn
// each frame in the Family Room, against the frame of the same room without them; the goal is under 0.3 ms. And
// one swing of the dancer's pom-pom with its cord drawn, against a copy (memcpy) of the dancer's rectangle of the
// screen; the goal is under 10 microseconds.
#include "PetWorld.h"

#include "Kovi/toys/Sprite_Crpt.h"
#include "Kovi/toys/Sprite_Danc.h"
#include "Kovi/toys/Sprite_Prop.h"
#include "Kovi/toys/Sprite_Stol.h"
#include "Kovi/toys/Sprite_Toss.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Room : benchstage::PetWorld {
    Room() : PetWorld("kovi-furniture-bench", {}, 0) {}

    bool Fill()
    {
        if (!area) return false;
        const char* names[] = {"Basket", "Paint Can", "Water Spray Bottle", "School Clock",
                               "Blue Carpet", "Yellow Cat Dancer", "Tall Stool", "Red Boomerang"};
        int i = 0;
        for (const char* name : names) {
            ToySprite* toy = area->InitFillToyz(name, 0, benchstage::FloorPoint(i++ + 3));
            if (!toy) return false;
            toys.push_back(toy);
        }
        carpet = dynamic_cast<Sprite_Crpt*>(toys[4]);
        dancer = dynamic_cast<Sprite_Danc*>(toys[5]);
        stool = dynamic_cast<Sprite_Stol*>(toys[6]);
        toss = dynamic_cast<Sprite_Toss*>(toys[7]);
        if (!carpet || !dancer || !stool || !toss || !dancer->GetPPom()) return false;
        carpet->RunClicksDropped("DroppedA", "RestingA");
        // A toy on the stool's seat.
        if (ToySprite* onTop = area->InitFillToyz("Bone", 0, stool->GetDrawPoint())) {
            const XRect seat = stool->GetDrawRect();
            onTop->SetDrawPoint(XPoint((seat.left + seat.right) / 2, seat.top - 30));
        }
        prop.InitProp(4990, nullptr, "\\Art\\Sprites\\Kitchen\\Steam.spr", 2, true, 1, 3, true);
        for (int f = 0; f < 60; ++f) benchstage::NextFrame();
        return true;
    }

    // Something moves every frame: the pom-pom is flicked, the boomerang thrown again once it lands, the prop
    // brought back once it left.
    void Stir(int frame)
    {
        if (frame % 20 == 0) dancer->SetPPomVelocity(8, frame * 0.7);
        if (!toss->GetFlying() && frame % 10 == 0) {
            toss->SetSpeed(40);
            toss->SetAngle(frame % 20 ? 0 : 3.14159);
            toss->RunClicksDropped("DroppedA", "RestingA");
        }
        prop.Start(2);
        benchstage::NextFrame();
    }

    std::vector<ToySprite*> toys;
    Sprite_Crpt* carpet = nullptr;
    Sprite_Danc* dancer = nullptr;
    Sprite_Stol* stool = nullptr;
    Sprite_Toss* toss = nullptr;
    Sprite_Prop prop;
};

Room& TheRoom()
{
    static Room* room = new Room;
    return *room;
}

void BM_FurnitureFrame(benchmark::State& state)
{
    Room& r = TheRoom();
    static const double emptyNs = benchstage::BestNs(50, [] { benchstage::NextFrame(); });
    static bool ready = r.Fill();
    if (!ready) {
        state.SkipWithError("the Family Room or our furniture did not load");
        return;
    }
    int frame = 0;
    for (int i = 0; i < 40; ++i) r.Stir(frame++);
    const auto t0 = Clock::now();
    for (auto _ : state) {
        r.Stir(frame++);
        benchmark::ClobberMemory();
    }
    const double per = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / state.iterations();
    state.counters["frame_ns"] = per;
    state.counters["empty_frame_ns"] = emptyNs;
    state.counters["furniture_ms"] = (per - emptyNs) / 1e6;
    state.counters["goal_ms"] = 0.3;
    state.counters["carpet_flat"] = r.carpet->GetFloatState() == CFloatCarpet::kUnrolled;
}

void BM_DancerSwingAndCord(benchmark::State& state)
{
    Room& r = TheRoom();
    static bool ready = r.Fill();
    if (!ready) {
        state.SkipWithError("the Family Room or our furniture did not load");
        return;
    }
    Sprite_Danc& dancer = *r.dancer;
    VrelSprite& pom = *dancer.GetPPom();
    XDrawPort& port = r.screen;
    const XRect rect = dancer.GetDrawRect();
    const int bytes = port.GetDepth() / 8;
    std::vector<uint8_t> copy(size_t(rect.Width()) * rect.Height() * bytes + 1);
    uint8_t* bits = port.GetBits();
    const int row = port.GetRowBytes();
    const double copyNs = benchstage::BestNs(20000, [&] {
        for (int y = 0; y < rect.Height(); ++y)
            std::memcpy(&copy[size_t(y) * rect.Width() * bytes],
                        bits + size_t(std::clamp(rect.top + y, 0, benchstage::kHeight - 1)) * row +
                            size_t(std::clamp(int(rect.left), 0, benchstage::kWidth - 1)) * bytes,
                        size_t(rect.Width()) * bytes);
    });
    int frame = 0;
    const auto t0 = Clock::now();
    for (auto _ : state) {
        if (frame++ % 30 == 0) dancer.SetPPomVelocity(8, frame * 0.7);
        dancer.Swing(pom);
        const XRect d = dancer.GetDrawRect();
        const Sprite_Danc::Vec p = dancer.GetPPomPosition();
        port.XDrawCurveHack(XPoint((d.left + d.right) / 2, (d.top + d.bottom) / 2), XPoint(int(p.x), int(p.y)),
                            Sprite_Danc::kCordColour);
        benchmark::ClobberMemory();
    }
    const double per = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / state.iterations();
    state.counters["swing_cord_us"] = per / 1000.0;
    state.counters["memcpy_rect_ns"] = copyNs;
    state.counters["swing_over_memcpy"] = per / std::max(copyNs, 0.001);
    state.counters["goal_us"] = 10.0;
}

} // namespace

BENCHMARK(BM_FurnitureFrame);
BENCHMARK(BM_DancerSwingAndCord);

BENCHMARK_MAIN();
