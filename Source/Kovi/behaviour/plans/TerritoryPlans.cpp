/*
 * Runs two plans as step machines: Step is called again and again, and the token's stepIndex, a
 * step number joined to a phase, picks the case. The lure saves the hole and a waiting point in
 * the token's variables in step 1, and later steps read them back. From there it carries the toy
 * over, drops it, backs off, waits and watches through steps 2 to 7, or branches to steps 14 to 16
 * when the hole is covered. Marking fixes its spot in Start, walks there, lingers for a random
 * time, marks and closes. Both walk by filling the pet's shared locomotion settings, so these are
 * reset before each walk is set up.
 */
#include "Kovi/behaviour/plans/TerritoryPlans.h"

#include "Engine/core/XMath.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/pet/KoviInternals.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/toys/Sprite_Util.h"
#include "Platform/Random.h"

namespace {

// Token variables.
constexpr int kRounds = 0;
constexpr int kWaitX = 1, kWaitY = 2, kHoleX = 3, kHoleY = 4;
// These slots serve the marking plan and slots 0 to 4 the luring plan, all in the same variables
// array.
constexpr int kSpotX = 5, kSpotY = 6, kLinger = 7;

constexpr int kGestureAction = 146;
constexpr int kPawAtHoleAction = 148;
constexpr int kHoleCarryAction = 147;
constexpr int kHoleWaitAction = 149;
constexpr int kHoleWatchAction = 28;
constexpr int kBackOffAction = 7;
using behaviorhelpers::kDropAction;
constexpr int kMarkAction = 417;
// Keep this at twice kSpotMargin or more, or the random range in ChooseSpot turns inside out.
constexpr int kSmallPlayArea = 200;
constexpr int kSpotMargin = 100;

using behaviorhelpers::CloseDistance;

using shellstate::PlayArea;

// The hole is closed: the pet can only paw at it.
bool HoleClosed()
{
    // Without the shell globals the hole counts as open.
    const CShlGlobals* g = Get_ShlGlobals();
    return g && g->mCoverMouseHole;
}

void SpotBackAtHole(PetSprite& pet, const PlanToken& token)
{
    // Puts utility sprite 0 back on the saved hole point; with no such sprite nothing happens.
    if (Sprite_Util* spot = pet.GetUtilitySprite(0)) spot->SetDrawPoint(XPoint(token.variables[kHoleX], token.variables[kHoleY]));
}

bool MouseOut(PetSprite& pet) { return pet.AreAnyMiceOut(true) || pet.AreAnyMiceOut(false); }

} // namespace

// ---- Luring the mouse ----

int PlanLureMouse::WaitSeconds(PetSprite& pet) { return pet.MapBiorhythmToRange(eBioFullness, 45, 15); }

void PlanLureMouse::Start(PetSprite& pet, PlanToken& token)
{
    // Parameter 1 skips the gesture of step 0 and starts with the carrying.
    if (token.parameters[0] == 1) GoToStep(pet, token, 1);
}

