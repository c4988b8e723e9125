// The pet and the user's hand: acting neglected, showing affection to the hand, a cat's moment of its own,
// bringing a toy back in shame and carrying one thing to another.
#pragma once
#include "Kovi/behaviour/engine/SteppedPlan.h"

// The hand is the plan's first target.
class PlanActNeglected final : public SteppedPlan {
public:
    // Facing the user this closely already, the pet skips turning round.
    static constexpr int kFacingUser = 96;

    PlanActNeglected() : SteppedPlan(eNoPlan, "actNeglected", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanActNeglected(*this); }

protected:
    void Step(PetSprite& pet, PlanToken& token) override;
};

// Walk to the hand, nuzzle it, play for it; a hand that moves away gets the closing action.
class PlanAffectionToCursor final : public SteppedPlan {
public:
    static constexpr int kMostSeconds = 31;
    // Nuzzles that fail are tried again while the step is young, but no more often than this.
    static constexpr int kMostDockRetries = 5;
    static constexpr int kRetrySeconds = 11;
    static constexpr int kMostPlays = 2;

    PlanAffectionToCursor() : SteppedPlan(eNoPlan, "affectionToCursor", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanAffectionToCursor(*this); }

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};

class PlanCatMoment final : public SteppedPlan {
public:
    PlanCatMoment() : SteppedPlan(eNoPlan, "catMoment", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanCatMoment(*this); }

protected:
    void Step(PetSprite& pet, PlanToken& token) override;
};

// The toy, held by the pet, is the plan's first target: walk to the hand, drop it, look ashamed.
class PlanBringToyInShame final : public SteppedPlan {
public:
    PlanBringToyInShame() : SteppedPlan(eNoPlan, "bringToyInShame", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanBringToyInShame(*this); }

protected:
    void Step(PetSprite& pet, PlanToken& token) override;
};

// The object is the first target, where it goes the second; parameter 1 of 0 keeps watching the place.
class PlanBringSpriteToSprite final : public SteppedPlan {
public:
    PlanBringSpriteToSprite() : SteppedPlan(eNoPlan, "bringSpriteToSprite", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanBringSpriteToSprite(*this); }

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};
