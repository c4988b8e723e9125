/*
 * Lets an idle pet tend or groom the pet it is paired with. Both goals share MotheringFilter,
 * which finds the partner by its number and puts it in target 2, and StartTending, which turns a
 * new token into a mothering plan and finishes the goal once that plan has succeeded or failed.
 * They differ only in the action played and in how the docking place is chosen.
 */
#include "Kovi/behaviour/goals/MotheringGoals.h"

#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"

#include "Engine/core/XMath.h"

namespace {

constexpr uint16_t kUnpaired = 65535;

int MotheringFilter(const Goal& goal, CharacterSprite& character, GoalSearchContext context, int& priority,
                    XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2)
{
    if (!goal.PassesFilterGates(character)) return 0;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet || context != eSearchIdling || pet->GetPairedPetNumber() == kUnpaired) return 0;
    if (!IsEmpty(target1.get())) return 0;
    target1 = Get_EmptySprite();
    // The paired pet may have left the scene: then there is nobody to tend.
    PetSprite* young = PetSprite::FindPet(int16_t(pet->GetPairedPetNumber()));
    if (!young) return 0;
    // An empty target 2 is filled with the partner; a target already offered is accepted only if
    // it is that same partner.
    if (IsEmpty(target2.get())) target2 = young;
    else if (target2.get() != young) return 0;
    priority = mothering::kPriority;
    return mothering::kWeight;
}

void StartTending(GoalToken& token, int placement, int action)
{
    // Statuses other than success and failure are left alone, so a plan still under way is not cut
    // short.
    if (token.status != eGoalNew) {
        if (token.status == eGoalPlanSucceeded || token.status == eGoalPlanFailed) token.status = eGoalFinished;
        return;
    }
    token.replace = true;
    token.plan.kind = ePlanMothering;
    token.plan.target2 = token.target2;
    token.plan.parameters[0] = placement;
    token.plan.parameters[1] = action;
}

} // namespace

GoalMothering::GoalMothering() : Goal(20060, "mothering", true, kDefaultOwnerTag)
{
    SetFlagMask(kAlignment | kKeep | kAllowWhenPaired);
}

int GoalMothering::Filter(CharacterSprite& character, GoalSearchContext context, EventName, int& priority,
                          XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int&, int&, int&)
{
    return MotheringFilter(*this, character, context, priority, target1, target2);
}

void GoalMothering::Execute(CharacterSprite&, GoalToken& token)
{
    // The draw is made only for a new token, since && stops early. Values 50 to 99 dock at the
    // flank and 0 to 49 give placement 0, the nose, so the chances are even. Later calls pass 0,
    // which StartTending ignores.
    const int placement = token.status == eGoalNew && rand2(0, 99) > 49 ? mothering::kBesideFlank : 0;
    StartTending(token, placement, mothering::kTendAction);
}

GoalMotheringGroom::GoalMotheringGroom() : Goal(20061, "motheringGroom", true, kDefaultOwnerTag)
{
    SetFlagMask(kAlignment | kKeep | kAllowWhenPaired);
}

int GoalMotheringGroom::Filter(CharacterSprite& character, GoalSearchContext context, EventName, int& priority,
                               XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int&, int&, int&)
{
    return MotheringFilter(*this, character, context, priority, target1, target2);
}

void GoalMotheringGroom::Execute(CharacterSprite&, GoalToken& token)
{
    StartTending(token, mothering::kBesideFlank, mothering::kGroomAction);
}
