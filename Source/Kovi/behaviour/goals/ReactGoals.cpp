/*
 * Runs the pet's answers to a sound and to a yes or a no, and passes the show-off to the shared
 * face-to-face helpers. In the two reactions Execute is a step machine on the token: a new status
 * makes it fill in token.plan, and a plan's success either moves the stage on and restarts the
 * token or finishes it. The stage is kept in the token's goalValue1, so the goal objects hold no
 * progress of their own. A failed plan ends either reaction at once, even if its second step is
 * still to come.
 */
#include "Kovi/behaviour/goals/ReactGoals.h"

#include "Engine/core/XMath.h"
#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/behaviour/engine/SBehaviorRegistry.h"
#include "Kovi/behaviour/goals/GoalFilterSupport.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Platform/Random.h"

namespace {

constexpr int kTurnTrait = 10;
constexpr int kShowOffAction = 333;
constexpr int kWatchShowOffAction = 334;
constexpr int kShowOffDistance = 20;

using behaviorhelpers::RestartOrRenew;

// The follow-up names a plan by parameter 1; callers also pass an ear action there, which is no plan to run.
bool WantsFollowUp(const GoalToken& token)
{
    // The sign test stands before the lookup, so a negative number never reaches GetPlan.
    return token.parameters[1] != 0 && !IsEmpty(token.target1.get()) && token.parameters[0] >= 0 &&
           SBehaviorRegistry::GetPlan(token.parameters[0]) != nullptr;
}

} // namespace

// ---- A sound ----

GoalReactToSound::GoalReactToSound() : Goal(20077, "reactToSound", true, kDefaultOwnerTag) { SetFlagMask(kKeep); }

// The draw at stage 0 decides only whether the ear reaction is skipped: if the trait maps to 30, a
// draw of 29 goes straight to the follow-up and a draw of 30 plays the ear first. After a
// successful ear reaction the follow-up still runs whenever WantsFollowUp holds.
void GoalReactToSound::Execute(CharacterSprite& pet, GoalToken& token)
{
    int& stage = StageOf(token);
    switch (token.status) {
    case eGoalNew:
        if (stage == 0) {
            pet.DetachSprites(rand2(5, 10), 666);
            if (platform::GamePercent() < pet.MapTraitToRange(kTurnTrait, kLeastTurnChance, kMostTurnChance) &&
                WantsFollowUp(token))
                stage = 1;
        }
        if (stage == 0) {
            pet.DetachSprites(rand2(5, 10), 666);
            token.plan.kind = ePlanReactToSound;
            // With parameters[1] at 0 the first parameter is itself the ear action; otherwise it
            // stands for a plan, so the fixed ear action is played instead.
            token.plan.parameters[0] = token.parameters[1] == 0 ? token.parameters[0] : kFollowUpEarAction;
            return;
        }
        if (stage == 1) {
            if (auto* p = dynamic_cast<PetSprite*>(&pet)) p->LookAtSprite1(token.target1.get());
            // The token's parameters move down by one: 12, 3, 7 runs plan 12 with 3 and 7.
            token.plan.kind = token.parameters[0];
            token.plan.parameters[0] = token.parameters[1];
            token.plan.parameters[1] = token.parameters[2];
            return;
        }
        [[fallthrough]];
    case eGoalPlanSucceeded:
        // The stage test lets the goal end after the follow-up instead of starting it again.
        if (stage < 1 && WantsFollowUp(token)) {
            stage = 1;
            RestartOrRenew(pet, token);
            return;
        }
        token.status = eGoalFinished;
        return;
    case eGoalPlanFailed: token.status = eGoalFinished; return;
    default: return;
    }
}

// ---- A yes or a no ----

GoalReactToYesNo::GoalReactToYesNo() : Goal(20078, "reactToYesNo", true, kDefaultOwnerTag) { SetFlagMask(kKeep); }

// A yes takes two plans, the pleased script and then the emotional display; a no takes the flinch
// alone and ends with it.
void GoalReactToYesNo::Execute(CharacterSprite& pet, GoalToken& token)
{
    int& stage = StageOf(token);
    switch (token.status) {
    case eGoalNew:
        if (stage == 1) {
            token.plan.kind = ePlanEmotional;
            token.plan.parameters[0] = 1;
            token.plan.parameters[1] = 0;
            return;
        }
        if (stage >= 2) {
            token.status = eGoalFinished;
            return;
        }
        if (token.parameters[0] != 0) {
            token.plan.kind = ePlanMetascript;
            token.plan.parameters[0] = kPleasedAction;
            return;
        }
        pet.DetachSprites(rand2(10, 20), 666);
        token.plan.kind = ePlanSprayed;
        token.plan.parameters[0] = kFlinchAction;
        token.plan.parameters[1] = 0;
        return;
    case eGoalPlanSucceeded:
        if (token.parameters[0] != 0 && stage == 0) {
            stage = 1;
            RestartOrRenew(pet, token);
            return;
        }
        token.status = eGoalFinished;
        return;
    case eGoalPlanFailed: token.status = eGoalFinished; return;
    default: return;
    }
}

// ---- Showing off ----

GoalShowOff::GoalShowOff() : Goal(20086, "showoff", true, kDefaultOwnerTag)
{
    SetFlagMask(kAlignment | kNoPauseBefore | kKeep);
}

int GoalShowOff::Filter(CharacterSprite& character, GoalSearchContext context, EventName event, int& priority,
                        XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1,
                        int& parameter2, int& parameter3)
{
    return goalfilter::FaceToFaceFilter(*this, character, context, event, priority, target1, target2, parameter1,
                                        parameter2, parameter3, goalfilter::Range(2, 2, 2, 2, 0));
}

void GoalShowOff::Execute(CharacterSprite& character, GoalToken& token)
{
    goalfilter::FaceToFaceExecute(character, token, UAction(kShowOffAction), UAction(kWatchShowOffAction),
                                  kShowOffDistance);
}

// Returned by reference, because Execute moves the goal on by assigning to it and reads it back
// from the token on its next call.
int& GoalReactToSound::StageOf(GoalToken& token) { return token.goalValue1; }
int& GoalReactToYesNo::StageOf(GoalToken& token) { return token.goalValue1; }
