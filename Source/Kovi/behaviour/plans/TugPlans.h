// The play of two at one toy: a tug of war with the hand or another dog, and one throw of a toy between two dogs
// (the thrower waits until the catcher stands where the toy will land).
#pragma once
#include "Kovi/behaviour/engine/SteppedPlan.h"

class PlanTossSpriteWithPet final : public SteppedPlan {
public:
    PlanTossSpriteWithPet() : SteppedPlan(eNoPlan, "tossSpriteWithPet", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanTossSpriteWithPet(*this); }
    static constexpr int kCatchStep = 13;
    // A turn or dock that fails over and over within one second gains no time: this many retries, then failure.
    static constexpr int kMostRetries = 5;
    static constexpr int kRetrySeconds = 11;
    // The thrower watches for the catcher to take its place this long; a catcher that never gets there (its walk
    // or dock going on and on) would keep it waiting for good.
    static constexpr int kMostWaitSeconds = 30;

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};

class PlanTugOnSprite final : public SteppedPlan {
public:
    PlanTugOnSprite() : SteppedPlan(eNoPlan, "tugOnSprite", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanTugOnSprite(*this); }
    // Nearer than this to the mouth, the hand's toy is tugged.
    static constexpr int kTugReach = 20;
    // Watched waits for the invited dog before the invitation is given up.
    static constexpr int kMostWaits = 5;

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};

namespace tug {
// How far the toy's mouth end is from the pet's mouth; a toy not built of balls is never near.
int ToyDistanceFromMouth(VrelSprite* toy, PetSprite& pet);
} // namespace tug
