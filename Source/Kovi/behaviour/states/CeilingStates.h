// Four reactions of a pet: a cat leaps up and hangs at the top of the stage, a sprayed pet fluffs up and
// settles, a painted pet reacts, and a cat curls up into a ball that the user can flick about the scene.
#pragma once
#include "Kovi/behaviour/engine/State.h"

#define KOVI_DECLARE_CEILING_STATE(name, classID)                                                                   \
    class name final : public State {                                                                                \
    public:                                                                                                          \
        name() : State(classID, kDefaultOwnerTag) {}                                                                 \
        State* Clone() const override { return new name(*this); }                                                   \
        void Execute(CharacterSprite& pet, bool entering, bool leaving) override;                                    \
    };
KOVI_DECLARE_CEILING_STATE(StateCatJumpToCeiling, 50)
KOVI_DECLARE_CEILING_STATE(StateSprayed, 64)
KOVI_DECLARE_CEILING_STATE(StatePotatoBug, 65)
KOVI_DECLARE_CEILING_STATE(StatePainted, 66)
#undef KOVI_DECLARE_CEILING_STATE
