// Showing a feeling toward a sprite (eyes, a turn, an action, and perhaps a follow-up goal for the goal to
// queue); and the fierce show of two young pets around a toy.
#pragma once
#include "Kovi/behaviour/engine/SteppedPlan.h"

// Parameters: the action, 0 for no turn, the eyes (1 mean, 0 sad). First target: the sprite the feeling is about.
class PlanEmotional final : public SteppedPlan {
public:
    // A turn that keeps failing is tried again this often, and never past this many seconds.
    static constexpr int kMostTurnTries = 5;
    static constexpr int kMostTurnSeconds = 11;
    // Actions whose showing can lead on to another goal.
    static constexpr int kAngryAction = 497;
    static constexpr int kShameAction = 500;

    PlanEmotional() : SteppedPlan(eNoPlan, "emotional", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanEmotional(*this); }

    static int& TurnTries(PlanToken& token) { return token.values[0]; }

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};

// Parameter 1: 1 for the pet that starts (first target the toy, second its partner), any other value for the
// partner (second target the pet that started).
class PlanFierceInfant final : public SteppedPlan {
public:
    static constexpr int kMostWaitSeconds = 16;

    PlanFierceInfant() : SteppedPlan(eNoPlan, "fierceInfant", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanFierceInfant(*this); }

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};
