#include "Kovi/behaviour/plans/MatingPlans.h"

#include "Engine/core/XMath.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/pet/KoviInternals.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/toys/Sprite_Util.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Oberon.h"
#include "Platform/Random.h"

#include <cstdlib>

namespace {

using behaviorhelpers::At, behaviorhelpers::kNoseBall, behaviorhelpers::kMeetBall;
constexpr int kFaceBall = 10;

bool Leads(const PlanToken& token) { return token.parameters[0] == 1; }
using behaviorhelpers::CloseDistance;
bool& Flag(PlanToken& token) { return token.flags[0]; }
// The partner has been seen running the mate plan: only then does its leaving it fail this pet at once.
bool& PartnerJoined(PlanToken& token) { return token.flags[1]; }

using behaviorhelpers::AsPet;

// The partner's running plan, or null when it runs none.
const PlanToken* RunningPlanOf(PetSprite* pet)
{
    GoalManager* goals = pet ? pet->GetGoalManager() : nullptr;
    const GoalToken* top = goals ? goals->GetActiveGoalToken() : nullptr;
    return top && top->kind != -1 ? &top->plan : nullptr;
}
bool Runs(PetSprite* pet, int plan)
{
    const PlanToken* theirs = RunningPlanOf(pet);
    return theirs && theirs->kind == plan;
}
int StepIndexOf(PetSprite* pet) { return RunningPlanOf(pet) ? RunningPlanOf(pet)->stepIndex : -1; }
// The partner's step in the mate plan, -1 while it runs another.
int MateStepOf(PetSprite* pet) { return Runs(pet, ePlanMate) ? StepIndexOf(pet) : -1; }
PlanToken* RunningMatePlanOf(PetSprite* pet)
{
    GoalManager* goals = pet ? pet->GetGoalManager() : nullptr;
    GoalToken* top = goals ? goals->GetActiveGoalToken() : nullptr;
    return top && top->kind != -1 && top->plan.kind == ePlanMate ? &top->plan : nullptr;
}

// Hands the partner the same goal, as follower, at this pet's priority.
void InvitePartner(PetSprite& pet, PetSprite& other, int goal)
{
    GoalManager* goals = pet.GetGoalManager();
    const GoalToken* mine = goals ? goals->GetActiveGoalToken() : nullptr;
    if (mine && other.GetGoalManager())
        other.GetGoalManager()->AddGoal(GoalToken(goal, mine->priority, Get_EmptySprite(), &pet, 0, 0, 0));
}

// The pair's plan fails on both sides: a partner still there is stopped too.
using behaviorhelpers::FailPair;

void ResetWalk(PetSprite& pet, int slack)
{
    pet.ResetLocomoteVariables0();
    pet.Perception().locomotion.words[1] = slack;
}

// Half the time the walk steers round the partner.
void MaybeAvoid(PetSprite& pet, PetSprite* other)
{
    if (rand2(0, 99) < 50) pet.Perception().locomotion.words[2] = 5;
    if (other) pet.Perception().locomotion.avoidSprite = other;
}

int Rotation(PetSprite& pet, VrelSprite* sprite) { return pet.GetSpriteRotation1(sprite); }

} // namespace

namespace mating {

XPoint MidPlayPoint()
{
    const CShlGlobals* g = Get_ShlGlobals();
    const XRect play = g ? g->mShlRect : XRect();
    XPoint p((play.left + play.right) / 2, (play.top + play.bottom) / 2);
    const Area* area = g_Oberon.GetCurrentArea();
    const int horizon = area ? area->GetHorizonAt(p) : play.top;
    p.y = (horizon + p.y) / 2;
    return p;
}

} // namespace mating

// ---- Gazing at a lover ----

void PlanLookAtLover::Start(PetSprite& pet, PlanToken& token)
{
    if (!Leads(token)) return;
    PetSprite* other = AsPet(pet, token.target2.get());
    if (!other) {
        Fail(pet);
        return;
    }
    InvitePartner(pet, *other, eGoalLookAtLover);
    GoToStep(pet, token, 2);
}

void PlanLookAtLover::Step(PetSprite& pet, PlanToken& token)
{
    PetSprite* other = AsPet(pet, token.target2.get());
    if (!other) {
        Fail(pet);
        return;
    }
    switch (token.stepIndex) {
    case Enter(0):
        pet.LookAtSprite1(other);
        pet.PlayUAction4(UAction(470), false, other, other, true);
        break;
    case Enter(1):
    case Enter(3): CloseWithReward(pet); break;
    case Enter(2):
        token.goToStep = Enter(0);
        pet.WaitAndWatchSprite3(other, UAction(PickFrom2(27, 1)), true);
        break;
    case At(2, eStepRun):
        if (Runs(other, ePlanLookAtLover)) GoToStep(pet, token, 0);
        else if (token.stepSeconds > mating::kGazeWaitSeconds) GoToStep(pet, token, 3);
        break;
    case At(2, eStepSuccess): GoToStep(pet, token, 2); break;
    default: break;
    }
}

