/*
 * Drives a pet through bringing in a prop or taking one away, and through a single idling plan.
 * Taking away can need two rounds: a prop that is not yet in the mouth is picked up first, then
 * the token is restarted and the same branch finds the prop held and goes on to carrying. Bringing
 * goes straight to the carrying plan. A failed plan ends either goal.
 */
#include "Kovi/behaviour/goals/ScreenSaverGoals.h"

#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/world/Match.h"

namespace {

constexpr int kPropKind = 6;

} // namespace

// ---- Bringing or taking away a prop ----

GoalSSBringProp::GoalSSBringProp() : Goal(20096, "ssBringProp", true, kDefaultOwnerTag)
{
    SetFlagMask(kAllowWhenPaired);
}

int& GoalSSBringProp::StageOf(GoalToken& token) { return token.goalValue1; }

VrelSprite* GoalSSBringProp::FindProp(PetSprite& pet)
{
    return pet.MyGet1VrelByAdj(false, nullptr, int(eAdjType), int(eTestEqual), kPropKind, -1);
}

void GoalSSBringProp::Execute(CharacterSprite& character, GoalToken& token)
{
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet) {
        token.status = eGoalFinished;
        return;
    }
    int& stage = StageOf(token);
    switch (token.status) {
    case eGoalNew:
        if (token.parameters[0] == 0) {
            // A prop already in the mouth is the one to take away: searching again could pick up another.
            VrelSprite* held = pet->GetWhatThisSpriteIsHolding1(pet);
            // What the pet holds may be nothing or something that is no prop; only then is the
            // search made.
            VrelSprite* prop = held && held->GetAdjValue(eAdjType) == kPropKind ? held : FindProp(*pet);
            if (!prop) {
                token.status = eGoalFinished;
                return;
            }
            token.plan.target1 = prop;
            token.target1 = prop;
            // Worked out afresh each round, so a prop dropped before the restart is picked up
            // again rather than carried from an empty mouth.
            stage = pet->GetWhatThisSpriteIsHolding1(pet) == prop ? kCarry : kPickUp;
        } else {
            stage = kCarry;
        }
        if (stage == kPickUp) {
            token.plan.kind = ePlanPickUpSprite;
            token.plan.parameters[0] = 0;
            token.plan.parameters[1] = 0;
        } else {
            token.plan.kind = ePlanSSBringProp;
            // One plan serves both directions, so it needs the token's parameter to tell bringing
            // from taking away.
            token.plan.parameters[0] = token.parameters[0];
        }
        return;
    case eGoalPlanSucceeded:
        if (stage == kPickUp) {
            // Picked up: start again, now finding the prop in the pet's mouth.
            if (GoalManager* goals = pet->GetGoalManager()) goals->RestartGoal(token);
            else token.status = eGoalFinished;
            return;
        }
        token.status = eGoalFinished;
        return;
    case eGoalPlanFailed: token.status = eGoalFinished; return;
    default: return;
    }
}

// ---- Idling in front of the user ----

GoalSSIdle::GoalSSIdle() : Goal(20097, "ssIdle", true, kDefaultOwnerTag)
{
    SetFlagMask(kAllowWhenPaired | kAllowInfant);
}

void GoalSSIdle::Execute(CharacterSprite&, GoalToken& token)
{
    switch (token.status) {
    case eGoalNew: token.plan.kind = ePlanSSIdle; return;
    case eGoalPlanSucceeded:
    case eGoalPlanFailed: token.status = eGoalFinished; return;
    default: return;
    }
}