void PlanLureMouse::Step(PetSprite& pet, PlanToken& token)
{
    GoalManager* goals = pet.GetGoalManager();
    if (!goals) return;
    // The mark lets the code after the switch tell whether this run still goes on, since a case
    // may have ended it or moved it to another step.
    const GoalManager::PlanRun run = goals->MarkPlanRun(token);
    VrelSprite* toy = token.target1.get();
    Sprite_Util* spot = pet.GetUtilitySprite(0);
    PetPerception::Locomotion& l = pet.Perception().locomotion;
    const int step = StepOf(token.stepIndex);
    // The toy must stay in the pet's own hold while it is being carried. Step 4 drops it on
    // purpose, so the check ends with step 3.
    if (PhaseOf(token.stepIndex) == eStepRun && step >= 1 && step <= 3 && pet.GetSpriteHoldingSprite1(toy) != &pet) {
        Fail(pet);
        return;
    }
    switch (token.stepIndex) {
    case Enter(0):
        if (!spot || !pet.PutUtilityAtMouseHole()) {
            Fail(pet);
            return;
        }
        pet.PlayUAction4(UAction(kGestureAction), false, toy, spot, true);
        break;
    // Closing here keeps the gesture from running on into step 1, which would carry the toy.
    case MakePlanStepIndex(0, eStepSuccess): CloseWithReward(pet); return;
    case Enter(1): {
        XPoint wait;
        // The hole is found first: the waiting point is measured from it.
        if (!spot || !pet.PutUtilityAtMouseHole()) {
            Fail(pet);
            return;
        }
        const XPoint hole = spot->GetDrawPoint();
        token.variables[kHoleX] = hole.x;
        token.variables[kHoleY] = hole.y;
        // This test comes after the hole point is saved because step 14 puts the spot back from
        // those variables.
        if (HoleClosed()) {
            GoToStep(pet, token, 14);
            return;
        }
        if (!pet.GetPointNearMouseHole(&wait)) {
            Fail(pet);
            return;
        }
        token.variables[kWaitX] = wait.x;
        token.variables[kWaitY] = wait.y;
        pet.ResetLocomoteVariables0();
        l.flags[1] = false;
        // The pet should end up looking at the hole. With the wait at 300 and the hole at 400 the
        // angles are -96 and -32, centred on -64, which faces right; from the other side they are
        // mirrored around 64.
        const bool fromLeft = wait.x < hole.x;
        l.angles[0] = fromLeft ? -96 : 32;
        l.angles[1] = fromLeft ? -32 : 96;
        pet.LocomoteToPoint2(wait.x, wait.y);
        pet.EyesMean();
        break;
    }
    case Enter(2):
        token.goToStep = Enter(2);
        pet.PlayUAction4(UAction(kHoleCarryAction), false, toy, token.target2.get(), true);
        break;
    case Enter(3):
        token.goToStep = Enter(3);
        SpotBackAtHole(pet, token);
        pet.ResetLocomoteVariables0();
        l.flags[1] = false;
        l.words[1] = 64;
        l.mode = 6;
        // A third of the usual close distance brings the toy nearer to the hole than an ordinary
        // approach would.
        l.distance = CloseDistance(pet) / 3;
        pet.LocomoteToSprite1(spot);
        break;
    case Enter(4):
        token.goToStep = Enter(4);
        // The count starts afresh with each drop, so an earlier round of backing off does not use
        // up the tries.
        token.variables[kRounds] = 0;
        pet.DropSprite2(UAction(kDropAction), nullptr);
        break;
    case Enter(5):
        token.goToStep = Enter(5);
        pet.PlayUAction4(UAction(kBackOffAction), false, toy, token.target2.get(), true);
        break;
    case MakePlanStepIndex(5, eStepSuccess): {
        const int holeX = spot ? pet.GetSpriteLocation1(spot).x : token.variables[kHoleX];
        const XRect me = pet.GetSpriteDrawRect1(&pet);
        // The pet is in place once its rectangle reaches the hole's x or lies on its waiting side.
        // With the hole at 400 and the wait at 300, a left edge of 420 is not in place and one of
        // 390 is.
        const bool inPlace = token.variables[kWaitX] < holeX ? me.left <= holeX : me.right >= holeX;
        // The count rises only when the pet is out of place. The fourth miss makes it 4, which is
        // no longer below kMostBackOffs, so the pet goes on to wait from where it stands.
        GoToStep(pet, token, !inPlace && ++token.variables[kRounds] < kMostBackOffs ? 5 : 6);
        break;
    }
    case Enter(6):
        token.goToStep = Enter(6);
        pet.PlayUAction4(UAction(kHoleWaitAction), false, toy, token.target2.get(), true);
        break;
    // The wait is played once; while it holds, only the mice and the time are watched.
    case MakePlanStepIndex(6, eStepRun):
        // Mice are checked before the time, so one that shows in the last second still starts the
        // watch.
        if (pet.AreAnyMiceOut(false)) GoToStep(pet, token, 7);
        else if (token.stepSeconds >= WaitSeconds(pet)) Fail(pet);
        break;
    case MakePlanStepIndex(6, eStepSuccess):
        // When the waiting action ends by itself before the time is up, it is played again.
        if (token.stepSeconds < WaitSeconds(pet)) GoToStep(pet, token, 6);
        else Fail(pet);
        break;
    case Enter(7):
        token.goToStep = Enter(7);
        pet.PlayUAction4(UAction(kHoleWatchAction), false, toy, token.target2.get(), true);
        break;
    // The mouse went back in, or it never came out far enough: the watch ends.
    case MakePlanStepIndex(7, eStepSuccess):
        // Running out of time here still earns the reward, unlike in step 6, because a mouse has
        // already been seen.
        if (!MouseOut(pet) || token.stepSeconds >= WaitSeconds(pet)) CloseWithReward(pet);
        else GoToStep(pet, token, 7);
        return;
    case Enter(8): CloseWithReward(pet); return;
    // Start of the branch for a covered hole: walk to it, paw at it, then fail in step 16, so the
    // pawing brings no reward. The hold check above does not cover these steps, so losing the toy
    // does not stop them.
    case Enter(14):
        token.goToStep = Enter(14);
        SpotBackAtHole(pet, token);
        pet.ResetLocomoteVariables0();
        l.flags[1] = false;
        l.words[1] = 64;
        pet.LocomoteToSprite1(spot);
        break;
    case Enter(15):
        token.goToStep = Enter(15);
        pet.PlayUAction4(UAction(kPawAtHoleAction), false, spot, token.target2.get(), true);
        break;
    case Enter(16): Fail(pet); return;
    default: break;
    }
    // A case that failed, closed or restarted the plan must not be acted on a second time below.
    if (PhaseOf(token.stepIndex) != eStepRun || !goals->IsSamePlanRun(token, run)) return;
    SpotBackAtHole(pet, token);
    // A mouse found by this query ends the plan with a reward whichever step is running, even
    // before the toy is laid down.
    if (pet.AreAnyMiceOut(true)) CloseWithReward(pet);
}

