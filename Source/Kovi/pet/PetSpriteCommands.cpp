// The pet's behaviour commands: each stores its arguments in the command variables, clears the script stack and
// enters one behaviour state. Also the looks, the variable resets and the queries that sit among them.
#include "Engine/core/XMath.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/BehaviorTrace.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/XBrain.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/pet/CommandSeam.h"
#include "Kovi/pet/KoviInternals.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Ledge.h"
#include "Kovi/world/Match.h"
#include "Kovi/world/Oberon.h"

#include <cmath>
#include <numbers>
#include <string>

// The common way into a state for the commands below. Describe is handed just the pet and the
// state, so a command must store its arguments in the pet before calling this. The result is true
// even when the seam takes the command and the pet's stack and state are left alone, so a caller
// cannot tell the two outcomes apart.
bool PetSprite::EnterCommandState(int state, ResetType reset, bool resetStack)
{
    CommandSeam* seam = CommandSeam::Get();
    if (seam || BehaviorTrace::IsOn()) {
        std::string command, args;
        CommandSeam::Describe(*this, state, command, args);
        // The trace line is written before the seam is asked, so a command the seam takes is
        // traced as well.
        if (BehaviorTrace::IsOn()) BehaviorTrace::CommandLine(*this, command.c_str(), args);
        if (seam && seam->Take(*this, command, args, state)) return true;
    }
    // With resetStack false the script already on the stack stays and the new state starts on top
    // of it; the reset argument then has no effect.
    if (resetStack) ResetStack(reset, 5);
    NewState(state);
    return true;
}

bool PetSprite::BeContactedBySprite4(VrelSprite* sprite, int kind, UAction action, bool flag)
{
    mPerception.target = sprite;
    mPerception.contactKind = kind;
    mPerception.action = action;
    mPerception.contactFlag = flag;
    return EnterCommandState(eStateContactee);
}

bool PetSprite::BeOnLedge1(XTSmartPtr<Ledge> const& ledge)
{
    mPerception.target = nullptr;
    mPerception.ledge = ledge.get();
    return EnterCommandState(eStateBeOnLedge);
}

bool PetSprite::BePaintedBySprite1(VrelSprite* sprite)
{
    mPerception.target = sprite;
    return EnterCommandState(eStatePainted);
}

bool PetSprite::BeSprayedBySprite3(VrelSprite* sprite, UAction action, bool flag)
{
    mPerception.target = sprite;
    mPerception.action = action;
    mPerception.commandFlag = flag;
    // The false keeps the pet's present script stack, unlike the contact command above, which
    // leaves that argument at its default.
    return EnterCommandState(eStateSprayed, eResetFinish, false);
}

bool PetSprite::BlendDockToSprite1(VrelSprite* sprite)
{
    mPerception.target = sprite;
    return EnterCommandState(eStateBlendDock, eResetSoft);
}

bool PetSprite::BounceContactDockToSprite2(VrelSprite* sprite, UAction action)
{
    mPerception.target = sprite;
    mPerception.action = action;
    return EnterCommandState(eStateBounceContactDock);
}

bool PetSprite::BounceDockToSprite2(VrelSprite* sprite, int ball)
{
    mPerception.target = sprite;
    mPerception.partner = sprite;
    mPerception.dockBall = ball;
    return EnterCommandState(eStateBounceDock);
}

bool PetSprite::BounceDockToSpriteHeldBySprite2(VrelSprite* sprite, VrelSprite* holder)
{
    mPerception.target = sprite;
    // This enters the same state as BounceDockToSprite2. The difference lies in partner, which is
    // the holder here and the sprite itself there.
    mPerception.partner = holder;
    return EnterCommandState(eStateBounceDock);
}

bool PetSprite::BounceToRotation1(int rotation)
{
    mPerception.rotationTarget = rotation;
    return EnterCommandState(eStateBounceToRotation);
}

