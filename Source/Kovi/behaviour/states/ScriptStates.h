// The states that play one scripted action and report its end to the plan: an action alone (turning the cues
// its script raises into effects), one half of an action two pets play in step, and the recovery action after a
// pet was pulled out of what it was doing.
#pragma once
#include "Kovi/behaviour/engine/State.h"

class PetSprite;
class VrelSprite;

#define KOVI_DECLARE_SCRIPT_STATE(name, classID)                                                                    \
    class name final : public State {                                                                                \
    public:                                                                                                          \
        name() : State(classID, kDefaultOwnerTag) {}                                                                 \
        State* Clone() const override { return new name(*this); }                                                   \
        void Execute(CharacterSprite& pet, bool entering, bool leaving) override;                                    \
    };
KOVI_DECLARE_SCRIPT_STATE(StateMetascript, 1)
KOVI_DECLARE_SCRIPT_STATE(StateMaltoscript, 2)
KOVI_DECLARE_SCRIPT_STATE(StateFailSafeState, 85)
#undef KOVI_DECLARE_SCRIPT_STATE

// The cursor sprite is looked at as the user; any other sprite is tracked with the head. Nothing for none.
void LookAtStateSprite(PetSprite& pet, VrelSprite* sprite, int mode);
// The step report of a state: to the pet's goal manager, when it has one.
void ReportStateStep(PetSprite& pet, int status);