// ---- Mating ----

void PlanMate::Start(PetSprite& pet, PlanToken& token)
{
    stepframes::Start(mating::StepClockOf(token));
    if (!Leads(token)) {
        GoToStep(pet, token, 13);
        return;
    }
    PetSprite* other = AsPet(pet, token.target2.get());
    if (!other) {
        Fail(pet);
        return;
    }
    InvitePartner(pet, *other, eGoalMate);
}

void PlanMate::Step(PetSprite& pet, PlanToken& token)
{
    PetSprite* other = AsPet(pet, token.target2.get());
    if (!other) {
        Fail(pet);
        return;
    }
    stepframes::Note(mating::StepClockOf(token), token);
    const bool joined = Runs(other, ePlanMate);
    if (joined) PartnerJoined(token) = true;
    // A partner that has not taken the plan up yet leaves the leader to its own wait at step 2.
    if (PhaseOf(token.stepIndex) == eStepRun && !joined && PartnerJoined(token)) {
        FailPair(pet, other);
        return;
    }
    if (PhaseOf(token.stepIndex) == eStepFailure && StepOf(token.stepIndex) != 18 && StepOf(token.stepIndex) != 7 &&
        StepOf(token.stepIndex) != 1) {
        FailPair(pet, other);
        return;
    }
    const int close = CloseDistance(pet);
    switch (token.stepIndex) {
    // The leader walks to the middle and turns to its heading.
    case Enter(0): {
        if (pet.AmIHostChar() || other->AmIHostChar() || !(pet.GetIsMauk() || pet.GetIsRuvo())) {
            FailPair(pet, other);
            return;
        }
        pet.DetachSprites(-1, 666);
        pet.ResetLocomoteVariables0();
        PetPerception::Locomotion& l = pet.Perception().locomotion;
        l.flags[1] = false;
        l.distance = close / 2;
        const XPoint middle = mating::MidPlayPoint();
        mating::HeadingOf(token) = PickFrom2(mating::kHeading, -mating::kHeading);
        l.angles[0] = mating::kHeading;
        l.angles[1] = -mating::kHeading;
        if (Sprite_Util* spot = pet.GetUtilitySprite(0)) spot->SetDrawPoint(middle);
        pet.LocomoteToPoint2(middle.x, middle.y);
        break;
    }
    case At(0, eStepRun):
        if (token.stepSeconds > mating::kWalkToMiddleSeconds) FailPair(pet, other);
        break;
    case Enter(1):
        if (std::abs(NormalizeAngleFunc(Rotation(pet, &pet) - mating::HeadingOf(token))) < 21)
            GoToStep(pet, token, 2);
        else
            pet.BounceToRotation1(mating::HeadingOf(token));
        break;
    // The turn holds only when it ends on the heading exactly; the step itself is content within 20 of it, so a
    // turn that stops a little short is looked at again, and the pair fails only after the third miss.
    case At(1, eStepFailure):
        if (++mating::FirstTurnMissesOf(token) < mating::kMostTurnMisses) GoToStep(pet, token, 1);
        else FailPair(pet, other);
        break;
    case Enter(2): pet.WaitAndWatchSprite3(other, UAction(471), true); break;
    case At(2, eStepRun): {
        const int theirs = MateStepOf(other);
        if (theirs >= 8 && theirs <= 19) GoToStep(pet, token, 3);
        else if (stepframes::Seconds(mating::StepClockOf(token)) > mating::kLeaderWaitSeconds) FailPair(pet, other);
        break;
    }
    case At(2, eStepSuccess): GoToStep(pet, token, 2); break;
    // Both greet.
    case Enter(3): pet.PlayMaltoUAction4(UAction(335), UAction(336), false, other); break;
    case Enter(4):
        if (Leads(token)) {
            Flag(token) = true;
            const int h = PickFrom2(mating::kHeading, -mating::kHeading);
            mating::HeadingOf(token) = h;
            if (PlanToken* theirs = RunningMatePlanOf(other)) mating::HeadingOf(*theirs) = -h;
            GoToStep(pet, token, 6);
        } else {
            // The follower starts nothing here; it goes on to wait for the leader to turn.
            GoToStep(pet, token, 5);
        }
        break;
    case Enter(5): pet.WaitAndWatchSprite3(other, UAction(472), true); break;
    case At(5, eStepRun):
        if (MateStepOf(other) > 35) {
            Flag(token) = true;
            GoToStep(pet, token, 6);
        }
        break;
    case At(5, eStepSuccess): GoToStep(pet, token, 5); break;
    // Both walk back to the middle and turn back to back.
    case Enter(6): {
        ResetWalk(pet, 32);
        pet.Perception().locomotion.distance = close / 2;
        MaybeAvoid(pet, other);
        const XPoint middle = mating::MidPlayPoint();
        pet.LocomoteToPoint2(middle.x, middle.y);
        break;
    }
    // The leader stands at the middle already: its walk there would circle the point for good.
    case At(6, eStepRun): EndWalkWhereReached(pet); break;
    case Enter(7):
        if (std::abs(Rotation(pet, &pet) - mating::HeadingOf(token)) > 20)
            pet.BounceToRotation1(mating::HeadingOf(token));
        else
            GoToStep(pet, token, 10);
        break;
    case At(7, eStepSuccess): GoToStep(pet, token, 10); break;
    // A turn that stops a little short of the heading is taken again: the step goes on once the pet is within
    // 20 of it, and the pair fails only after the third miss.
    case At(7, eStepFailure):
        if (++mating::TurnMissesOf(token) < mating::kMostTurnMisses) GoToStep(pet, token, 7);
        else FailPair(pet, other);
        break;
    case Enter(10):
        if (!Leads(token)) {
            GoToStep(pet, token, 11);
            return;
        }
        pet.WaitAndWatchSprite3(other, UAction(472), true);
        break;
    case At(10, eStepRun):
        if (MateStepOf(other) > 43) {
            Flag(token) = true;
            GoToStep(pet, token, 11);
        } else if (stepframes::Seconds(mating::StepClockOf(token)) > mating::kConceiveWaitSeconds) {
            FailPair(pet, other);
        }
        break;
    case At(10, eStepSuccess): GoToStep(pet, token, 10); break;
    case Enter(11):
        mating::ConceiveRoleOf(token) = token.parameters[0];
        pet.Conceive2(UAction(472), other);
        break;
    case Enter(12): CloseWithReward(pet); break;
    // The follower.
    case Enter(13):
        if (pet.AmIHostChar() || other->AmIHostChar()) {
            FailPair(pet, other);
            return;
        }
        pet.DetachSprites(-1, 666);
        pet.GimmeSpace0();
        break;
    case Enter(14): pet.WaitAndWatchSprite3(other, UAction(389), true); break;
    case At(14, eStepRun): {
        const int theirs = MateStepOf(other);
        if (theirs >= 8 && theirs <= 10) GoToStep(pet, token, 15);
        else if (stepframes::Seconds(mating::StepClockOf(token)) > mating::kFollowerWaitSeconds) FailPair(pet, other);
        break;
    }
    case At(14, eStepSuccess): GoToStep(pet, token, 14); break;
    case Enter(15):
        ResetWalk(pet, 32);
        pet.Perception().locomotion.distance = close;
        MaybeAvoid(pet, nullptr);
        pet.LocomoteToSprite1(other);
        break;
    // Our walk steps end standing, where a blending walk no longer tests its arrival: it would circle the
    // leader for good, so the follower has come far enough once it is within the walk's reach.
    case At(15, eStepRun):
        if (token.stepSeconds > mating::kApproachSeconds) FailPair(pet, other);
        else EndWalkWhereReached(pet);
        break;
    case Enter(16):
        ResetWalk(pet, 32);
        pet.Perception().locomotion.mode = 1;
        pet.Perception().locomotion.ball = other->MapFromUBall(UBall(kFaceBall));
        pet.LocomoteToSprite1(other);
        break;
    case At(16, eStepRun): EndWalkWhereReached(pet); break;
    case Enter(17): {
        XPoint spot = pet.ProjectPointGivenRotation(other->GetNosePointIfFacingForward(), Rotation(pet, other),
                                                    XPoint(0, 15), false);
        if (const Area* area = g_Oberon.GetCurrentArea(); area && spot.y < area->GetHorizonAt(spot))
            spot.y = area->GetHorizonAt(spot) + 10;
        Sprite_Util* marker = pet.GetUtilitySprite(0);
        if (!marker) {
            FailPair(pet, other);
            return;
        }
        marker->SetDrawPoint(spot);
        ResetWalk(pet, 32);
        PetPerception::Locomotion& l = pet.Perception().locomotion;
        l.flags[1] = false;
        // Arrival is tested at every step of the walk, so a spot right by the partner is reached.
        l.arrivalMode = 4;
        l.moreFlags[4] = true;
        pet.LocomoteToSprite1(marker);
        break;
    }
    case Enter(18): {
        pet.LookForward();
        pet.EyeTrackSprite1(other);
        pet.ResetDockingVariables0();
        PetPerception::Docking& d = pet.Perception().docking;
        d.balls[0] = d.balls[1] = pet.MapFromUBall(UBall(kNoseBall));
        d.marker = rand2(120, 136);
        // The partner stirs while this pet docks: a dock that ends within this much of it holds.
        d.phase = mating::kDockTolerance;
        pet.BounceDockToSprite2(other, pet.MapFromUBall(UBall(kMeetBall)));
        break;
    }
    case At(18, eStepSuccess): GoToStep(pet, token, 3); break;
    // From where the walks count as arrived a refused dock (the follower by the carrying case, the leader away from
    // it) is refused again at once: the third refusal ends the pair.
    case At(18, eStepFailure):
        if (++mating::DockMissesOf(token) < mating::kMostDockMisses) GoToStep(pet, token, 15);
        else FailPair(pet, other);
        break;
    default: break;
    }
}
