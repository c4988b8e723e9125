// A cat walks to a spot well inside the play area, coughs up a hairball, sometimes looks at it, and grooms.
#pragma once
#include "Kovi/behaviour/engine/SteppedPlan.h"

class PlanHairball final : public SteppedPlan {
public:
    // How far inside each edge of the play area the spot lies.
    static constexpr int kEdgeMargin = 100;

    PlanHairball() : SteppedPlan(eNoPlan, "hairball", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanHairball(*this); }

protected:
    void Step(PetSprite& pet, PlanToken& token) override;
};
