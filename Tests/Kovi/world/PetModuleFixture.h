// A world for the pet module and the carrying case: a current scene holding the case with its pet door, adopted
// pets whose records the store owns, a breed of ours that records what is asked of it, and a breed module built
// into the test program whose GetSprite makes that breed.
#pragma once
#include "Engine/core/XTimestamp.h"
#include "Engine/files/XLibraryList.h"
#include "Engine/files/xdownload.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/Sprite_Adpt.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/toys/Sprite_Door.h"
#include "Kovi/world/DownloadInfo.h"
#include "Kovi/world/Match.h"
#include "Kovi/world/PetModule.h"
#include "Kovi/world/WorldFixture.h"
#include "Platform/Module.h"
#include "Support/TestBreed.h"

#include <cstring>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

namespace petmoduletest {

// A breed of ours: its set-up does what the pet's initialisation does for the world (identity, behind its door
// outside the screen saver, registered and put into the current scene) and records the call; its actions are
// recorded instead of played.
class RecordingBreed : public TestBreed<PetSprite> {
public:
    void SetUpBreed(const LoadInfo& info, bool reused) override
    {
        setUps.emplace_back(info.id, reused);
        InitVrelSprite(info, 0);
        const CShlGlobals* g = Get_ShlGlobals();
        SetBehindPetDoor(!(g && g->mScreenSaverRunning));
        g_Oberon.AddVrel(*this);
        g_Oberon.MoveVrelToHere(*this, -1);
    }
    void PushUAction(int action) override { actions.push_back(action); }
    void ResetPet() override { ++resets; }
    void SwitchToNewEnvironment() override { ++switches; }
    void FailSafe() override { ++failSafes; }
    void SetGlomzForTest(XGlomz* model) { mGlomz = model; }
    bool GetIsDependent() const override { return dependent; }

    std::vector<std::pair<int16_t, bool>> setUps;
    std::vector<int> actions;
    int resets = 0;
    int switches = 0;
    int failSafes = 0;
    bool dependent = false;

