/*
 * Scores and starts goals for rolling, running, scaring, riding, fleeing and claw sharpening. A
 * Filter returns 0 to decline, or a score together with the priority and targets; the matching
 * Execute turns the token into a plan. The simpler goals let RunsOnePlan start the plan and end on
 * either result, while riding and fleeing may restart and keep their progress in SwitchOf. Run
 * targets concern two filters: GoalRunAround takes pets whose trait 3 is at least 50,
 * GoalRunAwayFromSprite takes timid ones and cats, so a bold cat can pass both.
 */
#include "Kovi/behaviour/goals/FleeGoals.h"

#include "Engine/core/XMath.h"
#include "Engine/core/XRegion.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/behaviour/goals/GoalFilterSupport.h"
#include "Kovi/behaviour/plans/FleePlans.h"
#include "Kovi/heredity/Personality.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/toys/Sprite_Util.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/CursorSprite.h"
#include "Kovi/world/Oberon.h"

namespace {

using goalfilter::Range;

using goalfilter::Screened;
using goalfilter::Attitude;
using goalfilter::SpriteAttitude;

using behaviorhelpers::Draw, behaviorhelpers::Adj, behaviorhelpers::IsCursor, behaviorhelpers::IsCat;
bool IsRunTarget(VrelSprite* target) { return target && Adj(target, eAdjToyz) == flee::kRunTarget; }
bool UrgentEvent(EventName event) { return event == 20 || event == 5 || event == 6 || event == 21 || event == 4; }

int Trait(PetSprite& pet, int trait) { return pet.GetTraitValue2(&pet, trait); }

const XRegion& SceneRegion(EAreaAdj adj)
{
    // Returned by reference when there is no current area, so it has to be static to outlive the
    // call. Callers then see a region with a count of 0.
    static const XRegion kNone;
    const Area* area = g_Oberon.GetCurrentArea();
    return area ? area->GetAdjRegion(adj) : kNone;
}

using shellstate::PlayAreaOr;

void EmptyIfNone(XTSmartPtr<VrelSprite>& target)
{
    // Puts the shared empty sprite in place of a target that counts as empty, so the goal is
    // proposed with a definite sprite in that slot.
    if (IsEmpty(target.get())) target = Get_EmptySprite();
}

// Play and running wait their turn unless the search came from one of these events.
int PlayPriority(EventName event) { return UrgentEvent(event) ? 75 : 25; }

using behaviorhelpers::Restart;

// The status stays eGoalNew after the plan is chosen. Callers rely on that to tell a start from an
// ending and add plan parameters afterwards.
void RunsOnePlan(GoalToken& token, int plan, bool replaceable)
{
    switch (token.status) {
    case eGoalNew:
        if (replaceable) token.replace = true;
        token.plan.kind = plan;
        return;
    case eGoalPlanSucceeded:
    case eGoalPlanFailed: token.status = eGoalFinished; return;
    default: return;
    }
}

using behaviorhelpers::AsPet;

} // namespace

namespace flee {
// One token slot with two uses: for riding it is a flag that turns the next attempt into a swat,
// for fleeing it counts failed flights.
int& SwitchOf(GoalToken& token) { return token.goalValue2; }
} // namespace flee

// ---- Rolling on the ground ----

GoalRollOnGround::GoalRollOnGround() : Goal(20080, "rollOnGround", true, kDefaultOwnerTag) { SetFlagMask(kKeep); }

int GoalRollOnGround::Filter(CharacterSprite& character, GoalSearchContext context, EventName event, int& priority,
                             XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int&, int&, int&)
{
    if (!PassesFilterGates(character)) return 0;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet || context == eSearchBiorhythm || !pet->AmIOKToDoStuff() || Screened(target1.get())) return 0;
    if (context == eSearchEvent && event != 54) return 0;
    if (!IsEmpty(target1.get())) return 0;
    // Without a rolling spot the pet rolls only when asked to, where it stands.
    if (SceneRegion(8).GetCount() == 0 && event != 54) return 0;
    target1 = Get_EmptySprite();
    EmptyIfNone(target2);
    const bool asked = context == eSearchEvent && event == 54;
    priority = asked ? 99 : 75;
    // The bonus puts a request far above other scores: an attitude of 40 gives 3040 when asked and
    // 80 while idling. The two never combine, because asked requires an event search.
    const int score = (asked ? 3000 : 0) + Attitude(*pet, 100, 100, 0);
    return context == eSearchIdling ? score * 2 : score;
}

