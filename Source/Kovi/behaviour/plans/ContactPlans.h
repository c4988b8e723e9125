// Short contact and reaction step machines: nipping another pet, answering a nudge, turning side-on to be
// painted, curling up and rolling, and the empty plan after mating.
#pragma once
#include "Kovi/behaviour/engine/SteppedPlan.h"

// Partner: the plan's second target; parameter 1 non-zero for the pet that nips, 0 for the one nipped.
class PlanNipAtPet final : public SteppedPlan {
public:
    PlanNipAtPet() : SteppedPlan(eNoPlan, "nipAtPet", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanNipAtPet(*this); }

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};

// The nudger: the plan's second target.
class PlanNudged final : public SteppedPlan {
public:
    PlanNudged() : SteppedPlan(eNoPlan, "nudged", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanNudged(*this); }
    // The reaction to a nudger whose heading differs from the pet's by d (256 steps to the circle).
    static int ReactionFor(int d);

protected:
    void Step(PetSprite& pet, PlanToken& token) override;
};

// The painter: the plan's first target.
class PlanPainted final : public SteppedPlan {
public:
    // A turn that keeps failing is retried while the step is younger than this, and at most kMostTurnRetries
    // times (a retry in the same tick gains no time).
    static constexpr int kMostTurnSeconds = 11;
    static constexpr int kMostTurnRetries = 5;

    PlanPainted() : SteppedPlan(eNoPlan, "painted", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanPainted(*this); }

protected:
    void Step(PetSprite& pet, PlanToken& token) override;
};

class PlanPotatoBug final : public SteppedPlan {
public:
    // Of 100 draws, how many skip the roll and uncurl.
    static constexpr int kSkipRollChance = 20;

    PlanPotatoBug() : SteppedPlan(eNoPlan, "potatoBug", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanPotatoBug(*this); }

protected:
    void Step(PetSprite& pet, PlanToken& token) override;
};

// No steps of its own.
class PlanPostMating final : public Plan {
public:
    PlanPostMating() : Plan(eNoPlan, "postMating", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanPostMating(*this); }
};
