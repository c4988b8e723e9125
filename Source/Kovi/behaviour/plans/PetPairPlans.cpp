/*
 * Runs the plans in which one pet acts on another: a face-off, carrying a young pet, an ambush,
 * batting eyes and a cat fight. Each plan is a step machine: Start prepares the token and may jump
 * to another first step, then Step is called with a step number and a phase (enter, run, success,
 * failure) and issues one action or moves on. Steps without a success case leave the advance to
 * SteppedPlan. What must last between calls is kept in the PlanToken or the pet, not in the plan
 * object. Each Step looks its partner up again and fails when it is gone.
 */
#include "Kovi/behaviour/plans/PetPairPlans.h"

#include "Engine/core/XMath.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/behaviour/states/DoorStates.h"
#include "Kovi/behaviour/states/PairedActions.h"
#include "Kovi/pet/KoviInternals.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/toys/Sprite_Door.h"
#include "Platform/Random.h"

namespace {

using behaviorhelpers::Draw, behaviorhelpers::CloseDistance, behaviorhelpers::At;

// Compares addresses, so another run of the same plan kind does not count. The token's own kind is
// read last, after the token has proved to be the plan inside the active goal.
bool Holds(PetSprite& pet, const PlanToken& token, int plan)
{
    GoalManager* goals = pet.GetGoalManager();
    const GoalToken* active = goals ? goals->GetActiveGoalToken() : nullptr;
    return active && &active->plan == &token && token.kind == plan;
}

using behaviorhelpers::AsPet;

using behaviorhelpers::RunningGoalOf;
// Gives -1 when no goal is running, so callers can compare the result with a plan kind without a
// null check.
int RunningPlanOf(PetSprite* pet)
{
    const GoalToken* top = RunningGoalOf(pet);
    return top ? top->plan.kind : -1;
}

using shellstate::PlayArea;

// The partner was boxed, taken up by the user or is on its way out: the pair cannot go on.
bool PartnerUnavailable(PetSprite& pet, PetSprite* other)
{
    // The null test has to stay first, since the later tests use the pointer.
    return !other || pet.IsSpriteInContainer1(other) || pet.IsSpriteBeingHeldByCursor1(other) || other->mExitFlag;
}

namespace loco {
// These name the indexed locomotion slots. The steps below set them after ResetLocomoteVariables0
// and before the Locomote call; keep that order, or the reset comes after the values meant for the
// walk.
void Slack(PetSprite& pet, int slack) { pet.Perception().locomotion.words[1] = slack; }
void Gait(PetSprite& pet, int gait) { pet.Perception().locomotion.words[0] = gait; }
void Pounce(PetSprite& pet, bool on) { pet.Perception().locomotion.moreFlags[0] = on; }
void AvoidMode(PetSprite& pet, int mode) { pet.Perception().locomotion.words[2] = mode; }
} // namespace loco

} // namespace

namespace petpair {

// Offsets the centre, then shifts the point inward by kEdgePush on each side where it lies
// kEdgePush or less from the edge. If kEdgePush were 50 and play.left 0, x = 30 would become 80
// and x = 50 would become 100, while x = 51 would stay. It is a fixed shift, not a clamp to the
// edge.
XPoint CarrySpot(XPoint centre, const XRect& play, int dx, int dy)
{
    XPoint p(centre.x + dx, centre.y + dy);
    if (p.x - play.left < kEdgePush + 1) p.x += kEdgePush;
    if (play.right - p.x < kEdgePush + 1) p.x -= kEdgePush;
    if (p.y - play.top < kEdgePush + 1) p.y += kEdgePush;
    if (play.bottom - p.y < kEdgePush + 1) p.y -= kEdgePush;
    return p;
}

} // namespace petpair

// ---- Adoption pets face off ----

void PlanAdoptionKitFaceoff::Start(PetSprite&, PlanToken&) {}

