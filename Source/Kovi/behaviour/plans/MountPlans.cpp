/*
 * Runs three step sequences under one plan, picked in Start by the target and the first parameter:
 * 0 to 4 for the pet that mounts, 5 to 8 for a tall object, 10 to 12 for the pet being mounted.
 * The two pets meet through their states: the mounter waits until its partner stands as contactee,
 * and the partner waits until the mounter shows the mounter state and a mounting bout. Retry
 * counts live in the token, while a successful dock is noted in the gift record. After the switch,
 * run ticks check that the target is still usable.
 */
#include "Kovi/behaviour/plans/MountPlans.h"

#include "Engine/core/XMath.h"
#include "Kovi/pet/GiftRecord.h"
#include "Kovi/pet/KoviInternals.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/toys/Sprite_Util.h"
#include "Platform/Random.h"

namespace {

constexpr int kTallEnough = 100;
constexpr EAdj kTallAdj = EAdj(8);
constexpr EventName kMountEvent = EventName(25);
constexpr int kWaitAction = 1;
constexpr int kObjectMountAction = 376;
constexpr int kContactKind = 55;
constexpr int kContactedAction = 373;
constexpr int kAnswerAction = 374;
constexpr int kDogAnswerAction = 375;
constexpr int kFootBall = 6;
constexpr int kWideCase = 200;

// Slots 0 to 3 hold the left, top, right and bottom of the area the object must stay in; they
// occupy variables 12 to 15 of the token.
int& Var(PlanToken& token, int i) { return token.variables[12 + i]; }

} // namespace

// Clears the ready mark and both retry counts before choosing a sequence, so nothing carries over
// from an earlier run. A pet target with a nonzero first parameter gets no jump and so begins at
// step 0.
void PlanMountSprite::Start(PetSprite& pet, PlanToken& token)
{
    GiftRecordOf(pet).mountReady = false;
    Waits(token) = 0;
    DockFailures(token) = 0;
    VrelSprite* target = token.target1.get();
    if (IsEmpty(target)) {
        Fail(pet);
        return;
    }
    if (!pet.IsThisAPet(target)) {
        if (target->GetAdjValue(kTallAdj) < kTallEnough) Fail(pet);
        else GoToStep(pet, token, 5);
        return;
    }
    if (token.parameters[0] == 0) GoToStep(pet, token, 10);
}

