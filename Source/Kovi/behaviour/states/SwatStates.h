// A pet swatting at a target (a toy, a toy in the carrying case or a container, the user's hand, the case, a
// mouse) with one paw and then the other until it connects, and lingering after a series to swat again or give up.
#pragma once
#include "Kovi/behaviour/engine/State.h"

#define KOVI_DECLARE_SWAT_STATE(name, classID)                                                                      \
    class name final : public State {                                                                                \
    public:                                                                                                          \
        name() : State(classID, kDefaultOwnerTag) {}                                                                 \
        State* Clone() const override { return new name(*this); }                                                   \
        void Execute(CharacterSprite& pet, bool entering, bool leaving) override;                                    \
    };
KOVI_DECLARE_SWAT_STATE(StateSwatting, 62)
KOVI_DECLARE_SWAT_STATE(StateMayEndSwatting, 63)
#undef KOVI_DECLARE_SWAT_STATE

class PetSprite;

namespace swatting {

// Swats and waits a pet may play from one swat command before it gives up on a target it can neither hit nor
// lose: three times its energy's limit, and ten more.
int RoundLimit(PetSprite& pet);

} // namespace swatting
