// The states that bring one ball of a pet to an exact point on another sprite (a toy, a bowl, the hand, another
// pet) so that the next animation starts in contact, and the turn to a given rotation.
#pragma once
#include "Kovi/behaviour/engine/State.h"

#define KOVI_DECLARE_DOCKING_STATE(name, classID)                                                                   \
    class name final : public State {                                                                                \
    public:                                                                                                          \
        name() : State(classID, kDefaultOwnerTag) {}                                                                 \
        State* Clone() const override { return new name(*this); }                                                   \
        void Execute(CharacterSprite& pet, bool entering, bool leaving) override;                                    \
    };
KOVI_DECLARE_DOCKING_STATE(StateBlendDock, 18)
KOVI_DECLARE_DOCKING_STATE(StateBounceDock, 19)
KOVI_DECLARE_DOCKING_STATE(StateSkidorJumpDock, 20)
KOVI_DECLARE_DOCKING_STATE(StateBounceContactDock, 21)
KOVI_DECLARE_DOCKING_STATE(StateCarryPetDock, 22)
KOVI_DECLARE_DOCKING_STATE(StateBounceToRotation, 23)
#undef KOVI_DECLARE_DOCKING_STATE

class PetSprite;
class VrelSprite;

namespace statestep {

// The dock a docking state plays when nothing else is asked: a young pet may take the clumsier one.
int DockingDefaultAction(PetSprite& pet);
// True when a command's target is gone: the step is then failed and the pet left in state 0, once.
bool FailWhenTargetGone(PetSprite& pet, VrelSprite* target);
// Takes hold of a sprite on a ball: a kitten or puppy by the scruff, anything else as it comes.
void TakeHold(PetSprite& pet, VrelSprite* sprite, int ball, int how);

} // namespace statestep
