/*
 * Decides when a pet wants to chase, chew or dig, and carries those goals out. A Filter refuses
 * with 0 or answers a weight, settling the targets and priority on the way; Execute then acts on
 * the token's status, writing a plan for a new goal and finishing or restarting when that plan
 * ends. Chewing can take several plans in a row, such as knocking the toy loose, fetching it and
 * chewing it. Progress between plans is kept in the token's goal values, not in the goal objects.
 */
#include "Kovi/behaviour/goals/ChaseGoals.h"

#include "Engine/core/XMath.h"
#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/behaviour/goals/AcquireObject.h"
#include "Kovi/behaviour/goals/GoalFilterSupport.h"
#include "Kovi/heredity/Personality.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/world/CursorSprite.h"
#include "Platform/Random.h"

namespace {

using goalfilter::Range;

using goalfilter::Screened;
using goalfilter::Attitude;
using goalfilter::SpriteAttitude;

using behaviorhelpers::IsCursor, behaviorhelpers::Adj;

using behaviorhelpers::IsDog;

// Play from the idle search waits its turn; play after one of these events is wanted now.
bool CalmSearch(GoalSearchContext context, EventName event)
{
    return context == eSearchEvent && event != 4 && event != 5 && event != 6 && event != 20 && event != 21;
}

using behaviorhelpers::AsPet;

GoalToken* RunningGoalOf(PetSprite* pet)
{
    GoalManager* goals = pet ? pet->GetGoalManager() : nullptr;
    GoalToken* top = goals ? goals->GetActiveGoalToken() : nullptr;
    // A token of kind -1 counts as no goal, so callers get either a real running goal or null.
    return top && top->kind != -1 ? top : nullptr;
}

using behaviorhelpers::Restart;

// After a failed plan: again while the target is still on the floor within reach, a bounded number of times.
void RestartOrFinish(PetSprite* pet, GoalToken& token, VrelSprite* target)
{
    // The count comes last in the condition, so a target that is gone, boxed or above the horizon
    // ends the goal without using up a restart. The increment comes before the comparison, so the
    // goal restarts at most kMostRestarts - 1 times.
    if (pet && !IsEmpty(target) && !pet->IsSpriteInContainer1(target) && !pet->IsSpriteAboveHorizon1(target) &&
        ++chase::RestartsOf(token) < chase::kMostRestarts) {
        chase::ChewKindOf(token) = 0;
        Restart(pet, token);
        return;
    }
    token.status = eGoalFinished;
}

} // namespace

namespace chase {

int& RestartsOf(GoalToken& token) { return token.goalValue2; }
int& ChewKindOf(GoalToken& token) { return token.goalValue1; }

RelationshipRange ChaseRange(bool adultPair) { return adultPair ? Range(1, 0, 1, 0, 2) : Range(0, 0, 1, 0, 0); }
RelationshipRange SniffRange() { return Range(2, 1, 2, 2, 0); }

} // namespace chase

// ---- A chase in two roles ----

GoalChaseFlirt::GoalChaseFlirt() : Goal(20014, "chaseFlirt", true, kDefaultOwnerTag)
{
    SetFlagMask(kAlignment | kKeep);
}

int GoalChaseFlirt::Filter(CharacterSprite& character, GoalSearchContext context, EventName event, int& priority,
                           XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1,
                           int& parameter2, int& parameter3)
{
    if (!PassesFilterGates(character)) return 0;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet) return 0;
    // The whole decision is left to the pet's shared filter, which gets this goal's registry index
    // and the sniff range and may fill in targets, priority and parameters through the references.
    return pet->MCIFilter(GetRegistryIndex(), character, context, event, priority, target1, target2, parameter1,
                          parameter2, parameter3, chase::SniffRange(), EventName(-1));
}