void PlanAdoptionKitFaceoff::Step(PetSprite& pet, PlanToken& token)
{
    VrelSprite* other = token.target2.get();
    if (IsEmpty(other)) {
        Fail(pet);
        return;
    }
    switch (token.stepIndex) {
    case Enter(0): {
        pet.ResetLocomoteVariables0();
        const XPoint at = pet.GetSpriteLocation1(other);
        loco::Slack(pet, 128);
        pet.LocomoteToPoint2(at.x + 200, at.y + 100);
        // Looks at the other pet only if this plan is still the running one once the walk call has
        // returned.
        if (Holds(pet, token, ePlanAdoptionKitFaceoff)) pet.LookAtSprite1(other);
        break;
    }
    case Enter(1):
        pet.ResetLocomoteVariables0();
        loco::Slack(pet, 64);
        pet.LocomoteToSprite1(other);
        break;
    case Enter(2): pet.PlayUAction4(UAction(609), false, other, other, true); break;
    // Three draws in four play the action again, so it runs about four times on average before the
    // plan goes on to close.
    case At(2, eStepSuccess):
        if (Draw() < 75) GoToStep(pet, token, 2);
        break;
    case Enter(3): CloseWithReward(pet); break;
    default: break;
    }
}

// ---- Carrying a young pet ----

namespace {
// These two accessors give names to token slots; Start clears both, so a new run does not inherit
// an old flag or count.
bool& CameOnscreen(PlanToken& token) { return token.flags[0]; }
int& DockRetries(PlanToken& token) { return token.variables[0]; }

// Off the play area: the pet is brought back on and carries at once.
bool BroughtOnscreen(PetSprite& pet, PlanToken& token)
{
    const XRect rect = pet.GetSpriteDrawRect1(&pet);
    const XRect play = PlayArea();
    // All four comparisons must hold for the rectangles to overlap. They are strict, so a pet that
    // only touches an edge counts as off: with play.left at 0, a rect whose right is 0 is outside.
    if (play.left < rect.right && play.top < rect.bottom && rect.left < play.right && rect.top < play.bottom)
        return false;
    // The result is kept because step 4 hands it to the walk as locomotion.flags[0]. When the pet
    // could not be brought on, the current step simply continues.
    CameOnscreen(token) = pet.IfOffscreenThenAnimateOnscreen();
    if (!CameOnscreen(token)) return false;
    SteppedPlan::GoToStep(pet, token, 4);
    return true;
}

// An empty target counts as within reach. Step 4 replaces a lost target with the empty sprite, and
// if that counted as lost too, the run phase would enter step 4 again and again. The holder may
// likewise be the empty sprite, which means nobody holds it.
bool OutOfReach(PetSprite& pet, VrelSprite* sprite)
{
    if (IsEmpty(sprite)) return false;
    VrelSprite* holder = pet.GetSpriteHoldingSprite1(sprite);
    return pet.IsSpriteInContainer1(sprite) || (holder && holder != Get_EmptySprite());
}
} // namespace

void PlanCarryPet::Start(PetSprite& pet, PlanToken& token)
{
    CameOnscreen(token) = false;
    DockRetries(token) = 0;
    // With parameters[0] at 1 the walk-up, dock and pick-up are skipped and the plan begins with
    // the carrying walk.
    if (token.parameters[0] == 1) GoToStep(pet, token, 4);
}