bool PetSprite::CarryPetDockToPet1(VrelSprite* pet)
{
    mPerception.target = pet;
    return EnterCommandState(eStateCarryPetDock);
}

bool PetSprite::CatFight2(VrelSprite* sprite, bool leader)
{
    // Roles are split by state: the leader becomes the fighter and the other pet the fightee, so
    // each pet of a pair gets its own call. NipAtPet2 and WrestlePet2 follow the same pattern, and
    // all three clear started before the state is entered, whichever role the pet takes.
    if (mPerception.target.get() != sprite) mPerception.target = sprite;
    mBouts.started = false;
    return EnterCommandState(leader ? eStateCatFighter : eStateCatFightee);
}

bool PetSprite::CatMoment0() { return EnterCommandState(eStateCatMoment); }

bool PetSprite::CatStalkSprite1(VrelSprite* sprite)
{
    mPerception.target = sprite;
    return EnterCommandState(eStateCatStalking);
}

bool PetSprite::Conceive2(UAction action, VrelSprite* sprite)
{
    mPerception.action = action;
    mPerception.partner = sprite;
    return EnterCommandState(eStateConceive);
}

bool PetSprite::CrawlToSprite1(VrelSprite* sprite)
{
    // The destination goes into locomotionTarget and partner; mPerception.target keeps what an
    // earlier command stored there.
    mPerception.locomotionTarget = sprite;
    mPerception.partner = sprite;
    return EnterCommandState(eStateNewbornCrawl);
}

bool PetSprite::DropSprite2(UAction action, VrelSprite* sprite)
{
    mPerception.action = action;
    mPerception.partner = sprite;
    return EnterCommandState(eStateDropSprite);
}

bool PetSprite::EatCapturedSprite0() { return EnterCommandState(eStateEatCapturedSprite); }

bool PetSprite::EatDrinkFromBowl1(VrelSprite* bowl)
{
    mPerception.target = bowl;
    return EnterCommandState(eStateEatDrinkFromBowl);
}

bool PetSprite::EatFromHand0() { return EnterCommandState(eStateEatFromHand); }

bool PetSprite::EnterPetDoor0() { return EnterCommandState(eStateEnterPetDoor); }

bool PetSprite::GimmeSpace0() { return EnterCommandState(eStateGimmeSpace); }

// The running goal learns that the pet is in the basket through its first goal value.
bool PetSprite::InBasket3(VrelSprite* basket, bool jumpIn, bool endPeek)
{
    mPerception.target = basket;
    if (GoalManager* goals = GetGoalManager()) goals->GetActiveGoalToken()->goalValue1 = 100;
    // Ending the peek is the fallback and endPeek overrides jumpIn. With both flags false the pet
    // peeks only if basketPeekType is 1; a type of 2, for example, still gives
    // eStateEndPeekFromBasket.
    int state = eStateEndPeekFromBasket;
    if (jumpIn && !endPeek)
        state = eStateJumpIntoBasket;
    else if (!endPeek && mPerception.basketPeekType == 1)
        state = eStatePeekFromBasket;
    return EnterCommandState(state);
}

bool PetSprite::JumpOnAndRideSprite1(VrelSprite* sprite)
{
    mPerception.target = sprite;
    return EnterCommandState(eStateJumpOnAndRideSprite);
}

bool PetSprite::JumpToCeiling1(VrelSprite* sprite)
{
    mPerception.target = sprite;
    return EnterCommandState(eStateCatJumpToCeiling);
}

bool PetSprite::JumpToClosestEdgeAndClimb0()
{
    // The utility call both places the target point and returns the edge it chose, which is kept
    // for the jump state. The three other jump commands that enter eStatePrepareForJump are given
    // their edge by the caller.
    mPerception.edge = PutUtilityAtClosestEdge();
    mPerception.commandFlag = true;
    return EnterCommandState(eStatePrepareForJump);
}

