// The states in which a pet takes hold of a sprite, puts it down, tosses it, takes a new grip on it, rides on a
// moving sprite, or (a dog) leans on a ledge to take something from it.
#pragma once
#include "Kovi/behaviour/engine/State.h"

#define KOVI_DECLARE_HANDLING_STATE(name, classID)                                                                  \
    class name final : public State {                                                                                \
    public:                                                                                                          \
        name() : State(classID, kDefaultOwnerTag) {}                                                                 \
        State* Clone() const override { return new name(*this); }                                                   \
        void Execute(CharacterSprite& pet, bool entering, bool leaving) override;                                    \
    };
KOVI_DECLARE_HANDLING_STATE(StatePickUpSprite, 24)
KOVI_DECLARE_HANDLING_STATE(StateDropSprite, 25)
KOVI_DECLARE_HANDLING_STATE(StateThrowSprite, 26)
KOVI_DECLARE_HANDLING_STATE(StateRegrabSprite, 27)
KOVI_DECLARE_HANDLING_STATE(StateJumpOnAndRideSprite, 28)
KOVI_DECLARE_HANDLING_STATE(StateLeanOnLedge, 29)
#undef KOVI_DECLARE_HANDLING_STATE
