// The goal and plan frame at its two hot spots. A full goal search for each of ten pets over every registered
// goal, in the behaviour test room with twenty of its toys about (its table repeated along the floor), against an
// empty frame of the same ten pets (the goal: under 0.5 ms a frame). The pets are ours, built from adopted pet
// files and come in through the room's door; each frame every pet searches once, by turns idling at a toy or
// noticing the next pet, so the meeting filters weigh a real partner. The search runs with the goals' own filters,
// and again with every goal stood in for by one that only passes the common gates and looks at its target (the
// search as the frame alone had it). Beside it, ten pets stepping stepped plans through the common tail, against a
// memcpy of their goal slots (the goal: under 20 us a frame).
#include "PetWorld.h"

#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/Goal.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/behaviour/engine/SBehaviorRegistry.h"
#include "Kovi/behaviour/engine/SteppedPlan.h"
#include "Kovi/heredity/AssociationMatrix.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/pet/EventToken.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/world/Match.h"
#include "Platform/Random.h"
#include "Support/BehaviourTestRoom.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Every goal filters as a built one does: the gates, then a look at what its target is, and a weight.
class GatedGoal final : public Goal {
public:
    GatedGoal(const Goal& like) : Goal(like.GetClassID(), like.GetName(), true, like.GetOwnerTag())
    {
        SetFlagMask(like.GetFlagMask());
    }
    Goal* Clone() const override { return new GatedGoal(*this); }
    void Execute(CharacterSprite&, GoalToken& token) override
    {
        if (token.status == eGoalNew) token.plan.kind = ePlanWatchClouds;
        else token.status = eGoalFinished;
    }
    int Filter(CharacterSprite& pet, GoalSearchContext, EventName, int& priority, XTSmartPtr<VrelSprite>& target1,
               XTSmartPtr<VrelSprite>&, int&, int&, int&) override
    {
        if (!PassesFilterGates(pet)) return 0;
        if (!target1 || target1->GetAdjValue(EAdj(mRegistryIndex % eAdjCount)) < 10) return 0;
        priority = 60;
        return 10 + mRegistryIndex;
    }
};

// Four steps; each enters, waits a second and reports success, so the tail advances it; the last closes.
class TailPlan final : public SteppedPlan {
public:
    using SteppedPlan::SteppedPlan;
    Plan* Clone() const override { return new TailPlan(*this); }

protected:
    void Step(PetSprite& pet, PlanToken& token) override
    {
        if (PhaseOf(token.stepIndex) != eStepRun || token.stepSeconds < 1) return;
        if (StepOf(token.stepIndex) == 3) GoToStep(pet, token, 0);
        else pet.GetGoalManager()->SetPlanStepStatus(ePlanStepSucceeded);
    }
};

class BenchPet : public PetSprite {
public:
    BenchPet()
    {
        record.associations = std::make_unique<AssociationMatrix>();
        SetKoviInfo(&record);
    }
    void SetUpBreed(const LoadInfo&, bool) override {}
    void RefreshBreedLooks() override {}
    void PushSpeciesAction(int) override {}
    // The pause after a goal is a goal like any other here; the bench keeps its stacks steady.
    bool MaybeAddPauseGoal(int) override { return false; }
    KoviInfo record;
};

namespace fs = std::filesystem;

constexpr int kPets = 10;
constexpr int kToys = 20;

// The room's table over and over to twenty toys, each round a little further along the floor.
std::vector<behaviourroom::RoomToy> TwentyRoomToys()
{
    const std::vector<behaviourroom::RoomToy> table = behaviourroom::StandardRoomToys();
    std::vector<behaviourroom::RoomToy> toys;
    for (int i = 0; i < kToys && !table.empty(); ++i) {
        behaviourroom::RoomToy toy = table[size_t(i) % table.size()];
        const int shift = 20 * (i / int(table.size()));
        toy.rect = XRect(toy.rect.left + shift, toy.rect.top, toy.rect.right + shift, toy.rect.bottom);
        toys.push_back(toy);
    }
    return toys;
}

// The test room's content root beside the user folder, the settings that start the world in it and its toys as the
// room's saved contents; the long list of records goes where this world keeps its keys.
fs::path PrepareRoom(const fs::path& user)
{
    const fs::path content = user.parent_path() / (user.filename().string() + "-content");
    std::error_code made;
    fs::create_directories(content, made);
    const fs::path root = behaviourroom::MakeRoomContentRoot(content);
    const std::vector<behaviourroom::RoomToy> toys = TwentyRoomToys();
    if (root.empty() || int(toys.size()) != kToys || !behaviourroom::LeaveTheRoomReady(user / "settings") ||
        !behaviourroom::PlaceToysInTheRoom(user / "settings", user, toys))
        return {};
    std::error_code ec;
    fs::create_directories(user / "Keys", ec);
    for (const auto& entry : fs::directory_iterator(user / "Resource" / "Keys", ec))
        fs::copy_file(entry.path(), user / "Keys" / entry.path().filename(), fs::copy_options::overwrite_existing, ec);
    return ec ? fs::path() : root;
}

struct Room : benchstage::PetWorld {
    Room() : PetWorld("kovi-goalplan-bench", KOVI_PET_FIXTURE, kPets, PrepareRoom) {}

    // The pets brought in and spread over the floor; the room's toys found. False when either fails.
    bool Fill()
    {
        if (!BringInPets(benchstage::FloorPoint)) return false;
        for (int i = 0; i < 20; ++i) benchstage::NextFrame();
        tlvector<VrelSprite*> found;
        GetHostListInCurrentArea(found, ToyzMatch(eMatchAll), kHostAll);
        // The room's own toys: not those in the case's drawer.
        for (VrelSprite* toy : found)
            if (toy && toy->GetInHost() == area) toys.push_back(toy);
        return int(toys.size()) >= kToys;
    }

