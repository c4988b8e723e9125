/*
 * Drives a pet's walks as step machines that share one pattern. Start draws or stores what the
 * plan needs in its token. Step is then called with a step index made of a step number and a
 * phase: an Enter case starts an action, a run case watches it, and a success or failure case
 * picks a step other than the next one. Walks are set up in the pet's locomotion settings before
 * the Locomote call that uses them. Fail and CloseWithReward end a plan, so the code returns or
 * breaks straight after them.
 */
#include "Kovi/behaviour/plans/GoingPlans.h"

#include "Engine/core/XMath.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/behaviour/states/DoorStates.h"
#include "Kovi/games/MiniGameController.h"
#include "Kovi/pet/KoviInternals.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/toys/Sprite_Adpt.h"
#include "Kovi/toys/Sprite_Door.h"
#include "Kovi/toys/Sprite_Util.h"
#include "Kovi/world/CursorSprite.h"
#include "Model/script/Fudger.h"
#include "Platform/Random.h"
#include "Platform/Trace.h"
#include "Platform/WindowMessages.h"
#include "Platform/WindowSystem.h"

namespace {

// Pushed by PlanFollowSprite::Start to a followed pet, with the follower as the last argument.
constexpr EventName kEventFollowed = static_cast<EventName>(32);

bool IsRun(const PlanToken& token) { return SteppedPlan::PhaseOf(token.stepIndex) == eStepRun; }
using behaviorhelpers::CloseDistance;

using shellstate::PlayArea;

// This and the three setters below write to the pet's locomotion settings. Their callers use them
// after ResetLocomoteVariables0 and before the Locomote call.
void SetTolerance(PetSprite& pet, int tolerance) { pet.Perception().locomotion.angles[2] = tolerance; }
void SetStopDistance(PetSprite& pet, int distance) { pet.Perception().locomotion.distance = distance; }
void KeepGoing(PetSprite& pet) { pet.Perception().locomotion.flags[1] = true; }
void SetGait(PetSprite& pet, int gait) { pet.Perception().locomotion.mode = gait; }

} // namespace

// ---- Following ----

void PlanFollowSprite::Start(PetSprite& pet, PlanToken& token)
{
    // Parameter 3 set to 1 asks that the target be told it is followed. A target that is not a pet
    // fails the cast and gets no event.
    if (token.parameters[2] == 1)
        if (auto* followed = dynamic_cast<PetSprite*>(token.target1.get()))
            followed->PushEvent(kEventFollowed, Get_EmptySprite(), &pet);
    token.variables[0] = rand2(10, 20);
}

void PlanFollowSprite::Step(PetSprite& pet, PlanToken& token)
{
    VrelSprite* target = token.target1.get();
    if (IsRun(token)) {
        // Gone, or shut away in a box it cannot leave: nothing left to follow.
        if (IsEmpty(target) || (pet.IsSpriteInContainer1(target) && !target->GetRooted())) {
            Fail(pet);
            return;
        }
        // Tested in the run phase of either step, so time spent walking and time spent watching
        // both count. With 14 seconds drawn, the first running call at 14 or later closes the
        // plan.
        if (token.planSeconds >= FollowSeconds(token)) {
            CloseWithReward(pet);
            return;
        }
    }
    const int action = token.parameters[1];
    switch (token.stepIndex) {
    case Enter(0):
        if (IsEmpty(target)) {
            Fail(pet);
            return;
        }
        pet.ResetLocomoteVariables0();
        SetTolerance(pet, 32);
        // -1 leaves the stop distance as the reset left it.
        if (token.parameters[0] != -1) SetStopDistance(pet, token.parameters[0]);
        // Action 463 brings its own sound and a slow walk. For other actions the chance of a fast
        // walk is drawn only in the plan's first second, so a later return to this step keeps the
        // pace already chosen.
        if (action == 463) {
            pet.mWalk.walkingSound = 25;
            pet.mWalk.fast = false;
        } else if (token.planSeconds == 0 && platform::GameChance(50)) {
            pet.mWalk.fast = true;
        }
        pet.LocomoteToSprite1(target);
        break;
    case Enter(1):
        // If the watch is interrupted, the plan resumes with the walk, because the target may have
        // moved off meanwhile.
        token.goToStep = Enter(0);
        pet.WaitAndWatchSprite3(target, UAction(action), true);
        break;
    case MakePlanStepIndex(1, eStepRun):
        // The target has moved out of reach during the watch, so the pet walks up to it again.
        if (!pet.IsLocomotionTargetReached(target)) GoToStep(pet, token, 0);
        break;
    case MakePlanStepIndex(1, eStepSuccess): {
        // A followed pet that follows back in step ends it for both.
        bool inStep = false;
        if (auto* followed = dynamic_cast<PetSprite*>(target))
            if (GoalManager* theirs = followed->GetGoalManager()) {
                const PlanToken& plan = theirs->GetActiveGoalToken()->plan;
                // Only the step numbers are compared, not the phases, so the two pets need not be
                // at the same point within the step.
                inStep = plan.kind == token.kind && StepOf(plan.stepIndex) == StepOf(token.stepIndex);
            }
        // A watch that ended at 5 seconds or less is played again; one that lasted 6 ends the
        // plan.
        if (inStep || token.stepSeconds > 5) CloseWithReward(pet);
        else GoToStep(pet, token, 1);
        break;
    }
    default: break;
    }
}

