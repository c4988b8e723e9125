// A parent tends (nuzzles) or grooms the young pet it is paired with, when it has nothing else to do.
#pragma once
#include "Kovi/behaviour/engine/Goal.h"

#define KOVI_MOTHERING_GOAL_CLASS(Name)                                                                            \
    class Name final : public Goal {                                                                               \
    public:                                                                                                        \
        Name();                                                                                                    \
        Goal* Clone() const override { return new Name(*this); }                                                   \
        void Execute(CharacterSprite& pet, GoalToken& token) override;                                             \
        int Filter(CharacterSprite& pet, GoalSearchContext context, EventName event, int& priority,                \
                   XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1,              \
                   int& parameter2, int& parameter3) override;                                                     \
    };

KOVI_MOTHERING_GOAL_CLASS(GoalMothering)
KOVI_MOTHERING_GOAL_CLASS(GoalMotheringGroom)
#undef KOVI_MOTHERING_GOAL_CLASS

namespace mothering {

constexpr int kTendAction = 432;
constexpr int kGroomAction = 433;
// Where the parent docks: beside the young pet's flank; any other value docks at its nose.
constexpr int kBesideFlank = -2;
constexpr int kPriority = 98;
constexpr int kWeight = 100;

} // namespace mothering
