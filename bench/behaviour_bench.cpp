// A pet's state dispatched through the behaviour registry, against a direct virtual call of Execute on the same
// prototype measured in the same run. Reports both and their ratio (the goal is 1.5 or less).
// Ten cats on a ledge and ten bounce-docking among twenty toys, one behaviour frame of all twenty, against the
// same twenty cats standing in state 0 (the goal: under 0.3 ms a frame).
// Ten cats stalking toys and ten peeking from baskets among twenty toys, against the same cats standing in state 0
// (the goal: under 0.3 ms a frame).
// Ten curled-up cats rolling among twenty toys in a scene, against the same cats standing in state 0 (the goal:
// under 0.3 ms a frame); one sprayed fluff step over every ball of our cat, against its frame standing (the goal:
// under 0.05 ms).
#include "BenchStage.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/SBehaviorRegistry.h"
#include "Kovi/behaviour/engine/State.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/pet/CharacterSprite.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/Sprite_Bask.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Ledge.h"
#include "Kovi/world/Oberon.h"
#include "Model/balls/XGlomz.h"
#include "Model/description/Zavev.h"
#include "Platform/Audio.h"
#include "Platform/PathResolver.h"
#include "Platform/Random.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A state with the frame work of a light real one: it reads and writes a few values of the character.
class CountingState final : public State {
public:
    CountingState() : State(30001, 0x42454E43) {}
    void Execute(CharacterSprite& pet, bool entering, bool leaving) override
    {
        if (entering || leaving) return;
        pet.mTracedState = (pet.mTracedState + 1) & 0xFF;
    }
    State* Clone() const override { return new CountingState(*this); }
};

struct Setup {
    Setup()
    {
        SBehaviorRegistry::Initialize();
        number = SBehaviorRegistry::RegisterState(CountingState(), nullptr);
    }
    int number = -1;
    CharacterSprite pet;
};

Setup& TheSetup()
{
    static Setup* setup = new Setup;
    return *setup;
}

constexpr int kCalls = 1000;

// Nanoseconds per direct call: the best of several timed batches.
double DirectNs(Setup& s)
{
    State* prototype = SBehaviorRegistry::s_registeredStates[s.number];
    double best = 1e30;
    for (int batch = 0; batch < 20; ++batch) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kCalls; ++i) {
            benchmark::DoNotOptimize(prototype);
            prototype->Execute(s.pet, false, false);
        }
        benchmark::ClobberMemory();
        best = std::min(best, std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / kCalls);
    }
    return best;
}

