// Predation: a cat stalks a toy or a mouse and pounces on it; a dog takes a toy away from another dog that is
// chewing or tugging on it.
#pragma once
#include "Kovi/behaviour/engine/Goal.h"

class GoalStalkAttackSprite final : public Goal {
public:
    GoalStalkAttackSprite();
    Goal* Clone() const override { return new GoalStalkAttackSprite(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
    int Filter(CharacterSprite& pet, GoalSearchContext context, EventName event, int& priority,
               XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1, int& parameter2,
               int& parameter3) override;
};

class GoalStealToy final : public Goal {
public:
    // The weight of a steal the tug event asks for.
    static constexpr int kTugWeight = 10000;

    GoalStealToy();
    Goal* Clone() const override { return new GoalStealToy(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
    int Filter(CharacterSprite& pet, GoalSearchContext context, EventName event, int& priority,
               XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1, int& parameter2,
               int& parameter3) override;
};
