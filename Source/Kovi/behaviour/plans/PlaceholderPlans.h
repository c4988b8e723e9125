// The plans not built yet. Each one, when run, reports the plan failed, so its goal decides what follows. A plan
// that gets built removes its row here and brings its own file.
#pragma once
#include "Kovi/behaviour/engine/Plan.h"

class PlaceholderPlan : public Plan {
public:
    using Plan::Plan;
    void Execute(CharacterSprite& pet, PlanToken& token) override;
};

// Number, class, name, id (the owner tag, or the plan's own number for the naughty and trick plans).
#define KOVI_PLACEHOLDER_PLANS(X) \

#define KOVI_DECLARE_PLACEHOLDER_PLAN(number, name, planName, id)                                                    \
    class name final : public PlaceholderPlan {                                                                      \
    public:                                                                                                          \
        name() : PlaceholderPlan(eNoPlan, planName, id) {}                                                           \
        Plan* Clone() const override { return new name(*this); }                                                     \
    };
KOVI_PLACEHOLDER_PLANS(KOVI_DECLARE_PLACEHOLDER_PLAN)
#undef KOVI_DECLARE_PLACEHOLDER_PLAN
