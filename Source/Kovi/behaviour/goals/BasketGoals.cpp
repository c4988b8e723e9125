#include "Kovi/behaviour/goals/BasketGoals.h"

#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/behaviour/goals/AcquireObject.h"
#include "Kovi/behaviour/goals/GoalFilterSupport.h"
#include "Kovi/heredity/Personality.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"

namespace {

constexpr uint16_t kUnpaired = 65535;

// Pets and their parts are never taken for baskets.
using goalfilter::Screened;

} // namespace

int& GoalInBasket::StageOf(GoalToken& token) { return token.goalValue1; }

GoalInBasket::GoalInBasket() : Goal(20047, "inBasket", true, kDefaultOwnerTag) { SetFlagMask(kKeep); }

int GoalInBasket::Filter(CharacterSprite& character, GoalSearchContext context, EventName, int& priority,
                         XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int&, int&, int&)
{
    if (!PassesFilterGates(character)) return 0;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet || context != eSearchEvent) return 0;
    // A paired pet goes with its partner even when it would not go on its own. The gates refuse a paired pet
    // first, so this only counts once the goal is allowed to a paired pet.
    if (!pet->AmIOKToDoStuff() && pet->GetPairedPetNumber() == kUnpaired) return 0;
    VrelSprite* basket = target1.get();
    if (IsEmpty(basket) || Screened(basket) || pet->IsSpriteInStrongContainer1(basket) || !basket->IsBasketLike() ||
        !pet->IFeelOKAbout(basket) || pet->IFeelFinickyAbout(basket))
        return 0;
    if (!IsEmpty(target2.get())) return 0;
    target2 = Get_EmptySprite();
    priority = basket::kPriority;
    Personality* personality = pet->GetPersonality();
    if (!personality) return 0;
    const int towardsBasket = personality->MatchAttitude(DataValue(100, 100), basket);
    const int second = personality->MatchAttitude(DataValue(100, 75), 7);
    const int third = personality->MatchAttitude(DataValue(0, 50), 3);
    return towardsBasket / 3 + second + third / 3;
}

void GoalInBasket::Execute(CharacterSprite& character, GoalToken& token)
{
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet) {
        token.status = eGoalFinished;
        return;
    }
    int& stage = StageOf(token);
    VrelSprite* basket = token.target1.get();
    switch (token.status) {
    case eGoalNew:
        token.replace = true;
        token.priority = basket::kPriority;
        if (IsEmpty(basket) || pet->IsSpriteInStrongContainer1(basket)) {
            token.status = eGoalFinished;
            return;
        }
        stage = pet->IsSpriteInContainer1(basket) ? kSwatOut : kGetIn;
        if (stage == kSwatOut) {
            // A basket that never comes out of its box would be swatted for ever: the acquire helper caps it.
            acquire::Start(*pet, token, basket, acquire::Route::kSwat, eNoPlan);
            return;
        }
        token.plan.kind = ePlanInBasket;
        token.plan.target1 = basket;
        token.plan.parameters[0] = token.parameters[0];
        return;
    case eGoalPlanSucceeded:
        if (stage == kSwatOut) {
            if (GoalManager* goals = pet->GetGoalManager()) {
                goals->RestartGoal(token);
                return;
            }
        }
        token.status = eGoalFinished;
        return;
    case eGoalPlanFailed: token.status = eGoalFinished; return;
    default: return;
    }
}
