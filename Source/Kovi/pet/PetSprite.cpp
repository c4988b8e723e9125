#include "Kovi/pet/PetSprite.h"

#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/Goal.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/behaviour/engine/SBehaviorRegistry.h"
#include "Kovi/heredity/Personality.h"
#include "Kovi/pet/CharacterDebugManager.h"
#include "Kovi/pet/EmotionManager.h"
#include "Kovi/pet/GlobalPetStateMachine.h"
#include "Kovi/pet/KoviInternals.h"
#include "Kovi/pet/SliderWindow.h"
#include "Kovi/pet/WatchWindow.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/toys/Sprite_Util.h"
#include "Kovi/world/StochasticsManager.h"

PetSprite::PetSprite()
    : mGoalManager(std::make_unique<GoalManager>()), mEmotionManager(std::make_unique<EmotionManager>()),
      mInternals(std::make_unique<KoviInternals>())
{
    mGoalManager->InitGoalManager(this);
    mEmotionManager->InitEmotions(this);
}

PetSprite::~PetSprite() = default;

CatSprite::~CatSprite() = default;

DogSprite::~DogSprite() = default;

void PetSprite::InitPetSprite(const LoadInfo&, EChrz, const char*, const char*, const char*, bool, int) {}

void PetSprite::InitPetSprite_SetUtilitySprites() {}
void PetSprite::InitPetSprite_SetStateMachine(EChrz) {}
void PetSprite::InitPetSprite_SetFudgerValues() {}
void PetSprite::InitPetSprite_SetBaseVariables(const char*) {}
void PetSprite::InitPetSprite_SetPetManagers() {}

void PetSprite::RunClicks() { CharacterSprite::RunClicks(); }

void PetSprite::RunUpdate() { CharacterSprite::RunUpdate(); }

void PetSprite::Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw e)
{
    CharacterSprite::Draw(clip, where, port, e);
}

void PetSprite::SetShouldIBeDeleted(bool yes) { CharacterSprite::SetShouldIBeDeleted(yes); }

void PetSprite::DebugDump() {}

void PetSprite::CreateHeadShot(ColorTypes) {}

XDib* PetSprite::GetAdptIcon() const
{
    const KoviInfo* record = GetKoviInfo();
    return record ? record->thumbnail : nullptr;
}

// Ages are read only from a record that has its drives.
bool PetSprite::GetIsNewborn() const { return GetBiorhythms() && GetKoviInfo()->GetIsNewborn(); }
bool PetSprite::GetIsInfant() const { return GetBiorhythms() && GetKoviInfo()->GetIsInfant(); }
bool PetSprite::GetIsJuvenile() const { return GetBiorhythms() && GetKoviInfo()->GetIsJuvenile(); }
bool PetSprite::GetIsAdult() const { return GetBiorhythms() && GetKoviInfo()->GetIsAdult(); }
bool PetSprite::GetIsAtBreedableAge() const { return GetBiorhythms() && GetKoviInfo()->GetIsAtBreedableAge(); }

bool PetSprite::PopScript(int* result)
{
    if (result) *result = ScriptSprite::PopScript();
    return false;
}

void PetSprite::LoadKoviInfo(int) {}
void PetSprite::SaveKoviInfo(bool) {}
bool PetSprite::SavePetToDisk() const { return true; }
void PetSprite::PersistPet() noexcept {}
void PetSprite::RetryFailedSaves() {}
void PetSprite::RunBirth() {}
int PetSprite::RunGrowingUp() { return 0; }
XRect PetSprite::GetGrabSquare() const { return XRect(); }
bool PetSprite::IsOnCaseShelf() const { return false; }
void PetSprite::RunClickHits(bool, bool, XPoint) {}
void PetSprite::RequestPetDialog(int, int, int) const {}

void PetSprite::NewState(int state) { mStateMachine.BaseNewState(state); }

// States, goals and plans map to themselves.
void PetSprite::Dispatch(bool entering, bool leaving)
{
    SBehaviorRegistry::DispatchState(*this, entering, leaving, mStateMachine.GetCurState());
}

void PetSprite::DispatchGoals(int goal, GoalToken& token) { SBehaviorRegistry::DispatchGoal(*this, token, goal); }

void PetSprite::DispatchPlans(PlanToken& token) { SBehaviorRegistry::DispatchPlan(*this, token, token.kind); }

void PetSprite::SetGoalManager(GoalManager* manager) { mGoalManager.reset(manager); }

void PetSprite::GenerateNewGoal()
{
    GoalManager* goals = GetGoalManager();
    if (!goals) return;
    const Goal* running = GetActiveGoal();
    if (running && running->GetFlag(Goal::kBlockSearchFlag)) return;
    const bool idling = percentChance(50) || goals->GetActiveGoalToken()->kind == -1;
    goals->SearchAndAddGoal(idling ? eSearchIdling : eSearchPersonality, eNoEvent, Get_EmptySprite(),
                            Get_EmptySprite(), false);
}

Goal* PetSprite::GetActiveGoal() const
{
    const int goal = mGoalManager ? int(mGoalManager->GetActiveGoalToken()->kind) : -1;
    return goal >= 0 && goal < SBehaviorRegistry::GetGoalCount() ? SBehaviorRegistry::s_registeredGoals[goal] : nullptr;
}

Personality* PetSprite::GetPersonality() const
{
    if (!mPersonality) mPersonality = std::make_unique<Personality>(const_cast<PetSprite*>(this));
    return mPersonality.get();
}

bool PetSprite::GetIsDependent() const { return GetKoviInfo() && GetKoviInfo()->GetIsDependent(); }

bool PetSprite::GetIsBehindPetDoor() const { return mBehindPetDoor; }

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
