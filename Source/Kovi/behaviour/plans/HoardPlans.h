// Carrying a toy to the hoard point and dropping it there; hiding behind the carrying case and peeking out at a
// sprite for a while.
#pragma once
#include "Kovi/behaviour/engine/SteppedPlan.h"

// The toy, already in the pet's mouth: the plan's first target.
class PlanHoardSprites final : public SteppedPlan {
public:
    PlanHoardSprites() : SteppedPlan(eNoPlan, "hoardSprites", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanHoardSprites(*this); }

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};

// The sprite watched from behind the case: the plan's first target; parameter 1 is 1 for a dog that first runs
// wide of it.
class PlanHideBehindSprite final : public SteppedPlan {
public:
    static constexpr int kLeastHidingSeconds = 15;
    static constexpr int kMostHidingSeconds = 30;
    // Beyond these the case is out of the pet's reach and it gives up: walks back behind it, and seconds on
    // one walk there.
    static constexpr int kMostWalksBack = 5;
    static constexpr int kMostWalkSeconds = 10;

    PlanHideBehindSprite() : SteppedPlan(eNoPlan, "hideBehindSprite", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanHideBehindSprite(*this); }

    static int& HidingSeconds(PlanToken& token) { return token.values[0]; }
    static int& WatchAction(PlanToken& token) { return token.values[1]; }
    static int& WalksBack(PlanToken& token) { return token.values[2]; }

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};
