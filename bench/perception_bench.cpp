// One frame of perception for 10 pets in a play scene: each handles 5 events and runs its per-frame handlers
// and emotions, against an empty frame of the same world (each pet walks an empty queue). Goal: under 100 µs a
// frame.
#include "Engine/files/CDataFile.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/SBehaviorRegistry.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/pet/EmotionManager.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/Sprite_Util.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/CursorSprite.h"
#include "Kovi/world/Oberon.h"
#include "Platform/Random.h"
#include "Platform/SettingsStore.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <type_traits>
#include <vector>

namespace {

constexpr int kPets = 10;

class BenchArea : public Area {
public:
    BenchArea() : Area("Bench") {}
    void RealInitArea() override {}
    void AdjustNormalOrigin() const override {}
};

// A breed of the bench's own: the three breed operations do nothing.
template <class Species>
class BenchPet : public Species {
public:
    BenchPet(int16_t id)
    {
        this->SetSessionID(id);
        this->SetAdjValue(eAdjType, 5);
        this->SetAdjValue(eAdjChrz, std::is_same_v<Species, CatSprite> ? 0 : 1);
        this->SetDrawRect(XRect(100 + id, 300, 140 + id, 340));
        this->SetKoviInfo(&record);
    }
    void SetUpBreed(const LoadInfo&, bool) override {}
    void RefreshBreedLooks() override {}
    void PushSpeciesAction(int) override {}
    KoviInfo record;
};

struct World {
    World()
    {
        const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kovi5-perception-bench";
        store = std::make_unique<platform::SettingsStore>(folder / "settings");
        CDataFile::SetStore(store.get());
        NewGlobals();
        Get_ShlGlobals()->mStartupComplete = true;
        platform::GlobalRandom().Seed(5);
        SBehaviorRegistry::Initialize();
        g_Oberon.AddArea(area);
        area.InitHost(eOpenAll, false, 0);
        g_Oberon.SetNextArea("Bench");
        g_Oberon.RunTransitions();
        empty.InitUtil(102, "Empty");
        cursor.SetSessionID(101);
        cursor.SetDrawRect(XRect(500, 500, 510, 510));
        VrelSprite::s_CursorSprite = &cursor;
        for (VrelSprite* toy : {&ball, &balloon}) {
            toy->SetAdjValue(eAdjType, 6);
            area.AddVrel(*toy, -1);
        }
        ball.SetSessionID(103);
        ball.SetDrawRect(XRect(300, 320, 310, 330));
        balloon.SetSessionID(104);
        balloon.SetDrawRect(XRect(900, 100, 910, 110));
        for (int i = 0; i < kPets; ++i) {
            if (i % 2 == 0)
                pets.push_back(std::make_unique<BenchPet<CatSprite>>(int16_t(200 + i)));
            else
                pets.push_back(std::make_unique<BenchPet<DogSprite>>(int16_t(200 + i)));
            g_Oberon.AddVrel(*pets.back());
            area.AddVrel(*pets.back(), -1);
        }
    }

    BenchArea area;
    std::unique_ptr<platform::SettingsStore> store;
    Sprite_Util empty;
    CursorSprite cursor;
    VrelSprite ball, balloon;
    std::vector<std::unique_ptr<PetSprite>> pets;
};

World& TheWorld()
{
    static World* world = new World;
    return *world;
}

void BM_EmptyFrame(benchmark::State& state)
{
    World& w = TheWorld();
    for (auto _ : state) {
        for (auto& pet : w.pets) pet->HandleEvents();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_PerceptionFrame(benchmark::State& state)
{
    World& w = TheWorld();
    int64_t queued = 0;
    for (auto _ : state) {
        for (auto& pet : w.pets) {
            pet->PushEvent(eEventGrabbed, &w.ball, &w.cursor);
            pet->PushEvent(eEventCursorUpdate, &w.empty, &w.cursor);
            pet->PushEvent(eEventLoudNoise, &w.balloon, &w.cursor);
            pet->PushEvent(eEventUsedSprite, &w.ball, w.pets.front().get());
            pet->PushEvent(eEventDropped, &w.ball, &w.cursor);
            queued += pet->GetEventList().GetEntries().GetCount();
            // The perception part of the pet's update, in its order.
            pet->HandleEvents();
            pet->HandleMiscEnvironment();
            pet->HandleMiscLayering();
            pet->HandleSocialAwareness();
            pet->HandleUserTugging();
            pet->HandlePetting();
            pet->HandleBiorhythms();
            pet->HandleEvents();
            pet->GetEmotionManager()->UpdateEmotions();
            // The requests of one frame would fill the stack for good; each frame starts from an empty one.
            pet->GetGoalManager()->DeleteAllGoalsBeyondIndex(-1, true);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    // Every push was queued: the pets stand in the scene.
    state.counters["events"] = benchmark::Counter(double(queued), benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PerceptionFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
