/*
 * Carries a pet through a stay in a basket: it gets in by a jump or a drop, alternates between
 * peeking out and ducking down, and leaves by a jump. The states share the basket in the
 * perception target, the peek type and the basket record. The record's flag and counter change
 * meaning from state to state, and each state resets those it uses on entry, while slot is carried
 * on. Clipping is switched off on leaving and on again by the next state that needs it.
 */
#include "Kovi/behaviour/states/BasketStates.h"

#include "Engine/core/XMath.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/states/LedgeStates.h"
#include "Kovi/behaviour/states/StatePet.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Oberon.h"
#include "Model/script/ScriptVerbs.h"

using namespace statestep;

namespace {

using behaviorhelpers::IsCat;

using behaviorhelpers::Ball;

// Returned by reference because the states write it as well as read it: 1 is a seat at the rim, 2
// and 3 are inside. The jump refuses 0, the drop anything outside 1 to 3.
int& PeekType(PetSprite& pet) { return pet.Perception().basketPeekType; }

bool AtRim(PetSprite& pet) { return PeekType(pet) == 1; }

XPoint SeatPoint(PetSprite& pet, VrelSprite* basket)
{
    return AtRim(pet) ? basket->GetCenterLipPoint() : basket->GetInBasketPoint();
}

// Has to match SeatPoint: ball 27 goes with the lip, ball 15 with the point inside.
int SeatBall(PetSprite& pet) { return Ball(pet, AtRim(pet) ? 27 : 15); }

void SetStackingReference(PetSprite& pet, VrelSprite* sprite, int placement)
{
    // Without a sprite the placement is ignored and the mode becomes -1, so no mode outlives its
    // carrier.
    pet.Perception().ledges.carrier = sprite;
    pet.Perception().ledges.carrierMode = sprite ? placement : -1;
}

// A basket that went away takes the pet's stay with it: the pet comes out into the scene and the step fails, on
// the first frame after the state was entered.
bool LeaveGoneBasket(PetSprite& pet, VrelSprite* basket)
{
    if (!IsGone(basket)) return false;
    // A pet dropped onto it waited with its goals off.
    if (GoalManager* goals = pet.GetGoalManager()) goals->SetGoalProcessing(true);
    pet.DoBasketClipping(false);
    // A jump can be cut off before the pet was put inside, so it is moved only if its host is not
    // already the current area.
    if (Area* here = g_Oberon.GetCurrentArea(); here && pet.GetInHost() != static_cast<Host*>(here))
        g_Oberon.MoveVrelToHere(pet, -1);
    SetStackingReference(pet, nullptr, -1);
    StandAndFail(pet);
    return true;
}

} // namespace

// Entry picks a seat and queues an aligned leap. Cue 0 then starts a short countdown, and only at
// its end does the pet become a content of the basket, pinned to its seat.
void StateJumpIntoBasket::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet) return;
    BasketRecord& b = pet->mBasket;
    VrelSprite* basket = pet->Perception().target.get();
    if (leaving) {
        pet->DoBasketClipping(false);
        return;
    }
    if (!entering && LeaveGoneBasket(*pet, basket)) return;
    if (entering) {
        if (IsGone(basket)) return;
        b.flag = false;
        b.counter = 0;
        const int type = PeekType(*pet) = pet->GetInitialBasketPeekType(basket);
        if (type == 0) {
            StandAndFail(*pet);
            return;
        }
        int ball = 0, action = 0, angle = 0;
        if (type == 1) {
            b.slot = 1;
            b.aim = basket->GetCenterLipPoint();
            pet->GetFudger(kFudgerHeadTilt).SetFudgerNow(100);
            ball = Ball(*pet, 27);
            action = 292;
        } else {
            // A lone pet takes the middle, slot 1. With company it draws 2 or 3, which the peek
            // shifts 20 to the left or right.
            b.slot = pet->GetOtherPetInBasket(basket) ? PickFrom2(2, 3) : 1;
            b.aim = basket->GetInBasketPoint();
            ball = Ball(*pet, 15);
            action = 287;
            XPoint from = pet->GetSpriteLocation1(pet);
            angle = pet->PtToPtAngle(&from, &b.aim);
            if (angle == 0x7FFF) angle = 0;
        }
        // Queued ahead of the action so that turn and alignment are set up when it starts. At the
        // rim angle is still 0, so only a leap inside can turn the pet.
        pet->PushScriptElements({eVerbSetFudgerRate2, 0, 2000, eVerbSetFudgerTarget2, 0, angle,
                                 eVerbAlignBallToPtSetup3, ball, b.aim.x, b.aim.y, eVerbEndPos});
        pet->PushUAction(action);
    }
    const Step step = StepScript(*pet);
    if (step == Step::kAlreadyStepped) return;
    // Runs before the cue is tested, so a new countdown starts with the next step: a cat at the
    // rim gets 3 and is put inside on the third step after the cue.
    if (b.counter > 0 && --b.counter == 0) {
        pet->DetachSprites(10, 666);
        basket->MoveVrelInside(*pet, pet);
        b.flag = true;
    }
    if (pet->IsCued(0)) {
        // The basket moved while the pet was in the air: it lands where it aimed and the stay is over.
        if (SeatPoint(*pet, basket) != b.aim) {
            Succeed(*pet);
            pet->NewState(eState);
            return;
        }
        b.counter = IsCat(*pet) ? (AtRim(*pet) ? 3 : 1) : (AtRim(*pet) ? 6 : 3);
    }
    // Uses the present seat point, not the stored aim, so a seated pet follows a basket that
    // moves.
    if (b.flag) {
        pet->DoBasketClipping(true);
        PutBallOn(*pet, SeatBall(*pet), SeatPoint(*pet, basket));
    }
    if (pet->IsCued(7)) basket->SetGrabbing(nullptr, pet);
    if (step != Step::kFinished) return;
    pet->GetFudger(kFudgerRotation).SetFudgerNow(0);
    pet->LookForward();
    pet->NewState(eStatePeekFromBasket);
}

