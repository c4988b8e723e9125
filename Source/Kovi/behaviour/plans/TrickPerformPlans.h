// The tricks a trained pet performs. The training runs each one twice a cycle: in set-up mode (param3 0) the plan
// finds the trick's object, keeps it as the pet's trick sprite and reports in param3 what the object needs first
// (1 swat it free, 2 pick it up, 3 ready); in perform mode (param3 3) the pet does the trick on its trick sprite.
#pragma once
#include "Kovi/behaviour/engine/SteppedPlan.h"

class TrickPerformPlan : public SteppedPlan {
public:
    static constexpr int kSetUpMode = 0;
    static constexpr int kPerformMode = 3;
    static constexpr int kReportInContainer = 1;
    static constexpr int kReportLoose = 2;
    static constexpr int kReportReady = 3;

    using SteppedPlan::SteppedPlan;

protected:
    // The tricks on an object of their own: a performance skips the set-up step and goes straight to the trick.
    void Start(PetSprite& pet, PlanToken& token) override
    {
        if (!SettingUp(token)) GoToStep(pet, token, 1);
    }
    static bool SettingUp(const PlanToken& token) { return token.parameters[2] == kSetUpMode; }
    // The trick's object: param2 -1 asks the pet's finder, any other value is the type number looked for among
    // all sprites. Kept as the pet's trick sprite; null when there is none (the set-up then fails).
    static VrelSprite* FindObject(PetSprite& pet, const PlanToken& token, bool bouncy);
    // Ends a set-up with its report; the tricks on target1 keep that as their trick sprite.
    static void Report(PetSprite& pet, PlanToken& token, int report);
    // A trick on its own object stops, letting go, once the object is put away or taken by the hand or by another
    // (the pet's own hold is the trick itself: carrying or balancing it).
    static bool ObjectLost(PetSprite& pet, VrelSprite* object);
    // The tail of the tricks that use an object of their own: a lost object in a run phase, or any failure,
    // lets go and fails.
    static void ObjectTail(PetSprite& pet, PlanToken& token, const GoalManager::PlanRun& run);
};

class PlanTrickBounceOnSprite final : public TrickPerformPlan {
public:
    static constexpr int kDockBall = 20;
    static constexpr int kDockAction = 82;
    // A dock refused from where the walk ends is refused again from there: the pet gives the trick up after so many.
    static constexpr int kMostFailedDocks = 3;

    PlanTrickBounceOnSprite() : TrickPerformPlan(eNoPlan, "trickBounceOnSprite", 99) {}
    Plan* Clone() const override { return new PlanTrickBounceOnSprite(*this); }

protected:
    void Step(PetSprite& pet, PlanToken& token) override;
};

class PlanTrickFetchSprite final : public TrickPerformPlan {
public:
    static constexpr int kCarryAction = 93;
    static constexpr int kDropAction = 78;

    PlanTrickFetchSprite() : TrickPerformPlan(eNoPlan, "trickFetchSprite", 100) {}
    Plan* Clone() const override { return new PlanTrickFetchSprite(*this); }

protected:
    void Step(PetSprite& pet, PlanToken& token) override;
};

class PlanTrickPerformLeftOrRight final : public TrickPerformPlan {
public:
    // Within this of the wanted angle the pet does not turn first (256 to the turn).
    static constexpr int kNoTurnWithin = 17;

    PlanTrickPerformLeftOrRight() : TrickPerformPlan(eNoPlan, "trickPerformLeftOrRight", 101) {}
    Plan* Clone() const override { return new PlanTrickPerformLeftOrRight(*this); }

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};

class PlanTrickPerformMetascript final : public TrickPerformPlan {
public:
    PlanTrickPerformMetascript() : TrickPerformPlan(eNoPlan, "trickPerformMetascript", 102) {}
    Plan* Clone() const override { return new PlanTrickPerformMetascript(*this); }

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};

class PlanTrickSlideOnWall final : public TrickPerformPlan {
public:
    // The walls param1 asks for, and the edges the climb is told.
    static constexpr int kFloorEdge = 5, kLeftEdge = 1, kRightEdge = 2;
    static constexpr int kFacingWithin = 50;

    PlanTrickSlideOnWall() : TrickPerformPlan(eNoPlan, "trickSlideOnWall", 104) {}
    Plan* Clone() const override { return new PlanTrickSlideOnWall(*this); }

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};

class PlanTrickToyBalance final : public TrickPerformPlan {
public:
    static constexpr int kBalanceBall = 20;

    PlanTrickToyBalance() : TrickPerformPlan(eNoPlan, "trickToyBalance", 105) {}
    Plan* Clone() const override { return new PlanTrickToyBalance(*this); }

protected:
    void Step(PetSprite& pet, PlanToken& token) override;
};