// ---- Marking territory ----

XPoint PlanMarkTerritory::ChooseSpot(PetSprite& pet)
{
    XPoint spot;
    if (pet.GetStrongestTerritoryMarking(&spot)) return spot;
    const XRect play = PlayArea();
    const int width = int(play.right - play.left), height = int(play.bottom - play.top);
    // One short side is enough to choose the middle. A width of 150 would ask for a random number
    // from 100 to 50; at exactly 200 the range is the single value 100.
    if (width < kSmallPlayArea || height < kSmallPlayArea)
        return XPoint(int(play.left) + width / 2, int(play.top) + height / 2);
    // Measured from the play area's corner, so the spot is inside it wherever the area lies.
    return XPoint(int(play.left) + rand2(kSpotMargin, width - kSpotMargin),
                  int(play.top) + rand2(kSpotMargin, height - kSpotMargin));
}

// The spot is chosen once and stored, because steps 0 and 1 both walk to it and a fresh random
// choice would send them to different places.
void PlanMarkTerritory::Start(PetSprite& pet, PlanToken& token)
{
    const XPoint spot = ChooseSpot(pet);
    token.variables[kSpotX] = spot.x;
    token.variables[kSpotY] = spot.y;
}

void PlanMarkTerritory::Step(PetSprite& pet, PlanToken& token)
{
    PetPerception::Locomotion& l = pet.Perception().locomotion;
    switch (token.stepIndex) {
    case Enter(0):
        pet.ResetLocomoteVariables0();
        l.mode = 4;
        l.flags[1] = false;
        l.flags[0] = platform::GamePercent() < 25;
        pet.LookForward();
        pet.LocomoteToPoint2(token.variables[kSpotX], token.variables[kSpotY]);
        break;
    case Enter(1):
        // The plan's clocks restart so that the walk of step 0 does not count towards the
        // lingering. With a linger of 4, the pet moves on once planSeconds reaches 4, even if the
        // walk started below is still under way.
        token.planUpdates = 0;
        token.planFrames = 0;
        token.planSeconds = 0;
        token.variables[kLinger] = rand2(1, 10);
        pet.ResetLocomoteVariables0();
        l.mode = 4;
        l.flags[1] = false;
        l.distanceLimit = -1;
        pet.LocomoteToPoint2(token.variables[kSpotX], token.variables[kSpotY]);
        break;
    case MakePlanStepIndex(1, eStepRun):
        if (token.planSeconds >= token.variables[kLinger]) GoToStep(pet, token, 2);
        break;
    case Enter(2):
        // The mark goes where the pet really stands, which may differ from the chosen spot. It is
        // set before the action plays, so an interrupted action still leaves it.
        pet.SetTerritoryMarking(pet.GetSpriteLocation1(&pet), 100);
        pet.PlayUAction4(UAction(kMarkAction), true, token.target1.get(), token.target2.get(), true);
        break;
    case Enter(3): CloseWithReward(pet); break;
    default: break;
    }
}
