/*
 * Runs four play plans as numbered steps: fetch, picking a sprite up, playing with a held one, and
 * nudging a toy along. Each Step call re-reads its targets from the token, checks that the play
 * can still go on, then switches on the step and its phase. Entering a step starts one walk, dock,
 * pick-up or action; the run, success and failure phases watch it and choose the next step.
 * Counters, flags and remembered points live in the token, under slots whose meaning differs from
 * plan to plan. Walk, dock and pick-up settings go into the pet's perception, after the matching
 * reset and before the call that uses them.
 */
#include "Kovi/behaviour/plans/PlayPlans.h"

#include "Engine/core/XMath.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/behaviour/plans/MissedPounces.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/pet/KoviInternals.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/toys/Sprite_Util.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/CursorSprite.h"
#include "Kovi/world/Oberon.h"
#include "Platform/Random.h"
#include "Platform/Trace.h"

#include <cstdlib>

namespace {

using behaviorhelpers::IsCursor, behaviorhelpers::Adj, behaviorhelpers::Draw, behaviorhelpers::IsCat,
      behaviorhelpers::CloseDistance, behaviorhelpers::At;

void SoftReset(PetSprite& pet) { pet.ResetStack(eResetSoft, 5); }

// Takes a full step index, phase included, where GoToStep takes only a step number. Keep-away uses
// it to run the success code of step 11 while that step is still running.
void GoToPhase(PetSprite& pet, PlanToken& token, PlanStepIndex index)
{
    if (GoalManager* goals = pet.GetGoalManager()) goals->SetupGoToStep(token, index);
}

// The approach settings a plan gives the walk before it starts. Those our walk reads have their fields; the rest
// are kept in the walk's spare words for the walk to read.
namespace approach {
// These setters belong between ResetLocomoteVariables0 and the Locomote call. The exception is the
// fetch chase, which changes the style and limit of a walk already under way.
void Distance(PetSprite& pet, int d) { pet.Perception().locomotion.distance = d; }
void Style(PetSprite& pet, int style) { pet.Perception().locomotion.mode = style; }
void SpeedLimit(PetSprite& pet, int limit) { pet.Perception().locomotion.distanceLimit = limit; }
void Angles(PetSprite& pet, int low, int high)
{
    pet.Perception().locomotion.angles[0] = low;
    pet.Perception().locomotion.angles[1] = high;
}
void HeadTracking(PetSprite& pet, bool on) { pet.Perception().locomotion.flags[0] = on; }
// Written in two places, the locomotion flag and the walk's own field, which must stay in
// agreement.
void Hurry(PetSprite& pet, bool on)
{
    pet.Perception().locomotion.flags[1] = on;
    pet.mWalk.hurry = on;
}
void Gait(PetSprite& pet, int gait) { pet.Perception().locomotion.words[0] = gait; }
void Slack(PetSprite& pet, int slack) { pet.Perception().locomotion.words[1] = slack; }
void Pounce(PetSprite& pet, bool on) { pet.Perception().locomotion.moreFlags[0] = on; }
void Direct(PetSprite& pet, bool on) { pet.Perception().locomotion.moreFlags[1] = on; }
void AvoidOthers(PetSprite& pet, bool on) { pet.Perception().locomotion.moreFlags[2] = on; }
void Chase(PetSprite& pet, bool on) { pet.Perception().locomotion.moreFlags[3] = on; }
void AvoidMode(PetSprite& pet, int mode) { pet.Perception().locomotion.words[2] = mode; }
// -1: no dock chosen by the walk yet.
int DockChoice(PetSprite& pet) { return pet.Perception().locomotion.marker; }
} // namespace approach

bool Holding(PetSprite& pet, VrelSprite* sprite) { return sprite && pet.AmIAttachedToSprite1(sprite); }
// Stricter than Holding: the sprite must be the control sprite and sit at the given ball. The ball
// number is mapped to this pet's own ball before the comparison.
bool HoldingAtBall(PetSprite& pet, VrelSprite* sprite, int ball)
{
    return sprite && pet.GetControlSprite() == sprite && pet.mAttachBall == pet.MapFromUBall(UBall(ball));
}

// Asked only after a successful dock, hand-over or catch, so this way out never cuts an action
// short. No draw is made until the plan has run long enough; after that the limit lies between 3
// and 8, set by trait 2.
bool EndsNow(PetSprite& pet, const PlanToken& token)
{
    return token.planSeconds > PlanPlayFetch::kSecondsBeforeItMayEnd && Draw() < pet.MapTraitToRange(2, 3, 8);
}

// A missing sprite gives a default point, so callers need no null test of their own.
XPoint Where(VrelSprite* sprite) { return sprite ? sprite->GetDrawPoint() : XPoint(); }

// The jump at a shelf faces the shelf (turned from the room).
constexpr int kShelfDockSlack = 128;
// The dock that brings the nose down to a toy to take it.
constexpr int kToyDockAction = 74;
// Fills two neighbouring slots: kToyAt = 1 takes 1 and 2, kPartnerAt = 3 takes 3 and 4. A new
// remembered point must start at least two slots away from these or it overwrites one of them.
void Remember(PlanToken& token, int slot, XPoint at)
{
    token.variables[slot] = at.x;
    token.variables[slot + 1] = at.y;
}
XPoint Remembered(const PlanToken& token, int slot) { return XPoint(token.variables[slot], token.variables[slot + 1]); }

// The running plan of another pet.
int RunningPlanOf(VrelSprite* sprite)
{
    // The cast also copes with null, and each missing link falls through to -1, so a holder that
    // is no pet or has no active goal counts as playing nothing.
    auto* other = dynamic_cast<PetSprite*>(sprite);
    GoalManager* goals = other ? other->GetGoalManager() : nullptr;
    GoalToken* active = goals ? goals->GetActiveGoalToken() : nullptr;
    return active ? active->plan.kind : -1;
}

// ---- Fetch ----
constexpr int kToyAt = 1, kPartnerAt = 3;
// Rolled once in Start and cleared when the pet gives up teasing in step 11; steps 5 and 6 read it
// to choose between teasing and handing over.
bool& KeepAwayFlag(PlanToken& token) { return token.flags[0]; }
// Counts the waits finished in step 7 since the last ordinary hand-over or empty-mouthed return.
int& ExchangeCount(PlanToken& token) { return token.values[0]; }
int& MissedPounces(PlanToken& token) { return token.values[1]; }

int BegAction(PetSprite& pet) { return pet.GetIsAdult() ? 466 : 467; }

// A pet partner hears that the exchange is over.
void TellPartner(VrelSprite* partner)
{
    // A cursor partner fails the cast, so nothing is sent to it.
    if (auto* other = dynamic_cast<PetSprite*>(partner)) other->PushEvent(EventName(24), Get_EmptySprite(), nullptr);
}

} // namespace

