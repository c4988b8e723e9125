// Two pets for the bout states: every script step answers as the test says (finished or not, cues), and what
// the pets push, play, hold and report is recorded. A report to the goal manager moves the pet on to state 0,
// as the plan that started the bout would.
#pragma once
#include "Kovi/behaviour/BehaviourTestSupport.h"
#include "Platform/Random.h"
#include "Platform/Trace.h"

#include <memory>
#include <string>
#include <vector>

namespace behaviourtest {

// Records what a state tells its goal manager. Switching goals on or off still reaches the real
// manager, but a step report stops here, so no plan moves on by itself. The owner must be a
// PetSprite, as the reports cast to it.
class BoutGoalManager : public GoalManager {
public:
    explicit BoutGoalManager(CharacterSprite* owner) : GoalManager(owner), mOwner(owner) {}
    void SetGoalProcessing(bool on) override
    {
        calls.push_back(on ? "goals on" : "goals off");
        GoalManager::SetGoalProcessing(on);
    }
    void SetPlanStepStatus(PlanStatus status) override
    {
        calls.push_back("step " + std::to_string(status));
        // The state is read before the pet may be moved on, so the list shows which state made the
        // report and not the 0 that follows.
        statesAtReport.push_back(static_cast<PetSprite*>(mOwner)->GetCurrentState());
        if (moveOnWhenReported) static_cast<PetSprite*>(mOwner)->NewState(0);
    }
    std::vector<std::string> calls;
    std::vector<int> statesAtReport;
    // Off by default: the pet then stays in the reporting state, and a further frame can run that
    // state again.
    bool moveOnWhenReported = false;

private:
    CharacterSprite* mOwner;
};

// A pet whose scripts, holding and measurements are replaced by fields the test sets, while its
// states run as the real class has them.
class BoutPet : public TestBreed<> {
public:
    explicit BoutPet(int16_t id)
    {
        SetSessionID(id);
        // The plain pointer is kept only for reading the records; the pet does not delete it
        // itself.
        goals = new BoutGoalManager(this);
        SetGoalManager(goals);
    }
    ~BoutPet() override = default;

    void NewState(int state) override
    {
        switches.push_back(state);
        PetSprite::NewState(state);
    }
    // The answer lies in the result, not in the return value, which is false either way. Calls
    // without a result are counted too.
    bool PopScript(int* result) override
    {
        ++pops;
        if (result) *result = finished ? kStepStackRanOut : 0;
        return false;
    }
    void PushUAction(int u) override { pushed.push_back(u); }
    // Action and layer share one number: action 45 on layer 2 is stored as 452. This reads back
    // clearly only for layers 0 to 9.
    void PushLayeredUAction(int u, int, int layer) override { layered.push_back(u * 10 + layer); }
    void PushDogLayeredAction(int action, int, int layer) override { dogLayered.push_back(action * 10 + layer); }
    void MapAndPlayPetSound(PetSoundType s) override { sounds.push_back(s); }
    int MapFromUNeutral(UNeutral n) override { return n; }
    // The added 100 tells a mapped ball from a raw one: ball 3 becomes 103, and with the pet at x
    // 300 GetBallPoint puts it at 403.
    int MapFromUBall(UBall b) override { return b + 100; }
    void ResetStack(ResetType type, int n) override
    {
        resets.push_back(type);
        PetSprite::ResetStack(type, n);
    }
    // Only the record and the held pointer change; the sprite is not really attached. Attaching
    // over something already held notes no detach.
    void AttachSprite(VrelSprite* sprite, int ball, E3DToyAttach, int secondBall, VrelSprite*, bool,
                      EStackMode) override
    {
        held = sprite;
        attaches.push_back({sprite, ball, secondBall});
    }
    void DetachSprites(int speed, int) override
    {
        // Letting go with nothing held leaves no record, so each entry stands for a real release.
        if (held) detaches.push_back(speed);
        held = nullptr;
    }
    ScriptSprite* GetControlSprite() override { return held.get(); }
    XPoint GetSpriteLocation1(VrelSprite* s) override
    {
        // Null means this pet, and another BoutPet answers from its own fields. Toys and other
        // sprites go to the real lookup.
        return !s || dynamic_cast<BoutPet*>(s) ? Of(s).location : PetSprite::GetSpriteLocation1(s);
    }
    XRect GetSpriteDrawRect1(VrelSprite* s) override
    {
        return !s || dynamic_cast<BoutPet*>(s) ? Of(s).drawn : PetSprite::GetSpriteDrawRect1(s);
    }
    XRect GetDrawRect() const override { return drawn; }
    // Null gives 0 here and not this pet's rotation, unlike the location and the rectangle.
    int GetSpriteRotation1(VrelSprite* s) const override { return s ? Of(s).rotation : 0; }
    XPoint GetBallPoint(int ball) override { return XPoint(location.x + ball, location.y); }
    bool GetIsAdult() const override { return adult; }
    bool AmIAnAdultToYou(VrelSprite*) const override { return adultToPartner; }
    bool AmIAChildToYou(VrelSprite*) const override { return childToPartner; }
    // With the default horizon of 0, a point counts as above it only when its y is negative.
    bool IsPointAboveHorizon1(XPoint p) const override { return p.y < horizon; }
    bool IsSpriteBeingHeldByCursor1(VrelSprite*) const override { return cursorHolds; }
    bool IsPositionSafeToAttachSprite(VrelSprite*, int, int) const override { return safeToAttach; }
    void PushEvent(EventName event, VrelSprite* subject, VrelSprite* actor) override
    {
        events.push_back({int(event), subject, actor});
    }
    int GetAllToys(bool, VrelSprite*, tlvector<XTSmartPtr<VrelSprite>>& out, bool, bool append) override
    {
        // When appending, the count returned includes what the list already held.
        if (!append) out.SetSize(0);
        for (VrelSprite* toy : toys) out.Append(XTSmartPtr<VrelSprite>(toy));
        return out.GetCount();
    }
    void SetPosition(int neutral) { mCurPos = neutral; }
    // Each cue is one bit, so cue 3 switches the value 8, and cues can be on together. The number
    // must stay within 0 to 31.
    void SetCue(int cue, bool on) { mCueMask = on ? (mCueMask | (1u << cue)) : (mCueMask & ~(1u << cue)); }

