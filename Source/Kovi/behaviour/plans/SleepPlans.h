// Sleeping on a bed (walk there, jump on, lie down, sleep; wait and jump off when the bed is taken) and putting a
// newborn to bed, which the carrier and the newborn run at once, each following the other's step.
#pragma once
#include "Kovi/behaviour/engine/SteppedPlan.h"

class PlanSleepOnSprite final : public SteppedPlan {
public:
    static constexpr int kMostWaitSeconds = 11;
    static constexpr int kLieDownAction = 441;
    static constexpr int kJumpOffAction = 510;
    // Failed jumps onto the bed before the plan gives up.
    static constexpr int kMostFailedDocks = 5;

    PlanSleepOnSprite() : SteppedPlan(eNoPlan, "sleepOnSprite", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanSleepOnSprite(*this); }

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};

class PlanPutToBed final : public SteppedPlan {
public:
    static constexpr int kMostCarrySeconds = 20;
    static constexpr int kMostJumpSeconds = 15;
    static constexpr int kMostNewbornWaitSeconds = 10;

    PlanPutToBed() : SteppedPlan(eNoPlan, "putToBed", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanPutToBed(*this); }

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};
