/*
 * Runs a pet's play with things: fetching, playing with a toy, going to see a used prop and nosing
 * a small toy along. A Filter checks the pet and the search context, fills in missing targets,
 * sets a priority and returns a weight, where 0 declines. Execute then turns the token into a plan
 * through SetPlan, and is called again with the plan's result. Fetch and toy play may need several
 * plans, so they keep a mode in the token and restart until the toy is free or in hand; the other
 * two end after one plan.
 */
#include "Kovi/behaviour/goals/PlayGoals.h"

#include "Engine/core/XMath.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/behaviour/goals/AcquireObject.h"
#include "Kovi/behaviour/goals/GoalFilterSupport.h"
#include "Kovi/heredity/Personality.h"
#include "Kovi/pet/KoviInternals.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/toys/Sprite_SBox.h"
#include "Kovi/world/CursorSprite.h"
#include "Platform/Random.h"

namespace {

using goalfilter::InScreenSaver;
using goalfilter::Screened;
using goalfilter::Attitude;
using goalfilter::SpriteAttitude;
using goalfilter::AlreadyAfter;

using behaviorhelpers::IsCursor, behaviorhelpers::Adj, behaviorhelpers::Draw, behaviorhelpers::IsCat;

// Adjective 2 of a dispenser, a seed box whose item is offered to play with.
constexpr int kDispenserKind = 11;

// Both tests must pass: a pet can feel well enough about a thing and still be finicky about it.
bool Likes(PetSprite& pet, VrelSprite* target) { return pet.IFeelOKAbout(target) && !pet.IFeelFinickyAbout(target); }

// Event-driven play is urgent; play from the idle search is not.
bool CalmSearch(GoalSearchContext context, EventName event)
{
    return context == eSearchEvent && event != 4 && event != 5 && event != 6 && event != 20 && event != 21;
}

using behaviorhelpers::Restart;

// A swat goes through the acquire helper, which ends the goal once the toy has been swatted too often (a planted
// seed or a toy that never comes out would be swatted for ever).
void SetPlan(PetSprite& pet, GoalToken& token, int plan, VrelSprite* target1, VrelSprite* target2)
{
    // Other plans skip the acquire helper, because the plan kind is tested first. When the helper
    // gives up, the plan is left as it was, so callers should add nothing after a swat that relies
    // on it having been set.
    if (plan == ePlanSwatSprite && acquire::Start(pet, token, target1, acquire::Route::kSwat, eNoPlan) ==
                                       acquire::Route::kGiveUp)
        return;
    token.plan.kind = plan;
    token.plan.target1 = target1;
    token.plan.target2 = target2;
}

} // namespace

// ---- Play fetch ----

GoalPlayFetch::GoalPlayFetch() : Goal(20071, "playFetch", true, kDefaultOwnerTag)
{
    SetFlagMask(kAlignment | kKeep);
}

