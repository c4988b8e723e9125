/*
 * One goal serves both wrestling pets. Filter sets parameter1 to 1 and leaves the choice of
 * partner and weight to the pet's MCIFilter. Execute keeps its stage in the token and normally
 * runs an ambush plan, then restarts itself for the wrestle plan. The token's parameters[0] tells
 * the two sides apart, and two pets on the same side must not ambush each other.
 */
#include "Kovi/behaviour/goals/WrestleGoals.h"

#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/behaviour/goals/GoalFilterSupport.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"

GoalWrestlePet::GoalWrestlePet() : Goal(20108, "wrestlePet", true, kDefaultOwnerTag)
{
    SetFlagMask(kAlignment | kKeep);
    mParameters[0] = 1;
}

RelationshipRange GoalWrestlePet::Range()
{
    return goalfilter::Range(0, 0, 1, 0, 0);
}

int& GoalWrestlePet::StageOf(GoalToken& token) { return token.goalValue1; }

int GoalWrestlePet::Filter(CharacterSprite& character, GoalSearchContext context, EventName event, int& priority,
                           XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1,
                           int& parameter2, int& parameter3)
{
    if (!PassesFilterGates(character)) return 0;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet) return 0;
    // The answering pet gets its goal from the starter's event, never from the search.
    if (event >= 24 && event <= 37) return 0;
    parameter1 = 1;
    return pet->MCIFilter(GetRegistryIndex(), character, context, event, priority, target1, target2, parameter1,
                          parameter2, parameter3, Range(), EventName(-1));
}

void GoalWrestlePet::Execute(CharacterSprite& character, GoalToken& token)
{
    auto* pet = dynamic_cast<PetSprite*>(&character);
    GoalManager* goals = pet ? pet->GetGoalManager() : nullptr;
    // Refers to the token's own value, so a stage set here still holds after a restart.
    int& stage = StageOf(token);
    switch (token.status) {
    case eGoalNew: {
        if (!pet) {
            token.status = eGoalFinished;
            return;
        }
        token.replace = true;
        // Side 0 with a nonzero parameters[1] skips the ambush and goes straight to the wrestle.
        // With parameters[1] at 0 it takes the ambush plan like the other side.
        if (token.parameters[0] == 0 && token.parameters[1] != 0 && stage == kAmbush) stage = kWrestle;
        if (stage == kAmbush) {
            VrelSprite* other = token.target2.get();
            if (!IsEmpty(other) && other != pet && pet->IsThisAPet(other)) {
                auto* partner = dynamic_cast<PetSprite*>(other);
                GoalManager* theirs = partner ? partner->GetGoalManager() : nullptr;
                // If any link is missing, no clash is seen and the ambush goes ahead. If both
                // tokens have 1 in parameters[0], this pet gives up; with 1 against 0 it carries
                // on.
                const GoalToken* top = theirs ? theirs->GetActiveGoalToken() : nullptr;
                // Both on the same side would ambush each other: this one gives up.
                if (top && top->kind == eGoalWrestlePet && top->parameters[0] == token.parameters[0]) {
                    token.status = eGoalFinished;
                    return;
                }
            }
            token.plan.kind = ePlanAmbushPet;
            token.plan.parameters[0] = token.parameters[0];
            token.plan.parameters[1] = token.parameters[1];
        } else {
            token.plan.kind = ePlanWrestlePet;
            token.plan.parameters[0] = token.parameters[0];
        }
        return;
    }
    case eGoalPlanSucceeded:
        // The flag is read from the plan, not from the token. If it is 0 the goal ends here
        // although the ambush succeeded. The stage has to change before the restart, or the ambush
        // would run again.
        if (stage == kAmbush && token.plan.parameters[1] != 0 && goals) {
            stage = kWrestle;
            goals->RestartGoal(token);
            return;
        }
        token.status = eGoalFinished;
        return;
    case eGoalPlanFailed: token.status = eGoalFinished; return;
    default: return;
    }
}