void GoalRollOnGround::Execute(CharacterSprite&, GoalToken& token) { RunsOnePlan(token, ePlanRollOnGround, true); }

// ---- Running about ----

GoalRunAround::GoalRunAround() : Goal(20081, "runAround", true, kDefaultOwnerTag) { SetFlagMask(kKeep); }

int GoalRunAround::Filter(CharacterSprite& character, GoalSearchContext context, EventName, int& priority,
                          XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1, int&,
                          int&)
{
    if (!PassesFilterGates(character)) return 0;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet) return 0;
    const bool runTarget = IsRunTarget(target1.get());
    // An event search is accepted only for a run target; without one, running starts from idling
    // or personality searches.
    const bool contextOK = context == eSearchIdling || context == eSearchPersonality ||
                           (context == eSearchEvent && runTarget);
    if (!contextOK || !pet->AmIOKToDoStuff()) return 0;
    int sum = 0, count = 0;
    if (runTarget) {
        if (Trait(*pet, 3) < 50) return 0;
        // The run target itself is dropped, and only parameter1 tells the plan which kind of run
        // this is.
        target1 = Get_EmptySprite();
        parameter1 = flee::kRunTarget;
        priority = 99;
        sum = Attitude(*pet, 100, 100, 3);
        count = 1;
    } else {
        if (Screened(target1.get())) return 0;
        GoalManager* goals = pet->GetGoalManager();
        // After a recent run the pet is held back unless the draw reaches 95, so a repeat is rare
        // but possible.
        if (goals && goals->DidGoalRecently(GetRegistryIndex(), 180) && Draw() < 95) return 0;
        if (!IsEmpty(target1.get())) return 0;
        if (SceneRegion(4).GetCount() == 0) return 0;
        target1 = Get_EmptySprite();
        priority = 75;
    }
    EmptyIfNone(target2);
    sum += Attitude(*pet, 100, 100, 0);
    count += 1;
    // A run target averages two attitudes, so 80 and 40 give 60. An ordinary run has one term and
    // a count of 1, which leaves its attitude unchanged.
    const int score = sum / count;
    return context == eSearchIdling ? score * 2 : score;
}

void GoalRunAround::Execute(CharacterSprite&, GoalToken& token)
{
    RunsOnePlan(token, ePlanRunAround, true);
    // The play-area run is the plan's parameter: without it a run target would look for a running box.
    if (token.status == eGoalNew) token.plan.parameters[0] = token.parameters[0];
}

// ---- Running away to be chased ----

GoalRunAwayFlirt::GoalRunAwayFlirt() : Goal(20082, "runawayFlirt", true, kDefaultOwnerTag)
{
    SetFlagMask(kAlignment | kKeep);
    mParameters[0] = 0;
}

int GoalRunAwayFlirt::Filter(CharacterSprite& character, GoalSearchContext context, EventName event, int& priority,
                             XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1,
                             int& parameter2, int& parameter3)
{
    if (!PassesFilterGates(character)) return 0;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet) return 0;
    return pet->MCIFilter(GetRegistryIndex(), character, context, event, priority, target1, target2, parameter1,
                          parameter2, parameter3, Range(2, 1, 2, 2, 0), EventName(-1));
}

void GoalRunAwayFlirt::Execute(CharacterSprite& character, GoalToken& token)
{
    auto* pet = dynamic_cast<PetSprite*>(&character);
    // Later calls only need the shared ending; the role is settled once, at the start.
    if (token.status != eGoalNew) {
        RunsOnePlan(token, ePlanRunAwayFlirt, true);
        return;
    }
    if (!pet) {
        token.status = eGoalFinished;
        return;
    }
    token.replace = true;
    token.plan.kind = ePlanRunAwayFlirt;
    // Both proposed the same role: the later one takes the other.
    PetSprite* partner = AsPet(*pet, token.target2.get());
    GoalManager* theirGoals = partner ? partner->GetGoalManager() : nullptr;
    const GoalToken* theirs = theirGoals ? theirGoals->GetActiveGoalToken() : nullptr;
    // If both pets hold 0 this one becomes 1, and if both hold 1 it becomes 0. This must come
    // before the role is copied to the plan, or both would play the same part.
    if (theirs && theirs->kind == eGoalRunAwayFlirt && theirs->parameters[0] == token.parameters[0])
        token.parameters[0] = theirs->parameters[0] == 0 ? 1 : 0;
    token.plan.parameters[0] = token.parameters[0];
}