// A partner who already holds the toy is approached and begged from; otherwise the plan jumps
// straight to the chase in step 3. The counters and the keep-away roll are set before that jump
// because the later steps read them.
void PlanPlayFetch::Start(PetSprite& pet, PlanToken& token)
{
    VrelSprite* toy = token.target1.get();
    if (IsEmpty(toy) || Adj(toy, 8) == 100) {
        Fail(pet);
        return;
    }
    ExchangeCount(token) = 0;
    MissedPounces(token) = 0;
    KeepAwayFlag(token) = Draw() < 20 && !IsCat(pet);
    pet.LookAtSprite1(toy);
    if (!pet.IsSpriteBeingHeldBySprite2(toy, token.target2.get())) GoToStep(pet, token, 3);
}

// Steps 0 to 2 beg from the partner, 3 and 4 chase and dock, 5 to 7 return the toy and wait, 8 to
// 11 are keep-away. Steps 12 and 13 pounce and grab, 14 to 17 get ahead of a rolling toy and catch
// it, 18 ends with the reward, 19 and 20 are the pick-up for pets that cannot pounce. Step 0 is
// also the common way back after a failure.
void PlanPlayFetch::Step(PetSprite& pet, PlanToken& token)
{
    VrelSprite* toy = token.target1.get();
    VrelSprite* partner = token.target2.get();
    // The toy or the partner gone (a pet put away, a toy deleted): nothing to play with.
    if (IsEmpty(toy) || !partner) {
        Fail(pet);
        return;
    }
    const int close = CloseDistance(pet);
    const bool partnerHolds = pet.IsSpriteBeingHeldBySprite2(toy, partner);
    if (PhaseOf(token.stepIndex) == eStepRun && pet.IsSpriteInContainer1(toy)) {
        Fail(pet);
        return;
    }
    switch (token.stepIndex) {
    // Go up to the partner who holds the toy.
    case Enter(0):
        // Many failures lead back here, so the pet may arrive with the toy already in its mouth;
        // then it goes straight to bringing it back.
        if (Holding(pet, toy)) {
            GoToStep(pet, token, 5);
            break;
        }
        pet.ResetLocomoteVariables0();
        // Stops twice the close distance away, leaving more room than the return in step 5, which
        // comes up to one close distance.
        approach::Distance(pet, 2 * close);
        pet.LocomoteToSprite1(toy);
        pet.PushUAction(93);
        break;
    case At(0, eStepRun):
        if (!partnerHolds) {
            SoftReset(pet);
            GoToStep(pet, token, 3);
        }
        break;
    // Beg for the throw.
    case Enter(1):
        pet.LookAtSprite1(toy);
        pet.PlayUAction4(UAction(BegAction(pet)), true, toy, partner, true);
        break;
    case At(1, eStepRun):
        // Reach is tested before the hold. A toy thrown out of reach therefore goes through step 0
        // first, whose run phase sees that the partner has let go and starts the chase.
        if (!pet.IsLocomotionTargetReached(toy)) {
            GoToStep(pet, token, 0);
        } else if (!partnerHolds) {
            SoftReset(pet);
            GoToStep(pet, token, 3);
        } else if (!IsCat(pet) && pet.GetSpriteSpeed1(toy) > 100) {
            // The partner still holds the toy while it moves faster than 100, so it is being swung
            // rather than thrown. A dog answers with step 2; a cat goes on begging.
            SoftReset(pet);
            GoToStep(pet, token, 2);
        }
        break;
    case At(1, eStepSuccess):
        // A pet partner hears of each finished round of begging, and the begging repeats for as
        // long as the partner keeps the toy.
        TellPartner(partner);
        if (partnerHolds) {
            SoftReset(pet);
            GoToStep(pet, token, 1);
        }
        break;
    case Enter(2): pet.PushDogAction(324); break;
    case At(2, eStepRun):
        if (!partnerHolds) {
            SoftReset(pet);
            GoToStep(pet, token, 3);
        }
        break;
    case At(2, eStepSuccess):
        SoftReset(pet);
        GoToStep(pet, token, 0);
        break;
    // Chase the toy.
    case Enter(3):
        if (Holding(pet, toy)) {
            GoToStep(pet, token, 5);
            break;
        }
        // A moving toy with adjective 34 at 50 or more is not run after but headed off in step 14.
        // That step returns here once the speed drops below 1, when this test no longer diverts
        // the pet.
        if (Adj(toy, 34) > 49 && pet.GetSpriteSpeed1(toy) > 0) {
            GoToStep(pet, token, 14);
            break;
        }
        pet.ResetLocomoteVariables0();
        approach::Chase(pet, true);
        approach::SpeedLimit(pet, -1);
        if (pet.CanIPounce()) approach::Style(pet, 2);
        pet.LocomoteToSprite1(toy);
        break;
    case At(3, eStepRun):
        // The dock the walk has chosen comes first, because step 4 uses that very value as its
        // dock action.
        if (approach::DockChoice(pet) != -1) {
            GoToStep(pet, token, 4);
        } else if (partnerHolds) {
            GoToStep(pet, token, 0);
        } else if (pet.IsSpriteBeingHeldByAPetOrMouse1(toy) || pet.IsSpriteBeingHeldByCursor1(toy)) {
            // Somebody other than the partner has it. The pet goes to the partner anyway, and on
            // arrival step 5 finds its mouth empty and moves on to waiting.
            SoftReset(pet);
            GoToStep(pet, token, 5);
        } else if (pet.GetSpriteSpeed1(toy) < 5) {
            // The toy has all but stopped, so the walk under way drops the chase settings (limit
            // -1, and style 2 for a pet that can pounce).
            approach::Style(pet, 0);
            approach::SpeedLimit(pet, 5);
        }
        break;
    // Step 12 pounces and then grabs; step 19 docks first and picks up in step 20.
    case At(3, eStepSuccess): GoToStep(pet, token, pet.CanIPounce() ? 12 : 19); break;
    // Dock at the toy the walk chose a dock for.
    case Enter(4):
        token.goToStep = Enter(0);
        pet.ResetDockingVariables0();
        // The jump dock aims at the target point: the chase left the point where it will meet the toy as its
        // destination, and an earlier dock's point may lie anywhere.
        pet.Perception().ledges.targetPoint = pet.GetLocomoteDestination();
        pet.SkidorJumpDockToSprite2(toy, UAction(approach::DockChoice(pet)));
        break;
    case At(4, eStepRun):
        if (partnerHolds) GoToStep(pet, token, 0);
        break;
    case At(4, eStepSuccess):
        if (EndsNow(pet, token)) CloseWithReward(pet);
        break;
    case At(4, eStepFailure):
        SoftReset(pet);
        GoToStep(pet, token, 0);
        break;
    // Bring the toy back.
    case Enter(5):
        pet.ResetLocomoteVariables0();
        approach::Distance(pet, close);
        approach::Hurry(pet, true);
        approach::Slack(pet, 64);
        pet.LocomoteToSprite1(partner);
        pet.PushUAction(93);
        break;
    case At(5, eStepSuccess):
        // The toy may have been lost on the way or never been held. The pet then waits for a throw
        // with a fresh count, instead of handing over nothing.
        if (!Holding(pet, toy)) {
            ExchangeCount(token) = 0;
            SoftReset(pet);
            GoToStep(pet, token, 7);
        } else if (KeepAwayFlag(token) && Draw() < 50) {
            GoToStep(pet, token, 8);
        }
        break;
    // Hand it over: dropped at the hand, thrown to a pet.
    case Enter(6):
        if (!Holding(pet, toy)) {
            GoToStep(pet, token, 7);
            break;
        }
        if (IsCursor(partner)) pet.DropSprite2(UAction(78), nullptr);
        else pet.ThrowSprite1(UAction(80));
        break;
    case At(6, eStepSuccess):
        if (EndsNow(pet, token)) {
            CloseWithReward(pet);
        } else if (KeepAwayFlag(token)) {
            // Step 8 measures movement of the toy and the partner from these two points, so both
            // are stored before the jump.
            Remember(token, kToyAt, Where(toy));
            Remember(token, kPartnerAt, Where(partner));
            GoToStep(pet, token, 8);
        } else {
            ExchangeCount(token) = 0;
        }
        break;
    // Wait for the next throw.
    case Enter(7): {
        // Each round of waiting takes a new starting point, and a toy further than the close
        // distance from it counts as moved.
        Remember(token, kToyAt, Where(toy));
        const int beg = BegAction(pet);
        if (Draw() < 20) pet.PlayUAction4(UAction(beg), false, toy, partner, true);
        else pet.PlayUAction4(UAction(PickFrom2(beg, 3)), true, toy, partner, true);
        break;
    }
    case At(7, eStepRun): {
        if (partnerHolds) {
            SoftReset(pet);
            GoToStep(pet, token, 0);
            break;
        }
        // Nothing is decided until the toy has moved. Then a free toy is chased, a holder that is
        // no pet ends the plan, and so does a pet running another plan. A pet playing fetch itself
        // is simply waited for.
        if (CharacterSprite::GetRoundedDistance(Where(toy), Remembered(token, kToyAt)) <= close) break;
        VrelSprite* holder = pet.GetSpriteHoldingSprite1(toy);
        if (!holder) {
            GoToStep(pet, token, 3);
        } else if (!pet.IsThisAPet(holder)) {
            Fail(pet);
        } else if (RunningPlanOf(holder) != ePlanPlayFetch) {
            // Another pet took the toy and is not playing fetch with it.
            Fail(pet);
        }
        break;
    }
    case At(7, eStepSuccess):
        TellPartner(partner);
        // The count rises before it is tested: the first finished wait makes it 1 and always leads
        // to another, the second makes it 2 and may end the game. The limit for the draw lies
        // between 25 and 75, set by trait 2.
        if (++ExchangeCount(token) > 1 && Draw() < pet.MapTraitToRange(2, 25, 75)) GoToStep(pet, token, 18);
        else GoToStep(pet, token, 7);
        break;
    // Keep-away: tease with the toy.
    case Enter(8): pet.PlayDogAction4(329, true, toy, partner); break;
    case At(8, eStepRun): {
        // Movement of the toy matters only while the pet is not holding it, since a held toy moves
        // with the pet.
        const bool toyMoved = CharacterSprite::GetRoundedDistance(Where(toy), Remembered(token, kToyAt)) > close;
        if (partnerHolds || (!Holding(pet, toy) && toyMoved)) {
            SoftReset(pet);
            GoToStep(pet, token, 0);
            break;
        }
        const bool partnerMoved =
            CharacterSprite::GetRoundedDistance(Where(partner), Remembered(token, kPartnerAt)) > close;
        // The partner must both have moved and be within 200, which reads as coming for the toy.
        // The pet runs off with it, or picks it up first in step 9 if it is lying free.
        if (partnerMoved && pet.GetDistanceToSprite1(partner) < 200) {
            if (Holding(pet, toy)) {
                GoToStep(pet, token, 10);
            } else {
                SoftReset(pet);
                GoToStep(pet, token, 9);
            }
        } else if (Draw() < 5) {
            // Drawn on each pass through the run phase, so even a low limit ends the teasing after
            // a while.
            GoToStep(pet, token, 18);
        }
        break;
    }
    case Enter(9):
        pet.ResetPickUpVariables0();
        pet.PickUpSprite4(toy, UAction(76), nullptr, false);
        break;
    case At(9, eStepFailure): GoToStep(pet, token, 0); break;
    // Run off with it.
    case Enter(10): {
        pet.ResetLocomoteVariables0();
        XTPoint<int> corner;
        // The corner is chosen with the partner in mind, and the partner is also set as the sprite
        // to avoid on the way there.
        pet.TargetACornerToAvoidSprite(partner, &corner);
        approach::AvoidOthers(pet, true);
        pet.Perception().locomotion.avoidSprite = partner;
        pet.LocomoteToPoint2(corner.x, corner.y);
        break;
    }
    case Enter(11): pet.WaitAndWatchSprite3(partner, UAction(1), true); break;
    case At(11, eStepRun):
        if (pet.GetDistanceToSprite1(partner) < 2 * close) {
            // The partner has caught up. The pet either gives in, by way of this step's success
            // code, or runs to a corner again.
            if (Draw() > 49) GoToPhase(pet, token, At(11, eStepSuccess));
            else GoToStep(pet, token, 10);
        }
        break;
    case At(11, eStepSuccess):
        // Without clearing this, the return in step 5 could turn into teasing again, and step 6
        // would lead back to step 8 after the hand-over.
        KeepAwayFlag(token) = false;
        GoToStep(pet, token, 5);
        break;
    // Pounce and grab.
    case Enter(12):
        token.goToStep = Enter(0);
        pet.ResetDockingVariables0();
        pet.PounceOnSprite1(toy);
        break;
    case At(12, eStepFailure):
        // A miss starts over from step 0 until the count kept in the token is judged too high.
        // Start and a successful grab set that count back to zero.
        if (pounce::MissedTooOften(MissedPounces(token))) Fail(pet);
        else GoToStep(pet, token, 0);
        break;
    case Enter(13):
        pet.ResetPickUpVariables0();
        pet.PickUpSprite4(toy, UAction(90), nullptr, false);
        break;
    case At(13, eStepRun):
        // The grab takes a moment; a toy still not in the mouth after it has had its second is lost.
        if (token.stepSeconds >= 1 && !Holding(pet, toy)) GoToStep(pet, token, 0);
        break;
    case At(13, eStepSuccess):
        // Only misses in a row end the game.
        MissedPounces(token) = 0;
        GoToStep(pet, token, 5);
        break;
    case At(13, eStepFailure): GoToStep(pet, token, 0); break;
    // Get ahead of a rolling toy.
    case Enter(14): {
        pet.ResetLocomoteVariables0();
        const CShlGlobals* g = Get_ShlGlobals();
        const XRect area = g ? g->mShlRect : XRect();
        // Keeps the meeting point two close distances in from both sides. With an area from 0 to
        // 800 and a close distance of 100, x falls between 200 and 600. With a width of 300 the
        // bounds cross (200 and 100), so both become the middle, 150.
        int lo = area.left + 2 * close, hi = area.right - 2 * close;
        if (hi < lo) lo = hi = (area.left + area.right) / 2;
        const int x = rand2(lo, hi);
        const int y = Where(toy).y + close;
        approach::AvoidOthers(pet, true);
        approach::Direct(pet, false);
        pet.LocomoteToPoint2(x, y);
        pet.LookAtSprite1(toy);
        break;
    }
    case At(14, eStepRun):
        // A toy that has stopped needs no heading off, so the ordinary chase takes over.
        if (pet.GetSpriteSpeed1(toy) < 1) GoToStep(pet, token, 3);
        break;
    case Enter(15): pet.WaitAndWatchSprite3(toy, UAction(30), false); break;
    case At(15, eStepRun): {
        if (pet.GetSpriteSpeed1(toy) < 1) {
            SoftReset(pet);
            GoToStep(pet, token, 3);
            break;
        }
        const XPoint offset = Where(toy) - Where(&pet);
        if (!IsCat(pet) && offset.y < 2 * close && std::abs(offset.x) < close &&
            pet.GetCurrentAction() == pet.MapFromUNeutral(11)) {
            SoftReset(pet);
            GoToStep(pet, token, 16);
        } else if (offset.y > 2 * close || offset.y < 25) {
            GoToStep(pet, token, 14);
        } else if (partnerHolds) {
            SoftReset(pet);
            GoToStep(pet, token, 0);
        }
        break;
    }
    // Watching goes on in rounds until the run phase finds a reason to leave.
    case At(15, eStepSuccess): GoToStep(pet, token, 15); break;
    // Catch it where it will be.
    case Enter(16): {
        token.goToStep = Enter(0);
        pet.ResetDockingVariables0();
        // The jump lands where the toy will be, not where it is: the jump dock aims at the target point.
        pet.Perception().ledges.targetPoint =
            pet.GetOltaroFuturePoint(7, pet.GetSpriteDrawPointLog(toy, 0), pet.GetSpriteDrawPointLog(toy, 1));
        pet.SkidorJumpDockToSprite2(toy, UAction(57));
        break;
    }
    case At(16, eStepRun):
        if (partnerHolds) GoToStep(pet, token, 0);
        break;
    case At(16, eStepSuccess):
        if (EndsNow(pet, token)) CloseWithReward(pet);
        else GoToStep(pet, token, 5);
        break;
    // After a missed catch the pet watches the toy for one action in step 17, then tries to get
    // ahead of it again.
    case At(16, eStepFailure): GoToStep(pet, token, 17); break;
    case Enter(17): pet.WaitAndWatchSprite3(toy, UAction(1), false); break;
    case At(17, eStepSuccess): GoToStep(pet, token, 14); break;
    // The shared good ending for waiting in step 7 and teasing in step 8.
    case Enter(18): CloseWithReward(pet); break;
    // Bounce onto the toy and pick it up.
    case Enter(19):
        pet.ResetDockingVariables0();
        pet.Perception().docking.action = kToyDockAction;
        pet.BounceDockToSprite2(toy, -1);
        break;
    case At(19, eStepFailure): GoToStep(pet, token, 0); break;
    case Enter(20):
        pet.ResetPickUpVariables0();
        pet.PickUpSprite4(toy, UAction(76), nullptr, false);
        break;
    case At(20, eStepSuccess): GoToStep(pet, token, 5); break;
    default: break;
    }
}

