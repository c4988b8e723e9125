/*
 * The filters here score a goal for the goal search: 0 declines, and anything else comes with a
 * priority and adjusted targets. Execute then steps through token.status, filling a plan for a new
 * token and finishing or restarting when it ends. The three carrying goals work in legs: they free
 * or fetch the object, restart, and look afresh at where it is, until the last plan can run. The
 * token's goalValue1 remembers which leg was under way, so that success can tell a finished fetch
 * from a finished goal, while the ledge goal counts its failures in goalValue2.
 */
#include "Kovi/behaviour/goals/CursorGoals.h"

#include "Engine/core/XRegion.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/behaviour/goals/AcquireObject.h"
#include "Kovi/behaviour/goals/GoalFilterSupport.h"
#include "Kovi/heredity/Personality.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/CursorSprite.h"
#include "Kovi/world/Oberon.h"
#include "Platform/Random.h"

namespace {

using goalfilter::Screened;
using goalfilter::Attitude;

// The null test matters when the pet controls nothing: without it a null object would equal a null
// control sprite and count as held.
bool Holds(PetSprite& pet, VrelSprite* object)
{
    return object && static_cast<ScriptSprite*>(object) == pet.GetControlSprite();
}
using behaviorhelpers::RestartOrRenew;
// Three goals use this slot with two meanings. Bring and bury store a CarryRoute, where 1 is
// picking up and 2 the final leg; the shame goal stores 0 for fetching and 1 for the final leg.
int& RouteOf(GoalToken& token) { return token.goalValue1; }

// A loose object: snagged from the hand by a pet that pounces, else picked up.
void StartPickUp(PetSprite& pet, GoalToken& token, VrelSprite* object)
{
    // Both conditions are needed for a snag: an object lying free, or one in the hand of a pet
    // that cannot pounce, goes by the pick-up route.
    const bool snag = pet.CanIPounce() && pet.IsSpriteBeingHeldByCursor1(object);
    if (acquire::Start(pet, token, object, snag ? acquire::Route::kSnag : acquire::Route::kPickUp, eNoPlan) ==
        acquire::Route::kGiveUp)
        return;
    // These are set after Start, so they hold whatever it wrote into the plan; when it gives up
    // the plan is left as it stands.
    token.plan.parameters[0] = 0;
    token.plan.parameters[1] = 0;
}

// The paired pet number that means the pet has no partner; the ledge filter accepts only this
// value.
constexpr uint16_t kNobody = 65535;
constexpr EAreaAdj kGroundRegion = 0;

} // namespace

// ---- Acting neglected ----

GoalActNeglected::GoalActNeglected() : Goal(20001, "actNeglected", true, kDefaultOwnerTag) {}

void GoalActNeglected::Execute(CharacterSprite&, GoalToken& token)
{
    switch (token.status) {
    case eGoalNew:
        token.replace = true;
        token.plan.kind = ePlanActNeglected;
        token.plan.target1 = Get_g_CursorSprite();
        token.plan.target2 = Get_g_CursorSprite();
        return;
    // Success and failure end the goal alike, so the act is played once per token.
    case eGoalPlanSucceeded:
    case eGoalPlanFailed: token.status = eGoalFinished; return;
    default: return;
    }
}

// ---- Affection to the hand ----

GoalAffectionToCursor::GoalAffectionToCursor() : Goal(20004, "affectionToCursor", true, kDefaultOwnerTag)
{
    SetFlagMask(kKeep | kAllowWhenPaired);
}

int GoalAffectionToCursor::Filter(CharacterSprite& character, GoalSearchContext context, EventName, int& priority,
                                  XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int&, int&, int&)
{
    if (!PassesFilterGates(character)) return 0;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet || (context != eSearchEvent && context != eSearchPersonality && context != eSearchIdling)) return 0;
    const CShlGlobals* g = Get_ShlGlobals();
    if ((g && g->mNoXCursor) || !pet->AmIOKToDoStuff()) return 0;
    // This goal concerns the hand alone. A second target rules it out, and so does a first target
    // that is already filled with something other than the cursor.
    if (Screened(target2.get()) || !IsEmpty(target2.get())) return 0;
    VrelSprite* cursor = Get_g_CursorSprite();
    if (!cursor || (!IsEmpty(target1.get()) && target1.get() != cursor)) return 0;
    // The pointer off the window is no hand held out in the scene: the walk to it ends at the edge of the room.
    if (!shellstate::PlayArea().Contains(cursor->GetDrawPoint())) return 0;
    if (!pet->IFeelOKAbout(cursor) || pet->IFeelFinickyAbout(cursor)) return 0;
    target2 = Get_EmptySprite();
    target1 = cursor;
    priority = 75;
    // The first pair of attitudes weighs three times as much as the second, and both divisions
    // drop the remainder. With a = 100, b = 50, d = 60 and e = 30 the score is 150 / 2 + 90 / 6 =
    // 75 + 15 = 90.
    const int a = Attitude(*pet, 0, 150, 2), b = Attitude(*pet, 100, 75, 7);
    const int d = Attitude(*pet, 100, 50, 3), e = Attitude(*pet, 100, 50, 9);
    return (a + b) / 2 + (d + e) / 6;
}

