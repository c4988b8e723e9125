/*
 * Runs pets through plans that move them about a scene: rolling, dashing, fleeing, flirting,
 * scaring, clawing and riding. A Step method is a switch on the token's step index, where entering
 * a step mostly launches a walk, an action or a dock, and the run, success and failure cases jump
 * to another step or end the plan through CloseWithReward or Fail. Checks ahead of the switch end
 * a plan whose target is gone or no longer fits. What must last between ticks sits in the token's
 * variables, whose slots mean something else in each plan. Walk settings go into the pet's one
 * locomotion record, so they are written anew before a walk that needs them. The flirt and the
 * scare involve two pets, which follow each other only by reading the partner's running goal.
 */
#include "Kovi/behaviour/plans/FleePlans.h"

#include "Engine/core/XMath.h"
#include "Engine/core/XRegion.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/behaviour/engine/BehaviorTrace.h"
#include "Kovi/pet/KoviInternals.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/toys/Sprite_Util.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Oberon.h"
#include "Platform/Random.h"

#include <cstdlib>

namespace {

using behaviorhelpers::At, behaviorhelpers::Draw, behaviorhelpers::IsDog, behaviorhelpers::IsCat,
      behaviorhelpers::CloseDistance;
void SoftReset(PetSprite& pet) { pet.ResetStack(eResetSoft, 5); }
void FinishReset(PetSprite& pet) { pet.ResetStack(eResetFinish, 5); }

// The walk settings these plans write before a walk; those our walk has no field for stay in its spare words.
namespace approach {
// Callers use these setters after ResetLocomoteVariables0 and before the Locomote call, so that
// the reset cannot undo them and the walk starts with them. The one exception is
// PlanRunAwayFromSprite, which changes the avoid mode while the pet is already walking.
void Distance(PetSprite& pet, int d) { pet.Perception().locomotion.distance = d; }
void Style(PetSprite& pet, int style) { pet.Perception().locomotion.mode = style; }
void HeadTracking(PetSprite& pet, bool on) { pet.Perception().locomotion.flags[0] = on; }
void Steady(PetSprite& pet, bool on) { pet.Perception().locomotion.flags[1] = on; }
void Slack(PetSprite& pet, int slack) { pet.Perception().locomotion.words[1] = slack; }
void AvoidMode(PetSprite& pet, int mode) { pet.Perception().locomotion.words[2] = mode; }
int AvoidMode(PetSprite& pet) { return pet.Perception().locomotion.words[2]; }
void KeepClear(PetSprite& pet, bool on) { pet.Perception().locomotion.moreFlags[4] = on; }
void Run(PetSprite& pet)
{
    // This is the flag Steady writes too, so a later Steady(pet, false) would take back this half
    // of the run setting. The fast flag below is kept outside the locomotion record.
    pet.Perception().locomotion.flags[1] = true;
    pet.mWalk.fast = true;
}
// The chase of a moving sprite: the walk writes where it caught up, -1 until it has.
void Chase(PetSprite& pet)
{
    pet.Perception().locomotion.mode = 3;
    // Must be cleared before the walk starts: a value left from an earlier chase would make Caught
    // report success on the first running tick.
    pet.Perception().locomotion.marker = -1;
}
int Caught(PetSprite& pet) { return pet.Perception().locomotion.marker; }
} // namespace approach

const XRegion& SceneRegion(EAreaAdj adj)
{
    // Returned when there is no current area, so callers need only look at the count. It is static
    // because the function hands out a reference that has to outlive the call.
    static const XRegion kNone;
    const Area* area = g_Oberon.GetCurrentArea();
    return area ? area->GetAdjRegion(adj) : kNone;
}

using shellstate::PlayAreaOr;

// The region must hold at least one rectangle, since the draw is taken modulo the count; both
// callers test for zero first. With five rectangles a draw of 47 gives index 2.
XRect PickRect(const XRegion& region)
{
    const auto& r = region.GetRect(platform::GameDraw() % region.GetCount());
    return XRect(int(r.left), int(r.top), int(r.right), int(r.bottom));
}

using behaviorhelpers::AsPet;

using behaviorhelpers::RunningGoalOf;

using behaviorhelpers::RunningGoalKind;

// Whether the running goal still runs this plan on this token (a command may have ended it meanwhile).
bool Holds(PetSprite& pet, const PlanToken& token, int plan)
{
    // The plan token is compared by address, so only the very token inside the running goal
    // counts. The kind is tested as well, because that same goal may have been given another plan
    // in the meantime.
    const GoalToken* active = RunningGoalOf(&pet);
    return active && &active->plan == &token && token.kind == plan;
}

// The limit itself is not near: with a close distance of 40, a sprite at 79 is near and one at 80
// is not.
bool Near(PetSprite& pet, VrelSprite* sprite) { return pet.GetDistanceToSprite1(sprite) < 2 * CloseDistance(pet); }

} // namespace

