/*
 * Turns quiet-time goals into plans on the goal token. Only GoalIdle proposes itself through a
 * Filter here; the others just have an Execute. Each Execute answers eGoalNew with a plan and a
 * finished plan with either the next stage or the end of the goal. Goals of several steps keep
 * their place in the token's spare values and go on through RestartOrRenew, so the value must be
 * changed before that call.
 */
#include "Kovi/behaviour/goals/IdleGoals.h"

#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/pet/KoviInternals.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/toys/Sprite_Util.h"
#include "Platform/Random.h"

namespace {

// The goal token keeps its stage and its repeat count in its two spare values.
int& Stage(GoalToken& token) { return token.goalValue1; }
int& Retries(GoalToken& token) { return token.goalValue2; }

// Writes all three parameters each time, with -1 for those not given, so nothing from an earlier
// stage's plan remains. The plan's targets are left alone, and callers set them separately.
void SetPlan(GoalToken& token, int plan, int p1 = -1, int p2 = -1, int p3 = -1)
{
    token.plan.kind = plan;
    token.plan.parameters[0] = p1;
    token.plan.parameters[1] = p2;
    token.plan.parameters[2] = p3;
}

bool IsEmpty(const XTSmartPtr<VrelSprite>& sprite) { return ::IsEmpty(sprite.get()); }

// Goes on with the goal's next plan in this same frame.
using behaviorhelpers::RestartOrRenew;

// Shared ending for goals of a single plan. It returns true only when it has just finished the
// goal, so the caller stops there and sets no further plan.
bool Ended(GoalToken& token)
{
    if (token.status != eGoalPlanSucceeded && token.status != eGoalPlanFailed) return false;
    token.status = eGoalFinished;
    return true;
}

} // namespace

GoalHostPassThrough::GoalHostPassThrough() : Goal(20044, "hostPassThrough", true, kDefaultOwnerTag)
{
    SetFlagMask(kKeep);
}

// Walks stages 0 to 3: open area, drop zone, action 398 at the second target, and the exit. The
// full course is 0, 1, 2, 3 and the short one 0, 3. A failed plan at any stage ends the goal
// without the remaining stages.
void GoalHostPassThrough::Execute(CharacterSprite& character, GoalToken& token)
{
    auto* pet = dynamic_cast<PetSprite*>(&character);
    switch (token.status) {
    case eGoalNew:
        switch (Stage(token)) {
        case 0: SetPlan(token, ePlanGoToOpenArea); break;
        case 1: SetPlan(token, ePlanDropZone, 1); break;
        case 2:
            token.plan.target1 = token.target2;
            SetPlan(token, ePlanMetascript, 398, 1, 0);
            break;
        default: {
            // The plan walks to a sprite, not to a point, so the pet's utility sprite 0 is moved
            // to the chosen spot beyond the edge and serves as the target.
            Sprite_Util* marker = pet ? pet->GetUtilitySprite(0) : nullptr;
            if (pet && marker) {
                pet->GetAnyOffEdgePoint(*pet, pet->mOffEdgePoint);
                marker->SetDrawPoint(XPoint(pet->mOffEdgePoint.x, pet->mOffEdgePoint.y));
                pet->mExitFlag = true;
            }
            token.plan.target1 = marker;
            SetPlan(token, ePlanGoToSprite, pet ? pet->GetInternals().edgeMarginX : 130);
            break;
        }
        }
        break;
    case eGoalPlanSucceeded:
        // The exit is the last stage, so its success ends the goal before any further stage is
        // drawn.
        if (Stage(token) >= 3) {
            token.status = eGoalFinished;
            break;
        }
        // Half of the walks skip the drop and the action and leave at once.
        if (Stage(token) == 0 && platform::GameChance(50)) Stage(token) = 3;
        else ++Stage(token);
        RestartOrRenew(character, token);
        break;
    case eGoalPlanFailed: token.status = eGoalFinished; break;
    default: break;
    }
}

GoalIdle::GoalIdle() : Goal(20045, "idle", true, kDefaultOwnerTag) { SetFlagMask(kAllowWhenPaired | kAllowInfant); }

