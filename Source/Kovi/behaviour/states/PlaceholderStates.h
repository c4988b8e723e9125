// The states not built yet. Each one, on its first frame, traces, sends the pet back to state 0 with goal
// processing on and reports the plan step failed, so no pet is left stuck in it. A state that gets built removes
// its row here and brings its own file.
#pragma once
#include "Kovi/behaviour/engine/State.h"

class PlaceholderState : public State {
public:
    using State::State;
    void Execute(CharacterSprite& pet, bool entering, bool leaving) override;
};

// Number, class, class id.
#define KOVI_PLACEHOLDER_STATES(X) \
    X(17, StateDroppedInBasket, 17) \
    X(30, StatePreStalking, 30) \
    X(31, StateCatStalking, 31) \
    X(32, StatePouncing, 32) \
    X(33, StateSnagPouncing, 33) \
    X(34, StateSnagHanging, 34) \
    X(39, StateJumpIntoBasket, 39) \
    X(40, StatePeekFromBasket, 40) \
    X(41, StateEndPeekFromBasket, 41) \
    X(42, StateJumpOutOfBasket, 42) \
    X(50, StateCatJumpToCeiling, 50) \
    X(62, StateSwatting, 62) \
    X(63, StateMayEndSwatting, 63) \
    X(64, StateSprayed, 64) \
    X(65, StatePotatoBug, 65) \
    X(66, StatePainted, 66) \
    X(67, StateSucklingStand, 67) \
    X(68, StateSucklingOnBack, 68)

#define KOVI_DECLARE_PLACEHOLDER_STATE(number, name, classID)                                                        \
    class name final : public PlaceholderState {                                                                     \
    public:                                                                                                          \
        name() : PlaceholderState(classID, kDefaultOwnerTag) {}                                                      \
        State* Clone() const override { return new name(*this); }                                                   \
    };
KOVI_PLACEHOLDER_STATES(KOVI_DECLARE_PLACEHOLDER_STATE)
#undef KOVI_DECLARE_PLACEHOLDER_STATE