    // Every pet the breed module built, live or deleted.
    static inline int built = 0;
};

// The breed module's factory: a RecordingBreed, keeping the module list as every item does.
inline XDownload* BreedModuleGetSprite(LoadInfo const& info, XLibraryList* list)
{
    auto* pet = new RecordingBreed;
    pet->InitDownload(info, list);
    ++RecordingBreed::built;
    return pet;
}

inline uint32_t BreedModuleVersion() { return platform::kModuleInterfaceVersion; }

// A case whose loads are recorded, not carried out.
class RecordingCase : public Sprite_Case {
public:
    bool LoadKovi(int id, bool announce, bool report, bool) override
    {
        loads.push_back({id, announce, report});
        return true;
    }
    struct Load {
        int id;
        bool announce;
        bool report;
        bool operator==(const Load&) const = default;
        friend void PrintTo(const Load& load, std::ostream* out)
        {
            *out << "pet " << load.id << (load.announce ? " announced" : "") << (load.report ? " reported" : "");
        }
    };
    std::vector<Load> loads;
};

class RecordingAdpt : public Sprite_Adpt {
public:
    bool LoadKovi(int command, bool show, bool warn) override
    {
        commands.push_back(command);
        (void)show, (void)warn;
        return true;
    }
    std::vector<int> commands;
};

// The world of these tests is the world manager's own: scenes and sprites are made on the heap and belong to
// it, and the module's end (KillOberon) deletes them as the program's shutdown does.
class PetModuleTest : public worldtest::WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        CShlGlobals& g = Shl();
        g.mFirstTimeRun = false;
        g.mShlMode = eShlNormal;
        g.mFrameCount = 5000;
        g.mLastPetOutFrame = 0;
        g.mInterval = 1;
        RecordingBreed::built = 0;
        m_module = std::make_unique<PetModule>();
        m_room = &MakeScene<worldtest::TestArea>("Family Room");
    }
    void TearDown() override
    {
        g_Adpt = nullptr;
        m_module.reset();
        // Sprites the scenes did not hold (a door its case let go of when it died) go now.
        for (VrelSprite* sprite : g_Oberon.GetAllSprites())
            if (sprite) sprite->SetShouldIBeDeleted(true);
        g_Oberon.FixShouldIBeDeleted();
        KoviInfo::DeallocateKoviInfoArray();
        DownloadInfo::s_DownloadedKovi.Clear();
        m_breedModule.reset();
        XLibraryList::s_FreeDLLs();
        WorldTest::TearDown();
    }

    CShlGlobals& Shl() { return *Get_ShlGlobals(); }

    // A scene of the world, entered at once.
    template <class T>
    T& MakeScene(const char* name)
    {
        auto* area = new T(name);
        g_Oberon.AddArea(*area);
        area->InitHost(eOpenAll, false, 0);
        GoTo(name);
        return *area;
    }
    void GoTo(const char* name)
    {
        g_Oberon.SetNextArea(name);
        g_Oberon.RunTransitions();
        if (Sprite_Case* box = m_case) g_Oberon.MoveVrelToHere(*box, -1);
    }

    // The case stands in the current scene with its door in its host.
    template <class T = RecordingCase>
    T& PutCase()
    {
        auto* box = new T;
        m_case = box;
        box->InitCase(500);
        g_Case = box;
        g_Oberon.MoveVrelToHere(*box, -1);
        return *box;
    }

    // An adopted pet with that identifier, played with today, far from running away; its record is the store's.
    KoviInfo& Adopt(int16_t id, const char* name = "Pip", const char* breed = "Hound")
    {
        LoadInfo info(-1, name);
        info.id = id;
        info.loadType = kLoadTypeDog;
        std::snprintf(info.BName, sizeof info.BName, "%s", breed);
        std::snprintf(info.DName, sizeof info.DName, "\\Resource\\Ruvo\\%s.dog", breed);
        info.guid.Generate();
        auto* record = new KoviInfo;
        record->header[KoviInfoPOD::kRunawayThreshold] = 101;
        record->times[5] = int32_t(XTimestamp::Now().GetTime());
        KoviInfo::s_AdoptedPetLoadInfo.Append(info);
        KoviInfo::s_AdoptedPetKoviInfo.Append(XTSmartPtr<KoviInfo>(record));
        return *record;
    }

    // A pet out in the current scene, a sprite of the world.
    RecordingBreed& PetOut(int16_t id)
    {
        auto* pet = new RecordingBreed;
        LoadInfo info(-1, "Out");
        info.id = id; // as it is, even when an adopted pet has it
        pet->SetLoadInfo(info);
        g_Oberon.AddVrel(*pet);
        g_Oberon.MoveVrelToHere(*pet, -1);
        return *pet;
    }

    // The breed module of that base name built into the test program and listed in the catalogue as a dog.
    void InstallBreedModule(const char* base = "Hound")
    {
        LoadInfo breed(-1, base);
        breed.id = 3100;
        breed.loadType = kLoadTypeDog;
        breed.itemNumber = 0;
        std::snprintf(breed.BName, sizeof breed.BName, "%s", base);
        std::snprintf(breed.DName, sizeof breed.DName, "\\Resource\\Ruvo\\%s.dog", base);
        DownloadInfo::s_DownloadedKovi.Append(breed);
        m_breedModule = std::make_unique<platform::StaticModuleRegistration>(platform::StaticModule{
            std::string(base) + ".dog",
            {{"GetDLLVersion", reinterpret_cast<void*>(&BreedModuleVersion)},
             {"GetSprite", reinterpret_cast<void*>(&BreedModuleGetSprite)}},
            {}});
    }

    RecordingBreed* LivePet(int16_t id) const
    {
        for (VrelSprite* sprite : g_Oberon.GetAllSprites())
            if (auto* pet = dynamic_cast<RecordingBreed*>(sprite); pet && pet->GetSessionID() == id) return pet;
        return nullptr;
    }

    std::unique_ptr<PetModule> m_module;
    worldtest::TestArea* m_room = nullptr;
    XTSmartPtr<Sprite_Case> m_case;
    std::unique_ptr<platform::StaticModuleRegistration> m_breedModule;
};

} // namespace petmoduletest
