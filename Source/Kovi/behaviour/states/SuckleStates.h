// Suckling: a young pet drinks from the bottle the user holds to its mouth (67); a grown cat the user leaves
// the bottle with lies on its back and holds it itself (68). Each reports the plan step's success (full) or
// failure (the bottle taken away, gone or pulled too far).
#pragma once
#include "Kovi/behaviour/engine/State.h"

#define KOVI_DECLARE_SUCKLE_STATE(name, classID)                                                                    \
    class name final : public State {                                                                                \
    public:                                                                                                          \
        name() : State(classID, kDefaultOwnerTag) {}                                                                 \
        State* Clone() const override { return new name(*this); }                                                   \
        void Execute(CharacterSprite& pet, bool entering, bool leaving) override;                                    \
    };
KOVI_DECLARE_SUCKLE_STATE(StateSucklingStand, 67)
KOVI_DECLARE_SUCKLE_STATE(StateSucklingOnBack, 68)
#undef KOVI_DECLARE_SUCKLE_STATE
