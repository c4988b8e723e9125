// Climbing into a basket and settling there: a basket in a box is swatted out first. The search offers it after
// an event when the pet sees a basket it likes; the cursor and the put-in-basket command queue it directly.
#pragma once
#include "Kovi/behaviour/engine/Goal.h"

class GoalInBasket final : public Goal {
public:
    enum Stage { kSwatOut = 0, kGetIn = 1 };

    GoalInBasket();
    Goal* Clone() const override { return new GoalInBasket(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
    int Filter(CharacterSprite& pet, GoalSearchContext context, EventName event, int& priority,
               XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1, int& parameter2,
               int& parameter3) override;

    static int& StageOf(GoalToken& token);
};

namespace basket {

constexpr int kPriority = 98;

} // namespace basket