void PlanCarryPet::Step(PetSprite& pet, PlanToken& token)
{
    PetSprite* young = AsPet(pet, token.target2.get());
    // A missing young pet ends the plan in any phase, but one that is boxed, held or leaving is
    // noticed only in a run phase.
    if (!young || (PhaseOf(token.stepIndex) == eStepRun && PartnerUnavailable(pet, young))) {
        Fail(pet);
        return;
    }
    const int close = CloseDistance(pet);
    switch (token.stepIndex) {
    case Enter(0):
        pet.ResetLocomoteVariables0();
        loco::Pounce(pet, true);
        loco::Gait(pet, 2);
        pet.LocomoteToSprite1(young);
        break;
    case At(0, eStepRun): BroughtOnscreen(pet, token); break;
    case At(0, eStepSuccess):
        // With parameters[1] at 1 the pet docks at once instead of first watching the young one in
        // step 1.
        if (token.parameters[1] == 1) GoToStep(pet, token, 2);
        break;
    case Enter(1): pet.WaitAndWatchSprite3(young, UAction(1), true); break;
    case At(1, eStepRun): {
        const int action = young->GetCurrentAction();
        // The watch ends once the young pet's current action is one of these three neutral poses;
        // a newborn is taken whatever it is doing. The stack is cleared first so the watching does
        // not linger into the dock.
        if (action == young->MapFromUNeutral(1) || action == young->MapFromUNeutral(2) ||
            action == young->MapFromUNeutral(23) || young->GetIsNewborn()) {
            pet.ResetStack(eResetFinish, 5);
            GoToStep(pet, token, 2);
        } else {
            BroughtOnscreen(pet, token);
        }
        break;
    }
    case At(1, eStepFailure):
        if (token.stepSeconds < 16) GoToStep(pet, token, 1);
        else Fail(pet);
        break;
    case Enter(2):
        pet.ResetDockingVariables0();
        pet.CarryPetDockToPet1(young);
        break;
    case At(2, eStepFailure):
        // The count covers the whole plan and is not reset by a dock that works. Were the limit 3,
        // the first two failures would walk up again and the third would fail the plan.
        if (++DockRetries(token) < petpair::kMostCarryDocks) GoToStep(pet, token, 0);
        else Fail(pet);
        break;
    case Enter(3):
        token.goToStep = Enter(0);
        pet.ResetPickUpVariables0();
        pet.PickUpSprite4(young, UAction(76), nullptr, false);
        break;
    case At(3, eStepSuccess):
        // With parameters[1] at 1 the plan ends with the pick-up instead of a carry: through steps
        // 7 and 8 when parameters[2] is 1, otherwise straight to the close in step 9.
        if (token.parameters[1] == 1) GoToStep(pet, token, token.parameters[2] == 1 ? 7 : 9);
        break;
    case At(3, eStepFailure):
        // This measures the time of the whole plan, not of the step, so repeated walk-ups and
        // docks use up the same allowance.
        if (token.planSeconds > 19) Fail(pet);
        else GoToStep(pet, token, 0);
        break;
    case Enter(4): {
        token.goToStep = Enter(0);
        if (OutOfReach(pet, token.target1.get())) token.target1 = Get_EmptySprite();
        pet.ResetLocomoteVariables0();
        loco::Pounce(pet, true);
        pet.Perception().locomotion.moreFlags[2] = true;
        const XRect play = PlayArea();
        // The destination is chosen in order: a real target, then a spot near the pet door when
        // parameters[0] is 1, then a random point of the play area.
        if (!IsEmpty(token.target1.get())) {
            pet.Perception().locomotion.distance = close / 2;
            pet.LocomoteToSprite1(token.target1.get());
        } else if (token.parameters[0] == 1) {
            Sprite_Door* door = FindPetDoor();
            const XPoint centre = door ? pet.GetSpriteDrawRect1(door).GetCenter() : play.GetCenter();
            // Each axis is moved 50 to 100 either way, so the spot is not the centre itself. A
            // door centred on (400, 300) with dx -70 and dy 90 gives (330, 390), which CarrySpot
            // then shifts if it is near an edge. Without a door the play area's centre is used.
            const int dx = PickFrom2(rand2(-100, -50), rand2(50, 100));
            const int dy = PickFrom2(rand2(-100, -50), rand2(50, 100));
            const XPoint spot = petpair::CarrySpot(centre, play, dx, dy);
            pet.Perception().locomotion.mode = 9;
            pet.Perception().locomotion.distance = close;
            pet.Perception().locomotion.flags[0] = CameOnscreen(token);
            pet.LocomoteToPoint2(spot.x, spot.y);
        } else {
            pet.LocomoteToPoint2(rand2(int(play.left), int(play.right)), rand2(int(play.top), int(play.bottom)));
        }
        break;
    }
    case At(4, eStepRun):
        if (OutOfReach(pet, token.target1.get())) {
            // The carry target went away: a spot instead.
            token.target1 = Get_EmptySprite();
            GoToStep(pet, token, 4);
        } else if (token.stepSeconds > petpair::kCarrySeconds && token.parameters[0] == 1) {
            GoToStep(pet, token, 5);
        }
        break;
    case Enter(5):
        token.goToStep = Enter(0);
        pet.DropSprite2(UAction(78), nullptr);
        break;
    case Enter(6):
        // The young pet is sent the event only if the carry had a real target, since the event
        // names that target.
        if (!IsEmpty(token.target1.get())) young->PushEvent(EventName(21), token.target1.get(), Get_EmptySprite());
        CloseWithReward(pet);
        break;
    case Enter(7):
        if (Draw() < 50) pet.LookAtUser();
        pet.PlayUAction4(UAction(2), false, token.target1.get(), young, true);
        break;
    case Enter(8):
        pet.ResetPickUpVariables0();
        pet.LookForward();
        pet.Perception().pickUp.ball = pet.MapFromUBall(UBall(20));
        pet.PickUpSprite4(young, UAction(92), nullptr, false);
        break;
    case Enter(9): CloseWithReward(pet); break;
    default: break;
    }
}

