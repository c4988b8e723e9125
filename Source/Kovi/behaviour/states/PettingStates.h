// The four states of a pet being petted: petting itself, may-end once the hand stops, after-petting when the
// pet is satisfied, and upset when a sensitive region was touched.
#pragma once
#include "Kovi/behaviour/engine/State.h"

#define KOVI_DECLARE_PETTING_STATE(name, classID)                                                                   \
    class name final : public State {                                                                                \
    public:                                                                                                          \
        name() : State(classID, kDefaultOwnerTag) {}                                                                 \
        State* Clone() const override { return new name(*this); }                                                   \
        void Execute(CharacterSprite& pet, bool entering, bool leaving) override;                                    \
    };
KOVI_DECLARE_PETTING_STATE(StatePetting, 52)
KOVI_DECLARE_PETTING_STATE(StateMayEndPetting, 53)
KOVI_DECLARE_PETTING_STATE(StateAfterPetting, 54)
KOVI_DECLARE_PETTING_STATE(StateUpsetPetting, 55)
#undef KOVI_DECLARE_PETTING_STATE
