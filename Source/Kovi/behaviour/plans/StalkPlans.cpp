/*
 * Hunts a toy or a mouse, snags a toy held by the cursor and takes a toy from another sprite, each
 * as a plan of numbered steps. Step tests its targets first, then, in the run phase, whether the
 * chase still makes sense, and last switches on the step index, which joins a step number and a
 * phase. Enter cases set the pet's perception fields and give a command or jump on; run, success
 * and failure cases pick jumps. An outcome without a case here is left to SteppedPlan. What must
 * last between updates is kept in the token and the pet.
 */
#include "Kovi/behaviour/plans/StalkPlans.h"

#include "Engine/core/XMath.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/pet/KoviInternals.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/world/CursorSprite.h"
#include "Model/script/Fudger.h"
#include "Platform/Random.h"
#include "Platform/Trace.h"

namespace {

using behaviorhelpers::Draw, behaviorhelpers::CloseDistance, behaviorhelpers::At;

// Gives -1 when there is no goal manager or no active goal, so callers can compare the result with
// a goal kind without a null check.
int ActiveGoal(PetSprite& pet)
{
    GoalManager* goals = pet.GetGoalManager();
    GoalToken* active = goals ? goals->GetActiveGoalToken() : nullptr;
    return active ? active->kind : -1;
}

using shellstate::PlayArea;

} // namespace

// ---- Stalking ----

void PlanStalkAttackSprite::Start(PetSprite& pet, PlanToken& token)
{
    // Prey already attached at ball 3 is taken as caught: the plan opens at step 11, the carrying
    // walk, and passes over the stalk and the pounce.
    pet.ResetStack(eResetFinish, 5);
    VrelSprite* prey = token.target1.get();
    if (prey && pet.AmIAttachedToSprite1(prey) && pet.mAttachBall == pet.MapFromUBall(UBall(3)))
        GoToStep(pet, token, 11);
}

