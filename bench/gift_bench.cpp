// Ten pets giving gifts or hoarding among twenty toys: five give a toy each to the next pet, five gather toys into
// their hoard, against an empty frame of the same ten pets. Each pet is handed the next of the twenty toys whenever
// it looks for one. The pets' commands are taken by a seam that ends each after ten frames, so only the goals and
// plans are measured, not the animation.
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

constexpr int kPets = 10;
constexpr int kToys = 20;

class Toy : public VrelSprite {
public:
    explicit Toy(int16_t id)
    {
        SetSessionID(id);
        SetLoadInfo(LoadInfo(id, "toy"));
        SetAdjValue(eAdjSize, 10);
    }
};

class BenchPet : public PetSprite {
public:
    BenchPet(int16_t id, int kind)
    {
        SetSessionID(id);
        record.associations = std::make_unique<AssociationMatrix>();
        SetKoviInfo(&record);
        GetLoadInfo().guid.bytes[0] = uint8_t(id);
        InitPetSprite_SetUtilitySprites();
        SetAdjValue(eAdjChrz, kind);
    }
    void SetUpBreed(const LoadInfo&, bool) override {}
    void RefreshBreedLooks() override {}
    void PushSpeciesAction(int) override {}
    bool MaybeAddPauseGoal(int) override { return false; }
    // Grown pets: a newborn would only wriggle.
    bool GetIsNewborn() const override { return false; }
    bool GetIsInfant() const override { return false; }
    bool AmIOKToDoStuff() override { return true; }
    bool IFeelOKAbout(VrelSprite*) override { return true; }
    bool IFeelFinickyAbout(VrelSprite*) override { return false; }
    VrelSprite* FindPlayToy() override { return NextToy(); }
    VrelSprite* GetHoardingSprite() override { return NextToy(); }
    void PushEvent(EventName, VrelSprite*, VrelSprite*) override {}
    VrelSprite* NextToy()
    {
        next = (next + 1) % int(toys->size());
        return (*toys)[size_t(next)].get();
    }
    KoviInfo record;
    const std::vector<std::unique_ptr<Toy>>* toys = nullptr;
    int next = 0;
};

class Seam : public CommandSeam {
public:
    bool Take(PetSprite& pet, const std::string&, const std::string&, int) override
    {
        GoalManager* goals = pet.GetGoalManager();
        mPending[&pet] = {goals ? goals->GetActiveGoalSerial() : 0u, mFrame + 10, true};
        return true;
    }
    void BeginFrame(long frame)
    {
        mFrame = frame;
        for (auto& [pet, p] : mPending) {
            if (!p.live || p.due > frame) continue;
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
    Setup()
    {
        NewGlobals();
        SBehaviorRegistry::Initialize();
        platform::GlobalRandom().Seed(5);
        CommandSeam::Set(&seam);
        for (int i = 0; i < kToys; ++i) {
            toys.push_back(std::make_unique<Toy>(int16_t(100 + i)));
            const int x = 50 * i;
            toys.back()->SetDrawRect(XRect(x, 600, x + 20, 620));
        }
        for (int i = 0; i < kPets; ++i) {
            pets.push_back(std::make_unique<BenchPet>(int16_t(10 + i), i % 2));
            const int x = 100 * i, y = i % 2 ? 300 : 500;
            pets.back()->SetDrawRect(XRect(x, y, x + 80, y + 60));
            pets.back()->GetGoalManager()->SetGoalProcessing(true);
            pets.back()->toys = &toys;
            pets.back()->next = 2 * i;
        }
    }
    // A gift or a hoard that has ended starts again, over whatever the pet's own search chose meanwhile: the first
    // five pets give, the others hoard.
    void Rearm()
    {
        for (int i = 0; i < kPets; ++i) {
            BenchPet& pet = *pets[size_t(i)];
            const int mine = i < kPets / 2 ? eGoalGiveGiftSolo : eGoalHoardSprites;
            if (pet.GetGoalManager()->GetGoal(0).kind == mine) continue;
            if (i < kPets / 2)
                pet.GetGoalManager()->AddGoal(GoalToken(eGoalGiveGiftSolo, 98, pet.NextToy(),
                                                        pets[size_t(i + 1)].get(), 0, -1, -1));
            else
                pet.GetGoalManager()->AddGoal(
                    GoalToken(eGoalHoardSprites, 98, Get_EmptySprite(), Get_EmptySprite(), -1, -1, -1));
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
    std::vector<std::unique_ptr<Toy>> toys;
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

// Five pets giving gifts and five hoarding among twenty toys, against an empty frame (goal: under 0.3 ms extra).
void BM_GiftsAndHoardsFrame(benchmark::State& state)
{
    Setup& s = TheSetup();
    const double empty = BestNs(
        [&s] {
            for (auto& pet : s.pets) benchmark::DoNotOptimize(pet->GetActiveGoal());
            benchmark::ClobberMemory();
        },
        1000);
    long giving = 0, hoarding = 0;
    const auto t0 = Clock::now();
    for (auto _ : state) {
        s.Frame();
        // Frames in which a giver's and a hoarder's goal has a plan under way.
        const GoalToken& gift = s.pets.front()->GetGoalManager()->GetGoal(0);
        const GoalToken& hoard = s.pets.back()->GetGoalManager()->GetGoal(0);
        giving += gift.kind == eGoalGiveGiftSolo && gift.plan.kind != -1;
        hoarding += hoard.kind == eGoalHoardSprites && hoard.plan.kind != -1;
        benchmark::ClobberMemory();
    }
    const double per = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / double(state.iterations());
    state.counters["us"] = per / 1000.0;
    state.counters["empty_frame_ns"] = empty;
    state.counters["extra_us"] = (per - empty) / 1000.0;
    state.counters["gift_frames"] = double(giving);
    state.counters["hoard_frames"] = double(hoarding);
}

} // namespace

BENCHMARK(BM_GiftsAndHoardsFrame);

BENCHMARK_MAIN();
