// What the script, door and space state tests share: a world with a floor and the cursor, the behaviour registry
// filled, and pets whose script steps, cues, dialog state and pushes the test controls and records.
#pragma once
#include "Kovi/behaviour/BehaviourTestSupport.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/world/HandWorld.h"
#include "Support/AudioBackendChoice.h"

#include <algorithm>
#include <deque>
#include <vector>

namespace statetest {

// A pet whose inputs to a state are plain fields and whose outputs are lists, so a test can stage
// one frame and read back what the state did. The script, sound and push overrides only record,
// while NewState and PushEvent record and then run the PetSprite version. Step reports go to a
// recording goal manager, whose call lines the fixture's Steps counts. The fixture places these
// pets in its world and destroys them before the behaviour registry is finalized.
class StagePet : public TestBreed<PetSprite> {
public:
    StagePet()
    {
        goals = new behaviourtest::RecordingGoalManager(this);
        SetGoalManager(goals);
    }
    // Takes the front of `endings` while there is one, then falls back to `ended`: with endings
    // {false, true} and ended false, three calls give 0, kStepStackRanOut, 0. An entry is used up
    // even when result is null or alreadyStepped is true. The return value is independent of the
    // ending.
    bool PopScript(int* result) override
    {
        ++pops;
        bool end = ended;
        if (!endings.empty()) {
            end = endings.front();
            endings.pop_front();
        }
        if (result) *result = end ? kStepStackRanOut : 0;
        return alreadyStepped;
    }
    void PushUAction(int u) override { actions.push_back(u); }
    // Cat and dog actions share the list with common ones but are negated, so PushDogAction(12) is
    // recorded as -12 and cannot pass for PushUAction(12).
    void PushCatAction(int a) override { actions.push_back(-a); }
    void PushDogAction(int a) override { actions.push_back(-a); }
    int PushStoredAction(long action, int, bool) override
    {
        stored.push_back(int(action));
        return 0;
    }
    void MapAndPlayPetSound(PetSoundType s) override { sounds.push_back(s); }
    bool GetIsNewborn() const override { return newborn; }
    bool GetIsAdult() const override { return !newborn; }
    bool AreWeAsleep() const override { return asleep; }
    // A null `other` is never a match, even while `parent` is null too.
    bool AmIAChildToYou(VrelSprite* other) const override { return other && other == parent; }
    int32_t GetScriptDialogState() override { return dialog; }
    void NewState(int state) override
    {
        // Recorded before the real switch runs, so a further switch made inside it lands later in
        // the list.
        switches.push_back(state);
        PetSprite::NewState(state);
    }
    // The cues the next script step raised.
    void Cue(std::initializer_list<int> cues)
    {
        // Replaces the earlier cues rather than adding to them: Cue({6}) leaves only bit 6, a mask
        // of 64. Each cue must be from 0 to 31 to fit the shift.
        mCueMask = 0;
        for (int c : cues) mCueMask |= 1u << c;
    }
    bool Tracks(const XSprite* sprite) { return GetTrackedSprite() == sprite; }
    XSprite* GetTrackedSprite() { return mTracked; }
    void SetHeadTracking(bool on, XSprite* sprite, HeadTrackMode mode, int, bool) override
    {
        mTracked = on ? sprite : nullptr;
        trackMode = mode;
    }
    void LookAtUser() override { ++userLooks; }
    void LookAtRandomPoint() override { ++randomLooks; }
    void ResumeAfterHeld(bool dropped) override { resumed.push_back(dropped); }
    void PushEvent(EventName event, VrelSprite* subject, VrelSprite* actor) override
    {
        events.push_back({int(event), subject, actor});
        PetSprite::PushEvent(event, subject, actor);
    }
    int GetAllToys(bool, VrelSprite*, tlvector<XTSmartPtr<VrelSprite>>& out, bool, bool append) override
    {
        // The returned count covers the whole list, so with append set it includes what the caller
        // already had there.
        if (!append) out.Clear();
        for (VrelSprite* toy : toys) out.Append() = toy;
        return out.GetCount();
    }

    behaviourtest::RecordingGoalManager* goals;
    // Whether each coming script step ends its action; `ended` once these are used up.
    std::deque<bool> endings;
    bool ended = false;
    bool alreadyStepped = false;
    bool newborn = false;
    bool asleep = false;
    int dialog = 0;
    int pops = 0;
    int userLooks = 0;
    int randomLooks = 0;
    std::vector<bool> resumed;
    struct Event {
        int event;
        VrelSprite* subject;
        VrelSprite* actor;
    };
    std::vector<Event> events;
    std::vector<VrelSprite*> toys;
    int trackMode = -1;
    VrelSprite* parent = nullptr;
    std::vector<int> actions;
    std::vector<int> stored;
    std::vector<int> sounds;
    std::vector<int> switches;

private:
    XSprite* mTracked = nullptr;
};

class StateWorldTest : public worldtest::HandWorldTest {
protected:
    void SetUp() override
    {
        HandWorldTest::SetUp();
        SBehaviorRegistry::Initialize();
        Get_ShlGlobals()->mShlRect = XRect(0, 0, 800, 600);
    }
    void TearDown() override
    {
        g_Case = nullptr;
        // The sprites go while the registry is still up. Resetting each slot leaves the vector
        // itself unchanged during the loop.
        for (auto& sprite : m_sprites) sprite.reset();
        SBehaviorRegistry::Finalize();
        HandWorldTest::TearDown();
    }
    StagePet& Pet(const XRect& rect = XRect(300, 300, 400, 400), const char* name = "Pet")
    {
        StagePet& pet = Put<StagePet>(rect, name);
        pet.SetPhysical(false);
        return pet;
    }
    // The sprite dies as it would in the world: every weak pointer to it becomes null.
    void Kill(VrelSprite* sprite)
    {
        for (auto& owned : m_sprites)
            if (owned.get() == sprite) owned.reset();
    }
    // Compares whole call lines, so status 3 matches "step 3" but not "step 30". The tests read 3
    // as a step's success and 4 as its failure.
    static int Steps(const StagePet& pet, int status)
    {
        const std::string wanted = "step " + std::to_string(status);
        return int(std::count(pet.goals->calls.begin(), pet.goals->calls.end(), wanted));
    }
    AudioBackendChoice m_audio;
};

} // namespace statetest
