#include "Kovi/behaviour/plans/FaceToFacePlans.h"

#include "Engine/core/XMath.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/heredity/AssociationMatrix.h"
#include "Kovi/heredity/Personality.h"
#include "Kovi/pet/KoviInternals.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/toys/Sprite_Util.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Oberon.h"
#include "Platform/Random.h"

#include <cstdlib>

namespace {

// Plan-local values in the token's variables.
constexpr int kRetriesWord = 0;
constexpr int kStopEarly = 1;
constexpr int kDocks = 2;

constexpr int kSidePlacement = -2;
constexpr int kSideNoseDistance = 10;
constexpr int kStopEarlyDistance = 100;
constexpr int kSideDockTurn = 40;
constexpr int kSideDockShift = 15;
using behaviorhelpers::kNoseBall;
constexpr int kSideBall = 16;
using behaviorhelpers::kMeetBall;
constexpr int kTurnCloseEnough = 25;
constexpr int kMostTurnSeconds = 11;
constexpr int kUnknownPetAction = 1;
constexpr int kWaryAction = 468;
constexpr int kFriendlyAction = 266;
constexpr int kWaryAttitude = 25;

PetSprite* FaceToFacePartner(PetSprite& pet, const PlanToken& token)
{
    VrelSprite* sprite = token.target2.get();
    if (!sprite || sprite == Get_EmptySprite() || !pet.IsThisAPet(sprite)) return nullptr;
    return dynamic_cast<PetSprite*>(sprite);
}

void ShowFeelingsTowards(PetSprite& pet, PetSprite& other)
{
    AffinityDescriptor affinity;
    if (Personality* personality = pet.GetPersonality();
        personality && personality->GetAffinity(other.GetLoadInfo().guid, affinity) && affinity.type == 0)
        pet.EyesMean();
}

// The pet's approach distance: the stop distance a walk is reset to.
int ApproachDistance(PetSprite& pet) { return pet.GetInternals().edgeMarginX; }

// Up to the partner, the arrival tested at every step (as the walk to its nose is): a partner standing still is
// never reached by the blend-align walk, which tests arrival only as it sets out. The heading is left to the walk's
// own slack: our walk does not turn on the spot, so a pet close to a partner straight behind or in front of it
// would never face it within a narrow tolerance and never arrive; the dock that follows turns it to the partner.
void WalkTo(PetSprite& pet, PetSprite& other, int stopDistance)
{
    pet.ResetLocomoteVariables0();
    PetPerception::Locomotion& l = pet.Perception().locomotion;
    l.distance = stopDistance;
    l.mode = 2;
    pet.Perception().locomotionTarget = &other;
    pet.LocomoteToSprite1(&other);
}

using shellstate::PlayArea;

} // namespace

void PlanGetFaceToFace::Start(PetSprite& pet, PlanToken& token)
{
    pet.ResetStack(eResetFinish, 5);
    token.variables[kRetriesWord] = 0;
    token.variables[kDocks] = 0;
    token.variables[kStopEarly] = token.parameters[2] >= kStopEarlyDistance ? 1 : 0;
}

void PlanGetFaceToFace::Step(PetSprite& pet, PlanToken& token)
{
    PetSprite* other = FaceToFacePartner(pet, token);
    // A partner that is gone, shut in, in the hand or behind the pet door ends the meeting.
    if (!other || (PhaseOf(token.stepIndex) == eStepRun &&
                   (pet.IsSpriteInContainer1(other) || pet.IsSpriteBeingHeldByCursor1(other) ||
                    other->GetIsBehindPetDoor()))) {
        if (GoalManager* goals = pet.GetGoalManager()) goals->PlanFailure();
        return;
    }
    if (StepOf(token.stepIndex) >= 10 || (token.stepIndex == Enter(0) && token.parameters[0] == 0)) {
        if (token.stepIndex == Enter(0)) {
            GoToStep(pet, token, 10);
            return;
        }
        Responder(pet, token, *other);
        return;
    }
    Initiator(pet, token, *other);
}

