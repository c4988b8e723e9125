/*
 * Walks a cat to a random spot, then plays the cough, the hairball and the grooming in turn, each
 * as one step. The goal is told once the cough is done, and the look at the result reads its
 * target back from the goal, so the plan and its goal work together through the goal token. A
 * small chance skips straight from the cough to the grooming.
 */
#include "Kovi/behaviour/plans/HairballPlans.h"

#include "Engine/core/XMath.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/behaviour/goals/HairballGoals.h"
#include "Kovi/pet/PetSprite.h"
#include "Platform/Random.h"

namespace {

constexpr int kCoughAction = 410;
constexpr int kHairballAction = 411;
constexpr int kGroomAction = 404;
using behaviorhelpers::kWatchAction;
constexpr int kHeadTurnChance = 25;
constexpr int kSkipLookChance = 10;

} // namespace

void PlanHairball::Step(PetSprite& pet, PlanToken& token)
{
    switch (token.stepIndex) {
    case Enter(0): {
        const CShlGlobals* g = Get_ShlGlobals();
        const XRect play = g ? g->mShlRect : XRect();
        pet.ResetLocomoteVariables0();
        PetPerception::Locomotion& l = pet.Perception().locomotion;
        l.angles[0] = -64;
        l.angles[1] = 64;
        l.flags[0] = platform::GamePercent() < kHeadTurnChance;
        // The margin comes off both sides: with a play area 800 wide from 0, x is drawn from 100
        // to 700.
        const int x = rand2(int(play.left) + kEdgeMargin, int(play.right) - kEdgeMargin);
        const int y = rand2(int(play.top) + kEdgeMargin, int(play.bottom) - kEdgeMargin);
        pet.LocomoteToPoint2(x, y);
        break;
    }
    case Enter(1):
        // An interruption sends the cat back to step 0, which draws a new spot.
        token.goToStep = Enter(0);
        pet.PlayUAction4(UAction(kCoughAction), false, token.target1.get(), token.target2.get(), true);
        break;
    case Enter(2):
        // Called before the draw below, so the goal hears of the cough even when the hairball
        // action and the look are skipped.
        GoalHairball::CoughedUp(pet);
        if (platform::GamePercent() < kSkipLookChance) {
            GoToStep(pet, token, 4);
            break;
        }
        token.goToStep = Enter(0);
        pet.PlayUAction4(UAction(kHairballAction), false, token.target1.get(), token.target2.get(), true);
        break;
    case Enter(3): {
        // The coughed-up toy, once out, is what the goal aims at.
        GoalManager* goals = pet.GetGoalManager();
        const GoalToken* active = goals ? goals->GetActiveGoalToken() : nullptr;
        // Read only now, because the goal's target may have been set after the plan began. Without
        // a goal manager, an active goal or a goal target, the plan's own first target is watched.
        VrelSprite* result = active && active->target1 ? active->target1.get() : token.target1.get();
        pet.WaitAndWatchSprite3(result, UAction(kWatchAction), false);
        break;
    }
    case Enter(4):
        // Interrupted from here on, the cat only has its reward left.
        token.goToStep = Enter(5);
        pet.PlayUAction4(UAction(kGroomAction), false, token.target1.get(), token.target2.get(), true);
        break;
    case Enter(5): CloseWithReward(pet); break;
    default: break;
    }
}
