// Two pets face to face take turns giving each other toys: the giver fetches a toy that has not changed hands
// in this exchange, brings it to the receiver's head and drops it; the receiver answers and either gives one
// back (the roles swap) or ends the exchange.
#pragma once
#include "Kovi/behaviour/engine/SteppedPlan.h"

// Partner: the plan's second target; parameter 1 is 0 for the pet that starts as receiver. The toy being given
// is the plan's first target.
class PlanGivingGifts final : public SteppedPlan {
public:
    // A toy that cannot be reached or handed over after this many tries is passed over for the next one.
    static constexpr int kMostTriesPerToy = 3;

    PlanGivingGifts() : SteppedPlan(eNoPlan, "givingGifts", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanGivingGifts(*this); }

    static int& SavedRotation(PlanToken& token) { return token.values[0]; }
    static int& GiftCount(PlanToken& token) { return token.values[1]; }
    static int& Tries(PlanToken& token) { return token.variables[2]; }
    // Toys before this place of the scene's list are passed over.
    static int& FirstToy(PlanToken& token) { return token.variables[3]; }
    static int& ChosenToy(PlanToken& token) { return token.variables[4]; }

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};