// ---- An ambush ----

namespace {
bool& Quiet(PlanToken& token) { return token.flags[0]; }
int& Crouches(PlanToken& token) { return token.variables[0]; }
// A crouch that never leaves the pet crouched would otherwise be played again for as long as the goal lasts.
constexpr int kMostCrouches = 3;
} // namespace

void PlanAmbushPet::Start(PetSprite& pet, PlanToken& token)
{
    // A pet it has no feelings about is crept up on quietly.
    Quiet(token) = !IsEmpty(token.target2.get()) && pet.ReadSpriteRelationship(token.target2.get(), true).affinityType == 0;
    pet.ResetStack(eResetFinish, 5);
    // With parameters[0] at 0 this pet is on the receiving side and uses only steps 10 and 11.
    if (token.parameters[0] == 0) GoToStep(pet, token, 10);
}

void PlanAmbushPet::Step(PetSprite& pet, PlanToken& token)
{
    PetSprite* other = AsPet(pet, token.target2.get());
    if (!other || (PhaseOf(token.stepIndex) == eStepRun && PartnerUnavailable(pet, other))) {
        Fail(pet);
        return;
    }
    switch (token.stepIndex) {
    case Enter(0):
    case Enter(1): {
        // The approach is made in two walks with the same code, the second with half the slack
        // (64, then 32). Only the first, and only at the very start of the plan, has an even
        // chance of setting flags[0].
        const bool first = StepOf(token.stepIndex) == 0;
        pet.ResetLocomoteVariables0();
        if (first) pet.Perception().locomotion.flags[0] = token.planSeconds == 0 && Draw() < 50;
        loco::Slack(pet, first ? 64 : 32);
        pet.Perception().locomotion.flags[1] = false;
        pet.LocomoteToSprite1(other);
        if (Quiet(token)) pet.PushUAction(97);
        break;
    }
    case Enter(2): {
        // The pose the last action ended in: between actions the current action is none.
        if (!bouts::IsInNeutral(pet, 5)) {
            // Step 7 plays the crouch and returns here to test the pose again. The count goes 1,
            // 2, 3 with a crouch each time; a fourth visit out of pose makes it 4 and fails the
            // plan.
            if (++Crouches(token) > kMostCrouches) Fail(pet);
            else GoToStep(pet, token, 7);
            return;
        }
        pet.ResetDockingVariables0();
        PetPerception::Docking& d = pet.Perception().docking;
        d.balls[0] = pet.MapFromUBall(UBall(20));
        d.balls[1] = other->MapFromUBall(UBall(16));
        d.marker = -999;
        pet.LookForward();
        pet.BounceContactDockToSprite2(other, UAction(224));
        break;
    }
    case At(2, eStepSuccess): {
        const bool cats = pet.GetAdjValue(eAdjChrz) == 0 && other->GetAdjValue(eAdjChrz) == 0;
        // The conditional covers the whole "or", so the value is 1 for 80 draws in a hundred, and
        // for every draw when both pets read 0 for eAdjChrz. A 1 closes the plan; a 0 sends the
        // other pet an event and plays one more action first.
        token.parameters[1] = Draw() < 80 || cats ? 1 : 0;
        if (token.parameters[1] == 1) {
            GoToStep(pet, token, 8);
        } else {
            other->PushEvent(EventName(39), Get_EmptySprite(), &pet);
            GoToStep(pet, token, 3);
        }
        break;
    }
    case Enter(3): pet.PlayUAction4(UAction(225), false, token.target1.get(), other, true); break;
    case At(3, eStepSuccess): GoToStep(pet, token, 8); break;
    case Enter(7): pet.PlayUAction4(UAction(41), false, token.target1.get(), other, true); break;
    case At(7, eStepSuccess): GoToStep(pet, token, 2); break;
    case Enter(8):
    case Enter(11): CloseWithReward(pet); break;
    case Enter(10):
        // The receiving pet drops what it was doing and has its next automatic transition
        // suppressed before the reaction is played.
        pet.ResetStack(eResetHard, 5);
        pet.SupressNextAutoTransition();
        pet.LookAtSprite1(other);
        pet.PlayUAction4(UAction(227), false, token.target1.get(), other, true);
        break;
    default: break;
    }
}

