/*
 * Performs six tricks as step machines sharing one base class. While parameters[2] is zero a plan
 * only prepares: it stores the pet's trick sprite, writes its report into that same parameter and
 * closes. Otherwise it performs. Bounce, fetch and balance look up their own object in step 0,
 * perform from step 1 and end a Step in ObjectTail, which lets go and fails when the object is
 * lost. The turn, the metascript and the slide prepare in Start, perform from step 0 and use
 * target1 as something to look at or keep an eye on, failing if it is put in a container while a
 * step runs.
 */
#include "Kovi/behaviour/plans/TrickPerformPlans.h"

#include "Engine/core/XMath.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/pet/KoviInternals.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/world/Oberon.h"

#include <cstdint>
#include <cstdlib>

namespace {

using behaviorhelpers::CloseDistance;

// The tolerance is inclusive: against 64 with a tolerance of 50, a rotation of 100 differs by 36
// and passes, while 115 differs by 51 and does not.
bool Within(int angle, int wanted, int tolerance) { return std::abs(MinDiffAngle(angle, wanted)) <= tolerance; }

using shellstate::PlayAreaOr;

constexpr int kFaceLeftWall = 64, kFaceRightWall = -64;

// The slide's plan variables: the edge of the climb and the point walked to first.
int& Edge(PlanToken& token) { return token.variables[0]; }
// Slot 0 means the edge, the facing angle or the refused docks depending on the trick. A plan that
// used two of these would overwrite one with the other.
int& WalkX(PlanToken& token) { return token.variables[1]; }
int& WalkY(PlanToken& token) { return token.variables[2]; }
// The turn's facing angle.
int& Facing(PlanToken& token) { return token.variables[0]; }
// The bounce's refused docks.
int& FailedDocks(PlanToken& token) { return token.variables[0]; }

} // namespace

VrelSprite* TrickPerformPlan::FindObject(PetSprite& pet, const PlanToken& token, bool bouncy)
{
    VrelSprite* found = nullptr;
    if (token.parameters[1] == -1) {
        found = bouncy ? pet.FindABouncyBallishProp() : pet.FindAFetchProp();
    } else {
        // The first sprite of the type wins. Both sides are cut to 16 bits, so an id that was
        // sign-extended on one side still matches: -25536 and 40000 compare equal.
        for (VrelSprite* sprite : g_Oberon.GetAllSprites())
            if (sprite && uint16_t(sprite->GetLoadInfo().id) == uint16_t(token.parameters[1])) {
                found = sprite;
                break;
            }
    }
    // This is set even when nothing was found, so a sprite from an earlier trick does not linger.
    pet.mTrickSprite = found;
    return found;
}

void TrickPerformPlan::Report(PetSprite& pet, PlanToken& token, int report)
{
    // The report replaces the mode that SettingUp reads, so it has to be written before the plan
    // closes and nothing may ask for the mode afterwards.
    token.parameters[2] = report;
    CloseWithReward(pet);
}

bool TrickPerformPlan::ObjectLost(PetSprite& pet, VrelSprite* object)
{
    // The null test comes first, so the pet's queries below get a real sprite.
    return !object || pet.IsSpriteInContainer1(object) || pet.IsSpriteBeingHeldByCursor1(object) ||
           (pet.IsSpriteBeingHeldByAPetOrMouse1(object) && !pet.AmIAttachedToSprite1(object));
}

void TrickPerformPlan::ObjectTail(PetSprite& pet, PlanToken& token, const GoalManager::PlanRun& run)
{
    GoalManager* goals = pet.GetGoalManager();
    // The step code may have ended or replaced this run; its token must then be left alone.
    if (!goals || !goals->IsSamePlanRun(token, run)) return;
    const int phase = PhaseOf(token.stepIndex);
    // Failures that a step wants to handle itself must return before reaching this point, as the
    // bounce does for its first refused docks.
    if ((phase == eStepRun && ObjectLost(pet, token.target1.get())) || phase == eStepFailure) {
        pet.DetachSprites(-1, 666);
        goals->PlanFailure();
    }
}

