// The chase, chew, dig and pet-pair goals: the cost of asking their filters (one search's worth, for a pet that
// has just noticed another pet and has a toy and a hole about), and the cost of five pairs of cats fighting and
// ten dogs digging, against an empty frame of the same twenty pets. The pets' commands are taken by a seam that
// ends each after ten frames, so only the goals and plans are measured, not the animation.
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/Goal.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/behaviour/engine/SBehaviorRegistry.h"
#include "Kovi/heredity/AssociationMatrix.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/pet/CommandSeam.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Platform/Random.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Stands in as the dig target: Setup gives each pet one of its own, and both hole lookups of
// BenchPet hand it back.
class Hole : public VrelSprite {
public:
    Hole()
    {
        SetLoadInfo(LoadInfo(-1, "hole"));
        SetAdjValue(eAdjToyz, 16);
    }
};

// A pet whose choices are pinned so that the goals can run without a breed or loaded files. The
// questions about mood and chance get fixed answers, and the toy and hole lookups return whatever
// Setup stored.
class BenchPet : public PetSprite {
public:
    BenchPet(int16_t id, int kind)
    {
        // Setup passes ids 10 to 29, so each pet's session id and first guid byte differ from the
        // others' and the id fits the byte.
        SetSessionID(id);
        record.associations = std::make_unique<AssociationMatrix>();
        // Grown up: a newborn only wriggles, whatever goal it is given.
        record.biorhythms[KoviInfoPOD::kAge].SetVal(40);
        // The pet is handed the address of its own member, so the associations and the age are
        // filled in first.
        SetKoviInfo(&record);
        GetLoadInfo().guid.bytes[0] = uint8_t(id);
        InitPetSprite_SetUtilitySprites();
        SetAdjValue(eAdjChrz, kind);
    }
    void SetUpBreed(const LoadInfo&, bool) override {}
    void RefreshBreedLooks() override {}
    void PushSpeciesAction(int) override {}
    bool MaybeAddPauseGoal(int) override { return false; }
    bool AmIOKToDoStuff() override { return true; }
    bool IFeelOKAbout(VrelSprite*) override { return true; }
    bool IFeelFinickyAbout(VrelSprite*) override { return false; }
    int ChanceOfInteractingWithNearbyPet() override { return 100; }
    VrelSprite* FindChewToy() override { return toy; }
    VrelSprite* GetHoleToDigUp() override { return hole; }
    VrelSprite* GetHoleToBuryInto() override { return hole; }
    void PushEvent(EventName, VrelSprite*, VrelSprite*) override {}
    KoviInfo record;
    // Neither pointer is owned; both stay null until Setup fills them in.
    VrelSprite* toy = nullptr;
    VrelSprite* hole = nullptr;
};

// Answers for the animation: Take notes which goal a command belongs to, and BeginFrame later
// reports that step as succeeded, which lets the plan move on.
class Seam : public CommandSeam {
public:
    bool Take(PetSprite& pet, const std::string&, const std::string&, int) override
    {
        GoalManager* goals = pet.GetGoalManager();
        // There is one entry per pet, so a newer command replaces one still waiting, and the older
        // one is never reported. A command taken in frame 7 is due in frame 17.
        mPending[&pet] = {goals ? goals->GetActiveGoalSerial() : 0u, mFrame + 10, true};
        return true;
    }
    void BeginFrame(long frame)
    {
        mFrame = frame;
        for (auto& [pet, p] : mPending) {
            if (!p.live || p.due > frame) continue;
            // Cleared before the report, so that if the report leads straight to another Take for
            // this pet, the fresh entry stays live.
            p.live = false;
            pet->GetGoalManager()->ReportPlanStepStatus(p.serial, ePlanStepSucceeded);
        }
    }

private:
    struct Pending {
        uint32_t serial = 0;
        long due = 0;
        bool live = false;
    };
    std::map<PetSprite*, Pending> mPending;
    long mFrame = 0;
};

struct Setup {
    static constexpr int kPairs = 5;
    static constexpr int kDiggers = 10;

    Setup()
    {
        NewGlobals();
        SBehaviorRegistry::Initialize();
        // A fixed seed starts each run from the same random sequence.
        platform::GlobalRandom().Seed(5);
        CommandSeam::Set(&seam);
        for (int i = 0; i < 2 * kPairs + kDiggers; ++i) {
            const bool cat = i < 2 * kPairs;
            pets.push_back(std::make_unique<BenchPet>(int16_t(10 + i), cat ? 0 : 1));
            // Even pets stand at y 500 and odd ones at y 200. Neighbours in a row are 120 apart
            // and 80 wide, so pet 0 covers x 0 to 80 and pet 2 covers 120 to 200 without overlap.
            const int x = 60 * i, y = i % 2 ? 200 : 500;
            pets.back()->SetDrawRect(XRect(x, y, x + 80, y + 60));
            pets.back()->GetGoalManager()->SetGoalProcessing(true);
            holes.push_back(std::make_unique<Hole>());
            pets.back()->hole = holes.back().get();
            pets.back()->toy = &toy;
        }
    }
    // A fight or a dig that has ended starts again.
    void Rearm()
    {
        for (int i = 0; i < kPairs; ++i) {
            BenchPet& a = *pets[size_t(2 * i)];
            BenchPet& b = *pets[size_t(2 * i + 1)];
            // A pair restarts only when both cats are without a goal; while one is still busy, the
            // other waits, so both halves of a fight are handed out together.
            if (a.GetGoalManager()->GetGoal(0).kind != -1 || b.GetGoalManager()->GetGoal(0).kind != -1) continue;
            a.GetGoalManager()->AddGoal(GoalToken(eGoalCatFight, 98, Get_EmptySprite(), &b, 1, -1, -1));
            // The two tokens mirror each other: each cat has the other as second target, and the
            // first parameter is 1 for one and 0 for the other.
            b.GetGoalManager()->AddGoal(GoalToken(eGoalCatFight, 98, Get_EmptySprite(), &a, 0, 1, -1));
        }
        for (size_t i = 2 * kPairs; i < pets.size(); ++i)
            if (pets[i]->GetGoalManager()->GetGoal(0).kind == -1)
                pets[i]->GetGoalManager()->AddGoal(
                    GoalToken(eGoalDigUpSprite, 75, Get_EmptySprite(), pets[i]->hole, -1, -1, -1));
    }
    void Frame()
    {
        // The order matters: the seam gets the new frame number before the goals update, so
        // commands taken during the update are timed from this frame. Rearm comes last, so a goal
        // it adds is first updated in the next frame.
        const long frame = long(++Get_ShlGlobals()->mFrameCount);
        seam.BeginFrame(frame);
        for (auto& pet : pets) pet->GetGoalManager()->UpdateGoals();
        Rearm();
    }

