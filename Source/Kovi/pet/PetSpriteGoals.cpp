// What the pet does between two goals: the pause or look-around after a goal, and the clean-up when a goal ends.
#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/behaviour/engine/Goal.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/SBehaviorRegistry.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/pet/GiftRecord.h"
#include "Kovi/toys/EmptySprite.h"

namespace {

using behaviorhelpers::IsCursorSprite;

constexpr int kUrgentPriority = 98;
constexpr int kLookAroundPriority = 75;
constexpr int kPausePriority = 99;
// The goal decision sets its countdown to this; only a goal that comes from the decision of this very frame
// keeps what the mouth holds.
constexpr int kDecisionCountdown = 200;

// The goals that go on straight away, with no pause in front of them.
bool NeverPausedBefore(int goal)
{
    return goal == eGoalGreetUser || goal == eGoalRunAwayFromSprite || goal == eGoalSuckleSprite ||
           goal == eGoalTugOnSprite || goal == eGoalStalkAttackSprite;
}

} // namespace

bool PetSprite::MaybeAddPauseGoal(int finished)
{
    if (finished == eGoalPause || finished == eGoalLookAroundAtToys) return false;
    if (GetIsNewborn()) return false;
    const Goal* next = GetActiveGoal();
    if (next && next->GetBlocksGoalSearch()) return false;
    GoalManager* goals = GetGoalManager();
    if (!goals) return false;

    // Only what hangs at the mouth stays held into the next goal.
    if (GetControlSprite() && GetHoldBall() != MapFromUBall(UBall(3))) DetachSprites(-1, 666);

    const GoalToken& top = *goals->GetActiveGoalToken();
    bool userInvolved = IsCursorSprite(top.target1.get()) || IsCursorSprite(top.target2.get());
    if (!userInvolved) {
        VrelSprite* dragged = GetWhatThisSpriteIsHolding1(VrelSprite::s_CursorSprite.get());
        if (dragged && dragged != Get_EmptySprite() && GetDistanceToSprite1(dragged) < 2 * mBodySize)
            userInvolved = true;
    }
    if (top.priority >= kUrgentPriority) return false;
    if (top.kind != -1) {
        const Goal* prototype = SBehaviorRegistry::GetGoal(top.kind);
        if ((prototype && prototype->GetNoPauseBefore()) || NeverPausedBefore(top.kind)) return false;
    }
    if (userInvolved && percentChance(90)) return false;

    VrelSprite* empty = Get_EmptySprite();
    if (percentChance(20))
        goals->AddGoal(GoalToken(eGoalLookAroundAtToys, kLookAroundPriority, empty, empty, -1, -1, -1));
    else
        goals->AddGoal(GoalToken(eGoalPause, kPausePriority, empty, empty, -1, -1, -1));
    return true;
}

void PetSprite::CleanUpAfterPreviousGoal()
{
    SetTarget(nullptr, -1);
    mPerception.hideBehind = nullptr;
    if (HidingMarkerOf(*this) != 0) GiftRecordOf(*this).hidingMarker = 0;
    const bool mouthHolds = GetControlSprite() && GetHoldBall() == MapFromUBall(UBall(3));
    // Called as a plan ends while its goal still runs: the goal may go on with a plan that needs what the pet
    // carries (a toy taken up, then carried off). The goal manager cleans up again when the goal ends instead.
    const GoalManager* goals = GetGoalManager();
    if (goals && goals->GetGoal(0).status == eGoalRunning) return;
    if (mouthHolds && GetPairedPetNumber() == 65535 && mPerception.decisionCountdown < kDecisionCountdown)
        DetachSprites(-1, 666);
}