// Set-up of the tricks on their own object: find it and say what it needs.
namespace {

int ObjectReport(PetSprite& pet, VrelSprite* object, bool canBeLoose)
{
    // The container is tested first, so it is reported even for a trick that does not care about
    // loose objects.
    if (pet.IsSpriteInContainer1(object)) return TrickPerformPlan::kReportInContainer;
    // The bounce passes canBeLoose as false because the pet jumps onto the object and need not
    // hold it. Fetching and balancing pass true, so an object that the pet does not hold is
    // reported as loose.
    if (!canBeLoose || pet.AmIAttachedToSprite1(object)) return TrickPerformPlan::kReportReady;
    return TrickPerformPlan::kReportLoose;
}

} // namespace

void PlanTrickBounceOnSprite::Step(PetSprite& pet, PlanToken& token)
{
    GoalManager* goals = pet.GetGoalManager();
    if (!goals) return;
    const GoalManager::PlanRun run = goals->MarkPlanRun(token);
    VrelSprite* object = token.target1.get();
    switch (token.stepIndex) {
    case Enter(0):
        if (VrelSprite* found = FindObject(pet, token, true)) Report(pet, token, ObjectReport(pet, found, false));
        else Fail(pet);
        return;
    case Enter(1):
        pet.ResetLocomoteVariables0();
        pet.Perception().locomotion.flags[1] = true;
        pet.LocomoteToSprite1(object);
        break;
    case Enter(2): {
        pet.ResetDockingVariables0();
        pet.Perception().docking.balls[0] = pet.MapFromUBall(UBall(kDockBall));
        pet.Perception().target = object;
        // The jump aims at the target point; left as it was, it is wherever an earlier dock aimed.
        pet.Perception().ledges.targetPoint = pet.GetSpriteLocation1(object);
        pet.SkidorJumpDockToSprite2(object, UAction(kDockAction));
        break;
    }
    // A refused jump is handled here before ObjectTail can turn it into a failure of the whole
    // plan.
    case MakePlanStepIndex(2, eStepFailure):
        // A toy that never lets a pet on counts as done.
        if (object && object->GetAdjValue(EAdj(8)) == 100) {
            GoToStep(pet, token, 4);
            return;
        }
        // Counting from 0, the first and second refusals send the pet back to walk up again. The
        // third makes the count 3, falls through to ObjectTail and fails the plan.
        if (++FailedDocks(token) < kMostFailedDocks) {
            GoToStep(pet, token, 1);
            return;
        }
        break;
    case Enter(3): pet.PlayUAction4(UAction(token.parameters[0]), false, object, token.target2.get(), true); break;
    // The pet lets go of the object before closing; a refused dock on a toy with the value tested
    // above comes straight here.
    case Enter(4):
        pet.DetachSprites(-1, 666);
        CloseWithReward(pet);
        return;
    default: break;
    }
    ObjectTail(pet, token, run);
}

void PlanTrickFetchSprite::Step(PetSprite& pet, PlanToken& token)
{
    GoalManager* goals = pet.GetGoalManager();
    if (!goals) return;
    const GoalManager::PlanRun run = goals->MarkPlanRun(token);
    switch (token.stepIndex) {
    case Enter(0):
        if (VrelSprite* found = FindObject(pet, token, false)) Report(pet, token, ObjectReport(pet, found, true));
        else Fail(pet);
        return;
    case Enter(1):
        pet.ResetLocomoteVariables0();
        pet.Perception().locomotion.distance = CloseDistance(pet);
        pet.Perception().locomotion.words[1] = 64;
        pet.Perception().locomotion.flags[1] = true;
        // Target 2 is where the toy is brought, while target 1 is the toy itself.
        pet.LocomoteToSprite1(token.target2.get());
        pet.PushUAction(UAction(kCarryAction));
        break;
    case Enter(2):
        // A toy that slipped from the pet on the way is not lost in ObjectLost's sense if nobody
        // took it. There is nothing left to drop, so the fetch still ends in success.
        if (!pet.AmIAttachedToSprite1(token.target1.get())) {
            GoToStep(pet, token, 3);
            return;
        }
        pet.DropSprite2(UAction(kDropAction), nullptr);
        break;
    case Enter(3): CloseWithReward(pet); return;
    default: break;
    }
    ObjectTail(pet, token, run);
}

