#include "Kovi/behaviour/plans/NewbornPlans.h"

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

using behaviorhelpers::At, behaviorhelpers::kFlankBall, behaviorhelpers::kNoseBall;

using behaviorhelpers::Draw, behaviorhelpers::CloseDistance;
int Rotation(PetSprite& pet) { return pet.GetSpriteRotation1(&pet); }

// The heading a crawl and the nursing pose keep in the pet (the crawl state reads its mother's).
int32_t& CrawlHeading(PetSprite& pet) { return pet.mStateVariables[0]; }

void SetAutoTurn(PetSprite& pet, bool on) { pet.Perception().ledges.autoTurn = on; }

using behaviorhelpers::AsPet;

// The other pet's run of the nursing plan, or null when its running goal runs another plan or none.
PlanToken* NursingOf(PetSprite* other)
{
    GoalManager* goals = other ? other->GetGoalManager() : nullptr;
    GoalToken* top = goals ? goals->GetActiveGoalToken() : nullptr;
    return top && top->kind != -1 && top->plan.kind == ePlanNurse ? &top->plan : nullptr;
}

// Ends the pair: the other pet, when it is still there, is stopped too.
using behaviorhelpers::FailPair;

void KeepAgainst(PetSprite& pet, VrelSprite* mother)
{
    if (mother) pet.SetTarget(mother, newborn::kAgainstMother);
    else pet.SetTarget(nullptr, -1);
}

} // namespace

namespace newborn {

bool NearEdgeAhead(PetSprite& pet, XPoint at, int rotation)
{
    const CShlGlobals* g = Get_ShlGlobals();
    if (!g) return false;
    const XRect& play = g->mShlRect;
    const int margin = kEdgeCloseDistances * CloseDistance(pet);
    const int r = NormalizeAngleFunc(rotation);
    if (r >= -32 && r < 32) return at.y >= play.bottom - margin;
    if (r >= 32 && r < 96) return at.x <= play.left + margin;
    if (r >= -96 && r < -32) return at.x >= play.right - margin;
    // Facing away, towards the back of the scene: the floor ends at the horizon.
    const Area* area = g_Oberon.GetCurrentArea();
    const int floorLine = area ? area->GetHorizonAt(XPoint(play.left, play.top)) : play.top;
    return at.y <= floorLine + margin;
}

} // namespace newborn

// ---- Crawling ----

void PlanNewbornCrawl::Start(PetSprite& pet, PlanToken& token)
{
    SetAutoTurn(pet, false);
    pet.GetFudger(kFudgerRotation).SetAimRate(1);
    newborn::CrawlCountOf(token) = 0;
    // Without its mother out the newborn keeps the heading it has.
    PetSprite* mother = PetSprite::FindPet(pet.GetCarerID());
    CrawlHeading(pet) = mother && mother != &pet ? NormalizeAngleFunc(pet.GetAngleBetweenSprites2(&pet, mother))
                                                 : NormalizeAngleFunc(Rotation(pet));
    if (Draw() < newborn::kCrawlStartPercent) GoToStep(pet, token, 2);
    else if (Draw() < newborn::kTurnLeftPercent) GoToStep(pet, token, 1);
}

