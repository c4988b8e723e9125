// Playing with a toy together: a tug of war with a dog or the hand, and two dogs tossing a toy to each other. Both
// first get the toy free and into the mouth, then hand over to the shared play plan.
#pragma once
#include "Kovi/behaviour/engine/Goal.h"

struct RelationshipRange;

class GoalTossSpriteWithPet final : public Goal {
public:
    GoalTossSpriteWithPet();
    Goal* Clone() const override { return new GoalTossSpriteWithPet(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
    int Filter(CharacterSprite& pet, GoalSearchContext context, EventName event, int& priority,
               XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1, int& parameter2,
               int& parameter3) override;
};

class GoalTugOnSprite final : public Goal {
public:
    // Restarts after the hand took the toy during a tug; the hand may take it every frame, so the goal ends at
    // some point.
    static constexpr int kMostRestarts = 4;

    GoalTugOnSprite();
    Goal* Clone() const override { return new GoalTugOnSprite(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
    int Filter(CharacterSprite& pet, GoalSearchContext context, EventName event, int& priority,
               XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1, int& parameter2,
               int& parameter3) override;
};

namespace tug {
// The relationships both play goals accept: a friend or better, with no adult rule.
RelationshipRange PlayRange();
// How the goal gets at the toy: knock it loose, get it, play.
enum Stage { kSwat = 0, kFetch = 1, kPlay = 2 };
} // namespace tug