// Unlike the jump, this puts the pet inside at once on entry and ends by adding a goal instead of
// naming a next state. Goals are off meanwhile, so each way out of the stay has to turn them on
// again.
void StateDroppedInBasket::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet) return;
    BasketRecord& b = pet->mBasket;
    VrelSprite* basket = pet->Perception().target.get();
    if (leaving) {
        pet->DoBasketClipping(false);
        return;
    }
    if (!entering && LeaveGoneBasket(*pet, basket)) return;
    GoalManager* goals = pet->GetGoalManager();
    if (entering) {
        if (IsGone(basket)) return;
        b.flag = false;
        b.counter = 0;
        pet->DetachSprites(10, 666);
        pet->GetFudger(kFudgerRotation).SetFudgerNow(0);
        pet->LookForward();
        const int type = PeekType(*pet) = pet->GetInitialBasketPeekType(basket);
        // No room for this pet: it stays where it was dropped and its goals go on.
        if (type != 1 && type != 2 && type != 3) {
            if (goals) goals->SetGoalProcessing(true);
            StandAndFail(*pet);
            return;
        }
        basket->MoveVrelInside(*pet, VrelSprite::s_CursorSprite.get());
        if (type == 1) {
            b.slot = 1;
            b.aim = basket->GetCenterLipPoint();
            pet->GetFudger(kFudgerHeadTilt).SetFudgerNow(100);
        } else {
            PetSprite* other = pet->GetOtherPetInBasket(basket);
            // With the other pet in slot 2 the newcomer gets 3, otherwise 2, even if the other
            // still holds the middle.
            b.slot = !other ? 1 : other->mBasket.slot == 2 ? 3 : 2;
            pet->SetDrawPoint(pet->GetSpriteLocation1(basket) - XPoint(0, 20));
            b.aim = basket->GetInBasketPoint();
        }
        PushAlignBall(*pet, SeatBall(*pet), b.aim);
        pet->PushUAction(type == 1 ? 291 : 290);
        if (type != 1) pet->PushUAction(288);
    }
    // The counter is 0 on entry and 1 on the next step: for these two the pet is centred over the
    // basket at its own height, and after that its x is left alone.
    if (!AtRim(*pet) && b.counter <= 1)
        pet->SetDrawPoint(XPoint(pet->GetSpriteLocation1(basket).x, pet->GetDrawPoint().y));
    ++b.counter;
    pet->DoBasketClipping(true);
    const Step step = StepScript(*pet);
    if (step == Step::kAlreadyStepped) return;
    if (pet->IsCued(7)) {
        basket->SetGrabbing(nullptr, pet);
        b.flag = true;
    }
    if (b.flag && !AtRim(*pet)) PutBallOn(*pet, Ball(*pet, 15), basket->GetInBasketPoint());
    if (step != Step::kFinished || !goals) return;
    goals->SetGoalProcessing(true);
    const GoalToken* active = goals->GetActiveGoalToken();
    // The older basket goal goes first, so that the new one does not stand beside it.
    if (active && active->kind == eGoalInBasket && active->priority == 100) goals->DeleteGoal(0, true);
    goals->AddGoal(GoalToken(eGoalInBasket, 100, basket, Get_EmptySprite(), 0, -1, -1));
}