// ---- Rolling on the ground ----

void PlanRollOnGround::Step(PetSprite& pet, PlanToken& token)
{
    switch (token.stepIndex) {
    case Enter(0): {
        const XRegion& spots = SceneRegion(8);
        // A scene without a rolling spot: the pet rolls where it stands.
        if (spots.GetCount() == 0) {
            GoToStep(pet, token, 1);
            return;
        }
        // A box is drawn first and then a point inside it, so a small box is picked as readily as
        // a large one.
        const XRect box = PickRect(spots);
        token.variables[0] = rand2(box.left, box.right);
        token.variables[1] = rand2(box.top, box.bottom);
        pet.ResetLocomoteVariables0();
        pet.LocomoteToPoint2(token.variables[0], token.variables[1]);
        break;
    }
    case Enter(1):
        token.goToStep = Enter(0);
        pet.PlayUAction4(UAction(426), false, token.target1.get(), token.target2.get(), true);
        break;
    case Enter(2): CloseWithReward(pet); break;
    default: break;
    }
}

// ---- Running about ----

namespace {
// The run box: left, top, right, bottom.
int* RunBox(PlanToken& token) { return &token.variables[2]; }
// The frame in which the current dash began.
int& DashStart(PlanToken& token) { return token.variables[6]; }
} // namespace

// Step 0 fixes the box, step 1 repeats for every dash, step 2 closes, and step 3 is a dog's extra
// action that play-area runs can end on. The box stays in the token, so all dashes of a run share
// the same two sides.
void PlanRunAround::Step(PetSprite& pet, PlanToken& token)
{
    const bool playArea = token.parameters[0] == kPlayAreaRun;
    int* box = RunBox(token);
    switch (token.stepIndex) {
    case Enter(0): {
        XRect r;
        if (playArea) {
            r = PlayAreaOr(XRect(0, 0, 1024, 768));
            // The marker goes far below the middle of the play area; the running phase of step 1
            // keeps the pet looking at it during the dash.
            if (Sprite_Util* marker = pet.GetUtilitySprite(0))
                marker->SetDrawPoint(XPoint((r.left + r.right) / 2, r.bottom + 1000));
            // Shrinks the play area to a strip near its bottom. From 0, 0, 1024, 768 it becomes
            // left 50, right 974, top 718, bottom 743. The top has to be worked out before the
            // bottom is raised, or it would come out as 693.
            r.right -= 50;
            r.left += 50;
            r.top = r.bottom - 50;
            r.bottom -= 25;
        } else {
            const XRegion& boxes = SceneRegion(4);
            if (boxes.GetCount() == 0) {
                Fail(pet);
                return;
            }
            r = PickRect(boxes);
        }
        box[0] = r.left;
        box[1] = r.top;
        box[2] = r.right;
        box[3] = r.bottom;
        // This counts as the side the pet is on, so the first dash goes to the opposite one: if
        // the left edge is drawn, the pet dashes right.
        token.variables[0] = PickFrom2(box[0], box[2]);
        GoToStep(pet, token, 1);
        return;
    }
    case Enter(1): {
        token.goToStep = Enter(0);
        pet.ResetLocomoteVariables0();
        approach::Run(pet);
        approach::Distance(pet, 2 * pet.mBodySize);
        approach::Style(pet, 2);
        // Dash to the other side each time, at a new height.
        const int x = token.variables[0] == box[0] ? box[2] : box[0];
        token.variables[0] = x;
        token.variables[1] = PickFrom2(box[1], box[3]);
        // Stamped before the walk is launched, because a walk can succeed within the same tick and
        // the success case compares against this frame.
        DashStart(token) = int(BehaviorTrace::Frame());
        pet.LocomoteToPoint2(x, token.variables[1]);
        break;
    }
    case At(1, eStepRun):
        if (playArea) pet.LookAtSprite1(pet.GetUtilitySprite(0));
        break;
    case At(1, eStepSuccess):
        // A dash that ended in the tick it began (a side the pet cannot reach, or is already at) ends the run:
        // dashing on would loop within the tick without the pet moving.
        if (int(BehaviorTrace::Frame()) == DashStart(token)) {
            GoToStep(pet, token, 2);
            return;
        }
        if (playArea) {
            // The time limit is drawn again after each dash. At 3 seconds another dash is certain,
            // from 7 seconds on there is none, and in between it depends on the draw. Breaking out
            // without GoToStep leaves the plan to move on to step 2, which closes it.
            if (token.planSeconds < rand2(4, 7)) GoToStep(pet, token, 1);
            else if (IsDog(pet) && Draw() < 50) GoToStep(pet, token, 3);
            else break;
            return;
        }
        // Before kLeastBoxSeconds another dash always follows; after that each finished dash needs
        // a draw below 50 to be followed by one more.
        if (token.planSeconds < kLeastBoxSeconds || Draw() < 50) {
            GoToStep(pet, token, 1);
            return;
        }
        break;
    case Enter(2): CloseWithReward(pet); break;
    case Enter(3): pet.PlayDogAction4(125, true, token.target1.get(), token.target2.get()); break;
    // Step 3 is numbered after the closing step, so it has to jump back to it.
    case At(3, eStepSuccess): GoToStep(pet, token, 2); break;
    default: break;
    }
}