// ---- Picking a sprite up ----

namespace {
// Set when a bounce dock or pounce fails, so that the next walk may hurry if a shelf lies between
// pet and sprite.
bool& RetryApproach(PlanToken& token) { return token.flags[0]; }
int& WaitTicks(PlanToken& token) { return token.values[0]; }

// Steps that go up to or wait on whoever holds the sprite: a holder is what they expect.
bool ExpectsAHolder(int step) { return step == 0 || step == 6; }

// Shared by the two pick-up steps, 3 and 5, which differ only in the action they pass. The second
// plan parameter says whether the sprite is carried as a load.
void PickUp(PetSprite& pet, PlanToken& token, VrelSprite* sprite, int action)
{
    pet.ResetPickUpVariables0();
    // A tug hands its own hold kind on.
    pet.Perception().pickUp.holdKind = token.parameters[0];
    // A reference, so the change below is stored in the token: another pet is never carried as
    // load 1, and a later step 0 sees load 0 and picks its walk style by it.
    int& load = token.parameters[1];
    if (load == 1 && pet.IsThisAPet(sprite)) load = 0;
    if (load == 1) {
        // Carried as a load: the goal no longer targets it.
        GoalManager* goals = pet.GetGoalManager();
        GoalToken* active = goals ? goals->GetActiveGoalToken() : nullptr;
        // The goal may have taken another target in the meantime; only a target that is still this
        // sprite is emptied.
        if (active && active->target1.get() == sprite) active->target1 = Get_EmptySprite();
        // From here on Step sees an empty target, so its holder and container checks are skipped.
        // The pick-up below still works, because it uses the pointer taken earlier.
        token.target1 = Get_EmptySprite();
    } else {
        token.goToStep = SteppedPlan::Enter(0);
    }
    // Any load other than 0 is passed as true, but only 1 empties the targets above.
    pet.PickUpSprite4(sprite, UAction(action), nullptr, load != 0);
}
} // namespace

