// Sniffing step machines: two pets meeting nose to nose (the one that starts gives its partner the sniff-pet goal
// and walks up; the partner waits to be contacted), and a pet sniffing a toy or a spot of the room, sometimes
// following the toy about afterwards.
#pragma once
#include "Kovi/behaviour/engine/SteppedPlan.h"

// Partner: the plan's second target; parameter 1 non-zero for the pet that starts the sniffing.
class PlanSniffPet final : public SteppedPlan {
public:
    // An approach that has not met the partner by then is given up.
    static constexpr int kMostApproachSeconds = 16;
    // Noses at least this far apart after a failed dock make the pet bounce up to the partner instead.
    static constexpr int kNoseContactDistance = 50;

    PlanSniffPet() : SteppedPlan(eNoPlan, "sniffPet", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanSniffPet(*this); }

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};

// Target: the plan's first target (a toy, or the pet's spot marker at a sniffing spot).
class PlanSniffSprite final : public SteppedPlan {
public:
    // The follow-about walk keeps going at least until the plan is this old.
    static constexpr int kLeastFollowSeconds = 15;

    PlanSniffSprite() : SteppedPlan(eNoPlan, "sniffSprite", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanSniffSprite(*this); }

protected:
    void Step(PetSprite& pet, PlanToken& token) override;
};