void PlanStalkAttackSprite::Step(PetSprite& pet, PlanToken& token)
{
    VrelSprite* prey = token.target1.get();
    // Tested in every phase, because the cases below hand the prey to the pet's commands without
    // looking at it again.
    if (IsEmpty(prey)) {
        Fail(pet);
        return;
    }
    // Only the run phase is tested here. Prey inside a container ends any step, while the play
    // steps 4 and 5 also need it still attached to the pet; step 11, for one, runs on without that
    // test.
    if (PhaseOf(token.stepIndex) == eStepRun) {
        const int step = StepOf(token.stepIndex);
        if (pet.IsSpriteInContainer1(prey) || ((step == 4 || step == 5) && !pet.AmIAttachedToSprite1(prey))) {
            Fail(pet);
            return;
        }
    }
    switch (token.stepIndex) {
    // Creep round from a corner, or stalk straight away.
    case Enter(0): {
        pet.ResetLocomoteVariables0();
        // A draw below 50 goes straight to the stalk; otherwise the pet first walks to a corner
        // chosen to avoid the prey.
        if (Draw() < 50) {
            GoToStep(pet, token, 2);
            return;
        }
        XTPoint<int> corner;
        pet.TargetACornerToAvoidSprite(prey, &corner);
        PetPerception::Locomotion& l = pet.Perception().locomotion;
        l.angles[0] = -96;
        l.angles[1] = 96;
        l.flags[0] = Draw() < 50;
        pet.LocomoteToPoint2(corner.x, corner.y);
        pet.PushUAction(97);
        // Running on into the next case tests the distance in the same update, so prey already
        // near is stalked at once.
        [[fallthrough]];
    }
    case At(0, eStepRun):
        // The container test matters on the fall-through from the enter case: the phase is then
        // still enter, and the run-phase guard above has not looked.
        if (pet.GetDistanceToSprite1(prey) < 3 * CloseDistance(pet)) GoToStep(pet, token, 2);
        else if (pet.IsSpriteInContainer1(prey)) Fail(pet);
        break;
    // No jump in this plan names step 1. Both jumps out of step 0 go to step 2 and so leave this
    // one out.
    case Enter(1): pet.PreStalkSprite1(prey); break;
    case Enter(2):
        pet.CatStalkSprite1(prey);
        pet.PushUAction(97);
        break;
    case At(2, eStepRun):
        if (token.stepSeconds >= kMostStalkSeconds) Fail(pet);
        break;
    case Enter(3):
        token.goToStep = Enter(2);
        pet.ResetDockingVariables0();
        pet.PounceOnSprite1(prey);
        break;
    // A retry needs both a biorhythm above 50 and a draw below 75, and it goes back to the stalk,
    // not straight to another pounce.
    case At(3, eStepFailure):
        // A lively pet tries again after a miss.
        if (PetSprite::GetPetBiorhythm2(&pet, PetBiorhythm(0)) > 50 && Draw() < 75) GoToStep(pet, token, 2);
        else Fail(pet);
        break;
    // Play with the catch.
    case Enter(4):
        // The tests are taken in order, each with a fresh draw. Under the eating goal a draw below
        // 80 closes the plan; failing that, a draw below 20 sends a mouse to step 9 and other prey
        // to step 5; the rest play action 153.
        if (ActiveGoal(pet) == eGoalEat && Draw() < 80) GoToStep(pet, token, 6);
        else if (Draw() < 20) GoToStep(pet, token, pet.IsThisAMouse(prey) ? 9 : 5);
        else pet.PlayUAction4(UAction(153), false, prey, token.target2.get(), true);
        break;
    case At(4, eStepSuccess):
        if (pet.IsThisAMouse(prey)) GoToStep(pet, token, 9);
        break;
    case Enter(5): pet.PlayUAction4(UAction(PickFrom3(154, 158, 157)), false, prey, token.target2.get(), true); break;
    case Enter(6): CloseWithReward(pet); break;
    case Enter(9):
        // With a mapped threshold of 70, draws of 40 and 55 lead to the pick-up of step 10, 40 and
        // 30 to the throw of step 14, and a first draw of 80 plays action 158 instead.
        if (Draw() < pet.MapTraitToRange(1, 90, 60)) GoToStep(pet, token, Draw() >= 50 ? 10 : 14);
        else pet.PlayUAction4(UAction(158), false, prey, token.target2.get(), true);
        break;
    case At(9, eStepSuccess):
        if (Draw() < 75) GoToStep(pet, token, 6);
        break;
    // Carry it off.
    case Enter(10):
        pet.ResetPickUpVariables0();
        // The same ball that Start looks at, so prey picked up here is recognised as caught if the
        // plan is started again.
        pet.Perception().pickUp.ball = pet.MapFromUBall(UBall(3));
        pet.PickUpSprite4(prey, UAction(90), nullptr, false);
        break;
    case Enter(11): {
        pet.ResetLocomoteVariables0();
        pet.Perception().locomotion.flags[1] = true;
        pet.Perception().locomotion.flags[0] = Draw() < 25;
        // Each entry draws a new point in the play area, so repeated carries wander about.
        const XRect area = PlayArea();
        pet.LocomoteToPoint2(rand2(area.left, area.right), rand2(area.top, area.bottom));
        break;
    }
    case At(11, eStepSuccess):
        // A draw below 25 skips the wait of step 12 and goes on to the second pick-up.
        if (Draw() < 25) GoToStep(pet, token, 13);
        break;
    case Enter(12): pet.WaitAndWatchSprite3(Get_g_CursorSprite(), UAction(1), false); break;
    case At(12, eStepSuccess):
        // Two draws: the first decides whether to jump at all, the second between another carry
        // (50 or more) and closing the plan.
        if (Draw() < 50) GoToStep(pet, token, Draw() >= 50 ? 11 : 6);
        break;
    case Enter(13):
        pet.ResetPickUpVariables0();
        pet.Perception().pickUp.ball = pet.MapFromUBall(UBall(20));
        pet.PickUpSprite4(prey, UAction(92), nullptr, false);
        break;
    case Enter(14): pet.ThrowSprite1(UAction(81)); break;
    case At(14, eStepSuccess): GoToStep(pet, token, 6); break;
    default: break;
    }
}

// ---- Snagging a dangled toy ----