void GoalChaseFlirt::Execute(CharacterSprite& character, GoalToken& token)
{
    auto* pet = dynamic_cast<PetSprite*>(&character);
    switch (token.status) {
    case eGoalNew: {
        if (!pet) {
            token.status = eGoalFinished;
            return;
        }
        token.replace = false;
        token.plan.kind = ePlanChaseFlirt;
        // The partner may be null here, when the second target is no pet. RunningGoalOf accepts
        // that, and the role then stays as proposed.
        PetSprite* partner = AsPet(*pet, token.target2.get());
        // Both sides proposed the same role: the one that starts second takes the other.
        if (const GoalToken* theirs = RunningGoalOf(partner);
            theirs && theirs->kind == eGoalChaseFlirt && theirs->parameters[0] == token.parameters[0])
            token.parameters[0] = theirs->parameters[0] == 0 ? 1 : 0;
        // Copied only after the role is settled. If both pets proposed 0, this one becomes 1, its
        // plan gets 1, and the partner is handed the run-away goal below; if both proposed 1, this
        // one becomes 0 and hands out nothing.
        token.plan.parameters[0] = token.parameters[0];
        // The chaser's plan waits for its partner to run away: hand the partner its side.
        if (token.parameters[0] == 1 && partner && partner->GetGoalManager())
            partner->GetGoalManager()->AddGoal(GoalToken(eGoalRunAwayFlirt, token.priority, Get_EmptySprite(), pet,
                                                         0, -1, -1));
        return;
    }
    case eGoalPlanSucceeded:
    case eGoalPlanFailed: token.status = eGoalFinished; return;
    default: return;
    }
}

// ---- Chasing another pet ----

GoalChaseSprite::GoalChaseSprite() : Goal(20015, "chaseSprite", true, kDefaultOwnerTag)
{
    SetFlagMask(kAlignment | kKeep);
}

int GoalChaseSprite::Filter(CharacterSprite& character, GoalSearchContext context, EventName event, int& priority,
                            XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1, int&,
                            int&)
{
    if (!PassesFilterGates(character)) return 0;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet || context != eSearchEvent || !pet->AmIOKToDoStuff() || Screened(target1.get())) return 0;
    // The pet to chase arrives as the second target; the first must be empty, and Execute moves
    // the second into its place.
    PetSprite* other = AsPet(*pet, target2.get());
    if (!other || pet->AlreadyInvolvedWith(other, event, false)) return 0;
    // Both pets must regard each other as adults; a one-sided answer uses the narrower, non-adult
    // range.
    const bool adultPair = pet->AmIAnAdultToYou(other) && other->AmIAnAdultToYou(pet);
    const RelationshipRange range = chase::ChaseRange(adultPair);
    if (!pet->MatchRelationshipRangeCheck(range, adultPair)) return 0;
    if (event != 35 && event != 19) return 0;
    if (!IsEmpty(target1.get())) return 0;
    // Written before the remaining tests, so a refusal further down can still leave the first
    // target set to the empty sprite.
    target1 = Get_EmptySprite();
    if (!GetAllowInfant() && !pet->MatchRelationships(target2, range, event != 35)) return 0;
    if (event == 35) {
        // Only a dog takes up the invitation to a chase.
        if (!IsDog(*pet)) return 0;
        parameter1 = 0;
    } else {
        // The roll must be below the chance: with a chance of 30, a roll of 29 goes on and a roll
        // of 30 refuses. Event 35 skips this roll.
        if (rand2(0, 99) >= pet->ChanceOfInteractingWithNearbyPet()) return 0;
        parameter1 = 1;
    }
    priority = 98;
    return SpriteAttitude(*pet, target2.get()) / 3 + Attitude(*pet, 100, 100, 2);
}

void GoalChaseSprite::Execute(CharacterSprite& character, GoalToken& token)
{
    auto* pet = dynamic_cast<PetSprite*>(&character);
    switch (token.status) {
    case eGoalNew:
        if (!pet) {
            token.status = eGoalFinished;
            return;
        }
        token.plan.kind = ePlanChaseSprite;
        // The quarry is moved to the first target because the restart check after a failed plan
        // looks there. A goal queued with only a first target keeps it, and this block is skipped.
        if (token.target2.get() != Get_EmptySprite()) {
            token.target1 = token.target2;
            token.plan.target1 = token.target2;
        }
        // Tested after the move above, so the parameter describes the sprite really chased, which
        // need not be a pet.
        token.plan.parameters[0] = pet->IsThisAPet(token.target1.get()) ? 1 : 0;
        return;
    case eGoalPlanSucceeded: token.status = eGoalFinished; return;
    case eGoalPlanFailed: RestartOrFinish(pet, token, token.target1.get()); return;
    default: return;
    }
}

