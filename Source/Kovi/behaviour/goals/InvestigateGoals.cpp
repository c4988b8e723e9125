/*
 * Lets a pet investigate a sprite, first swatting it out of a container if need be. Every new
 * start looks at the sprite's place again, so swatting repeats until the sprite is out, and then
 * one investigation ends the goal.
 */
#include "Kovi/behaviour/goals/InvestigateGoals.h"

#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/pet/PetSprite.h"

int& GoalInvestigateSprite::StageOf(GoalToken& token) { return token.goalValue1; }

GoalInvestigateSprite::GoalInvestigateSprite() : Goal(20049, "investigateSprite", true, kDefaultOwnerTag)
{
    SetFlagMask(0);
}

void GoalInvestigateSprite::Execute(CharacterSprite& character, GoalToken& token)
{
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet) {
        token.status = eGoalFinished;
        return;
    }
    int& stage = StageOf(token);
    VrelSprite* target = token.target1.get();
    switch (token.status) {
    case eGoalNew: {
        // A rooted sprite is investigated where it stands, even inside a container, and so passes
        // both container tests.
        const bool rooted = target && target->GetRooted();
        // Locked away: nothing the pet can do about it.
        if (target && pet->IsSpriteInStrongContainer1(target) && !rooted) {
            token.status = eGoalFinished;
            return;
        }
        // A missing target also falls to investigating. The stage is kept in the token because the
        // success case needs to know which plan has just ended.
        stage = target && pet->IsSpriteInContainer1(target) && !rooted ? kSwatOut : kInvestigate;
        token.plan.kind = stage == kSwatOut ? ePlanSwatSprite : ePlanInvestigateSprite;
        token.plan.target1 = token.target1;
        return;
    }
    case eGoalPlanSucceeded:
        // Swatted: look again at where the sprite is now, and swat again while it is still boxed.
        if (stage < kInvestigate) {
            if (GoalManager* goals = pet->GetGoalManager()) {
                goals->RestartGoal(token);
                return;
            }
        }
        token.status = eGoalFinished;
        return;
    // A failed swat is not tried again; it ends the goal just as a failed investigation does.
    case eGoalPlanFailed: token.status = eGoalFinished; return;
    default: return;
    }
}
