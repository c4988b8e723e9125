// One frame of ten idle pets: each with an empty goal stack generates a goal (the forced checks, a search of every
// registered goal and the weighted draw of one of three that are always wanted) and looks around socially, in a play scene with 20 toys and 2 mice out, against an empty frame of the
// same world (each pet walks an empty event queue). Goal: under 0.25 ms a frame.
#include "BenchScene.h"
#include "Kovi/behaviour/engine/Goal.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/pet/MouseSprite.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kPets = 10;
constexpr int kToys = 20;
constexpr int kMice = 2;

// A mouse out of its hole that stays in its state: only the pets' side is measured.
class BenchMouse : public MouseSprite {
public:
    void Dispatch(bool, bool) override {}
};

// Goals of the bench's own owner that every search wants, so that each frame draws and adds one.
class WantedGoal : public Goal {
public:
    WantedGoal(short classID, const char* name, int desire) : Goal(classID, name, false, 0x42454E43), desire(desire) {}
    Goal* Clone() const override { return new WantedGoal(*this); }
    int Filter(CharacterSprite&, GoalSearchContext, EventName, int& priority, XTSmartPtr<VrelSprite>&,
               XTSmartPtr<VrelSprite>&, int&, int&, int&) override
    {
        priority = 40;
        return desire;
    }
    int desire;
};

struct World : benchscene::Scene {
    World() : Scene("kovi5-goalgen-bench")
    {
        SBehaviorRegistry::RegisterGoal(WantedGoal(30201, "BenchWantedOnce", 1), nullptr);
        SBehaviorRegistry::RegisterGoal(WantedGoal(30202, "BenchWantedTwice", 2), nullptr);
        SBehaviorRegistry::RegisterGoal(WantedGoal(30203, "BenchWantedThrice", 3), nullptr);
        for (int i = 0; i < kToys; ++i) {
            toys.push_back(std::make_unique<VrelSprite>());
            VrelSprite& toy = *toys.back();
            toy.SetSessionID(int16_t(300 + i));
            toy.SetAdjValue(eAdjType, 6);
            toy.SetAdjValue(eAdjToyz, 1 + i % 30);
            toy.SetDrawRect(XRect(50 * i, 330 + 10 * (i % 3), 50 * i + 12, 342 + 10 * (i % 3)));
            area.AddVrel(toy, -1);
        }
        g_MouseSprite.SetSize(5);
        for (int i = 0; i < kMice; ++i) {
            mice.push_back(std::make_unique<BenchMouse>());
            BenchMouse& mouse = *mice.back();
            mouse.SetSessionID(int16_t(400 + i));
            mouse.SetDrawRect(XRect(200 + 400 * i, 400, 220 + 400 * i, 410));
            mouse.NewState(eMouseLocomote);
            g_MouseSprite[i] = &mouse;
        }
        AddPets(kPets, [](int id) { return XRect(60 * id % 900, 300, 60 * id % 900 + 40, 340); });
        for (auto& pet : pets) pet->ResumeSocialDiversion();
    }

    std::vector<std::unique_ptr<VrelSprite>> toys;
    std::vector<std::unique_ptr<BenchMouse>> mice;
};

World& TheWorld()
{
    static World* world = new World;
    return *world;
}

void BM_EmptyFrame(benchmark::State& state) { benchscene::EmptyFrame(state, TheWorld()); }

void BM_IdlePetsFrame(benchmark::State& state)
{
    World& w = TheWorld();
    long frame = 0;
    int64_t goals = 0;
    for (auto _ : state) {
        ++frame;
        Get_ShlGlobals()->mFrameCount = uint32_t(frame);
        for (auto& pet : w.pets) {
            pet->SetFrameCounter(frame);
            pet->HandleSocialAwareness();
            pet->GenerateNewGoal();
            GoalManager* manager = pet->GetGoalManager();
            goals += manager->GetGoal(0).kind != -1;
            // Idle again for the next frame; the events it noticed are not handled here.
            manager->DeleteAllGoalsBeyondIndex(-1, true);
            pet->GetEventList().Empty();
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["goals"] = benchmark::Counter(double(goals), benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IdlePetsFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
