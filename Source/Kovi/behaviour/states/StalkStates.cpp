/*
 * Moves a pet from watching a target, through creeping, to a pounce, and also handles a leap at a
 * raised sprite followed by hanging from it. The target comes from the pet's perception record,
 * while mStalk keeps the reach, the chosen creep action, a wait counter and the saved head tilt
 * limit between calls. Watching, creeping and pouncing report their outcome through Succeed or
 * Fail. The leap reports only failure itself: when it connects it switches straight to the hanging
 * state, which settles the result. Both creeping and hanging change settings of the pet that their
 * leaving branches must put back.
 */
#include "Kovi/behaviour/states/StalkStates.h"

#include "Engine/core/XMath.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/behaviour/states/DockingStates.h"
#include "Kovi/behaviour/states/LedgeStates.h"
#include "Kovi/behaviour/states/StatePet.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/Sprite_Util.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Oberon.h"
#include "Model/script/ScriptVerbs.h"
#include "Platform/Trace.h"

using namespace statestep;

namespace {

using behaviorhelpers::IsCat;

using behaviorhelpers::Ball;

bool AtNeutral(PetSprite& pet, int u) { return pet.GetCurrentPosition() == pet.MapFromUNeutral(UNeutral(u)); }

using shellstate::PlayArea;

// The left and top edges belong to the rectangle, the right and bottom do not: with x running from
// 0 to 640, 639 is inside and 640 is outside.
bool Inside(const XRect& r, XPoint p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// The direction from one point to another, 0 where there is none.
int AngleTo(PetSprite& pet, XPoint from, XPoint to)
{
    // 0x7FFF is the answer for no direction. Left in place, it would enter the angle sums as a
    // heading of 32767.
    const int a = pet.PtToPtAngle(&from, &to);
    return a == 0x7FFF ? 0 : a;
}

// One distance serves three decisions: when watching is cut short, when a creep may end and when a
// pounce is called off. A stored reach of 60 gives 180.
int Reach(const PetSprite& pet) { return 3 * pet.mStalk.reach; }

int DistanceTo(PetSprite& pet, VrelSprite* target)
{
    return CharacterSprite::GetRoundedDistance(pet.GetSpriteLocation1(&pet), pet.GetSpriteLocation1(target));
}

Fudger& HeadTilt(PetSprite& pet) { return pet.GetFudger(kFudgerHeadTilt); }

// The snag is taken with the mouth by a cat and the front paw by a dog.
int SnagBall(PetSprite& pet) { return Ball(pet, IsCat(pet) ? 20 : 3); }

// Without the globals no button counts as down, which also ends a hang.
bool ButtonDown()
{
    const CShlGlobals* g = Get_ShlGlobals();
    return g && (g->mRightButtonHistory[0] || g->mLeftButtonHistory[0]);
}

XPoint CursorPoint()
{
    const CShlGlobals* g = Get_ShlGlobals();
    return g ? g->mCursorHistory[0] : XPoint();
}

using behaviorhelpers::Held;

void Take(PetSprite& pet, VrelSprite* target, int ball)
{
    pet.AttachSprite(target, ball, E3DToyAttach(0), -1, nullptr, true, eStackModePlain);
    target->SetUsed(&pet);
}

// The sprite a creep aims at: the target itself, or the marker on the horizon under a target up in the air.
VrelSprite* CreepAim(PetSprite& pet, VrelSprite* target)
{
    if (!pet.IsSpriteAboveHorizon1(target)) return target;
    Sprite_Util* marker = pet.GetUtilitySprite(0);
    if (!marker) return target;
    const XPoint at = pet.GetSpriteLocation1(target);
    const Area* area = g_Oberon.GetCurrentArea();
    marker->SetDrawPoint(XPoint(at.x, area ? area->GetHorizonAt(at) : at.y));
    return marker;
}

// A toy lying on the floor by the back wall has its middle above the horizon and its bottom below it: the pounce
// asks where it would stand, the bottom under the aim. A mouse and what the hand holds are aimed at as they are.
bool AboveTheFloor(PetSprite& pet, VrelSprite* target, XPoint aim)
{
    if (pet.IsSpriteBeingHeldByCursor1(target) || pet.IsThisAMouse(target)) return pet.IsPointAboveHorizon1(aim);
    const XRect r = pet.GetSpriteDrawRect1(target);
    // Lowers the aim by half the target's height. For a rectangle from 100 to 140 the middle is
    // 120, so an aim at y 130 is tested at 150.
    return pet.IsPointAboveHorizon1(XPoint(aim.x, aim.y + r.bottom - (r.top + r.bottom) / 2));
}

} // namespace

// Entering does not return, so the script takes its first step in the same call.
void StatePreStalking::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet || leaving) return;
    VrelSprite* target = pet->Perception().target.get();
    if (FailWhenTargetGone(*pet, target)) return;
    if (entering) {
        pet->SetHeadTracking(true, target, eHeadTrackPlain, 2500, false);
        pet->PushUAction(97);
        pet->PushCatAction(314);
    }
    const Step step = StepScript(*pet);
    if (step == Step::kAlreadyStepped) return;
    // A target that comes within reach cuts the watching short. The step result was taken before
    // this reset, so success is reported only once a step says the script has finished.
    if (DistanceTo(*pet, target) < Reach(*pet)) pet->ResetStack(eResetSoft, 5);
    if (step == Step::kFinished) Succeed(*pet);
}

