/*
 * Runs plans that tie a pet to another pet or to something carried. Comforting uses one step
 * machine for both roles: the grown-up takes steps 0 to 3, the young pet calls it with an event
 * and takes steps 10 to 13, and each checks that the other is running the same plan. Calling the
 * partner works through the other pet's goal manager instead, giving it one goal to come and
 * another to answer. The rest hold a tug of war with a rival, or carry a sprite towards a point
 * kept in the plan variables.
 */
#include "Kovi/behaviour/plans/SocialPlans.h"

#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/behaviour/engine/Goal.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/pet/KoviInternals.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Platform/Random.h"

namespace {

using behaviorhelpers::kWatchAction;
constexpr int kSadAction = 1;
constexpr int kApproachAction = 481;
constexpr int kWatchAdultAction = 504;
using behaviorhelpers::kDropAction;

PetSprite* AsPet(PetSprite& me, VrelSprite* sprite)
{
    // The pet itself is rejected along with non-pets, so a comforting plan whose target is its own
    // owner fails at once.
    if (IsEmpty(sprite) || sprite == &me || !me.IsThisAPet(sprite)) return nullptr;
    return dynamic_cast<PetSprite*>(sprite);
}

using behaviorhelpers::RunningGoalOf;

int NearDistance(PetSprite& pet) { return pet.GetInternals().edgeMarginX; }

} // namespace

// ---- Comforting ----

void PlanComfortPet::Start(PetSprite& pet, PlanToken& token)
{
    PetSprite* partner = AsPet(pet, token.target2.get());
    if (!partner) {
        Fail(pet);
        return;
    }
    // Only zero means the young pet; any other value leaves the plan at its first step, which is
    // the grown-up's.
    if (token.parameters[0] == 0) {
        partner->PushEvent(kComfortMe, Get_EmptySprite(), &pet);
        GoToStep(pet, token, 10);
    }
}

void PlanComfortPet::Step(PetSprite& pet, PlanToken& token)
{
    PetSprite* partner = AsPet(pet, token.target2.get());
    if (!partner) {
        Fail(pet);
        return;
    }
    if (PhaseOf(token.stepIndex) == eStepRun) {
        if (pet.IsSpriteInContainer1(partner) || pet.IsSpriteBeingHeldByCursor1(partner) || partner->mExitFlag) {
            Fail(pet);
            return;
        }
        // While the young pet waits for the grown-up to answer its call, the grown-up need not comfort yet.
        const bool waitingForAnswer = token.stepIndex >= 37 && token.stepIndex <= 43;
        const GoalToken* theirs = RunningGoalOf(partner);
        // The two plans depend on each other: when one pet stops comforting, the other fails in
        // its next running phase. The exemption tests the packed step index and not StepOf, so its
        // bounds of 37 and 43 hold only for the present packing of step and phase.
        if (!waitingForAnswer && (!theirs || theirs->plan.kind != ePlanComfortPet)) {
            Fail(pet);
            return;
        }
    }
    PetPerception::Locomotion& l = pet.Perception().locomotion;
    switch (token.stepIndex) {
    case Enter(0):
    case Enter(2): pet.WaitAndWatchSprite3(partner, UAction(kWatchAction), false); break;
    case MakePlanStepIndex(0, eStepSuccess):
        // Each finished watch has about an even chance of being repeated, so the watching has no
        // fixed length and averages about two rounds.
        if (platform::GamePercent() < 50) GoToStep(pet, token, 0);
        break;
    case Enter(1):
        pet.ResetLocomoteVariables0();
        l.moreFlags[0] = false;
        l.words[1] = NearDistance(pet) / 2;
        l.distance = 32;
        pet.LocomoteToSprite1(partner);
        break;
    case MakePlanStepIndex(2, eStepSuccess):
        if (platform::GamePercent() < 50) GoToStep(pet, token, 2);
        break;
    case Enter(3):
    case Enter(13): CloseWithReward(pet); break;
    case Enter(10):
        pet.PlayUAction4(UAction(kSadAction), false, token.target1.get(), token.target2.get(), true);
        pet.EyesSad();
        break;
    case Enter(11):
        pet.PlayUAction4(UAction(kApproachAction), false, token.target1.get(), token.target2.get(), true);
        break;
    case MakePlanStepIndex(11, eStepRun):
        // The success case below replays the approach until the pet is closer than its edge
        // margin: with a margin of 100, a distance of 99 ends it and 100 does not.
        if (pet.GetDistanceToSprite1(partner) < NearDistance(pet)) {
            // The approach action may still be under way here, so the stack is reset before step
            // 12 starts the watching.
            pet.ResetStack(eResetFinish, 5);
            GoToStep(pet, token, 12);
        }
        break;
    case MakePlanStepIndex(11, eStepSuccess): GoToStep(pet, token, 11); break;
    case Enter(12): pet.WaitAndWatchSprite3(partner, UAction(kWatchAdultAction), false); break;
    case MakePlanStepIndex(12, eStepSuccess):
        if (platform::GamePercent() < 50) GoToStep(pet, token, 12);
        break;
    default: break;
    }
}