int GoalPlayFetch::Filter(CharacterSprite& character, GoalSearchContext context, EventName event, int& priority,
                          XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int&, int&, int&)
{
    if (!PassesFilterGates(character)) return 0;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    // Fetch answers events and the idle search; any other context declines.
    if (!pet || (context != eSearchEvent && context != eSearchIdling)) return 0;
    if (!pet->AmIOKToDoStuff() || Screened(target1.get())) return 0;
    const int playful = pet->GetTraitValue2(pet, 16);
    // Trait 16 must be at least 50 for fetch to be considered at all.
    if (playful <= 49) return 0;
    if (IsEmpty(target1.get())) {
        // Written to the caller's target, so the toy found here is the one the goal will carry.
        // With no toy to be found, the filter declines.
        target1 = pet->FindFetchToy();
        if (!target1.get()) return 0;
    } else {
        VrelSprite* toy = target1.get();
        // These tests are for a toy that was offered; one the pet found itself skips them and goes
        // straight to the liking test.
        if (pet->IsSpriteInStrongContainer1(toy) || IsCursor(toy) || Adj(toy, 8) == 100 || pet->IsThisAPet(toy))
            return 0;
    }
    VrelSprite* toy = target1.get();
    if (!Likes(*pet, toy)) return 0;
    if (IsEmpty(target2.get())) {
        target2 = pet->FindFetchPartner();
        if (!target2.get()) return 0;
    }
    VrelSprite* partner = target2.get();
    if (!Likes(*pet, partner)) return 0;
    double factor = 1.0;
    // A trait value from 50 to 75 keeps the factor at 1. Above 75 it is 1.5, or 3 when event 5
    // brought the offer.
    if (playful > 75) factor = event == 5 ? 3.0 : 1.5;
    // The calm test wins over the partner: event 7 gives 25 even with the cursor as partner, while
    // event 5 gives 98 with the cursor and 75 with another partner.
    priority = CalmSearch(context, event) ? 25 : IsCursor(partner) ? 98 : 75;
    // If all the attitudes came out at 60, the sum would be 60 + 20 + 20 + 20 = 120, and a factor
    // of 1.5 would make it 180.
    return int(factor * ((Attitude(*pet, 100, 75, 1) + Attitude(*pet, 100, 75, 0)) / 2 + Attitude(*pet, 0, 50, 2) / 3 +
                         SpriteAttitude(*pet, partner) / 3 + SpriteAttitude(*pet, toy) / 3));
}

void GoalPlayFetch::Execute(CharacterSprite& character, GoalToken& token)
{
    auto* pet = dynamic_cast<PetSprite*>(&character);
    token.secondFlag = 1;
    VrelSprite* toy = token.target1.get();
    switch (token.status) {
    case eGoalNew:
        // The toy is checked again, since it may have gone or been shut away between the search
        // and this run or a restart.
        if (!pet || IsEmpty(toy) || pet->IsSpriteInStrongContainer1(toy)) {
            token.status = eGoalFinished;
            return;
        }
        // A toy in the case is knocked out first; fetch follows on the restart.
        GoalPlayWithSprite::ModeOf(token) = pet->IsSpriteInContainer1(toy) ? 0 : 1;
        // Mode 0 swats the toy out and mode 1 plays; the mode is stored first because the success
        // case below reads it to tell the two apart.
        SetPlan(*pet, token, GoalPlayWithSprite::ModeOf(token) == 0 ? ePlanSwatSprite : ePlanPlayFetch, toy,
                token.target2.get());
        return;
    case eGoalPlanSucceeded:
        // A successful swat has only freed the toy, so the goal runs again as new and looks afresh
        // at where the toy is. If it is still in its container it is swatted again, until the
        // acquire helper gives up.
        if (GoalPlayWithSprite::ModeOf(token) == 0) Restart(pet, token);
        else token.status = eGoalFinished;
        return;
    case eGoalPlanFailed: token.status = eGoalFinished; return;
    default: return;
    }
}

// ---- Play with a toy ----

int& GoalPlayWithSprite::ModeOf(GoalToken& token) { return token.goalValue1; }
// Counts failed plans over the whole goal. It sits in the token, beside the mode, so that a
// restart does not start the count again.
int& GoalPlayWithSprite::FailuresOf(GoalToken& token) { return token.goalValue2; }

GoalPlayWithSprite::GoalPlayWithSprite() : Goal(20072, "playWithSprite", true, kDefaultOwnerTag)
{
    SetFlagMask(kKeep | kAllowInfant);
}

