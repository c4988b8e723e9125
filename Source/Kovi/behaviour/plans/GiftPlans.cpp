/*
 * Runs both sides of the exchange with one step machine: steps 0 to 8, 14 and 15 choose, fetch and
 * hand over a toy, while steps 10 to 13 wait, thank and answer. Each pet reads the partner's
 * running step and moves on when it reaches the expected range. After giving, a pet goes to step
 * 10 and waits; after answering, it may go to step 1, which swaps the roles. A list of exchanged
 * toys kept for each pet stops a toy from being chosen twice.
 */
#include "Kovi/behaviour/plans/GiftPlans.h"

#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/pet/GiftRecord.h"
#include "Kovi/pet/KoviInternals.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/toys/Sprite_Util.h"
#include "Platform/Random.h"

#include <algorithm>

namespace {

constexpr int kHeadBall = 10;
using behaviorhelpers::kWatchAction;
constexpr int kAnswerWatchAction = 27;
constexpr int kPounceTakeAction = 90;
constexpr int kDockTakeAction = 76;
using behaviorhelpers::kDropAction;
constexpr int kGiveAction = 507;
constexpr int kThankAction = 505;
constexpr int kAnswerAction = 504;
constexpr int kGiveBackChance = 49;
constexpr int kDockSetting = 74;
constexpr int kDockParam = 20;
constexpr EventName kExchangeOverEvent = EventName(21);
constexpr int kDoneStep = 18;

using behaviorhelpers::PartnerOf;

using behaviorhelpers::RunningGoalOf;

bool Given(const PetSprite& pet, const VrelSprite* toy)
{
    const auto& list = GiftRecordOf(pet).exchanged;
    return std::any_of(list.begin(), list.end(), [toy](const XTSmartPtr<VrelSprite>& s) { return s.get() == toy; });
}

// True for a sprite in a container or held by the cursor; asked of the partner as well as the toy.
bool Loose(PetSprite& pet, VrelSprite* sprite)
{
    return pet.IsSpriteInContainer1(sprite) || pet.IsSpriteBeingHeldByCursor1(sprite);
}

} // namespace

void PlanGivingGifts::Start(PetSprite& pet, PlanToken& token)
{
    PetSprite* partner = PartnerOf(pet, token);
    if (!partner) {
        Fail(pet);
        return;
    }
    GiftRecordOf(pet).exchanged.clear();
    GiftCount(token) = 0;
    Tries(token) = 0;
    FirstToy(token) = 0;
    // Used again in step 6, so the giver docks at the rotation it had before it went to fetch.
    SavedRotation(token) = pet.GetSpriteRotation1(&pet);
    pet.DetachSprites(-1, 666);
    // The starting giver leaves here; the receiver places the markers for both pets and jumps to
    // the waiting step.
    if (token.parameters[0] != 0) return;
    // Each pet's marker stands at the other's head.
    if (Sprite_Util* mine = pet.GetUtilitySprite(0))
        mine->SetDrawPoint(partner->GetBallPoint(partner->MapFromUBall(UBall(kHeadBall))));
    if (Sprite_Util* theirs = partner->GetUtilitySprite(0))
        theirs->SetDrawPoint(pet.GetBallPoint(pet.MapFromUBall(UBall(kHeadBall))));
    GoToStep(pet, token, 10);
}

