/*
 * Two goals for playing with a toy together, one tossing it with another pet, the other tugging on
 * it with a pet or the cursor. Both Filters begin with PassesHead, then check event, partner and
 * toy, and return a weight. On every eGoalNew, Execute works out the stage afresh from where the
 * toy is now: swat it out of a container, fetch it, or play. A swat or fetch that succeeds
 * restarts the goal so the toy is looked at again, while a finished play plan ends it.
 */
#include "Kovi/behaviour/goals/TugGoals.h"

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
#include "Engine/core/XMath.h"
#include "Platform/Random.h"

namespace {

using goalfilter::Attitude;
using goalfilter::SpriteAttitude;

using behaviorhelpers::IsCursor, behaviorhelpers::Adj, behaviorhelpers::Draw;

bool Likes(PetSprite& pet, VrelSprite* target) { return pet.IFeelOKAbout(target) && !pet.IFeelFinickyAbout(target); }

// The head both filters share: a dog, free to play, in an event search, with a toy that is no pet nor pet part.
PetSprite* PassesHead(Goal& goal, CharacterSprite& character, GoalSearchContext context, VrelSprite* toy)
{
    // Returns null when a check fails, otherwise the pet already cast, so the callers need no cast
    // of their own.
    if (!goal.PassesFilterGates(character) || context != eSearchEvent) return nullptr;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet || pet->GetAdjValue(eAdjChrz) != 1 || !pet->AmIOKToDoStuff()) return nullptr;
    const int kind = Adj(toy, 0);
    // A null toy passes here, because the Filters can still let the pet find one itself.
    if (toy && (kind == 4 || kind == 5)) return nullptr;
    return pet;
}

// Gives -1 for a sprite that is no pet, or a pet with no goal manager, no active goal or no
// registered goal. The toss Filter compares the result with its own class to recognise an
// invitation.
int ActiveGoalClassOf(VrelSprite* sprite)
{
    auto* other = dynamic_cast<PetSprite*>(sprite);
    GoalManager* goals = other ? other->GetGoalManager() : nullptr;
    GoalToken* active = goals ? goals->GetActiveGoalToken() : nullptr;
    const Goal* goal = active && active->kind >= 0 ? SBehaviorRegistry::GetGoal(active->kind) : nullptr;
    return goal ? goal->GetClassID() : -1;
}

using behaviorhelpers::Restart;

// A swat goes through the acquire helper, which ends the goal once the toy has been swatted too often.
void StartPlan(PetSprite& pet, GoalToken& token, int plan, int p1, int p2)
{
    // When the helper gives up, the plan fields are left alone. In the other cases they are filled
    // in below, for a swat as for the other plans.
    if (plan == ePlanSwatSprite &&
        acquire::Start(pet, token, token.target1.get(), acquire::Route::kSwat, eNoPlan) == acquire::Route::kGiveUp)
        return;
    token.plan.kind = plan;
    token.plan.target1 = token.target1;
    token.plan.target2 = token.target2;
    token.plan.parameters[0] = p1;
    token.plan.parameters[1] = p2;
}

int& TugStageOf(GoalToken& token) { return token.goalValue1; }
int& RestartsOf(GoalToken& token) { return token.goalValue2; }

} // namespace

// Both Filters use this range, so a change here affects tossing and tugging alike.
RelationshipRange tug::PlayRange()
{
    return goalfilter::Range(1, 0, 2, 0, 0);
}

// ---- Toss ----

GoalTossSpriteWithPet::GoalTossSpriteWithPet() : Goal(20103, "tossSpriteWithPet", true, kDefaultOwnerTag)
{
    SetFlagMask(kKeep | kAlignment);
}