void PlanSnagHangFromSprite::Step(PetSprite& pet, PlanToken& token)
{
    VrelSprite* toy = token.target1.get();
    if (IsEmpty(toy)) {
        Fail(pet);
        return;
    }
    // Decides two things below: a dog walks up with its own locomotion setting, and it skips the
    // stalk of step 1.
    const bool dog = pet.GetAdjValue(eAdjChrz) == 1;
    if (PhaseOf(token.stepIndex) == eStepRun) {
        const int step = StepOf(token.stepIndex);
        // The toy must stay in the cursor's hold only through steps 0 and 1. From the pounce on
        // that test is dropped, and only a container still ends the plan.
        if (pet.IsSpriteInContainer1(toy) || (step <= 1 && !pet.IsSpriteBeingHeldByCursor1(toy))) {
            Fail(pet);
            return;
        }
    }
    switch (token.stepIndex) {
    case Enter(0): {
        pet.ResetLocomoteVariables0();
        PetPerception::Locomotion& l = pet.Perception().locomotion;
        l.distance = 2 * CloseDistance(pet);
        if (dog) l.words[1] = 32;
        l.flags[0] = Draw() < 50;
        pet.LocomoteToSprite1(toy);
        break;
    }
    case Enter(1):
        if (dog) GoToStep(pet, token, 2);
        else pet.CatStalkSprite1(toy);
        break;
    case Enter(2):
        token.goToStep = Enter(0);
        pet.SnagPounceOnSprite1(toy);
        break;
    case Enter(3): CloseWithReward(pet); break;
    default: break;
    }
}

// ---- Stealing a toy ----

namespace {
// A reference into the token, so counting through it changes the stored count.
int& Docks(PlanToken& token) { return token.variables[0]; }
} // namespace

void PlanStealToy::Start(PetSprite& pet, PlanToken& token)
{
    // Cleared only here, so the count adds up over the loop from step 5 back to step 2.
    Docks(token) = 0;
    GoToStep(pet, token, 2);
}

void PlanStealToy::Step(PetSprite& pet, PlanToken& token)
{
    VrelSprite* toy = token.target1.get();
    VrelSprite* holder = token.target2.get();
    // The toy or its holder gone: nothing to take.
    if (IsEmpty(toy) || IsEmpty(holder)) {
        Fail(pet);
        return;
    }
    if (PhaseOf(token.stepIndex) == eStepRun && pet.IsSpriteInContainer1(toy)) {
        Fail(pet);
        return;
    }
    switch (token.stepIndex) {
    case Enter(2):
        pet.ResetLocomoteVariables0();
        pet.GetFudger(kFudgerRotation).SetFudgerNow(100);
        pet.Perception().dockBall = pet.MapFromUBall(UBall(23));
        pet.Perception().locomotion.words[1] = 64;
        pet.LocomoteToSprite1(toy);
        break;
    case At(2, eStepRun):
        // Reaching the toy while the walk still runs leads to the blended dock of step 3; a walk
        // that ends by itself goes to the bounce dock of step 5.
        if (pet.IsLocomotionTargetReached(toy)) GoToStep(pet, token, 3);
        break;
    case At(2, eStepSuccess): GoToStep(pet, token, 5); break;
    case Enter(3):
        token.goToStep = Enter(2);
        pet.ResetDockingVariables0();
        pet.Perception().docking.balls[0] = pet.MapFromUBall(UBall(23));
        pet.BlendDockToSprite1(toy);
        break;
    case At(3, eStepSuccess): GoToStep(pet, token, 6); break;
    // A failed blended dock is not counted; it only passes the pet on to the other way of docking.
    case At(3, eStepFailure): GoToStep(pet, token, 5); break;
    case Enter(5): {
        token.goToStep = Enter(2);
        pet.ResetDockingVariables0();
        PetPerception::Docking& d = pet.Perception().docking;
        d.balls[0] = pet.MapFromUBall(UBall(23));
        d.balls[1] = -1;
        pet.BounceDockToSpriteHeldBySprite2(toy, holder);
        break;
    }
    // Failures one to four send the pet back to walk up again; the fifth brings the count to 5 and
    // ends the plan.
    case At(5, eStepFailure):
        // A holder that keeps slipping away would be chased for ever.
        if (++Docks(token) >= kMostDocks) {
            platform::Trace(platform::kTraceBehaviour, "pet %d: toy theft given up after %d docks",
                            int(pet.GetSessionID()), kMostDocks);
            Fail(pet);
        } else {
            GoToStep(pet, token, 2);
        }
        break;
    case Enter(6):
        token.goToStep = Enter(7);
        pet.StealToyFromSprite1(holder);
        break;
    case Enter(7): CloseWithReward(pet); break;
    default: break;
    }
}
