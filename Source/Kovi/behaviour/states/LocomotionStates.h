// The walk: StateLocomote settles what the pet walks to and looks at and hands over, once the running action
// ends, to StatePerformLocomote, which steps the pet towards its target and reports arrival to its plan.
#pragma once
#include "Kovi/behaviour/engine/State.h"

#define KOVI_DECLARE_LOCOMOTION_STATE(name, classID)                                                               \
    class name final : public State {                                                                                \
    public:                                                                                                          \
        name() : State(classID, kDefaultOwnerTag) {}                                                                 \
        State* Clone() const override { return new name(*this); }                                                   \
        void Execute(CharacterSprite& pet, bool entering, bool leaving) override;                                    \
    };
KOVI_DECLARE_LOCOMOTION_STATE(StateLocomote, 25003)
KOVI_DECLARE_LOCOMOTION_STATE(StatePerformLocomote, 25004)
#undef KOVI_DECLARE_LOCOMOTION_STATE
