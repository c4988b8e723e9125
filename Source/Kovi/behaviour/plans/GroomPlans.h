// Short scripted plans: grooming a caught sprite and picking it up again, and guarding the pet's hoard.
#pragma once
#include "Kovi/behaviour/engine/SteppedPlan.h"

// The caught sprite is the plan's second target.
class PlanGroomCapturedSprite final : public SteppedPlan {
public:
    PlanGroomCapturedSprite() : SteppedPlan(eNoPlan, "groomCapturedSprite", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanGroomCapturedSprite(*this); }

protected:
    void Step(PetSprite& pet, PlanToken& token) override;
};

// Walks to the hoard and plays the guarding action once or twice.
class PlanGuardSprites final : public SteppedPlan {
public:
    PlanGuardSprites() : SteppedPlan(eNoPlan, "guardSprites", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanGuardSprites(*this); }

protected:
    void Step(PetSprite& pet, PlanToken& token) override;
};