// ---- Running away to be chased ----

namespace {
int& FirstDodges(PlanToken& token) { return token.variables[0]; }
int& SecondDodges(PlanToken& token) { return token.variables[1]; }

// Picks a corner away from the chaser and runs there. The corner is kept in variables 2 and 3,
// next to the two dodge counters, because step 6 needs the last one again.
void RunOffFrom(PetSprite& pet, PlanToken& token, PetSprite* chaser, bool resetFirst)
{
    pet.ResetLocomoteVariables0();
    XTPoint<int> corner;
    pet.TargetACornerToAvoidSprite(chaser, &corner);
    token.variables[2] = corner.x;
    token.variables[3] = corner.y;
    approach::Steady(pet, true);
    approach::AvoidMode(pet, 31);
    // Done before the walk is launched, so that the reset cannot drop the walk itself.
    if (resetFirst) FinishReset(pet);
    pet.LocomoteToPoint2(corner.x, corner.y);
}
} // namespace

void PlanRunAwayFlirt::Start(PetSprite& pet, PlanToken& token)
{
    FirstDodges(token) = 0;
    SecondDodges(token) = 0;
    PetSprite* chaser = AsPet(pet, token.target2.get());
    // The partner's goal takes over this pet's own priority, so a running goal is needed to copy
    // it from. If the partner is missing nothing is queued here, and Step fails the plan.
    const GoalToken* mine = RunningGoalOf(&pet);
    // The pet that starts the flirt hands its partner the chase, aimed at itself.
    if (token.parameters[0] == 1 && chaser && chaser->GetGoalManager() && mine)
        chaser->GetGoalManager()->AddGoal(
            GoalToken(eGoalChaseFlirt, mine->priority, Get_EmptySprite(), &pet, 0, -1, -1));
}

