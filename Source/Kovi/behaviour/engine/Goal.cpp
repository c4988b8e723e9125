#include "Kovi/behaviour/engine/Goal.h"

#include <algorithm>
#include <iterator>

Goal::Goal() = default;

Goal::Goal(short classID, const char* name, bool keep, unsigned long ownerTag)
    : mName(name), mOwnerTag(uint32_t(ownerTag)), mClassID(classID)
{
    mFlags[kKeepFlag] = keep;
}

Goal::Goal(const Goal& other)
    : XDownloadBase(other), mName(other.mName), mRegistryIndex(other.mRegistryIndex), mOwnerTag(other.mOwnerTag),
      mClassID(other.mClassID)
{
    std::copy(std::begin(other.mParameters), std::end(other.mParameters), mParameters);
    std::copy(std::begin(other.mFlags), std::end(other.mFlags), mFlags);
}

Goal::~Goal() = default;

void Goal::Execute(CharacterSprite&, GoalToken&) {}

Goal* Goal::Clone() const { return new Goal(*this); }

// Never proposed by the search: such a goal comes only from an explicit AddGoal.
int Goal::Filter(CharacterSprite&, GoalSearchContext, EventName, int&, XTSmartPtr<VrelSprite>&,
                 XTSmartPtr<VrelSprite>&, int&, int&, int&)
{
    return 0;
}