void PlanNewbornCrawl::Step(PetSprite& pet, PlanToken& token)
{
    int32_t& count = newborn::CrawlCountOf(token);
    switch (token.stepIndex) {
    case Enter(0):
    case Enter(1): {
        const bool left = StepOf(token.stepIndex) == 0;
        const int turn = left ? newborn::kTurnStep : -newborn::kTurnStep;
        pet.GetFudger(kFudgerRotation).SetFudgerNow(NormalizeAngleFunc(Rotation(pet) + turn));
        ++count;
        pet.PlayUAction4(UAction(left ? newborn::kTurnLeftAction : newborn::kTurnRightAction), false,
                         token.target1.get(), token.target2.get(), true);
        break;
    }
    case At(0, eStepSuccess):
    case At(1, eStepSuccess):
        if (Draw() < newborn::kGoOnPercent && count <= newborn::kMostTurns) GoToStep(pet, token, StepOf(token.stepIndex));
        else GoToStep(pet, token, 4);
        break;
    case Enter(2):
        if (newborn::NearEdgeAhead(pet, pet.GetSpriteLocation1(&pet), Rotation(pet))) {
            GoToStep(pet, token, 5);
            return;
        }
        ++count;
        pet.PlayUAction4(UAction(newborn::kCrawlAction), false, token.target1.get(), token.target2.get(), true);
        break;
    case At(2, eStepSuccess):
        if (Draw() < newborn::kGoOnPercent && count <= newborn::kMostCrawls) GoToStep(pet, token, 2);
        else GoToStep(pet, token, 5);
        break;
    // An action that failed ends the crawl the same way, so the newborn turns by itself again.
    case At(0, eStepFailure):
    case At(1, eStepFailure):
    case At(2, eStepFailure): GoToStep(pet, token, 5); break;
    case Enter(4):
        pet.GetFudger(kFudgerRotation).SetDriftTarget(0);
        SetAutoTurn(pet, true);
        CloseWithReward(pet);
        break;
    case Enter(5):
        pet.GetFudger(kFudgerRotation).SetDriftTarget(0);
        SetAutoTurn(pet, true);
        Fail(pet);
        break;
    default: break;
    }
}

// ---- Nursing ----

void PlanNurse::Start(PetSprite& pet, PlanToken& token)
{
    if (token.parameters[0] != newborn::kMotherRole) {
        GoToStep(pet, token, 8);
        return;
    }
    PetSprite* young = AsPet(pet, token.target2.get());
    GoalManager* goals = pet.GetGoalManager();
    const GoalToken* mine = goals ? goals->GetActiveGoalToken() : nullptr;
    if (!young || !mine || !young->GetGoalManager()) {
        Fail(pet);
        return;
    }
    young->GetGoalManager()->AddGoal(GoalToken(eGoalNurse, mine->priority, &pet, &pet, -1, -1, -1));
}