// Chooses one piece of movement at a time: each time the script runs out, the angle and distance
// are measured afresh and a turn, a creep, a sidestep or a pause is pushed. It succeeds when the
// target is in front, within reach and not above the horizon.
void StateCatStalking::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet) return;
    StalkRecord& s = pet->mStalk;
    if (leaving) {
        pet->SetTargetSprite(nullptr);
        pet->GetFudger(kFudgerRotation).Reset();
        // Restored only if a limit was saved, and the flag is then cleared so a later leave cannot
        // write an old value back.
        if (s.headTiltLimitSaved) HeadTilt(*pet).SetLowerLim(s.savedHeadTiltLimit);
        s.headTiltLimitSaved = false;
        return;
    }
    VrelSprite* target = pet->Perception().target.get();
    // The creep is made of cat actions only.
    if (!IsCat(*pet)) {
        StandAndFail(*pet);
        return;
    }
    if (FailWhenTargetGone(*pet, target)) return;
    if (entering) {
        pet->SetHeadTracking(true, target, eHeadTrackPlain, 2500, false);
        pet->PushTransitionToNeutralPos(pet->MapFromUNeutral(UNeutral(12)));
        s.action = -1;
        // The flag guards the saved value: entering twice without leaving would otherwise store
        // the 0 set below as the limit to restore.
        if (!s.headTiltLimitSaved) {
            s.savedHeadTiltLimit = HeadTilt(*pet).GetLowerLim();
            s.headTiltLimitSaved = true;
        }
        HeadTilt(*pet).SetLowerLim(0);
        return;
    }
    if (StepScript(*pet) != Step::kFinished) return;

    const XPoint from = pet->GetSpriteLocation1(pet);
    const XPoint to = pet->GetSpriteLocation1(target);
    // raw is the target's direction less the pet's own rotation. The normalised rel drives the
    // range tests, while raw is used below only for its sign, to pick the sidestep.
    const int raw = AngleTo(*pet, from, to) - pet->GetSpriteRotation1(pet);
    const int rel = NormalizeAngleFunc(raw);
    const int d = CharacterSprite::GetRoundedDistance(from, to);
    // Set when the target is in front and within reach but above the horizon. The cat then waits
    // instead of creeping on.
    bool near = false;
    if (rel > 100 || rel < -100) {
        // The turn round aims at the prey as the creep does; without a target it turns to wherever it last aimed.
        pet->PushScriptElements({eVerbTargetSprite4, CreepAim(*pet, target)->GetSessionID(), 5, 5, 3, eVerbEndPos});
        pet->PushCatAction(259);
        pet->PushCatAction(848);
        StepScript(*pet);
        return;
    }
    if (pet->GetSpriteScreenArea(target) != 3 && rel > -40 && rel < 40 && d <= Reach(*pet)) {
        // With confidence of 20 or less, about half the tries queue action 258 and go on to the
        // ordinary choice below, so this round cannot succeed.
        if (pet->GetTraitValue2(pet, eTraitConfidence) <= 20 && platform::GamePercent() < 50) {
            pet->PushCatAction(258);
        } else if (pet->IsSpriteAboveHorizon1(target)) {
            near = true;
        } else {
            Succeed(*pet);
            return;
        }
    }
    if (!pet->GetDrawRect().Intersects(PlayArea())) {
        const int angle = AngleTo(*pet, from, to);
        // Values outside a half turn leave the tilt and roll as they are.
        pet->SetXYZRotation(200, angle, 200, true);
        platform::Trace(platform::kTraceBehaviour, "PET IS OFFSCREEN; ARTIFICIALLY ROTATING IT to angle %d", angle);
    }
    if (pet->percentChance(25) && target->GetAdjValue(eAdjEdible) == 100) pet->PushLayeredUAction(523, 1, 0);
    const int r = platform::GamePercent();
    // About nine rounds in ten move on when the cat is not waiting. Such a round clears the wait
    // counter, so only waits in a row add up.
    if (r < 90 && !near) {
        s.counter = 0;
        if (platform::GamePercent() >= 80) {
            s.action = -1;
            pet->PushCatAction(raw >= 0 ? 174 : 175);
        } else {
            // The chosen creep is kept from round to round until a sidestep or pause sets it back
            // to -1, so the gait does not change at each step. 331 fills three of the four slots.
            if (s.action == -1) s.action = PickFrom4(105, 331, 331, 331);
            pet->GetFudger(kFudgerRotation).SetAimRate(100);
            VrelSprite* aim = CreepAim(*pet, target);
            pet->PushScriptElements({eVerbTargetSprite4, aim->GetSessionID(), 5, 5, 3, eVerbEndPos});
            pet->PushCatAction(s.action);
        }
        pet->PetGetsTiredAndHungry(1, 1);
        StepScript(*pet);
        return;
    }
    // The counter is compared before it grows: waits that find 0, 1 or 2 go on, and from the one
    // that finds 3 a draw under 50 gives up.
    if (near && s.counter++ > 2 && platform::GamePercent() < 50) {
        Fail(*pet);
        return;
    }
    pet->PushCatAction(22);
    s.action = -1;
    StepScript(*pet);
}

