/*
 * Lets a pet snub something it is finicky about, spray another pet with a toy, and react to being
 * sprayed. The snub and spray filters settle the targets, priority and weight; Execute then fills
 * token.plan from the token. Spraying can take several plans in a row: each new status looks at
 * where the toy is, and a successful fetching plan restarts the token until the pet holds the toy
 * and sprays.
 */
#include "Kovi/behaviour/goals/SprayGoals.h"

#include "Engine/core/XMath.h"
#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/behaviour/engine/SBehaviorRegistry.h"
#include "Kovi/behaviour/goals/AcquireObject.h"
#include "Kovi/behaviour/goals/GoalFilterSupport.h"
#include "Kovi/heredity/Personality.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/world/CursorSprite.h"
#include "Kovi/world/Match.h"
#include "Platform/Random.h"

namespace {

using goalfilter::Screened;
using goalfilter::Attitude;

using behaviorhelpers::Adj;
constexpr int kSprayable = 27;

} // namespace

// ---- Snubbing ----

GoalSnubSprite::GoalSnubSprite() : Goal(20093, "snubSprite", true, kDefaultOwnerTag) { SetFlagMask(kKeep); }

int GoalSnubSprite::Filter(CharacterSprite& character, GoalSearchContext context, EventName event, int& priority,
                           XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int&, int&, int&)
{
    if (!PassesFilterGates(character)) return 0;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet || (context != eSearchEvent && context != eSearchPersonality)) return 0;
    if (!pet->AmIOKToDoStuff() || Screened(target1.get())) return 0;
    // The thing to snub is the given target1, else target2, else the cursor for a personality
    // search. An event without a target has nothing to snub.
    if (!IsEmpty(target1.get())) {
        if (pet->IsSpriteInStrongContainer1(target1.get()) && !target1->GetRooted()) return 0;
    } else if (!IsEmpty(target2.get())) {
        target1 = target2.get();
    } else if (context == eSearchPersonality) {
        target1 = Get_g_CursorSprite();
    } else {
        return 0;
    }
    VrelSprite* disliked = target1.get();
    if (!disliked || !pet->IFeelOKAbout(disliked) || !pet->IFeelFinickyAbout(disliked)) return 0;
    target2 = Get_EmptySprite();
    // A personality search is urgent by the first test; among events only the listed numbers are,
    // and the rest get priority 25.
    const bool urgent = context != eSearchEvent || event == 4 || event == 5 || event == 6 || event == 20 || event == 21;
    priority = urgent ? 98 : 25;
    // Trait 9 carries the weight and the other three together add a ninth of their sum: 60 with
    // 40, 30 and 20 gives 60 + 10 = 70.
    return Attitude(*pet, 100, 50, 9) +
           (Attitude(*pet, 100, 50, 2) + Attitude(*pet, 0, 50, 7) + Attitude(*pet, 0, 50, 6)) / 9;
}

void GoalSnubSprite::Execute(CharacterSprite&, GoalToken& token)
{
    switch (token.status) {
    case eGoalNew:
        token.replace = true;
        token.plan.kind = ePlanSnubSprite;
        // The filter above hands over an empty target2, so this serves a token that got its second
        // target some other way; that target then takes the place of the first.
        if (!IsEmpty(token.target2.get())) {
            token.target1 = token.target2;
            token.plan.target1 = token.target2;
        }
        return;
    case eGoalPlanSucceeded:
    case eGoalPlanFailed: token.status = eGoalFinished; return;
    default: return;
    }
}

// ---- Being sprayed ----

GoalSprayed::GoalSprayed() : Goal(20094, "sprayed", false, kDefaultOwnerTag) {}

void GoalSprayed::Execute(CharacterSprite&, GoalToken& token)
{
    switch (token.status) {
    case eGoalNew:
        token.replace = true;
        token.plan.kind = ePlanSprayed;
        token.plan.parameters[0] = token.parameters[0];
        token.plan.parameters[1] = token.parameters[1];
        return;
    case eGoalPlanSucceeded:
    case eGoalPlanFailed: token.status = eGoalFinished; return;
    default: return;
    }
}

// ---- Spraying ----

int& GoalSpraySprite::StageOf(GoalToken& token) { return token.goalValue1; }

GoalSpraySprite::GoalSpraySprite() : Goal(20095, "spraySprite", true, kDefaultOwnerTag)
{
    SetFlagMask(kAlignment | kKeep);
}