// ---- Chewing a toy ----

GoalChewOnSprite::GoalChewOnSprite() : Goal(20016, "chewOnSprite", true, kDefaultOwnerTag) { SetFlagMask(kKeep); }

int GoalChewOnSprite::Filter(CharacterSprite& character, GoalSearchContext context, EventName event, int& priority,
                             XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int&, int&, int&)
{
    if (!PassesFilterGates(character)) return 0;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet || (context != eSearchEvent && context != eSearchPersonality && context != eSearchIdling)) return 0;
    if (!pet->AmIOKToDoStuff() || Screened(target1.get())) return 0;
    double factor = 1.0;
    if (IsEmpty(target1.get())) {
        // A toy the pet finds for itself skips the container and adjective tests below, but still
        // has to pass the liking and finickiness tests that follow.
        target1 = pet->FindChewToy();
        if (!target1.get()) return 0;
    } else {
        VrelSprite* toy = target1.get();
        if (pet->IsSpriteInStrongContainer1(toy) || Adj(toy, 8) == 100) return 0;
        // Doubles the weight for a toy whose adjective 19 is 50 or more; the cursor itself never
        // gets this.
        if (!IsCursor(toy) && Adj(toy, 19) > 49) factor = 2.0;
    }
    VrelSprite* toy = target1.get();
    if (!pet->IFeelOKAbout(toy) || pet->IFeelFinickyAbout(toy)) return 0;
    const int attitude = SpriteAttitude(*pet, toy);
    if (IsEmpty(target2.get())) {
        target2 = Get_EmptySprite();
    } else if (IsCursor(target2.get())) {
        // Offered from the hand: still chewed, less keenly.
        target2 = Get_EmptySprite();
        // Halves whatever factor was set before, so a doubled toy offered from the hand is back at
        // 1. With an attitude of 60 and a personality part of 40 the weight is then (20 + 40) * 1
        // = 60.
        factor /= 2;
    } else {
        return 0;
    }
    priority = CalmSearch(context, event) ? 25 : IsCursor(toy) ? 98 : 75;
    // The factor applies to both parts of the sum, and the cast drops any fraction.
    return int((attitude / 3 + Attitude(*pet, 30, 50, 0)) * factor);
}