    // Members are destroyed in reverse order, so the pets would go before the holes and the toy
    // they point to.
    Seam seam;
    VrelSprite toy;
    std::vector<std::unique_ptr<Hole>> holes;
    std::vector<std::unique_ptr<BenchPet>> pets;
};

Setup& TheSetup()
{
    // Built on first use and never deleted, so both benchmarks work on the same pets and no
    // teardown runs at exit.
    static Setup* setup = new Setup;
    return *setup;
}

// Returns the lowest mean time of one call over 30 batches of reps calls, which drops batches
// slowed by other work on the machine. reps must be above zero.
template <class F>
double BestNs(F&& work, int reps)
{
    double best = 1e30;
    for (int batch = 0; batch < 30; ++batch) {
        const auto t0 = Clock::now();
        for (int i = 0; i < reps; ++i) work();
        best = std::min(best, std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / reps);
    }
    return best;
}

// Every filter of these goals asked once, as one goal search asks them (goal: under 0.5 ms).
void BM_ChaseFilterSearch(benchmark::State& state)
{
    Setup& s = TheSetup();
    BenchPet& cat = *s.pets[0];
    BenchPet& other = *s.pets[1];
    BenchPet& dog = *s.pets[2 * Setup::kPairs];
    static constexpr int kGoals[] = {eGoalAdultAndChildTogether, eGoalBattEyes, eGoalBondWithBuddy, eGoalCatFight,
                                     eGoalChaseFlirt, eGoalChaseSprite, eGoalChewOnSprite, eGoalDigUpSprite};
    long proposed = 0;
    for (auto _ : state) {
        // One iteration is 16 filter calls, eight goals for each of two pets, and the reported
        // time covers them all.
        for (BenchPet* pet : {&cat, &dog}) {
            for (int goal : kGoals) {
                // Set afresh for each call, so nothing one filter writes into its arguments can
                // reach the next.
                int priority = 0, p1 = -1, p2 = -1, p3 = -1;
                // Chewing and digging start with no second target; the other goals are offered the
                // neighbouring cat.
                XTSmartPtr<VrelSprite> t1 = nullptr, t2 = goal == eGoalChewOnSprite || goal == eGoalDigUpSprite
                                                               ? nullptr
                                                               : static_cast<VrelSprite*>(&other);
                proposed += SBehaviorRegistry::GetGoal(goal)->Filter(*pet, eSearchEvent, EventName(19), priority, t1,
                                                                     t2, p1, p2, p3) > 0;
            }
        }
        benchmark::ClobberMemory();
    }
    // The mean number of filters per iteration that returned a priority above zero, at most 16.
    state.counters["proposed"] = double(proposed) / double(std::max<int64_t>(1, state.iterations()));
}

// Five pairs of cats fighting and ten dogs digging, against an empty frame (goal: under 0.3 ms extra).
void BM_FightsAndDigsFrame(benchmark::State& state)
{
    Setup& s = TheSetup();
    // Only reads each pet's active goal, so the baseline does not advance the fights or digs
    // before they are timed.
    const double empty = BestNs(
        [&s] {
            for (auto& pet : s.pets) benchmark::DoNotOptimize(pet->GetActiveGoal());
            benchmark::ClobberMemory();
        },
        1000);
    long digging = 0;
    const auto t0 = Clock::now();
    for (auto _ : state) {
        s.Frame();
        // Samples the last dog alone, after Rearm has run. The counter is a total, so it grows
        // with the number of iterations.
        digging += s.pets.back()->GetGoalManager()->GetGoal(0).plan.kind == ePlanDig;
        benchmark::ClobberMemory();
    }
    // Nanoseconds per frame; a frame of 250000 against an empty one of 1000 gives an extra_us of
    // 249.
    const double per = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / double(state.iterations());
    state.counters["us"] = per / 1000.0;
    state.counters["empty_frame_ns"] = empty;
    state.counters["extra_us"] = (per - empty) / 1000.0;
    state.counters["dig_frames"] = double(digging);
}

} // namespace

BENCHMARK(BM_ChaseFilterSearch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FightsAndDigsFrame);

BENCHMARK_MAIN();
