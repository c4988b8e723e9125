/*
 * Turns chosen rest and nursing goals into plans. Execute acts on token.status: a new goal fills
 * token.plan, and the plan's outcome arrives as a later status that ends the goal or, for
 * sleep-walking, restarts it. The sleep-walk is a small state machine whose stage, search count
 * and drop point live in the token, so they must survive RestartGoal. The other two goals have
 * filters that return a weight, or 0 to stay out.
 */
#include "Kovi/behaviour/goals/SleepTogetherGoals.h"

#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/behaviour/goals/GoalFilterSupport.h"
#include "Kovi/heredity/Personality.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Engine/core/XMath.h"
#include "Platform/Random.h"

namespace {

using goalfilter::InScreenSaver;
using goalfilter::Attitude;

using behaviorhelpers::Adj, behaviorhelpers::Draw;

} // namespace

// ---- Sleeping together ----

GoalSleepTogether::GoalSleepTogether() : Goal(20089, "sleepTogether", true, kDefaultOwnerTag)
{
    SetFlagMask(kKeep);
}

RelationshipRange GoalSleepTogether::Range()
{
    return goalfilter::Range(2, 2, 2, 3, 1);
}

// The pet's MCIFilter does the matching; this method adds the gate check, its registry index and
// Range(), and passes the reference arguments straight through.
int GoalSleepTogether::Filter(CharacterSprite& character, GoalSearchContext context, EventName event, int& priority,
                              XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1,
                              int& parameter2, int& parameter3)
{
    if (!PassesFilterGates(character)) return 0;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet) return 0;
    return pet->MCIFilter(GetRegistryIndex(), character, context, event, priority, target1, target2, parameter1,
                          parameter2, parameter3, Range(), EventName(-1));
}

void GoalSleepTogether::Execute(CharacterSprite&, GoalToken& token)
{
    switch (token.status) {
    case eGoalNew:
        token.replace = true;
        token.plan.kind = ePlanSleepTogether;
        token.plan.target1 = token.target1;
        token.plan.target2 = token.target2;
        token.plan.parameters[0] = token.parameters[0];
        token.plan.parameters[1] = token.parameters[1];
        return;
    case eGoalPlanSucceeded:
    case eGoalPlanFailed: token.status = eGoalFinished; return;
    default: return;
    }
}

// ---- Sleep-walking ----

GoalSleepWalk::GoalSleepWalk() : Goal(20090, "sleepwalk", true, kDefaultOwnerTag)
{
    SetFlagMask(kKeep | kBlocksSearch);
}

// Each new status plans one stage, and its success picks the next stage and restarts the token.
// The path is kStir, kFindToy, then kCarryToy or kWander, and kBackToSleep, which may lead to
// kWander again. A failed plan ends the walk.
void GoalSleepWalk::Execute(CharacterSprite& character, GoalToken& token)
{
    auto* pet = dynamic_cast<PetSprite*>(&character);
    int& stage = StageOf(token);
    switch (token.status) {
    case eGoalNew: {
        if (!pet || pet->GetAdjValue(eAdjChrz) != 1) {
            token.status = eGoalFinished;
            return;
        }
        pet->EyesClosed();
        pet->LookForward();
        token.replace = true;
        token.plan.parameters[0] = token.plan.parameters[1] = token.plan.parameters[2] = 0;
        token.plan.kind = eNoPlan;
        // From a count of 0, ten misses raise it to 11 and leave toy null. No toy, or a draw below
        // 60, turns the stage to kWander, which the switch below plans in this same call.
        if (stage == kFindToy) {
            VrelSprite* toy = nullptr;
            while (!toy && ++SearchesOf(token) <= kMostToySearches) toy = pet->GetCloseToy(nullptr);
            if (toy && Draw() >= 60) {
                const CShlGlobals* g = Get_ShlGlobals();
                const XRect screen = g ? g->mShlRect : XRect();
                token.target1 = toy;
                token.plan.kind = ePlanPickUpSprite;
                token.plan.target1 = toy;
                token.plan.parameters[1] = 0;
                // Where the toy goes: the middle of the screen, give or take; kept in the goal for the drop.
                token.parameters[1] = (screen.left + screen.right) / 2 + rand2(-30, 30);
                // For a screen from 0 to 600 the middle is 300 and the drop falls between 270 and
                // 330. parameters[0] stays out of this because it flags a wander.
                token.parameters[2] = (screen.top + screen.bottom) / 2 + rand2(-30, 30);
                return;
            }
            stage = kWander;
        }
        switch (stage) {
        case kStir:
            token.plan.kind = ePlanMetascript;
            token.plan.parameters[0] = kStirAction;
            break;
        case kCarryToy: {
            const int x = token.parameters[1], y = token.parameters[2];
            token.plan.kind = ePlanDropZone;
            token.plan.target1 = token.target1;
            token.plan.parameters[0] = 0;
            token.plan.parameters[1] = x;
            token.plan.parameters[2] = y;
            break;
        }
        case kWander:
            token.plan.kind = ePlanMetascript;
            token.plan.parameters[0] = kWanderAction;
            token.parameters[0] = 1;
            break;
        default:
            token.plan.kind = ePlanMetascript;
            token.plan.parameters[0] = kBackToSleepAction;
            break;
        }
        return;
    }
    case eGoalPlanSucceeded:
        if (token.parameters[0] == 1) {
            // The flag must be cleared here: left at 1, the next success would land in this branch
            // again and the kBackToSleep draw that ends the walk would not be reached.
            token.parameters[0] = 0;
            stage = kBackToSleep;
        } else if (stage == kBackToSleep) {
            // A lower draw sends the pet wandering once more, and that wander leads back to this
            // test.
            if (Draw() >= 10) {
                token.status = eGoalFinished;
                return;
            }
            stage = kWander;
        } else if (stage == kCarryToy) {
            stage = Draw() > 49 ? kBackToSleep : kWander;
        } else {
            // Steps kStir to kFindToy and, after a pick-up, kFindToy to kCarryToy.
            ++stage;
        }
        if (GoalManager* goals = pet ? pet->GetGoalManager() : nullptr) goals->RestartGoal(token);
        else token.status = eGoalFinished;
        return;
    case eGoalPlanFailed: token.status = eGoalFinished; return;
    default: return;
    }
}