void GoalAffectionToCursor::Execute(CharacterSprite& character, GoalToken& token)
{
    auto* pet = dynamic_cast<PetSprite*>(&character);
    switch (token.status) {
    case eGoalNew: {
        token.replace = true;
        if (!pet) {
            token.plan.kind = ePlanAffectionToCursor;
            return;
        }
        // One trait, mapped to 0 to 25, serves both as the limit for the second draw and as the
        // plan's two parameters. The draws are separate and both must fall below their limits, so
        // hanging from the hand stays rare even for a pet with both traits high.
        const int hang = pet->MapTraitToRange(1, 0, 25);
        if (platform::GamePercent() < pet->MapTraitToRange(0, 0, 25) && platform::GamePercent() < hang) {
            token.plan.kind = ePlanSnagHangFromSprite;
            token.plan.parameters[0] = hang;
            token.plan.parameters[1] = hang;
            token.target1 = Get_g_CursorSprite();
            token.plan.target1 = Get_g_CursorSprite();
        } else if (pet->GetAdjValue(eAdjChrz) == 1 && platform::GamePercent() < pet->MapTraitToRange(9, 0, 50)) {
            // Reached only when the hanging draws fail, and only for characters of kind 1; the
            // rest fall through to plain affection.
            token.plan.kind = ePlanWantAttention;
        } else {
            token.plan.kind = ePlanAffectionToCursor;
        }
        return;
    }
    case eGoalPlanSucceeded:
    case eGoalPlanFailed: token.status = eGoalFinished; return;
    default: return;
    }
}

// ---- Getting onto a ledge ----

GoalBeOnLedge::GoalBeOnLedge() : Goal(20006, "beOnLedge", true, kDefaultOwnerTag) { SetFlagMask(kKeep | kBlocksSearch); }

int GoalBeOnLedge::Filter(CharacterSprite& character, GoalSearchContext context, EventName event, int& priority,
                          XTSmartPtr<VrelSprite>&, XTSmartPtr<VrelSprite>& target2, int& parameter1, int&, int&)
{
    if (!PassesFilterGates(character)) return 0;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet || (context != eSearchEvent && context != eSearchPersonality && context != eSearchIdling)) return 0;
    if (!pet->AmIOKToDoStuff() || pet->GetPairedPetNumber() != kNobody || Screened(target2.get())) return 0;
    constexpr int kLedgeEvent = 55;
    // An event search is answered for event 55 alone; the personality and idling searches pass
    // whatever the event is.
    if (context == eSearchEvent && event != kLedgeEvent) return 0;
    // Event 55 gets 100 or 99 by a random draw, and both stand above the 75 given otherwise.
    if (event == kLedgeEvent) priority = platform::GamePercent() > 49 ? 100 : 99;
    else priority = 75;
    parameter1 = 0;
    // Kind 0 has no trait threshold to pass. Attitudes of 80, 60 and 30 score 140 / 2 + 30 / 3 =
    // 80.
    if (pet->GetAdjValue(eAdjChrz) == 0)
        return (Attitude(*pet, 100, 70, 0) + Attitude(*pet, 100, 100, 5)) / 2 + Attitude(*pet, 100, 50, 2) / 3;
    // A dog climbs only when bold and lively enough.
    if (pet->GetTraitValue2(pet, 3) < 76 || pet->GetTraitValue2(pet, 5) < 76) return 0;
    return (Attitude(*pet, 100, 70, 0) + Attitude(*pet, 100, 25, 3) + Attitude(*pet, 100, 50, 5)) / 3;
}

