// Walking up to a sprite to find out what it is: watch it, stalk, pounce on and mouth it as the pet dares, and
// learn about it at the end, which lets the toy finders offer it from then on. The hand is followed, docked at
// and sniffed instead.
#pragma once
#include "Kovi/behaviour/engine/SteppedPlan.h"

class PlanInvestigateSprite final : public SteppedPlan {
public:
    PlanInvestigateSprite() : SteppedPlan(eNoPlan, "investigateSprite", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanInvestigateSprite(*this); }

    // A mouse not reached within this many seconds of walking or stalking is learnt about from afar.
    static constexpr int kMostMouseSeconds = 15;
    // The walk-and-watch round and the sniffing at the hand go back to their start with no count of their own:
    // after this many seconds the whole plan gives up and learns about the sprite from where it is.
    static constexpr int kMostSeconds = 30;

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};