void PlanPickUpSprite::Start(PetSprite&, PlanToken& token)
{
    RetryApproach(token) = false;
    DockFailures(token) = 0;
}

// Step 0 sorts the case and walks. Step 1 docks at a sprite lying still, 2 and 3 bounce onto it
// and pick it up, 4 and 5 pounce and grab, 6 waits for another holder, 9 to 12 go up to a shelf.
// Step 7 ends with the reward.
void PlanPickUpSprite::Step(PetSprite& pet, PlanToken& token)
{
    VrelSprite* sprite = token.target1.get();
    const int step = StepOf(token.stepIndex);
    if (PhaseOf(token.stepIndex) == eStepRun && !IsEmpty(sprite)) {
        VrelSprite* holder = pet.GetSpriteHoldingSprite1(sprite);
        // Being held by this pet is the aim, so only other holders count, and not in steps 0 and
        // 6. A container ends the plan from any step.
        if ((holder && holder != &pet && !ExpectsAHolder(step)) || pet.IsSpriteInContainer1(sprite)) {
            Fail(pet);
            return;
        }
    }
    const int close = CloseDistance(pet);
    switch (token.stepIndex) {
    case Enter(0): {
        if (IsEmpty(sprite)) {
            Fail(pet);
            return;
        }
        if (Ledge* ledge = sprite->GetCurrentLedge()) {
            // Only a dog old enough goes up after a sprite on a shelf.
            const bool able =
                !IsCat(pet) && PetSprite::GetPetBiorhythm2(&pet, eBioAge) >= KoviInfo::GetJuvenileAge();
            if (!able) {
                Fail(pet);
                return;
            }
            // Kept for step 11, which leans over this ledge. Only a ledge with its first flag set
            // takes the shelf route; with any other the ordinary walk goes on.
            token.ledges[0] = ledge;
            if (ledge->GetFirstFlag()) {
                GoToStep(pet, token, 9);
                return;
            }
        }
        // Held at ball 3, the sprite is where it should be and the plan is done. Held at ball 20,
        // it only needs the pick-up of step 5, without a walk or dock.
        if (HoldingAtBall(pet, sprite, 3)) {
            GoToStep(pet, token, 7);
            return;
        }
        if (HoldingAtBall(pet, sprite, 20)) {
            GoToStep(pet, token, 5);
            return;
        }
        // Comes after the two hold checks, since they depend on what the pet is still attached to.
        pet.DetachSprites(-1, 666);
        pet.ResetLocomoteVariables0();
        approach::HeadTracking(pet, Draw() < 10);
        if (pet.AreWeAsleep()) approach::AvoidMode(pet, 0);
        if (token.parameters[1] == 0) approach::Style(pet, 1);
        approach::Pounce(pet, true);
        if (!pet.CanIPounce() && pet.GetSpriteHoldingSprite1(sprite)) approach::Slack(pet, 32);
        // Applies only after a failed bounce or pounce, and only if pet and sprite are placed
        // differently with respect to the shelf.
        if (RetryApproach(token) && pet.IsShelfHere0() &&
            pet.IsSpriteJuxtaposedWithShelf1(&pet, false) != pet.IsSpriteJuxtaposedWithShelf1(sprite, false))
            approach::Hurry(pet, true);
        approach::Gait(pet, 2);
        pet.LocomoteToSprite1(sprite);
        break;
    }
    case At(0, eStepRun):
        // Does not wait for the walk to finish: a sprite within reach and quite still can be
        // docked at once.
        if (pet.IsLocomotionTargetReached(sprite) && pet.GetSpriteSpeed1(sprite) == 0) GoToStep(pet, token, 1);
        break;
    case At(0, eStepSuccess): {
        VrelSprite* holder = pet.GetSpriteHoldingSprite1(sprite);
        // Only a pet that cannot pounce waits for another holder. Otherwise speed decides: at 5
        // the pet docks in step 2, at 6 a pet able to pounce goes to step 4, while one that is not
        // still docks.
        if (!pet.CanIPounce() && holder && holder != &pet) {
            // Cleared here and not on entering step 6, because that step enters itself again after
            // each action and the patience must run on across the repeats.
            WaitTicks(token) = 0;
            GoToStep(pet, token, 6);
        } else if (pet.GetSpriteSpeed1(sprite) < 6 || !pet.CanIPounce()) {
            GoToStep(pet, token, 2);
        } else {
            GoToStep(pet, token, 4);
        }
        break;
    }
    case Enter(1):
        token.goToStep = Enter(0);
        pet.ResetDockingVariables0();
        pet.Perception().docking.flag = true;
        pet.BlendDockToSprite1(sprite);
        break;
    case At(1, eStepSuccess): GoToStep(pet, token, 7); break;
    case At(1, eStepFailure):
        // One count is shared by the docks of steps 1, 2 and 4, so failures of different kinds add
        // up to the same limit.
        if (++DockFailures(token) >= kMostDockFailures) Fail(pet);
        else GoToStep(pet, token, 0);
        break;
    case Enter(2):
        token.goToStep = Enter(0);
        pet.ResetDockingVariables0();
        pet.Perception().docking.action = kToyDockAction;
        pet.BounceDockToSprite2(sprite, -1);
        break;
    case At(2, eStepFailure):
    case At(4, eStepFailure):
        if (++DockFailures(token) >= kMostDockFailures) {
            Fail(pet);
            break;
        }
        RetryApproach(token) = true;
        GoToStep(pet, token, 0);
        break;
    case Enter(3):
        if (IsEmpty(sprite)) {
            Fail(pet);
            return;
        }
        PickUp(pet, token, sprite, 76);
        break;
    case At(3, eStepSuccess):
    case At(5, eStepSuccess): GoToStep(pet, token, 7); break;
    case Enter(4):
        token.goToStep = Enter(0);
        pet.ResetDockingVariables0();
        pet.PounceOnSprite1(sprite);
        break;
    case Enter(5):
        if (IsEmpty(sprite)) {
            Fail(pet);
            return;
        }
        // A dog lying down takes action 91; cats, and dogs in another pose, take 90.
        PickUp(pet, token, sprite, !IsCat(pet) && pet.IsThisADogLieDownNeutral(pet.GetCurrentAction()) ? 91 : 90);
        break;
    // Wait for whoever holds it to let go.
    case Enter(6): pet.PlayUAction4(UAction(610), false, sprite, token.target2.get(), true); break;
    case At(6, eStepRun):
        // Let go or carried out of reach, the sprite has to be walked to again from step 0.
        if (!pet.GetSpriteHoldingSprite1(sprite) || pet.GetDistanceToSprite1(sprite) > 2 * close) {
            pet.ResetStack(eResetFinish, 5);
            // The range runs backwards, from 8 down to 2, so the patience lies between 8 * 20 =
            // 160 and 2 * 20 = 40 passes, depending on trait 2.
            GoToStep(pet, token, 0);
        } else if (++WaitTicks(token) > pet.MapTraitToRange(2, 8, 2) * 20) {
            pet.ResetStack(eResetFinish, 5);
            Fail(pet);
        }
        break;
    case At(6, eStepSuccess): GoToStep(pet, token, 6); break;
    case Enter(7): CloseWithReward(pet); break;
    // Up onto the shelf after it: to the spot on the floor below it, jump at that spot, lean over the edge.
    case Enter(9): {
        token.goToStep = Enter(0);
        Sprite_Util* spot = pet.GetUtilitySprite(0);
        if (!spot) {
            Fail(pet);
            return;
        }
        const XPoint at = pet.GetSpriteLocation1(sprite);
        const XPoint above(at.x, at.y - 25);
        const Area* area = g_Oberon.GetCurrentArea();
        // Puts the spot 5 below the horizon found 25 above the sprite. Without an area that point
        // itself serves: a sprite at y 300 gives 275 + 5 = 280.
        spot->SetDrawPoint(XPoint(at.x, (area ? area->GetHorizonAt(above) : above.y) + 5));
        pet.ResetLocomoteVariables0();
        approach::Angles(pet, 100, -100);
        pet.Perception().locomotion.avoidSprite = sprite;
        pet.LocomoteToSprite1(spot);
        break;
    }
    case Enter(10):
        token.goToStep = Enter(0);
        pet.ResetDockingVariables0();
        pet.Perception().docking.balls[0] = pet.MapFromUBall(UBall(6));
        pet.Perception().docking.marker = kShelfDockSlack;
        // Jumps at the same utility sprite that step 9 placed, so nothing may move it between the
        // two steps.
        pet.BounceDockToSprite2(pet.GetUtilitySprite(0), -1);
        break;
    case At(10, eStepFailure):
        // A jump that fails before the step has lasted 11 seconds is tried again; a later failure
        // ends the plan.
        if (token.stepSeconds < 11) GoToStep(pet, token, 10);
        else Fail(pet);
        break;
    case Enter(11):
        token.goToStep = Enter(0);
        pet.LeanOnLedge2(token.ledges[0], sprite);
        break;
    case Enter(12): CloseWithReward(pet); break;
    default: break;
    }
}