// ---- Scaring another pet ----

GoalScarePet::GoalScarePet() : Goal(20084, "scarePet", true, kDefaultOwnerTag) { SetFlagMask(kAlignment | kKeep); }

int GoalScarePet::Filter(CharacterSprite& character, GoalSearchContext context, EventName event, int& priority,
                         XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1,
                         int& parameter2, int& parameter3)
{
    if (!PassesFilterGates(character)) return 0;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet) return 0;
    return pet->MCIFilter(GetRegistryIndex(), character, context, event, priority, target1, target2, parameter1,
                          parameter2, parameter3, Range(0, 0, 0, 0, 0), EventName(-1));
}

void GoalScarePet::Execute(CharacterSprite&, GoalToken& token)
{
    RunsOnePlan(token, ePlanScarePet, true);
    // The role from the filter is added after RunsOnePlan, while the status still shows a fresh
    // start.
    if (token.status == eGoalNew) token.plan.parameters[0] = token.parameters[0];
}

// ---- Riding a toy ----

GoalRideOnSprite::GoalRideOnSprite() : Goal(20079, "rideOnSprite", true, kDefaultOwnerTag) { SetFlagMask(kKeep); }

int GoalRideOnSprite::Filter(CharacterSprite& character, GoalSearchContext context, EventName event, int& priority,
                             XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int&, int&, int&)
{
    if (!PassesFilterGates(character)) return 0;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet || context != eSearchEvent || !pet->AmIOKToDoStuff() || Screened(target1.get())) return 0;
    double weight = 1.0;
    VrelSprite* toy = target1.get();
    if (IsEmpty(toy)) {
        toy = pet->FindRideableToy();
        if (!toy || pet->IsSpriteInContainer1(toy)) return 0;
        target1 = toy;
    } else {
        // A toy handed in by the search must be free of a strong container, be fully rideable at
        // 100, not have size 100 and not be the cursor.
        if (pet->IsSpriteInStrongContainer1(toy) || Adj(toy, eAdjSize) == 100 || IsCursor(toy) ||
            Adj(toy, eAdjRideable) != 100)
            return 0;
        if (pet->GetSpriteSpeed1(toy) > 0) weight = 2.0;
    }
    // A toy handed in has already passed the test for 100, so it weighs 4 when moving and 2 when
    // still. A toy the pet found weighs 2, or 1 if it is less rideable.
    if (Adj(toy, eAdjRideable) == 100) weight *= 2.0;
    if (!pet->IFeelOKAbout(toy) || pet->IFeelFinickyAbout(toy)) return 0;
    const int a = SpriteAttitude(*pet, toy);
    if (IsCursor(target2.get())) {
        target2 = Get_EmptySprite();
        // With the cursor as second target the score is halved and the cursor is dropped; a
        // different second sprite rules the ride out.
        weight /= 2.0;
    } else if (IsEmpty(target2.get())) {
        target2 = Get_EmptySprite();
    } else {
        return 0;
    }
    priority = PlayPriority(event);
    // With a weight of 4, a toy attitude of 60 and trait attitudes of 50 and 30, the score is 4 *
    // (20 + 40) = 240.
    return int(weight * (a / 3 + (Attitude(*pet, 100, 100, 5) + Attitude(*pet, 100, 100, 0)) / 2));
}

void GoalRideOnSprite::Execute(CharacterSprite& character, GoalToken& token)
{
    auto* pet = dynamic_cast<PetSprite*>(&character);
    switch (token.status) {
    case eGoalNew: token.plan.kind = flee::SwitchOf(token) ? ePlanSwatSprite : ePlanRideOnSprite; return;
    case eGoalPlanSucceeded: token.status = eGoalFinished; return;
    case eGoalPlanFailed: {
        VrelSprite* toy = token.target1.get();
        const bool held = pet && !IsEmpty(toy) && pet->GetSpriteHoldingSprite1(toy);
        // Once the flag is set a failed swat ends the goal, which keeps it from going round for
        // ever. A toy held by something ends it at once.
        if (pet && !flee::SwitchOf(token) && !held) {
            // Half the time a failed ride turns into a swat at the toy; otherwise the ride is tried again.
            if (Draw() < 50) flee::SwitchOf(token) = 1;
            Restart(pet, token);
            return;
        }
        token.status = eGoalFinished;
        return;
    }
    default: return;
    }
}

