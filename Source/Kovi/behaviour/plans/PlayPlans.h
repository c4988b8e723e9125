// The plans of play: the fetch game with the hand or another pet, getting a sprite into the mouth (from the
// floor, from a holder or from a shelf), playing with a sprite already held, and nudging a small toy along.
#pragma once
#include "Kovi/behaviour/engine/SteppedPlan.h"

class PlanPlayFetch final : public SteppedPlan {
public:
    PlanPlayFetch() : SteppedPlan(eNoPlan, "playFetch", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanPlayFetch(*this); }
    // Seconds of fetch after which a good grab may end the game.
    static constexpr int kSecondsBeforeItMayEnd = 15;
    // The exchanges of this game so far.
    static int Exchanges(const PlanToken& token) { return token.values[0]; }
    static bool KeepAway(const PlanToken& token) { return token.flags[0]; }

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};

class PlanPickUpSprite final : public SteppedPlan {
public:
    PlanPickUpSprite() : SteppedPlan(eNoPlan, "pickUpSprite", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanPickUpSprite(*this); }
    // Failed docks at the sprite (blend, bounce or pounce), and how many give it up: from where the walk ends a
    // refused dock is often refused again at once (a sprite at the foot of a wall).
    static constexpr int kMostDockFailures = 5;
    static int& DockFailures(PlanToken& token) { return token.values[1]; }

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};

class PlanPlayWithCapturedSprite final : public SteppedPlan {
public:
    PlanPlayWithCapturedSprite() : SteppedPlan(eNoPlan, "playWithCapturedSprite", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanPlayWithCapturedSprite(*this); }

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};

class PlanPushWithNose final : public SteppedPlan {
public:
    PlanPushWithNose() : SteppedPlan(eNoPlan, "pushWithNose", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanPushWithNose(*this); }
    static constexpr int kMostApproaches = 3;
    static constexpr int kMostNudges = 4;
    // The nudges so far (the goal sets it to 0).
    static int& Nudges(PlanToken& token) { return token.values[2]; }

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};
