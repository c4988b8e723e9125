/*
 * Decides whether a pet should go for food and then carries the meal through as a small state
 * machine. Filter returns a score, with 0 meaning no proposal, and fills in the priority and
 * targets; Execute sorts the food into a kind and picks a plan from it. The kind, the attempts in
 * a row and the restarts live in the goal token, so one run's calls share them and the GoalEat
 * object holds none of them. Failed plans and some successful ones go through StartOver, which
 * caps the restarts.
 */
#include "Kovi/behaviour/goals/EatingGoals.h"

#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/behaviour/goals/AcquireObject.h"
#include "Kovi/behaviour/goals/GoalFilterSupport.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/heredity/Personality.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/world/CursorSprite.h"
#include "Platform/Clock.h"
#include "Platform/Random.h"
#include "Platform/Trace.h"

#include <ctime>

namespace {

using behaviorhelpers::IsCursor;

constexpr int kDrinkFlavour = 14;
constexpr int kGiveUpAction = 499;

// Starts the goal over; past the cap it ends instead, traced.
void StartOver(PetSprite* pet, GoalToken& token)
{
    // With no pet or no goal manager nothing can restart the goal, so it ends as if the cap were
    // reached. Counting from 0, eight restarts are granted and the ninth request ends the goal.
    GoalManager* goals = pet ? pet->GetGoalManager() : nullptr;
    if (!goals || GoalEat::RestartsOf(token) >= GoalEat::kMostRestarts) {
        platform::Trace(platform::kTraceBehaviour, "pet %d: eating given up after %d restarts",
                        pet ? int(pet->GetSessionID()) : -1, GoalEat::RestartsOf(token));
        token.status = eGoalFinished;
        return;
    }
    ++GoalEat::RestartsOf(token);
    goals->RestartGoal(token);
}

int SecondsOut(PetSprite& pet)
{
    const KoviInfo* record = pet.GetKoviInfo();
    // A pet without a record counts as 0 seconds out, which keeps it below kSnubAfterSeconds: it
    // swats unwanted food and does not snub it.
    if (!record) return 0;
    return int(difftime(time_t(platform::LocalTime().seconds), time_t(record->initTimes[0])));
}

} // namespace

int& GoalEat::FoodKindOf(GoalToken& token) { return token.goalValue1; }
int& GoalEat::TriesOf(GoalToken& token) { return token.goalValue2; }
int& GoalEat::RestartsOf(GoalToken& token) { return token.goalValue3; }

GoalEat::GoalEat() : Goal(20025, "eat", true, kDefaultOwnerTag)
{
    SetFlagMask(kKeep | kAllowWhenPaired | kAllowInfant);
}

int GoalEat::Filter(CharacterSprite& character, GoalSearchContext context, EventName event, int& priority,
                    XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int&, int&, int&)
{
    if (!PassesFilterGates(character)) return 0;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet) return 0;
    if (context != eSearchEvent && context != eSearchBiorhythm && context != eSearchIdling) return 0;
    if (target1.get()) {
        const int kind = target1->GetAdjValue(eAdjType);
        if (kind == 4 || kind == 5) return 0;
    }
    const int fullness = PetSprite::GetPetBiorhythm2(pet, eBioFullness);
    int attitude = 0;
    if (!IsEmpty(target1.get())) {
        VrelSprite* food = target1.get();
        if (pet->IsSpriteInStrongContainer1(food) && !food->GetRooted()) return 0;
        if (IsCursor(food)) return 0;
        if (food->GetAdjValue(eAdjEdible) <= 50) return 0;
        if (!pet->IFeelOKAbout(food)) return 0;
        // A hungry pet is not finicky; food from the hand is taken anyway.
        if (fullness > 10 && !IsCursor(pet->GetSpriteHoldingSprite1(food)) && pet->IFeelFinickyAbout(food)) return 0;
        // The attitude stays 0 without a personality, and also for food the pet finds by itself,
        // which then scores from the base of 50 alone.
        if (Personality* personality = pet->GetPersonality())
            attitude = personality->MatchAttitude(DataValue(100, 100), food);
    } else {
        target1 = pet->FindSomethingToEat();
        if (!target1.get()) return 0;
    }
    if (IsEmpty(target2.get())) target2 = Get_EmptySprite();
    else if (target1.get() == Get_EmptySprite()) return 0;

    VrelSprite* food = target1.get();
    const int energy = PetSprite::GetPetBiorhythm2(pet, eBioEnergy);
    const bool drink = food->GetAdjValue(eAdjFlavor) == kDrinkFlavour;
    double factor = 1.0;
    // Drinks skip this branch and the next. Solid food at fullness 5 and energy 50 gets priority
    // 99; at energy 5 it falls through and gets 75, unless it is in the user's hand or is a
    // trainable treat.
    if (fullness < 10 && energy > 10 && !drink) {
        priority = 99;
        factor = 10.0;
    } else if (fullness < 95 && IsCursor(pet->GetSpriteHoldingSprite1(food)) && !drink) {
        priority = 98;
        factor = 10.0;
    } else if (pet->IsThisATrainableTreat(food)) {
        if (event != 3 && event != 5 && event != 6 && event != 19 && event != 21) return 0;
        GoalManager* goals = pet->GetGoalManager();
        GoalToken* active = goals ? goals->GetActiveGoalToken() : nullptr;
        // A treat the pet is already busy bringing somewhere is rated at the lower priority, like
        // one that fails the finickiness requirement.
        const bool beingBrought = active && active->kind == eGoalBringSpriteToSprite && active->target1.get() == food;
        if (!pet->MeetFoodFinickinessRequirement(food) || beingBrought) {
            priority = 75;
            factor = 1.0;
        } else {
            priority = 99;
            factor = 10.0;
        }
    } else if (fullness < 20) {
        priority = 75;
        factor = 1.0;
    } else {
        return 0;
    }
    if (goalfilter::AlreadyAfter(*pet, eGoalEat, food, priority)) return 0;
    // The attitude is divided as an integer: 100 gives 33 + 50 = 83, which a factor of 10 raises
    // to 830.
    return int((attitude / 3 + 50) * factor);
}