bool PetSprite::JumpToEdgeAndClimb2(int edge, bool flag)
{
    // No ledge is passed in, so the edge is taken on the ledge that an earlier command left in
    // mPerception.ledge. That ledge has to be the wanted one before this is called.
    PutUtilityAtJumpOnEdge(mPerception.ledge, edge);
    mPerception.edge = edge;
    mPerception.commandFlag = flag;
    return EnterCommandState(eStatePrepareForJump);
}

bool PetSprite::JumpToLedge2(XTSmartPtr<Ledge> const& ledge, EdgeName edge)
{
    mPerception.target = nullptr;
    // The ledge must be stored before the next call, which reads it back from mPerception.ledge;
    // in the other order the point would be worked out on the previous ledge. The sprite target is
    // cleared because this jump is aimed at a bare ledge.
    mPerception.ledge = ledge.get();
    PutUtilityAtJumpOnEdge(mPerception.ledge, edge);
    mPerception.edge = edge;
    mPerception.commandFlag = false;
    return EnterCommandState(eStatePrepareForJump);
}

namespace {

// Equal sides pass, so a rectangle with no width or height counts as valid. Only inverted ones
// fail, such as left 10 with right 5.
bool IsValidRect(const XRect& r) { return r.left <= r.right && r.top <= r.bottom; }

} // namespace

bool PetSprite::JumpToSpriteLedge2(VrelSprite* sprite, int edge)
{
    mPerception.target = sprite;
    Ledge* ledge = sprite ? sprite->GetLedge() : nullptr;
    mPerception.ledge = ledge;
    // A missing ledge or inverted bounds makes the command fail with false before the stack or
    // state is touched. Target and ledge have already been overwritten by then, so a caller that
    // gets false must not expect the old values.
    if (!ledge || !IsValidRect(ledge->GetBounds())) return false;
    ledge->AddInterestedSprite(this);
    PutUtilityAtJumpOnEdge(mPerception.ledge, edge);
    mPerception.edge = edge;
    mPerception.commandFlag = false;
    return EnterCommandState(eStatePrepareForJump);
}

bool PetSprite::LeanOnLedge2(XTSmartPtr<Ledge> const&, VrelSprite* sprite)
{
    mPerception.target = sprite;
    return EnterCommandState(eStateLeanOnLedge);
}

bool PetSprite::LocomoteToPoint2(int x, int y)
{
    mLocomoteDestination = XPoint(x, y);
    // Walks to a point and to a sprite share eStateLocomote. Clearing locomotionTarget keeps the
    // sprite of an earlier walk from being left beside the new point.
    mPerception.locomotionTarget = nullptr;
    return EnterCommandState(eStateLocomote);
}

bool PetSprite::LocomoteToSprite1(VrelSprite* sprite)
{
    mPerception.locomotionTarget = sprite;
    return EnterCommandState(eStateLocomote);
}

bool PetSprite::LookAroundAtToys1(UAction action)
{
    mPerception.action = action;
    return EnterCommandState(eStateLookAroundAtToys);
}

bool PetSprite::MountSprite1(VrelSprite* sprite)
{
    mPerception.target = sprite;
    return EnterCommandState(eStateMounter);
}

bool PetSprite::NipAtPet2(VrelSprite* pet, bool nipper)
{
    if (mPerception.target.get() != pet) mPerception.target = pet;
    mBouts.started = false;
    return EnterCommandState(nipper ? eStateNipper : eStateNippee);
}

bool PetSprite::PickUpSprite4(VrelSprite* sprite, UAction action, VrelSprite* holder, bool flag)
{
    mPerception.target = sprite;
    mPerception.action = action;
    mPerception.partner = holder;
    mPerception.commandFlag = flag;
    return EnterCommandState(eStatePickUpSprite);
}

