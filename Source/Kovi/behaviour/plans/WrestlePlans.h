// The wrestle itself: once the two pets face each other the starter invites the partner and becomes the
// wrestler, the partner the wrestlee; the bout runs in the wrestling states and the plan reports its end.
#pragma once
#include "Kovi/behaviour/engine/SteppedPlan.h"

// Partner: the plan's second target; parameter 1 is 1 for the starting pet, 0 for the answering one.
class PlanWrestlePet final : public SteppedPlan {
public:
    PlanWrestlePet() : SteppedPlan(eNoPlan, "wrestlePet", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanWrestlePet(*this); }

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};
