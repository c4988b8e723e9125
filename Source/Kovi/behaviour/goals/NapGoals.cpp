/*
 * Decides how much a pet wants a nap and walks it through the stages of finding a place and
 * sleeping. The current stage is kept in the token, so it outlives each plan. For a new token,
 * Execute runs down a chain of tests in which a failed search moves the stage on and the next test
 * picks it up within the same call, until a plan is chosen or a swat at the shelf is started. When
 * the plan succeeds, NextStage gives the following stage and the goal is restarted; a failed plan
 * ends the goal.
 */
#include "Kovi/behaviour/goals/NapGoals.h"

#include "Engine/core/XStruct.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/behaviour/goals/AcquireObject.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/heredity/Personality.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Match.h"
#include "Kovi/world/Oberon.h"
#include "Platform/Random.h"

namespace {


constexpr int kBasketKind = 2;
constexpr int kSleepToyKind = 7;
constexpr int kOtherSleepToyKind = 18;

// Each call builds a fresh match with a single condition, so the kinds are searched one at a time
// and the caller sets their order of preference.
AdjMatch ToysOfKind(int kind)
{
    AdjMatch match;
    match.Append(eAdjToyz, eTestEqual, kind);
    return match;
}

// All three conditions apply together: a spot of softness 80 but size 70 is not a resting spot.
AdjMatch RestingSpots()
{
    AdjMatch match;
    match.Append(eAdjType, eTestEqual, 6);
    match.Append(eAdjSoft, eTestAtLeast, 75);
    match.Append(eAdjSize, eTestAtLeast, 75);
    return match;
}

// One sprite the pet would sleep on among those of the scene (or of the case's shelf) that match.
VrelSprite* FindIn(PetSprite& pet, bool onShelf, const Match& match)
{
    Host* host = nullptr;
    if (onShelf) host = Get_g_Case();
    else host = g_Oberon.GetCurrentArea();
    if (!host) return nullptr;
    tlvector<VrelSprite*> sprites;
    host->GetHostList(sprites, match, kHostClearFirst);
    return sprites.GetCount() > 0 ? pet.FindSleepToy(sprites) : nullptr;
}

// A sleep toy: the first kind, or (when none, or one time in ten) the second.
VrelSprite* FindSleepToy(PetSprite& pet, bool onShelf)
{
    VrelSprite* toy = FindIn(pet, onShelf, ToysOfKind(kSleepToyKind));
    if (!toy || platform::GamePercent() < 10) toy = FindIn(pet, onShelf, ToysOfKind(kOtherSleepToyKind));
    return toy;
}

// The adult age itself still counts as young. A pet without a record does not, and so skips the
// basket search.
bool IsYoung(PetSprite& pet)
{
    const KoviInfo* record = pet.GetKoviInfo();
    return record && record->GetAge() <= KoviInfo::GetAdultAge();
}

// Token and plan are given the same sprite together, so the plan acts on the target that the goal
// remembers.
void SetTarget(GoalToken& token, VrelSprite* sprite)
{
    token.target1 = sprite;
    token.plan.target1 = sprite;
}

} // namespace

int& GoalCatNap::StageOf(GoalToken& token) { return token.goalValue1; }

GoalCatNap::GoalCatNap() : Goal(20013, "catNap", true, kDefaultOwnerTag) { SetFlagMask(kKeep); }

int GoalCatNap::NextStage(int stage)
{
    // The shelf stages lead back to the matching search of the scene, because the swatted sprite
    // should now be found there: kShelfToy and kShelfBasket return to kBasketOrToy, kShelfSpot to
    // kSpot. The default covers kInPlace (0 to 1) and kOnTheSpot (5 to 6, the closing action).
    switch (stage) {
    case kBasketOrToy:
    case kShelfSpot: return kSpot;
    case kShelfToy:
    case kShelfBasket: return kBasketOrToy;
    case kSpot:
    case kBasket: return kClosing;
    case kClosing: return -1;
    default: return stage + 1;
    }
}

int GoalCatNap::Filter(CharacterSprite& character, GoalSearchContext context, EventName, int& priority,
                       XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int&, int&, int&)
{
    if (!PassesFilterGates(character)) return 0;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet || (context != eSearchPersonality && context != eSearchIdling)) return 0;
    if (pet->GetAdjValue(eAdjChrz) == 1) return 0;
    if (!IsEmpty(target1.get()) || !IsEmpty(target2.get())) return 0;
    target1 = Get_EmptySprite();
    target2 = Get_EmptySprite();
    // Energy of 80 still allows a nap; 81 does not.
    if (PetSprite::GetPetBiorhythm2(pet, eBioEnergy) > 80) return 0;
    priority = 75;
    Personality* personality = pet->GetPersonality();
    if (!personality) return 0;
    const int a = personality->MatchAttitude(DataValue(0, 50), 0);
    const int b = personality->MatchAttitude(DataValue(100, 50), 7);
    const int c = personality->MatchAttitude(DataValue(0, 50), 2);
    // The divisions are whole-number ones. With a = 60, b = 45 and c = 50 the weight is 16 + 52 =
    // 68.
    return c / 3 + (a + b) / 2;
}

