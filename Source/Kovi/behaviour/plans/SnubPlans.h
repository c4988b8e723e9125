// Snubbing (sniff, turn the nose up, walk off to a corner away from it; the finicky kind looks first), spraying
// another pet with a held toy, and the sprayed pet's reaction.
#pragma once
#include "Kovi/behaviour/engine/SteppedPlan.h"

class PlanSnubSprite final : public SteppedPlan {
public:
    PlanSnubSprite() : SteppedPlan(eNoPlan, "snubSprite", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanSnubSprite(*this); }

protected:
    void Step(PetSprite& pet, PlanToken& token) override;
};

class PlanSnubSpriteFinicky final : public SteppedPlan {
public:
    PlanSnubSpriteFinicky() : SteppedPlan(eNoPlan, "snubSpriteFinicky", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanSnubSpriteFinicky(*this); }

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};

class PlanSprayed final : public SteppedPlan {
public:
    PlanSprayed() : SteppedPlan(eNoPlan, "sprayed", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanSprayed(*this); }

protected:
    void Step(PetSprite& pet, PlanToken& token) override;
};

class PlanSpraySprite final : public SteppedPlan {
public:
    static constexpr int kMostDockSeconds = 11;
    PlanSpraySprite() : SteppedPlan(eNoPlan, "spraySprite", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanSpraySprite(*this); }

protected:
    void Step(PetSprite& pet, PlanToken& token) override;
};