// A species action by number: the script starts afresh with it, in the given state.
bool PetSprite::PlaySpeciesActionCommand(int action, bool dog, int state, bool flag, VrelSprite* sprite1,
                                         VrelSprite* sprite2)
{
    mPerception.commandFlag = flag;
    // The species action travels on the script stack, not in this field, so the field is zeroed
    // rather than left with the UAction of an earlier command.
    mPerception.action = 0;
    mPerception.target = sprite1;
    mPerception.partner = sprite2;
    // Like every other command it passes the seam and the trace, named by the species' action number.
    CommandSeam* seam = CommandSeam::Get();
    if (seam || BehaviorTrace::IsOn()) {
        const std::string command = dog ? "DogAct" : "CatAct", args = std::to_string(action);
        if (BehaviorTrace::IsOn()) BehaviorTrace::CommandLine(*this, command.c_str(), args);
        if (seam && seam->Take(*this, command, args, state)) return true;
    }
    // The reset has to come before the push, or it would clear the action just pushed, and the
    // state is entered last so that it finds the script ready. If the seam took the command, none
    // of this runs, though the four fields above have already changed.
    ResetStack(eResetFinish, 5);
    if (dog) PushDogAction(action);
    else PushCatAction(action);
    NewState(state);
    return true;
}

bool PetSprite::PlayCatAction4(int catAction, bool flag, VrelSprite* sprite1, VrelSprite* sprite2)
{
    return PlaySpeciesActionCommand(catAction, false, eStateMetascript, flag, sprite1, sprite2);
}

bool PetSprite::PlayDogAction4(int dogAction, bool flag, VrelSprite* sprite1, VrelSprite* sprite2)
{
    return PlaySpeciesActionCommand(dogAction, true, eStateMetascript, flag, sprite1, sprite2);
}

bool PetSprite::PlayDogSleepWalkAction4(int dogAction, bool flag, VrelSprite* sprite1, VrelSprite* sprite2)
{
    // The same dog actions as PlayDogAction4, but run under eStateSleepWalk instead of
    // eStateMetascript.
    return PlaySpeciesActionCommand(dogAction, true, eStateSleepWalk, flag, sprite1, sprite2);
}

bool PetSprite::PlayUAction4(UAction action, bool flag, VrelSprite* sprite1, VrelSprite* sprite2, bool reset)
{
    mPerception.action = action;
    mPerception.target = sprite1;
    mPerception.partner = sprite2;
    mPerception.commandFlag = flag;
    // The caller decides through reset whether the script stack is cleared; with false the
    // action's state is entered over whatever is already queued.
    return EnterCommandState(eStateMetascript, eResetFinish, reset);
}

bool PetSprite::PlayMaltoUAction4(UAction first, UAction second, bool flag, VrelSprite* sprite)
{
    // Both actions go into maltoActions; the single action field and the target are left as they
    // were.
    mPerception.maltoActions[0] = first;
    mPerception.maltoActions[1] = second;
    mPerception.partner = sprite;
    mPerception.commandFlag = flag;
    return EnterCommandState(eStateMaltoscript);
}

// The roll grows with age and is largest when the pet lies side on.
bool PetSprite::PotatoBug2(int action, int roll)
{
    mPerception.action = action;
    // A full turn is 256 units, so s is 1 at rotation 0 or 128 and 0 at 64. Adding 0.75 below
    // keeps the divisor from reaching zero. With m at 100 and a roll of 80, rotation 0 gives 80 /
    // 1.75, cut to 45, and rotation 64 gives 80 / 0.75, cut to 106. The cut is towards zero, so a
    // negative roll comes out as the mirror image.
    const double s = std::fabs(std::sin(std::numbers::pi * GetSpriteRotation1(this) / 128.0 + std::numbers::pi / 2));
    const int m = MapBiorhythmToRange(eBioAge, 90, 100);
    mPerception.rollAmount = int(std::trunc(m * roll / (s + 0.75) * 0.01));
    return EnterCommandState(eStatePotatoBug, eResetFinish, false);
}

bool PetSprite::PounceOnSprite1(VrelSprite* sprite)
{
    mPerception.target = sprite;
    return EnterCommandState(eStatePouncing);
}

