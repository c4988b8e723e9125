// Three short states: getting clear of another pet after a landing, a cat's idle moment of gazing about, and
// looking from toy to toy.
#pragma once
#include "Kovi/behaviour/engine/State.h"

#define KOVI_DECLARE_SPACE_STATE(name, classID)                                                                     \
    class name final : public State {                                                                                \
    public:                                                                                                          \
        name() : State(classID, kDefaultOwnerTag) {}                                                                 \
        State* Clone() const override { return new name(*this); }                                                   \
        void Execute(CharacterSprite& pet, bool entering, bool leaving) override;                                    \
    };
KOVI_DECLARE_SPACE_STATE(StateGimmeSpace, 11)
KOVI_DECLARE_SPACE_STATE(StateLookAroundAtToys, 35)
KOVI_DECLARE_SPACE_STATE(StateCatMoment, 51)
#undef KOVI_DECLARE_SPACE_STATE