// The aim is fixed once on entry, and the jump is not steered afterwards. Whatever was played, the
// result rests on whether the target is held at the end, so a called-off pounce normally fails
// through the same test.
void StatePouncing::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet || leaving) return;
    StalkRecord& s = pet->mStalk;
    VrelSprite* target = pet->Perception().target.get();
    if (FailWhenTargetGone(*pet, target)) return;
    if (entering) {
        s.aborted = false;
        const XPoint from = pet->GetSpriteLocation1(pet);
        int ball = Ball(*pet, 6);
        XPoint aim;
        if (pet->IsSpriteBeingHeldByCursor1(target)) {
            aim = pet->GetSpriteLocation1(target);
            if (!Inside(PlayArea(), aim)) s.aborted = true;
        } else if (pet->IsThisAMouse(target)) {
            // A mouse is led by 50 units along the way it faces, so the pet lands ahead of it.
            XPoint ahead;
            ProjectPoint(&ahead, pet->GetSpriteRotation1(target), 50);
            aim = pet->GetSpriteLocation1(target) + ahead;
        } else {
            // k is the look-ahead passed with two logged positions: 11 for a cat and 14 for a dog,
            // more from certain poses. A dog at neutral 5 uses 17, at 9 it uses 14 + 12 = 26, and
            // at 10 it uses 14 + 15 = 29.
            int k = 11;
            if (!IsCat(*pet)) {
                ball = Ball(*pet, 20);
                k = 14;
                if (AtNeutral(*pet, 5)) k = 17;
                if (AtNeutral(*pet, 9)) k += 12;
                if (AtNeutral(*pet, 10)) k += 15;
            }
            aim = pet->GetOltaroFuturePoint(k, pet->GetSpriteDrawPointLog(target, 0),
                                            pet->GetSpriteDrawPointLog(target, 1));
        }
        const int d = CharacterSprite::GetRoundedDistance(from, aim);
        if (d > Reach(*pet)) s.aborted = true;
        // A target too high or too far gets action 1 instead of the jump, with no pounce setup and
        // no tiredness.
        if (AboveTheFloor(*pet, target, aim) || s.aborted) {
            pet->PushUAction(1);
        } else {
            const int angle = AngleTo(*pet, from, aim);
            const int facing = std::abs(pet->GetSpriteRotation1(pet));
            // Both the pet and the line to the aim must lie sideways; signs are ignored. Facing 50
            // with an angle of -70 qualifies, and a cat then plays 144, but only beyond 200;
            // nearer, it picks 142 or 143.
            const bool sideways = facing > 32 && facing < 96 && std::abs(angle) > 32 && std::abs(angle) < 96;
            pet->SetupPounce();
            // The turn and the ball alignment are queued ahead of the jump action, so they are in
            // force when it starts.
            pet->PushScriptElements({eVerbSetFudgerRate2, 0, 2000, eVerbSetFudgerTarget2, 0, angle,
                                     eVerbAlignBallToPtSetup3, ball, aim.x, aim.y, eVerbEndPos});
            if (!IsCat(*pet)) pet->PushUAction(141);
            else if (d <= 200) pet->PushUAction(platform::GamePercent() >= 50 ? 143 : 142);
            else pet->PushUAction(sideways ? 144 : 141);
            pet->PetGetsTiredAndHungry(5, 1);
        }
    }
    const Step step = StepScript(*pet);
    if (step == Step::kAlreadyStepped) return;
    const int grab = Ball(*pet, 20);
    // The grip uses ball 20 whatever ball was aligned to the aim, and is skipped when the target
    // is already held.
    if (pet->IsCued(2) && Held(*pet) != target && pet->IsSafeToAttachSprite(target, grab, 30)) Take(*pet, target, grab);
    if (step != Step::kFinished) return;
    if (Held(*pet) == target) Succeed(*pet);
    else Fail(*pet);
}