int GoalPlayWithSprite::Filter(CharacterSprite& character, GoalSearchContext context, EventName event, int& priority,
                               XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int&, int&, int&)
{
    if (!PassesFilterGates(character)) return 0;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet || (context != eSearchEvent && context != eSearchIdling)) return 0;
    if (!pet->AmIOKToDoStuff() || Screened(target1.get())) return 0;
    // A dispenser offers the item it hands out to play with.
    if (!IsEmpty(target1.get()) && Adj(target1.get(), eAdjToyz) == kDispenserKind)
        if (auto* dispenser = dynamic_cast<Sprite_SBox*>(target1.get()))
            if (ToySprite* item = dispenser->GetNewSeed()) target1 = item;
    // Stays 1 for a toy the pet finds itself; only an offered toy can raise it.
    double factor = 1.0;
    if (IsEmpty(target1.get())) {
        target1 = pet->FindPlayToy();
        if (!target1.get()) return 0;
    } else {
        VrelSprite* toy = target1.get();
        if (pet->IsSpriteInStrongContainer1(toy)) return 0;
        // The first match wins, so a toy with adjective 27 at 50 or more gives 2.5 for a cat and
        // 1.5 for others, even if adjective 36 would have given 10.
        if (Adj(toy, 27) >= 50) factor = IsCat(*pet) ? 2.5 : 1.5;
        else if (Adj(toy, 36) >= 51) factor = 10.0;
        else if (Adj(toy, 11) > 40 && Adj(toy, 12) < 100) factor = 1.5;
    }
    VrelSprite* toy = target1.get();
    if (!Likes(*pet, toy)) return 0;
    if (IsEmpty(target2.get())) {
        // Toy play needs no partner, so the second target becomes the empty sprite.
        target2 = Get_EmptySprite();
    } else if (IsCursor(target2.get())) {
        // Offered from the hand: still play, but less keenly.
        target2 = Get_EmptySprite();
        // A cat offered a toy worth 2.5 from the hand is left with 1.25.
        factor /= 2;
    } else {
        // A second target other than the cursor means something else is wanted, and toy play
        // declines.
        return 0;
    }
    if (Adj(toy, 36) > 50 && !InScreenSaver()) priority = 99;
    else priority = CalmSearch(context, event) ? 25 : 75;
    // Comes after the priority is set, because the test takes it into account.
    if (AlreadyAfter(*pet, eGoalPlayWithSprite, toy, priority)) return 0;
    return int(factor * ((Attitude(*pet, 100, 75, 1) + Attitude(*pet, 100, 75, 0)) / 2 + Attitude(*pet, 0, 50, 2) / 3 +
                         SpriteAttitude(*pet, toy) / 3));
}

// Picks the action for playing with a toy already held, by the pet's eAdjChrz. Kind 1 takes 154 or
// 155, and other nonzero kinds take 154 on a draw up to 19 and 159 above it. Kind 0 has four equal
// choices for a plain toy, but 153 or 158 for a mouse or a toy with adjective 36 at 50 or more.
int GoalPlayWithSprite::PlayAction(PetSprite& pet, VrelSprite* toy)
{
    const int kind = pet.GetAdjValue(eAdjChrz);
    if (kind == 1) return Draw() <= 49 ? 154 : 155;
    if (kind != 0) return Draw() <= 19 ? 154 : 159;
    if (!pet.IsThisAMouse(toy) && Adj(toy, 36) < 50) return PickFrom4(154, 156, 157, 158);
    return Draw() <= 74 ? 153 : 158;
}

