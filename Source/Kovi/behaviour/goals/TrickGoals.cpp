/*
 * Trick training runs as a small step machine whose step and cycle count live in the goal token.
 * On eGoalNew the current step is turned into a plan; when that plan succeeds, the next step is
 * chosen and the goal restarted, while a failed plan ends it. A plain round goes from wait to
 * set-up to perform and back, and set-up can detour through free or take, which both return to it.
 * Set-up and perform run the same plan kind, read from the token's parameters[2], and differ in
 * the mode they pass.
 */
#include "Kovi/behaviour/goals/TrickGoals.h"

#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/behaviour/goals/AcquireObject.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/world/BannerSprite.h"
#include "Platform/Random.h"

namespace {

constexpr int kPerformCaption = 13;
constexpr int kCelebrateCaption = 11;

} // namespace

int& GoalTrainTricks::StepOf(GoalToken& token) { return token.goalValue1; }
int& GoalTrainTricks::CyclesOf(GoalToken& token) { return token.goalValue2; }

GoalTrainTricks::GoalTrainTricks() : Goal(20104, "trainTricks", true, kDefaultOwnerTag) { SetFlagMask(kKeep); }

void GoalTrainTricks::Execute(CharacterSprite& character, GoalToken& token)
{
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet) {
        token.status = eGoalFinished;
        return;
    }
    // A reference into the token: assigning to it below is what carries the next step across the
    // restart.
    int& step = StepOf(token);
    switch (token.status) {
    case eGoalNew:
        token.replace = true;
        switch (step) {
        case kWait:
            // Only the first wait of a run clears these fields; later waits keep what they hold.
            // Celebrating sets the count back to 0, so the wait after it clears them again.
            if (CyclesOf(token) == 0) {
                pet->mTricks.flavour = 0;
                pet->mTricks.gesture = -1;
                pet->mTricks.alternative = -1;
            }
            token.plan.kind = ePlanTrickPreWait;
            token.plan.parameters[0] = CyclesOf(token)++;
            break;
        case kSetUp:
            // Emptied before every set-up, so that free, take and perform cannot work on an object
            // left from an earlier round.
            pet->mTrickSprite = nullptr;
            token.plan.kind = token.parameters[2];
            token.plan.parameters[0] = token.parameters[0];
            token.plan.parameters[1] = token.parameters[1];
            token.plan.parameters[2] = kSetUpMode;
            break;
        case kFree:
            // Set-up and swat could take turns for ever on an object that never comes free: the swat cap ends it.
            acquire::Start(*pet, token, pet->mTrickSprite.get(), acquire::Route::kSwat, eNoPlan);
            break;
        case kTake:
            token.plan.kind = ePlanPickUpSprite;
            token.plan.target1 = pet->mTrickSprite;
            token.plan.parameters[0] = 0;
            token.plan.parameters[1] = 0;
            break;
        case kPerform:
            token.plan.kind = token.parameters[2];
            token.plan.parameters[0] = token.parameters[0];
            token.plan.parameters[1] = token.parameters[1];
            token.plan.parameters[2] = kPerformMode;
            token.plan.target1 = pet->mTrickSprite;
            BannerSprite::RaiseEventCaption(kPerformCaption);
            break;
        default:
            token.plan.kind = ePlanMetascript;
            token.plan.parameters[0] = kCelebrateAction;
            token.plan.parameters[1] = 0;
            token.plan.parameters[2] = 0;
            pet->mTricks.alternative = -1;
            CyclesOf(token) = 0;
            BannerSprite::RaiseEventCaption(kCelebrateCaption);
            break;
        }
        return;
    case eGoalPlanSucceeded: {
        // Training goes on only while target1 is still held by target2. This is tested after every
        // successful plan, before a next step is chosen.
        if (!pet->IsSpriteBeingHeldBySprite2(token.target1.get(), token.target2.get())) {
            token.status = eGoalFinished;
            return;
        }
        switch (step) {
        case kSetUp:
            // A due celebration takes the place of whatever the set-up reported. The random draw
            // happens only while celebrations are left, and each one taken uses one up.
            if (pet->mTricks.celebrations > 0 && platform::GamePercent() < 90) {
                --pet->mTricks.celebrations;
                step = kCelebrate;
            } else {
                // The report is read back from the plan's third parameter. Any value other than 1,
                // 2 or 3 leaves the step at set-up, which then runs again.
                const int report = token.plan.parameters[2];
                if (report == 1) step = kFree;
                else if (report == 2) step = kTake;
                else if (report == 3) step = kPerform;
            }
            break;
        case kWait:
        case kFree:
        case kTake: step = kSetUp; break;
        default: step = kWait; break;
        }
        // Without a goal manager nothing could restart the token, so the goal ends instead.
        if (GoalManager* goals = pet->GetGoalManager()) goals->RestartGoal(token);
        else token.status = eGoalFinished;
        return;
    }
    case eGoalPlanFailed: token.status = eGoalFinished; return;
    default: return;
    }
}