// ---- Going up to a sprite ----

namespace {

// Rebuilds the rectangle from the four variables in the order PlanGoToSprite::Start wrote them:
// left, top, right, bottom.
XRect StoredPlayArea(const PlanToken& token)
{
    return XRect(token.variables[0], token.variables[1], token.variables[2], token.variables[3]);
}

bool IsLeavingHost(PetSprite& pet) { return pet.AmIHostChar() && pet.mExitFlag; }

// Does nothing when there are no dialog globals, no photo dialog or no window system, so a host
// can leave without one.
void PostToPhotoDialog()
{
    const CDlgGlobals* dlg = Get_DlgGlobals();
    if (!dlg || !dlg->mPhotoDialog) return;
    if (platform::WindowSystem* windows = platform::Windows())
        windows->PostMessage(dlg->mPhotoDialog, platform::kMsgPrivateFirst, 0x84A50000u, 0);
}

// A leaving host that has walked wholly out of the play area is done with this scene. True when it went.
bool TakeOffLeavingHost(PetSprite& pet)
{
    // Any overlap with the play area keeps the host in the scene, which lets the run step call
    // this on each pass until the last part of it is outside.
    if (!IsLeavingHost(pet) || pet.GetDrawRect().Intersects(PlayArea())) return false;
    platform::Trace(platform::kTraceBehaviour, "host %d walked out of the scene", int(pet.GetSessionID()));
    pet.SetShouldIBeDeleted(true);
    PostToPhotoDialog();
    return true;
}

} // namespace

void PlanGoToSprite::Start(PetSprite& pet, PlanToken& token)
{
    // The second target stands in for an empty first one; the plan fails only when both are empty.
    if (IsEmpty(token.target1.get())) token.target1 = token.target2;
    if (IsEmpty(token.target1.get())) {
        Fail(pet);
        return;
    }
    const XRect area = PlayArea();
    // Kept so that Step can tell whether the play area has changed since the plan began.
    token.variables[0] = area.left;
    token.variables[1] = area.top;
    token.variables[2] = area.right;
    token.variables[3] = area.bottom;
}

void PlanGoToSprite::Step(PetSprite& pet, PlanToken& token)
{
    VrelSprite* target = token.target1.get();
    // Only a leaving host is stopped by a changed play area, since its way out depends on where
    // the edges are. Other pets walk on.
    if (IsRun(token) && IsLeavingHost(pet) && PlayArea() != StoredPlayArea(token)) {
        Fail(pet);
        return;
    }
    // The failure phase is let through so that a plan already failing is not failed again here.
    if (IsEmpty(target) && PhaseOf(token.stepIndex) != eStepFailure) {
        Fail(pet);
        return;
    }
    const int mode = token.parameters[0];
    switch (token.stepIndex) {
    case Enter(0):
        pet.ResetLocomoteVariables0();
        if (mode == 1) SetTolerance(pet, 32);
        SetStopDistance(pet, token.parameters[1]);
        KeepGoing(pet);
        pet.LocomoteToSprite1(target);
        break;
    case MakePlanStepIndex(0, eStepRun):
        // A leaving host walks on until it is wholly out of the scene, however near its edge point it comes.
        if (!TakeOffLeavingHost(pet) && !IsLeavingHost(pet)) EndWalkWhereReached(pet);
        break;
    case MakePlanStepIndex(0, eStepSuccess):
        // Covers a walk that ends before a running call has seen the host outside.
        TakeOffLeavingHost(pet);
        // Any other mode goes on to step 1, which closes the plan at once.
        if (mode == -3) GoToStep(pet, token, 2);
        else if (mode == -4) GoToStep(pet, token, 3);
        break;
    case Enter(1): CloseWithReward(pet); break;
    case Enter(2): pet.BounceToRotation1(PickFrom2(64, -64)); break;
    case MakePlanStepIndex(2, eStepSuccess): CloseWithReward(pet); break;
    case Enter(3): {
        // An interrupted docking starts over with the walk, as the pet may no longer be beside the
        // target.
        token.goToStep = Enter(0);
        pet.ResetDockingVariables0();
        pet.GetFudger(kFudgerRotation).SetFudgerNow(100);
        // The docking point lies a little right of and below the target: for a target at (300,
        // 200) it falls between (310, 210) and (320, 220).
        XPoint point = pet.GetSpriteLocation1(target);
        point.x += rand2(10, 20);
        point.y += rand2(10, 20);
        Sprite_Util* marker = pet.GetUtilitySprite(0);
        // Docking needs a sprite to aim at, so the pet's utility sprite is moved to the point.
        // Without that sprite, or with the point above the horizon, the pet only turns, and
        // success closes the plan either way.
        if (pet.IsPointAboveHorizon1(point) || !marker) {
            pet.BounceToRotation1(NormalizeAngleFunc(pet.GetSpriteRotation1(target) + 128));
        } else {
            marker->SetDrawPoint(point);
            pet.Perception().docking.balls[0] = pet.MapFromUBall(UBall(24));
            pet.BounceDockToSprite2(marker, -1);
        }
        break;
    }
    case MakePlanStepIndex(3, eStepSuccess): CloseWithReward(pet); break;
    default: break;
    }
}

