/*
 * Gives a state that overrides nothing its default behaviour: Execute only traces a message and
 * leaves the pet untouched.
 */
#include "Kovi/behaviour/engine/State.h"

#include "Platform/Trace.h"

State::State() = default;

State::State(short classID, unsigned long ownerTag) : mOwnerTag(uint32_t(ownerTag)), mClassID(classID) {}

State::State(const State& other)
    : XDownloadBase(other), mRegistryIndex(other.mRegistryIndex), mOwnerTag(other.mOwnerTag),
      mClassID(other.mClassID)
{
}

State::~State() = default;

void State::Execute(CharacterSprite&, bool, bool) { platform::Trace(platform::kTraceBehaviour, "Not a state..."); }

// A derived class that doesn't override this is cloned as a plain State, losing its own Execute.
State* State::Clone() const { return new State(*this); }
