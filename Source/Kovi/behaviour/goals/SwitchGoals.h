// Toy switching: a playful dog takes a toy it does not care for, carries it off the screen and comes back with a
// stick or a bone. The goal picks the toy and gets it into the dog's mouth first.
#pragma once
#include "Kovi/behaviour/engine/Goal.h"

class GoalToken;

class GoalSwitchSprite final : public Goal {
public:
    // The stages kept in the token.
    enum Stage { kSwat = 1, kFetch = 2, kSwitch = 3 };
    // A toy the dog thinks less of than this is swapped.
    static constexpr int kDislikedBelow = 40;
    // Only a dog this playful (its trait 10) swaps toys.
    static constexpr int kLeastPlayfulness = 95;

    GoalSwitchSprite();
    Goal* Clone() const override { return new GoalSwitchSprite(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
    // From the personality search, outside the screen saver, for a playful dog: the first toy in the room (and
    // at times in the carrying case) that it knows and dislikes.
    int Filter(CharacterSprite& pet, GoalSearchContext context, EventName event, int& priority,
               XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1, int& parameter2,
               int& parameter3) override;

    static int& StageOf(GoalToken& token);
};