void PlanRunAwayFlirt::Step(PetSprite& pet, PlanToken& token)
{
    PetSprite* chaser = AsPet(pet, token.target2.get());
    if (!chaser) {
        Fail(pet);
        return;
    }
    // Gives up on a partner that has not taken up the chase once the grace time has passed. This
    // counts as a normal end, with reward, and it is what stops the waiting loop of step 3.
    if (PhaseOf(token.stepIndex) == eStepRun && Holds(pet, token, ePlanRunAwayFlirt) &&
        token.planSeconds > kLongestUnchasedSeconds && RunningGoalKind(chaser) != eGoalChaseFlirt) {
        CloseWithReward(pet);
        return;
    }
    VrelSprite* target1 = token.target1.get();
    switch (token.stepIndex) {
    case Enter(0):
        pet.EyesPleased();
        pet.PlayUAction4(UAction(470), false, target1, chaser, true);
        break;
    case Enter(1):
        pet.ResetLocomoteVariables0();
        approach::Distance(pet, 3 * CloseDistance(pet));
        approach::Slack(pet, 32);
        approach::AvoidMode(pet, 5);
        pet.LocomoteToSprite1(chaser);
        break;
    case At(1, eStepRun):
        // The walk up to the partner has a time limit; past it the pet goes on to step 2 from
        // wherever it has got to.
        if (token.stepSeconds > 5) GoToStep(pet, token, 2);
        break;
    case Enter(2): pet.GimmeSpace0(); break;
    case Enter(3):
        pet.LookAtSprite1(chaser);
        pet.PlayUAction4(UAction(476), false, target1, chaser, true);
        break;
    // The inviting action repeats until the partner's running goal is the chase; only then does
    // the pet run off.
    case At(3, eStepSuccess): GoToStep(pet, token, RunningGoalKind(chaser) == eGoalChaseFlirt ? 4 : 3); break;
    case Enter(4):
        FirstDodges(token) = 0;
        RunOffFrom(pet, token, chaser, false);
        break;
    case Enter(5): RunOffFrom(pet, token, chaser, false); break;
    case At(5, eStepSuccess):
        // The counter goes up only when a repeat is granted, so step 5 runs at most kMostDodges +
        // 1 times.
        if (FirstDodges(token) < kMostDodges && Draw() < 40) {
            ++FirstDodges(token);
            GoToStep(pet, token, 5);
            return;
        }
        break;
    case Enter(6): {
        // Starts from the last corner run to. When the pet needs no walk back on screen, the step
        // is skipped.
        XTPoint<int> point(token.variables[2], token.variables[3]);
        if (!pet.GetOnscreenIfNeeded(&point)) {
            GoToStep(pet, token, 7);
            return;
        }
        pet.ResetLocomoteVariables0();
        pet.LocomoteToPoint2(point.x, point.y);
        break;
    }
    case Enter(7):
        pet.LookAtSprite1(chaser);
        pet.PlayUAction4(UAction(470), false, target1, chaser, true);
        break;
    case Enter(8): RunOffFrom(pet, token, chaser, true); break;
    case Enter(9):
        RunOffFrom(pet, token, chaser, true);
        // Counted on entry, unlike the first dodges, so steps 8 and 9 together are played at most
        // kMostDodges times, with two runs in each round.
        ++SecondDodges(token);
        break;
    case At(9, eStepSuccess):
        if (SecondDodges(token) < kMostDodges && Draw() < 25) {
            GoToStep(pet, token, 8);
            return;
        }
        break;
    case Enter(10): pet.PlayUAction4(UAction(470), false, target1, chaser, true); break;
    case Enter(11): CloseWithReward(pet); break;
    default: break;
    }
}

// ---- Running away from a sprite ----

namespace {
int& WatchAction(PlanToken& token) { return token.variables[0]; }
} // namespace

void PlanRunAwayFromSprite::Start(PetSprite& pet, PlanToken& token)
{
    VrelSprite* from = token.target1.get();
    // A pet that holds the very sprite it is to flee from lets go of it first, or it would carry
    // it along.
    if (!IsEmpty(from) && pet.GetSpriteHoldingSprite1(from) == &pet) pet.DetachSprites(-1, 666);
}

