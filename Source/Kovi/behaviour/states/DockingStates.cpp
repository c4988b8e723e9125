/*
 * Brings a chosen ball of a pet to a point on a target, or turns the pet to a given rotation, and
 * reports the step as done or failed. On entry a state reads the request from the pet's
 * perception, pushes turn and alignment elements, and pushes the action after them. Later calls
 * give up if the target is gone, step the script, put the ball on its landing point at cue 0 where
 * the state uses that cue, and judge the result when the script ends. What must last between calls
 * lies in the perception's ledges record. Action 1 marks a refused dock, which still plays to its
 * end before it fails.
 */
#include "Kovi/behaviour/states/DockingStates.h"

#include "Engine/core/XMath.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/states/LedgeStates.h"
#include "Kovi/behaviour/states/StatePet.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Oberon.h"
#include "Model/script/ScriptVerbs.h"
#include "Platform/Trace.h"

using namespace statestep;

namespace statestep {

// A pet that is not adult gets a pick between 70 and 69, so two calls can answer differently. The
// callers therefore store the answer in the perception's action instead of asking again.
int DockingDefaultAction(PetSprite& pet) { return pet.GetIsAdult() ? 69 : PickFrom2(70, 69); }

// On true the pet has already been put out of its state, so the caller has to return at once
// without stepping the script or reporting again.
bool FailWhenTargetGone(PetSprite& pet, VrelSprite* target)
{
    if (!IsGone(target)) return false;
    StandAndFail(pet);
    return true;
}

// The two kinds of hold are recorded differently: a pet through SetPetIAmCarrying, which
// StateBlendDock reads back to see whether the hold worked, and any other sprite by marking it
// used by the holder. The sprite must not be null.
void TakeHold(PetSprite& pet, VrelSprite* sprite, int ball, int how)
{
    if (auto* other = dynamic_cast<PetSprite*>(sprite)) {
        pet.AttachSprite(other, ball, how, other->GetAdjValue(eAdjChrz) == 0 ? 36 : 54, nullptr, true,
                         eStackModePlain);
        pet.SetPetIAmCarrying(other);
        return;
    }
    pet.AttachSprite(sprite, ball, how, -1, nullptr, true, eStackModePlain);
    sprite->SetUsed(&pet);
}

} // namespace statestep

namespace {

// The dock request's parts, as the docking reset leaves them.
struct DockRequest {
    explicit DockRequest(PetSprite& pet) : p(pet.Perception()), d(p.docking) {}
    VrelSprite* Target() const { return p.target.get(); }
    bool AttachOnDock() const { return d.flag; }
    int PetDockBall() const { return d.balls[0]; }
    int TargetDockBall() const { return d.balls[1]; }
    int RotationOffset() const { return d.marker; }
    XPoint Offset() const { return XPoint(d.words[0], d.words[1]); }
    int AttachBall() const { return d.carryBall; }
    int Tolerance() const { return d.phase; }
    int Action() const { return d.action; }

    // p has to stay declared before d: members are initialised in declaration order, and d is
    // bound to a part of p. Both are references, so the accessors show the perception as it is
    // now, not as it was on entry.
    PetPerception& p;
    PetPerception::Docking& d;
};

// Marks a request that names no rotation. StateBounceDock then picks a facing itself, while
// StateBounceContactDock pushes no turn at all.
constexpr int kNoRotationOffset = -999;

// Pet and target on different sides of the case's shelf. Away from the case the loose test splits the whole floor at
// the case's middle: two pets side by side in the open are on one side unless one of them is by the case.
bool ShelfMismatch(PetSprite& pet, VrelSprite* target)
{
    if (!pet.IsShelfHere0()) return false;
    // Sides are compared only if the pet or the target passes the strict test, the one called with
    // true. With both out in the open the answer is false, whatever the loose test would say.
    if (!pet.IsSpriteJuxtaposedWithShelf1(target, true) && !pet.IsSpriteJuxtaposedWithShelf1(&pet, true)) return false;
    return pet.IsSpriteJuxtaposedWithShelf1(target, false) != pet.IsSpriteJuxtaposedWithShelf1(&pet, false);
}

// Without a current area the horizon is 0, so a caller that subtracts it is left with the plain y.
int HorizonAt(XPoint at)
{
    Area* area = g_Oberon.GetCurrentArea();
    return area ? area->GetHorizonAt(at) : 0;
}

// rotation is a facing; the fudger turns the model, whose frame may be drawn at an angle to the facing, so the
// target is moved by that angle. The aim is switched on too: the end of the last action left it off.
void PushTurnTo(PetSprite& pet, int rotation)
{
    // If the next frame is drawn at 20 while the pet faces 15, the angle is 5, and a requested
    // facing of 60 is pushed as a model rotation of 65.
    const int frameAngle = pet.GetNextBallState().rotationY - pet.GetFacing();
    pet.PushScriptElements({eVerbEnableFudgeAim1, kFudgerRotation, eVerbEndPos});
    pet.PushScriptElements({eVerbSetFudgerRate2, kFudgerRotation, 2000, eVerbSetFudgerTarget2, kFudgerRotation,
                            NormalizeAngleFunc(rotation + frameAngle), eVerbEndPos});
}

// The floor ends where the play area does: a target by its front edge is reached as far forward as the feet may
// go, as a walking step is kept, never past it. Answers how far the floor held the pet back (up the screen).
int LandBallOn(PetSprite& pet, int ball, XPoint at)
{
    // The ball is placed first and the drawing corrected afterwards. With the play area ending at
    // 600 and the feet at 610, the pet is moved up by 10 and 10 is returned. Without shell globals
    // there is no edge to hold it to and the answer is 0.
    PutBallOn(pet, ball, at);
    const CShlGlobals* g = Get_ShlGlobals();
    XRect r = pet.GetDrawRect();
    if (!g || r.bottom <= g->mShlRect.bottom) return 0;
    const int held = r.bottom - g->mShlRect.bottom;
    r.Offset(0, -held);
    pet.SetDrawRect(r);
    return held;
}

// Reports a finished dock: success unless the dock was refused (action 1).
void ReportUnlessRefused(PetSprite& pet)
{
    // Refusal is decided on entry but reported here, after the script has run out, so the step is
    // reported once.
    if (pet.Perception().action == 1) Fail(pet);
    else Succeed(pet);
}

} // namespace