// ---- Open ground ----

void PlanGoToOpenArea::Step(PetSprite& pet, PlanToken& token)
{
    switch (token.stepIndex) {
    case Enter(0): {
        const XRect area = PlayArea();
        // Half the size is added to the left and top edges, so the middle is right for an area
        // that does not start at zero. An area from (0, 0) to (800, 600) gives (400, 300), and the
        // spot is drawn from 300 to 500 across and 200 to 400 down.
        const int cx = area.left + area.Width() / 2, cy = area.top + area.Height() / 2;
        pet.ResetLocomoteVariables0();
        pet.mWalk.fast = true;
        const int x = rand2(cx - 100, cx + 100);
        const int y = rand2(cy - 100, cy + 100);
        pet.LocomoteToPoint2(x, y);
        break;
    }
    case Enter(1): CloseWithReward(pet); break;
    default: break;
    }
}

void PlanGoToOpenFullscreenArea::Step(PetSprite& pet, PlanToken& token)
{
    switch (token.stepIndex) {
    case Enter(0):
        pet.ResetLocomoteVariables0();
        pet.Perception().locomotion.angles[0] = -64;
        pet.Perception().locomotion.angles[1] = 64;
        pet.mWalk.fast = true;
        // The caller supplies the point as the plan's first two parameters.
        pet.LocomoteToPoint2(token.parameters[0], token.parameters[1]);
        break;
    case Enter(1):
        // The chance is drawn only when both emotion tests pass. Emotion 6 above 50 is what
        // PlanEnterPetDoor counts as sad, so a sad pet watches the cursor instead of playing to
        // the user.
        if (pet.GetOverallEmotionValue(6) <= 50 && pet.GetOverallEmotionValue(1) >= 50 && platform::GameChance(25)) {
            pet.PlayUAction4(UAction(505), false, token.target1.get(), token.target2.get(), true);
            pet.LookAtUser();
            pet.EyesNormal();
        } else {
            pet.WaitAndWatchSprite3(Get_g_CursorSprite(), UAction(1), false);
        }
        break;
    case Enter(2): CloseWithReward(pet); break;
    default: break;
    }
}

// ---- The pet door ----

namespace {

// The plan keeps whether the pet set off sad, and whether it has its partner with it.
bool& Sad(PlanToken& token) { return token.flags[0]; }
bool& WithPartner(PlanToken& token) { return token.flags[1]; }

XPoint DoorPoint(PetSprite& pet, VrelSprite* door) { return pet.GetSpriteDrawRect1(door).GetCenter(); }

// Where the first walk ends, measured from the door's middle. With the door at (200, 100) this is
// (600, 250) in shell mode 0, and (200, 400) in other modes or without shell globals.
XPoint FirstDoorTarget(PetSprite& pet, VrelSprite* door)
{
    const CShlGlobals* g = Get_ShlGlobals();
    const XPoint at = DoorPoint(pet, door);
    return g && g->mShlMode == 0 ? XPoint(at.x + 400, at.y + 150) : XPoint(at.x, at.y + 300);
}

// Just below the door: a door at (200, 100) gives (200, 150). The second walk brings the pet here
// before it goes through.
XPoint SecondDoorTarget(PetSprite& pet, VrelSprite* door)
{
    const XPoint at = DoorPoint(pet, door);
    return XPoint(at.x, at.y + 50);
}

// Both walks call this after their reset. A pet that has its partner with it does not show that it
// is sad.
void SadAlone(PetSprite& pet, PlanToken& token)
{
    if (!Sad(token) || WithPartner(token)) return;
    pet.mWalk.walkingSound = 22;
    pet.EyesSad();
}

} // namespace