// ---- Batting eyes ----

namespace {
bool Paired(const PlanToken& token) { return token.parameters[0] == 1; }
// Three roles come from two parameters: unpaired when the first is not 1, starter for 1 and 1,
// invited partner for 1 and 0.
bool Starter(const PlanToken& token) { return Paired(token) && token.parameters[1] == 1; }
// The partner is at the batting or waiting for it: past its walk up and its room-making.
bool PartnerAtTheBatting(PetSprite* other)
{
    const GoalToken* theirs = RunningGoalOf(other);
    // A step takes four indexes, so anything above 7 is step 2 or later. Both waiting steps count,
    // 5 from index 20 and 6 from index 24, which lets two waiting pets see each other and begin.
    return theirs && theirs->plan.kind == ePlanBattEyes && theirs->plan.stepIndex > 7;
}
} // namespace

void PlanBattEyes::Start(PetSprite& pet, PlanToken& token)
{
    PetSprite* other = AsPet(pet, token.target2.get());
    if (Starter(token)) {
        GoalManager* goals = pet.GetGoalManager();
        const GoalToken* mine = goals ? goals->GetActiveGoalToken() : nullptr;
        // The partner gets the same goal aimed back at this pet, with parameters 1, 0, 0. The 0 in
        // second place makes it the invited side, so it does not hand out the goal in turn. If the
        // goal cannot be given, the pairing check in Step ends the plan.
        if (other && other->GetGoalManager() && mine)
            other->GetGoalManager()->AddGoal(GoalToken(mine->kind, mine->priority, Get_EmptySprite(), &pet, 1, 0, 0));
    } else if (Paired(token)) {
        GoToStep(pet, token, 6);
    }
}

