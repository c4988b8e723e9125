/*
 * Picks a toy and someone to give it to, then carries the giving through one plan at a time. Both
 * goals keep their stage in the token's goalValue1: a new token gets the plan of its stage, a
 * success either restarts the token or finishes it, and a failed plan ends the goal at once. The
 * solo goal works out its stage afresh from where the toy is, while the shared one steps from the
 * meeting to the exchange. The solo filter settles the toy, the recipient and the hand flag, which
 * Execute passes on to the plans.
 */
#include "Kovi/behaviour/goals/GiftGoals.h"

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

constexpr int kGiftPriority = 75;
constexpr int kNoseChance = 50;
constexpr int kMeetDistance = 20;
constexpr EventName kGiftInvitation = EventName(28);
constexpr int kGiftContact = 31;

int AttitudeTo(PetSprite& pet, VrelSprite* sprite)
{
    const Personality* personality = pet.GetPersonality();
    return personality && !IsEmpty(sprite) ? personality->MatchAttitude(DataValue(100, 100), sprite) : 0;
}

using behaviorhelpers::RestartOrRenew;

// A pet of the scene, other than this one, that this pet feels OK about.
VrelSprite* FindRecipientPet(PetSprite& pet)
{
    tlvector<XTSmartPtr<CharacterSprite>> others;
    if (!pet.GetOtherPetSprites(others, -1)) return nullptr;
    for (const XTSmartPtr<CharacterSprite>& other : others) {
        VrelSprite* sprite = other.get();
        if (!sprite || sprite == &pet || !pet.IsThisAPet(sprite)) continue;
        // The first pet in list order that passes is taken; the others are not compared for a
        // better one.
        if (pet.IFeelOKAbout(sprite) && !pet.IFeelFinickyAbout(sprite)) return sprite;
    }
    return nullptr;
}

} // namespace

// ---- A gift brought alone ----

int& GoalGiveGiftSolo::StageOf(GoalToken& token) { return token.goalValue1; }

GoalGiveGiftSolo::GoalGiveGiftSolo() : Goal(20031, "giveGiftSolo", true, kDefaultOwnerTag)
{
    SetFlagMask(kKeep | kAllowWhenPaired);
}

int GoalGiveGiftSolo::Filter(CharacterSprite& character, GoalSearchContext context, EventName, int& priority,
                             XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1, int&,
                             int&)
{
    if (!PassesFilterGates(character)) return 0;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet || (context != eSearchPersonality && context != eSearchIdling)) return 0;
    if (!pet->AmIOKToDoStuff()) return 0;
    VrelSprite* toy = IsEmpty(target1.get()) ? pet->FindPlayToy() : target1.get();
    if (IsEmpty(toy) || pet->IsThisAPet(toy)) return 0;

    VrelSprite* recipient = target2.get();
    VrelSprite* cursor = Get_g_CursorSprite();
    if (IsEmpty(recipient)) {
        recipient = FindRecipientPet(*pet);
        if (!recipient) recipient = cursor;
    } else if (recipient != cursor && (!pet->IsThisAPet(recipient) || recipient == pet || !pet->IFeelOKAbout(recipient))) {
        // A recipient named by the caller is never swapped for another: if it is neither the
        // cursor nor another pet this one feels OK about, the goal is turned down.
        return 0;
    }
    if (IsEmpty(recipient)) return 0;
    const bool toHand = recipient == cursor;
    // The caller's targets are written only after the last test, so a refusal leaves them as they
    // were.
    target1 = toy;
    target2 = recipient;
    parameter1 = toHand ? 1 : 0;
    priority = kGiftPriority;
    // Attitudes of 60 to the toy and 40 to the recipient give 50 for a pet and 25 for the hand.
    const int weight = (AttitudeTo(*pet, toy) + AttitudeTo(*pet, recipient)) / 2;
    return toHand ? weight / 2 : weight;
}

