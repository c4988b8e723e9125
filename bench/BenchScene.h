// What the behaviour benchmarks without a stage share: a plain scene of the bench's own, entered, with the empty
// and cursor sprites the pets' events name, and pets of a breed of the bench's own, cats and dogs by turns.
#pragma once
#include "Engine/files/CDataFile.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/SBehaviorRegistry.h"
#include "Kovi/heredity/KoviInfo.h"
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
#include <string>
#include <type_traits>
#include <vector>

namespace benchscene {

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
    BenchPet(int16_t id, const XRect& rect)
    {
        this->SetSessionID(id);
        this->SetAdjValue(eAdjType, 5);
        this->SetAdjValue(eAdjChrz, std::is_same_v<Species, CatSprite> ? 0 : 1);
        this->SetDrawRect(rect);
        this->SetKoviInfo(&record);
    }
    void SetUpBreed(const LoadInfo&, bool) override {}
    void RefreshBreedLooks() override {}
    void PushSpeciesAction(int) override {}
    KoviInfo record;
};

struct Scene {
    // Fresh shell globals, settings in `folder` under the temporary folder, the behaviour registry and the scene
    // entered.
    explicit Scene(const std::string& folder)
    {
        store = std::make_unique<platform::SettingsStore>(std::filesystem::temp_directory_path() / folder / "settings");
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
    }

    // `count` pets with session ids from 200, cats and dogs by turns, pet i standing at rect(i).
    template <class Rect>
    void AddPets(int count, Rect rect)
    {
        for (int i = 0; i < count; ++i) {
            const auto id = int16_t(200 + i);
            if (i % 2 == 0)
                pets.push_back(std::make_unique<BenchPet<CatSprite>>(id, rect(id)));
            else
                pets.push_back(std::make_unique<BenchPet<DogSprite>>(id, rect(id)));
            g_Oberon.AddVrel(*pets.back());
            area.AddVrel(*pets.back(), -1);
        }
    }

    BenchArea area;
    std::unique_ptr<platform::SettingsStore> store;
    Sprite_Util empty;
    CursorSprite cursor;
    std::vector<std::unique_ptr<PetSprite>> pets;
};

// The frame every measured one is set against: each pet walks its empty event queue.
inline void EmptyFrame(benchmark::State& state, Scene& scene)
{
    for (auto _ : state) {
        for (auto& pet : scene.pets) pet->HandleEvents();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace benchscene
