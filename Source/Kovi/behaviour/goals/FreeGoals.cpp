/*
 * Drives a fit of madness through numbered stages, with the stage number kept in the token so that
 * it outlasts each call. A new token is given the plan of its stage; when that plan ends, the
 * stage goes up by one and the manager is asked to restart the token for the next plan. Once the
 * stages run out, the goal finishes and queues a pause.
 */
#include "Kovi/behaviour/goals/FreeGoals.h"

#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/behaviour/states/DoorStates.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Platform/Random.h"

GoalInsanity::GoalInsanity() : Goal(20048, "insanity", true, kDefaultOwnerTag) { SetFlagMask(kKeep); }

int& GoalInsanity::StageOf(GoalToken& token) { return token.goalValue1; }

void GoalInsanity::Execute(CharacterSprite& character, GoalToken& token)
{
    auto* pet = dynamic_cast<PetSprite*>(&character);
    GoalManager* goals = pet ? pet->GetGoalManager() : nullptr;
    if (!pet || !goals) {
        token.status = eGoalFinished;
        return;
    }
    int& stage = StageOf(token);
    // A failed plan moves the fit on just as a successful one does, so no stage is tried twice.
    if (token.status == eGoalPlanSucceeded || token.status == eGoalPlanFailed) {
        ++stage;
        goals->RestartGoal(token);
        return;
    }
    if (token.status != eGoalNew) return;
    // Each stage that has nothing to do here passes on to the next in the same call.
    for (;; ++stage) {
        switch (stage) {
        case kDash: token.plan.kind = ePlanInsanity; return;
        case kShelf:
            if (pet->IsShelfHere0()) {
                token.plan.kind = ePlanBounceOffShelf;
                return;
            }
            if (pet->GetAdjValue(eAdjChrz) == 0) {
                token.plan.kind = ePlanPotatoBug;
                return;
            }
            break;
        case kDoor:
            // The door is looked for first, so no number is drawn without one.
            if (FindPetDoor() && platform::GamePercent() < kDoorChance) {
                token.plan.kind = ePlanEnterPetDoor;
                return;
            }
            break;
        default:
            token.status = eGoalFinished;
            goals->AddGoal(GoalToken(eGoalPause, 99, Get_EmptySprite(), Get_EmptySprite(), 1, -1, -1));
            return;
        }
    }
}