void GoalBeOnLedge::Execute(CharacterSprite& character, GoalToken& token)
{
    switch (token.status) {
    case eGoalNew:
        token.replace = true;
        token.plan.kind = ePlanBeOnLedge;
        // The plan takes the goal's first target as its second, so the two slots do not match by
        // position.
        token.plan.target2 = token.target1;
        token.plan.parameters[0] = token.parameters[0];
        token.plan.parameters[1] = 1;
        return;
    case eGoalPlanSucceeded: token.status = eGoalFinished; return;
    // The counter rises before it is compared with kMostRetries: failures one to three restart the
    // goal and the fourth ends it, which makes four attempts in all. A failure at step 0 ends it
    // at once, without being counted.
    case eGoalPlanFailed:
        // Failing at the first step means there is no way up; later failures are worth a few more tries.
        if (token.plan.stepIndex == MakePlanStepIndex(0, eStepFailure) || ++token.goalValue2 > kMostRetries) {
            token.status = eGoalFinished;
            return;
        }
        RestartOrRenew(dynamic_cast<PetSprite*>(&character), token);
        return;
    default: return;
    }
}

// ---- Bringing one thing to another ----

GoalBringSpriteToSprite::GoalBringSpriteToSprite() : Goal(20008, "bringSpriteToSprite", true, kDefaultOwnerTag)
{
    SetFlagMask(kAlignment | kKeep);
}

void GoalBringSpriteToSprite::Execute(CharacterSprite& character, GoalToken& token)
{
    auto* pet = dynamic_cast<PetSprite*>(&character);
    VrelSprite* object = token.target1.get();
    switch (token.status) {
    case eGoalNew:
        // An object in a strong container ends the goal, while an ordinary container only adds a
        // leg in which the object is swatted out.
        if (!pet || IsEmpty(object) || pet->IsSpriteInStrongContainer1(object)) {
            token.status = eGoalFinished;
            return;
        }
        // The route is worked out anew on every restart. An object in a container goes through 0
        // (swat it out), then 1 (pick it up) if it now lies loose, then 2 (bring it) once held,
        // with a restart after each of the first two.
        if (pet->IsSpriteInContainer1(object)) RouteOf(token) = int(CarryRoute::kInContainer);
        else if (Holds(*pet, object)) RouteOf(token) = int(CarryRoute::kHeld);
        else RouteOf(token) = int(CarryRoute::kPickUp);
        switch (CarryRoute(RouteOf(token))) {
        case CarryRoute::kInContainer: acquire::Start(*pet, token, object, acquire::Route::kSwat, eNoPlan); break;
        case CarryRoute::kPickUp: StartPickUp(*pet, token, object); break;
        case CarryRoute::kHeld: token.plan.kind = ePlanBringSpriteToSprite; break;
        }
        return;
    case eGoalPlanSucceeded:
        // Success on an earlier leg only means the object is nearer to hand; the goal is done when
        // the kHeld leg succeeds.
        if (RouteOf(token) != int(CarryRoute::kHeld)) {
            RestartOrRenew(pet, token);
            return;
        }
        token.status = eGoalFinished;
        return;
    // Any failed leg ends the goal, and no retries are counted as they are for the ledge.
    case eGoalPlanFailed: token.status = eGoalFinished; return;
    default: return;
    }
}

// ---- Bringing a toy back in shame ----

GoalBringToyInShame::GoalBringToyInShame() : Goal(20009, "bringToyInShame", true, kDefaultOwnerTag) { SetFlagMask(0); }

void GoalBringToyInShame::Execute(CharacterSprite& character, GoalToken& token)
{
    auto* pet = dynamic_cast<PetSprite*>(&character);
    VrelSprite* toy = token.target1.get();
    switch (token.status) {
    case eGoalNew:
        token.replace = true;
        // A toy put away or taken by the hand cannot be brought back: the goal is over.
        if (!pet || IsEmpty(toy) || pet->IsSpriteInContainer1(toy) || pet->IsSpriteBeingHeldByCursor1(toy)) {
            token.status = eGoalFinished;
            return;
        }
        // A held toy goes straight to the last leg. Otherwise the pet picks it up first, and the
        // restart after that success comes back here with the toy held.
        if (Holds(*pet, toy)) {
            RouteOf(token) = 1;
            token.plan.kind = ePlanBringToyInShame;
        } else {
            RouteOf(token) = 0;
            if (acquire::Start(*pet, token, toy, acquire::Route::kPickUp, eNoPlan) != acquire::Route::kGiveUp) {
                token.plan.parameters[0] = 0;
                token.plan.parameters[1] = 0;
            }
        }
        return;
    case eGoalPlanSucceeded:
        // Here 0 is the fetching leg, so its success leads to another pass and not to the end.
        if (RouteOf(token) == 0) {
            RestartOrRenew(pet, token);
            return;
        }
        token.status = eGoalFinished;
        return;
    case eGoalPlanFailed: token.status = eGoalFinished; return;
    default: return;
    }
}

