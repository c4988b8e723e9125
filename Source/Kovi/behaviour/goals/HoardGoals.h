// Hoarding: a pet carries toy after toy to its hoard point; a cat sometimes stays to guard the hoard.
#pragma once
#include "Kovi/behaviour/engine/Goal.h"

class GoalHoardSprites final : public Goal {
public:
    // Of 100 rolls, how many after a carried toy turn a cat to guarding; how many guard passes end the goal.
    static constexpr int kGuardChance = 25;
    static constexpr int kStopGuardingAbove = 89;

    GoalHoardSprites();
    Goal* Clone() const override { return new GoalHoardSprites(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
    // Proposed by the pet's personality only, never towards a given target, and not in the screen saver.
    int Filter(CharacterSprite& pet, GoalSearchContext context, EventName event, int& priority,
               XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1, int& parameter2,
               int& parameter3) override;
    // 0 choose a toy, 1 free it, 2 get hold of it, 3 carry it to the hoard, 4 guard the hoard.
    static int& StageOf(GoalToken& token);
};
