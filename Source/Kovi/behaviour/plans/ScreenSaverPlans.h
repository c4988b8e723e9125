// The screen saver's step machines: idling near the middle of the screen facing the user, and walking off screen
// to fetch a new prop and set it down in the middle, or carrying the prop off screen and handing it back.
#pragma once
#include "Kovi/behaviour/engine/SteppedPlan.h"

class PetSprite;

class PlanSSIdle final : public SteppedPlan {
public:
    // The two idle actions, one chosen at random.
    static constexpr int kIdleActions[2] = {505, 479};

    PlanSSIdle() : SteppedPlan(eNoPlan, "sSIdle", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanSSIdle(*this); }

protected:
    void Step(PetSprite& pet, PlanToken& token) override;
};

// Parameter 1: non-zero brings a new prop, 0 carries the first target (the prop) away.
class PlanSSBringProp final : public SteppedPlan {
public:
    static constexpr int kDropAction = 78;
    // Chance in a hundred that a pet gone off screen goes out to the backyard instead of fetching.
    static constexpr int kBackyardChance = 30;

    PlanSSBringProp() : SteppedPlan(eNoPlan, "sSBringProp", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanSSBringProp(*this); }

    // The pet's drawn rectangle lies wholly outside the screen.
    static bool IsOffScreen(PetSprite& pet);

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};
