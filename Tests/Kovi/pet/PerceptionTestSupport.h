// What the perception tests share: a goal manager that records every goal request and goal search (and passes
// them on when asked), a breed of ours whose traits, relationships and hooks the test sets, and a small world
// with a play scene, the cursor sprite and a registry of behaviours.
#pragma once
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/SBehaviorRegistry.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/pet/EmotionManager.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/toys/Sprite_Util.h"
#include "Kovi/world/CursorSprite.h"
#include "Kovi/world/Oberon.h"
#include "Kovi/world/WorldFixture.h"
#include "Platform/Clock.h"
#include "Platform/Trace.h"
#include "Support/TestBreed.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

namespace perceptiontest {

struct Request {
    int goal;
    int priority;
    VrelSprite* sprite1;
    VrelSprite* sprite2;
    int values[3];
};

struct Search {
    int context;
    int event;
    VrelSprite* sprite1;
    VrelSprite* sprite2;
    bool force;
};

class RecordingGoalManager : public GoalManager {
public:
    explicit RecordingGoalManager(CharacterSprite* owner) : GoalManager(owner) {}
    void AddGoal(const GoalToken& goal) override
    {
        requests.push_back({int(goal.kind), int(goal.priority), goal.target1.get(), goal.target2.get(),
                            {goal.parameters[0], goal.parameters[1], goal.parameters[2]}});
        if (passOn) GoalManager::AddGoal(goal);
    }
    void SearchAndAddGoal(GoalSearchContext context, EventName event, VrelSprite* target1, VrelSprite* target2,
                          bool force) override
    {
        searches.push_back({int(context), int(event), target1, target2, force});
        if (passOn) GoalManager::SearchAndAddGoal(context, event, target1, target2, force);
    }
    // Held plans do not step, so a goal stays on the stack when processing comes back on.
    void SetPlanStepStatus(PlanStatus status) override
    {
        statuses.push_back(int(status));
        if (!holdPlans) GoalManager::SetPlanStepStatus(status);
    }
    // The goal numbers of the requests, in order.
    std::vector<int> Goals() const
    {
        std::vector<int> out;
        for (const Request& r : requests) out.push_back(r.goal);
        return out;
    }
    std::vector<Request> requests;
    std::vector<Search> searches;
    // Every plan step status reported, in order.
    std::vector<int> statuses;
    bool passOn = false;
    bool holdPlans = false;
};

inline int GetPetBiorhythm(PetSprite& pet, PetBiorhythm which) { return PetSprite::GetPetBiorhythm2(&pet, which); }

// The perception part of a pet's update, in the update's order: the handlers after the first HandleEvents, the
// second HandleEvents and the emotions.
inline void RunPerception(PetSprite& pet)
{
    pet.HandleMiscEnvironment();
    pet.HandleMiscLayering();
    pet.HandleSocialAwareness();
    pet.HandleUserTugging();
    pet.HandlePetting();
    pet.HandleBiorhythms();
    pet.HandleEvents();
    pet.GetEmotionManager()->UpdateEmotions();
}

// A pet's standing with a sprite as the test sets it.
struct Standing {
    int level = 0;
    bool known = true;
};

// A dog or cat of our own: traits 50 unless set, every sprite known and neutral unless set, and the calls into
// the pet's other groups recorded.
class OurPet : public TestBreed<PetSprite> {
public:
    explicit OurPet(bool cat, int16_t id) : cat(cat)
    {
        SetSessionID(id);
        SetAdjValue(eAdjType, 5);
        SetAdjValue(eAdjChrz, cat ? 0 : 1);
        SetDrawRect(XRect(300, 300, 340, 340));
        goals = new RecordingGoalManager(this);
        SetGoalManager(goals);
        SetKoviInfo(&record);
        record.vetHistory = std::make_unique<VeterinaryHistory>();
        record.biorhythms[eBioAge].SetVal(60);
    }
    int GetTraitValue2(const CharacterSprite* character, BehaviorTrait trait) const override
    {
        if (character && character != this) return CharacterSprite::GetTraitValue2(character, trait);
        const auto it = traits.find(trait);
        return it == traits.end() ? 50 : it->second;
    }
    bool GetIsMauk() const override { return cat; }
    bool GetIsRuvo() const override { return !cat; }
    int GetSpriteRelationship(VrelSprite* sprite, RelationshipType& known, bool) override
    {
        const auto it = relations.find(sprite);
        const Standing standing = it == relations.end() ? Standing() : it->second;
        known = standing.known ? 1 : 0;
        return standing.level;
    }
    void NewState(int state) override
    {
        if (states.empty()) startedAtFirstSwitch = mBouts.started;
        states.push_back(state);
        PetSprite::NewState(state);
    }
    void ResetStack(ResetType type, int n) override
    {
        if (states.empty()) ++resetsBeforeSwitch;
        resets.push_back(type);
        PetSprite::ResetStack(type, n);
    }
    void DetachSprites(int a, int) override { detaches.push_back(a); }
    void MapAndPlayPetSound(PetSoundType sound) override { sounds.push_back(sound); }
    void HandleDisciplined(VrelSprite*, VrelSprite*, bool) override { ++disciplined; }
    void HandleRewarded(VrelSprite*, VrelSprite*, bool, bool) override { ++rewarded; }
    int WhichBallBeingPet() override { return strokedBall; }
    void PetRegionSwitch(PettingRegion) override { ++regionSwitches; }
    void HandleSpriteDestroyed(VrelSprite* sprite, short int id) override
    {
        destroyed.push_back(id);
        PetSprite::HandleSpriteDestroyed(sprite, id);
    }
    bool GotPlayedWith() override { return ++played; }
    void StopAnySocialDiversion() override { ++diversionsStopped; }
    void UpdateZavevFileStuff() override { ++bodyRefreshes; }
    bool GetIsNewborn() const override { return newborn; }
    bool AreWeAsleep() const override { return asleep; }
    int GetSpriteAttitudeState(int) override { return attitudeState; }
    ScriptSprite* GetControlSprite() override { return held; }
    // Every ball stands at the paw point when the test sets one.
    XPoint GetBallPoint(int ball) override { return paw ? *paw : PetSprite::GetBallPoint(ball); }
    VrelSprite* GetSpriteAttachedToBall(int) const override { return inMouth; }
    void CleanUpAfterTugging(bool flag) override
    {
        ++tugCleanUps;
        PetSprite::CleanUpAfterTugging(flag);
    }

