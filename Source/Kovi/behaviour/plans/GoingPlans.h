// The plans that move a pet over the scene: follow a sprite for a while, walk up to a sprite (and turn or dock
// beside it), walk to open ground near the middle, walk to a point and look at the user, go out through the pet
// door; and one with no steps.
#pragma once
#include "Kovi/behaviour/engine/SteppedPlan.h"

class PetSprite;

// A candidate at the adoption counter waits on the stage while the user names it: it neither sets off for the
// pet door nor walks on to it while a modal box is up.
bool WaitsToBeNamed(PetSprite& pet);

class PlanEnterPetDoor final : public SteppedPlan {
public:
    PlanEnterPetDoor() : SteppedPlan(eNoPlan, "enterPetDoor", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanEnterPetDoor(*this); }

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};

// No steps: it fails through the base, so whatever runs it goes on.
class PlanExploreOceanWaves final : public Plan {
public:
    PlanExploreOceanWaves() : Plan(eNoPlan, "exploreOceanWaves", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanExploreOceanWaves(*this); }
};

class PlanFollowSprite final : public SteppedPlan {
public:
    PlanFollowSprite() : SteppedPlan(eNoPlan, "followSprite", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanFollowSprite(*this); }
    // The follow time in seconds, drawn when the plan starts.
    static int FollowSeconds(const PlanToken& token) { return token.variables[0]; }

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};

class PlanGoToOpenArea final : public SteppedPlan {
public:
    PlanGoToOpenArea() : SteppedPlan(eNoPlan, "goToOpenArea", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanGoToOpenArea(*this); }

protected:
    void Step(PetSprite& pet, PlanToken& token) override;
};

class PlanGoToOpenFullscreenArea final : public SteppedPlan {
public:
    PlanGoToOpenFullscreenArea() : SteppedPlan(eNoPlan, "goToOpenFullscreenArea", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanGoToOpenFullscreenArea(*this); }

protected:
    void Step(PetSprite& pet, PlanToken& token) override;
};

// param1: 1 walk up, -3 walk up and turn, -4 walk up and dock beside; param2: the stop distance.
class PlanGoToSprite final : public SteppedPlan {
public:
    PlanGoToSprite() : SteppedPlan(eNoPlan, "goToSprite", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanGoToSprite(*this); }

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};
