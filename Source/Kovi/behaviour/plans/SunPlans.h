// Lying in the sun (walk to a random point of a sunny patch of the room, lie down and rest) and watching the
// clouds (walk to a spot near the middle of the screen just below the horizon and gaze up).
#pragma once
#include "Kovi/behaviour/engine/SteppedPlan.h"

// Plan variables: 0-3 the sunny rectangle chosen (left, top, right, bottom), 4-5 the point walked to.
class PlanSunYourself final : public SteppedPlan {
public:
    PlanSunYourself() : SteppedPlan(eNoPlan, "sunYourself", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanSunYourself(*this); }

protected:
    void Step(PetSprite& pet, PlanToken& token) override;
};

// Plan variables: 4-5 the point walked to.
class PlanWatchClouds final : public SteppedPlan {
public:
    // How far either side of the middle of the screen the spot may lie, and how far below the horizon.
    static constexpr int kSpread = 200;
    static constexpr int kBelowHorizon = 30;

    PlanWatchClouds() : SteppedPlan(eNoPlan, "watchClouds", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanWatchClouds(*this); }

protected:
    void Step(PetSprite& pet, PlanToken& token) override;
};
