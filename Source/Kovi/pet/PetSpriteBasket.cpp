/*
 * Chooses how a pet sits in a basket, can put it there by force, and then picks the animation and
 * clipping for the sitting pet. The choice is a number kept in basketPeekType, on which
 * DoBasketAnimation branches: 1 and 3 have fixed actions, 2 picks by state and chance, and other
 * values play nothing. Animation and clipping both read the basket from mPerception.target, so it
 * must be stored there first.
 */
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"

// A pet that sits alone takes the rim when it comes from below the basket's front only by chance as a young one;
// two pets share a basket only while both are young.
int PetSprite::GetInitialBasketPeekType(VrelSprite* basket)
{
    if (!basket) return 0;
    const int age = GetPetBiorhythm2(this, eBioAge);
    if (PetSprite* other = GetOtherPetInBasket(basket))
        return age <= KoviInfo::GetAdultAge() && GetPetBiorhythm2(other, eBioAge) <= KoviInfo::GetAdultAge() ? 2 : 0;
    // Position is tested before age. A pet with a greater y than the basket gets 2 at any age;
    // otherwise one above adult age gets 1, and one at or below it gets 1 or 2 with even odds.
    if (GetSpriteLocation1(this).y > GetSpriteLocation1(basket).y) return 2;
    if (age <= KoviInfo::GetAdultAge()) return percentChance(50) ? 1 : 2;
    return 1;
}

PetSprite* PetSprite::GetOtherPetInBasket(VrelSprite* basket)
{
    if (!basket) return nullptr;
    XTSmartPtr<CharacterSprite> other;
    GetOtherSuitablePet(other, -1);
    auto* pet = dynamic_cast<PetSprite*>(other.get());
    return pet && pet != this && pet->GetIsInside(*basket) ? pet : nullptr;
}

void PetSprite::ForcePetInBasket(VrelSprite* basket)
{
    if (!basket) return;
    ResetPet();
    SetDrawPoint(basket->GetInBasketPoint());
    GetFudger(kFudgerRotation).SetFudgerNow(0);
    mPerception.basketPeekType = 2;
    mBasket.slot = 1;
    basket->MoveVrelInside(*this, this);
    basket->SetGrabbing(nullptr, this);
    if (GoalManager* goals = GetGoalManager()) {
        goals->SetGoalProcessing(true);
        goals->AddGoal(GoalToken(eGoalInBasket, 100, basket, Get_EmptySprite(), 1, -1, -1));
    }
    mPerception.ledges.carrier = nullptr;
    mPerception.ledges.carrierMode = -1;
}

void PetSprite::DoBasketAnimation(bool first)
{
    const int type = mPerception.basketPeekType;
    if (type == 1) {
        PushUAction(295);
        return;
    }
    if (type == 3) {
        if (first) PushUAction(289);
        PushUAction(296);
        return;
    }
    if (type != 2) return;
    LookForward();
    if (first) PushUAction(288);
    GoalManager* goals = GetGoalManager();
    VrelSprite* basket = mPerception.target.get();
    // The tests run in order, so each chance applies to what is left. With energy below 50,
    // another pet in the basket and no cat nap, 299 comes up 10% of the time, 300 or 301 22.5%,
    // the double 297 13.5% and 298 54%.
    if (goals && goals->GetCurrentGoalOf(eGoalCatNap, nullptr, nullptr, 0)) {
        LookForward();
        PushCatAction(1462);
    } else if (GetPetBiorhythm2(this, eBioEnergy) < 50 && percentChance(10)) {
        LookForward();
        PushUAction(299);
    } else if (GetOtherPetInBasket(basket) && percentChance(25)) {
        LookForward();
        PushUAction(mBasket.slot == 2 ? 300 : 301);
    } else if (percentChance(20)) {
        LookAtSprite1(VrelSprite::s_CursorSprite.get());
        PushUAction(297);
        PushUAction(297);
    } else {
        PushUAction(298);
    }
}

// The part of the pet below the basket's front edge is hidden; the clip box is worked out afresh each time.
void PetSprite::DoBasketClipping(bool on)
{
    VrelSprite* basket = mPerception.target.get();
    for (BallState* state : {&GetNextBallState(), &GetShownBallState()}) {
        if (!on || !basket) {
            state->clip = 0;
            continue;
        }
        const XRect r = basket->GetDrawRect();
        state->clip = 1;
        state->clipDepth = -32000;
        state->depthAdjust = 0;
        // A basket bottom at 400 puts the clip bottom at 350; the other three sides lie 300
        // outside the basket.
        state->clipRect = XRect(r.left - 300, r.top - 300, r.right + 300, r.bottom - 50);
    }
}
