// The mice's behaviour and the pet's toy finders in our Family Room with 10 pets and 20 toys (10 more in the
// carrying case). The five characters' updates (two mice out, the rest in) are set against a world frame of the
// same scene without them (goal: under 50 microseconds a frame); each finder against a memcpy of the scene's
// sprite list, measured in the same run (goal: under 5 microseconds a call).
#include "BenchStage.h"
#include "Kovi/pet/MouseSprite.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/world/Match.h"
#include "Platform/Audio.h"
#include "Platform/PathResolver.h"
#include "Platform/Random.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

// The counts are fixed because the scene's layout is worked out from them: the toys' and pets'
// places below are arithmetic on the loop index, so a larger count runs the row further to the
// right.
constexpr int kPets = 10, kToys = 20, kCaseToys = 10, kMice = 5;

// A pet of no breed that knows every sprite, as a pet that has lived a while in its scene does.
class BenchPet final : public PetSprite {
public:
    void SetUpBreed(const LoadInfo&, bool) override {}
    void RefreshBreedLooks() override {}
    void PushSpeciesAction(int) override {}
    // Drops nothing and reports the full count, so a pet that has met no one still has the whole
    // scene to choose from in its finders.
    int RemoveSpritesWeDontKnowAbout(tlvector<XTSmartPtr<VrelSprite>>& sprites) override { return sprites.GetCount(); }
};

// Built in order: the case before the toys that go into it, then the pets. Each sprite is added to
// g_Oberon first and only then moved to its host.
struct World : benchstage::SceneWorld {
    World() : SceneWorld("Family Room", "kovi-mice-bench", 10)
    {
        // Without the area nothing is built and firstPet stays null; both benchmarks check for
        // this before they touch the scene.
        if (!area) return;
        platform::GlobalRandom().Seed(3);
        carryingCase = new Sprite_Case;
        carryingCase->InitVrelSprite(LoadInfo(4990, "Case"), 0);
        carryingCase->InitHost(eOpenAll, false, 0);
        carryingCase->SetDrawRect(XRect(20, 560, 320, 740));
        carryingCase->SetPhysical(false);
        g_Oberon.AddVrel(*carryingCase);
        g_Oberon.MoveVrelToHost(*carryingCase, *area, -1);
        g_Case = carryingCase;
        // Toys 0 to 19 lie in the room, 20 to 29 in the case.
        for (int i = 0; i < kToys + kCaseToys; ++i) {
            auto* toy = new VrelSprite;
            toy->InitVrelSprite(LoadInfo(int16_t(5000 + i), "Toy"), 0);
            // Toy 7 lands at x 60 + 315 = 375, y 520 + 18 = 538. The case's toys run from x 40 to
            // 265 at y 640, inside the case's own rectangle.
            const XPoint at = i < kToys ? XPoint(60 + 45 * i, 520 + 9 * (i % 5)) : XPoint(40 + 25 * (i - kToys), 640);
            toy->SetDrawRect(XRect(at.x - 12, at.y - 12, at.x + 12, at.y + 12));
            toy->SetPhysical(false);
            toy->SetAdjValue(eAdjType, 6);
            toy->SetAdjValue(eAdjToyz, i % 36);
            // Sizes run from 10 to 95 and start over at toy 18, which is 10 again.
            toy->SetAdjValue(eAdjSize, 10 + 5 * (i % 18));
            // The different strides mix the traits: toys 0, 7, 14, 21 and 28 are edible, every
            // round toy also bounces (8 is a multiple of 4), and toy 0 has all four.
            toy->SetAdjValue(eAdjEdible, i % 7 == 0 ? 100 : 0);
            toy->SetAdjValue(eAdjBounce, i % 4 == 0 ? 100 : 0);
            toy->SetAdjValue(eAdjRound, i % 8 == 0 ? 100 : 0);
            toy->SetAdjValue(eAdjPretty, i % 5 == 0 ? 60 : 0);
            g_Oberon.AddVrel(*toy);
            // The cast gives both arms of the conditional one type, Host, since the area and the
            // case are different classes.
            g_Oberon.MoveVrelToHost(*toy, i < kToys ? static_cast<Host&>(*area) : *carryingCase, -1);
        }
        for (int i = 0; i < kPets; ++i) {
            auto* pet = new BenchPet;
            pet->InitVrelSprite(LoadInfo(int16_t(6000 + i), "Pet"), 0);
            pet->InitHost(eOpenAll, false, 0);
            pet->SetDrawRect(XRect(80 + 90 * i, 620, 160 + 90 * i, 680));
            pet->SetPhysical(false);
            g_Oberon.AddVrel(*pet);
            g_Oberon.MoveVrelToHost(*pet, *area, -1);
            if (!firstPet) firstPet = pet;
        }
        // A few world frames pass before anything is timed.
        for (int i = 0; i < 3; ++i) g_Oberon.Run();
    }