// Plays one peek after another; whenever the script finishes, it chooses between jumping out,
// peeking again and ducking down.
void StatePeekFromBasket::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet) return;
    PetPerception& p = pet->Perception();
    BasketRecord& b = pet->mBasket;
    VrelSprite* basket = p.target.get();
    if (leaving) {
        p.pettingReset = false;
        pet->DoBasketClipping(false);
        return;
    }
    if (!entering && LeaveGoneBasket(*pet, basket)) return;
    if (entering) {
        if (IsGone(basket)) return;
        b.counter = 0;
        if (PeekType(*pet) != 1) PeekType(*pet) = 2;
        bool first = false;
        const int now = pet->GetCurrentPosition();
        if (now == pet->MapFromUNeutral(UNeutral(24)) || now == pet->MapFromUNeutral(UNeutral(25))) {
            pet->ResetStack(eResetHard, 5);
            pet->SupressNextAutoTransition();
            first = true;
            // Slot 3, for example, is drawn 20 to the right of the inside point and 20 above it.
            const int shift = b.slot == 2 ? -20 : b.slot == 3 ? 20 : 0;
            pet->SetDrawPoint(basket->GetInBasketPoint() + XPoint(shift, -20));
        }
        pet->DoBasketAnimation(first);
    }
    pet->DoBasketClipping(true);
    const Step step = StepScript(*pet);
    if (step == Step::kAlreadyStepped) return;
    bool crowded = false;
    // The middle is for a pet alone. With a second one inside, the running peek is brought to its
    // end and the pet ducks, because slots are changed in the duck, not here.
    if (b.slot == 1 && pet->GetOtherPetInBasket(basket)) {
        pet->ResetStack(eResetFinish, 5);
        crowded = true;
    }
    if (p.pettingReset) {
        pet->EyesNormal();
        pet->LookAtUser();
    }
    if (step != Step::kFinished) return;
    ++b.counter;
    const CShlGlobals* g = Get_ShlGlobals();
    const bool free = !g || g->mShlMode != eShlAdoption || g->mModalBoxCount == 0;
    const int type = PeekType(*pet);
    // A pet with an adoption index leaves after its first finished peek. Others need at least
    // three and a draw below 25, and in adoption mode no modal box may be open.
    if (pet->GetMyAdoptedPetIndex(false) != -1 ||
        (b.counter > 2 && platform::GamePercent() < 25 && type != 3 && free)) {
        pet->NewState(eStateJumpOutOfBasket);
    } else if (!crowded && type != 3 && (type == 1 || platform::GamePercent() > 4)) {
        pet->DoBasketAnimation(false);
        StepScript(*pet);
    } else {
        pet->NewState(eStateEndPeekFromBasket);
    }
}

void StateEndPeekFromBasket::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet) return;
    BasketRecord& b = pet->mBasket;
    VrelSprite* basket = pet->Perception().target.get();
    if (leaving) {
        pet->LookForward();
        pet->DoBasketClipping(false);
        return;
    }
    if (!entering && LeaveGoneBasket(*pet, basket)) return;
    if (entering) {
        if (IsGone(basket)) return;
        b.counter = 0;
        // Drawn up front: about one pet in four comes up again as soon as the duck has played, the
        // others stay down for a while.
        b.flag = pet->percentChance(25);
        const int type = PeekType(*pet);
        if (type == 3) pet->PushUAction(289);
        pet->PushUAction(288);
        if (type == 2) pet->PushUAction(288);
    }
    PetSprite* other = pet->GetOtherPetInBasket(basket);
    if (other && other->mBasket.slot == 1) {
        // This pet has a side but the other still holds the middle: its script is not stepped
        // until the other has moved, and the flag then spares it the long wait.
        if (b.slot != 1) {
            b.flag = true;
            return;
        }
        // Both hold the middle: the first to step takes a side, and the other gets the opposite
        // one when its own duck finishes.
        b.slot = PickFrom2(2, 3);
    }
    pet->DoBasketClipping(true);
    if (StepScript(*pet) != Step::kFinished) return;
    if (other && b.slot == 1) {
        PeekType(*pet) = 2;
        b.slot = other->mBasket.slot == 3 ? 2 : 3;
    }
    if (!b.flag) {
        if (b.counter == 0) basket->SetUsed(pet);
        // The tenth finished step makes an even draw: come up, or set the counter to 0 for another
        // ten.
        if (++b.counter > 9) {
            if (pet->percentChance(50)) b.flag = true;
            else b.counter = 0;
        }
        if (!b.flag) return;
    }
    pet->NewState(eStatePeekFromBasket);
}

void StateJumpOutOfBasket::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet) return;
    BasketRecord& b = pet->mBasket;
    VrelSprite* basket = pet->Perception().target.get();
    if (leaving) {
        pet->Perception().pettingReset = false;
        pet->DoBasketClipping(false);
        SetStackingReference(*pet, nullptr, -1);
        return;
    }
    if (!entering && LeaveGoneBasket(*pet, basket)) return;
    if (entering) {
        if (IsGone(basket)) return;
        pet->DoBasketClipping(true);
        b.flag = false;
        pet->ResetStack(eResetSoft, 5);
        pet->PushUAction(AtRim(*pet) ? 292 : 294);
    }
    // Until cue 0 the pet is still inside and is clipped on each step; the flag keeps clipping
    // from coming back once it is out.
    if (!b.flag) pet->DoBasketClipping(true);
    const Step step = StepScript(*pet);
    if (step == Step::kAlreadyStepped) return;
    if (pet->IsCued(0)) {
        g_Oberon.MoveVrelToHere(*pet, -1);
        b.flag = true;
        pet->DoBasketClipping(false);
        // Holds for the rest of the jump; leaving the state clears it, however the jump ends.
        SetStackingReference(*pet, basket, 3);
    }
    if (step == Step::kFinished) Succeed(*pet);
}
