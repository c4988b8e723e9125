#include "Kovi/behaviour/engine/Plan.h"

#include <cstring>

Plan::Plan() = default;

Plan::Plan(PetPlanName planName, const char* name, unsigned long id)
    : mName(name), mID(uint32_t(id)), mPlanName(planName)
{
}

Plan::Plan(const Plan& other)
    : XDownloadBase(other), mName(other.mName), mRegistryIndex(other.mRegistryIndex), mID(other.mID),
      mPlanName(other.mPlanName)
{
}

Plan::~Plan() = default;

void Plan::Execute(CharacterSprite&, PlanToken&) {}

Plan* Plan::Clone() const { return new Plan(*this); }

bool Plan::operator==(const Plan& other) const
{
    if (mID != other.mID) return false;
    if (mName == other.mName) return true;
    return mName && other.mName && std::strcmp(mName, other.mName) == 0;
}