// Without shell globals the answer is no, and the pet is free to go.
bool WaitsToBeNamed(PetSprite& pet)
{
    const CShlGlobals* shl = Get_ShlGlobals();
    return shl && shl->mModalBoxCount != 0 && (pet.GetLoadInfo().flags & Sprite_Adpt::kCandidateFlag) != 0;
}

void PlanEnterPetDoor::Start(PetSprite& pet, PlanToken& token)
{
    Sad(token) = pet.GetOverallEmotionValue(6) > 50;
    WithPartner(token) = false;
    // 65535 means the pet has no pair. A paired pet that cannot be found leaves the empty sprite
    // as second target and the flag false, so the pet counts as alone.
    if (pet.GetPairedPetNumber() != 65535) {
        PetSprite* partner = PetSprite::FindPet(int16_t(pet.GetPairedPetNumber()));
        token.target2 = partner ? static_cast<VrelSprite*>(partner) : Get_EmptySprite();
        WithPartner(token) = partner != nullptr;
    }
}

void PlanEnterPetDoor::Step(PetSprite& pet, PlanToken& token)
{
    VrelSprite* door = token.target3.get();
    Sprite_Util* marker = pet.GetUtilitySprite(0);
    const int step = StepOf(token.stepIndex);
    // The door may go with its scene: a walk to it then has nowhere to go.
    const bool needsDoor = token.stepIndex != Enter(0) && step <= 2 && PhaseOf(token.stepIndex) != eStepFailure;
    // Only the walk is stopped: a pet already going through the door finishes. A game that has begun keeps
    // its one pet.
    if (step <= 1 && PhaseOf(token.stepIndex) != eStepFailure &&
        (WaitsToBeNamed(pet) || MiniGameController::RunningHere())) {
        Fail(pet);
        return;
    }
    if (needsDoor && !door) {
        Fail(pet);
        return;
    }
    switch (token.stepIndex) {
    case Enter(0): {
        door = FindPetDoor();
        if (!door || !marker) {
            platform::Trace(platform::kTraceBehaviour, "pet %d: no pet door here", int(pet.GetSessionID()));
            Fail(pet);
            return;
        }
        // Stored in the token because later calls read the door from there.
        token.target3 = door;
        pet.ResetLocomoteVariables0();
        const XPoint at = DoorPoint(pet, door);
        // A pet with a partner hurries when the door is far: if its close distance were 60, it
        // would go fast from 240 upwards.
        if (WithPartner(token) &&
            pet.DetermineDistance(XTPoint<int>(pet.GetSpriteLocation1(&pet)), XTPoint<int>(at)) >=
                4 * CloseDistance(pet))
            pet.mWalk.fast = true;
        marker->SetDrawPoint(FirstDoorTarget(pet, door));
        SadAlone(pet, token);
        SetGait(pet, 2);
        pet.LocomoteToSprite1(marker);
        break;
    }
    case MakePlanStepIndex(0, eStepRun):
        // The walk aims at the marker, so placing it afresh on each running call keeps the pet on
        // course when the door moves on screen.
        if (marker) marker->SetDrawPoint(FirstDoorTarget(pet, door));
        break;
    case Enter(1):
        pet.ResetLocomoteVariables0();
        SetTolerance(pet, 32);
        if (marker) marker->SetDrawPoint(SecondDoorTarget(pet, door));
        SadAlone(pet, token);
        SetGait(pet, 2);
        KeepGoing(pet);
        pet.LocomoteToSprite1(marker);
        break;
    case MakePlanStepIndex(1, eStepRun):
        if (marker) marker->SetDrawPoint(SecondDoorTarget(pet, door));
        break;
    case Enter(2): pet.EnterPetDoor0(); break;
    // A failed passage does not end the plan at once: step 4 plays an action first, then step 5
    // fails the plan. A successful one closes at step 3, so steps 4 and 5 are reached only from
    // here.
    case MakePlanStepIndex(2, eStepFailure): GoToStep(pet, token, 4); break;
    case Enter(3): CloseWithReward(pet); break;
    case Enter(4): pet.PlayUAction4(UAction(501), false, token.target1.get(), token.target1.get(), true); break;
    case Enter(5): Fail(pet); break;
    default: break;
    }
}
