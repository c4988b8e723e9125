/*
 * Filters and plans goals around other pets, walls, clothes and contested toys. A filter returns 0
 * to stay out or a weight to compete, and the face-to-face goals leave that to FaceToFaceFilter
 * with a relationship range of their own. Execute fills token.plan for a new goal and otherwise
 * reacts to the plan's outcome, mostly through EndOnPlanResult; a failed climb may restart itself,
 * using a count kept in the token.
 */
#include "Kovi/behaviour/goals/SocialGoals.h"

#include "Engine/core/XMath.h"
#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/behaviour/goals/GoalFilterSupport.h"
#include "Kovi/behaviour/goals/PetPairGoals.h"
#include "Kovi/heredity/Allele.h"
#include "Kovi/heredity/Personality.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Oberon.h"
#include "Platform/Random.h"

namespace {

using goalfilter::FaceToFaceFilter;
using goalfilter::Range;

using behaviorhelpers::EndOnPlanResult;

using goalfilter::Screened;

int Attitude(PetSprite& pet, int trait)
{
    const Personality* personality = pet.GetPersonality();
    return personality ? personality->MatchAttitude(DataValue(100, 75), trait) : 0;
}

constexpr int kClimbPriority = 75;
constexpr int kDefendPriority = 99;
constexpr int kDefendWeight = 10000;
constexpr EventName kToyWanted = EventName(42);

} // namespace

RelationshipRange social::CircleRange() { return Range(2, 1, 2, 2, 0); }
RelationshipRange social::EnemyRange() { return Range(0, 0, 0, 0, 0); }
RelationshipRange social::DefendToyRange() { return Range(-1, 0, 0, 0, 1); }
// Kept in the token so that the count outlasts RestartGoal; a local would start over with each
// climb.
int& social::ClimbRestartsOf(GoalToken& token) { return token.goalValue2; }

// ---- Circling together ----

GoalCircleTogether::GoalCircleTogether() : Goal(20017, "circleTogether", true, kDefaultOwnerTag)
{
    SetFlagMask(kAlignment | kKeep);
}

int GoalCircleTogether::Filter(CharacterSprite& character, GoalSearchContext context, EventName event, int& priority,
                               XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1,
                               int& parameter2, int& parameter3)
{
    return FaceToFaceFilter(*this, character, context, event, priority, target1, target2, parameter1, parameter2,
                            parameter3, social::CircleRange());
}

void GoalCircleTogether::Execute(CharacterSprite& character, GoalToken& token)
{
    if (token.status != eGoalNew) {
        EndOnPlanResult(token);
        return;
    }
    character.EyesPleased();
    token.replace = false;
    token.plan.kind = ePlanCircleTogether;
    token.plan.parameters[0] = token.parameters[0];
    // -1 stands for no given length and draws one from 8 to 12; any other value is used as it is,
    // so a circle of 3 stays 3.
    token.plan.parameters[1] = token.parameters[1] == -1 ? rand2(social::kFewestCircles, social::kMostCircles)
                                                         : token.parameters[1];
    token.plan.parameters[2] = token.parameters[2];
    token.plan.values[0] = 0;
}

// ---- Climbing the walls ----

GoalClimbWall::GoalClimbWall() : Goal(20018, "climbWall", true, kDefaultOwnerTag)
{
    SetFlagMask(kKeep);
    mParameters[0] = 0;
}

// Open to a personality or idling search with both targets empty, in an area that has climbable
// walls. The weight is the mean of the attitudes for traits 5 and 0: 60 and 30 give 45. A pet
// without a personality gets 0 for both, which equals a refusal.
int GoalClimbWall::Filter(CharacterSprite& character, GoalSearchContext context, EventName, int& priority,
                          XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1, int&,
                          int&)
{
    if (!PassesFilterGates(character)) return 0;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet || (context != eSearchPersonality && context != eSearchIdling)) return 0;
    if (pet->GetAdjValue(eAdjChrz) != 0) return 0;
    const Area* area = g_Oberon.GetCurrentArea();
    if (!area || !area->GetHasClimbableWalls() || !pet->AmIOKToDoStuff()) return 0;
    if (!pet->GetIsMauk() && !pet->GetIsRuvo()) return 0;
    if (!IsEmpty(target1.get()) || !IsEmpty(target2.get())) return 0;
    target1 = Get_EmptySprite();
    target2 = Get_EmptySprite();
    priority = kClimbPriority;
    // 0 lets Execute retry a failed climb; any other value ends the goal on the first failure.
    parameter1 = 0;
    return (Attitude(*pet, 5) + Attitude(*pet, 0)) / 2;
}