    struct Attach {
        VrelSprite* sprite;
        int ball, secondBall;
    };
    BoutGoalManager* goals;
    std::vector<int> switches, pushed, layered, dogLayered, sounds, resets, detaches;
    std::vector<Attach> attaches;
    XTSmartPtr<VrelSprite> held;
    std::vector<VrelSprite*> toys;
    struct Event {
        int name;
        VrelSprite *subject, *actor;
    };
    std::vector<Event> events;
    bool cursorHolds = true, safeToAttach = true;
    int pops = 0;
    bool finished = false;
    bool adult = true, adultToPartner = false, childToPartner = false;
    XPoint location{300, 300};
    XRect drawn{250, 250, 350, 350};
    int rotation = 0;
    int horizon = 0;

    // Clears the recorded actions, sounds, holds and reports between phases of a test. The events,
    // the count of pops and the sprite now held are kept.
    void ClearRecords()
    {
        switches.clear();
        pushed.clear();
        layered.clear();
        dogLayered.clear();
        sounds.clear();
        resets.clear();
        detaches.clear();
        attaches.clear();
        goals->calls.clear();
        goals->statesAtReport.clear();
    }

private:
    const BoutPet& Of(VrelSprite* s) const
    {
        const auto* p = dynamic_cast<const BoutPet*>(s);
        return p ? *p : *this;
    }
};

// Two pets that are each other's target, with a fixed seed, so a bout runs the same way each time.
class BoutTest : public BehaviourTest {
protected:
    void SetUp() override
    {
        BehaviourTest::SetUp();
        platform::GlobalRandom().Seed(7);
        a = std::make_unique<BoutPet>(11);
        b = std::make_unique<BoutPet>(12);
        a->Perception().target = b.get();
        b->Perception().target = a.get();
    }
    void TearDown() override
    {
        // The sink set by CaptureWarnings points into this fixture, so it is removed before
        // anything is taken down.
        platform::SetTraceSink({});
        a.reset();
        b.reset();
        BehaviourTest::TearDown();
    }
    // One frame of both pets' states, in a fixed order.
    void Frame()
    {
        // Both pets see the same frame number. As a goes first, b can react to it within the
        // frame, while a sees what b did only in the next one.
        SetFrame(++frame);
        a->UpdateState();
        b->UpdateState();
    }
    std::vector<std::string> CaptureWarnings()
    {
        // Warnings traced from now on gather in this member until TearDown; earlier ones are
        // dropped.
        warnings.clear();
        platform::SetTraceSink([this](unsigned, const char* line) { warnings.push_back(line); },
                               platform::kTraceWarning);
        return {};
    }

    std::unique_ptr<BoutPet> a, b;
    std::vector<std::string> warnings;
    uint32_t frame = 0;
};

} // namespace behaviourtest
