/*
 * Weighs and starts a pet's misbehaviour. Filter accepts only a free pet searching for its own
 * goals with no targets offered, and uses its personality match as the weight. Execute draws once
 * for a new token to choose between a played action and a mess, then finishes whether that plan
 * succeeds or fails.
 */
#include "Kovi/behaviour/goals/NaughtyGoals.h"

#include "Engine/core/XMath.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/heredity/Personality.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"

namespace {

constexpr int kNaughtyAttitude = 4;
constexpr int kNaughtyPriority = 98;

} // namespace

GoalNaughty::GoalNaughty() : Goal(20063, "naughty", true, kDefaultOwnerTag) { SetFlagMask(kKeep); }

int GoalNaughty::Filter(CharacterSprite& character, GoalSearchContext context, EventName, int& priority,
                        XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int&, int&, int&)
{
    if (!PassesFilterGates(character)) return 0;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet || (context != eSearchPersonality && context != eSearchIdling) || !pet->AmIOKToDoStuff()) return 0;
    if (!IsEmpty(target1.get()) || !IsEmpty(target2.get())) return 0;
    const Personality* personality = pet->GetPersonality();
    if (!personality) return 0;
    // The targets are filled in only after the last refusal, so a rejected search leaves them as
    // they were.
    target1 = Get_EmptySprite();
    target2 = Get_EmptySprite();
    priority = kNaughtyPriority;
    return personality->MatchAttitude(DataValue(100, 50), kNaughtyAttitude);
}

void GoalNaughty::Execute(CharacterSprite&, GoalToken& token)
{
    token.secondFlag = 1;
    switch (token.status) {
    case eGoalNew:
        token.replace = true;
        // Draws 0 to 79 play an action, 80 to 99 make a mess.
        if (rand2(0, 99) < kActionChance) {
            token.plan.kind = ePlanNaughtyMetascript;
            // The offset runs from 0 to 3, giving actions 575 to 578.
            token.plan.parameters[0] = kFirstAction + rand2(0, kLastAction - kFirstAction);
        } else {
            token.plan.kind = ePlanNaughtyMakeAMess;
        }
        return;
    case eGoalPlanSucceeded:
    case eGoalPlanFailed: token.status = eGoalFinished; return;
    default: return;
    }
}