void GoalEat::Execute(CharacterSprite& character, GoalToken& token)
{
    auto* pet = dynamic_cast<PetSprite*>(&character);
    VrelSprite* food = token.target1.get();
    switch (token.status) {
    case eGoalNew: {
        if (!pet) {
            token.status = eGoalFinished;
            return;
        }
        // Counted before anything else, so three attempts run normally and the fourth, at 4 > 3,
        // plays the action. The food kind is left as an earlier attempt set it, and the success
        // case below still reads it.
        if (++TriesOf(token) > kTriesBeforeGivingUpAction) {
            token.replace = true;
            token.plan.kind = ePlanMetascript;
            token.plan.parameters[0] = kGiveUpAction;
            token.plan.parameters[1] = 1;
            token.plan.parameters[2] = 0;
            return;
        }
        if (IsEmpty(food)) {
            token.status = eGoalFinished;
            return;
        }
        const acquire::Route route = acquire::RouteTo(*pet, food);
        if (route == acquire::Route::kGiveUp) {
            token.status = eGoalFinished;
            return;
        }
        int& kind = FoodKindOf(token);
        // The order matters: food that must be swatted free is never judged for taste, and a snub
        // wins over both a bowl and food already held.
        if (route == acquire::Route::kSwat) kind = kInContainer;
        else if (!pet->MeetFoodFinickinessRequirement(food)) kind = kSnubbed;
        else if (pet->GetIsEatableSizeObject(food)) kind = kBowl;
        else if (route == acquire::Route::kHeld) kind = kCarried;
        else kind = kLoose;
        switch (kind) {
        case kInContainer: acquire::Start(*pet, token, food, route, ePlanEatCapturedSprite); break;
        case kLoose:
            pet->ResetStack(eResetSoft, 5);
            acquire::Start(*pet, token, food, route, ePlanEatCapturedSprite);
            break;
        case kCarried: token.plan.kind = ePlanEatCapturedSprite; break;
        case kBowl: token.plan.kind = ePlanEatDrinkFromBowl; break;
        case kSnubbed:
            token.replace = true;
            // A pet 12 seconds out swats the food with no plan to follow, while one 45 seconds out
            // snubs it.
            if (SecondsOut(*pet) >= kSnubAfterSeconds) token.plan.kind = ePlanSnubSprite;
            else acquire::Start(*pet, token, food, acquire::Route::kSwat, eNoPlan);
            break;
        default: break;
        }
        return;
    }
    case eGoalPlanSucceeded:
        // The comparison relies on the enum order: carried, bowl and snubbed food end the goal on
        // success, while contained and loose food may need another round.
        if (token.plan.kind == ePlanPickUpSprite || FoodKindOf(token) >= kCarried) {
            token.status = eGoalFinished;
            return;
        }
        if (TriesOf(token) > kTriesBeforeGivingUpAction && platform::GameChance(50)) {
            token.status = eGoalFinished;
            return;
        }
        // Clearing the count here makes it measure attempts since the last success; the restart
        // count is not cleared, so the overall cap still holds.
        TriesOf(token) = 0;
        StartOver(pet, token);
        return;
    case eGoalPlanFailed: {
        GoalManager* goals = pet ? pet->GetGoalManager() : nullptr;
        // When the user holds the food and a trick training goal is running for it, a failed meal
        // ends here and does not restart alongside the training.
        if (pet && goals && pet->IsSpriteBeingHeldByCursor1(food) &&
            goals->GetCurrentGoalOf(eGoalTrainTricks, food, nullptr, 0)) {
            token.status = eGoalFinished;
            return;
        }
        StartOver(pet, token);
        return;
    }
    default: return;
    }
}
