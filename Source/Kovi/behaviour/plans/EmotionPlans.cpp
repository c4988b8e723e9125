/*
 * Plays out a feeling towards a target, and stages a show between two pets around a toy.
 * PlanEmotional turns the pet if needed, plays the action from parameter 0 and may leave a
 * follow-up goal in the active goal's parameters. PlanFierceInfant runs on both pets at once: the
 * initiator takes steps 0 to 8, the partner steps 13 and 14, and both meet at step 9 for the
 * paired action. Neither pet writes to the other's plan; each watches the other's running goal to
 * know when to go on or give up.
 */
#include "Kovi/behaviour/plans/EmotionPlans.h"

#include "Engine/core/XMath.h"
#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Model/script/Fudger.h"
#include "Kovi/pet/KoviInternals.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/toys/Sprite_Util.h"
#include "Kovi/world/CursorSprite.h"
#include "Platform/Random.h"

#include <cstdlib>

namespace {

// In units where 128 is half a turn, so about 35 degrees.
constexpr int kTurnTolerance = 25;
// These goal numbers are stored in the active goal's parameter 0 as what should follow the
// feeling.
constexpr int kBuryGoal = 9;
constexpr int kShameGoal = 8;
constexpr int kCatFightGoal = 11;
constexpr int kWrestleGoal = 106;
constexpr int kCatFightChance = 80;
constexpr int kCatFightMood = 21;
constexpr int kShameChance = 75;

constexpr int kWatchPartnerAction = 489;
constexpr int kFierceAction = 465;
constexpr int kStrutAction = 86;
constexpr int kPounceShowAction = 510;
constexpr int kSharedFirst = 351;
constexpr int kSharedSecond = 352;
constexpr int kPartnerWaitAction = 432;
constexpr int kToyDockBall = 24;
constexpr int kPartnerDockBall = 16;
constexpr int kPartnerApproachBall = 17;
// Reached from step 8 by the initiator and from step 14 by the partner.
constexpr int kSharedStep = 9;

using behaviorhelpers::PartnerOf;

using behaviorhelpers::RunningGoalOf;

} // namespace

// ---- Showing a feeling ----

void PlanEmotional::Start(PetSprite& pet, PlanToken& token)
{
    TurnTries(token) = 0;
    // Values other than 0 and 1 leave the eyes alone. An unset parameter of 0 therefore means sad
    // eyes.
    if (token.parameters[2] == 1) pet.EyesMean();
    else if (token.parameters[2] == 0) pet.EyesSad();
}

void PlanEmotional::Step(PetSprite& pet, PlanToken& token)
{
    GoalManager* goals = pet.GetGoalManager();
    if (!goals) return;
    VrelSprite* about = token.target1.get();
    const bool none = IsEmpty(about);
    switch (token.stepIndex) {
    case Enter(0): {
        // With nothing to feel about, the pet turns to a heading close to 0 instead of towards a
        // target.
        const int heading =
            none ? rand2(-10, 10) : NormalizeAngleFunc(pet.GetAngleBetweenSprites2(&pet, about) + 128);
        // Heading 40 with rotation 20 differs by 20, so no turn is made; a difference of 25 is
        // turned. Parameter 1 of 0 skips the turn in any case.
        if (std::abs(heading - pet.GetSpriteRotation1(&pet)) < kTurnTolerance || token.parameters[1] == 0) {
            GoToStep(pet, token, 1);
            break;
        }
        // Marked before the turn, because that call can end or replace this plan; the look is
        // given only if the same run goes on.
        const GoalManager::PlanRun run = goals->MarkPlanRun(token);
        pet.BounceToRotation1(heading);
        if (!none && goals->IsSamePlanRun(token, run)) pet.LookAtSprite1(about);
        break;
    }
    case MakePlanStepIndex(0, eStepFailure):
        // A retry within the same tick gains no time: the tries are counted as well as the seconds.
        if (token.stepSeconds < kMostTurnSeconds && ++TurnTries(token) <= kMostTurnTries) GoToStep(pet, token, 0);
        else goals->PlanFailure();
        break;
    case Enter(1): {
        const int action = token.parameters[0];
        GoalToken* active = goals->GetActiveGoalToken();
        const bool aboutPet = !none && pet.IsThisAPet(about);
        if (action == kAngryAction && active) {
            if (!aboutPet) {
                // Trait 1 sets the chance, from 80 at one end of its range to 10 at the other.
                // Only a pet whose eAdjChrz is 1 gets the bury goal, and not when the anger is at
                // the user's hand.
                const int c = pet.MapTraitToRange(1, 80, 10);
                if (platform::GamePercent() < c && pet.GetAdjValue(eAdjChrz) == 1 && about != Get_g_CursorSprite())
                    active->parameters[0] = kBuryGoal;
            } else {
                // Wrestling is the rule. A cat fight needs eAdjChrz of 0 in both pets, a draw
                // below 80 and a value of at least 21 in the other pet: 20 still gives wrestling.
                int followUp = kWrestleGoal;
                if (pet.GetAdjValue(eAdjChrz) == 0 && about->GetAdjValue(eAdjChrz) == 0 &&
                    platform::GamePercent() < kCatFightChance)
                    followUp = PetSprite::GetPetBiorhythm2(about, PetBiorhythm(8)) >= kCatFightMood ? kCatFightGoal : kWrestleGoal;
                active->parameters[0] = followUp;
                active->parameters[1] = 1;
            }
        } else if (action == kShameAction && active && !aboutPet && platform::GamePercent() < kShameChance) {
            // Shame before another pet leaves no follow-up.
            active->parameters[0] = kShameGoal;
        }
        pet.PlayUAction4(UAction(action), false, about, token.target2.get(), true);
        break;
    }
    case Enter(2): CloseWithReward(pet); return;
    default: break;
    }
}