void StateBlendDock::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet || leaving) return;
    DockRequest dock(*pet);
    VrelSprite* target = dock.Target();
    if (entering) {
        // Nothing is pushed or reported on entry when the target is gone; a later call ends the
        // step through FailWhenTargetGone.
        if (IsGone(target)) return;
        pet->Perception().ledges.targetPoint = pet->GetSpriteLocation1(target);
        if (dock.AttachOnDock()) pet->PushLayeredUAction(521, 1, 0);
        pet->PushTransitionToNeutralPos(pet->MapFromUNeutral(1));
        return;
    }
    if (FailWhenTargetGone(*pet, target)) return;
    const Step step = StepScript(*pet);
    if (step == Step::kAlreadyStepped) return;
    const bool finished = step == Step::kFinished;
    // The end of the script counts as a last chance to take hold, for a cue 2 that did not come or
    // that came while the target was out of reach.
    if (dock.AttachOnDock() && (finished || pet->IsCued(2) || pet->IsLayerCued(2)) &&
        pet->IsSafeToAttachSprite(target, dock.AttachBall(), 30))
        TakeHold(*pet, target, dock.AttachBall(), 0);
    if (!finished) return;
    // If a hold was asked for, only a hold counts as success. If not, it is enough that the target
    // lies within reach of the attach ball.
    const bool holding = pet->GetControlSprite() || pet->GetPetIAmCarrying() == target;
    if (!holding && (dock.AttachOnDock() || !pet->IsPositionSafeToAttachSprite(target, dock.AttachBall(), 30)))
        Fail(*pet);
    else
        Succeed(*pet);
}