// ---- Fleeing a sprite ----

GoalRunAwayFromSprite::GoalRunAwayFromSprite() : Goal(20083, "runawayFromSprite", true, kDefaultOwnerTag)
{
    SetFlagMask(kKeep);
}

int GoalRunAwayFromSprite::Filter(CharacterSprite& character, GoalSearchContext context, EventName event,
                                  int& priority, XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2,
                                  int& parameter1, int&, int&)
{
    if (!PassesFilterGates(character)) return 0;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet) return 0;
    const bool runTarget = IsRunTarget(target1.get());
    if (context != eSearchEvent || (event != 34 && !runTarget)) return 0;
    // Run targets are let through the screening that stops other sprites.
    if (Screened(target1.get()) && !runTarget) return 0;
    const bool strong = target1.get() && Adj(target1.get(), 36) > 50;
    const int courage = Trait(*pet, 3);
    bool timid = courage < 25;
    // Against a run target cats are always timid. Other pets are timid below 25, by chance from 25
    // to 49, and not at all from 50 up.
    if (runTarget) {
        if (IsCat(*pet)) timid = true;
        else if (courage < 50) timid = timid || Draw() < pet->MapTraitToRange(3, 50, 0);
        else timid = false;
    }
    if (IsEmpty(target1.get())) {
        if (IsEmpty(target2.get())) return 0;
        // With only a second target given, that is the sprite to flee; target2 is emptied further
        // down.
        target1 = target2;
    }
    double weight = 1.0;
    int base = 0, avg = 0, a = 0;
    if (runTarget) {
        // Measures how far the pet's feet are below the top of the play area. Larger values make a
        // glance certain, given socialDiversion, and below 450 event 13 leads to no flight.
        const int height = pet->GetDrawRect().bottom - PlayAreaOr(XRect(0, 0, 1024, 768)).top;
        const bool glance = (height > 300 || Draw() < 30) && pet->mHeld.socialDiversion;
        // The pet's own marker sprite takes the target's place, so the flight is from the spot
        // where the run target was, even if that moves on.
        if (Sprite_Util* spot = pet->GetUtilitySprite(0)) {
            spot->SetDrawPoint(target1->GetDrawPoint());
            target1 = spot;
        }
        // A bold pet gives at most a look and declines. Looks and cries happen inside the filter,
        // so they can occur even when this goal is not the one chosen.
        if (!timid) {
            if (glance) pet->LookAtSprite1(target1.get());
            return 0;
        }
        priority = 99;
        parameter1 = 1;
        auto cry = [&] {
            if (IsCat(*pet)) pet->PushCatLayeredAction(PickFrom2(1457, 1042), 1, 0);
            else pet->MapAndPlayPetSound(24);
        };
        if (event == 14) {
            cry();
            // Far above ordinary scores. The attitude terms stay 0 on this path, so the result is
            // exactly 10000.
            base = 10000;
        } else if (event == 13 && height < 450) {
            if (glance) pet->LookAtSprite1(target1.get());
            return 0;
        } else if (event == 13) {
            if (IsCat(*pet)) {
                base = 10000;
                if (Draw() < 50) cry();
            } else {
                avg = Attitude(*pet, 0, 50, 3);
            }
        } else {
            return 0;
        }
    } else {
        const bool ok = pet->IFeelOKAbout(target1.get());
        if (ok && !strong && !timid && event != 34) return 0;
        a = SpriteAttitude(*pet, target1.get(), 0, 100);
        // A disliked sprite counts double: with avg 40 and an attitude of 60 the score is 2 * (40
        // + 20) = 120, against 60 for one the pet feels fine about.
        weight = ok ? 1.0 : 2.0;
        priority = UrgentEvent(event) ? 99 : 98;
        avg = Attitude(*pet, 0, 50, 3);
    }
    target2 = Get_EmptySprite();
    return int(weight * (base + avg + a / 3));
}

