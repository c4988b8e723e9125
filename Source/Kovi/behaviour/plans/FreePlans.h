// The fit of madness step machines: dashes to random points of the floor, and knocking toys off the shelf of
// the carrying case.
#pragma once
#include "Kovi/behaviour/engine/SteppedPlan.h"

// Plan variables: 0 the dashes left.
class PlanInsanity final : public SteppedPlan {
public:
    static constexpr int kWildAction = 476;
    static constexpr int kFewestDashes = 4;
    static constexpr int kMostDashes = 8;
    // A dash that has not arrived by then is over.
    static constexpr int kDashSeconds = 5;
    static constexpr int kDashGait = 2;

    PlanInsanity() : SteppedPlan(eNoPlan, "insanity", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanInsanity(*this); }

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};

// Plan variables: 0 the knocks left.
class PlanBounceOffShelf final : public SteppedPlan {
public:
    static constexpr int kFewestKnocks = 2;
    static constexpr int kMostKnocks = 4;

    PlanBounceOffShelf() : SteppedPlan(eNoPlan, "bounceOffShelf", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanBounceOffShelf(*this); }

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};
