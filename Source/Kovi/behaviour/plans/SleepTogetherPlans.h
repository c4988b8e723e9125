// Lying down to sleep beside a partner (the pet that starts it brings the partner along), a sleep-walking action
// or making room, and suckling from a toy the user holds out.
#pragma once
#include "Kovi/behaviour/engine/SteppedPlan.h"

class PlanSleepTogether final : public SteppedPlan {
public:
    PlanSleepTogether() : SteppedPlan(eNoPlan, "sleepTogether", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanSleepTogether(*this); }
    static constexpr int kSettleAction = 442, kSleepAction = 445, kDeepSleepAction = 446, kWakeAction = 455;
    static constexpr int kWatchAction = 27;
    static constexpr int kWalkSeconds = 20, kWaitSeconds = 30;
    // The partner's first step, and the step at which it lies down beside the leader.
    static constexpr int kPartnerStep = 10, kPartnerSettleStep = 13;
    static constexpr int kDockBall = 29;

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};

class PlanSleepWalk final : public SteppedPlan {
public:
    PlanSleepWalk() : SteppedPlan(eNoPlan, "sleepWalk", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanSleepWalk(*this); }

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};

class PlanSuckleSprite final : public SteppedPlan {
public:
    PlanSuckleSprite() : SteppedPlan(eNoPlan, "suckleSprite", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanSuckleSprite(*this); }
    static constexpr int kReach = 20;
    static constexpr int kFull = 95;

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};
