// Five pairs of pets meeting nose to nose, against an empty frame of the same ten pets (the goal: the meetings
// cost under 0.1 ms a frame). Each pair runs the idle-together goal through the real approach and pair plans,
// over and over; the pets' commands are taken by a seam that ends each after ten frames (a contacted pet stays so
// until its partner plays the pair), so only the goals and plans are measured, not the animation.
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/behaviour/engine/SBehaviorRegistry.h"
#include "Kovi/heredity/AssociationMatrix.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/pet/CommandSeam.h"
#include "Kovi/pet/PetSprite.h"
#include "Platform/Random.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

class Seam;

class BenchPet : public PetSprite {
public:
    BenchPet(int16_t id, Seam& seam) : mSeam(seam)
    {
        SetSessionID(id);
        record.associations = std::make_unique<AssociationMatrix>();
        // Grown up: a record of age 0 is a newborn's, whose own goals would take the place of the meetings.
        record.biorhythms[KoviInfoPOD::kAge].SetVal(40);
        SetKoviInfo(&record);
        GetLoadInfo().guid.bytes[0] = uint8_t(id);
        InitPetSprite_SetUtilitySprites();
    }
    void SetUpBreed(const LoadInfo&, bool) override {}
    void RefreshBreedLooks() override {}
    void PushSpeciesAction(int) override {}
    bool MaybeAddPauseGoal(int) override { return false; }
    bool AmIOKToDoStuff() override { return true; }
    int GetPetCurrentState1(VrelSprite* sprite) override;
    XPoint GetNosePointIfFacingForward() override { return XPoint(GetDrawRect().right, GetDrawRect().top + 20); }
    XPoint GetBallPoint(int) override { return XPoint(GetDrawRect().left + 40, GetDrawRect().top + 30); }
    void PushEvent(EventName, VrelSprite*, VrelSprite*) override {}
    KoviInfo record;

private:
    Seam& mSeam;
};

class Seam : public CommandSeam {
public:
    bool Take(PetSprite& pet, const std::string& command, const std::string&, int state) override
    {
        GoalManager* goals = pet.GetGoalManager();
        Pending& p = mPending[&pet];
        p.serial = goals ? goals->GetActiveGoalSerial() : 0u;
        p.due = mFrame + 10;
        p.waitFor = command == "Contactee" ? dynamic_cast<PetSprite*>(pet.Perception().target.get()) : nullptr;
        p.state = state;
        p.live = true;
        return true;
    }
    void BeginFrame(long frame)
    {
        mFrame = frame;
        for (auto& [pet, p] : mPending) {
            if (!p.live) continue;
            if (p.waitFor ? p.waitFor->GetGoalManager()->GetGoal(0).plan.kind != ePlanMaltoscript : p.due > frame)
                continue;
            p.live = false;
            p.state = 0;
            pet->GetGoalManager()->ReportPlanStepStatus(p.serial, ePlanStepSucceeded);
        }
    }
    int StateOf(VrelSprite* sprite) const
    {
        const auto it = mPending.find(dynamic_cast<PetSprite*>(sprite));
        return it == mPending.end() || !it->second.live ? 0 : it->second.state;
    }

private:
    struct Pending {
        uint32_t serial = 0;
        long due = 0;
        PetSprite* waitFor = nullptr;
        int state = 0;
        bool live = false;
    };
    std::map<PetSprite*, Pending> mPending;
    long mFrame = 0;
};

int BenchPet::GetPetCurrentState1(VrelSprite* sprite) { return mSeam.StateOf(sprite); }

struct Setup {
    static constexpr int kPairs = 5;

    Setup()
    {
        NewGlobals();
        SBehaviorRegistry::Initialize();
        platform::GlobalRandom().Seed(5);
        CommandSeam::Set(&seam);
        for (int i = 0; i < 2 * kPairs; ++i) {
            pets.push_back(std::make_unique<BenchPet>(int16_t(10 + i), seam));
            const int x = 100 + 180 * (i / 2), y = i % 2 ? 200 : 500;
            pets.back()->SetDrawRect(XRect(x, y, x + 80, y + 60));
            pets.back()->GetGoalManager()->SetGoalProcessing(true);
        }
    }
    // A pair whose meeting has ended meets again, ahead of whatever the pets found to do meanwhile (a pet whose
    // stack runs empty searches for its next goal at once).
    void Rearm()
    {
        for (int i = 0; i < kPairs; ++i) {
            BenchPet& leader = *pets[size_t(2 * i)];
            BenchPet& partner = *pets[size_t(2 * i + 1)];
            if (leader.GetGoalManager()->GetGoal(0).kind == eGoalIdleWithPet ||
                partner.GetGoalManager()->GetGoal(0).kind == eGoalIdleWithPet)
                continue;
            leader.GetGoalManager()->AddGoal(GoalToken(eGoalIdleWithPet, 98, nullptr, &partner, 1, -1, -1));
            partner.GetGoalManager()->AddGoal(GoalToken(eGoalIdleWithPet, 98, nullptr, &leader, 0, -1, -1));
        }
    }
    void Frame()
    {
        const long frame = long(++Get_ShlGlobals()->mFrameCount);
        seam.BeginFrame(frame);
        for (auto& pet : pets) pet->GetGoalManager()->UpdateGoals();
        Rearm();
    }

    Seam seam;
    std::vector<std::unique_ptr<BenchPet>> pets;
};

Setup& TheSetup()
{
    static Setup* setup = new Setup;
    return *setup;
}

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

void BM_FivePairsMeeting(benchmark::State& state)
{
    Setup& s = TheSetup();
    const double empty = BestNs(
        [&s] {
            for (auto& pet : s.pets) benchmark::DoNotOptimize(pet->GetActiveGoal());
            benchmark::ClobberMemory();
        },
        1000);
    int meetings = 0;
    const auto t0 = Clock::now();
    for (auto _ : state) {
        s.Frame();
        meetings += s.pets[0]->GetGoalManager()->GetGoal(0).plan.kind == ePlanMaltoscript;
        benchmark::ClobberMemory();
    }
    const double per = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / double(state.iterations());
    state.counters["us"] = per / 1000.0;
    state.counters["empty_frame_ns"] = empty;
    state.counters["extra_us"] = (per - empty) / 1000.0;
    state.counters["pair_frames"] = meetings;
}

} // namespace

BENCHMARK(BM_FivePairsMeeting);

BENCHMARK_MAIN();