void PlanGetFaceToFace::Initiator(PetSprite& pet, PlanToken& token, PetSprite& other)
{
    GoalManager* goals = pet.GetGoalManager();
    switch (token.stepIndex) {
    case Enter(0):
        ShowFeelingsTowards(pet, other);
        WalkTo(pet, other, ApproachDistance(pet));
        break;
    case Enter(1): pet.WaitAndWatchSprite3(&other, UAction(1), false); break;
    case MakePlanStepIndex(1, eStepRun):
        if (pet.GetPetCurrentState1(&other) == eStateContactee) {
            pet.ResetStack(eResetSoft, 5);
            if (token.variables[kStopEarly]) CloseWithReward(pet);
            else GoToStep(pet, token, 5);
        } else if (token.variables[kRetriesWord] > kMostWaits && goals) {
            goals->PlanFailure();
        }
        break;
    case MakePlanStepIndex(1, eStepSuccess):
        // The watch ran out before the partner stood ready: watch again.
        ++token.variables[kRetriesWord];
        GoToStep(pet, token, 1);
        break;
    case Enter(5): {
        const int d = token.parameters[2] == kSidePlacement ? kSideNoseDistance : token.parameters[2];
        const XPoint nose = other.GetNosePointIfFacingForward();
        XPoint spot = pet.ProjectPointGivenRotation(nose, pet.GetSpriteRotation1(&other), XPoint(0, d), false);
        // The nose is at head height: where the floor ends below that, the walk goes to the floor's edge under the
        // spot (it would otherwise wait below it for good), and the dock closes the rest.
        if (Area* area = g_Oberon.GetCurrentArea(); area && area->GetHorizonAt(spot) > spot.y)
            spot.y = area->GetHorizonAt(spot);
        Sprite_Util* marker = pet.GetUtilitySprite(0);
        if (!marker) {
            if (goals) goals->PlanFailure();
            break;
        }
        marker->SetDrawPoint(spot);
        pet.ResetLocomoteVariables0();
        pet.Perception().locomotion.mode = 2;
        pet.LocomoteToSprite1(marker);
        break;
    }
    case Enter(6): {
        token.goToStep = Enter(0);
        pet.LookForward();
        pet.EyeTrackSprite1(&other);
        pet.ResetDockingVariables0();
        PetPerception::Docking& d = pet.Perception().docking;
        d.balls[0] = d.balls[1] = pet.MapFromUBall(UBall(kNoseBall));
        if (token.parameters[2] == kSidePlacement) {
            XPoint side = other.GetBallPoint(other.MapFromUBall(UBall(kSideBall)));
            const bool facingRight = pet.GetSpriteRotation1(&other) > 0;
            d.marker = facingRight ? kSideDockTurn : -kSideDockTurn;
            side.x += facingRight ? kSideDockShift : -kSideDockShift;
            if (Sprite_Util* marker = pet.GetUtilitySprite(0)) marker->SetDrawPoint(side);
            d.mode = 3;
        } else {
            d.marker = rand2(120, 136);
        }
        ++token.variables[kDocks];
        pet.BounceDockToSprite2(&other, pet.MapFromUBall(UBall(kMeetBall)));
        break;
    }
    case MakePlanStepIndex(6, eStepFailure):
        // Back to the nose for another try, a bounded number of times.
        if (token.variables[kDocks] >= kMostDocks) {
            if (goals) goals->PlanFailure();
        } else {
            GoToStep(pet, token, 5);
        }
        break;
    case Enter(7): CloseWithReward(pet); break;
    default: break;
    }
}

void PlanGetFaceToFace::Responder(PetSprite& pet, PlanToken& token, PetSprite& other)
{
    GoalManager* goals = pet.GetGoalManager();
    const int approach = ApproachDistance(pet);
    switch (token.stepIndex) {
    case Enter(10): {
        XTPoint<int> point;
        if (!pet.GetOnscreenIfNeeded(&point)) {
            GoToStep(pet, token, 11);
            break;
        }
        pet.ResetLocomoteVariables0();
        pet.Perception().locomotionTarget = &other;
        pet.LocomoteToPoint2(point.x, point.y);
        break;
    }
    case Enter(11):
        ShowFeelingsTowards(pet, other);
        WalkTo(pet, other, 2 * approach);
        break;
    case Enter(12): {
        const XRect me = pet.GetSpriteDrawRect1(&pet);
        const XRect play = PlayArea();
        int heading;
        if (token.parameters[2] == kSidePlacement) {
            heading = me.left > (play.left + play.right) / 2 && platform::GamePercent() == 0 ? 32 : -32;
        } else if (token.parameters[1] != 2 && play.right - me.right < approach) {
            heading = 64;
        } else if (token.parameters[1] != 2 && me.left - play.left < approach) {
            heading = -64;
        } else {
            heading = NormalizeAngleFunc(pet.GetAngleBetweenSprites2(&pet, &other) + 128);
        }
        if (std::abs(MinDiffAngle(heading, pet.GetSpriteRotation1(&pet))) < kTurnCloseEnough) {
            GoToStep(pet, token, 13);
            break;
        }
        const GoalManager::PlanRun run = goals ? goals->MarkPlanRun(token) : GoalManager::PlanRun{};
        pet.BounceToRotation1(heading);
        if (goals && goals->IsSamePlanRun(token, run)) pet.LookAtSprite1(&other);
        break;
    }
    case MakePlanStepIndex(12, eStepFailure):
        if (token.stepSeconds < kMostTurnSeconds) GoToStep(pet, token, 12);
        else if (goals) goals->PlanFailure();
        break;
    case Enter(13): {
        const RelationshipRecord relationship = pet.ReadSpriteRelationship(&other, false);
        int action = kUnknownPetAction;
        if (!relationship.known) pet.EyesSad();
        else action = relationship.attitude <= kWaryAttitude ? kWaryAction : kFriendlyAction;
        token.variables[kRetriesWord] = 0;
        pet.BeContactedBySprite4(&other, token.parameters[1], UAction(action), true);
        break;
    }
    case MakePlanStepIndex(13, eStepRun): {
        const GoalManager* theirs = other.GetGoalManager();
        const GoalToken* top = theirs ? theirs->GetGoal(0).kind != -1 ? &theirs->GetGoal(0) : nullptr : nullptr;
        if ((!top || top->plan.kind != ePlanGetFaceToFace) && ++token.variables[kRetriesWord] > kMostTicksAlone && goals)
            goals->PlanFailure();
        break;
    }
    case Enter(14): CloseWithReward(pet); break;
    default: break;
    }
}

void PlanMaltoscript::Step(PetSprite& pet, PlanToken& token)
{
    switch (token.stepIndex) {
    case Enter(0): {
        VrelSprite* partner = token.target2.get();
        if (!partner || partner == Get_EmptySprite() || !pet.IsThisAPet(partner)) {
            if (GoalManager* goals = pet.GetGoalManager()) goals->PlanFailure();
            break;
        }
        pet.PlayMaltoUAction4(UAction(token.parameters[0]), UAction(token.parameters[1]), token.parameters[2] != 0,
                              partner);
        break;
    }
    case Enter(1): CloseWithReward(pet); break;
    default: break;
    }
}
