// Small questions and shorthands that many goals, plans and states ask in the same words. A file takes the ones
// it uses by name (`using behaviorhelpers::At;`), so no two files carry copies that could collide.
#pragma once
#include "Engine/core/XMath.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/BehaviorTypes.h"
#include "Kovi/behaviour/engine/Goal.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/behaviour/engine/SteppedPlan.h"
#include "Kovi/pet/KoviInternals.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/world/CursorSprite.h"

namespace behaviorhelpers {

// Actions that many plans play by number: watching something, dropping what the pet holds, picking a thing up.
constexpr int kWatchAction = 1;
constexpr int kDropAction = 78;
constexpr int kPickUpAction = 90;
// Species-neutral balls that the pair plans line up: the nose, the flank and the point where two pets meet.
constexpr int kNoseBall = 10;
constexpr int kFlankBall = 16;
constexpr int kMeetBall = 29;

constexpr PlanStepIndex At(int step, PlanStepPhase phase) { return MakePlanStepIndex(step, phase); }

// A percentage draw from the game's random stream: 0..99.
inline int Draw() { return rand2(0, 99); }

inline bool IsCursor(VrelSprite* sprite) { return sprite && sprite == Get_g_CursorSprite(); }
inline bool IsCat(const PetSprite& pet) { return pet.GetAdjValue(eAdjChrz) == 0; }
inline bool IsDog(const PetSprite& pet) { return pet.GetAdjValue(eAdjChrz) == 1; }
// The sprite's adjective `n`; 0 without a sprite.
inline int Adj(VrelSprite* sprite, int n) { return sprite ? sprite->GetAdjValue(EAdj(n)) : 0; }

// How close the pet counts as beside something: its own half width.
inline int CloseDistance(PetSprite& pet) { return pet.GetInternals().edgeMarginX; }

// Another pet that `me` can deal with, or null for the empty sprite and anything that is not a pet.
inline PetSprite* AsPet(PetSprite& me, VrelSprite* sprite)
{
    if (IsEmpty(sprite) || !me.IsThisAPet(sprite)) return nullptr;
    return dynamic_cast<PetSprite*>(sprite);
}

// The pet's own ball for a species-neutral ball.
inline int Ball(PetSprite& pet, int uball) { return pet.MapFromUBall(UBall(uball)); }
// What the pet holds in its mouth or paws; null when nothing.
inline VrelSprite* Held(PetSprite& pet) { return dynamic_cast<VrelSprite*>(pet.GetControlSprite()); }

// Whether the sprite is the one every sprite sees as the hand. Unlike IsCursor, this asks the sprites' own
// record, which the state tests set without a cursor object.
inline bool IsCursorSprite(const VrelSprite* sprite) { return sprite && sprite == VrelSprite::s_CursorSprite.get(); }

// The other pet of a pair plan (its second target); null for none, the pet itself or anything not a pet.
inline PetSprite* PartnerOf(PetSprite& pet, const PlanToken& token)
{
    VrelSprite* sprite = token.target2.get();
    if (IsEmpty(sprite) || sprite == &pet || !pet.IsThisAPet(sprite)) return nullptr;
    return dynamic_cast<PetSprite*>(sprite);
}

// The goal the pet is running, or null; kind -1 is no goal.
inline const GoalToken* RunningGoalOf(PetSprite* pet)
{
    GoalManager* goals = pet ? pet->GetGoalManager() : nullptr;
    const GoalToken* top = goals ? goals->GetActiveGoalToken() : nullptr;
    return top && top->kind != -1 ? top : nullptr;
}
inline int RunningGoalKind(PetSprite* pet)
{
    const GoalToken* top = RunningGoalOf(pet);
    return top ? top->kind : -1;
}

// A pair plan fails for this pet and ends for the other.
inline void FailPair(PetSprite& pet, PetSprite* other)
{
    if (other) other->ResetStack(eResetFinish, 5);
    SteppedPlan::Fail(pet);
}

// Tells the running plan how its present step went.
inline void ReportStep(PetSprite& pet, PlanStatus status)
{
    if (GoalManager* goals = pet.GetGoalManager()) goals->SetPlanStepStatus(status);
}

// Starts the goal over; a goal of no pet (or of a pet without a goal manager) finishes instead.
inline void Restart(PetSprite* pet, GoalToken& token)
{
    if (GoalManager* goals = pet ? pet->GetGoalManager() : nullptr) goals->RestartGoal(token);
    else token.status = eGoalFinished;
}
// The same, but a goal that cannot be started over is made new again.
inline void RestartOrRenew(PetSprite* pet, GoalToken& token)
{
    if (GoalManager* goals = pet ? pet->GetGoalManager() : nullptr) goals->RestartGoal(token);
    else token.status = eGoalNew;
}
inline void RestartOrRenew(CharacterSprite& character, GoalToken& token)
{
    RestartOrRenew(dynamic_cast<PetSprite*>(&character), token);
}

// A goal that only waits for its plan ends with it, whichever way the plan ended.
inline void EndOnPlanResult(GoalToken& token)
{
    if (token.status == eGoalPlanSucceeded || token.status == eGoalPlanFailed) token.status = eGoalFinished;
}

} // namespace behaviorhelpers
