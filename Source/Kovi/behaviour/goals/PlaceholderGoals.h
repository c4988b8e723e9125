// The goals not built yet. Each one, when run, finishes at once (status 5), and its filter keeps the base's 0, so
// the goal search never proposes it. A goal that gets built removes its row here and brings its own file.
#pragma once
#include "Kovi/behaviour/engine/Goal.h"

class PlaceholderGoal : public Goal {
public:
    using Goal::Goal;
    void Execute(CharacterSprite& pet, GoalToken& token) override;
};

// Number, class, class id, name, the flags its class constructor sets (Goal::FlagBits). GoalDefendMe (20022,
// "defendMe") is made but never registered.
#define KOVI_PLACEHOLDER_GOALS(X) \

#define KOVI_DECLARE_PLACEHOLDER_GOAL(number, name, classID, goalName, flags)                                        \
    class name final : public PlaceholderGoal {                                                                      \
    public:                                                                                                          \
        name() : PlaceholderGoal(classID, goalName, true, kDefaultOwnerTag) { SetFlagMask(flags); }                  \
        Goal* Clone() const override { return new name(*this); }                                                     \
    };
KOVI_PLACEHOLDER_GOALS(KOVI_DECLARE_PLACEHOLDER_GOAL)
KOVI_DECLARE_PLACEHOLDER_GOAL(-1, GoalDefendMe, 20022, "defendMe", Goal::kKeep | Goal::kAllowNewborn)
#undef KOVI_DECLARE_PLACEHOLDER_GOAL