void BM_DirectExecute(benchmark::State& state)
{
    Setup& s = TheSetup();
    State* prototype = SBehaviorRegistry::s_registeredStates[s.number];
    for (auto _ : state) {
        for (int i = 0; i < kCalls; ++i) {
            benchmark::DoNotOptimize(prototype);
            prototype->Execute(s.pet, false, false);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}

void BM_DispatchState(benchmark::State& state)
{
    Setup& s = TheSetup();
    const double baseline = DirectNs(s);
    int number = s.number;
    const auto t0 = Clock::now();
    for (auto _ : state) {
        for (int i = 0; i < kCalls; ++i) {
            benchmark::DoNotOptimize(number);
            SBehaviorRegistry::DispatchState(s.pet, false, false, number);
        }
        benchmark::ClobberMemory();
    }
    const double per = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() /
                       (double(state.iterations()) * kCalls);
    state.SetItemsProcessed(state.iterations() * kCalls);
    state.counters["dispatch_ns"] = per;
    state.counters["direct_ns"] = baseline;
    state.counters["ratio"] = per / baseline;
}

// Counts the step reports so that a cat whose step ended is given its command again.
class CountingGoals final : public GoalManager {
public:
    using GoalManager::GoalManager;
    void SetPlanStepStatus(PlanStatus) override { ++reports; }
    int reports = 0;
};

class BenchCat final : public CatSprite {
public:
    BenchCat()
    {
        SetAdjValue(eAdjChrz, 0);
        InitScriptSprite(nullptr, 0, eScriptSpriteFull);
        LoadScripts("\\KviFiles\\Cat\\Cat.scp", nullptr);
        SetKoviInfo(&record);
        InitPetSprite_SetUtilitySprites();
        goals = new CountingGoals(this);
        SetGoalManager(goals);
        ResetDockingVariables0();
    }
    void SetUpBreed(const LoadInfo&, bool) override {}
    void RefreshBreedLooks() override {}
    void PushSpeciesAction(int) override {}
    KoviInfo record;
    CountingGoals* goals = nullptr;
    int seen = 0;
};

struct LedgeStage {
    LedgeStage()
    {
        NewGlobals();
        platform::ThePathResolver().SetRoots(KOVI_BUILD_ROOT, platform::ThePathResolver().UserRoot());
        SBehaviorRegistry::Initialize();
        platform::GlobalRandom().Seed(17);
        for (int i = 0; i < 20; ++i) {
            toys.push_back(std::make_unique<VrelSprite>());
            toys.back()->SetDrawRect(XRect(40 * i, 500, 40 * i + 30, 530));
        }
        for (int i = 0; i < 20; ++i) {
            cats.push_back(std::make_unique<BenchCat>());
            cats.back()->SetDrawRect(XRect(40 * i, 250, 40 * i + 100, 320));
        }
    }
    void Start(bool busy)
    {
        for (int i = 0; i < 20; ++i) {
            BenchCat& cat = *cats[i];
            cat.seen = cat.goals->reports;
            if (!busy) cat.NewState(eState);
            else if (i < 10) cat.BeOnLedge1(&ledge);
            else cat.BounceDockToSprite2(toys[i].get(), -1);
        }
    }
    // One frame; a cat whose step ended starts again.
    void Frame(bool busy)
    {
        Get_ShlGlobals()->mFrameCount = ++frame;
        for (int i = 0; i < 20; ++i) {
            BenchCat& cat = *cats[i];
            cat.UpdateState();
            if (busy && cat.goals->reports != cat.seen) {
                cat.seen = cat.goals->reports;
                if (i < 10) cat.BeOnLedge1(&ledge);
                else cat.BounceDockToSprite2(toys[(i + frame) % 20].get(), -1);
            }
        }
    }

    Ledge ledge{XRect(0, 300, 1000, 320)};
    std::vector<std::unique_ptr<VrelSprite>> toys;
    std::vector<std::unique_ptr<BenchCat>> cats;
    uint32_t frame = 1;
};

LedgeStage& TheLedgeStage()
{
    static LedgeStage* stage = new LedgeStage;
    return *stage;
}

double MicrosecondsPerFrame(LedgeStage& stage, bool busy, int frames)
{
    stage.Start(busy);
    const auto t0 = Clock::now();
    for (int f = 0; f < frames; ++f) stage.Frame(busy);
    return std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / frames;
}

void BM_LedgeAndDockFrame(benchmark::State& state)
{
    LedgeStage& stage = TheLedgeStage();
    const double empty = MicrosecondsPerFrame(stage, false, 200);
    stage.Start(true);
    int reportsBefore = 0;
    for (const auto& cat : stage.cats) reportsBefore += cat->goals->reports;
    const auto t0 = Clock::now();
    for (auto _ : state) stage.Frame(true);
    const double per = std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / double(state.iterations());
    int reports = -reportsBefore;
    for (const auto& cat : stage.cats) reports += cat->goals->reports;
    // How many steps end in a frame: the cats do finish their docks and come off the ledge.
    state.counters["steps_per_frame"] = double(reports) / double(state.iterations());
    state.counters["frame_us"] = per;
    state.counters["empty_frame_us"] = empty;
    state.counters["ratio"] = per / empty;
}

struct StalkStage {
    StalkStage()
    {
        // A peeking pet sounds off now and then: no sound device is opened for that.
        platform::SetAudioBackend(platform::AudioBackend::kHeadless);
        LedgeStage& base = TheLedgeStage();
        for (int i = 0; i < 10; ++i) {
            baskets.push_back(std::make_unique<Sprite_Bask>());
            baskets.back()->SetDrawRect(XRect(90 * i, 600, 90 * i + 80, 660));
        }
        toys = &base.toys;
        cats = &base.cats;
    }
    void Again(BenchCat& cat, int i)
    {
        if (i < 10) {
            cat.Perception().basketPeekType = 2;
            cat.InBasket3(baskets[i].get(), false, false);
        } else {
            cat.CatStalkSprite1((*toys)[(i + frame) % 20].get());
        }
    }
    void Start(bool busy)
    {
        for (int i = 0; i < 20; ++i) {
            BenchCat& cat = *(*cats)[i];
            cat.seen = cat.goals->reports;
            if (!busy) cat.NewState(eState);
            else Again(cat, i);
        }
    }
    // One frame; a cat whose step ended, or that left the basket states, starts again.
    void Frame(bool busy)
    {
        Get_ShlGlobals()->mFrameCount = ++frame;
        for (int i = 0; i < 20; ++i) {
            BenchCat& cat = *(*cats)[i];
            cat.UpdateState();
            if (!busy) continue;
            const int now = cat.GetCurrentState();
            const bool peeking = now == eStatePeekFromBasket || now == eStateEndPeekFromBasket;
            if (cat.goals->reports != cat.seen || (i < 10 && !peeking)) {
                cat.seen = cat.goals->reports;
                ++restarts;
                Again(cat, i);
            }
        }
    }

    std::vector<std::unique_ptr<Sprite_Bask>> baskets;
    std::vector<std::unique_ptr<VrelSprite>>* toys = nullptr;
    std::vector<std::unique_ptr<BenchCat>>* cats = nullptr;
    uint32_t frame = 1;
    long restarts = 0;
};

StalkStage& TheStalkStage()
{
    static StalkStage* stage = new StalkStage;
    return *stage;
}

void BM_StalkAndBasketFrame(benchmark::State& state)
{
    StalkStage& stage = TheStalkStage();
    stage.Start(false);
    auto t0 = Clock::now();
    for (int f = 0; f < 200; ++f) stage.Frame(false);
    const double empty = std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / 200;
    stage.Start(true);
    const long restartsBefore = stage.restarts;
    t0 = Clock::now();
    for (auto _ : state) stage.Frame(true);
    const double per = std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / double(state.iterations());
    state.counters["restarts_per_frame"] = double(stage.restarts - restartsBefore) / double(state.iterations());
    state.counters["frame_us"] = per;
    state.counters["empty_frame_us"] = empty;
    state.counters["ratio"] = per / empty;
}


// A scene whose floor starts at y 200, for the rolling cats.
class RollArea final : public Area {
public:
    RollArea() : Area("Roll Room") {}
    void RealInitArea() override {}
    void AdjustNormalOrigin() const override {}
    int GetHorizonAt(const XPoint&) const override { return 200; }
};

struct RollStage {
    RollStage()
    {
        TheLedgeStage();
        // A bumped toy or a cat that cries plays into memory, not to a sound device.
        platform::SetAudioBackend(platform::AudioBackend::kHeadless);
        g_Oberon.AddArea(area);
        area.InitHost(eOpenAll, false, 0);
        g_Oberon.SetNextArea("Roll Room");
        g_Oberon.RunTransitions();
        for (int i = 0; i < 20; ++i) {
            toys.push_back(std::make_unique<VrelSprite>());
            VrelSprite& toy = *toys.back();
            toy.SetAdjValue(eAdjType, 6);
            toy.SetAdjValue(eAdjToyz, 1);
            toy.SetAdjValue(eAdjSize, 10);
            toy.SetDrawRect(XRect(50 * i, 300 + 17 * i, 50 * i + 30, 330 + 17 * i));
            area.AddVrel(toy, -1);
        }
        for (int i = 0; i < 10; ++i) {
            cats.push_back(std::make_unique<BenchCat>());
            BenchCat& cat = *cats.back();
            cat.SetDrawRect(XRect(90 * i, 300 + 30 * i, 90 * i + 100, 370 + 30 * i));
            area.AddVrel(cat, -1);
        }
    }
    // Curled up and rolling off again, each its own way.
    void Kick(BenchCat& cat, int i)
    {
        if (cat.GetCurrentState() != eStatePotatoBug) cat.PotatoBug2(487, 50);
        cat.seen = cat.goals->reports;
        cat.mReactions.curled = true;
        cat.mReactions.rollSpeed = 60;
        cat.mReactions.rollDirection = int((i * 37 + frame * 11) % 256) - 128;
    }
    void Start(bool busy)
    {
        for (int i = 0; i < 10; ++i) {
            if (busy) Kick(*cats[i], i);
            else cats[i]->NewState(eState);
        }
    }
    // One frame; a cat that stopped, or whose step ended, rolls off again.
    void Frame(bool busy)
    {
        Get_ShlGlobals()->mFrameCount = ++frame;
        for (int i = 0; i < 10; ++i) {
            BenchCat& cat = *cats[i];
            cat.SetFrameCounter(frame);
            cat.UpdateState();
            if (busy && (cat.mReactions.rollSpeed == 0 || cat.goals->reports != cat.seen ||
                         cat.GetCurrentState() != eStatePotatoBug)) {
                ++kicks;
                Kick(cat, i);
            }
        }
    }

    RollArea area;
    std::vector<std::unique_ptr<VrelSprite>> toys;
    std::vector<std::unique_ptr<BenchCat>> cats;
    uint32_t frame = 1;
    long kicks = 0;
};

RollStage& TheRollStage()
{
    static RollStage* stage = new RollStage;
    return *stage;
}

void BM_CurledCatsRollingFrame(benchmark::State& state)
{
    RollStage& stage = TheRollStage();
    stage.Start(false);
    auto t0 = Clock::now();
    for (int f = 0; f < 200; ++f) stage.Frame(false);
    const double empty = std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / 200;
    stage.Start(true);
    const long kicksBefore = stage.kicks;
    t0 = Clock::now();
    for (auto _ : state) stage.Frame(true);
    const double per =
        std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / double(state.iterations());
    state.counters["kicks_per_frame"] = double(stage.kicks - kicksBefore) / double(state.iterations());
    // The rolling cats do knock the toys about.
    state.counters["toys_knocked"] = double(std::count_if(stage.toys.begin(), stage.toys.end(),
                                                          [](const auto& toy) { return toy->GetSpeed() > 0; }));
    state.counters["frame_us"] = per;
    state.counters["empty_frame_us"] = empty;
    state.counters["ratio"] = per / empty;
}

// Our cat with its body description, as the breed builds it.
class FluffCat final : public CatSprite {
public:
    void SetUpBreed(const LoadInfo& info, bool) override
    {
        InitPetSprite(info, eChrzCat, "\\KviFiles\\Cat\\Tansy\\Tansy.lnz", "\\KviFiles\\Cat\\Cat.scp", nullptr, true,
                      -1);
    }
    void RefreshBreedLooks() override {}
    void PushSpeciesAction(int) override {}
};

struct FluffStage {
    FluffStage()
    {
        TheLedgeStage();
        if (!benchstage::LoadProgramResources(KOVI_BUILD_ROOT)) return;
        cat = std::make_unique<FluffCat>();
        cat->SetUpBreed(LoadInfo(3201, "Fluff"), false);
        if (GoalManager* goals = cat->GetGoalManager()) goals->SetGoalProcessing(false);
    }
    int Balls() const
    {
        XGlomz* model = cat ? cat->GetGlomz() : nullptr;
        Zavev* body = model ? model->GetZavev() : nullptr;
        return body ? body->GetNumBallsInUse() : 0;
    }
    void Enter(bool sprayed)
    {
        cat->Perception().action = 510;
        cat->Perception().commandFlag = true;
        cat->NewState(sprayed ? eStateSprayed : eState);
        // Counted as reported already: the cat stays sprayed with its goals off, whatever its script does.
        cat->mReactions.reported = true;
    }
    // One frame of the cat; while sprayed, the fur is kept within its nine fluff steps.
    void Frame()
    {
        Get_ShlGlobals()->mFrameCount = ++frame;
        if (cat->mReactions.fluffStep >= 9) cat->mReactions.fluffStep = 0;
        cat->UpdateState();
    }
    std::unique_ptr<FluffCat> cat;
    uint32_t frame = 1;
};

void BM_SprayedFluffStep(benchmark::State& state)
{
    static FluffStage* stage = new FluffStage;
    if (stage->Balls() == 0) {
        state.SkipWithError("our cat could not be built: build the content root first");
        return;
    }
    stage->Enter(false);
    auto t0 = Clock::now();
    for (int f = 0; f < 200; ++f) stage->Frame();
    const double standing = std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / 200;
    stage->Enter(true);
    t0 = Clock::now();
    for (auto _ : state) stage->Frame();
    const double per =
        std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / double(state.iterations());
    state.counters["balls"] = stage->Balls();
    state.counters["fluff_frame_us"] = per;
    state.counters["standing_frame_us"] = standing;
    state.counters["ratio"] = per / standing;
}

} // namespace

BENCHMARK(BM_DirectExecute);
BENCHMARK(BM_DispatchState);
BENCHMARK(BM_LedgeAndDockFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StalkAndBasketFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CurledCatsRollingFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SprayedFluffStep)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