void GoalCatNap::Execute(CharacterSprite& character, GoalToken& token)
{
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet) {
        token.status = eGoalFinished;
        return;
    }
    int& stage = StageOf(token);
    switch (token.status) {
    case eGoalNew: {
        token.replace = true;
        token.plan.kind = eNoPlan;
        if (pet->IsThisAMouse(pet->GetWhatThisSpriteIsHolding1(pet))) pet->DetachSprites(-1, 666);
        bool swat = false;
        if (stage == kBasketOrToy) {
            if (IsYoung(*pet)) {
                VrelSprite* basket = FindIn(*pet, false, ToysOfKind(kBasketKind));
                // The shelf is tried when there is no basket in the scene, the draw is 90 or more,
                // or the pet is paired. If those tests pass but another pet is in the basket, the
                // shelf is not tried and the stage stays put, so the toy search below runs.
                if (basket && platform::GamePercent() < 90 && pet->GetPairedPetNumber() == 65535) {
                    if (!pet->GetOtherPetInBasket(basket)) {
                        stage = kBasket;
                        SetTarget(token, basket);
                    }
                } else if (pet->IsShelfHere0()) {
                    basket = FindIn(*pet, true, ToysOfKind(kBasketKind));
                    if (basket && platform::GamePercent() < 45 && !pet->GetOtherPetInBasket(basket)) {
                        stage = kShelfBasket;
                        SetTarget(token, basket);
                    }
                }
            }
            // Tested again because the basket search may have moved the stage on; a pet that found
            // a basket must not have its target replaced by a toy.
            if (stage == kBasketOrToy) {
                VrelSprite* toy = FindSleepToy(*pet, false);
                // A toy somebody holds is as good as none: the search goes on.
                if (!toy || pet->GetSpriteHoldingSprite1(toy)) {
                    stage = kShelfToy;
                } else {
                    SetTarget(token, toy);
                    token.plan.kind = ePlanPickUpSprite;
                    token.plan.parameters[1] = 0;
                }
            }
        }
        // The order of these tests matters, as each relies on the one before to pass the stage
        // down. With no toy, no shelf and no resting spot, one call goes from kBasketOrToy through
        // kShelfToy, kSpot and kShelfSpot to kOnTheSpot, where the pet naps without a place.
        if (stage == kShelfToy) {
            VrelSprite* toy = pet->IsShelfHere0() ? FindSleepToy(*pet, true) : nullptr;
            if (!toy) {
                stage = kSpot;
            } else {
                SetTarget(token, toy);
                swat = true;
            }
        }
        if (stage == kSpot) {
            VrelSprite* spot = FindIn(*pet, false, RestingSpots());
            if (!spot) {
                stage = kShelfSpot;
            } else {
                SetTarget(token, spot);
                token.plan.kind = ePlanCatNap;
            }
        }
        if (stage == kShelfSpot) {
            VrelSprite* spot = pet->IsShelfHere0() ? FindIn(*pet, true, RestingSpots()) : nullptr;
            if (!spot) {
                stage = kOnTheSpot;
            } else {
                SetTarget(token, spot);
                swat = true;
            }
        }
        if (stage == kBasket) {
            token.plan.kind = ePlanInBasket;
            token.plan.parameters[0] = 0;
            token.plan.flags[0] = false;
        }
        if (stage == kShelfBasket) swat = true;
        // Cleared after the search but before the switch, so nothing is left over from an earlier
        // stage's plan while the values set for kInPlace and kOnTheSpot survive.
        token.plan.parameters[1] = 0;
        token.plan.parameters[2] = 0;
        switch (stage) {
        case kInPlace:
            // The first nap needs no place, so whatever the pet holds is let go and both targets
            // are cleared before the plan starts.
            pet->DetachSprites(-1, 666);
            token.target1 = nullptr;
            token.plan.target1 = nullptr;
            token.plan.kind = ePlanCatNap;
            token.plan.parameters[0] = 36;
            token.plan.parameters[1] = kNapAction;
            break;
        case kBasketOrToy:
        case kShelfToy: token.plan.parameters[0] = 0; break;
        case kSpot: token.plan.parameters[0] = 0; break;
        case kOnTheSpot:
            token.plan.kind = ePlanCatNap;
            token.plan.parameters[0] = 8;
            token.plan.parameters[1] = 0;
            token.plan.parameters[2] = 1;
            token.plan.target1 = token.target1;
            break;
        case kClosing:
            token.plan.kind = ePlanMetascript;
            token.plan.parameters[0] = kClosingAction;
            break;
        default: break;
        }
        // The shelf is swatted at until the sprite falls out; the swat cap ends a goal where it never does.
        if (swat) acquire::Start(*pet, token, token.target1.get(), acquire::Route::kSwat, eNoPlan);
        return;
    }
    case eGoalPlanSucceeded: {
        const int next = NextStage(stage);
        if (next < 0) {
            token.status = eGoalFinished;
            return;
        }
        // The stage is a reference into the token, so this stores it there. It must be done before
        // the restart, or the same stage would be played again.
        stage = next;
        if (GoalManager* goals = pet->GetGoalManager()) goals->RestartGoal(token);
        else token.status = eGoalFinished;
        return;
    }
    case eGoalPlanFailed: token.status = eGoalFinished; return;
    default: return;
    }
}