void PlanTrickPerformLeftOrRight::Start(PetSprite& pet, PlanToken& token)
{
    if (SettingUp(token)) {
        pet.mTrickSprite = token.target1;
        Report(pet, token, kReportReady);
        return;
    }
    // In this trick parameters[1] is the wanted angle, not the object type that FindObject reads
    // from it.
    const int wanted = token.parameters[1];
    // The random offset of up to 16 either way stays inside the band of 17 that counts as already
    // turned. For a wanted angle of 64, a roll of 10 gives a facing of 74.
    if (std::abs(MinDiffAngle(pet.GetSpriteRotation1(&pet), wanted)) < kNoTurnWithin) GoToStep(pet, token, 1);
    else Facing(token) = NormalizeAngleFunc(wanted + rand2(-16, 16));
}

void PlanTrickPerformLeftOrRight::Step(PetSprite& pet, PlanToken& token)
{
    GoalManager* goals = pet.GetGoalManager();
    if (!goals) return;
    const GoalManager::PlanRun run = goals->MarkPlanRun(token);
    VrelSprite* target = token.target1.get();
    switch (token.stepIndex) {
    case Enter(0):
        pet.LookAtSprite1(target);
        pet.BounceToRotation1(Facing(token));
        break;
    case Enter(1):
        pet.LookAtSprite1(target);
        pet.PlayUAction4(UAction(token.parameters[0]), false, target, token.target2.get(), true);
        break;
    case Enter(2): CloseWithReward(pet); return;
    default: break;
    }
    // Unlike in ObjectTail, a missing target is no failure: the trick can be done without one.
    if (PhaseOf(token.stepIndex) == eStepRun && goals->IsSamePlanRun(token, run) && target &&
        pet.IsSpriteInContainer1(target))
        Fail(pet);
}

void PlanTrickPerformMetascript::Start(PetSprite& pet, PlanToken& token)
{
    // A performance stays at step 0, since this plan has no set-up step there. The base class's
    // Start would jump to step 1 and close without playing anything.
    if (!SettingUp(token)) return;
    pet.mTrickSprite = token.target1;
    Report(pet, token, kReportReady);
}

void PlanTrickPerformMetascript::Step(PetSprite& pet, PlanToken& token)
{
    GoalManager* goals = pet.GetGoalManager();
    if (!goals) return;
    const GoalManager::PlanRun run = goals->MarkPlanRun(token);
    VrelSprite* target = token.target1.get();
    switch (token.stepIndex) {
    case Enter(0):
        pet.LookAtSprite1(target);
        pet.PlayUAction4(UAction(token.parameters[0]), false, target, token.target2.get(), true);
        break;
    case Enter(1): CloseWithReward(pet); return;
    default: break;
    }
    if (PhaseOf(token.stepIndex) == eStepRun && goals->IsSamePlanRun(token, run) && target &&
        pet.IsSpriteInContainer1(target))
        Fail(pet);
}