bool PetSprite::PreStalkSprite1(VrelSprite* sprite)
{
    mPerception.target = sprite;
    return EnterCommandState(eStatePreStalking);
}

bool PetSprite::RegrabSprite1(VrelSprite* sprite)
{
    mPerception.target = sprite;
    return EnterCommandState(eStateRegrabSprite);
}

bool PetSprite::RideOnSprite1(VrelSprite* sprite)
{
    mPerception.target = sprite;
    // This is the state JumpOnAndRideSprite1 uses, entered here with the soft reset.
    return EnterCommandState(eStateJumpOnAndRideSprite, eResetSoft);
}

bool PetSprite::SitOnSpriteLedge1(VrelSprite* sprite)
{
    mPerception.target = sprite;
    Ledge* ledge = sprite ? sprite->GetLedge() : nullptr;
    mPerception.ledge = ledge;
    // Unlike JumpToSpriteLedge2, a sprite without a usable ledge is not reported: the pet stays in
    // its present state and the caller still gets true.
    if (ledge && IsValidRect(ledge->GetBounds())) EnterCommandState(eStateBeOnLedge);
    return true;
}

bool PetSprite::SkidorJumpDockToSprite2(VrelSprite* sprite, UAction action)
{
    mPerception.target = sprite;
    mPerception.action = action;
    return EnterCommandState(eStateSkidorJumpDock, eResetSoft);
}

bool PetSprite::SnagPounceOnSprite1(VrelSprite* sprite)
{
    mPerception.target = sprite;
    return EnterCommandState(eStateSnagPouncing);
}

bool PetSprite::StealToyFromSprite1(VrelSprite* sprite)
{
    mPerception.target = sprite;
    return EnterCommandState(eStateStealToyAttempt);
}

bool PetSprite::SuckleSprite1(VrelSprite* sprite)
{
    mPerception.target = sprite;
    return EnterCommandState(eStateSucklingStand);
}

bool PetSprite::SwatSprite1(VrelSprite* sprite)
{
    mPerception.target = sprite;
    // Every new swat command starts its count of rounds from zero, even against the same sprite.
    mSwat.rounds = 0;
    return EnterCommandState(eStateSwatting);
}

bool PetSprite::ThrowSprite1(UAction action)
{
    mPerception.action = action;
    return EnterCommandState(eStateThrowSprite);
}

bool PetSprite::TossSpriteWithPet2(VrelSprite* toy, VrelSprite* pet)
{
    // The role follows from who has the toy. A pet attached to it becomes the tosser and targets
    // the toy; otherwise it becomes the tossee and targets whatever the other pet is holding,
    // whichever toy was passed in. The other pet is the partner in both roles.
    mPerception.partner = pet;
    // Through the command point, so that the toss is traced like every other command.
    if (toy && AmIAttachedToSprite1(toy)) {
        mPerception.target = toy;
        return EnterCommandState(eStateTosser);
    }
    mPerception.target = GetWhatThisSpriteIsHolding1(pet);
    return EnterCommandState(eStateTossee);
}

bool PetSprite::TugOfWarWithSprite1(VrelSprite* sprite)
{
    ResetStack(eResetFinish, 5);
    mPerception.target = sprite;
    // For a sprite other than the cursor whose holder has eAdj3D at 100, the holder is asked for a
    // free ball and the answer fills the two tugAttach entries. In other cases nothing is written
    // to them here.
    if (sprite && sprite != VrelSprite::s_CursorSprite.get())
        if (VrelSprite* holder = GetSpriteHoldingSprite1(sprite); holder && holder->GetAdjValue(eAdj3D) == 100)
            holder->GetFreeBallToAttachTo(1, mPerception.tugAttach[1], &mPerception.tugAttach[0],
                                          &mPerception.tugAttach[1]);
    NewState(eStateTuggee);
    return true;
}

bool PetSprite::UserTugSprite1(VrelSprite* sprite)
{
    mPerception.target = sprite;
    return EnterCommandState(eStateUserTugToyTugging);
}

