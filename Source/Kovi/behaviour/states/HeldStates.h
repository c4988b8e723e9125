// A pet in the user's hand or in another pet's mouth (held), and the pet let go: where it goes, its fall and
// its landing (dropped). Goal processing stays off from the grab until the pet lands.
#pragma once
#include "Kovi/behaviour/engine/State.h"

#define KOVI_DECLARE_HELD_STATE(name, classID)                                                                      \
    class name final : public State {                                                                                \
    public:                                                                                                          \
        name() : State(classID, kDefaultOwnerTag) {}                                                                 \
        State* Clone() const override { return new name(*this); }                                                   \
        void Execute(CharacterSprite& pet, bool entering, bool leaving) override;                                    \
    };
KOVI_DECLARE_HELD_STATE(StateHeld, 9)
KOVI_DECLARE_HELD_STATE(StateDropped, 10)
#undef KOVI_DECLARE_HELD_STATE

// A fall pushed again this many times ends in the landing, wherever the pet is.
constexpr int kMostFallRepeats = 40;