void GoalRunAwayFromSprite::Execute(CharacterSprite& character, GoalToken& token)
{
    auto* pet = dynamic_cast<PetSprite*>(&character);
    switch (token.status) {
    case eGoalNew:
        // A pet cannot flee from itself, and the plan choice below needs a valid pet.
        if (!pet || token.target1.get() == pet) {
            token.status = eGoalFinished;
            return;
        }
        // A token that carries a second target flees that one, so the token and the plan are both
        // pointed at it.
        if (!IsEmpty(token.target2.get())) {
            token.target1 = token.target2;
            token.plan.target1 = token.target2;
        }
        token.plan.parameters[0] = token.parameters[0];
        // Hiding needs a shelf here, a pet not already overlapping the case, and a draw below 25;
        // otherwise the pet runs.
        token.plan.kind = pet->IsShelfHere0() && !pet->AmIOverlappingWithSprite1(Get_g_Case()) && Draw() < 25
                              ? ePlanHideBehindSprite
                              : ePlanRunAwayFromSprite;
        return;
    case eGoalPlanSucceeded: token.status = eGoalFinished; return;
    case eGoalPlanFailed:
        // The container test comes first, so a contained sprite ends the goal without adding to
        // the count. Otherwise each failure is counted, and restarts stop once the count reaches
        // kMostFlights.
        if (pet && !pet->IsSpriteInContainer1(token.target1.get()) &&
            ++flee::SwitchOf(token) < flee::kMostFlights) {
            Restart(pet, token);
            return;
        }
        token.status = eGoalFinished;
        return;
    default: return;
    }
}

// ---- Sharpening claws ----

GoalSharpenClawsOnSprite::GoalSharpenClawsOnSprite() : Goal(20085, "sharpenClawsOnSprite", true, kDefaultOwnerTag)
{
    SetFlagMask(kKeep);
}

int GoalSharpenClawsOnSprite::Filter(CharacterSprite& character, GoalSearchContext context, EventName event,
                                     int& priority, XTSmartPtr<VrelSprite>& target1,
                                     XTSmartPtr<VrelSprite>& target2, int&, int&, int&)
{
    if (!PassesFilterGates(character)) return 0;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet || (context != eSearchEvent && context != eSearchIdling) || !IsCat(*pet) || !pet->AmIOKToDoStuff() ||
        Screened(target1.get()) || !(pet->GetIsMauk() || pet->GetIsRuvo()))
        return 0;
    double weight = 1.0;
    int a = 0;
    Sprite_Util* spot = pet->GetUtilitySprite(0);
    if (IsEmpty(target1.get())) {
        VrelSprite* toy = pet->FindSharpenableToy();
        const XRegion& spots = SceneRegion(9);
        // A marked spot is used when there is no toy, or by chance when there is one. The count is
        // checked first because the next line takes a remainder by it.
        if (spots.GetCount() > 0 && spot && (!toy || Draw() < flee::kSpotChance)) {
            const auto& r = spots.GetRect(platform::GameDraw() % spots.GetCount());
            // The marker sprite is moved to the top left corner of the chosen rectangle and then
            // serves as an ordinary target.
            spot->SetDrawPoint(XPoint(int(r.left), int(r.top)));
            target1 = spot;
        } else if (toy) {
            target1 = toy;
        } else {
            return 0;
        }
    } else if (pet->IsSpriteInStrongContainer1(target1.get()) || Adj(target1.get(), eAdjSize) < 100) {
        return 0;
    }
    // Feelings are checked only for real objects; the marker merely stands for a place, so its
    // attitude stays 0.
    const bool onSpot = target1.get() == spot;
    if (!onSpot) {
        if (!pet->IFeelOKAbout(target1.get()) || pet->IFeelFinickyAbout(target1.get())) return 0;
        a = SpriteAttitude(*pet, target1.get());
    }
    if (IsCursor(target2.get())) {
        target2 = Get_EmptySprite();
        weight = 0.5;
    } else if (IsEmpty(target2.get())) {
        target2 = Get_EmptySprite();
    } else {
        return 0;
    }
    // Only an event search that is not urgent and concerns a real object gets the low priority;
    // idling searches and marked spots get 75.
    priority = context == eSearchEvent && !UrgentEvent(event) && !onSpot ? 25 : 75;
    // Attitudes of 60 and 30 give 20 + 10 + 50 = 80, or 40 when the cursor was the second target.
    return int(weight * (Attitude(*pet, 100, 100, 9) / 3 + a / 3 + 50));
}

void GoalSharpenClawsOnSprite::Execute(CharacterSprite&, GoalToken& token)
{
    RunsOnePlan(token, ePlanSharpenClawsOnSprite, true);
}
