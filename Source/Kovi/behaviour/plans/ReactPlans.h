// The pet's short reaction to a sound: eyes wide, an ear cocked toward the user; a pet turned well away first
// looks round and turns to the front with a little bounce, or starts.
#pragma once
#include "Kovi/behaviour/engine/SteppedPlan.h"

// Parameter 1: the ear reaction's action.
class PlanReactToSound final : public SteppedPlan {
public:
    // Turned further than this either way counts as turned away.
    static constexpr int kTurnedAway = 95;
    // Of 100 draws, how many look round first when turned away, and how many of those bounce rather than start.
    static constexpr int kLookRoundChance = 70;
    static constexpr int kBounceChance = 50;
    static constexpr int kStartleAction = 35;

    PlanReactToSound() : SteppedPlan(eNoPlan, "reactToSound", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanReactToSound(*this); }

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};