    // Kept out of the constructor because the world frame without mice has to be timed first.
    void MakeMice()
    {
        g_MouseSprite.SetSize(kMice);
        for (int i = 0; i < kMice; ++i) {
            auto* mouse = new MouseSprite;
            g_MouseSprite[i] = mouse;
            mouse->InitMouseSprite(int16_t(3000 + 10 * i));
            mouse->GetGlobalStateMachine()->NewState(eMouseGSInHole);
        }
        // Two out and calm, the rest in.
        for (int i = 0; i < 2; ++i) {
            MouseSprite& mouse = *g_MouseSprite[i];
            mouse.GetDrive(eMouseBio1).SetVal(0);
            mouse.GetGlobalStateMachine()->NewState(eMouseGSExplore);
            // Placed after the state change, so this point stands whatever entering the state did
            // to the position.
            mouse.SetDrawPoint(XPoint(400 + 200 * i, 470));
        }
    }

    Sprite_Case* carryingCase = nullptr;
    BenchPet* firstPet = nullptr;
};

World& TheWorld()
{
    // Built on first use, shared by all the benchmarks and never deleted, so no teardown runs at
    // exit.
    static World* world = new World;
    return *world;
}

// The five characters' own updates, one world frame's worth, against the world frame without them.
void BM_MiceBehaviour(benchmark::State& state)
{
    World& w = TheWorld();
    if (!w.area) {
        state.SkipWithError("the Family Room module did not load");
        return;
    }
    // Static, and ahead of MakeMice: the library may call this function several times with growing
    // iteration counts, and a later call would otherwise time a frame with the mice already there.
    static const double frameNs = benchstage::BestNs(50, [] { g_Oberon.Run(); });
    // Later calls find the five mice and carry on from whatever states they have reached.
    if (g_MouseSprite.GetCount() != kMice) w.MakeMice();
    CShlGlobals* g = Get_ShlGlobals();
    int64_t frames = 0;
    const auto t0 = Clock::now();
    for (auto _ : state) {
        for (XTSmartPtr<MouseSprite>& mouse : g_MouseSprite) mouse->RunUpdate();
        // The world itself is not run in this loop, so the frame count is moved on by hand;
        // otherwise every pass would look like the same frame to code that reads it.
        ++g->mFrameCount;
        ++frames;
        benchmark::ClobberMemory();
    }
    const double per = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / double(frames);
    state.counters["mice_us"] = per / 1000.0;
    state.counters["frame_without_us"] = frameNs / 1000.0;
    state.counters["goal_us"] = 50.0;
}