void GoalClimbWall::Execute(CharacterSprite& character, GoalToken& token)
{
    auto* pet = dynamic_cast<PetSprite*>(&character);
    GoalManager* goals = pet ? pet->GetGoalManager() : nullptr;
    switch (token.status) {
    case eGoalNew:
        token.plan.kind = ePlanClimbWall;
        token.plan.parameters[0] = token.parameters[0];
        return;
    case eGoalPlanSucceeded: token.status = eGoalFinished; return;
    case eGoalPlanFailed:
        // A walk spoilt by a moved window is tried again a few times.
        if (token.parameters[0] == 0 && goals && ++social::ClimbRestartsOf(token) < social::kClimbTries) {
            // Counting from 0, the first three failures restart and the fourth ends the goal, so
            // there are at most four climbs. The counter goes up last in the test, so a climb with
            // another parameter or no manager leaves it alone.
            goals->RestartGoal(token);
            return;
        }
        token.status = eGoalFinished;
        return;
    default: return;
    }
}

// ---- Reacting to clothes ----

GoalClothed::GoalClothed() : Goal(20019, "clothed", true, kDefaultOwnerTag) { SetFlagMask(0); }

void GoalClothed::Execute(CharacterSprite& character, GoalToken& token)
{
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (token.status != eGoalNew) {
        EndOnPlanResult(token);
        return;
    }
    if (!pet || pet->GetIsNewborn()) {
        token.status = eGoalFinished;
        return;
    }
    token.replace = true;
    token.plan.kind = ePlanMetascript;
    VrelSprite* clothes = token.target1.get();
    const int t9 = pet->GetTraitValue2(pet, 9), t6 = pet->GetTraitValue2(pet, 6), t7 = pet->GetTraitValue2(pet, 7);
    // Empty clothes count as not liked, and so do clothes the pet is finicky about even when it
    // feels OK about them.
    const bool likes = !IsEmpty(clothes) && pet->IFeelOKAbout(clothes) && !pet->IFeelFinickyAbout(clothes);
    // Starts from the put-out script, which trait 7 splits at 50; the next line replaces it only
    // for liked clothes. A t7 of 60 gives kCrossAtClothes, and a t9 of 80 keeps that even when the
    // clothes are liked.
    int script = t7 < 50 ? social::kShyOfClothes : social::kCrossAtClothes;
    // The percentage is drawn only for liked clothes with t9 up to 75 and t6 below 10; a draw
    // under 25 then keeps the put-out script despite the liking.
    if (likes && t9 <= 75 && !(t6 < 10 && platform::GamePercent() < 25)) script = social::kLikesClothes;
    token.plan.parameters[0] = script;
    token.plan.parameters[1] = 0;
    token.plan.parameters[2] = 0;
    // The clothes have been judged by now, so the script runs with an empty target in both token
    // and plan.
    token.target1 = Get_EmptySprite();
    token.plan.target1 = Get_EmptySprite();
}

// ---- Comforting ----

GoalComfortPet::GoalComfortPet() : Goal(20020, "comfortPet", true, kDefaultOwnerTag)
{
    SetFlagMask(kAlignment | kKeep);
}

int GoalComfortPet::Filter(CharacterSprite& character, GoalSearchContext context, EventName event, int& priority,
                           XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1,
                           int& parameter2, int& parameter3)
{
    return FaceToFaceFilter(*this, character, context, event, priority, target1, target2, parameter1, parameter2,
                            parameter3, petpair::AdultAndChildRange());
}