void PlanTrickSlideOnWall::Start(PetSprite& pet, PlanToken& token)
{
    if (SettingUp(token)) {
        pet.mTrickSprite = token.target1;
        Report(pet, token, kReportReady);
        return;
    }
    // The fixed rectangle stands in when there is no play area to measure the walls from.
    const XRect screen = PlayAreaOr(XRect(0, 0, 1024, 768));
    const int d = CloseDistance(pet);
    const int rotation = pet.GetSpriteRotation1(&pet);
    const XPoint at = pet.GetSpriteLocation1(&pet);
    // Records the edge, then goes straight to the climb in step 2 if the pet faces well enough, or
    // through the turn in step 1 if not.
    const auto faceOrTurn = [&](int edge, int facing) {
        Edge(token) = edge;
        GoToStep(pet, token, Within(rotation, facing, kFacingWithin) ? 2 : 1);
    };
    // A pet near enough to the wall skips the walk. Otherwise no step is chosen, so the plan
    // begins with step 0 and walks level, at the pet's own y, to the stored point.
    const auto towards = [&](int edge, int facing, bool near, int x) {
        if (near) {
            faceOrTurn(edge, facing);
            return;
        }
        Edge(token) = edge;
        WalkX(token) = x;
        WalkY(token) = at.y;
    };
    switch (token.parameters[0]) {
    case 1: faceOrTurn(kFloorEdge, 0); break;
    case 3:
        // With the left side at 0 and a close distance of 40, a pet at x 70 is near, while one at
        // 300 first walks to x 80.
        towards(kLeftEdge, kFaceLeftWall, at.x - int(screen.left) <= 2 * d, int(screen.left) + 2 * d);
        break;
    case 4:
        towards(kRightEdge, kFaceRightWall, int(screen.right) - at.x <= 2 * d, int(screen.right) - 2 * d);
        break;
    // With no wall asked for, the pet takes the one it already faces and stands near, else the
    // floor. The two facing bands, 14 to 114 and -114 to -14, do not overlap, so the order of the
    // tests does not matter. This case picks step 1 or 2 and does not walk.
    default:
        if (Within(rotation, kFaceLeftWall, kFacingWithin) && at.x - int(screen.left) <= 2 * d) {
            Edge(token) = kLeftEdge;
            GoToStep(pet, token, 2);
        } else if (Within(rotation, kFaceRightWall, kFacingWithin) && int(screen.right) - at.x <= 2 * d) {
            Edge(token) = kRightEdge;
            GoToStep(pet, token, 2);
        } else {
            faceOrTurn(kFloorEdge, 0);
        }
        break;
    }
}

void PlanTrickSlideOnWall::Step(PetSprite& pet, PlanToken& token)
{
    GoalManager* goals = pet.GetGoalManager();
    if (!goals) return;
    const GoalManager::PlanRun run = goals->MarkPlanRun(token);
    VrelSprite* target = token.target1.get();
    switch (token.stepIndex) {
    case Enter(0):
        pet.ResetLocomoteVariables0();
        pet.Perception().locomotion.flags[1] = false;
        pet.LocomoteToPoint2(WalkX(token), WalkY(token));
        break;
    case MakePlanStepIndex(0, eStepSuccess): {
        // Start leaves only the wall slides in step 0, so any edge other than the left one is the
        // right one here.
        const int facing = Edge(token) == kLeftEdge ? kFaceLeftWall : kFaceRightWall;
        if (Within(pet.GetSpriteRotation1(&pet), facing, kFacingWithin)) {
            GoToStep(pet, token, 2);
            return;
        }
        break;
    }
    case Enter(1): pet.BounceToRotation1(0); break;
    case Enter(2): pet.JumpToEdgeAndClimb2(EdgeName(Edge(token)), true); break;
    case Enter(3): CloseWithReward(pet); return;
    default: break;
    }
    if (PhaseOf(token.stepIndex) == eStepRun && goals->IsSamePlanRun(token, run) && target &&
        pet.IsSpriteInContainer1(target))
        Fail(pet);
}

void PlanTrickToyBalance::Step(PetSprite& pet, PlanToken& token)
{
    GoalManager* goals = pet.GetGoalManager();
    if (!goals) return;
    const GoalManager::PlanRun run = goals->MarkPlanRun(token);
    VrelSprite* toy = token.target1.get();
    switch (token.stepIndex) {
    case Enter(0):
        if (VrelSprite* found = FindObject(pet, token, true)) Report(pet, token, ObjectReport(pet, found, true));
        else Fail(pet);
        return;
    case Enter(1):
        // The pet may already hold the toy from being told to pick it up, so that hold is released
        // before the toy is attached at the balancing ball.
        pet.DetachSprites(-1, 666);
        pet.AttachSprite(toy, pet.MapFromUBall(UBall(kBalanceBall)), 0, -1, nullptr, true, eStackModePlain);
        pet.PlayUAction4(UAction(token.parameters[0]), false, toy, token.target2.get(), true);
        break;
    case Enter(2):
        // This frees the toy after a finished trick; a failed one is freed in ObjectTail.
        pet.DetachSprites(-1, 666);
        CloseWithReward(pet);
        return;
    default: break;
    }
    ObjectTail(pet, token, run);
}