// The dock point and the landing point are fixed on entry. At the end both are measured again: how
// far the target's dock point has moved since, and how far the pet's ball is from where it should
// have landed.
void StateBounceDock::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet) return;
    DockRequest dock(*pet);
    PetPerception::Ledges& l = pet->Perception().ledges;
    VrelSprite* target = dock.Target();
    const int ball = pet->MapFromUBall(UBall(6));
    if (leaving) {
        // Set on leaving for whatever reason, so it tells that the dock is over, not that it
        // worked.
        l.dockDone = true;
        return;
    }
    if (entering) {
        if (IsGone(target)) return;
        l.dockDone = false;
        int& action = pet->Perception().action;
        action = dock.Action() > 0 ? dock.Action() : DockingDefaultAction(*pet);
        const XPoint at = pet->GetBounceDockPoint(target, pet->Perception().dockBall) + dock.Offset();
        l.targetPoint = at;
        if (pet->IsPointAboveHorizon1(at) || ShelfMismatch(*pet, target)) {
            action = 1;
        } else {
            int r;
            if (dock.RotationOffset() == kNoRotationOffset) {
                // With the dock point at y 230 and the horizon at 200 the gap is 30, which is
                // under 50, so the facing is bent away instead of aimed at the target.
                if (at.y - HorizonAt(at) < 50) {
                    // Close to the horizon the pet turns its back on it rather than face the target.
                    r = pet->GetSpriteRotation1(pet);
                    // The sign is kept: a facing of 40 becomes one from 96 to 127, a facing of -30
                    // one from -127 to -96, and one already beyond 95 on either side stays as it
                    // is.
                    if (r >= 0 && r <= 95) r = rand2(96, 127);
                    else if (r >= -95 && r <= -1) r = rand2(-127, -96);
                } else {
                    r = pet->GetAngleBetweenSprites2(target, pet);
                }
            } else {
                // The offset is relative only when the partner, not the target, is a pet.
                // Otherwise it is taken as the rotation itself.
                VrelSprite* second = pet->Perception().partner.get();
                r = dynamic_cast<PetSprite*>(second) ? pet->GetSpriteRotation1(second) + dock.RotationOffset()
                                                     : dock.RotationOffset();
            }
            r = NormalizeAngleFunc(r);
            // The simulation takes the rotation and the action, so both must be settled before
            // this point; the ball is aligned to the point it returns, not to the dock point.
            const XPoint land = pet->GetBallPointAfterSimulation(ball, pet->MapFromUAction(action), 0, r, at,
                                                                 dock.AttachBall());
            PushTurnTo(*pet, r);
            PushAlignBall(*pet, ball, land);
            l.landingPoint = land;
        }
        pet->PushUAction(action);
        return;
    }
    if (FailWhenTargetGone(*pet, target)) return;
    const Step step = StepScript(*pet);
    if (step == Step::kAlreadyStepped) return;
    if (pet->IsCued(0)) {
        // A bowl by the front edge is reached as near as the floor lets the pet come: that is where it lands.
        l.landingPoint.y -= LandBallOn(*pet, ball, l.landingPoint);
        if (target->GetAdjValue(eAdjToyz) == 22) target->SetUsed(pet);
    }
    if (step != Step::kFinished) return;
    const XPoint now = pet->GetBounceDockPoint(target, pet->Perception().dockBall) + dock.Offset();
    // Both limits must hold: with a tolerance of 10, a dock point moved by 10 and a ball 15 away
    // succeed, but a ball 16 away fails. The landing point was shifted by whatever the floor held
    // back, so that shift does not count as a miss.
    const int d1 = CharacterSprite::GetRoundedDistance(now, l.targetPoint);
    const int d2 = CharacterSprite::GetRoundedDistance(l.landingPoint, pet->GetBallPoint(ball));
    if (d1 <= dock.Tolerance() && d2 < 16 && pet->Perception().action != 1) {
        Succeed(*pet);
        return;
    }
    const XPoint ballNow = pet->GetBallPoint(ball);
    platform::Trace(platform::kTraceBehaviour,
                    "dock of pet %d failed: action %d, dock point moved %d (tolerance %d), ball at %d,%d lands %d "
                    "from %d,%d",
                    int(pet->GetSessionID()), pet->Perception().action, d1, dock.Tolerance(), ballNow.x, ballNow.y,
                    d2, l.landingPoint.x, l.landingPoint.y);
    Fail(*pet);
}

// Unlike StateBounceDock, this one works out neither the point nor the action: targetPoint and
// action have to be in the perception before the state is entered. Whether the jump misses is
// drawn on entry and kept in commandFlag.
void StateSkidorJumpDock::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet || leaving) return;
    DockRequest dock(*pet);
    PetPerception::Ledges& l = pet->Perception().ledges;
    VrelSprite* target = dock.Target();
    bool& miss = pet->Perception().commandFlag;
    if (entering) {
        if (IsGone(target)) return;
        l.jumpAborted = false; // set once the catch is made
        const int action = pet->Perception().action;
        PushAlignBall(*pet, dock.AttachBall(), l.targetPoint);
        pet->PushUAction(action);
        const int t = pet->GetTraitValue2(pet, 5);
        const bool young = PetSprite::GetPetBiorhythm2(pet, eBioAge) < KoviInfo::GetAdultAge() && t < 75;
        miss = false;
        // Only action 57 can miss. One jump in ten misses outright; of the others, a trait under
        // 20 misses nine times in ten, and a pet below adult age with a trait under 75 misses each
        // time. A trait above 25 then gets a second draw that may cancel the miss, so at 10 a miss
        // stands and at 50 it may not.
        if (action == 57) {
            if (pet->percentChance(10)) miss = true;
            else miss = (t < 20 && pet->percentChance(90)) || young;
            if (miss && t > 25) miss = platform::GamePercent() < pet->MapTraitToRange(5, 100, 0);
        }
        // Action 58 follows the jump, and the flag keeps cue 2 from attaching, so the script runs
        // out and the step fails.
        if (miss) pet->PushUAction(58);
        return;
    }
    // After a catch the step is already reported, so calls that still arrive must not step or
    // report again.
    if (l.jumpAborted) return;
    if (FailWhenTargetGone(*pet, target)) return;
    const Step step = StepScript(*pet);
    if (step == Step::kAlreadyStepped) return;
    if (pet->IsCued(2) && !miss && pet->IsSafeToAttachSprite(target, dock.AttachBall(), 50)) {
        pet->AttachSprite(target, dock.AttachBall(), 0, -1, nullptr, true, eStackModePlain);
        target->SetUsed(pet);
        l.jumpAborted = true;
        Succeed(*pet);
        return;
    }
    if (step == Step::kFinished) Fail(*pet);
}