void PlanBattEyes::Step(PetSprite& pet, PlanToken& token)
{
    PetSprite* other = AsPet(pet, token.target2.get());
    if (!other) {
        Fail(pet);
        return;
    }
    // A paired pet goes on only while the other runs this plan too. A partner with no running goal
    // reads as -1 and so ends it as well; an unpaired pet skips the test.
    if (PhaseOf(token.stepIndex) == eStepRun && Paired(token) && RunningPlanOf(other) != ePlanBattEyes) {
        other->ResetStack(eResetFinish, 5);
        Fail(pet);
        return;
    }
    switch (token.stepIndex) {
    case Enter(0): {
        pet.ResetLocomoteVariables0();
        loco::Slack(pet, 32);
        PetPerception::Locomotion& l = pet.Perception().locomotion;
        l.flags[1] = false;
        l.flags[0] = false;
        l.distance = CloseDistance(pet) * 2;
        loco::AvoidMode(pet, 5);
        pet.LocomoteToSprite1(other);
        break;
    }
    case Enter(1): pet.GimmeSpace0(); break;
    // The starter waits for its partner in step 5; an unpaired pet has nobody to wait for and
    // begins at once.
    case At(1, eStepSuccess): GoToStep(pet, token, Starter(token) ? 5 : 2); break;
    case Enter(2):
    case Enter(3):
        pet.LookAtSprite1(other);
        pet.PlayUAction4(UAction(471), false, token.target1.get(), other, true);
        break;
    case Enter(4):
        // The starter ends the partner's part along with its own; the invited side closes only
        // itself.
        if (Starter(token)) other->ResetStack(eResetFinish, 5);
        CloseWithReward(pet);
        break;
    case Enter(5):
        token.goToStep = Enter(0);
        pet.WaitAndWatchSprite3(other, UAction(27), true);
        break;
    case At(5, eStepRun):
        // A partner still walking up may never come: after eight seconds the starter ends without it.
        if (PartnerAtTheBatting(other)) GoToStep(pet, token, 2);
        else if (token.stepSeconds > 8) GoToStep(pet, token, 4);
        break;
    case Enter(6):
        token.goToStep = Enter(6);
        pet.WaitAndWatchSprite3(other, UAction(27), true);
        break;
    case At(6, eStepRun):
        // The invited pet waits two seconds longer than the starter's eight, so in a wait begun
        // together the starter gives up first.
        if (PartnerAtTheBatting(other)) GoToStep(pet, token, 2);
        else if (token.stepSeconds > 10) GoToStep(pet, token, 4);
        break;
    case At(6, eStepSuccess): GoToStep(pet, token, 6); break;
    default: break;
    }
}

// ---- A cat fight ----

void PlanCatFight::Start(PetSprite& pet, PlanToken& token)
{
    // Must be set before the first step, because steps 0 and 10 read a false flag as the end of
    // the fight. Neither method here clears it.
    pet.mBouts.catFighting = true;
    if (token.parameters[0] == 0) GoToStep(pet, token, 10);
}

void PlanCatFight::Step(PetSprite& pet, PlanToken& token)
{
    PetSprite* other = AsPet(pet, token.target2.get());
    if (!other || (PhaseOf(token.stepIndex) == eStepRun && PartnerUnavailable(pet, other))) {
        Fail(pet);
        return;
    }
    switch (token.stepIndex) {
    case Enter(0):
        // The pose is tested before the flag, so a pet out of neutral 16 fails even when the fight
        // is already over.
        if (!bouts::IsInNeutral(pet, 16)) {
            Fail(pet);
            return;
        }
        // This is the normal way out: entered with the flag down, the step goes on to close with a
        // reward instead of starting another round.
        if (!pet.mBouts.catFighting) {
            GoToStep(pet, token, 1);
            return;
        }
        token.goToStep = Enter(0);
        other->PushEvent(EventName(41), Get_EmptySprite(), &pet);
        pet.CatFight2(other, true);
        break;
    case Enter(10):
        if (!pet.mBouts.catFighting) {
            GoToStep(pet, token, 11);
            return;
        }
        // The same call as in step 0, but with false for the side that did not start the fight;
        // this side sends no event.
        pet.CatFight2(other, false);
        break;
    case Enter(1):
    case Enter(11): CloseWithReward(pet); break;
    default: break;
    }
}
