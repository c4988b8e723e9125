/*
 * Supplies what a goal class inherits when it does not define its own: identity, flags, copying
 * and the filter gates. The flags are kept as separate bools and converted to and from a bit mask.
 * The gates on a character read its three answers from the pet and pass them to the plain version.
 */
#include "Kovi/behaviour/engine/Goal.h"

#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/pet/PetSprite.h"
#include "Platform/Trace.h"

#include <algorithm>
#include <iterator>

Goal::Goal() = default;

// The name is kept as a pointer, so its text must outlive the goal and its copies.
Goal::Goal(short classID, const char* name, bool keep, unsigned long ownerTag)
    : mName(name), mOwnerTag(uint32_t(ownerTag)), mClassID(classID)
{
    mFlags[kKeepFlag] = keep;
}

Goal::Goal(const Goal& other)
    : XDownloadBase(other), mName(other.mName), mRegistryIndex(other.mRegistryIndex), mOwnerTag(other.mOwnerTag),
      mClassID(other.mClassID)
{
    // Copied by hand: a field added to the class must be added to this constructor too, or clones
    // get its initial value.
    std::copy(std::begin(other.mParameters), std::end(other.mParameters), mParameters);
    std::copy(std::begin(other.mFlags), std::end(other.mFlags), mFlags);
}

Goal::~Goal() = default;

// A class that keeps this body would hold the stack top for ever: it ends instead.
void Goal::Execute(CharacterSprite&, GoalToken& token)
{
    platform::Trace(platform::kTraceWarning | platform::kTraceBehaviour,
                    "## WARNING: goal %d (%s) has no Execute of its own: it finishes", int(token.kind), mName);
    token.status = eGoalFinished;
}

// Makes a plain Goal, so a derived class needs its own Clone to keep its overrides. The caller
// receives a newly allocated object.
Goal* Goal::Clone() const { return new Goal(*this); }

// Never proposed by the search: such a goal comes only from an explicit AddGoal.
int Goal::Filter(CharacterSprite&, GoalSearchContext, EventName, int&, XTSmartPtr<VrelSprite>&,
                 XTSmartPtr<VrelSprite>&, int&, int&, int&)
{
    return 0;
}

// Flags 2 and 5 give 4 + 32 = 36.
unsigned Goal::GetFlagMask() const
{
    unsigned mask = 0;
    for (int i = 0; i < kFlagCount; ++i)
        if (mFlags[i]) mask |= 1u << i;
    return mask;
}

// Replaces all eight flags, so a mask without kKeep also clears the keep flag given to the
// constructor.
void Goal::SetFlagMask(unsigned mask)
{
    for (int i = 0; i < kFlagCount; ++i) mFlags[i] = (mask >> i) & 1u;
}

// Each condition needs its own permission: a paired newborn passes only if both flags are set.
bool Goal::PassesFilterGates(bool paired, bool newborn, bool infant) const
{
    if (paired && !GetAllowWhenPaired()) return false;
    if (newborn && !GetAllowNewborn()) return false;
    if (infant && !GetAllowInfant()) return false;
    return true;
}

bool Goal::PassesFilterGates(const CharacterSprite& character) const
{
    const auto* pet = dynamic_cast<const PetSprite*>(&character);
    if (!pet) return false;
    return PassesFilterGates(pet->GetPairedPetNumber() < 65535, pet->GetIsNewborn(), pet->GetIsInfant());
}