// ---- Playing with a held sprite ----

void PlanPlayWithCapturedSprite::Start(PetSprite& pet, PlanToken& token)
{
    // Ball 20 is also where step 0 would put the toy, so a pet already holding it there goes
    // straight to playing.
    if (HoldingAtBall(pet, token.target1.get(), 20)) GoToStep(pet, token, 1);
}

void PlanPlayWithCapturedSprite::Step(PetSprite& pet, PlanToken& token)
{
    VrelSprite* toy = token.target1.get();
    if (IsEmpty(toy)) {
        Fail(pet);
        return;
    }
    // The pick-up of step 0 takes the toy into the mouth part way through: only after it is the toy missed.
    if (PhaseOf(token.stepIndex) == eStepRun && StepOf(token.stepIndex) > 0 && !Holding(pet, toy) &&
        pet.GetControlSprite() != toy) {
        // Either an attachment or being the control sprite counts as having the toy; the plan
        // fails only when both are gone.
        Fail(pet);
        return;
    }
    switch (token.stepIndex) {
    case Enter(0):
        pet.ResetPickUpVariables0();
        pet.Perception().pickUp.ball = pet.MapFromUBall(UBall(20));
        pet.PickUpSprite4(toy, UAction(92), nullptr, false);
        break;
    // The action to play comes from the plan's first parameter, so one plan serves different ways
    // of playing.
    case Enter(1): pet.PlayUAction4(UAction(token.parameters[0]), false, toy, token.target2.get(), true); break;
    case Enter(2): CloseWithReward(pet); break;
    default: break;
    }
}