void StateBounceContactDock::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet) return;
    DockRequest dock(*pet);
    PetPerception::Ledges& l = pet->Perception().ledges;
    VrelSprite* target = dock.Target();
    if (leaving) {
        // The turn pushed on entry would otherwise stay on the rotation fudger after the dock.
        pet->GetFudger(kFudgerRotation).Reset();
        return;
    }
    int& action = pet->Perception().action;
    if (entering) {
        if (IsGone(target)) return;
        l.targetStart[0] = pet->GetSpriteLocation1(target);
        l.targetStart[1] = pet->GetBounceDockPoint(target, dock.TargetDockBall());
        if (ShelfMismatch(*pet, target)) {
            action = 1;
        } else {
            if (dock.RotationOffset() != kNoRotationOffset)
                PushTurnTo(*pet, NormalizeAngleFunc(pet->GetSpriteRotation1(target) + dock.RotationOffset()));
            if (dock.PetDockBall() == pet->MapFromUBall(UBall(22)))
                pet->GetFudger(kFudgerAddGlomzFirst + 1).SetFudgerNow(100);
            PushAlignBall(*pet, dock.PetDockBall(), l.targetStart[1]);
        }
        pet->PushUAction(action);
        l.landingPoint = l.targetStart[1];
        return;
    }
    if (FailWhenTargetGone(*pet, target)) return;
    // The landing point is fixed on entry, so a target that has moved off would leave the ball
    // touching nothing. Action 224 allows a movement of 30, the others 15.
    if (pet->ArePointsTooFarApart(pet->GetSpriteLocation1(target), l.targetStart[0], action == 224 ? 30 : 15)) {
        StandAndFail(*pet);
        return;
    }
    const Step step = StepScript(*pet);
    if (step == Step::kAlreadyStepped) return;
    // The ball the dock aligned lands, not the pet's ball that happens to bear the target's ball number.
    if (pet->IsCued(0)) LandBallOn(*pet, dock.PetDockBall(), l.landingPoint);
    if (step == Step::kFinished) ReportUnlessRefused(*pet);
}

// Brings the ball the carrier holds by to a point 20 above a ball of the young pet: a ball at
// 300,400 gives 300,380. No hold is taken here; success only means that the pet is in place.
void StateCarryPetDock::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet || leaving) return;
    PetPerception::Ledges& l = pet->Perception().ledges;
    auto* young = dynamic_cast<PetSprite*>(pet->Perception().target.get());
    const int scruff = pet->MapFromUBall(UBall(3));
    if (entering) {
        if (!young) return;
        l.targetStart[0] = young->GetBallPoint(young->MapFromUBall(UBall(2)));
        int& action = pet->Perception().action;
        if (ShelfMismatch(*pet, young)) {
            action = 1;
        } else {
            l.landingPoint = l.targetStart[0] - XPoint(0, 20);
            PushAlignBall(*pet, scruff, l.landingPoint);
            action = 69;
        }
        pet->PushUAction(action);
        return;
    }
    // Only a pet can be carried: anything else counts as gone.
    if (FailWhenTargetGone(*pet, young)) return;
    const XPoint now = young->GetBallPoint(young->MapFromUBall(UBall(2)));
    if (CharacterSprite::GetRoundedDistance(now, l.targetStart[0]) > 15) {
        StandAndFail(*pet);
        return;
    }
    const Step step = StepScript(*pet);
    if (step == Step::kAlreadyStepped) return;
    if (pet->IsCued(0)) LandBallOn(*pet, scruff, l.landingPoint);
    if (step == Step::kFinished) ReportUnlessRefused(*pet);
}

void StateBounceToRotation::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet) return;
    if (leaving) {
        pet->GetFudger(kFudgerRotation).Reset();
        return;
    }
    // Read on each call, so it must not change while the turn runs: the script keeps turning to
    // the old value, but the end is checked against the new one.
    const int rotation = pet->Perception().rotationTarget;
    if (entering) {
        PushTurnTo(*pet, rotation);
        pet->Perception().action = DockingDefaultAction(*pet);
        pet->PushUAction(pet->Perception().action);
        return;
    }
    if (StepScript(*pet) != Step::kFinished) return;
    // There is no tolerance: one unit off fails. Normalising the difference lets two numbers for
    // the same facing count as equal.
    if (NormalizeAngleFunc(pet->GetSpriteRotation1(pet) - rotation) == 0) Succeed(*pet);
    else Fail(*pet);
}