    KoviInfo record;
    RecordingGoalManager* goals;
    std::map<int, int> traits;
    std::map<VrelSprite*, Standing> relations;
    std::vector<int> states, resets, detaches, sounds, destroyed;
    // A bout's started flag as the command left it, before the state's entry ran.
    bool startedAtFirstSwitch = false;
    // The stack resets before the first state switch: the command's own, not those of the state it enters.
    int resetsBeforeSwitch = 0;
    int rewarded = 0, regionSwitches = 0, strokedBall = -1;
    int disciplined = 0, played = 0, bodyRefreshes = 0, tugCleanUps = 0, diversionsStopped = 0;
    bool cat;
    bool newborn = false, asleep = false;
    int attitudeState = -1;
    VrelSprite* held = nullptr;
    VrelSprite* inMouth = nullptr;
    std::optional<XPoint> paw;
};

// A play scene made current, the cursor sprite, a virtual clock and the behaviour registry.
class PerceptionTest : public worldtest::WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        mPreviousClock = platform::SetClockSource(&clock);
        SBehaviorRegistry::Initialize();
        area = &MakeArea("Den", true);
        cursor = &MakeSprite<CursorSprite>("Cursor", 101, XRect(500, 500, 510, 510));
        MakeSprite<Sprite_Util>("Empty", 102).InitUtil(102, "Empty");
        VrelSprite::s_CursorSprite = cursor;
        Get_ShlGlobals()->mShlMode = eShlNormal;
        platform::SetTraceSink([this](unsigned, const char* line) { traced.push_back(line); });
    }
    void TearDown() override
    {
        platform::SetTraceSink({});
        for (auto& pet : pets) g_Oberon.RemVrel(*pet);
        pets.clear();
        SBehaviorRegistry::Finalize();
        platform::SetClockSource(mPreviousClock);
        WorldTest::TearDown();
    }

    // A pet standing in the scene.
    OurPet& Pet(bool cat, int16_t id = 200)
    {
        pets.push_back(std::make_unique<OurPet>(cat, id));
        OurPet& pet = *pets.back();
        g_Oberon.AddVrel(pet);
        area->AddVrel(pet, -1);
        return pet;
    }
    // A sprite in the scene with the given adjectives, centred at p.
    VrelSprite& Thing(int16_t id, std::initializer_list<std::pair<EAdj, int>> adjectives, XPoint p = {100, 100})
    {
        VrelSprite& s = MakeSprite("Thing", id, XRect(p.x - 5, p.y - 5, p.x + 5, p.y + 5));
        for (auto [adj, value] : adjectives) s.SetAdjValue(adj, value);
        area->AddVrel(s, -1);
        return s;
    }
    bool Traced(const std::string& text) const
    {
        for (const std::string& line : traced)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    platform::VirtualClock clock{1000, 1'700'000'000};
    worldtest::TestArea* area = nullptr;
    CursorSprite* cursor = nullptr;
    std::vector<std::unique_ptr<OurPet>> pets;
    std::vector<std::string> traced;

private:
    platform::ClockSource* mPreviousClock = nullptr;
};

} // namespace perceptiontest
