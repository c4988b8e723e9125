// The plans that play one action, look over the toys or mope for company, and the lean-on-ledge plan that has no
// steps.
#pragma once
#include "Kovi/behaviour/engine/SteppedPlan.h"

// No steps: started, it fails at once (the base plan's answer), so its goal decides what follows.
class PlanLeanOnLedge final : public Plan {
public:
    PlanLeanOnLedge() : Plan(eNoPlan, "leanOnLedge", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanLeanOnLedge(*this); }
};

// Mopes, facing the front, until the user moves the hand or another pet is found, then greets that one and hands
// it to the goal as its first target. Gives up by chance after the third mope.
class PlanLonely final : public SteppedPlan {
public:
    PlanLonely() : SteppedPlan(eNoPlan, "lonely", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanLonely(*this); }

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};

class PlanLookAroundAtToys final : public SteppedPlan {
public:
    PlanLookAroundAtToys() : SteppedPlan(eNoPlan, "lookAroundAtToys", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanLookAroundAtToys(*this); }

protected:
    void Step(PetSprite& pet, PlanToken& token) override;
};

// Plan parameters: 1 the action (a species-neutral action below 100000, else the species' own), 2 the action's
// flag, 3 when 1 the pet makes room around itself first.
class PlanMetascript final : public SteppedPlan {
public:
    static constexpr int kFirstSpeciesAction = 100000;

    PlanMetascript() : SteppedPlan(eNoPlan, "metascript", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanMetascript(*this); }

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};