void PlanRunAwayFromSprite::Step(PetSprite& pet, PlanToken& token)
{
    VrelSprite* from = token.target1.get();
    // Nothing left to flee from: the flight is over.
    if (IsEmpty(from)) {
        CloseWithReward(pet);
        return;
    }
    if (PhaseOf(token.stepIndex) == eStepRun && Holds(pet, token, ePlanRunAwayFromSprite)) {
        const bool chasedByPet = RunningGoalKind(AsPet(pet, from)) == eGoalChaseSprite;
        // The time limit is waived while the sprite fled from is a pet whose running goal is a
        // chase; a sprite shut in a container ends the flight at once. Both ends are rewarded.
        if (pet.IsSpriteInContainer1(from) || (token.planSeconds > kLongestFlightSeconds && !chasedByPet)) {
            CloseWithReward(pet);
            return;
        }
    }
    switch (token.stepIndex) {
    case Enter(0):
        // Chosen here and kept in the token, so that each repeat of the watching step uses the
        // same action. Coming back to step 0 draws it again.
        WatchAction(token) = IsCat(pet) ? PickFrom3(29, 28, 1) : 1;
        // Already close: straight to the corner, no startle.
        if (Near(pet, from) || Draw() < 70) {
            // A sprite still far off also gets no startle when the draw is below 70.
            GoToStep(pet, token, 1);
            return;
        }
        pet.PlayUAction4(UAction(476), false, from, token.target2.get(), true);
        break;
    case At(0, eStepRun):
        // The startle is cut short as soon as the sprite comes near; its action is cleared before
        // the run to the corner starts.
        if (Near(pet, from)) {
            SoftReset(pet);
            GoToStep(pet, token, 1);
        }
        break;
    case Enter(1): {
        pet.ResetLocomoteVariables0();
        XTPoint<int> corner;
        pet.TargetACornerToAvoidSprite(from, &corner);
        approach::Style(pet, 8);
        // Mode 33 also serves as the mark of the timid dog's bolt: the running phase reads it back
        // to see whether the bolt still has to be ended.
        approach::AvoidMode(pet, token.parameters[0] > 0 && IsDog(pet) ? 33 : 22);
        FinishReset(pet);
        pet.LocomoteToPoint2(corner.x, corner.y);
        pet.PushUAction(96);
        break;
    }
    case At(1, eStepRun):
        // A timid dog bolts for its first second only.
        if (token.stepSeconds > 1 && approach::AvoidMode(pet) == 33) {
            // Writing 22 makes the test above false, so this happens once per walk. Clearing the
            // parameter keeps later runs of the same plan at 22 as well.
            approach::AvoidMode(pet, 22);
            token.parameters[0] = 0;
        }
        break;
    case Enter(2):
        // A run that ended before the one-second test could clear the parameter would otherwise
        // let the next run bolt again.
        token.parameters[0] = 0;
        pet.WaitAndWatchSprite3(from, UAction(WatchAction(token)), false);
        break;
    case At(2, eStepRun):
        // The sprite is near, so step 0 passes straight on to the run to a corner after drawing a
        // new watch action.
        if (Near(pet, from)) {
            FinishReset(pet);
            GoToStep(pet, token, 0);
        }
        break;
    // The watch repeats without a count. The plan has no closing step of its own; it ends through
    // the checks ahead of the switch.
    case At(2, eStepSuccess): GoToStep(pet, token, 2); break;
    default: break;
    }
}

// ---- Scaring another pet ----

namespace {
int& TurnAngle(PlanToken& token) { return token.variables[0]; }
int& Turns(PlanToken& token) { return token.variables[1]; }

// A point by the upper left or upper right corner: for an area of 0, 0, 1024, 768 it is (50, 20)
// or (974, 20).
XPoint EdgePoint()
{
    const XRect area = PlayAreaOr(XRect(0, 0, 1024, 768));
    const int x = Draw() < 50 ? area.left + 50 : area.right - 50;
    return XPoint(x, area.top + 20);
}

// Returns the raw index, which holds both step and phase, or -1 without a running goal. The
// thresholds 47 and 20 it is compared with depend on how this plan numbers its steps, so inserting
// or moving a step shifts what they mean.
int StepIndexOf(PetSprite* pet)
{
    const GoalToken* top = RunningGoalOf(pet);
    return top ? top->plan.stepIndex : -1;
}

void CloseIn(PetSprite& pet, PetSprite* other, int distance, int style)
{
    pet.ResetLocomoteVariables0();
    approach::Steady(pet, false);
    approach::Distance(pet, distance);
    approach::Slack(pet, 32);
    approach::Style(pet, style);
    pet.LocomoteToSprite1(other);
}

// The other pet stands higher on the screen: it cannot be crept up on from here.
bool Above(PetSprite& pet, PetSprite* other)
{
    return pet.GetSpriteLocation1(other).y < pet.GetSpriteLocation1(&pet).y;
}
} // namespace

// Both pets run this same plan with each other as target. The scarer takes steps 0 to 6, the
// scared pet starts at kScaredFirstStep and ends at 14, and each reads the other's step index to
// keep pace. Only the scarer sends the event.
void PlanScarePet::Start(PetSprite& pet, PlanToken& token)
{
    Turns(token) = 0;
    if (token.parameters[0] == 0) {
        GoToStep(pet, token, kScaredFirstStep);
        return;
    }
    if (PetSprite* other = AsPet(pet, token.target2.get())) other->PushEvent(EventName(30), &pet, Get_EmptySprite());
}