void GoalComfortPet::Execute(CharacterSprite& character, GoalToken& token)
{
    if (token.status != eGoalNew) {
        EndOnPlanResult(token);
        return;
    }
    auto* pet = dynamic_cast<PetSprite*>(&character);
    VrelSprite* other = token.target2.get();
    auto* partner = !IsEmpty(other) && pet && pet->IsThisAPet(other) ? dynamic_cast<PetSprite*>(other) : nullptr;
    if (!partner) {
        token.status = eGoalFinished;
        return;
    }
    token.replace = true;
    // The question is asked both ways, and only a pair with differing answers goes on. An adult
    // facing a young pet gets true against false and plans with 1; the young pet gets false
    // against true and plans with 0.
    const bool iAmAdult = pet->AmIAnAdultToYou(partner);
    // Two grown-ups or two young pets have no one to comfort.
    if (iAmAdult == partner->AmIAnAdultToYou(pet)) {
        token.status = eGoalFinished;
        return;
    }
    token.plan.kind = ePlanComfortPet;
    token.plan.parameters[0] = iAmAdult ? 1 : 0;
}

// ---- A show of hostility ----

GoalDealWithEnemy::GoalDealWithEnemy() : Goal(20021, "dealWithEnemy", true, kDefaultOwnerTag)
{
    SetFlagMask(kAlignment | kNoPauseBefore | kKeep | kAllowWhenPaired);
}

int GoalDealWithEnemy::Filter(CharacterSprite& character, GoalSearchContext context, EventName event, int& priority,
                              XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1,
                              int& parameter2, int& parameter3)
{
    return FaceToFaceFilter(*this, character, context, event, priority, target1, target2, parameter1, parameter2,
                            parameter3, social::EnemyRange());
}

// Does not look at token.status itself but leaves it to StandardFaceToFaceGoalLogic, so a pair of
// actions is drawn on each call, whatever the status.
void GoalDealWithEnemy::Execute(CharacterSprite& character, GoalToken& token)
{
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet) {
        token.status = eGoalFinished;
        return;
    }
    static constexpr int kShows[3][2] = {{319, 320}, {315, 316}, {317, 318}};
    const int r = rand2(1, 3);
    // r runs from 1 to 3, hence the - 1. Both actions come from one row so that they belong
    // together: r = 2 gives 315 and 316.
    pet->StandardFaceToFaceGoalLogic(token, UAction(kShows[r - 1][0]), UAction(kShows[r - 1][1]), 50);
}

// ---- Keeping a toy ----

GoalDefendToy::GoalDefendToy() : Goal(20023, "defendToy", true, kDefaultOwnerTag)
{
    SetFlagMask(kAlignment | kKeep);
}

// Answers only the kToyWanted event, with the toy in target1 and the other pet in target2. The
// relationship is checked against the range and, unless the goal allows infants, once more through
// target2.
int GoalDefendToy::Filter(CharacterSprite& character, GoalSearchContext context, EventName event, int& priority,
                          XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int&, int&, int&)
{
    if (!PassesFilterGates(character)) return 0;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet || context != eSearchEvent || event != kToyWanted || pet->GetAdjValue(eAdjChrz) != 1) return 0;
    if (!IsEmpty(target1.get()) && Screened(target1.get())) return 0;
    VrelSprite* other = target2.get();
    if (IsEmpty(other) || !pet->IsThisAPet(other)) return 0;
    auto* rival = dynamic_cast<PetSprite*>(other);
    // Asked in both directions, so it is true whichever of the two is the adult.
    const bool adultPair = pet->AmIAnAdultToYou(other) || (rival && rival->AmIAnAdultToYou(pet));
    const RelationshipRange range = social::DefendToyRange();
    if (!pet->MatchRelationshipRangeCheck(range, adultPair)) return 0;
    if (IsEmpty(target1.get())) return 0;
    if (!GetAllowInfant() && !pet->MatchRelationships(target2, range, true)) return 0;
    priority = kDefendPriority;
    // A flat weight: once the tests pass, the pet's attitudes have no say.
    return kDefendWeight;
}

void GoalDefendToy::Execute(CharacterSprite&, GoalToken& token)
{
    if (token.status != eGoalNew) {
        EndOnPlanResult(token);
        return;
    }
    token.replace = true;
    token.plan.kind = ePlanDefendToy;
}