int GoalTossSpriteWithPet::Filter(CharacterSprite& character, GoalSearchContext context, EventName event,
                                  int& priority, XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2,
                                  int& parameter1, int&, int&)
{
    PetSprite* pet = PassesHead(*this, character, context, target1.get());
    if (!pet) return 0;
    VrelSprite* partner = target2.get();
    if (!partner || !pet->IsThisAPet(partner) || pet->AlreadyInvolvedWith(partner, event, false)) return 0;
    // An event from 24 to 37 counts as an invitation only while the partner is itself busy with
    // this goal. Event 30 from a partner doing something else fails the next test and yields 0.
    const bool invitation = event >= 24 && event <= 37 && ActiveGoalClassOf(partner) == GetClassID();
    if (!invitation && event != -1 && event != 19) return 0;
    double factor = 1.0;
    // With no toy given, the pet looks for one and the checks below are skipped. A toy that was
    // given must pass them, and only such a toy can earn the 1.5 factor.
    if (IsEmpty(target1.get())) {
        target1 = pet->FindTossToy();
        if (!target1.get()) return 0;
    } else {
        VrelSprite* toy = target1.get();
        if (pet->IsSpriteInStrongContainer1(toy) || IsCursor(toy) || Adj(toy, 8) >= 50 || pet->IsThisAPet(toy))
            return 0;
        if (Adj(toy, 25) > 50 && Adj(toy, 26) > 50) factor = 1.5;
    }
    if (!pet->MatchRelationships(target2, tug::PlayRange(), !invitation)) return 0;
    const int partnerPart = SpriteAttitude(*pet, partner);
    // The side that starts gets 1 in parameter1 and the side that answers gets 0. Event -1 leaves
    // the parameter and the factor as they are.
    if (event == 19) {
        if (Draw() >= pet->ChanceOfInteractingWithNearbyPet()) return 0;
        factor *= 10;
        parameter1 = 1;
    } else if (invitation) {
        factor *= 10;
        parameter1 = 0;
    }
    priority = 98;
    // A partner attitude of 60 and an own attitude of 40 give 20 + 40 = 60. Factor 10 makes that
    // 600, and a toy that also earned 1.5 makes it 900.
    return int((partnerPart / 3 + Attitude(*pet, 100, 50, 5)) * factor);
}

void GoalTossSpriteWithPet::Execute(CharacterSprite& character, GoalToken& token)
{
    auto* pet = dynamic_cast<PetSprite*>(&character);
    token.secondFlag = 1;
    VrelSprite* toy = token.target1.get();
    switch (token.status) {
    case eGoalNew: {
        token.replace = true;
        if (!pet || IsEmpty(toy) || !token.target2.get()) {
            token.status = eGoalFinished;
            return;
        }
        int& stage = TugStageOf(token);
        // With parameters[0] at 0 the pet goes straight to play and never tries to get the toy.
        // Otherwise a strong container ends the goal, another container calls for a swat, and a
        // toy that is not the pet's control sprite has to be fetched.
        if (token.parameters[0] == 0) {
            stage = tug::kPlay;
        } else if (pet->IsSpriteInStrongContainer1(toy)) {
            token.status = eGoalFinished;
            return;
        } else if (pet->IsSpriteInContainer1(toy)) {
            stage = tug::kSwat;
        } else {
            stage = pet->GetControlSprite() != toy ? tug::kFetch : tug::kPlay;
        }
        switch (stage) {
        case tug::kSwat: StartPlan(*pet, token, ePlanSwatSprite, 0, 0); break;
        case tug::kFetch:
            // The snag is used only if the pet can pounce and the cursor has the toy; otherwise it
            // is a plain pick-up.
            StartPlan(*pet, token,
                      pet->CanIPounce() && pet->IsSpriteBeingHeldByCursor1(toy) ? ePlanSnagHangFromSprite
                                                                                 : ePlanPickUpSprite,
                      0, 0);
            break;
        default: StartPlan(*pet, token, ePlanTossSpriteWithPet, token.parameters[0], -1); break;
        }
        return;
    }
    case eGoalPlanSucceeded:
        // A successful swat or fetch only brings the toy closer, so the goal starts over and picks
        // its stage again.
        if (TugStageOf(token) != tug::kPlay) Restart(pet, token);
        else token.status = eGoalFinished;
        return;
    case eGoalPlanFailed: token.status = eGoalFinished; return;
    default: return;
    }
}

// ---- Tug ----

GoalTugOnSprite::GoalTugOnSprite() : Goal(20105, "tugOnSprite", true, kDefaultOwnerTag)
{
    SetFlagMask(kKeep | kAlignment);
}

