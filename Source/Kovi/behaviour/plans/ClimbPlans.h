// Climbing: walking below an edge of the play area and jumping up to climb it, and jumping up to the ceiling.
#pragma once
#include "Kovi/behaviour/engine/SteppedPlan.h"

// Parameter 1: 1 climbs the closest edge at once. Plan variables 8-11: the play area at the start; 19: the edge.
class PlanClimbWall final : public SteppedPlan {
public:
    PlanClimbWall() : SteppedPlan(eNoPlan, "climbWall", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanClimbWall(*this); }

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};

// Target: the plan's first target.
class PlanJumpToCeiling final : public SteppedPlan {
public:
    PlanJumpToCeiling() : SteppedPlan(eNoPlan, "jumpToCeiling", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanJumpToCeiling(*this); }

protected:
    void Step(PetSprite& pet, PlanToken& token) override;
};