void PlanGivingGifts::Step(PetSprite& pet, PlanToken& token)
{
    GoalManager* goals = pet.GetGoalManager();
    PetSprite* partner = PartnerOf(pet, token);
    if (!goals || !partner) {
        Fail(pet);
        return;
    }
    // Marked before the switch, whose calls can move or end the plan, so the check at the end can
    // tell whether this run is still going.
    const GoalManager::PlanRun run = goals->MarkPlanRun(token);
    VrelSprite* toy = token.target1.get();
    Sprite_Util* marker = pet.GetUtilitySprite(0);
    PetPerception::Locomotion& l = pet.Perception().locomotion;
    PetPerception::Docking& d = pet.Perception().docking;
    const GoalToken* theirs = RunningGoalOf(partner);
    // -1 lies below the ranges tested in steps 10 and 12, so a partner not running this plan ends
    // neither wait.
    const int theirStep = theirs && theirs->plan.kind == ePlanGivingGifts ? theirs->plan.stepIndex : -1;
    // A retry of the same toy; past the cap the next toy of the scene is tried.
    auto retry = [&](int step) {
        // Failures in steps 3, 6 and 14 share one count, which step 1 resets. The first three go
        // back to the given step; the fourth, with toy 2 chosen, makes the search begin at 3.
        if (++Tries(token) > kMostTriesPerToy) {
            FirstToy(token) = ChosenToy(token) + 1;
            GoToStep(pet, token, 1);
        } else {
            GoToStep(pet, token, step);
        }
    };

    switch (token.stepIndex) {
    case Enter(0): pet.WaitAndWatchSprite3(partner, UAction(kWatchAction), false); break;
    case Enter(1): {
        tlvector<XTSmartPtr<VrelSprite>> toys;
        pet.GetAllToys(false, nullptr, toys, true, false);
        Tries(token) = 0;
        int chosen = -1;
        // Takes the first toy not yet exchanged. An empty entry ends the search, and finding none
        // closes the plan.
        for (int i = std::max(0, FirstToy(token)); i < int(toys.GetCount()); ++i) {
            VrelSprite* candidate = toys[i].get();
            if (!candidate) break;
            if (!Given(pet, candidate)) {
                chosen = i;
                break;
            }
        }
        if (chosen < 0) {
            GoToStep(pet, token, kDoneStep);
            break;
        }
        ChosenToy(token) = chosen;
        token.target1 = toys[chosen].get();
        const XPoint at = pet.GetSpriteLocation1(&pet);
        token.variables[0] = at.x;
        token.variables[1] = at.y;
        GoToStep(pet, token, 2);
        break;
    }
    case Enter(2):
        pet.ResetLocomoteVariables0();
        l.flags[0] = true;
        l.distance = pet.GetInternals().edgeMarginX / 2;
        pet.LocomoteToSprite1(toy);
        break;
    // Pouncing takes the toy through steps 3 and 4, docking through 14 and 15; both ways meet at
    // step 5.
    case MakePlanStepIndex(2, eStepSuccess): GoToStep(pet, token, pet.CanIPounce() ? 3 : 14); break;
    case Enter(3):
        pet.ResetDockingVariables0();
        pet.PounceOnSprite1(toy);
        break;
    case MakePlanStepIndex(3, eStepFailure): retry(2); break;
    case Enter(4):
        pet.ResetPickUpVariables0();
        pet.PickUpSprite4(toy, UAction(kPounceTakeAction), nullptr, false);
        break;
    case Enter(5):
        pet.ResetLocomoteVariables0();
        l.words[1] = 32;
        l.flags[1] = false;
        pet.LocomoteToSprite1(marker);
        break;
    case Enter(6): {
        pet.ResetDockingVariables0();
        const int ball = pet.MapFromUBall(UBall(kHeadBall));
        d.balls[0] = ball;
        d.balls[1] = ball;
        d.marker = SavedRotation(token);
        d.words[0] = kDockParam;
        pet.BounceDockToSprite2(marker, -1);
        break;
    }
    case MakePlanStepIndex(6, eStepFailure): retry(5); break;
    case Enter(7): pet.DropSprite2(UAction(kDropAction), nullptr); break;
    case Enter(8):
        // Recorded for both pets, since either may choose next. A toy listed twice would upset the
        // indexing in step 13.
        if (!Given(pet, toy)) GiftRecordOf(pet).exchanged.emplace_back(toy);
        if (!Given(*partner, toy)) GiftRecordOf(*partner).exchanged.emplace_back(toy);
        ++GiftCount(token);
        pet.PlayUAction4(UAction(kGiveAction), false, toy, partner, true);
        break;
    case MakePlanStepIndex(8, eStepSuccess): GoToStep(pet, token, 10); break;
    case Enter(10): pet.WaitAndWatchSprite3(partner, UAction(kWatchAction), false); break;
    case MakePlanStepIndex(10, eStepRun):
        // The partner in steps 5 to 9 is bringing or giving its toy, so renumbering those steps
        // would break this wait.
        if (theirStep >= MakePlanStepIndex(5, eStepEnter) && theirStep < MakePlanStepIndex(10, eStepEnter)) {
            pet.ResetStack(eResetFinish, 5);
            GoToStep(pet, token, 11);
        }
        break;
    // The watch can end before the partner is ready, so it is started again.
    case MakePlanStepIndex(10, eStepSuccess): GoToStep(pet, token, 10); break;
    case Enter(11): pet.PlayUAction4(UAction(kThankAction), false, toy, partner, true); break;
    case Enter(12): pet.WaitAndWatchSprite3(partner, UAction(kAnswerWatchAction), false); break;
    case MakePlanStepIndex(12, eStepRun):
        // The partner must be past the drop in step 7 before this pet answers.
        if (theirStep > MakePlanStepIndex(7, eStepFailure)) {
            pet.ResetStack(eResetFinish, 5);
            GoToStep(pet, token, 13);
        }
        break;
    case MakePlanStepIndex(12, eStepSuccess): GoToStep(pet, token, 12); break;
    case Enter(13): pet.PlayUAction4(UAction(kAnswerAction), false, toy, partner, true); break;
    case MakePlanStepIndex(13, eStepSuccess):
        // A draw of 50 gives a toy back, 49 ends the exchange. The search restarts at place 0, so
        // toys passed over earlier get another chance.
        if (platform::GamePercent() > kGiveBackChance) {
            ++GiftCount(token);
            FirstToy(token) = 0;
            GoToStep(pet, token, 1);
            break;
        }
        goals->DeleteAllGoalsBeyondIndex(0, false);
        {
            // The count can run past the list (a pet counts the gifts it took as well): then nothing in particular.
            const auto& list = GiftRecordOf(pet).exchanged;
            // The lists grow by one with each gift, so the count can serve as the place of the
            // gift just taken: the first receiver has count 0 and reads list[0], while the first
            // giver, with one gift made, reads list[1].
            const int n = GiftCount(token);
            VrelSprite* last = n >= 0 && n < int(list.size()) ? list[n].get() : nullptr;
            pet.PushEvent(kExchangeOverEvent, IsEmpty(last) ? Get_EmptySprite() : last, Get_EmptySprite());
        }
        GoToStep(pet, token, kDoneStep);
        break;
    case Enter(14):
        pet.ResetDockingVariables0();
        d.action = kDockSetting;
        pet.BounceDockToSprite2(toy, -1);
        break;
    case MakePlanStepIndex(14, eStepFailure): retry(2); break;
    case Enter(15):
        pet.ResetPickUpVariables0();
        pet.Perception().pickUp.holdKind = token.parameters[0];
        pet.PickUpSprite4(toy, UAction(kDockTakeAction), nullptr, false);
        break;
    case MakePlanStepIndex(15, eStepSuccess): GoToStep(pet, token, 5); break;
    // Returns at once, so the checks below cannot turn the finished plan into a failure.
    case Enter(kDoneStep): CloseWithReward(pet); return;
    default: break;
    }

    if (PhaseOf(token.stepIndex) != eStepRun || !goals->IsSamePlanRun(token, run)) return;
    // The partner shut in, in the hand, on its way out or gone from the exchange ends it; so does the toy being
    // put away or taken by the hand while it is fetched or handed over.
    const bool partnerGone = Loose(pet, partner) || partner->GetIsBehindPetDoor() || partner->mExitFlag;
    // The bounds here are indexes of step and phase together, as MakePlanStepIndex makes them, not
    // step numbers. Below 4 a partner that is not yet running this plan is tolerated; later its
    // absence ends the plan, which also frees a giver still waiting after the partner has closed.
    const bool partnerLeft = token.stepIndex >= 4 && theirStep < 0;
    const bool toyGone = token.stepIndex >= 8 && token.stepIndex <= 39 && !IsEmpty(token.target1.get()) &&
                         Loose(pet, token.target1.get());
    if (partnerGone || partnerLeft || toyGone) goals->PlanFailure();
}
