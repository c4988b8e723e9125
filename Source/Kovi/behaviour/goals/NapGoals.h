// A cat's nap: an action in place, then a search for somewhere to sleep in a fixed order (a basket for a young
// pet, a sleep toy it picks up, a resting spot, the same on the case's shelf, which it swats at first) and a nap
// on the spot when nothing is found. Each stage starts one plan; the plan's success picks the next stage.
#pragma once
#include "Kovi/behaviour/engine/Goal.h"


class GoalToken;
class PetSprite;
class VrelSprite;

class GoalCatNap final : public Goal {
public:
    enum Stage {
        kInPlace = 0, kBasketOrToy = 1, kShelfToy = 2, kSpot = 3, kShelfSpot = 4, kOnTheSpot = 5, kClosing = 6,
        kBasket = 7, kShelfBasket = 8
    };
    static constexpr int kNapAction = 443;
    static constexpr int kClosingAction = 455;

    GoalCatNap();
    Goal* Clone() const override { return new GoalCatNap(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
    int Filter(CharacterSprite& pet, GoalSearchContext context, EventName event, int& priority,
               XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1, int& parameter2,
               int& parameter3) override;

    static int& StageOf(GoalToken& token);
    // The stage after a plan at this stage succeeded; -1 when the goal ends.
    static int NextStage(int stage);
};
