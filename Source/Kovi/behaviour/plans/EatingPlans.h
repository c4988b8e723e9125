// Eating from a bowl (walk up, dock the mouth at the rim, eat or drink, maybe beg for more) and eating a catch.
// Both note the meal in the pet's veterinary history.
#pragma once
#include "Kovi/behaviour/engine/SteppedPlan.h"

#include <cstdint>

class PlanEatDrinkFromBowl final : public SteppedPlan {
public:
    static constexpr uint32_t kFedCode = 0x42464544;    // 'BFED'
    static constexpr int kMostApproachSeconds = 30;
    static constexpr int kMostBegSeconds = 10;

    PlanEatDrinkFromBowl() : SteppedPlan(eNoPlan, "eatDrinkFromBowl", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanEatDrinkFromBowl(*this); }

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};

class PlanEatCapturedSprite final : public SteppedPlan {
public:
    static constexpr uint32_t kCatchCode = 0x54524541; // 'TREA'

    PlanEatCapturedSprite() : SteppedPlan(eNoPlan, "eatCapturedSprite", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanEatCapturedSprite(*this); }

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};