// ---- Burying ----

GoalBurySprite::GoalBurySprite() : Goal(20010, "burySprite", true, kDefaultOwnerTag) { SetFlagMask(kKeep); }

int GoalBurySprite::Filter(CharacterSprite& character, GoalSearchContext context, EventName event, int& priority,
                           XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>&, int&, int&, int&)
{
    if (!PassesFilterGates(character)) return 0;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet || (context != eSearchEvent && context != eSearchPersonality && context != eSearchIdling)) return 0;
    if (pet->GetAdjValue(eAdjChrz) != 1 || !pet->AmIOKToDoStuff() || Screened(target1.get())) return 0;
    const Area* area = g_Oberon.GetCurrentArea();
    // The area must have at least one piece in its ground region, or there is nowhere to dig.
    if (!area || area->GetAdjRegion(kGroundRegion).GetCount() == 0) return 0;
    // With no object offered, the pet looks for one itself; what it finds must still pass the
    // checks below.
    if (IsEmpty(target1.get())) target1 = pet->FindBuryToy();
    VrelSprite* object = target1.get();
    if (IsEmpty(object)) return 0;
    const bool cursor = object == Get_g_CursorSprite();
    // Size 100 rules an object out, but the cursor is exempt from that test because its case is
    // settled separately at the end.
    if (pet->AlreadyInvolvedWith(object, event, false) || (!cursor && object->GetAdjValue(eAdjSize) == 100)) return 0;
    if (!pet->IFeelOKAbout(object) || pet->IFeelFinickyAbout(object)) return 0;
    // Event 53 is tested first and gives 99 in any context. Searches not started by an event, and
    // the five listed events, give 75; any other event gives 25.
    if (event == 53) priority = 99;
    else if (context != eSearchEvent || event == 20 || event == 5 || event == 6 || event == 21 || event == 4)
        priority = 75;
    else priority = 25;
    // Attitudes of 60, 40 and 30 score 100 / 2 + 30 / 3 = 60; had the object been the cursor, the
    // result would be 60 / 4 = 15.
    const int score =
        (Attitude(*pet, 100, 50, 1) + Attitude(*pet, 100, 50, 0)) / 2 + Attitude(*pet, 0, 50, 4) / 3;
    if (!cursor) return score;
    // The hand itself cannot be buried: the wish is a quarter as strong and aims at nothing in particular.
    target1 = Get_EmptySprite();
    return score / 4;
}

void GoalBurySprite::Execute(CharacterSprite& character, GoalToken& token)
{
    auto* pet = dynamic_cast<PetSprite*>(&character);
    VrelSprite* object = token.target1.get();
    switch (token.status) {
    case eGoalNew: {
        if (!pet || IsEmpty(object)) {
            token.status = eGoalFinished;
            return;
        }
        // Something kept inside a toy of kind 16 is dug at where it lies.
        const auto* holder = dynamic_cast<const VrelSprite*>(object->GetInHost());
        // An object with no host, or with one that is not a VrelSprite, gives a null holder and
        // takes the ordinary routes.
        const bool hosted = holder && holder->GetAdjValue(eAdjToyz) == 16;
        // A hosted object skips both the swat and the pick-up, so kHeld here also covers something
        // the pet does not hold but may dig at right away.
        if (pet->IsSpriteInContainer1(object) && !hosted) RouteOf(token) = int(CarryRoute::kInContainer);
        else if (!Holds(*pet, object) && !hosted) RouteOf(token) = int(CarryRoute::kPickUp);
        else RouteOf(token) = int(CarryRoute::kHeld);
        switch (CarryRoute(RouteOf(token))) {
        case CarryRoute::kInContainer: acquire::Start(*pet, token, object, acquire::Route::kSwat, eNoPlan); break;
        case CarryRoute::kPickUp: StartPickUp(*pet, token, object); break;
        case CarryRoute::kHeld:
            token.plan.kind = ePlanDig;
            token.plan.target2 = nullptr;
            token.plan.parameters[0] = 1;
            break;
        }
        return;
    }
    case eGoalPlanSucceeded:
        // After a swat or a pick-up the goal starts over and chooses its route again; only a
        // successful dig finishes it.
        if (RouteOf(token) != int(CarryRoute::kHeld)) {
            RestartOrRenew(pet, token);
            return;
        }
        token.status = eGoalFinished;
        return;
    case eGoalPlanFailed: token.status = eGoalFinished; return;
    default: return;
    }
}
