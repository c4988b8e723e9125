/*
 * Gives plans their common identity, the copying behind Clone, and a fallback Execute that fails
 * the running plan.
 */
#include "Kovi/behaviour/engine/Plan.h"

#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/pet/PetSprite.h"
#include "Platform/Trace.h"

#include <cstring>

Plan::Plan() = default;

Plan::Plan(PetPlanName planName, const char* name, unsigned long id)
    : mName(name), mID(uint32_t(id)), mPlanName(planName)
{
}

Plan::Plan(const Plan& other)
    : XDownloadBase(other), mName(other.mName), mRegistryIndex(other.mRegistryIndex), mID(other.mID),
      mPlanName(other.mPlanName), mStepTickLimit(other.mStepTickLimit)
{
}

Plan::~Plan() = default;

void Plan::Execute(CharacterSprite& character, PlanToken& token)
{
    platform::Trace(platform::kTraceWarning | platform::kTraceBehaviour,
                    "## WARNING: plan %d (%s) has no steps of its own: it fails", int(token.kind), mName);
    auto* pet = dynamic_cast<PetSprite*>(&character);
    GoalManager* goals = pet ? pet->GetGoalManager() : nullptr;
    // Compares addresses, not contents: a token that is not the plan inside the active goal gets
    // the warning but fails nothing.
    if (goals && &goals->GetActiveGoalToken()->plan == &token) goals->PlanFailure();
}

// A subclass must override this, or its clone is a bare Plan that has lost the subclass's steps.
Plan* Plan::Clone() const { return new Plan(*this); }

bool Plan::operator==(const Plan& other) const
{
    if (mID != other.mID) return false;
    // Also settles two null names, so strcmp below is reached only with two real strings.
    if (mName == other.mName) return true;
    return mName && other.mName && std::strcmp(mName, other.mName) == 0;
}
