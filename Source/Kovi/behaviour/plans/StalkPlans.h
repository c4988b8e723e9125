// The predator's plans: stalk a toy or a mouse, pounce and play with the catch; snag a toy the user dangles; take
// a toy out of another pet's mouth.
#pragma once
#include "Kovi/behaviour/engine/SteppedPlan.h"

class PlanStalkAttackSprite final : public SteppedPlan {
public:
    // A creep that has not brought the pet within pounce reach by then is given up: prey that keeps moving off,
    // or stays outside the play area, never comes within it.
    static constexpr int kMostStalkSeconds = 30;

    PlanStalkAttackSprite() : SteppedPlan(eNoPlan, "stalkAttackSprite", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanStalkAttackSprite(*this); }

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};

class PlanSnagHangFromSprite final : public SteppedPlan {
public:
    PlanSnagHangFromSprite() : SteppedPlan(eNoPlan, "snagHangFromSprite", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanSnagHangFromSprite(*this); }

protected:
    void Step(PetSprite& pet, PlanToken& token) override;
};

class PlanStealToy final : public SteppedPlan {
public:
    // Docks at the holder that may fail before the theft is given up.
    static constexpr int kMostDocks = 5;

    PlanStealToy() : SteppedPlan(eNoPlan, "stealToy", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanStealToy(*this); }

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};
