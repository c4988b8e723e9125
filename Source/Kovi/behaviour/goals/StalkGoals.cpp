/*
 * Weighs and runs two goals in which a pet goes after something: stalking a toy or a mouse, and
 * taking a toy out of another pet's hold. A Filter returns a weight, with 0 as a refusal, and
 * hands back priority and targets through its reference arguments. Execute then works from the
 * token: it names a plan while the goal is new and finishes the goal once that plan has ended. A
 * failed steal can leave a chewing goal in its place.
 */
#include "Kovi/behaviour/goals/StalkGoals.h"

#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/behaviour/goals/GoalFilterSupport.h"
#include "Kovi/heredity/Personality.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/world/CursorSprite.h"

namespace {

using goalfilter::InScreenSaver;
using goalfilter::Screened;
using goalfilter::Attitude;

using behaviorhelpers::IsCursor, behaviorhelpers::Adj;

// Gives -1 when the sprite is no pet, has no goal manager or has no active goal, so a caller can
// compare the result with a goal kind without null tests.
int ActiveGoalOf(VrelSprite* sprite)
{
    auto* other = dynamic_cast<PetSprite*>(sprite);
    GoalManager* goals = other ? other->GetGoalManager() : nullptr;
    GoalToken* active = goals ? goals->GetActiveGoalToken() : nullptr;
    return active ? active->kind : -1;
}

} // namespace

// ---- Stalking ----

GoalStalkAttackSprite::GoalStalkAttackSprite() : Goal(20098, "stalkAttackSprite", true, kDefaultOwnerTag)
{
    SetFlagMask(kKeep);
}

int GoalStalkAttackSprite::Filter(CharacterSprite& character, GoalSearchContext context, EventName event,
                                  int& priority, XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2,
                                  int&, int&, int&)
{
    if (!PassesFilterGates(character)) return 0;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet || context == eSearchBiorhythm || context > eSearchIdling) return 0;
    if (!pet->AmIOKToDoStuff() || pet->GetAdjValue(eAdjChrz) != 0 || Screened(target1.get())) return 0;
    double factor = 1.0;
    // With nothing offered the pet looks for a toy itself and factor stays 1.0; the container and
    // speed tests in the other branch apply to an offered prey only.
    if (IsEmpty(target1.get())) {
        target1 = pet->FindAttackableToy();
        if (!target1.get()) return 0;
    } else {
        VrelSprite* prey = target1.get();
        if (pet->IsSpriteInStrongContainer1(prey) || Adj(prey, 8) == 100) return 0;
        const int mouseLike = Adj(prey, 36);
        // This value is tested before speed, so 95 gives 10.0 whether or not the prey moves. At 60
        // a moving or hand-held prey gets 2.0 and a still one 1.5.
        if (mouseLike > 90) factor = 10.0;
        else if (pet->GetSpriteSpeed1(prey) >= 1 || pet->IsSpriteBeingHeldByCursor1(prey)) factor = 2.0;
        else factor = mouseLike > 50 ? 1.5 : 1.0;
    }
    VrelSprite* prey = target1.get();
    if (!pet->IFeelOKAbout(prey) || pet->IFeelFinickyAbout(prey)) return 0;
    Personality* personality = pet->GetPersonality();
    const int attitude =
        personality && prey != Get_EmptySprite() ? personality->MatchAttitude(DataValue(100, 100), prey) : 0;
    // The second target ends up as the empty sprite or the search is refused: a cursor is swapped
    // for it at the cost of a quarter of the weight, and another sprite returns 0.
    if (IsEmpty(target2.get())) {
        target2 = Get_EmptySprite();
    } else if (IsCursor(target2.get())) {
        target2 = Get_EmptySprite();
        factor *= 0.75;
    } else {
        return 0;
    }
    // Priority has to be settled before AlreadyAfter, which takes it as an argument.
    if (Adj(prey, 36) > 90 && !InScreenSaver()) priority = 99;
    else if (context == eSearchEvent && event != 4 && event != 5 && event != 6 && event != 20 && event != 21)
        priority = 25;
    else priority = 75;
    if (goalfilter::AlreadyAfter(*pet, eGoalStalkAttackSprite, prey, priority)) return 0;
    const int m1 = Attitude(*pet, 0, 150, 1), m2 = Attitude(*pet, 100, 150, 0);
    // The integer divisions come before the factor: attitude 60 with m1 40 and m2 20 gives 20 + 30
    // = 50, and a factor of 10.0 * 0.75 raises that to 375.
    return int((attitude / 3 + (m1 + m2) / 2) * factor);
}