// Looks at the toy afresh on each new run and takes the next step: knock it loose, get hold of it,
// then play with it or bring it over. A success in the first two steps restarts the goal, so a
// boxed toy can pass through all of them under one token.
void GoalPlayWithSprite::Execute(CharacterSprite& character, GoalToken& token)
{
    auto* pet = dynamic_cast<PetSprite*>(&character);
    token.secondFlag = 1;
    VrelSprite* toy = token.target1.get();
    switch (token.status) {
    case eGoalNew: {
        // A rooted toy is let through even in a strong container, because the knock-loose step
        // deals with it.
        if (!pet || IsEmpty(toy) || (pet->IsSpriteInStrongContainer1(toy) && !toy->GetRooted())) {
            token.status = eGoalFinished;
            return;
        }
        int& mode = ModeOf(token);
        // Being boxed or rooted is tested before being held, so such a toy is knocked loose first
        // in any case.
        if (pet->IsSpriteInContainer1(toy) || toy->GetRooted()) mode = kKnockLoose;
        else if (pet->GetControlSprite() != toy) mode = kGetIt;
        else mode = Draw() <= 49 ? kPlayHeld : kBringIt;
        const bool cat = IsCat(*pet);
        // Swatting is the default: knocking loose uses it, and so do the early breaks in the next
        // case.
        int plan = ePlanSwatSprite;
        switch (mode) {
        case kKnockLoose: break;
        case kGetIt:
            // A toy with adjective 8 at 100 is never captured, only swatted.
            if (Adj(toy, 8) == 100) break;
            // A toy with adjective 2 at 12 is swatted on a draw below 90; on a higher draw it goes
            // on to the choices below.
            if (Adj(toy, 2) == 12 && Draw() < 90) break;
            if (pet->IsSpriteBeingHeldByCursor1(toy)) {
                // A pet that is not a cat always snags a toy held by the cursor. A cat does so on
                // a draw above 74 and otherwise swats.
                plan = !cat || Draw() > 74 ? ePlanSnagHangFromSprite : ePlanSwatSprite;
            } else if (cat) {
                plan = Draw() <= 74 ? ePlanSwatSprite : ePlanStalkAttackSprite;
            } else {
                // The swat needs both a draw of 24 or less and a toy that is on no ledge; a draw
                // of 10 with a toy on a ledge still gives a capture.
                plan = Draw() > 24 || toy->GetCurrentLedge() ? ePlanCaptureSprite : ePlanSwatSprite;
            }
            break;
        case kPlayHeld:
            plan = ePlanPlayWithCapturedSprite;
            // Set before SetPlan, which for this plan writes the kind and targets and leaves the
            // parameters alone.
            token.plan.parameters[0] = PlayAction(*pet, toy);
            break;
        default:
            // Bring the toy to the user.
            plan = ePlanBringSpriteToSprite;
            // Stored in the token before SetPlan reads the second target from it, so the plan gets
            // the cursor as the place to bring the toy.
            token.target2 = Get_g_CursorSprite();
            break;
        }
        SetPlan(*pet, token, plan, toy, token.target2.get());
        return;
    }
    case eGoalPlanSucceeded:
        // These successes only bring the toy nearer. The plan kind is tested too, so any swat
        // restarts the goal whatever the mode.
        if (ModeOf(token) <= kGetIt || token.plan.kind == ePlanSwatSprite) {
            Restart(pet, token);
            return;
        }
        if (pet) pet->DetachSprites(10, 666);
        token.status = eGoalFinished;
        return;
    case eGoalPlanFailed:
        // A toy that went into a box or up out of reach ends play at once.
        if (pet && !IsEmpty(toy) && !pet->IsSpriteInContainer1(toy) && !pet->IsSpriteAboveHorizon1(toy) &&
            ++FailuresOf(token) < kMostFailures) {
            // The count goes up only when the toy is still in reach, since the tests before it cut
            // the condition short. The failure that brings it to kMostFailures ends the goal
            // instead of restarting it.
            Restart(pet, token);
            return;
        }
        token.status = eGoalFinished;
        return;
    default: return;
    }
}

// ---- A prop was used ----

GoalPropUsed::GoalPropUsed() : Goal(20074, "propUsed", true, kDefaultOwnerTag)
{
    SetFlagMask(kKeep | kAllowWhenPaired);
}

int GoalPropUsed::Filter(CharacterSprite& character, GoalSearchContext context, EventName event, int& priority,
                         XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int&, int&, int&)
{
    if (!PassesFilterGates(character)) return 0;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    // Answers events 17 and 18 alone, and never while the screen saver runs.
    if (!pet || context != eSearchEvent || InScreenSaver() || (event != 17 && event != 18)) return 0;
    if (!pet->AmIOKToDoStuff()) return 0;
    VrelSprite* prop = target1.get();
    if (IsEmpty(prop) || !Likes(*pet, prop)) return 0;
    if (!target2.get()) target2 = Get_EmptySprite();
    // A draw of 60 or more gives 99, anything lower 98.
    priority = Draw() >= 60 ? 99 : 98;
    return Attitude(*pet, 100, 75, 10) + Attitude(*pet, 0, 100, 2) / 3 + SpriteAttitude(*pet, prop) / 3;
}

