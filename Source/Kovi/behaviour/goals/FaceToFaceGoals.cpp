/*
 * Brings two pets together to play a matched pair of idle actions. Filter only sets the
 * relationship limits and leaves the choice of partner to MCIFilter; Execute picks a pair and
 * leaves the meeting and the token's progress to StandardFaceToFaceGoalLogic.
 */
#include "Kovi/behaviour/goals/FaceToFaceGoals.h"

#include "Engine/core/XMath.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/pet/PetSprite.h"

namespace {

constexpr int kIdleMeetDistance = 20;

} // namespace

GoalIdleWithPet::GoalIdleWithPet() : Goal(20046, "idleWithPet", true, kDefaultOwnerTag)
{
    SetFlagMask(kAlignment | kNoPauseBefore | kKeep | kAllowWhenPaired | kAllowInfant);
}

int GoalIdleWithPet::Filter(CharacterSprite& character, GoalSearchContext context, EventName event, int& priority,
                            XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1,
                            int& parameter2, int& parameter3)
{
    if (!PassesFilterGates(character)) return 0;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet) return 0;
    RelationshipRange friends;
    // Equal low and high bounds make the range a single point: affinity type 1 with modifier 0.
    friends.low.affinityType = 1;
    friends.low.affinityModifier = 0;
    friends.high.affinityType = 1;
    friends.high.affinityModifier = 0;
    friends.adultRule = 1;
    return pet->MCIFilter(GetRegistryIndex(), character, context, event, priority, target1, target2, parameter1,
                          parameter2, parameter3, friends, EventName(-1));
}

void GoalIdleWithPet::Execute(CharacterSprite& character, GoalToken& token)
{
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet) {
        token.status = eGoalFinished;
        return;
    }
    static constexpr int kPairs[5][2] = {{311, 312}, {313, 314}, {321, 322}, {323, 324}, {339, 340}};
    // The draw is turned into a row index, so 3 gives row 2, the actions 311 + 10 = 321 and 322.
    // It is made again on each call with a pet, whatever the token's status.
    const int pick = rand2(1, 5) - 1;
    pet->StandardFaceToFaceGoalLogic(token, UAction(kPairs[pick][0]), UAction(kPairs[pick][1]), kIdleMeetDistance);
}
