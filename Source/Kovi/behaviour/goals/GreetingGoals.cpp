/*
 * Builds the token plans for three greetings: to another pet, to a pet of a new kind and to the
 * user. GoalGreetPet takes part in the goal search through its Filter and leaves the meeting
 * itself to the pet's face-to-face logic. The other two drive the token directly: a new token gets
 * a plan, and the end of that plan brings Execute back to finish the goal or start its next stage.
 * GoalGreetUser keeps its stage in the token, so it survives from one call to the next.
 */
#include "Kovi/behaviour/goals/GreetingGoals.h"

#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/pet/KoviInternals.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/world/CursorSprite.h"
#include "Platform/Random.h"

namespace {

constexpr int kFirstInvitation = 24;
constexpr int kLastInvitation = 37;
constexpr int kGreetDistance = 50;
constexpr UAction kGreetUserAction = UAction(398);
constexpr UAction kGreetNewSpeciesAction = UAction(399);

} // namespace

GoalGreetPet::GoalGreetPet() : Goal(20035, "greetPet", true, kDefaultOwnerTag)
{
    SetFlagMask(kAlignment | kNoPauseBefore | kKeep | kBlocksSearch | kAllowWhenPaired | kAllowInfant);
}

// Two cheap tests come first, then the pet's own MCIFilter does the scoring and fills in targets
// and parameters. The event range includes both ends: 24 and 37 pass, 23 and 38 give 0. A
// character that is not a PetSprite also gives 0.
int GoalGreetPet::Filter(CharacterSprite& character, GoalSearchContext context, EventName event, int& priority,
                         XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1,
                         int& parameter2, int& parameter3)
{
    if (event < kFirstInvitation || event > kLastInvitation) return 0;
    if (!PassesFilterGates(character)) return 0;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet) return 0;
    RelationshipRange anyone;
    anyone.low.affinityType = -1;
    anyone.adultRule = 1;
    return pet->MCIFilter(GetRegistryIndex(), character, context, event, priority, target1, target2, parameter1,
                          parameter2, parameter3, anyone, EventName(-1));
}

// Picks a pair of actions from how the two pets stand to each other and hands it on with the
// token. The token's status is not examined here, except that a character that is no pet finishes
// the goal at once.
void GoalGreetPet::Execute(CharacterSprite& character, GoalToken& token)
{
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet) {
        token.status = eGoalFinished;
        return;
    }
    VrelSprite* other = token.target2.get();
    const RelationshipRecord relationship = pet->ReadSpriteRelationship(other, false);
    UAction first, second;
    // Age is tested before affinity, so a parent and child greet as such whatever their
    // relationship record says. Both cases use the same two actions in opposite order: 349 then
    // 350 for the adult, 350 then 349 for the child.
    if (pet->AmIAnAdultToYou(other)) {
        first = UAction(349), second = UAction(350);
    } else if (pet->AmIAChildToYou(other)) {
        first = UAction(350), second = UAction(349);
    } else if (relationship.affinityType != 0) {
        // Any nonzero affinity type takes this pair. Only pets with type 0 reach the roll below,
        // where 50 and above gives 317 and 318, and less gives 315 and 316.
        first = UAction(307), second = UAction(308);
    } else if (platform::GamePercent() >= 50) {
        first = UAction(317), second = UAction(318);
    } else {
        first = UAction(315), second = UAction(316);
    }
    pet->StandardFaceToFaceGoalLogic(token, first, second, kGreetDistance);
}

GoalGreetNewSpecies::GoalGreetNewSpecies() : Goal(20037, "greetNewSpecies", true, kDefaultOwnerTag)
{
    SetFlagMask(kKeep | kBlocksSearch | kAllowWhenPaired | kAllowInfant);
}

void GoalGreetNewSpecies::Execute(CharacterSprite& character, GoalToken& token)
{
    switch (token.status) {
    case eGoalNew:
        character.DetachSprites(-1, 666);
        token.replace = true;
        token.plan.kind = ePlanMetascript;
        token.plan.parameters[0] = kGreetNewSpeciesAction;
        token.plan.parameters[1] = 1;
        token.plan.parameters[2] = 0;
        break;
    // The greeting is a single plan and is not retried, so success and failure end the goal alike.
    case eGoalPlanSucceeded:
    case eGoalPlanFailed: token.status = eGoalFinished; break;
    default: break;
    }
}

GoalGreetUser::GoalGreetUser() : Goal(20038, "greetUser", true, kDefaultOwnerTag)
{
    SetFlagMask(kKeep | kBlocksSearch);
}

void GoalGreetUser::Execute(CharacterSprite& character, GoalToken& token)
{
    // A reference into the token, so writing it stores the stage: 0 walks to the cursor sprite, 1
    // plays the greeting.
    int& stage = token.goalValue1;
    switch (token.status) {
    case eGoalNew:
        token.replace = true;
        if (stage == 0) {
            auto* pet = dynamic_cast<PetSprite*>(&character);
            token.plan.kind = ePlanGoToSprite;
            token.plan.target1 = Get_g_CursorSprite();
            token.plan.parameters[0] = 0;
            token.plan.parameters[1] = pet ? pet->GetInternals().edgeMarginX : 0;
            token.plan.parameters[2] = 1;
        } else {
            token.plan.kind = ePlanMetascript;
            token.plan.parameters[0] = kGreetUserAction;
            token.plan.parameters[1] = 1;
            token.plan.parameters[2] = 1;
        }
        break;
    case eGoalPlanSucceeded:
    case eGoalPlanFailed:
        // Traced: the walk ends at stage 0, the stage becomes 1 and the goal starts anew; the
        // greeting ends at stage 1 and the goal finishes here.
        if (stage >= 1) {
            token.status = eGoalFinished;
            break;
        }
        // Walked up to the hand or not: the greeting follows in this same update.
        stage = 1;
        // The stage has to be raised before this call, because eGoalNew chooses its plan by it; at
        // 0 the pet would walk again. Without a goal manager the token is only marked new, for a
        // later call to pick up.
        if (auto* pet = dynamic_cast<PetSprite*>(&character); pet && pet->GetGoalManager())
            pet->GetGoalManager()->RestartGoal(token);
        else
            token.status = eGoalNew;
        break;
    default: break;
    }
}