void GoalPropUsed::Execute(CharacterSprite& character, GoalToken& token)
{
    auto* pet = dynamic_cast<PetSprite*>(&character);
    token.secondFlag = 1;
    switch (token.status) {
    case eGoalNew:
        if (!pet) {
            token.status = eGoalFinished;
            return;
        }
        SetPlan(*pet, token, ePlanGoToSprite, token.target1.get(), token.target2.get());
        // Set after SetPlan, which fills in only the kind and targets; a walk is no swat, so the
        // plan is sure to have been set.
        token.plan.parameters[0] = 1;
        // Half the pet's own edge margin: a margin of 40 gives 20.
        token.plan.parameters[1] = pet->GetInternals().edgeMarginX / 2;
        return;
    case eGoalPlanSucceeded:
    // Arriving and failing to arrive end the goal alike; there is no second try.
    case eGoalPlanFailed: token.status = eGoalFinished; return;
    default: return;
    }
}

// ---- Nudging a toy along ----

GoalPushWithNose::GoalPushWithNose() : Goal(20075, "pushWithNose", true, kDefaultOwnerTag)
{
    SetFlagMask(kKeep | kAllowInfant);
}

int GoalPushWithNose::Filter(CharacterSprite& character, GoalSearchContext context, EventName, int& priority,
                             XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int&, int&, int&)
{
    if (!PassesFilterGates(character)) return 0;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    // Comes from the personality and idle searches and not from events, unlike the other goals
    // here.
    if (!pet || (context != eSearchPersonality && context != eSearchIdling) || InScreenSaver()) return 0;
    // Grown pets decline; infants and the ages between may push.
    if (!pet->AmIOKToDoStuff() || Screened(target1.get()) || pet->GetIsAdult()) return 0;
    if (IsEmpty(target1.get())) {
        target1 = pet->FindSmallDesktopToy();
        if (!target1.get()) return 0;
    } else {
        VrelSprite* toy = target1.get();
        // Stricter than toy play: any container rules an offered toy out, not just a strong one,
        // and adjective 8 must be 80 or less.
        if (pet->IsSpriteInContainer1(toy) || Adj(toy, 8) >= 81 || IsCursor(toy)) return 0;
    }
    VrelSprite* toy = target1.get();
    if (!Likes(*pet, toy)) return 0;
    if (IsEmpty(target2.get())) target2 = Get_EmptySprite();
    priority = 98;
    const bool infant = pet->GetIsInfant();
    // Infants are weighed against 100 instead of 0 in the second term and miss the bonus of 25.
    // With terms of 60, 30 and 40, an infant gets 20 + 10 + 40 = 70 and an older pet 95.
    return SpriteAttitude(*pet, toy) / 3 + Attitude(*pet, infant ? 100 : 0, 50, 10) / 3 + Attitude(*pet, 100, 75, 1) +
           (infant ? 0 : 25);
}

void GoalPushWithNose::Execute(CharacterSprite& character, GoalToken& token)
{
    auto* pet = dynamic_cast<PetSprite*>(&character);
    token.secondFlag = 1;
    switch (token.status) {
    case eGoalNew: {
        VrelSprite* toy = token.target1.get();
        if (!pet || IsEmpty(toy) || pet->IsSpriteInStrongContainer1(toy)) {
            token.status = eGoalFinished;
            return;
        }
        VrelSprite* second = token.target2.get();
        SetPlan(*pet, token, ePlanPushWithNose, IsEmpty(second) ? toy : second, second);
        token.plan.values[2] = 0;
        return;
    }
    case eGoalPlanSucceeded:
        if (pet) pet->EyesNormal();
        token.status = eGoalFinished;
        return;
    case eGoalPlanFailed: token.status = eGoalFinished; return;
    default: return;
    }
}
