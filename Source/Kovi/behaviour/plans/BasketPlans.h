// Getting into a basket: wait while somebody holds it, walk up above it, look at it and jump in (or, already in
// it, settle), then close. A basket that ends up in a box fails the plan.
#pragma once
#include "Kovi/behaviour/engine/SteppedPlan.h"
#include "Kovi/behaviour/plans/StepFrames.h"

class PlanInBasket final : public SteppedPlan {
public:
    PlanInBasket() : SteppedPlan(eNoPlan, "inBasket", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanInBasket(*this); }

    // How long the pet keeps waiting for a held basket to be let go.
    static constexpr int kMostHeldSeconds = 10;
    // The walk aims this far above the basket, so the pet comes to it from behind and jumps in.
    static constexpr int kAboveBasket = 200;
    // The first parameter that makes the pet stay in the basket.
    static constexpr int kStay = 1;

    // Set at the start when the pet was in this basket already.
    static bool& AlreadyInBasket(PlanToken& token) { return token.flags[0]; }
    // The wait for a held basket is timed in frames from its start.
    static stepframes::Clock StepClockOf(PlanToken& token) { return {token.variables[0], token.variables[1]}; }

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};