void PlanScarePet::Step(PetSprite& pet, PlanToken& token)
{
    PetSprite* other = AsPet(pet, token.target2.get());
    if (!other) {
        Fail(pet);
        return;
    }
    if (PhaseOf(token.stepIndex) == eStepRun && Holds(pet, token, ePlanScarePet)) {
        const GoalToken* theirs = RunningGoalOf(other);
        // The two sides depend on each other: once the partner's running goal no longer runs this
        // plan, this side fails too instead of waiting for a pet that has moved on.
        const bool partnerLeft = token.stepIndex > 0 && (!theirs || theirs->plan.kind != ePlanScarePet);
        if (pet.IsSpriteInContainer1(other) || pet.IsSpriteBeingHeldByCursor1(other) ||
            (other->AmIHostChar() && other->mExitFlag) || partnerLeft) {
            Fail(pet);
            return;
        }
    }
    switch (token.stepIndex) {
    // The scarer.
    case Enter(0): {
        pet.ResetLocomoteVariables0();
        const XPoint edge = EdgePoint();
        pet.LocomoteToPoint2(edge.x, edge.y);
        pet.EyesMean();
        break;
    }
    case Enter(1): pet.WaitAndWatchSprite3(other, UAction(1), false); break;
    case At(1, eStepSuccess):
        // The scarer keeps watching until the partner's step index is beyond 47, and even then
        // sets off only on a draw below 50. A partner without a running goal gives -1 and so never
        // passes.
        if (StepIndexOf(other) > 47 && Draw() < 50) {
            FinishReset(pet);
            GoToStep(pet, token, 2);
        } else {
            GoToStep(pet, token, 1);
        }
        return;
    case Enter(2):
        // A pet that faces away cannot be scared from behind.
        if (std::abs(pet.GetSpriteRotation1(other)) > 50) {
            Fail(pet);
            return;
        }
        CloseIn(pet, other, CloseDistance(pet), 6);
        break;
    case At(2, eStepRun):
        if (Above(pet, other)) Fail(pet);
        break;
    // The second approach has a stop distance of 0, so it aims at the partner itself, where the
    // first one stopped at the close distance.
    case Enter(3): CloseIn(pet, other, 0, 7); break;
    case At(3, eStepRun):
        // Touching pictures, not the end of the walk, set off the scare. Overlap is tested before
        // the height, so a pet already touching its partner is not failed for standing below it.
        if (pet.GetDrawRect().Intersects(other->GetDrawRect())) {
            FinishReset(pet);
            GoToStep(pet, token, 4);
        } else if (Above(pet, other)) {
            Fail(pet);
        }
        break;
    case Enter(4): pet.PlayUAction4(UAction(469), false, other, other, true); break;
    case Enter(5): {
        pet.ResetLocomoteVariables0();
        approach::KeepClear(pet, true);
        const XPoint edge = EdgePoint();
        pet.LocomoteToPoint2(edge.x, edge.y);
        pet.EyesMean();
        break;
    }
    case Enter(6):
    case Enter(14): CloseWithReward(pet); break;
    // The scared pet.
    case Enter(10): {
        pet.ResetLocomoteVariables0();
        approach::HeadTracking(pet, Draw() < 25);
        const XRect area = PlayAreaOr(XRect(0, 0, 1024, 768));
        const int close = CloseDistance(pet);
        // The scared pet settles in the lower half, a close distance in from the sides and the
        // bottom. With an area of 1024 by 768 and a close distance of 100, x lies between 100 and
        // 924 and y between 384 and 668. The scarer waits near the top, so its partner ends up
        // below it, which steps 2 and 3 require.
        const int x = rand2(area.left + close, area.right - close);
        const int y = rand2(area.top + (area.bottom - area.top) / 2, area.bottom - close);
        pet.LocomoteToPoint2(x, y);
        break;
    }
    case At(10, eStepSuccess):
        // A pet already turned less than 32 either way skips the turning step. Otherwise the angle
        // is drawn once here, so that retries of step 11 aim at the same one.
        if (std::abs(pet.GetSpriteRotation1(&pet)) < 32) {
            GoToStep(pet, token, 12);
            return;
        }
        TurnAngle(token) = rand2(-32, 32);
        break;
    case Enter(11):
        pet.LookForward();
        pet.BounceToRotation1(TurnAngle(token));
        break;
    case At(11, eStepFailure):
        // A retry in the same tick gains no time: count them too.
        if (token.stepSeconds < kTurnSeconds && ++Turns(token) < kMostTurns) GoToStep(pet, token, 11);
        else Fail(pet);
        return;
    case Enter(12): pet.PlayUAction4(UAction(446), false, other, other, true); break;
    // The scared pet repeats its action until the scarer's step index reaches 20, and only then
    // starts to watch it.
    case At(12, eStepSuccess): GoToStep(pet, token, StepIndexOf(other) < 20 ? 12 : 13); return;
    case Enter(13):
        pet.WaitAndWatchSprite3(other, UAction(1), false);
        pet.EyesMean();
        break;
    case At(13, eStepSuccess):
        if (Draw() < 50) {
            GoToStep(pet, token, 13);
            return;
        }
        break;
    default: break;
    }
}

