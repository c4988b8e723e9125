// A cat keen on the mouse fetches a mouse toy, frees it from the case or the hand if it must, carries it to the
// mouse hole and waits there for a mouse; and a pet goes to mark its territory.
#pragma once
#include "Kovi/behaviour/engine/Goal.h"

// Target 1: the mouse toy.
class GoalLureMouse final : public Goal {
public:
    // How far the lure has come: nothing done yet, the toy in a container, the toy free, the toy carried.
    enum Stage { kNothingYet = 0, kInContainer = 1, kFree = 2, kCarried = 3 };
    // Only a cat whose trait 10 is above this lures.
    static constexpr int kLeastKeenness = 98;

    GoalLureMouse();
    Goal* Clone() const override { return new GoalLureMouse(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
    int Filter(CharacterSprite& pet, GoalSearchContext context, EventName event, int& priority,
               XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1, int& parameter2,
               int& parameter3) override;
    static int& StageOf(GoalToken& token);
};

class GoalMarkTerritory final : public Goal {
public:
    GoalMarkTerritory();
    Goal* Clone() const override { return new GoalMarkTerritory(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
    // While idling, with no target offered.
    int Filter(CharacterSprite& pet, GoalSearchContext context, EventName event, int& priority,
               XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1, int& parameter2,
               int& parameter3) override;
};