bool PetSprite::WaitAndWatchSprite3(VrelSprite* sprite, UAction action, bool flag)
{
    // The chance is drawn only for the cursor: nine times in ten the pet looks at the user, and
    // otherwise its head tracks the cursor sprite. Another sprite, or null, goes straight to head
    // tracking.
    if (sprite && sprite == VrelSprite::s_CursorSprite.get() && percentChance(90))
        LookAtUser();
    else
        SetHeadTracking(true, sprite, eHeadTrackPlain, 2500, false);
    mPerception.action = action;
    mPerception.target = sprite;
    mPerception.partner = sprite;
    mPerception.commandFlag = flag;
    return EnterCommandState(eStateMetascript);
}

bool PetSprite::WrestlePet2(VrelSprite* pet, bool wrestler)
{
    if (mPerception.target.get() != pet) mPerception.target = pet;
    mBouts.started = false;
    return EnterCommandState(wrestler ? eStateWrestler : eStateWrestlee);
}

bool PetSprite::EyeTrackSprite1(VrelSprite* sprite)
{
    mPerception.lookTarget = sprite;
    // The last argument is what sets this apart from LookAtSprite1, which stores the same
    // lookTarget but passes false.
    SetHeadTracking(true, sprite, eHeadTrackPlain, 2500, true);
    return true;
}

bool PetSprite::LookAtSprite1(VrelSprite* sprite)
{
    mPerception.lookTarget = sprite;
    SetHeadTracking(true, sprite, eHeadTrackPlain, 2500, false);
    return true;
}

// The head cocks to one side at a random slant, as a listening ear does.
bool PetSprite::LookAtUserEarCock()
{
    mFocus[2] = 4;
    SetHeadTracking(false, nullptr, eHeadTrackPlain, 2500, false);
    const int side1 = percentChance(50) ? 1 : -1;
    // Taking away the facing makes the turn independent of where the body points. With a facing of
    // 30, a drawn 15 and side1 at -1, the target is -45. Tracking was switched off above, since
    // the head is given its own targets here.
    GetFudger(kFudgerHeadRotation).SetAimTarget(NormalizeAngleFunc(side1 * rand2(10, 20) - GetFacing()));
    GetFudger(kFudgerHeadTilt).SetAimTarget(rand2(0, 15));
    // The side is drawn again, so the head may turn one way and cock the other.
    const int side2 = percentChance(50) ? 1 : -1;
    GetFudger(kFudgerHeadCock).SetAimTarget(side2 * rand2(5, 22));
    mFocus[0] = 2;
    mFocus[1] = 0;
    return true;
}

bool PetSprite::SnootyNose()
{
    // The present lookTarget is passed back in, so the pet keeps its object of attention and the
    // call changes the tracking alone. The fixed head targets follow.
    EyeTrackSprite1(mPerception.lookTarget.get());
    GetFudger(kFudgerHeadRotation).SetAimTarget(0);
    GetFudger(kFudgerHeadTilt).SetAimTarget(42);
    GetFudger(kFudgerHeadCock).SetAimTarget(0);
    EyesTired();
    return true;
}

void PetSprite::ResetLocomoteVariables0()
{
    PetPerception::Locomotion& l = mPerception.locomotion;
    // The whole record is set to its defaults first and the starting values are filled in
    // afterwards; a value set above this line would be lost. ResetDockingVariables0 works the same
    // way. The walk record and lookTarget lie outside this structure and are reset separately.
    l = PetPerception::Locomotion();
    mWalk = LocomotionRecord();
    l.mode = 1;
    l.distance = GetInternals().edgeMarginX;
    l.angles[0] = -128;
    l.angles[1] = l.angles[2] = 128;
    l.flags[0] = l.flags[1] = true;
    mPerception.lookTarget = nullptr;
    l.distanceLimit = 10000;
    l.ball = MapFromUBall(UBall(0));
    l.carryBall = MapFromUBall(UBall(3));
    l.secondMode = 1;
    l.marker = -1;
}

