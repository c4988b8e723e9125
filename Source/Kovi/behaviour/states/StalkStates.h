// The states in which a pet creeps up on a sprite and jumps on it, or leaps at a sprite held up in the air and
// hangs from it.
#pragma once
#include "Kovi/behaviour/engine/State.h"

#define KOVI_DECLARE_STALK_STATE(name, classID)                                                                     \
    class name final : public State {                                                                                \
    public:                                                                                                          \
        name() : State(classID, kDefaultOwnerTag) {}                                                                 \
        State* Clone() const override { return new name(*this); }                                                   \
        void Execute(CharacterSprite& pet, bool entering, bool leaving) override;                                    \
    };
KOVI_DECLARE_STALK_STATE(StatePreStalking, 30)
KOVI_DECLARE_STALK_STATE(StateCatStalking, 31)
KOVI_DECLARE_STALK_STATE(StatePouncing, 32)
KOVI_DECLARE_STALK_STATE(StateSnagPouncing, 33)
KOVI_DECLARE_STALK_STATE(StateSnagHanging, 34)
#undef KOVI_DECLARE_STALK_STATE
