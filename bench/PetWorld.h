// What the pet benchmarks share: a user folder with copies of one adopted pet file, its settings, the program's
// resources, the stage and the world in the Family Room as the program starts them, and pets brought in through
// the pet door as the carrying case brings them.
#pragma once
#include "BenchStage.h"
#include "Engine/files/CDataFile.h"
#include "Kovi/behaviour/engine/SBehaviorRegistry.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/ToySprite.h"
#include "Kovi/world/PetModule.h"
#include "Platform/Audio.h"
#include "Platform/PathResolver.h"
#include "Platform/Random.h"
#include "Platform/SettingsStore.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace benchstage {

// One world frame as the pet module runs it: the frame count first, which lets each pet step its script once.
inline void NextFrame()
{
    ++Get_ShlGlobals()->mFrameCount;
    g_Oberon.Run();
}

// Where pet or toy `i` of a benchmark stands: spread over the Family Room's floor.
inline XPoint FloorPoint(int i) { return XPoint(60 + (i * 97) % (kWidth - 200), 470 + (i * 53) % 220); }

struct PetWorld {
    // Answers the content root the world runs on, after it has written what it needs into the user folder (its
    // settings file is "settings", its keys folder "Keys"); an empty path when it could not.
    using Prepare = std::function<std::filesystem::path(const std::filesystem::path& user)>;

    // The world over a user folder of its own (`name` under the temporary folder) holding `pets` copies of
    // `petFile`, on the build's content or what `prepare` answers; Ready() tells whether the room and the pets'
    // records loaded.
    PetWorld(const std::string& name, const std::filesystem::path& petFile, int pets, const Prepare& prepare = {})
        : wanted(pets)
    {
        namespace fs = std::filesystem;
        platform::SetAudioBackend(platform::AudioBackend::kHeadless);
        platform::GlobalRandom().Seed(5);
        const fs::path build = KOVI_BUILD_ROOT;
        user = fs::temp_directory_path() / name;
        fs::remove_all(user);
        AdoptCopies(user, petFile, pets);
        const fs::path root = prepare ? prepare(user) : build;
        if (root.empty()) return;
        platform::ThePathResolver().SetRoots(root, user);
        store = std::make_unique<platform::SettingsStore>(user / "settings");
        CDataFile::SetStore(store.get());
        CDataFile::SetKeysFolder(user / "Keys");
        StartStage(root, display);
        if (!LoadProgramResources(build)) return;
        OpenStage(screen, stage);
        DownloadInfo::LoadAll();
        KoviInfo::LoadAdoptedPets();
        SBehaviorRegistry::Initialize();
        g_Oberon.InitOberon();
        area = g_Oberon.GetCurrentArea();
        // The way in fades from black; what is measured comes after it.
        for (int i = 0; i < 20; ++i) NextFrame();
    }

    bool Ready() const { return area && KoviInfo::s_AdoptedPetLoadInfo.GetCount() >= wanted; }

    // Builds every adopted pet as the carrying case does, behind the pet door, and runs frames until all have
    // come through it into the room (one at a time); each then stands at place(i). False when a pet cannot be
    // built or does not come in. Asked again (by a later case in the same process), it builds only the pets not
    // built yet; one that an earlier case brought in and that has left the room since (through its door, on its
    // own) stays out, and the later case counts the pets in the room.
    template <class Place>
    bool BringInPets(Place place)
    {
        if (!Ready()) return false;
        const int built = int(pets.size());
        const int in = InRoom() + std::max(0, wanted - built);
        for (int i = built; i < wanted; ++i) {
            PetSprite* pet = BuildAdoptedPet(i, false);
            if (!pet) return false;
            pets.push_back(pet);
        }
        for (int frame = 0; frame < 200 * wanted && InRoom() < in; ++frame) NextFrame();
        if (InRoom() < in) return false;
        for (int i = 0; i < wanted; ++i)
            if (PetSprite* pet = pets[size_t(i)]; pet && IsInRoom(*pet)) pet->SetDrawPoint(place(i));
        return true;
    }

    // The pets brought in and spread over the floor (FloorPoint) among `toys` of our toys; false when a pet does
    // not come in.
    bool FillRoom(int toys)
    {
        if (!BringInPets(FloorPoint)) return false;
        AddToys(toys);
        return true;
    }

    // `count` of our toys (the two kinds of the toy module by turns) scattered over the floor.
    std::vector<ToySprite*> AddToys(int count)
    {
        std::vector<ToySprite*> toys;
        for (int i = 0; i < count; ++i)
            toys.push_back(
                area->InitFillToyz("Kovi Toys", i % 2, XPoint(30 + (i * 151) % (kWidth - 80), 460 + (i * 71) % 260)));
        return toys;
    }

    // Whether the pet's host is the room, or its holder stands in it (a fighting slave is held by its master).
    bool IsInRoom(PetSprite& pet) const
    {
        Host* host = pet.GetInHost();
        auto* holder = dynamic_cast<VrelSprite*>(host);
        return area && (host == area || (holder && holder->GetInHost() == area));
    }
    int InRoom() const
    {
        int n = 0;
        for (PetSprite* pet : pets) n += pet && IsInRoom(*pet);
        return n;
    }

    platform::HeadlessPresenter display{kWidth, kHeight, 32};
    XDrawPort screen;
    XStage stage;
    std::filesystem::path user;
    std::unique_ptr<platform::SettingsStore> store;
    Area* area = nullptr;
    // Held weakly: a pet the world deletes counts as gone, not as a dangling pointer.
    std::vector<XTSmartPtr<PetSprite>> pets;
    int wanted = 0;
};

} // namespace benchstage
