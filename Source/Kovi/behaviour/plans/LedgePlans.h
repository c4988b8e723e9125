// Up on a ledge: jump onto it (unless already there) and stay while the ledge behaviour plays (drinking at the
// sink, the gravity game, looking about), and the drink at the sink itself.
#pragma once
#include "Kovi/behaviour/engine/SteppedPlan.h"

class Ledge;

class PlanBeOnLedge final : public SteppedPlan {
public:
    PlanBeOnLedge() : SteppedPlan(eNoPlan, "beOnLedge", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanBeOnLedge(*this); }
    // A stay on the ledge that has not ended by then is over as far as the plan goes.
    static constexpr int kMostSecondsOnLedge = 60;
    // The ledge this plan uses: the second target's, else the one under the goal's first target, else the
    // nearest that allows pets; null when there is none.
    static Ledge* ChooseLedge(PetSprite& pet, const PlanToken& token);

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};

class PlanSinkDrink final : public SteppedPlan {
public:
    PlanSinkDrink() : SteppedPlan(eNoPlan, "sinkDrink", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanSinkDrink(*this); }
    static constexpr int kDrinkAction = 1632, kFinishAction = 329;

protected:
    void Step(PetSprite& pet, PlanToken& token) override;
};