    std::vector<VrelSprite*> toys;
    bool filled = false;
    bool failed = false;
};

Room& TheRoom()
{
    static Room* room = new Room;
    if (!room->filled && !room->failed) {
        room->filled = room->Ready() && room->Fill();
        room->failed = !room->filled;
    }
    return *room;
}

// The stepping pets: our pet class without a breed, each with one goal whose plan steps through the tail.
struct Setup {
    Setup()
    {
        for (int i = 0; i < kPets; ++i) {
            steppers.push_back(std::make_unique<BenchPet>());
            GoalManager& goals = *steppers.back()->GetGoalManager();
            goals.SetGoalProcessing(true);
            goals.AddGoal(GoalToken(eGoalWatchClouds, 80, nullptr, nullptr, -1, -1, -1));
        }
    }
    void NextFrame() { ++Get_ShlGlobals()->mFrameCount; }

    std::vector<std::unique_ptr<BenchPet>> steppers;
};

Setup& TheSetup()
{
    TheRoom(); // the world's globals first
    static Setup* setup = new Setup;
    return *setup;
}

// While it lives, goals (every goal, or only the stepping pets' goal) are stood in for by the gated goal, and the
// stepping pets' plan by the tail plan; then the registry's own prototypes are put back.
class StandIns {
public:
    StandIns(bool allGoals, bool tailPlan)
    {
        for (int n = 0; n < SBehaviorRegistry::GetGoalCount(); ++n)
            if (allGoals || n == eGoalWatchClouds)
                mGoals.emplace_back(n, SBehaviorRegistry::ReplaceGoal(GatedGoal(*SBehaviorRegistry::GetGoal(n)), n));
        if (tailPlan)
            mPlan = SBehaviorRegistry::ReplacePlan(TailPlan(eNoPlan, "watchClouds", kDefaultOwnerTag), ePlanWatchClouds);
    }
    ~StandIns()
    {
        for (auto& [n, goal] : mGoals) {
            delete SBehaviorRegistry::ReplaceGoal(*goal, n);
            delete goal;
        }
        if (mPlan) {
            delete SBehaviorRegistry::ReplacePlan(*mPlan, ePlanWatchClouds);
            delete mPlan;
        }
    }
    StandIns(const StandIns&) = delete;
    StandIns& operator=(const StandIns&) = delete;

private:
    std::vector<std::pair<int, Goal*>> mGoals;
    Plan* mPlan = nullptr;
};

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

void Report(benchmark::State& state, double perNs, double baselineNs, const char* baseline)
{
    state.counters["us"] = perNs / 1000.0;
    state.counters[baseline] = baselineNs;
    state.counters["ratio"] = perNs / baselineNs;
}

// state.range(0): 1 with the goals' own filters, 0 with every goal stood in for by the gated goal.
void BM_SearchTenPetsAllGoalsTwentyToys(benchmark::State& state)
{
    Room& room = TheRoom();
    if (room.failed) {
        state.SkipWithError("the test room, its toys or the pets did not load");
        return;
    }
    const StandIns standIns(state.range(0) == 0, false);
    // The frame with nothing to decide: each pet asked for its goal manager and its running goal.
    const double empty = BestNs(
        [&room] {
            for (PetSprite* pet : room.pets) benchmark::DoNotOptimize(pet->GetActiveGoal());
            benchmark::ClobberMemory();
        },
        1000);
    int turn = 0, proposals = 0;
    const auto t0 = Clock::now();
    for (auto _ : state) {
        ++Get_ShlGlobals()->mFrameCount;
        for (size_t i = 0; i < room.pets.size(); ++i) {
            GoalManager& goals = *room.pets[i]->GetGoalManager();
            goals.NewResetToDoList();
            if (turn++ % 2)
                goals.SearchGoals(eSearchIdling, eNoEvent, room.toys[size_t(turn) % room.toys.size()], nullptr);
            else
                goals.SearchGoals(eSearchEvent, eEventNoticedPet, Get_EmptySprite(),
                                  room.pets[(i + 1) % room.pets.size()]);
            proposals += goals.GetToDoList().GetCount();
        }
        benchmark::ClobberMemory();
    }
    Report(state, std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / double(state.iterations()),
           empty, "empty_frame_ns");
    state.counters["proposals"] = double(proposals) / double(state.iterations());
    for (PetSprite* pet : room.pets) pet->GetGoalManager()->NewResetToDoList();
}

void BM_StepTenPetsThroughTheTail(benchmark::State& state)
{
    const StandIns standIns(false, true);
    Setup& s = TheSetup();
    std::vector<GoalToken> from(GoalManager::kSlots * kPets);
    std::vector<unsigned char> to(sizeof(GoalToken) * from.size());
    const double copy = BestNs(
        [&] {
            void* source = from.data();
            benchmark::DoNotOptimize(source);
            std::memcpy(to.data(), source, to.size());
            benchmark::ClobberMemory();
        },
        1000);
    const auto t0 = Clock::now();
    for (auto _ : state) {
        s.NextFrame();
        for (auto& pet : s.steppers) pet->GetGoalManager()->UpdateGoals();
        benchmark::ClobberMemory();
    }
    Report(state, std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / double(state.iterations()),
           copy, "slot_copy_ns");
}

} // namespace

BENCHMARK(BM_SearchTenPetsAllGoalsTwentyToys)->ArgName("own_filters")->Arg(1)->Arg(0);
BENCHMARK(BM_StepTenPetsThroughTheTail);

BENCHMARK_MAIN();
