// Swatting a sprite for a while (goals use it to knock a toy out of the case) and asking the user for attention.
#pragma once
#include "Kovi/behaviour/engine/SteppedPlan.h"

class PlanSwatSprite final : public SteppedPlan {
public:
    PlanSwatSprite() : SteppedPlan(eNoPlan, "swatSprite", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanSwatSprite(*this); }
    // The swat's time limit in seconds, drawn when the plan starts.
    static int LimitSeconds(const PlanToken& token) { return token.variables[0]; }

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};

// Walk to the hand, sit beside it facing the user and ask, three times at most.
class PlanWantAttention final : public SteppedPlan {
public:
    PlanWantAttention() : SteppedPlan(eNoPlan, "wantAttention", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanWantAttention(*this); }
    static constexpr int kMostAsks = 3;

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};