// Handles three kinds of event: 19, which must pass a chance draw; 24 to 37, answers to a pet
// whose active goal is this same one; and -1, which needs neither test and leaves parameter1
// alone.
int GoalSpraySprite::Filter(CharacterSprite& character, GoalSearchContext context, EventName event, int& priority,
                            XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1, int&,
                            int&)
{
    if (!PassesFilterGates(character)) return 0;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet || context != eSearchEvent || !pet->AmIOKToDoStuff() || Screened(target1.get())) return 0;
    VrelSprite* other = target2.get();
    if (!other || !pet->IsThisAPet(other) || pet->AlreadyInvolvedWith(other, event, false)) return 0;
    const bool answer = event >= 24 && event <= 37;
    if (event != 19 && event != -1 && !answer) return 0;
    if (answer) {
        // Only spraying back at a pet that is spraying.
        auto* otherPet = dynamic_cast<PetSprite*>(other);
        GoalManager* goals = otherPet ? otherPet->GetGoalManager() : nullptr;
        GoalToken* active = goals ? goals->GetActiveGoalToken() : nullptr;
        if (!active || active->kind != GetRegistryIndex()) return 0;
    }
    if (IsEmpty(target1.get())) {
        // Something that sprays: a toy whose kind is the sprayable kind.
        AdjMatch match;
        match.Append(eAdjToyz, eTestEqual, kSprayable);
        target1 = pet->GenericFindToyMatch(match, false);
        if (!target1.get()) return 0;
    }
    VrelSprite* toy = target1.get();
    // A toy handed in by the caller has not been through the search above, so its kind is tested
    // here for both cases.
    if (pet->IsSpriteInStrongContainer1(toy) || Adj(toy, 2) != kSprayable || Adj(toy, 8) == 100) return 0;
    RelationshipRange range;
    range.low.affinityType = 0;
    range.low.affinityModifier = 0;
    range.high.affinityType = 0;
    range.high.affinityModifier = 0;
    range.adultRule = 0;
    if (!pet->MatchRelationships(target2, range, true)) return 0;
    double factor = 1.0;
    if (event == 19) {
        // With a chance of 30, draws 0 to 29 go on and 30 to 99 stop here.
        if (rand2(0, 99) >= pet->ChanceOfInteractingWithNearbyPet()) return 0;
        factor = 10.0;
        parameter1 = 1;
    } else if (answer) {
        factor = 10.0;
        parameter1 = 0;
    }
    priority = 98;
    // An attitude of 45 weighs 450 for event 19 or an answer, and 45 for event -1.
    return int(Attitude(*pet, 100, 100, 10) * factor);
}

void GoalSpraySprite::Execute(CharacterSprite& character, GoalToken& token)
{
    auto* pet = dynamic_cast<PetSprite*>(&character);
    VrelSprite* toy = token.target1.get();
    switch (token.status) {
    case eGoalNew: {
        token.replace = true;
        if (!pet || IsEmpty(toy) || pet->IsSpriteInStrongContainer1(toy)) {
            token.status = eGoalFinished;
            return;
        }
        int& stage = StageOf(token);
        // The stage is worked out from where the toy is now, not counted up, so a restart goes
        // straight to the step that is still needed.
        stage = pet->IsSpriteInContainer1(toy) ? kInBox : pet->AmIAttachedToSprite1(toy) ? kHeld : kLoose;
        if (stage == kInBox) {
            acquire::Start(*pet, token, toy, acquire::Route::kSwat, eNoPlan);
        } else if (stage == kLoose) {
            token.plan.kind =
                pet->CanIPounce() && pet->IsSpriteBeingHeldByCursor1(toy) ? ePlanSnagHangFromSprite : ePlanPickUpSprite;
            token.plan.parameters[0] = 0;
            token.plan.parameters[1] = 0;
        } else {
            token.plan.kind = ePlanSpraySprite;
        }
        // Set after acquire::Start, so the toy and the other pet are the plan's targets whichever
        // branch ran.
        token.plan.target1 = toy;
        token.plan.target2 = token.target2;
        return;
    }
    case eGoalPlanSucceeded:
        // The stage still names the plan that has just succeeded: kInBox and kLoose restart to
        // look at the toy again, while kHeld means the spraying itself is done.
        if (StageOf(token) != kHeld && pet && pet->GetGoalManager()) pet->GetGoalManager()->RestartGoal(token);
        else token.status = eGoalFinished;
        return;
    case eGoalPlanFailed: token.status = eGoalFinished; return;
    default: return;
    }
}