void PetSprite::ResetDockingVariables0()
{
    PetPerception::Docking& d = mPerception.docking;
    d = PetPerception::Docking();
    d.mode = 1;
    d.phase = 2;
    d.balls[0] = MapFromUBall(UBall(22));
    d.balls[1] = MapFromUBall(UBall(17));
    d.marker = -999;
    d.carryBall = MapFromUBall(UBall(3));
}

void PetSprite::ResetPickUpVariables0()
{
    // Just these two fields are set; other pick-up values survive, unlike in the two resets above.
    mPerception.pickUp.holdKind = 0;
    mPerception.pickUp.ball = MapFromUBall(UBall(3));
}

int PetSprite::GetPetCurrentState1(VrelSprite* pet)
{
    // Null means this pet itself, while a sprite that is not a pet gives -1.
    auto* other = pet ? dynamic_cast<PetSprite*>(pet) : this;
    return other ? other->GetCurrentState() : -1;
}

int PetSprite::GetPetBiorhythm2(const VrelSprite* sprite, PetBiorhythm which)
{
    const auto* pet = dynamic_cast<const PetSprite*>(sprite);
    tlvector<XBrain>* drives = pet ? pet->GetBiorhythms() : nullptr;
    // A null sprite, one that is not a pet, a pet without drives and an index out of range all
    // read as 50. DoBasketAnimation, which asks for energy below 50, therefore treats missing
    // drives as not tired.
    if (!drives || which < 0 || which >= eBioCount) return 50;
    return (*drives)[which].GetVal();
}

void PetSprite::SetPetBiorhythm3(VrelSprite* sprite, PetBiorhythm which, int value)
{
    auto* pet = dynamic_cast<PetSprite*>(sprite);
    tlvector<XBrain>* drives = pet ? pet->GetBiorhythms() : nullptr;
    // A bad sprite or drive index is ignored without a report, under the same checks as the
    // getter.
    if (drives && which >= 0 && which < eBioCount) (*drives)[which].SetVal(value);
}

// The drive's own increment, so it stays within its range.
void PetSprite::IncrementPetBiorhythm3(VrelSprite* sprite, PetBiorhythm which, int by) const
{
    auto* pet = dynamic_cast<PetSprite*>(sprite);
    tlvector<XBrain>* drives = pet ? pet->GetBiorhythms() : nullptr;
    if (drives && which >= 0 && which < eBioCount) (*drives)[which].Increment(by);
}

PetSprite* PetSprite::GetPetIAmCarrying() const { return mPetIAmCarrying; }

void PetSprite::SetPetIAmCarrying(PetSprite* pet)
{
    // The pet carried so far is let go before anything else, so its carriedBy link never outlives
    // this pet's own link to it. This covers a plain drop, with pet null, and a direct change from
    // one pet to another.
    if (PetSprite* carried = mPetIAmCarrying.get()) {
        carried->mPerception.carriedBy = nullptr;
        carried->mPerception.droppedFlag = true;
        carried->SetGrabbing(nullptr, nullptr);
    }
    // Carrying in the mouth holds the head up; the limit it had before comes back afterwards.
    Fudger& carry = GetFudger(kFudgerHeadTilt);
    if (!pet) {
        mPetIAmCarrying = nullptr;
        // The limit is put back only if one was saved, so dropping when nothing was carried leaves
        // the head's range alone.
        if (mPerception.carryLimitSaved) carry.SetLowerLim(mPerception.savedCarryLowerLimit);
        mPerception.carryLimitSaved = false;
        return;
    }
    // The limit is saved once per stretch of carrying. Say it is -20: the first pet saves -20 and
    // sets 30. On a direct change to a second pet the flag is still set, so -20 is kept; without
    // the check 30 would be saved and the head would stay limited after the drop.
    if (!mPerception.carryLimitSaved) {
        mPerception.savedCarryLowerLimit = carry.GetLowerLim();
        mPerception.carryLimitSaved = true;
    }
    mPetIAmCarrying = pet;
    pet->mPerception.carriedBy = this;
    pet->SetGrabbing(this, nullptr);
    carry.SetLowerLim(30);
}