// ---- Nudging a toy along ----

namespace {
// Counts docks failed in a row: a successful dock sets it back to zero.
int& Approaches(PlanToken& token) { return token.variables[0]; }
bool& Nudging(PlanToken& token) { return token.flags[0]; }
} // namespace

void PlanPushWithNose::Start(PetSprite& pet, PlanToken& token)
{
    Approaches(token) = 0;
    if (Adj(token.target1.get(), 8) == 100) Fail(pet);
}

// One round is walk (0), nose dock (1), nudge (2), watch the toy roll (3) and decide (4), which
// either starts another round or ends well in step 5. Step 6 is the failing end.
void PlanPushWithNose::Step(PetSprite& pet, PlanToken& token)
{
    VrelSprite* toy = token.target1.get();
    if (IsEmpty(toy)) {
        Fail(pet);
        return;
    }
    // Any holder ends the nudging, this pet included, which is why step 0 lets go of everything
    // before walking.
    if (PhaseOf(token.stepIndex) == eStepRun && (pet.GetSpriteHoldingSprite1(toy) || pet.IsSpriteInContainer1(toy))) {
        Fail(pet);
        return;
    }
    switch (token.stepIndex) {
    case Enter(0):
        pet.DetachSprites(-1, 666);
        pet.ResetLocomoteVariables0();
        approach::Pounce(pet, true);
        approach::Slack(pet, 32);
        pet.LocomoteToSprite1(toy);
        break;
    case Enter(1): {
        token.goToStep = Enter(0);
        pet.ResetDockingVariables0();
        pet.GetFudger(kFudgerRotation).SetFudgerNow(100);
        // The nose docks at where the toy lies now: a toy that rolls on a little is still nudged from there.
        Sprite_Util* spot = pet.GetUtilitySprite(0);
        if (!spot) {
            Fail(pet);
            return;
        }
        spot->SetDrawPoint(pet.GetSpriteLocation1(toy));
        pet.Perception().docking.balls[0] = pet.MapFromUBall(UBall(24));
        // The nose aims at the fixed spot while the head goes on following the real toy.
        pet.SetHeadTracking(true, toy, eHeadTrackSide, 2500, false);
        pet.BounceDockToSprite2(spot, -1);
        break;
    }
    case At(1, eStepSuccess): Approaches(token) = 0; break;
    case At(1, eStepFailure):
        // Tested before counting: with a limit of 3, the first three failures would walk up again
        // and the fourth would give up.
        if (Approaches(token) < kMostApproaches) {
            ++Approaches(token);
            GoToStep(pet, token, 0);
        } else {
            GoToStep(pet, token, 6);
        }
        break;
    case Enter(2):
        Nudging(token) = true;
        pet.LookForward();
        // The toy can roll away during the dock; beyond the close distance the nudge would miss,
        // so it is neither played nor counted.
        if (pet.GetDistanceToSprite1(toy) > CloseDistance(pet)) {
            GoToStep(pet, token, 6);
            break;
        }
        pet.PlayUAction4(UAction(86), false, toy, token.target2.get(), true);
        ++Nudges(token);
        break;
    case Enter(3):
        pet.LookAtSprite1(toy);
        pet.WaitAndWatchSprite3(toy, UAction(PickFrom2(27, 2)), true);
        break;
    case At(3, eStepRun):
        // A toy at rest leads to the decision in step 4; one still rolling after more than 9
        // seconds counts as lost.
        if (pet.GetSpriteSpeed1(toy) == 0) GoToStep(pet, token, 4);
        else if (token.stepSeconds > 9) GoToStep(pet, token, 6);
        break;
    case At(3, eStepSuccess): GoToStep(pet, token, 3); break;
    case Enter(4): {
        Nudging(token) = false;
        VrelSprite* second = token.target2.get();
        // The limit for another round drops by 5 with each nudge: after 1 it is (16 - 1) * 5 = 75,
        // after 5 it is 55. A second sprite rules out another round altogether.
        const int n = Nudges(token);
        // With a second sprite, or out of nudges or luck, the play ends well (step 5).
        if (IsEmpty(second) && n < kMostNudges && Draw() < (16 - n) * 5) GoToStep(pet, token, 0);
        else GoToStep(pet, token, 5);
        break;
    }
    case Enter(5): CloseWithReward(pet); break;
    case Enter(6): Fail(pet); break;
    default: break;
    }
}
