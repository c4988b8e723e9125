#include "Kovi/pet/PetSprite.h"

#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/behaviour/engine/SBehaviorRegistry.h"

PetSprite::PetSprite() : mGoalManager(std::make_unique<GoalManager>(this)) {}

PetSprite::~PetSprite() = default;

void PetSprite::NewState(int state) { mStateMachine.BaseNewState(state); }

// States, goals and plans map to themselves.
void PetSprite::Dispatch(bool entering, bool leaving)
{
    SBehaviorRegistry::DispatchState(*this, entering, leaving, mStateMachine.GetCurState());
}

void PetSprite::DispatchGoals(int goal, GoalToken& token) { SBehaviorRegistry::DispatchGoal(*this, token, goal); }

void PetSprite::DispatchPlans(PlanToken& token) { SBehaviorRegistry::DispatchPlan(*this, token, token.kind); }

void PetSprite::SetGoalManager(GoalManager* manager) { mGoalManager.reset(manager); }

bool PetSprite::GetIsDependent() const { return false; }

bool PetSprite::GetIsBehindPetDoor() const { return false; }

// The program's own breeds leave breeding to the body mixer.
void PetSprite::DoDownloadPreBreeding(LnzInfo&, XPhenotype&, PetSprite const&) const {}

bool PetSprite::DoDownloadBreeding(LnzInfo&, XPhenotype&, PetSprite const&) const { return false; }

int PetSprite::GetMyAdoptedPetIndex(bool) const
{
    const tlvector<LoadInfo>& records = KoviInfo::s_AdoptedPetLoadInfo;
    for (int i = 0; i < records.GetCount(); ++i)
        if (records[i].guid == GetLoadInfo().guid) return i;
    return -1;
}