// Aims the snag ball at where the target is on entry and tests at the end whether it is within 30.
// A hit does not call Succeed, because the hanging state reports the outcome.
void StateSnagPouncing::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet || leaving) return;
    VrelSprite* target = pet->Perception().target.get();
    if (FailWhenTargetGone(*pet, target)) return;
    if (entering) {
        pet->SetupPounce();
        const XPoint at = pet->GetSpriteLocation1(target);
        // A pet already at neutral 14 goes to neutral 1 first; otherwise the move to 14 below
        // would start where it ends.
        if (AtNeutral(*pet, 14)) pet->PushTransitionToNeutralPos(pet->MapFromUNeutral(UNeutral(1)));
        PushAlignBall(*pet, SnagBall(*pet), at);
        pet->PushTransitionToNeutralPos(pet->MapFromUNeutral(UNeutral(14)));
        pet->PetGetsTiredAndHungry(5, 1);
    }
    const Step step = StepScript(*pet);
    if (step != Step::kFinished) return;
    if (pet->IsSafeToAttachSprite(target, SnagBall(*pet), 30)) pet->NewState(eStateSnagHanging);
    else Fail(*pet);
}

// Hanging lasts while a button is down, the cursor is inside the play area, and the target is
// outside a container and not yet within 30 of the snag ball. Once one of these changes, the pet
// takes the target if it may and the result is settled.
void StateSnagHanging::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet) return;
    PetPerception& p = pet->Perception();
    VrelSprite* target = p.target.get();
    // Runs before the target test, so swing, drift and automatic turning are dealt with even when
    // the target has gone.
    if (leaving) {
        pet->PushScriptElements({eVerbThrowMe0, eVerbEndPos});
        pet->GetFudger(kFudgerRotation).SetDriftTarget(0);
        p.ledges.autoTurn = true;
        if (p.userTugging) pet->CleanUpAfterTugging(false);
        return;
    }
    if (FailWhenTargetGone(*pet, target)) return;
    if (entering) {
        pet->PushScriptElements({eVerbEnableSwing1, target->GetSessionID(), eVerbEndPos});
        p.ledges.autoTurn = false;
    }
    const Step step = StepScript(*pet);
    if (step == Step::kAlreadyStepped) return;
    const bool inContainer = pet->IsSpriteInContainer1(target);
    const bool noButton = !ButtonDown();
    const bool cursorOutside = !Inside(PlayArea(), CursorPoint());
    const int ball = SnagBall(*pet);
    if (!pet->IsSafeToAttachSprite(target, ball, 30) && !inContainer && !noButton && !cursorOutside) {
        if (step == Step::kFinished) {
            // At the end of each swing there is a small chance of letting go, which counts as
            // success only when the pet hung from the cursor. Otherwise a new random drift and
            // action 145 keep it swinging.
            if (pet->percentChance(10)) {
                if (target == VrelSprite::s_CursorSprite.get()) Succeed(*pet);
                else Fail(*pet);
                pet->NewState(eState);
                return;
            }
            pet->GetFudger(kFudgerRotation).SetDriftTarget(rand2(-5, 5));
            pet->PushUAction(145);
            if (StepScript(*pet) == Step::kAlreadyStepped) return;
        }
        // Drawn on each frame that the hang goes on, not just when a new swing starts.
        pet->SnagHangDraw();
        return;
    }
    // The hanging ends: the pet keeps what it hung from when nobody else holds it and it is small enough.
    if (!pet->IsSpriteBeingHeldByAPetOrMouse1(target) && target->GetAdjValue(eAdjSize) != 100 && !inContainer &&
        !cursorOutside)
        Take(*pet, target, ball);
    pet->ResetStack(eResetHard, 5);
    // A tug of the user's takes over from here.
    if (p.userTugging) {
        // Returns without Succeed, Fail or a change of state, leaving what follows to the tugging.
        pet->CleanUpAfterTugging(true);
        return;
    }
    // A target in a container or a cursor outside the play area is a failure; a released button or
    // a target within grasp is a success, even if the target could not be kept.
    if (inContainer || cursorOutside) Fail(*pet);
    else Succeed(*pet);
    pet->NewState(eState);
}