// ---- The fierce infant ----

void PlanFierceInfant::Start(PetSprite& pet, PlanToken& token)
{
    PetSprite* partner = PartnerOf(pet, token);
    if (!partner) {
        Fail(pet);
        return;
    }
    // Parameter 0 of 1 makes this pet the initiator. Any other value is the partner's role, which
    // skips to step 13 and asks nobody to join.
    if (token.parameters[0] != 1) {
        GoToStep(pet, token, 13);
        return;
    }
    // The partner is drawn in with a goal of its own that runs this plan in the other role.
    GoalManager* goals = pet.GetGoalManager();
    const GoalToken* active = goals ? goals->GetActiveGoalToken() : nullptr;
    // The partner's goal gets the same priority as this one, or 98 without an active goal. Nothing
    // here assumes that it is taken up: step 0 waits to see the partner running the plan, and
    // gives up after kMostWaitSeconds.
    if (GoalManager* theirs = partner->GetGoalManager())
        theirs->AddGoal(GoalToken(eGoalFierceInfant, active ? active->priority : 98, &pet, &pet, 0, 0, 0));
}

void PlanFierceInfant::Step(PetSprite& pet, PlanToken& token)
{
    GoalManager* goals = pet.GetGoalManager();
    PetSprite* partner = PartnerOf(pet, token);
    if (!goals || !partner) {
        Fail(pet);
        return;
    }
    // Taken before the switch, as a step may end this plan; the checks at the bottom compare
    // against it.
    const GoalManager::PlanRun run = goals->MarkPlanRun(token);
    VrelSprite* toy = token.target1.get();
    const GoalToken* theirs = RunningGoalOf(partner);
    const bool theyPlay = theirs && theirs->plan.kind == ePlanFierceInfant;
    PetPerception::Locomotion& l = pet.Perception().locomotion;
    PetPerception::Docking& d = pet.Perception().docking;
    Sprite_Util* spot = pet.GetUtilitySprite(0);
    const int close = pet.GetInternals().edgeMarginX;

    switch (token.stepIndex) {
    case Enter(0): pet.WaitAndWatchSprite3(partner, UAction(kWatchPartnerAction), false); break;
    case MakePlanStepIndex(0, eStepRun):
        if (theyPlay) GoToStep(pet, token, 1);
        else if (token.stepSeconds >= kMostWaitSeconds) goals->PlanFailure();
        break;
    case MakePlanStepIndex(0, eStepSuccess): GoToStep(pet, token, 0); break;
    case Enter(1):
        pet.ResetLocomoteVariables0();
        l.flags[1] = false;
        l.distance = close;
        l.words[1] = 32;
        l.words[3] = 4;
        pet.LocomoteToSprite1(toy);
        break;
    case Enter(2): {
        pet.ResetDockingVariables0();
        pet.GetFudger(kFudgerRotation).SetFudgerNow(100);
        if (!spot) {
            GoToStep(pet, token, 3);
            break;
        }
        // The pet docks at a helper sprite set on the toy's position, so the dock point stays put
        // if the toy moves. Without a helper the dock is skipped.
        spot->SetDrawPoint(pet.GetSpriteLocation1(toy));
        d.balls[0] = pet.MapFromUBall(UBall(kToyDockBall));
        const int heading = NormalizeAngleFunc(pet.GetAngleBetweenSprites2(&pet, toy) + 128);
        // Within the tolerance the marker stays as the reset left it, and no turn is asked for.
        if (std::abs(heading - pet.GetSpriteRotation1(&pet)) > kTurnTolerance) d.marker = heading;
        pet.BounceDockToSprite2(spot, -1);
        break;
    }
    case MakePlanStepIndex(2, eStepFailure): GoToStep(pet, token, 1); break;
    case Enter(3):
        pet.EyesWideOpen();
        pet.PlayUAction4(UAction(kFierceAction), false, toy, partner, true);
        break;
    case Enter(4):
        pet.EyesMean();
        pet.PlayUAction4(UAction(kFierceAction), false, toy, partner, true);
        break;
    // Steps with nothing of their own go straight on, or the pair would stall waiting for them.
    case Enter(5): GoToStep(pet, token, 6); break;
    case Enter(6):
        pet.LookForward();
        pet.PlayUAction4(UAction(kStrutAction), false, toy, Get_EmptySprite(), true);
        break;
    case Enter(7): pet.PlayUAction4(UAction(kPounceShowAction), false, toy, partner, true); break;
    case Enter(8): {
        pet.ResetDockingVariables0();
        XPoint at = partner->GetBallPoint(partner->MapFromUBall(UBall(kPartnerDockBall)));
        // The pet goes to one side of the partner, chosen by the way it faces. With the ball at x
        // = 200, rotation -30 or 0 gives 185 with marker -40, and rotation 1 gives 215 with marker
        // 40.
        if (pet.GetSpriteRotation1(partner) < 1) {
            d.marker = -40;
            at.x -= 15;
        } else {
            d.marker = 40;
            at.x += 15;
        }
        if (!spot) {
            GoToStep(pet, token, kSharedStep);
            break;
        }
        spot->SetDrawPoint(at);
        pet.BounceDockToSprite2(spot, -1);
        break;
    }
    case Enter(kSharedStep):
        pet.PlayMaltoUAction4(UAction(kSharedFirst), UAction(kSharedSecond), false, partner);
        break;
    case Enter(10): GoToStep(pet, token, 11); break;
    case Enter(11): GoToStep(pet, token, 12); break;
    case Enter(12): CloseWithReward(pet); return;
    case Enter(13):
        pet.EyesNormal();
        pet.ResetLocomoteVariables0();
        l.flags[1] = true;
        // Half the initiator's distance, rounded down: 25 gives 12.
        l.distance = close / 2;
        l.ball = partner->MapFromUBall(UBall(kPartnerApproachBall));
        l.words[1] = 32;
        pet.LocomoteToSprite1(partner);
        break;
    case Enter(14): pet.PlayUAction4(UAction(kPartnerWaitAction), false, toy, partner, true); break;
    case MakePlanStepIndex(14, eStepRun):
        // Waits until the initiator's step index has passed 35, then cuts the waiting action short
        // to join the paired one.
        if (theyPlay && theirs->plan.stepIndex > 35) {
            pet.ResetStack(eResetFinish, 5);
            GoToStep(pet, token, kSharedStep);
        }
        break;
    // The wait ran out first, so the pet walks up again, which also follows a partner that has
    // moved.
    case MakePlanStepIndex(14, eStepSuccess): GoToStep(pet, token, 13); break;
    default: break;
    }

    // A step change in the switch above leaves the run phase, and then these checks wait for a
    // later call. They also must not fail a plan that has since taken this one's place.
    if (PhaseOf(token.stepIndex) != eStepRun || !goals->IsSamePlanRun(token, run)) return;
    // The initiator waits at step 0 for its partner to join; from then on both must stay in the scene.
    const bool waiting = token.parameters[0] == 1 && token.stepIndex < Enter(1);
    // The toy counts only if there is one. A partner picked up by the user, leaving, or no longer
    // running this plan ends it for this pet too.
    if ((!IsEmpty(toy) && pet.IsSpriteInContainer1(toy)) || pet.IsSpriteBeingHeldByCursor1(partner) ||
        partner->mExitFlag || (!waiting && !theyPlay))
        goals->PlanFailure();
}