// Turns a wished edge into one the pet can head for, with a point beside it and a pair of angles.
// A result of 0 means no such edge is available, and the outputs are then untouched. Edges not
// handled in the switch come back unchanged, also without filling the outputs.
EdgeName PetSprite::TryToTargetAnEdge6(EdgeName edge, bool strict, XTPoint<int>* point, int* first, int* second,
                                       XTSmartPtr<Ledge> const& ledge)
{
    const CShlGlobals* shell = Get_ShlGlobals();
    const XRect play = shell ? shell->mShlRect : XRect();
    const int m = GetInternals().edgeMarginX, v = GetInternals().edgeMarginY;
    const XPoint here = GetSpriteLocation1(nullptr);
    const int drop = AmICatlike() ? 150 : 50;
    // Each output pointer is optional, so a caller may ask for the edge alone.
    auto fill = [&](XPoint at, int a, int b) {
        if (point) *point = at;
        if (first) *first = a;
        if (second) *second = b;
    };
    switch (edge) {
    case 1: fill(XPoint(play.left + m, here.y), 0, 128); return 1;
    case 2: fill(XPoint(play.right - m, here.y), -128, 0); return 2;
    case 5: {
        // A point too near the bottom wraps round to the top. With play from 0 to 480, v at 20 and
        // the pet at y 400, a catlike drop of 150 gives 550, past 460, so y becomes 20; a drop of
        // 50 gives 450 and stays. Halving and doubling v rounds an odd margin down to an even one.
        int y = here.y + drop;
        if (y > play.bottom - 2 * (v / 2)) y = play.top + 2 * (v / 2);
        fill(XPoint(here.x, y), -32, 32);
        return 5;
    }
    case 8: {
        if (!ledge) return 0;
        const XRect r = ledge->GetBounds();
        // With strict set, the ledge's top must lie more than 20 below the top of the play area;
        // without it the height does not matter.
        const bool highEnough = r.top > play.top + 20 || !strict;
        // A side counts only if there is room to stand beside it. With m at 40 and play starting
        // at 0, a ledge at left 50 passes, since 30 is more than 20, and the point lands at x 10;
        // a ledge at left 40 fails.
        const bool left = r.left - m / 2 > play.left + m / 2 && highEnough;
        const bool right = r.right + m / 2 < play.right - m / 2 && highEnough;
        if (!left && !right) return 0;
        // The coin is tossed only when both sides have room. Request 8 is thus answered with 6 for
        // the left side or 7 for the right.
        const bool useLeft = left && right ? percentChance(50) : left;
        if (useLeft) {
            fill(XPoint(r.left - m, r.top + drop), -128, 0);
            return 6;
        }
        fill(XPoint(r.right + m, r.top + drop), 0, 128);
        return 7;
    }
    default: return edge;
    }
}

// Our hoard screen: the toys a pet can pick up (Type 6) that are not of the largest size.
int PetSprite::CountHoardedObjects(XTPoint<int> point)
{
    Area* area = g_Oberon.GetCurrentArea();
    if (!area) return 0;
    AdjMatch hoardable(eMatchAll);
    hoardable.Append(eAdjType, eTestEqual, 6);
    hoardable.Append(eAdjSize, eTestNotEqual, 100);
    tlvector<VrelSprite*> found;
    area->GetHostList(found, hoardable, kHostAll);
    // A toy exactly cHaulDistance from the point still counts, and null entries in the list are
    // skipped.
    int count = 0;
    for (VrelSprite* sprite : found)
        if (sprite && GetRoundedDistance(GetSpriteLocation1(sprite), point) <= cHaulDistance) ++count;
    return count;
}