void GoalChewOnSprite::Execute(CharacterSprite& character, GoalToken& token)
{
    auto* pet = dynamic_cast<PetSprite*>(&character);
    VrelSprite* toy = token.target1.get();
    switch (token.status) {
    case eGoalNew: {
        if (!pet || IsEmpty(toy) || pet->IsSpriteInStrongContainer1(toy)) {
            token.status = eGoalFinished;
            return;
        }
        // A reference into the token: the kind noted here is what the success case reads once the
        // plan has ended. It is worked out afresh on each new start, so a restart sees where the
        // toy is now.
        int& kind = chase::ChewKindOf(token);
        kind = pet->IsSpriteInContainer1(toy)    ? chase::kInContainer
               : pet->GetControlSprite() == toy ? chase::kCarried
                                                 : chase::kLoose;
        if (kind == chase::kInContainer) {
            // Knocked out first; the swat cap of the acquire helper ends a goal whose toy never comes out.
            acquire::Start(*pet, token, toy, acquire::Route::kSwat, eNoPlan);
            // The helper has already written the swat plan or finished the token, so nothing below
            // may overwrite it.
            return;
        }
        token.plan.target1 = toy;
        if (kind == chase::kCarried) {
            token.plan.kind = ePlanChewOnSprite;
            return;
        }
        token.plan.kind = pet->CanIPounce() && pet->IsSpriteBeingHeldByCursor1(toy) ? ePlanSnagHangFromSprite
                                                                                  : ePlanPickUpSprite;
        // Parameter 1 is 0 here, while acquire::Start writes 1 for these same plans, so the helper
        // can't simply replace this code.
        token.plan.parameters[0] = 0;
        token.plan.parameters[1] = 0;
        return;
    }
    case eGoalPlanSucceeded:
        // For a loose toy the first success finds it in the mouth and restarts; the new start
        // notes kCarried and runs the chew plan, whose success falls through to the end. The <
        // tests rely on the fetching kinds sorting below kCarried.
        if (chase::ChewKindOf(token) == chase::kInContainer ||
            (chase::ChewKindOf(token) < chase::kCarried && pet && pet->GetControlSprite() == toy)) {
            // Knocked loose, or fetched into the mouth: now chew it.
            Restart(pet, token);
            return;
        }
        // A fetch that ended without the toy in the mouth (another pet, say) would fetch again every frame.
        if (chase::ChewKindOf(token) < chase::kCarried) {
            token.status = eGoalFinished;
            return;
        }
        // Reached only after the chew itself, since the kinds that still had to fetch the toy have
        // returned above.
        if (pet) pet->DetachSprites(10, 666);
        token.status = eGoalFinished;
        return;
    // A failed swat that leaves the toy in its container ends the goal, because the restart check
    // refuses a contained target.
    case eGoalPlanFailed: RestartOrFinish(pet, token, toy); return;
    default: return;
    }
}

// ---- Digging at a hole ----

GoalDigUpSprite::GoalDigUpSprite() : Goal(20024, "digUpSprite", true, kDefaultOwnerTag) { SetFlagMask(kKeep); }

int GoalDigUpSprite::Filter(CharacterSprite& character, GoalSearchContext context, EventName event, int& priority,
                            XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int&, int&, int&)
{
    if (!PassesFilterGates(character)) return 0;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet || (context != eSearchEvent && context != eSearchPersonality && context != eSearchIdling)) return 0;
    if (!IsDog(*pet) || !pet->AmIOKToDoStuff() || Screened(target1.get())) return 0;
    constexpr int kHole = 16;
    if (!IsEmpty(target1.get())) {
        if (Adj(target1.get(), 2) != kHole) return 0;
        // The hole is accepted in either slot but always handed on as the second target. One in
        // the first slot wins and replaces whatever the second held.
        target2 = target1;
        target1 = Get_EmptySprite();
    } else {
        target1 = Get_EmptySprite();
        if (IsEmpty(target2.get())) {
            // With neither slot filled the pet looks for a hole itself; finding none refuses the
            // goal.
            target2 = pet->GetHoleToDigUp();
            if (!target2.get()) return 0;
        } else if (Adj(target2.get(), 2) != kHole) {
            return 0;
        }
    }
    priority = CalmSearch(context, event) ? 25 : 75;
    const int a = Attitude(*pet, 100, 50, 1);
    const int b = Attitude(*pet, 75, 50, 0);
    const int c = Attitude(*pet, 100, 50, 4);
    const int d = Attitude(*pet, 100, 50, 10);
    // The first two attitudes count three times as much as the last two: with a and b at 40 and c
    // and d at 60 the weight is 120 / 6 + 80 / 2 = 60.
    return (c + d) / 6 + (a + b) / 2;
}

void GoalDigUpSprite::Execute(CharacterSprite&, GoalToken& token)
{
    switch (token.status) {
    case eGoalNew:
        // Sets only the plan's kind and first parameter, leaving the plan's targets as they are.
        token.plan.kind = ePlanDig;
        token.plan.parameters[0] = 0;
        return;
    case eGoalPlanSucceeded:
    // One plan is all this goal gets: unlike chasing a sprite or chewing, a failed dig is not
    // tried again.
    case eGoalPlanFailed: token.status = eGoalFinished; return;
    default: return;
    }
}