// ---- Sharpening claws ----

namespace {
int& Docks(PlanToken& token) { return token.variables[0]; }
// The toy's draw rectangle as it was when the walk began.
XRect StoredRect(const PlanToken& token)
{
    return XRect(token.variables[1], token.variables[2], token.variables[3], token.variables[4]);
}
int& Edge(PlanToken& token) { return token.variables[5]; }
// The pet's own utility sprite as target means a bare place instead of a toy. The checks for a
// moved or shut-in toy, the choice of a side and the closing event are then left out.
bool IsSpot(PetSprite& pet, VrelSprite* target) { return target && target == pet.GetUtilitySprite(0); }
constexpr int kLeftEdge = 6;
constexpr int kRightEdge = 7;

// The side of the toy the cat goes to: its own place's edge when it has one, else a side of its picture that
// leaves the cat room inside the play area.
EdgeName ScratchSide(PetSprite& pet, VrelSprite* toy, const XRect& r)
{
    XTPoint<int> ignored;
    int a = 0, b = 0;
    if (Ledge* place = toy->GetLedge()) return pet.TryToTargetAnEdge6(EdgeName(8), false, &ignored, &a, &b, place);
    const XRect play = PlayAreaOr(XRect(0, 0, 1024, 768));
    const int m = CloseDistance(pet);
    // A side is free when a full close distance fits between the toy and the edge of the play
    // area. With a play area from 0 to 1024 and a close distance of 100, the toy's left must be
    // over 100 or its right under 924, so a toy from 80 to 300 leaves only the right side.
    const bool left = r.left - m / 2 > play.left + m / 2, right = r.right + m / 2 < play.right - m / 2;
    if (!left && !right) return 0;
    return (left && right ? Draw() < 50 : left) ? kLeftEdge : kRightEdge;
}
} // namespace

// Judges the kind of toy, not the room around it: ScratchSide can still return 0 for a toy that
// passes here, and the plan then fails.
bool PlanSharpenClawsOnSprite::HasScratchPlaces(VrelSprite* toy)
{
    if (IsEmpty(toy)) return false;
    if (toy == Get_g_Case() || toy->GetLedge()) return true;
    return toy->GetAdjValue(eAdjSize) == 100 || toy->GetAdjValue(eAdjRideable) >= 50;
}

void PlanSharpenClawsOnSprite::Start(PetSprite&, PlanToken& token) { Docks(token) = 0; }

