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
    X(62, StateSwatting, 62) \
    X(63, StateMayEndSwatting, 63) \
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
