/*
 * Runs hoarding as a loop over toys, with the stage kept in the token. Each new start looks at
 * where the toy is now and picks the plan that fits: free it, get hold of it, or carry it to the
 * hoard. A delivered toy leads back to choosing another, or for some cats to guarding. The loop
 * ends when no toy is left to choose, a plan fails, the toy is locked away, or a guard pass rolls
 * high.
 */
#include "Kovi/behaviour/goals/HoardGoals.h"

#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/behaviour/goals/AcquireObject.h"
#include "Kovi/heredity/Personality.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Platform/Random.h"

int& GoalHoardSprites::StageOf(GoalToken& token) { return token.goalValue1; }

GoalHoardSprites::GoalHoardSprites() : Goal(20043, "hoardSprites", true, kDefaultOwnerTag) { SetFlagMask(kKeep); }

int GoalHoardSprites::Filter(CharacterSprite& character, GoalSearchContext context, EventName, int& priority,
                             XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int&, int&, int&)
{
    if (!PassesFilterGates(character)) return 0;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet || context != eSearchPersonality) return 0;
    const CShlGlobals* g = Get_ShlGlobals();
    if (g && g->mScreenSaverRunning) return 0;
    if (!pet->AmIOKToDoStuff()) return 0;
    if (!IsEmpty(target1.get()) || !IsEmpty(target2.get())) return 0;
    target1 = Get_EmptySprite();
    target2 = Get_EmptySprite();
    priority = 98;
    const Personality* personality = pet->GetPersonality();
    // The score is the personality's match for attitude 12 alone, so a pet without a personality
    // never proposes hoarding.
    return personality ? personality->MatchAttitude(DataValue(100, 50), 12) : 0;
}

void GoalHoardSprites::Execute(CharacterSprite& character, GoalToken& token)
{
    auto* pet = dynamic_cast<PetSprite*>(&character);
    int& stage = StageOf(token);
    // Callers set the stage first, because the new start reads it to choose what comes next.
    auto restart = [&] {
        if (GoalManager* goals = pet ? pet->GetGoalManager() : nullptr) goals->RestartGoal(token);
        else token.status = eGoalNew;
    };
    switch (token.status) {
    case eGoalNew: {
        if (!pet) {
            token.status = eGoalFinished;
            return;
        }
        VrelSprite* toy = token.target1.get();
        // Tested at every new start, as the toy may have been put out of reach since the last
        // plan. On the first start the target is the empty sprite from Filter, and the test is
        // skipped.
        if (!IsEmpty(toy) && pet->IsSpriteInStrongContainer1(toy)) {
            token.status = eGoalFinished;
            return;
        }
        if (stage == 0) {
            toy = pet->GetHoardingSprite();
            token.target1 = toy;
            token.plan.target1 = toy;
            if (!toy) {
                token.status = eGoalFinished;
                return;
            }
        }
        // The stage is worked out afresh from the toy's place, not counted up. A toy freed at
        // stage 1 gives 2 on the next start, and once the pet holds it, 3. Guarding is left out
        // because it is not about any one toy.
        if (stage != 4) {
            if (pet->IsSpriteInContainer1(toy)) stage = 1;
            else if (static_cast<ScriptSprite*>(toy) == pet->GetControlSprite()) stage = 3;
            else stage = 2;
        }
        switch (stage) {
        case 1: acquire::Start(*pet, token, toy, acquire::Route::kSwat, eNoPlan); return;
        case 2: {
            // A toy in the user's hand has to be snagged from it; otherwise it is picked up.
            const bool snag = pet->IsSpriteBeingHeldByCursor1(toy);
            if (acquire::Start(*pet, token, toy, snag ? acquire::Route::kSnag : acquire::Route::kPickUp, eNoPlan) !=
                acquire::Route::kGiveUp) {
                token.plan.parameters[0] = 0;
                token.plan.parameters[1] = 0;
            }
            return;
        }
        case 3:
            token.plan.kind = ePlanHoardSprites;
            token.plan.target1 = toy;
            return;
        default: token.plan.kind = ePlanGuardSprites; return;
        }
    }
    case eGoalPlanSucceeded:
        // Rolls of 90 and above end the guarding, about one pass in ten. Lower rolls leave the
        // stage at 4, so the cat guards again.
        if (stage == 4 && platform::GamePercent() > kStopGuardingAbove) {
            token.status = eGoalFinished;
            return;
        }
        if (stage == 3)
            stage = pet && pet->GetAdjValue(eAdjChrz) == 0 && platform::GamePercent() < kGuardChance ? 4 : 0;
        restart();
        return;
    case eGoalPlanFailed: token.status = eGoalFinished; return;
    default: return;
    }
}