void PlanSharpenClawsOnSprite::Step(PetSprite& pet, PlanToken& token)
{
    VrelSprite* target = token.target1.get();
    if (IsEmpty(target)) {
        Fail(pet);
        return;
    }
    const bool spot = IsSpot(pet, target);
    if (!spot && PhaseOf(token.stepIndex) == eStepRun && Holds(pet, token, ePlanSharpenClawsOnSprite)) {
        if (target != Get_g_Case() && pet.IsSpriteInContainer1(target)) {
            Fail(pet);
            return;
        }
        // The stored rectangle is valid here because entering step 0 writes it before any running
        // phase. A change of left, right or top, however small, starts the walk over; the bottom
        // is not compared. The dock count survives the restart, as only Start clears it.
        const XRect now = pet.GetSpriteDrawRect1(target), then = StoredRect(token);
        if (now.left != then.left || now.right != then.right || now.top != then.top) {
            FinishReset(pet);
            GoToStep(pet, token, 0);
            return;
        }
    }
    switch (token.stepIndex) {
    case Enter(0): {
        pet.ResetLocomoteVariables0();
        XPoint point;
        if (spot) {
            point = target->GetDrawPoint();
            // The pet walks to a point 50 below the marker, and the dock of step 1 then closes the
            // gap.
            point.y += 50;
        } else {
            const XRect r = pet.GetSpriteDrawRect1(target);
            token.variables[1] = r.left;
            token.variables[2] = r.top;
            token.variables[3] = r.right;
            token.variables[4] = r.bottom;
            if (!HasScratchPlaces(target)) {
                Fail(pet);
                return;
            }
            Edge(token) = ScratchSide(pet, target, r);
            if (Edge(token) == 0) {
                Fail(pet);
                return;
            }
            const int close = CloseDistance(pet);
            // The pet stands beside the toy, level with its bottom. For a toy from 300 to 500 and
            // a close distance of 100, that is x 200 on the left or 600 on the right. Any edge
            // other than kLeftEdge counts as the right.
            point = XPoint(Edge(token) == kLeftEdge ? r.left - close : r.right + close, r.bottom);
        }
        approach::HeadTracking(pet, Draw() < 50);
        pet.LocomoteToPoint2(point.x, point.y);
        break;
    }
    case Enter(1): {
        int dockValue = kSpotDockValue;
        Sprite_Util* marker = pet.GetUtilitySprite(0);
        if (!marker) {
            Fail(pet);
            return;
        }
        // For a bare place the marker is the target itself and must stay where it is; only for a
        // toy is it moved. With a top of 200 and a height of 300 the paws go to 350, or to 300 on
        // a post.
        if (!spot) {
            // The paws go on the chosen side, half way up (a third of the way for a scratching post).
            dockValue = kToyDockValue;
            const XRect r = pet.GetSpriteDrawRect1(target);
            const int height = r.bottom - r.top;
            const int y = target->GetAdjValue(eAdjToyz) == 23 ? r.top + height / 3 : r.top + height / 2;
            marker->SetDrawPoint(XPoint(Edge(token) == kLeftEdge ? r.left : r.right, y));
        }
        pet.ResetDockingVariables0();
        pet.Perception().docking.balls[0] = pet.MapFromUBall(UBall(4));
        pet.Perception().docking.marker = dockValue;
        pet.BounceDockToSprite2(marker, -1);
        break;
    }
    case At(1, eStepFailure):
        // Running out of docks does not fail the plan: it skips the clawing in step 2 and closes
        // at step 3.
        if (++Docks(token) < kMostDocks) GoToStep(pet, token, 1);
        else GoToStep(pet, token, 3);
        return;
    case Enter(2): pet.PlayUAction4(UAction(419), true, target, token.target2.get(), true); break;
    case Enter(3):
        if (!spot) pet.PushEvent(EventName(21), target, Get_EmptySprite());
        CloseWithReward(pet);
        break;
    default: break;
    }
}

// ---- Riding a toy ----

namespace {
int& RideAttempts(PlanToken& token) { return token.moreValues[2]; }
} // namespace

void PlanRideOnSprite::Start(PetSprite&, PlanToken& token) { RideAttempts(token) = 0; }

void PlanRideOnSprite::Step(PetSprite& pet, PlanToken& token)
{
    VrelSprite* toy = token.target1.get();
    if (IsEmpty(toy)) {
        Fail(pet);
        return;
    }
    // The toy must stay free: shut in a container or held by any sprite, it ends the ride as a
    // failure.
    if (PhaseOf(token.stepIndex) == eStepRun && Holds(pet, token, ePlanRideOnSprite) &&
        (pet.IsSpriteInContainer1(toy) || pet.GetSpriteHoldingSprite1(toy))) {
        Fail(pet);
        return;
    }
    switch (token.stepIndex) {
    case Enter(0):
        pet.ResetLocomoteVariables0();
        approach::Chase(pet);
        pet.LocomoteToSprite1(toy);
        break;
    case At(0, eStepRun):
        // The catch is tested before the speed, so a toy that slows down just as the pet reaches
        // it is still ridden. One that slows below kStoppedSpeed before that fails the plan.
        if (approach::Caught(pet) != -1) GoToStep(pet, token, 1);
        else if (pet.GetSpriteSpeed1(toy) < kStoppedSpeed) Fail(pet);
        break;
    // The walk ended without catching up.
    case At(0, eStepSuccess): Fail(pet); return;
    case Enter(1):
        token.goToStep = Enter(0);
        pet.RideOnSprite1(toy);
        break;
    case At(1, eStepFailure):
        // The first failed mount always leads to a new chase. From the second on, a draw of 50 or
        // more is needed for another, with no fixed upper limit; the toy slowing down in step 0
        // can also end the attempts.
        if (++RideAttempts(token) < 2 || Draw() >= 50) GoToStep(pet, token, 0);
        else Fail(pet);
        return;
    case Enter(2): CloseWithReward(pet); break;
    default: break;
    }
}