// The memcpy of the scene's sprite list that every finder is set against.
double MemcpyNs(const World& w)
{
    tlvector<VrelSprite*> list;
    w.area->GetHostList(list, Match(eMatchAll), kHostAll);
    std::vector<VrelSprite*> copy(size_t(list.GetCount()));
    double best = 1e30;
    // The best of 20 batches leaves out those the system disturbed, and 1000 copies a batch spread
    // the cost of reading the clock.
    for (int batch = 0; batch < 20; ++batch) {
        const auto t0 = Clock::now();
        for (int i = 0; i < 1000; ++i) {
            // Taking the first element needs a list that is not empty; BM_Finder calls this only
            // once the scene has its pets.
            std::memcpy(copy.data(), &list[0], sizeof(VrelSprite*) * copy.size());
            benchmark::ClobberMemory();
        }
        best = std::min(best, std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / 1000);
    }
    return best;
}

// One body serves every finder, handed over as a member pointer, so a new finder needs only a
// registration line below.
void BM_Finder(benchmark::State& state, VrelSprite* (PetSprite::*finder)())
{
    World& w = TheWorld();
    if (!w.area || !w.firstPet) {
        state.SkipWithError("the Family Room module did not load");
        return;
    }
    // Measured once, on the first finder's first call, and shared by the rest, so all their ratios
    // have the same base.
    static const double memcpyNs = MemcpyNs(w);
    const auto t0 = Clock::now();
    // Nothing runs the world between calls, so the sprites are not moved on by frames while a
    // finder is timed.
    for (auto _ : state) benchmark::DoNotOptimize((w.firstPet->*finder)());
    const double per = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / double(state.iterations());
    state.counters["finder_us"] = per / 1000.0;
    state.counters["memcpy_ns"] = memcpyNs;
    // A finder at 2000 ns against a 10 ns copy reads 200.
    state.counters["ratio"] = per / memcpyNs;
    state.counters["goal_us"] = 5.0;
}

} // namespace

// Registered first, so in a full run the mice exist before the finders are timed; a filter that
// leaves this one out runs the finders without them.
BENCHMARK(BM_MiceBehaviour);
BENCHMARK_CAPTURE(BM_Finder, ABouncyBallishProp, &PetSprite::FindABouncyBallishProp);
BENCHMARK_CAPTURE(BM_Finder, AFetchProp, &PetSprite::FindAFetchProp);
BENCHMARK_CAPTURE(BM_Finder, AFoodProp, &PetSprite::FindAFoodProp);
BENCHMARK_CAPTURE(BM_Finder, BuryToy, &PetSprite::FindBuryToy);
BENCHMARK_CAPTURE(BM_Finder, ChewToy, &PetSprite::FindChewToy);
BENCHMARK_CAPTURE(BM_Finder, PlayToy, &PetSprite::FindPlayToy);
BENCHMARK_CAPTURE(BM_Finder, SweetKindToy, &PetSprite::FindSweetKindToy);
BENCHMARK_CAPTURE(BM_Finder, GroomVanityToy, &PetSprite::FindGroomVanityToy);
BENCHMARK_CAPTURE(BM_Finder, ChildToy, &PetSprite::FindChildToy);
BENCHMARK_CAPTURE(BM_Finder, SmallDesktopToy, &PetSprite::FindSmallDesktopToy);
BENCHMARK_CAPTURE(BM_Finder, RomanticToy, &PetSprite::FindRomanticToy);
BENCHMARK_CAPTURE(BM_Finder, FetchToy, &PetSprite::FindFetchToy);
BENCHMARK_CAPTURE(BM_Finder, RideableToy, &PetSprite::FindRideableToy);
BENCHMARK_CAPTURE(BM_Finder, SharpenableToy, &PetSprite::FindSharpenableToy);
BENCHMARK_CAPTURE(BM_Finder, SniffableToy, &PetSprite::FindSniffableToy);
BENCHMARK_CAPTURE(BM_Finder, AttackableToy, &PetSprite::FindAttackableToy);
BENCHMARK_CAPTURE(BM_Finder, TossToy, &PetSprite::FindTossToy);
BENCHMARK_CAPTURE(BM_Finder, TugToy, &PetSprite::FindTugToy);
BENCHMARK_CAPTURE(BM_Finder, FetchPartner, &PetSprite::FindFetchPartner);

BENCHMARK_MAIN();
