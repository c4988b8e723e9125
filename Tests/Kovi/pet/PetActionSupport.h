// The least pet for the action, voice and biorhythm tests: our cat's or dog's scripts from the built content
// root (played without a ball model), a record for its drives, and every push onto the script stack and its
// layers recorded. Its traits and feelings are what the test sets.
#pragma once
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/behaviour/engine/XBrain.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/pet/PetSprite.h"
#include "Platform/Clock.h"
#include "Platform/PathResolver.h"
#include "Platform/Random.h"
#include "Platform/Trace.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "Support/TestBreed.h"

namespace pettest {

// Stands in for a real pet in the tests. The script pushes and layer resets are noted and then
// passed on to PetSprite, so the real stack still runs, while the eye calls are only noted. Traits
// and emotions are answered from the maps, which makes a test's outcome depend on what it put
// there.
class TestPet : public TestBreed<> {
public:
    struct Push {
        long action;
        int value;
        int layer; // -1 for the main stack
        bool operator==(const Push&) const = default;
    };

    int PushStoredAction(long action, int script, bool flag) override
    {
        // Noted before the base call, so anything the base pushes in turn lands after it. A stored
        // action has no count, hence the 0.
        pushes.push_back({action, 0, -1});
        return PetSprite::PushStoredAction(action, script, flag);
    }
    void PushLayeredAction(long action, int script, int count, int layer, int baseFrame) override
    {
        pushes.push_back({action, count, layer});
        PetSprite::PushLayeredAction(action, script, count, layer, baseFrame);
    }
    void ResetLayeredAction(int layer) override
    {
        resets.push_back(layer);
        PetSprite::ResetLayeredAction(layer);
    }
    int GetTraitValue2(const CharacterSprite*, BehaviorTrait trait) const override
    {
        const auto it = traits.find(trait);
        // A trait the test has not set reads as 50, and the chance tests build their expected
        // rates on that.
        return it == traits.end() ? 50 : it->second;
    }
    bool AmIHostChar() const override { return hostCharacter; }
    int GetEmotionValueTowardsSprite(int kind, VrelSprite*) const override
    {
        // The sprite is ignored: one value per kind holds towards everybody.
        const auto it = emotions.find(kind);
        return it == emotions.end() ? 0 : it->second;
    }
    void EyesSad() override { eyes.push_back("sad"); }
    void EyesTired() override { eyes.push_back("tired"); }
    void EyesMean() override { eyes.push_back("mean"); }
    void EyesNormal() override { eyes.push_back("normal"); }

    void SetAge(int age) { (*GetBiorhythms())[eBioAge].SetVal(age); }

    std::vector<Push> pushes;
    std::vector<int> resets;
    std::vector<std::string> eyes;
    std::map<int, int> traits;
    std::map<int, int> emotions;
    bool hostCharacter = false;
};

// Species: 0 cat, 1 dog.
inline const char* SpeciesName(int kind) { return kind == 0 ? "Cat" : "Dog"; }

// Swaps the process-wide content root, clock, random seed and trace sink for the test's own. A
// derived fixture that overrides SetUp or TearDown has to call these, or the swap or its undoing
// is lost.
class PetFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::PathResolver& resolver = platform::ThePathResolver();
        mSavedContent = resolver.ContentRoot();
        mSavedUser = resolver.UserRoot();
        resolver.SetRoots(KOVI_BUILD_ROOT, mSavedUser);
        mPreviousClock = platform::SetClockSource(&mClock);
        // A fixed seed gives the same draws on each run, so the tests that count chances are
        // repeatable.
        platform::GlobalRandom().Seed(7);
        platform::SetTraceSink([this](unsigned, const char* line) { traced.push_back(line); });
    }
    void TearDown() override
    {
        // The sink holds this fixture's address, so it has to go before the fixture does.
        platform::SetTraceSink({});
        platform::SetClockSource(mPreviousClock);
        platform::ThePathResolver().SetRoots(mSavedContent, mSavedUser);
    }

    // A new pet of the kind with its species' scripts and a fresh record; the load's own pushes are forgotten.
    TestPet& MakePet(int kind)
    {
        auto pet = std::make_unique<TestPet>();
        pet->SetAdjValue(eAdjChrz, kind);
        pet->InitScriptSprite(nullptr, 0, eScriptSpriteFull);
        const std::string file = std::string("\\KviFiles\\") + SpeciesName(kind) + "\\" + SpeciesName(kind) + ".scp";
        pet->LoadScripts(file.c_str(), nullptr);
        auto record = std::make_unique<KoviInfo>();
        // The pet gets a plain pointer; the fixture keeps the record.
        pet->SetKoviInfo(record.get());
        pet->pushes.clear();
        mRecords.push_back(std::move(record));
        mPets.push_back(std::move(pet));
        // The vector holds pointers, so this reference stays good when later pets make it grow.
        return *mPets.back();
    }
    bool Traced(const std::string& text) const
    {
        for (const std::string& line : traced)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    std::vector<std::string> traced;
    platform::VirtualClock mClock{0, 1'700'000'000};

private:
    std::filesystem::path mSavedContent, mSavedUser;
    platform::ClockSource* mPreviousClock = nullptr;
    std::vector<std::unique_ptr<KoviInfo>> mRecords;
    // Declared after mRecords and so destroyed before it: no pet outlives its record.
    std::vector<std::unique_ptr<TestPet>> mPets;
};

} // namespace pettest
