// Mounting: a pet walks up to a partner, waits for it to stand for contact, docks and mounts it, while the
// partner lets itself be contacted and answers; or a pet walks below a tall object and plays the mounting action
// against it.
#pragma once
#include "Kovi/behaviour/engine/SteppedPlan.h"

// First target: the partner pet or the object. Parameter 1: 0 for the partner being mounted.
class PlanMountSprite final : public SteppedPlan {
public:
    static constexpr int kMostWaits = 4;
    static constexpr int kMostDockFailures = 3;
    static constexpr int kMostApproachSeconds = 10;
    static constexpr int kMostDockSeconds = 11;
    // How far the object may move on any side before the pet gives up on it.
    static constexpr int kObjectMargin = 15;

    PlanMountSprite() : SteppedPlan(eNoPlan, "mountSprite", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanMountSprite(*this); }

    static int& Waits(PlanToken& token) { return token.values[0]; }
    // Failed contact docks: counted apart from the waits, which each approach starts afresh.
    static int& DockFailures(PlanToken& token) { return token.values[1]; }
    static int& ApproachStart(PlanToken& token) { return token.values[2]; }

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};
