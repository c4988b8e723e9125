// The nap itself: walk to the resting spot, jump on, lie down and sleep; give the spot up after 8 seconds in a
// step or 20 in all and nap where the pet stands; be upset when the spot is taken. The first int says where it
// begins: 0 the whole walk, 8 a nap in place, 36 one action in place (the second int).
#pragma once
#include "Kovi/behaviour/engine/SteppedPlan.h"

class PlanCatNap final : public SteppedPlan {
public:
    static constexpr int kMostStepSeconds = 8;
    static constexpr int kMostWalkSeconds = 19;

    PlanCatNap() : SteppedPlan(eNoPlan, "catNap", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanCatNap(*this); }

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};