void GoalStalkAttackSprite::Execute(CharacterSprite&, GoalToken& token)
{
    switch (token.status) {
    case eGoalNew: token.plan.kind = ePlanStalkAttackSprite; return;
    case eGoalPlanSucceeded:
    case eGoalPlanFailed: token.status = eGoalFinished; return;
    default: return;
    }
}

// ---- Stealing a toy ----

GoalStealToy::GoalStealToy() : Goal(20099, "stealToy", true, kDefaultOwnerTag)
{
    SetFlagMask(kAlignment | kKeep);
}

int GoalStealToy::Filter(CharacterSprite& character, GoalSearchContext context, EventName event, int& priority,
                         XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int&, int&, int&)
{
    if (!PassesFilterGates(character)) return 0;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet || context != eSearchEvent || (event != 19 && event != 21 && event != 33)) return 0;
    if (pet->GetAdjValue(eAdjChrz) != 1 || Screened(target1.get())) return 0;
    VrelSprite* holder = target2.get();
    if (!holder || !pet->IsThisAPet(holder) || !holder->GetIsRuvo()) return 0;
    // The offered first target is replaced by what the holder has now, and it stays replaced even
    // if a later test returns 0.
    VrelSprite* toy = pet->GetWhatThisSpriteIsHolding1(holder);
    if (!toy) return 0;
    target1 = toy;
    const int busy = ActiveGoalOf(holder);
    // A chewing holder qualifies for all three events, a tugging one just for event 33.
    if (busy != eGoalChewOnSprite && !(busy == eGoalTugOnSprite && event == 33)) return 0;
    // The inviter renews its invitation with every wait; a dog already answering it would start over each time.
    if (event == 33 && pet->GetGoalManager() && pet->GetGoalManager()->GetCurrentGoalOf(eGoalStealToy, toy, holder, 0))
        return 0;
    auto* other = dynamic_cast<PetSprite*>(holder);
    // One adult between the two is enough. The range check then decides alone; otherwise the
    // relationship to the holder must match the range as well.
    const bool adult = pet->AmIAnAdultToYou(holder) || (other && other->AmIAnAdultToYou(pet));
    RelationshipRange range;
    range.low.affinityType = 0;
    range.low.affinityModifier = 0;
    range.high.affinityType = 1;
    range.high.affinityModifier = 0;
    range.adultRule = 0;
    if (!pet->MatchRelationshipRangeCheck(range, adult)) return 0;
    if (!adult && !pet->MatchRelationships(target2, range, true)) return 0;
    priority = 98;
    // A tug event skips trait and attitude. For the other two events an attitude of 30 stays 30,
    // or becomes 300 when trait 4 is above 50.
    if (event == 33) return kTugWeight;
    const double factor = pet->GetTraitValue2(pet, 4) > 50 ? 10.0 : 1.0;
    return int(Attitude(*pet, 100, 50, 4) * factor);
}

void GoalStealToy::Execute(CharacterSprite& character, GoalToken& token)
{
    auto* pet = dynamic_cast<PetSprite*>(&character);
    switch (token.status) {
    case eGoalNew: token.plan.kind = ePlanStealToy; return;
    case eGoalPlanSucceeded: token.status = eGoalFinished; return;
    case eGoalPlanFailed: {
        // The steal ends whatever follows; chewing is added as a goal of its own, with the same
        // priority and toy.
        token.status = eGoalFinished;
        VrelSprite* toy = token.target1.get();
        GoalManager* goals = pet ? pet->GetGoalManager() : nullptr;
        // Could not get it: chew on it instead, unless the user has taken it.
        if (goals && toy && !pet->IsSpriteBeingHeldByCursor1(toy))
            goals->AddGoal(GoalToken(eGoalChewOnSprite, token.priority, toy, Get_EmptySprite(), -1, -1, -1));
        return;
    }
    default: return;
    }
}