void GoalGiveGiftSolo::Execute(CharacterSprite& character, GoalToken& token)
{
    auto* pet = dynamic_cast<PetSprite*>(&character);
    VrelSprite* gift = token.target1.get();
    int& stage = StageOf(token);
    switch (token.status) {
    case eGoalNew: {
        if (!pet || IsEmpty(gift) || pet->IsSpriteInStrongContainer1(gift)) {
            token.status = eGoalFinished;
            return;
        }
        // The stage follows the toy's present place: in a container 0, under the pet's control 2,
        // anywhere else 1. Stage 3 is left alone because the toy's place cannot tell a nudge from
        // a delivery.
        if (stage != 3) {
            if (pet->IsSpriteInContainer1(gift)) stage = 0;
            else if (static_cast<ScriptSprite*>(gift) == pet->GetControlSprite()) stage = 2;
            else stage = 1;
        }
        switch (stage) {
        case 0: acquire::Start(*pet, token, gift, acquire::Route::kSwat, eNoPlan); return;
        case 1: {
            // Snagging needs both a pet able to pounce and a toy held by the cursor; otherwise it
            // is an ordinary pick-up.
            const bool snag = pet->CanIPounce() && pet->IsSpriteBeingHeldByCursor1(gift);
            if (acquire::Start(*pet, token, gift, snag ? acquire::Route::kSnag : acquire::Route::kPickUp, eNoPlan) !=
                acquire::Route::kGiveUp) {
                token.plan.parameters[0] = 0;
                token.plan.parameters[1] = 0;
            }
            return;
        }
        case 2:
            token.plan.kind = ePlanBringSpriteToSprite;
            token.plan.target1 = gift;
            token.plan.target2 = token.target2;
            token.plan.parameters[0] = token.parameters[0];
            return;
        default:
            token.plan.kind = ePlanPushWithNose;
            token.plan.target1 = gift;
            token.plan.target2 = token.target2;
            token.plan.values[0] = 0;
            return;
        }
    }
    case eGoalPlanSucceeded:
        // No stage is advanced here: the next new run looks again at where the toy is, so a toy
        // still in its container is swatted once more.
        if (stage == 0 || stage == 1) {
            RestartOrRenew(pet, token);
            return;
        }
        // Stage 3 has to be set before the restart, or the stage would be worked out anew from the
        // toy's place. A nudge that succeeds matches neither test and finishes, so there is one at
        // most.
        if (stage == 2 && platform::GamePercent() < kNoseChance) {
            stage = 3;
            RestartOrRenew(pet, token);
            return;
        }
        token.status = eGoalFinished;
        return;
    case eGoalPlanFailed: token.status = eGoalFinished; return;
    default: return;
    }
}

// ---- Giving each other gifts ----

GoalGivingGiftsTogether::GoalGivingGiftsTogether() : Goal(20032, "givingGiftsTogether", true, kDefaultOwnerTag)
{
    SetFlagMask(kAlignment | kNoPauseBefore | kKeep);
}

int GoalGivingGiftsTogether::Filter(CharacterSprite& character, GoalSearchContext context, EventName event,
                                    int& priority, XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2,
                                    int& parameter1, int& parameter2, int& parameter3)
{
    return goalfilter::FaceToFaceFilter(*this, character, context, event, priority, target1, target2, parameter1,
                                        parameter2, parameter3, goalfilter::Range(2, 1, 2, 2, 1));
}

void GoalGivingGiftsTogether::Execute(CharacterSprite& character, GoalToken& token)
{
    auto* pet = dynamic_cast<PetSprite*>(&character);
    int& stage = token.goalValue1;
    switch (token.status) {
    case eGoalNew:
        if (!pet) {
            token.status = eGoalFinished;
            return;
        }
        if (stage == 0) {
            pet->DetachSprites(-1, 666);
            pet->SetupFaceToFaceMaltoscript(token, kMeetDistance, kGiftInvitation, kGiftContact);
            return;
        }
        token.plan.kind = ePlanGivingGifts;
        token.plan.target2 = token.target2;
        token.plan.parameters[0] = token.parameters[0];
        return;
    case eGoalPlanSucceeded:
        if (stage == 0) {
            // Written through the reference into the token, so the restarted goal goes on to the
            // gifts instead of meeting again.
            stage = 1;
            RestartOrRenew(pet, token);
            return;
        }
        token.status = eGoalFinished;
        return;
    case eGoalPlanFailed: token.status = eGoalFinished; return;
    default: return;
    }
}