void PlanNurse::Step(PetSprite& pet, PlanToken& token)
{
    // A partner that has gone is not waited for, nor stopped.
    PetSprite* other = AsPet(pet, token.target2.get());
    if (!other) {
        Fail(pet);
        return;
    }
    const int phase = PhaseOf(token.stepIndex);
    if (phase == eStepEnter && StepOf(token.stepIndex) != 1 && StepOf(token.stepIndex) != 10)
        token.goToStep = Enter(12);
    PlanToken* theirs = NursingOf(other);
    switch (token.stepIndex) {
    // The mother.
    case Enter(0):
        pet.DetachSprites(-1, 666);
        pet.ResetLocomoteVariables0();
        pet.Perception().locomotion.words[1] = 32;
        pet.LocomoteToSprite1(other);
        break;
    // Our walk steps end standing, where a blending walk no longer tests its arrival: within the walk's reach of the
    // newborn she has come far enough, and the dock beside it closes the rest.
    case At(0, eStepRun):
        if (token.stepSeconds > newborn::kSeekSeconds) FailPair(pet, other);
        else EndWalkWhereReached(pet);
        break;
    case Enter(1): {
        Sprite_Util* spot = pet.GetUtilitySprite(0);
        if (!spot) {
            FailPair(pet, other);
            return;
        }
        XPoint above = pet.GetSpriteLocation1(other);
        above.y -= newborn::kLieAbove;
        // Above the horizon (a crib's base, a newborn by the back wall) the dock would be refused: she lies on the
        // nearest floor below the spot instead.
        if (const Area* area = g_Oberon.GetCurrentArea(); area && area->GetHorizonAt(above) > above.y)
            above.y = area->GetHorizonAt(above);
        spot->SetDrawPoint(above);
        newborn::NurseSideOf(token) = Draw() < 50;
        PetPerception& p = pet.Perception();
        p.docking.balls[1] = pet.MapFromUBall(UBall(newborn::NurseSideOf(token) ? kFlankBall : kNoseBall));
        p.locomotion.moreFlags[0] = true;
        // The spot is where she must lie, not near it: an earlier dock's tolerance would let her stop short.
        p.docking.phase = 0;
        p.locomotion.angles[0] = -64;
        p.locomotion.angles[1] = 64;
        pet.BounceDockToSprite2(spot, -1);
        break;
    }
    case Enter(2): {
        pet.EyeTrackSprite1(other);
        pet.ResetDockingVariables0();
        const int rotation = Rotation(pet);
        const int aim = !newborn::NurseSideOf(token) ? rand2(-20, 20) : rotation < 0 ? rand2(-70, -50) : rand2(50, 70);
        if (std::abs(aim - rotation) < 25) {
            GoToStep(pet, token, 3);
            return;
        }
        pet.LookForward();
        pet.BounceToRotation1(aim);
        break;
    }
    case Enter(3):
        pet.PlayUAction4(UAction(newborn::kSettleAction), false, token.target1.get(), other, true);
        break;
    case Enter(4): {
        // Which way she lies: the heading the newborn's crawl reads, her lying action and the nursing action.
        int heading = -6, action = 437, nursing = newborn::kNurseAction;
        if (!newborn::NurseSideOf(token)) {
            if (Draw() > 49) heading = -5, action = 438, nursing = newborn::kNurseOtherSideAction;
        } else if (Rotation(pet) < 1) {
            heading = -6, action = 439, nursing = newborn::kNurseAction;
        } else {
            heading = -5, action = 440, nursing = newborn::kNurseOtherSideAction;
        }
        CrawlHeading(pet) = heading;
        newborn::NurseActionOf(token) = nursing;
        pet.PlayUAction4(UAction(action), false, token.target1.get(), other, true);
        break;
    }
    case Enter(5):
        if (Draw() < 25) pet.LookAtSprite1(other);
        else if (Draw() < 25) pet.LookAtUser();
        pet.PlayUAction4(UAction(newborn::NurseActionOf(token) == newborn::kNurseOtherSideAction
                                     ? newborn::kCallOtherSideAction
                                     : newborn::kCallAction),
                         false, token.target1.get(), other, true);
        break;
    case At(5, eStepRun):
        if (theirs && theirs->stepIndex > newborn::kNewbornSucklesAbove) GoToStep(pet, token, 6);
        else if (token.stepSeconds > newborn::kWaitSeconds || !theirs) FailPair(pet, other);
        break;
    case At(5, eStepSuccess): GoToStep(pet, token, 5); break;
    // Both nurse.
    case Enter(6): {
        int action = newborn::NurseActionOf(token);
        if (token.parameters[0] != newborn::kMotherRole) {
            action = theirs ? newborn::NurseActionOf(*theirs) : 0;
            KeepAgainst(pet, token.target1.get());
            if (!theirs || action == 0) {
                FailPair(pet, other);
                return;
            }
        }
        pet.PlayMaltoUAction4(UAction(action), UAction(newborn::kSuckleAction), false, other);
        break;
    }
    case At(6, eStepFailure): FailPair(pet, other); break;
    case Enter(7): CloseWithReward(pet); break;
    // The newborn.
    case Enter(8):
        pet.PlayUAction4(UAction(newborn::kNewbornWaitAction), true, token.target1.get(), other, true);
        break;
    case At(8, eStepRun):
        if (!theirs) Fail(pet);
        else if (theirs->stepIndex > newborn::kMotherWaitsAbove) GoToStep(pet, token, 9);
        break;
    case At(8, eStepSuccess): GoToStep(pet, token, 8); break;
    case Enter(9):
        pet.ResetStack(eResetFinish, 5);
        KeepAgainst(pet, token.target1.get());
        pet.PlayUAction4(UAction(newborn::kNuzzleAction), false, token.target1.get(), other, true);
        break;
    case Enter(10):
        KeepAgainst(pet, token.target1.get());
        pet.Perception().locomotion.ball = other->MapFromUBall(UBall(kFlankBall));
        pet.CrawlToSprite1(other);
        break;
    case At(10, eStepRun):
        if (token.stepSeconds > newborn::kCrawlSeconds || !theirs) Fail(pet);
        break;
    case Enter(11):
        KeepAgainst(pet, token.target1.get());
        pet.PlayUAction4(UAction(newborn::kNuzzleAction), false, token.target1.get(), other, true);
        break;
    case At(11, eStepRun):
        if (theirs && theirs->stepIndex > newborn::kMotherNursesAbove) GoToStep(pet, token, 6);
        break;
    case At(11, eStepSuccess): GoToStep(pet, token, 10); break;
    case Enter(12): FailPair(pet, other); break;
    default: break;
    }
}
