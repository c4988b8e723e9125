/*
 * Plays out a feeling toward a sprite, and lets an idle paired pet put on a show beside a toy for
 * its partner. GoalEmotional has no filter here; its Execute hands the token's parameters to the
 * plan, then reads the same slots back after success to see whether a follow-up goal was
 * requested. GoalFierceInfant picks its own toy and partner in Filter and passes them on to a
 * single plan, ending on either result.
 */
#include "Kovi/behaviour/goals/EmotionGoals.h"

#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"

namespace {

// The largest 16-bit unsigned value marks a pet with no partner, so it must be ruled out before
// the number is narrowed to int16_t for the lookup.
constexpr uint16_t kNobody = 65535;

} // namespace

// ---- Showing a feeling ----

GoalEmotional::GoalEmotional() : Goal(20026, "emotional", true, kDefaultOwnerTag) { SetFlagMask(0); }

void GoalEmotional::Execute(CharacterSprite& character, GoalToken& token)
{
    auto* pet = dynamic_cast<PetSprite*>(&character);
    switch (token.status) {
    case eGoalNew:
        token.replace = true;
        token.plan.kind = ePlanEmotional;
        // The sprite the feeling is about becomes the first target of both plan and token, so a
        // follow-up goal is aimed at it too.
        if (!IsEmpty(token.target2.get())) {
            token.plan.target1 = token.target2;
            token.target1 = token.target2;
        }
        // The plan may write a follow-up goal into the first two parameters.
        for (int i = 0; i < 3; ++i) {
            token.plan.parameters[i] = token.parameters[i];
            token.parameters[i] = -1;
        }
        return;
    case eGoalPlanSucceeded: {
        token.status = eGoalFinished;
        // Still -1 means the plan asked for nothing, since the slots were reset to that value when
        // it started.
        if (token.parameters[0] == -1 || !pet) return;
        // A pet already busy lining up with another is left to it.
        auto* other = dynamic_cast<PetSprite*>(token.plan.target1.get());
        auto* aboutPet = dynamic_cast<PetSprite*>(token.target2.get());
        if (other && pet->IsThisAPet(other) && pet->IsPetInAnAlignmentGoal(aboutPet)) return;
        if (GoalManager* goals = pet->GetGoalManager())
            goals->AddGoal(GoalToken(token.parameters[0], token.priority, token.target1, Get_EmptySprite(),
                                     token.parameters[1], token.parameters[2], -1));
        return;
    }
    case eGoalPlanFailed: token.status = eGoalFinished; return;
    default: return;
    }
}

// ---- The fierce infant ----

GoalFierceInfant::GoalFierceInfant() : Goal(20029, "fierceInfant", true, kDefaultOwnerTag)
{
    // Only a paired pet is ever proposed, so the paired gate must let it through.
    SetFlagMask(kKeep | kAllowInfant | kAllowWhenPaired);
}

int GoalFierceInfant::Filter(CharacterSprite& character, GoalSearchContext context, EventName, int& priority,
                             XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1, int&,
                             int&)
{
    if (!PassesFilterGates(character)) return 0;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet || context != eSearchIdling) return 0;
    if (!pet->AmIOKToDoStuff() || pet->GetPairedPetNumber() == kNobody) return 0;
    // The filter chooses both sprites itself, so a search that already carries a target is
    // declined.
    if (!IsEmpty(target1.get()) || !IsEmpty(target2.get())) return 0;
    PetSprite* partner = PetSprite::FindPet(int16_t(pet->GetPairedPetNumber()));
    // The partner may not be found, and a pet paired with its own number would otherwise perform
    // for itself.
    if (!partner || partner == pet) return 0;
    VrelSprite* toy = pet->GetCloseToy(nullptr);
    if (IsEmpty(toy)) return 0;
    target1 = toy;
    target2 = partner;
    parameter1 = 1;
    priority = 98;
    return 100;
}

void GoalFierceInfant::Execute(CharacterSprite&, GoalToken& token)
{
    switch (token.status) {
    case eGoalNew:
        token.replace = true;
        token.plan.kind = ePlanFierceInfant;
        token.plan.target1 = token.target1;
        token.plan.target2 = token.target2;
        for (int& p : token.plan.parameters) p = token.parameters[0];
        return;
    case eGoalPlanSucceeded:
    case eGoalPlanFailed: token.status = eGoalFinished; return;
    default: return;
    }
}
