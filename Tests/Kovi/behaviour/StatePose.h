// Puts a pet into a state by its number without running that state, for tests of what a pet answers in a state
// whose real entry would act on a world the test has not built (a door to go through, a walk target).
#pragma once
#include "Kovi/behaviour/engine/SBehaviorRegistry.h"
#include "Kovi/behaviour/engine/State.h"
#include "Kovi/pet/PetSprite.h"

namespace behaviourtest {

class StillState final : public State {
public:
    StillState() : State(30900, kDefaultOwnerTag) {}
    State* Clone() const override { return new StillState(*this); }
    void Execute(CharacterSprite&, bool, bool) override {}
};

// The switch is a real one (number, history, entry time); only the slot's behaviour is held back while it
// happens, and put back afterwards.
inline void PoseInState(PetSprite& pet, int state)
{
    State* real = SBehaviorRegistry::ReplaceState(StillState(), state);
    pet.NewState(state);
    if (real) {
        delete SBehaviorRegistry::ReplaceState(*real, state);
        delete real;
    }
}

} // namespace behaviourtest
