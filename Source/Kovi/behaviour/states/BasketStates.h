// The states in which a pet jumps or is dropped into a basket, peeks out over its rim, ducks back in and jumps
// out again.
#pragma once
#include "Kovi/behaviour/engine/State.h"

#define KOVI_DECLARE_BASKET_STATE(name, classID)                                                                    \
    class name final : public State {                                                                                \
    public:                                                                                                          \
        name() : State(classID, kDefaultOwnerTag) {}                                                                 \
        State* Clone() const override { return new name(*this); }                                                   \
        void Execute(CharacterSprite& pet, bool entering, bool leaving) override;                                    \
    };
KOVI_DECLARE_BASKET_STATE(StateDroppedInBasket, 17)
KOVI_DECLARE_BASKET_STATE(StateJumpIntoBasket, 39)
KOVI_DECLARE_BASKET_STATE(StatePeekFromBasket, 40)
KOVI_DECLARE_BASKET_STATE(StateEndPeekFromBasket, 41)
KOVI_DECLARE_BASKET_STATE(StateJumpOutOfBasket, 42)
#undef KOVI_DECLARE_BASKET_STATE
