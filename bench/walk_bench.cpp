// Ten of our dogs walking among twenty of our toys in the Family Room: one world frame (Oberon::Run) while every
// pet walks to a toy (a new one each time it arrives), against the same room's frame with nothing in it, in the
// same run; the goal for the walking pets is under 0.3 ms a frame. Beside it, the walk's blend-align trial (a
// snapshot of the script state, a transition tried out step by step, the snapshot restored) against a memcpy of
// the script state it saves.
#include "BenchStage.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/draw/XPalette.h"
#include "Engine/files/CDataFile.h"
#include "Engine/files/LoadedModule.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/stage/XStage.h"
#include "Kovi/behaviour/engine/SBehaviorRegistry.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/DownloadInfo.h"
#include "Kovi/world/Oberon.h"
#include "Kovi/world/PetModule.h"
#include "Platform/Audio.h"
#include "Platform/Module.h"
#include "Platform/PathResolver.h"
#include "Platform/Presenter.h"
#include "Platform/Random.h"
#include "Platform/SettingsStore.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using benchstage::kHeight;
using benchstage::kWidth;
constexpr int kPets = 10;
constexpr int kToys = 20;

struct WalkWorld {
    WalkWorld()
    {
        platform::SetAudioBackend(platform::AudioBackend::kHeadless);
        platform::GlobalRandom().Seed(5);
        const fs::path root = KOVI_BUILD_ROOT;
        user = fs::temp_directory_path() / "kovi-walk-bench";
        fs::remove_all(user);
        benchstage::AdoptCopies(user, KOVI_PET_FIXTURE, kPets);
        platform::ThePathResolver().SetRoots(root, user);
        store = std::make_unique<platform::SettingsStore>(user / "settings");
        CDataFile::SetStore(store.get());
        CDataFile::SetKeysFolder(user / "Keys");        benchstage::StartStage(root, display);
        if (!benchstage::LoadProgramResources(root)) return;
        benchstage::OpenStage(screen, stage);
        DownloadInfo::LoadAll();
        KoviInfo::LoadAdoptedPets();
        SBehaviorRegistry::Initialize();
        g_Oberon.InitOberon();
        area = g_Oberon.GetCurrentArea();
        if (!area || KoviInfo::s_AdoptedPetLoadInfo.GetCount() < kPets) return;
        for (int i = 0; i < 20; ++i) g_Oberon.Run();
    }

    bool Fill()
    {
        for (int i = 0; i < kPets; ++i) {
            PetSprite* pet = BuildAdoptedPet(i, false);
            if (!pet) return false;
            pet->SetDrawPoint(XPoint(60 + (i * 97) % (kWidth - 200), 470 + (i * 53) % 220));
            pets.push_back(pet);
        }
        for (int i = 0; i < kToys; ++i)
            area->InitFillToyz("Kovi Toys", i % 2, XPoint(30 + (i * 151) % (kWidth - 80), 460 + (i * 71) % 260));
        pets[0]->GetAllToys(false, nullptr, toys, false, false);
        for (int i = 0; i < 20; ++i) Frame();
        return toys.GetCount() > 0;
    }

    // One world frame; a pet that is not walking is sent to the next toy.
    void Frame()
    {
        for (size_t i = 0; i < pets.size(); ++i) {
            PetSprite* pet = pets[i];
            const int s = pet->GetCurrentState();
            if (s == eStateLocomote || s == eStatePerformLocomote || s == eStateSpinOnAFoot ||
                s == eStateTripAndSkid)
                continue;
            pet->ResetLocomoteVariables0();
            pet->Perception().locomotion.mode = 0;
            pet->LocomoteToSprite1(toys[int(next++ % toys.GetCount())].get());
        }
        g_Oberon.Run();
    }

    platform::HeadlessPresenter display{kWidth, kHeight, 32};
    XDrawPort screen;
    XStage stage;
    fs::path user;
    std::unique_ptr<platform::SettingsStore> store;
    Area* area = nullptr;
    std::vector<PetSprite*> pets;
    tlvector<XTSmartPtr<VrelSprite>> toys;
    size_t next = 0;
    double emptyNs = -1;
};

WalkWorld& World()
{
    static WalkWorld* world = new WalkWorld;
    return *world;
}

double BestEmptyFrameNs()
{
    double best = 1e30;
    for (int batch = 0; batch < 5; ++batch) {
        const auto t0 = Clock::now();
        for (int i = 0; i < 40; ++i) g_Oberon.Run();
        best = std::min(best, std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / 40);
    }
    return best;
}

void BM_WalkingFrame(benchmark::State& state)
{
    WalkWorld& w = World();
    if (!w.area || KoviInfo::s_AdoptedPetLoadInfo.GetCount() < kPets) {
        state.SkipWithError("the Family Room or the adopted pets did not load");
        return;
    }
    if (w.pets.empty()) {
        w.emptyNs = BestEmptyFrameNs();
        if (!w.Fill()) {
            state.SkipWithError("no pet or no toy");
            return;
        }
    }
    const auto t0 = Clock::now();
    for (auto _ : state) {
        w.Frame();
        benchmark::ClobberMemory();
    }
    const double per = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / state.iterations();
    int walking = 0;
    for (PetSprite* pet : w.pets) walking += pet->GetCurrentState() == eStatePerformLocomote;
    state.counters["frame_ns"] = per;
    state.counters["empty_frame_ns"] = w.emptyNs;
    state.counters["walking_cost_ns"] = per - w.emptyNs;
    state.counters["walking_now"] = walking;
}

void BM_BlendAlignTrial(benchmark::State& state)
{
    WalkWorld& w = World();
    if (w.pets.empty() && (!w.area || !w.Fill())) {
        state.SkipWithError("no pet");
        return;
    }
    PetSprite& pet = *w.pets[0];
    int steps = 0;
    for (auto _ : state) {
        pet.SaveEnvironment(false);
        pet.ResetStack(eResetSoft, 5);
        pet.PushTransitionToNeutralPos(pet.MapFromUNeutral(1));
        for (int i = 0; i < PetSprite::kMostBlendAlignPops; ++i, ++steps)
            if (pet.ScriptSprite::PopScript() & kStepStackRanOut) break;
        benchmark::DoNotOptimize(pet.GetBallPoint(0));
        pet.RestoreEnvironment();
    }
    state.counters["steps_per_trial"] = double(steps) / double(state.iterations());
}

void BM_ScriptStateMemcpy(benchmark::State& state)
{
    std::vector<uint8_t> from(sizeof(ScriptSpriteState), 1), to(sizeof(ScriptSpriteState));
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::ClobberMemory();
    }
    state.counters["bytes"] = double(from.size());
}

} // namespace

BENCHMARK(BM_WalkingFrame)->Iterations(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlendAlignTrial)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScriptStateMemcpy)->Unit(benchmark::kNanosecond);
BENCHMARK_MAIN();