void PlanMountSprite::Step(PetSprite& pet, PlanToken& token)
{
    GoalManager* goals = pet.GetGoalManager();
    VrelSprite* target = token.target1.get();
    if (!goals || IsEmpty(target)) {
        Fail(pet);
        return;
    }
    const bool objectBranch = !pet.IsThisAPet(target);
    auto* partner = objectBranch ? nullptr : dynamic_cast<PetSprite*>(target);
    // The pet itself is refused as partner, since the steps would have it wait for its own state
    // to change.
    if (!objectBranch && (!partner || partner == &pet)) {
        Fail(pet);
        return;
    }
    // Marked before the switch because calls made there can end or replace the plan; the later
    // IsSamePlanRun tests compare against this mark before going on with the token.
    const GoalManager::PlanRun run = goals->MarkPlanRun(token);
    PetPerception::Locomotion& l = pet.Perception().locomotion;
    PetPerception::Docking& d = pet.Perception().docking;
    Sprite_Util* spot = pet.GetUtilitySprite(0);
    const int close = pet.GetInternals().edgeMarginX;

    switch (token.stepIndex) {
    // The mounter.
    case Enter(0):
        Waits(token) = 0;
        // Measured from this entry, not from the plan's start, so an approach repeated after a
        // failed dock gets its full time. One entered at second 14 still runs at 24 and fails at
        // 25, the first value more than 10 later.
        ApproachStart(token) = token.planSeconds;
        partner->PushEvent(kMountEvent, Get_EmptySprite(), &pet);
        pet.ResetLocomoteVariables0();
        // The even chance applies just to an approach begun while the plan's clock still reads 0;
        // a later repeat has the flag off.
        l.flags[0] = token.planSeconds == 0 && platform::GamePercent() < 50;
        l.rest[0] = -close;
        l.words[1] = 32;
        pet.LocomoteToSprite1(partner);
        break;
    case MakePlanStepIndex(0, eStepRun):
        if (token.planSeconds - ApproachStart(token) > kMostApproachSeconds) goals->PlanFailure();
        break;
    case Enter(1): pet.WaitAndWatchSprite3(partner, UAction(kWaitAction), false); break;
    case MakePlanStepIndex(1, eStepRun): {
        const int state = pet.GetPetCurrentState1(partner);
        // Readiness is tested before the wait limit, so a partner that stands ready on the last
        // tick is still docked with.
        if (state == eStateContactee) GoToStep(pet, token, 2);
        else if (state == eStateMounter || Waits(token) >= kMostWaits) goals->PlanFailure();
        break;
    }
    case MakePlanStepIndex(1, eStepSuccess):
        // The wait action is played again each time it completes. When the fourth one ends the
        // count is 4, and the next run tick fails the plan unless the partner is ready by then.
        ++Waits(token);
        GoToStep(pet, token, 1);
        break;
    case Enter(2):
        token.goToStep = 0;
        pet.ResetDockingVariables0();
        d.marker = 0;
        pet.BounceContactDockToSprite2(partner, UAction(eStateContactee));
        break;
    case MakePlanStepIndex(2, eStepSuccess):
        GiftRecordOf(pet).mountReady = true;
        GoToStep(pet, token, 3);
        break;
    case MakePlanStepIndex(2, eStepFailure):
        // The first two failures lead back to the walk and the third fails the plan. Step 0 clears
        // the waits but not this count, which is what ends the loop.
        if (++DockFailures(token) < kMostDockFailures) GoToStep(pet, token, 0);
        else goals->PlanFailure();
        break;
    case Enter(3):
        token.goToStep = 0;
        // Set when the dock succeeded. If the mark no longer holds, the mount is left out and the
        // plan still closes with a reward, as it also does when the mount fails.
        if (!GiftRecordOf(pet).mountReady) GoToStep(pet, token, 4);
        else pet.MountSprite1(partner);
        break;
    case MakePlanStepIndex(3, eStepSuccess):
    case MakePlanStepIndex(3, eStepFailure): GoToStep(pet, token, 4); break;
    case Enter(4): CloseWithReward(pet); return;

    // An object.
    case Enter(5): {
        const XRect r = pet.GetSpriteDrawRect1(target);
        // Fixed once, before the walk, so the walk, the dock and the action are all judged against
        // the object's first position.
        Var(token, 0) = r.left - kObjectMargin;
        Var(token, 1) = r.top - kObjectMargin;
        Var(token, 2) = r.right + kObjectMargin;
        Var(token, 3) = r.bottom + kObjectMargin;
        int x = pet.GetSpriteLocation1(target).x - 10;
        // With a wide case located at x 300, the base point 290 is spread to somewhere between 190
        // and 390.
        if (pet.IsShelfHere0() && target == static_cast<VrelSprite*>(Get_g_Case()) && r.right - r.left > kWideCase)
            x += rand2(-100, 100);
        if (!spot) {
            goals->PlanFailure();
            return;
        }
        // The utility sprite takes the object's place as the goal of the walk and the dock, so the
        // pet heads for the object's bottom edge.
        spot->SetDrawPoint(XPoint(x, r.bottom));
        pet.ResetLocomoteVariables0();
        l.angles[0] = 64;
        l.angles[1] = -64;
        l.flags[0] = platform::GamePercent() < 50;
        l.words[1] = 64;
        pet.LocomoteToSprite1(spot);
        break;
    }
    case Enter(6): {
        XTSmartPtr<CharacterSprite> other;
        if (pet.GetOtherSuitablePet(other, -1)) {
            auto* otherPet = dynamic_cast<PetSprite*>(other.get());
            GoalManager* theirs = otherPet ? otherPet->GetGoalManager() : nullptr;
            const GoalToken* top = theirs ? theirs->GetActiveGoalToken() : nullptr;
            // When the other pet's active goal is already running this kind of plan, this pet
            // skips the action and closes with its reward.
            if (top && top->kind != -1 && top->plan.kind == ePlanMountSprite) {
                GoToStep(pet, token, 8);
                break;
            }
        }
        pet.ResetDockingVariables0();
        d.balls[0] = pet.MapFromUBall(UBall(kFootBall));
        d.marker = 128;
        d.words[0] = 10;
        pet.BounceDockToSprite2(spot, -1);
        break;
    }
    case MakePlanStepIndex(6, eStepFailure):
        if (token.stepSeconds < kMostDockSeconds) GoToStep(pet, token, 6);
        else goals->PlanFailure();
        break;
    case Enter(7): pet.PlayUAction4(UAction(kObjectMountAction), true, target, token.target2.get(), true); break;
    case Enter(8): CloseWithReward(pet); return;

    // The partner being mounted.
    case Enter(10):
        pet.BeContactedBySprite4(partner, kContactKind, UAction(kContactedAction), true);
        break;
    case MakePlanStepIndex(10, eStepRun):
        // Both the state and the bout must hold before the answer begins. If the contact action
        // ends first, step 11 is skipped and the partner is still rewarded.
        if (pet.GetPetCurrentState1(partner) == eStateMounter && partner->mBouts.mounting) {
            pet.ResetStack(eResetSoft, 5);
            GoToStep(pet, token, 11);
        }
        break;
    case MakePlanStepIndex(10, eStepSuccess): GoToStep(pet, token, 12); break;
    case Enter(11): {
        const bool dog = pet.GetAdjValue(eAdjChrz) == 1;
        // The trait is mapped to a percentage between 100 and 0: at 30, a dog gives its own answer
        // on about 30 rolls in 100. Other pets don't roll at all.
        const int action =
            dog && platform::GamePercent() < pet.MapTraitToRange(3, 100, 0) ? kDogAnswerAction : kAnswerAction;
        pet.PlayUAction4(UAction(action), false, partner, token.target2.get(), true);
        // Starting the action can end this run, so the look is added just while the token still
        // belongs to it.
        if (goals->IsSamePlanRun(token, run)) pet.LookAtSprite1(partner);
        break;
    }
    case MakePlanStepIndex(11, eStepSuccess): GoToStep(pet, token, 12); break;
    case Enter(12): CloseWithReward(pet); return;
    default: break;
    }

    if (PhaseOf(token.stepIndex) != eStepRun || !goals->IsSamePlanRun(token, run)) return;
    if (partner) {
        // Applies to both pet sequences: whichever side this pet plays, it gives up when the other
        // is put away, picked up or leaving.
        if (pet.IsSpriteInContainer1(partner) || pet.IsSpriteBeingHeldByCursor1(partner) || partner->mExitFlag)
            goals->PlanFailure();
        return;
    }
    if (target != static_cast<VrelSprite*>(Get_g_Case()) && pet.IsSpriteInContainer1(target)) {
        goals->PlanFailure();
        return;
    }
    if (token.stepIndex < Enter(5)) return;
    const XRect r = pet.GetSpriteDrawRect1(target);
    const auto inside = [&](int v, int lo, int hi) { return v >= lo && v <= hi; };
    // An object spanning x 100 to 180 has the stored range 85 to 195. Shifted right by 15 its
    // right edge is at 195 and still passes; shifted by 16 it is at 196 and counts as moved.
    const bool moved = !inside(r.left, Var(token, 0), Var(token, 2)) || !inside(r.right, Var(token, 0), Var(token, 2)) ||
                       !inside(r.top, Var(token, 1), Var(token, 3)) || !inside(r.bottom, Var(token, 1), Var(token, 3));
    if (moved) {
        pet.ResetStack(eResetFinish, 5);
        goals->PlanFailure();
    }
}