int GoalTugOnSprite::Filter(CharacterSprite& character, GoalSearchContext context, EventName event, int& priority,
                            XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int&, int&, int&)
{
    PetSprite* pet = PassesHead(*this, character, context, target1.get());
    if (!pet) return 0;
    int mood = 0, base = 0;
    // Here the pet picks the toy, so the event must arrive without one, and the partner must be a
    // pet.
    if (event == 19) {
        VrelSprite* partner = target2.get();
        if (!partner || !pet->IsThisAPet(partner) || !partner->GetIsRuvo()) return 0;
        if (Draw() >= pet->ChanceOfInteractingWithNearbyPet()) return 0;
        if (pet->AlreadyInvolvedWith(partner, event, false)) return 0;
        if (!IsEmpty(target1.get())) return 0;
        target1 = pet->FindTugToy();
        if (!target1.get()) return 0;
        auto* other = dynamic_cast<PetSprite*>(partner);
        // Being adult counts in either direction. Such a pair needs only the range check, told
        // that an adult is involved; other pairs must also pass MatchRelationships.
        const bool adult = pet->AmIAnAdultToYou(partner) || (other && other->AmIAnAdultToYou(pet));
        const RelationshipRange range = tug::PlayRange();
        if (!pet->MatchRelationshipRangeCheck(range, adult)) return 0;
        if (!adult && !pet->MatchRelationships(target2, range, true)) return 0;
        mood = (Attitude(*pet, 100, 100, 1) + Attitude(*pet, 100, 100, 0)) / 2;
    } else if (event == 20) {
        VrelSprite* toy = target1.get();
        if (IsEmpty(toy) || pet->IsSpriteInStrongContainer1(toy) || Adj(toy, 2) != 35 || !IsCursor(target2.get()))
            return 0;
        mood = (Attitude(*pet, 100, 50, 0) + Attitude(*pet, 100, 50, 1)) / 2;
        base = 500;
    } else {
        return 0;
    }
    // Read again because the event 19 branch has put a newly found toy into target1.
    VrelSprite* toy = target1.get();
    VrelSprite* partner = target2.get();
    if (!Likes(*pet, toy) || !Likes(*pet, partner)) return 0;
    if (goalfilter::AlreadyAfter(*pet, eGoalTugOnSprite, toy, 98)) return 0;
    priority = 98;
    // The base makes the cursor's offer far heavier: a mood of 50 with attitudes of 60 and 30
    // gives 50 + 20 + 10 = 80, and 580 with the 500 added.
    return mood + SpriteAttitude(*pet, partner) / 3 + SpriteAttitude(*pet, toy) / 3 + base;
}

void GoalTugOnSprite::Execute(CharacterSprite& character, GoalToken& token)
{
    auto* pet = dynamic_cast<PetSprite*>(&character);
    token.secondFlag = 1;
    VrelSprite* toy = token.target1.get();
    switch (token.status) {
    case eGoalNew: {
        if (!pet || IsEmpty(toy) || !token.target2.get() || pet->IsSpriteInStrongContainer1(toy)) {
            token.status = eGoalFinished;
            return;
        }
        VrelSprite* holder = pet->GetSpriteHoldingSprite1(toy);
        int& stage = TugStageOf(token);
        // The container test comes before the holder test, so a toy in a container is swatted and
        // not picked up.
        if (pet->IsSpriteInContainer1(toy)) {
            stage = tug::kSwat;
            StartPlan(*pet, token, ePlanSwatSprite, 0, 0);
            return;
        }
        if (!holder) {
            stage = tug::kFetch;
            token.parameters[0] = 1;
            StartPlan(*pet, token, ePlanPickUpSprite, 1, 0);
            return;
        }
        // Set anew at each play start: 1 when this pet holds the toy, 0 when someone else does.
        // This replaces the 1 written before a fetch if another got hold of the toy meanwhile.
        token.parameters[0] = holder == pet ? 1 : 0;
        stage = tug::kPlay;
        token.replace = true;
        StartPlan(*pet, token, ePlanTugOnSprite, -1, -1);
        return;
    }
    case eGoalPlanSucceeded:
        if (TugStageOf(token) != tug::kPlay) Restart(pet, token);
        else token.status = eGoalFinished;
        return;
    // The counter moves only when the cursor really holds the toy, as the tests before it stop the
    // condition early. With kMostRestarts at 4, the fifth such failure ends the goal, whichever
    // stage it came from.
    case eGoalPlanFailed:
        // The user took the toy back: the tug starts again, a few times.
        if (pet && !IsEmpty(toy) && pet->IsSpriteBeingHeldByCursor1(toy) && ++RestartsOf(token) <= kMostRestarts) {
            Restart(pet, token);
            return;
        }
        token.status = eGoalFinished;
        return;
    default: return;
    }
}