// ---- Keeping a toy ----

void PlanDefendToy::Step(PetSprite& pet, PlanToken& token)
{
    switch (token.stepIndex) {
    case Enter(0): {
        VrelSprite* rival = token.target2.get();
        // A rival that carries nothing has nothing to tug for.
        if (IsEmpty(rival) || !pet.GetWhatThisSpriteIsHolding1(rival)) {
            // This counts as a normal ending: step 1 closes the plan with a reward and not as a
            // failure.
            GoToStep(pet, token, 1);
            return;
        }
        pet.TugOfWarWithSprite1(rival);
        break;
    }
    case Enter(1): CloseWithReward(pet); break;
    default: break;
    }
}

// ---- Carrying something to the drop point ----

void PlanDropZone::Start(PetSprite& pet, PlanToken& token)
{
    if (token.parameters[0] == 1) GoToStep(pet, token, 1);
}

void PlanDropZone::Step(PetSprite& pet, PlanToken& token)
{
    VrelSprite* carried = token.target1.get();
    switch (token.stepIndex) {
    case Enter(0): {
        token.goToStep = Enter(2);
        pet.ResetLocomoteVariables0();
        PetPerception::Locomotion& l = pet.Perception().locomotion;
        // Read after the reset, so the third is taken from the value the reset leaves and not from
        // an earlier walk's setting.
        l.words[1] = l.words[0] / 3;
        l.moreFlags[0] = false;
        pet.LocomoteToPoint2(token.variables[0], token.variables[1]);
        break;
    }
    case MakePlanStepIndex(0, eStepRun):
        // Possession is tested before the clock, so a pet that has lost the sprite fails even when
        // its time is up.
        if (pet.GetSpriteHoldingSprite1(carried) != &pet) Fail(pet);
        else if (token.stepSeconds >= kMostWalkSeconds) GoToStep(pet, token, 1);
        break;
    case Enter(1):
        token.goToStep = Enter(2);
        // Checked here too because Start can jump straight to this step, past the running check of
        // step 0.
        if (!pet.AmIAttachedToSprite1(carried)) {
            Fail(pet);
            return;
        }
        pet.DropSprite2(UAction(kDropAction), nullptr);
        break;
    case Enter(2): CloseWithReward(pet); break;
    default: break;
    }
}

// ---- Calling the partner ----

PetSprite* PlanDefendMe::PartnerOf(PetSprite& pet, int petNumber)
{
    tlvector<XTSmartPtr<CharacterSprite>> others;
    pet.GetOtherPetSprites(others, -1);
    for (const XTSmartPtr<CharacterSprite>& other : others) {
        auto* candidate = dynamic_cast<PetSprite*>(other.get());
        // The list holds character sprites, so those that are not a PetSprite are passed over, as
        // are pets without a record below. If two records carry the same number, the first in the
        // list wins.
        if (!candidate || candidate == &pet) continue;
        const KoviInfo* record = candidate->GetKoviInfo();
        if (record && record->petNumber == petNumber) return candidate;
    }
    return nullptr;
}

void PlanDefendMe::Step(PetSprite& pet, PlanToken& token)
{
    // Looked up anew on every call and not stored: the result is a plain pointer, and the smart
    // pointers in the list are gone once PartnerOf returns.
    PetSprite* partner = PartnerOf(pet, token.parameters[0]);
    // Without its partner the pet has nobody to call.
    if (!partner) {
        Fail(pet);
        return;
    }
    GoalManager* theirs = partner->GetGoalManager();
    const Goal* running = partner->GetActiveGoal();
    switch (token.stepIndex) {
    case Enter(0):
    case Enter(1):
        // A partner with no active goal can be called, but one whose goal blocks the goal search
        // cannot, and the plan fails before a goal is handed over. Step 1 repeats the test because
        // the partner may have taken up something else since step 0.
        if (!theirs || (running && running->GetBlocksGoalSearch())) {
            Fail(pet);
            return;
        }
        // Step 0 sends the partner to this pet and step 1 has it play the answer, both at priority
        // 99. The calling action below is shared, so the pet calls once in each step.
        if (StepOf(token.stepIndex) == 0)
            theirs->AddGoal(GoalToken(eGoalGoToSprite, 99, &pet, Get_EmptySprite(), -1, -1, -1));
        else
            theirs->AddGoal(GoalToken(eGoalMetascript, 99, &pet, Get_EmptySprite(), kAnswerAction, 0, 0));
        pet.PlayUAction4(UAction(kCallAction), false, token.target1.get(), token.target2.get(), true);
        break;
    case Enter(2): CloseWithReward(pet); break;
    default: break;
    }
}