// ---- Suckling ----

GoalSuckleSprite::GoalSuckleSprite() : Goal(20100, "suckleSprite", true, kDefaultOwnerTag)
{
    SetFlagMask(kKeep | kAllowWhenPaired | kAllowNewborn | kAllowInfant);
}

// Adds a third each of the toy's appeal, the attitude read at index 7 and the summed moods, then
// half of what eBioAge lacks to 100, so a younger pet scores higher. With 60, 50, 30 and an age of
// 20 that is 20 + 16 + 10 + 40 = 86. Without a personality the first part is 0 and the second
// counts as 50.
int GoalSuckleSprite::Score(PetSprite& pet, VrelSprite* toy)
{
    Personality* personality = pet.GetPersonality();
    const int toyPart = personality && !IsEmpty(toy) ? personality->MatchAttitude(DataValue(100, 100), toy) : 0;
    DataValue sucking;
    if (personality) personality->GetSpriteAttitude(7, sucking);
    const int moods = Attitude(pet, 0, 25, 0) + Attitude(pet, 100, 25, 1) + Attitude(pet, 0, 25, 2);
    const int age = PetSprite::GetPetBiorhythm2(&pet, eBioAge);
    int score = toyPart / 3 + (personality ? sucking.Center() : 50) / 3 + moods / 3 + (100 - age) / 2;
    // A pet low in any of the first three traits is less keen.
    for (int trait = 0; trait < 3; ++trait)
        if (pet.GetTraitValue2(&pet, trait) < 31) {
            // The break keeps it to one halving however many traits are low: 86 becomes 43, not
            // 21.
            score /= 2;
            break;
        }
    return score;
}

int GoalSuckleSprite::Filter(CharacterSprite& character, GoalSearchContext context, EventName, int& priority,
                             XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>&, int&, int&, int&)
{
    if (!PassesFilterGates(character) || context != eSearchEvent || InScreenSaver()) return 0;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    VrelSprite* toy = target1.get();
    if (!pet || IsEmpty(toy)) return 0;
    // Adj is read only after the IsEmpty test above, so it is given a real toy.
    const int kind = Adj(toy, 0);
    if (kind == 4 || kind == 5 || pet->IsSpriteInStrongContainer1(toy) || Adj(toy, 2) != 18 || !pet->IFeelOKAbout(toy))
        return 0;
    priority = 98;
    return Score(*pet, toy);
}

void GoalSuckleSprite::Execute(CharacterSprite&, GoalToken& token)
{
    switch (token.status) {
    case eGoalNew:
        token.plan.kind = ePlanSuckleSprite;
        token.plan.target1 = token.target1;
        token.plan.target2 = token.target2;
        return;
    case eGoalPlanSucceeded:
    case eGoalPlanFailed: token.status = eGoalFinished; return;
    default: return;
    }
}