// A modest fallback: priority 75 and score 50, offered only in an idle search without targets. A
// pet whose coat need is 80 scores at least 100 for GoalGroom at the same priority, if the
// personality match is not negative.
int GoalIdle::Filter(CharacterSprite& pet, GoalSearchContext context, EventName, int& priority,
                     XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int&, int&, int&)
{
    if (!PassesFilterGates(pet)) return 0;
    if (context != eSearchIdling) return 0;
    if (!IsEmpty(target1) || !IsEmpty(target2)) return 0;
    target1 = Get_EmptySprite();
    target2 = Get_EmptySprite();
    priority = 75;
    return 50;
}

void GoalIdle::Execute(CharacterSprite& character, GoalToken& token)
{
    switch (token.status) {
    case eGoalNew: {
        token.replace = true;
        // The number of repeats wanted, given by whoever queued the goal. Zero plays action 389
        // once with its first flag set; any other value plays 390 with the flag clear.
        const int asked = token.parameters[0];
        // The roll is made only for cats, and again at every repeat, so one goal can mix cat
        // moments with plain actions.
        if (character.GetAdjValue(eAdjChrz) == 0 && platform::GameChance(50)) SetPlan(token, ePlanCatMoment);
        else SetPlan(token, ePlanMetascript, asked != 0 ? 390 : 389, asked == 0 ? 1 : 0, 0);
        break;
    }
    case eGoalPlanSucceeded: {
        const int asked = token.parameters[0];
        // Counts repeats, not plays. With 3 asked and the count starting at 0, the first three
        // successes raise it to 1, 2 and 3, and the fourth ends the goal: four plays in all.
        if (asked != 0 && Retries(token) < asked) {
            ++Retries(token);
            RestartOrRenew(character, token);
        } else {
            token.status = eGoalFinished;
        }
        break;
    }
    case eGoalPlanFailed: token.status = eGoalFinished; break;
    default: break;
    }
}

GoalLonely::GoalLonely() : Goal(20052, "lonely", true, kDefaultOwnerTag) { SetFlagMask(kKeep); }

// Two stages: the lonely plan, then following. The second is reached only if the first succeeds,
// since a failure ends the goal.
void GoalLonely::Execute(CharacterSprite& character, GoalToken& token)
{
    auto* pet = dynamic_cast<PetSprite*>(&character);
    switch (token.status) {
    case eGoalNew:
        token.replace = true;
        if (Stage(token) == 0) SetPlan(token, ePlanLonely);
        else SetPlan(token, ePlanFollowSprite, pet ? pet->GetInternals().edgeMarginX : 130, 505, 0);
        break;
    case eGoalPlanSucceeded:
        if (Stage(token) < 1) {
            ++Stage(token);
            RestartOrRenew(character, token);
        } else {
            token.status = eGoalFinished;
        }
        break;
    case eGoalPlanFailed: token.status = eGoalFinished; break;
    default: break;
    }
}

GoalLookAroundAtToys::GoalLookAroundAtToys() : Goal(20053, "lookAroundAtToys", true, kDefaultOwnerTag)
{
    SetFlagMask(0);
}

void GoalLookAroundAtToys::Execute(CharacterSprite&, GoalToken& token)
{
    // Must come before the test for a new token, which would otherwise return on a finished plan
    // and leave the goal open.
    if (Ended(token)) return;
    if (token.status != eGoalNew) return;
    token.replace = true;
    SetPlan(token, ePlanLookAroundAtToys);
}

GoalMetascript::GoalMetascript() : Goal(20059, "metascript", true, kDefaultOwnerTag) { SetFlagMask(kKeep); }

void GoalMetascript::Execute(CharacterSprite&, GoalToken& token)
{
    if (Ended(token)) return;
    if (token.status != eGoalNew) return;
    // The action and its flags pass through unchecked and unchanged, so whoever queues the goal
    // must fill in all three parameters.
    SetPlan(token, ePlanMetascript, token.parameters[0], token.parameters[1], token.parameters[2]);
}
