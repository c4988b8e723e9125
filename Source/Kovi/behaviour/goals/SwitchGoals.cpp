/*
 * Finds a toy the pet dislikes and works in steps until the pet holds it and can swap it. Filter
 * gathers toys, drops the unknown ones and offers the first disliked one as target 1. Execute
 * looks up where that toy is on each new start, lets the acquire helper choose the route, and
 * restarts the goal after a swat or a fetch until the swap itself has run.
 */
#include "Kovi/behaviour/goals/SwitchGoals.h"

#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/behaviour/goals/AcquireObject.h"
#include "Kovi/heredity/Personality.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Platform/Random.h"

namespace {

constexpr int kSwitchPriority = 98;
constexpr int kPlayfulnessTrait = 10;
constexpr int kCaseToysChance = 50;

} // namespace

GoalSwitchSprite::GoalSwitchSprite() : Goal(20102, "switchSprite", true, kDefaultOwnerTag) { SetFlagMask(kKeep); }

int& GoalSwitchSprite::StageOf(GoalToken& token) { return token.goalValue1; }

int GoalSwitchSprite::Filter(CharacterSprite& character, GoalSearchContext context, EventName, int& priority,
                             XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int&, int&, int&)
{
    if (!PassesFilterGates(character)) return 0;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet || context != eSearchPersonality || pet->GetAdjValue(eAdjChrz) != 1) return 0;
    const CShlGlobals* shell = Get_ShlGlobals();
    if (!shell || shell->mScreenSaverRunning || shell->mShlMode == 0) return 0;
    // A trait of 95 passes and 94 does not.
    if (!pet->AmIOKToDoStuff() || pet->GetTraitValue2(pet, kPlayfulnessTrait) < kLeastPlayfulness) return 0;
    if (!IsEmpty(target1.get())) return 0;
    target1 = Get_EmptySprite();

    // A list of this search's own: the pet's shared toy list belongs to whatever goal runs.
    tlvector<XTSmartPtr<VrelSprite>> toys;
    const int found = pet->GetAllToys(false, nullptr, toys, false, false);
    // An empty room leads straight to the case; otherwise a draw below 50 is needed. Either way
    // the shelf must be here and the case must exist.
    if ((found == 0 || platform::GamePercent() < kCaseToysChance) && pet->IsShelfHere0())
        if (Sprite_Case* box = Get_g_Case()) pet->GetAllToys(false, box, toys, false, true);
    if (pet->RemoveSpritesWeDontKnowAbout(toys) == 0) return 0;

    VrelSprite* disliked = nullptr;
    for (const XTSmartPtr<VrelSprite>& toy : toys) {
        RelationshipType known = 0;
        // The first match wins, not the least liked toy: with 60, 39 and 10 in the list, the one
        // at 39 is taken. A value of 40 does not count as disliked.
        if (toy && pet->GetSpriteRelationship(toy.get(), known, true) < kDislikedBelow) {
            disliked = toy.get();
            break;
        }
    }
    if (!disliked) return 0;
    if (!IsEmpty(target2.get())) return 0;
    target1 = disliked;
    target2 = Get_EmptySprite();
    priority = kSwitchPriority;
    const Personality* personality = pet->GetPersonality();
    return personality ? personality->MatchAttitude(DataValue(100, 100), kPlayfulnessTrait) : 0;
}

void GoalSwitchSprite::Execute(CharacterSprite& character, GoalToken& token)
{
    auto* pet = dynamic_cast<PetSprite*>(&character);
    GoalManager* goals = pet ? pet->GetGoalManager() : nullptr;
    int& stage = StageOf(token);
    switch (token.status) {
    case eGoalNew: {
        VrelSprite* toy = token.target1.get();
        if (!pet || IsEmpty(toy) || pet->IsSpriteInStrongContainer1(toy)) {
            token.status = eGoalFinished;
            return;
        }
        acquire::Route route = acquire::Route::kPickUp;
        // The order matters: a toy in a container is swatted out before the mouth or the hand is
        // considered, and picking up is what remains.
        if (pet->IsSpriteInContainer1(toy)) route = acquire::Route::kSwat;
        else if (pet->GetControlSprite() == toy) route = acquire::Route::kHeld;
        else if (pet->IsSpriteBeingHeldByCursor1(toy)) route = acquire::Route::kSnag;
        // The acquire helper caps the swats, so a toy that never comes out of its box ends the goal.
        route = acquire::Start(*pet, token, toy, route, ePlanSwitchSprite);
        // Start may return another route than the one asked for, so the stage follows the returned
        // one. Snagging and picking up both count as fetching.
        switch (route) {
        case acquire::Route::kGiveUp: return;
        case acquire::Route::kSwat: stage = kSwat; break;
        case acquire::Route::kHeld: stage = kSwitch; break;
        default:
            stage = kFetch;
            token.plan.parameters[0] = 0;
            token.plan.parameters[1] = 0;
            break;
        }
        return;
    }
    case eGoalPlanSucceeded:
        // The restart looks the toy up again instead of counting the stage on. A boxed toy
        // typically goes from kSwat to kFetch to kSwitch, and success in kSwitch ends the goal.
        // Without a goal manager it ends after the first plan.
        if ((stage == kSwat || stage == kFetch) && goals) {
            goals->RestartGoal(token);
            return;
        }
        token.status = eGoalFinished;
        return;
    case eGoalPlanFailed: token.status = eGoalFinished; return;
    default: return;
    }
}
