/*
 * Supplies the weights and plans for five goals between two pets. For the nose, eye and gazing
 * goals, Filter passes a relationship range through Meeting to the pet's MCIFilter; mating runs
 * its own checks before the same call, and mounting uses the base filter. Execute then either
 * hands a new token to the pet's face-to-face logic or fills in token.plan, and on later calls
 * lets EndOnPlanResult deal with the outcome. In the gazing, mating and mounting goals the two
 * pets are told apart by parameters[0], which has to be settled before it is copied into the plan.
 */
#include "Kovi/behaviour/goals/MatingGoals.h"

#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/behaviour/goals/GoalFilterSupport.h"
#include "Kovi/behaviour/goals/PetPairGoals.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/world/CursorSprite.h"

namespace {

RelationshipRange Range(int lowType, int lowLevel, int highType, int highLevel)
{
    return goalfilter::Range(lowType, lowLevel, highType, highLevel, 0);
}

PetSprite* AsPet(CharacterSprite& me, VrelSprite* sprite)
{
    // Empty sprites and non-pets both come back as null, so callers can pass a raw target without
    // testing it first.
    if (IsEmpty(sprite) || !me.IsThisAPet(sprite)) return nullptr;
    return dynamic_cast<PetSprite*>(sprite);
}

using behaviorhelpers::RunningGoalOf;

// The gates are tested before the cast, and a character that is not a pet weighs 0, which means
// the goal is not proposed. Otherwise the weight is what MCIFilter returns for this goal's
// registry index and the given range.
int Meeting(const Goal& goal, CharacterSprite& character, GoalSearchContext context, EventName event, int& priority,
            XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& p1, int& p2, int& p3,
            const RelationshipRange& range)
{
    if (!goal.PassesFilterGates(character)) return 0;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet) return 0;
    return pet->MCIFilter(goal.GetRegistryIndex(), character, context, event, priority, target1, target2, p1, p2, p3,
                          range, EventName(-1));
}

// Two pets running the same pair goal never share a role: the later one takes the other.
void TakeTheOtherRole(CharacterSprite& me, VrelSprite* partner, int goal, GoalToken& token)
{
    // The partner's running goal is compared by kind and role, and only a clash changes this
    // token: if both hold 0 this one becomes 1, and if both hold the same non-zero value this one
    // becomes 0. Once the roles differ, further calls change nothing. The test against &token
    // keeps a token from clashing with itself.
    const GoalToken* theirs = RunningGoalOf(AsPet(me, partner));
    if (theirs && theirs != &token && theirs->kind == goal && theirs->parameters[0] == token.parameters[0])
        token.parameters[0] = token.parameters[0] == 0 ? 1 : 0;
}

using behaviorhelpers::EndOnPlanResult;

// A character that is not a pet has no face-to-face logic to run, so its goal is finished at once
// instead of being left pending. The two actions are passed on in the order given, with the
// meeting distance.
bool FaceToFace(CharacterSprite& character, GoalToken& token, int first, int second, int meetDistance)
{
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet) {
        token.status = eGoalFinished;
        return false;
    }
    return pet->StandardFaceToFaceGoalLogic(token, UAction(first), UAction(second), meetDistance);
}

} // namespace

namespace mating {

RelationshipRange FondRange() { return Range(2, 2, 2, 3); }
// Both ends are the same level, so mating starts just above FondRange: level 3 of type 2 still
// belongs to the greetings, level 4 to mating.
RelationshipRange MateRange() { return Range(2, 4, 2, 4); }

} // namespace mating

// ---- Licking noses and making eyes ----

GoalLickNoses::GoalLickNoses() : Goal(20051, "lickNoses", true, kDefaultOwnerTag)
{
    SetFlagMask(kAlignment | kNoPauseBefore | kKeep | kAllowWhenPaired);
}

int GoalLickNoses::Filter(CharacterSprite& character, GoalSearchContext context, EventName event, int& priority,
                          XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1,
                          int& parameter2, int& parameter3)
{
    return Meeting(*this, character, context, event, priority, target1, target2, parameter1, parameter2, parameter3,
                   mating::FondRange());
}

void GoalLickNoses::Execute(CharacterSprite& character, GoalToken& token)
{
    FaceToFace(character, token, 309, 310, 0);
}

GoalLoveEyes::GoalLoveEyes() : Goal(20055, "loveEyes", true, kDefaultOwnerTag)
{
    SetFlagMask(kAlignment | kNoPauseBefore | kKeep | kAllowWhenPaired);
}

int GoalLoveEyes::Filter(CharacterSprite& character, GoalSearchContext context, EventName event, int& priority,
                         XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1,
                         int& parameter2, int& parameter3)
{
    return Meeting(*this, character, context, event, priority, target1, target2, parameter1, parameter2, parameter3,
                   mating::FondRange());
}

void GoalLoveEyes::Execute(CharacterSprite& character, GoalToken& token)
{
    FaceToFace(character, token, 329, 330, 20);
}

// ---- Gazing at a lover ----

GoalLookAtLover::GoalLookAtLover() : Goal(20054, "lookAtLover", true, kDefaultOwnerTag)
{
    SetFlagMask(kKeep | kAllowWhenPaired);
}

int GoalLookAtLover::Filter(CharacterSprite& character, GoalSearchContext context, EventName event, int& priority,
                            XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1,
                            int& parameter2, int& parameter3)
{
    return Meeting(*this, character, context, event, priority, target1, target2, parameter1, parameter2, parameter3,
                   petpair::BattEyesRange());
}

void GoalLookAtLover::Execute(CharacterSprite& character, GoalToken& token)
{
    // The role is settled on every call, whatever the status, and copied to the plan straight
    // after, so the plan's role keeps matching the token's. This is harmless to repeat because
    // roles that already differ are left alone.
    TakeTheOtherRole(character, token.target2.get(), eGoalLookAtLover, token);
    token.plan.parameters[0] = token.parameters[0];
    if (token.status == eGoalNew) {
        token.replace = true;
        token.plan.kind = ePlanLookAtLover;
    } else {
        EndOnPlanResult(token);
    }
}

// ---- Mating ----

GoalMate::GoalMate() : Goal(20058, "mate", true, kDefaultOwnerTag)
{
    SetFlagMask(kAlignment | kNoPauseBefore | kKeep | kBlocksSearch);
    mParameters[0] = 1;
}

int GoalMate::Filter(CharacterSprite& character, GoalSearchContext context, EventName event, int& priority,
                     XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1,
                     int& parameter2, int& parameter3)
{
    if (!PassesFilterGates(character)) return 0;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet) return 0;
    const CursorSprite* hand = Get_g_CursorSprite();
    // A hand still for exactly 12000 frames passes and 12001 fails. With no hand sprite at all the
    // test is skipped.
    if (hand && hand->GetStillFrames() > mating::kMostHandStillFrames) return 0;
    const KoviInfo* record = pet->GetKoviInfo();
    if (record && record->isNeutered != 0) return 0;
    // 65535 is the number of a pet with no partner, so a pet that is already paired is refused
    // here.
    if (pet->GetPairedPetNumber() != 65535) return 0;
    if (pet->AmIHostChar()) return 0;
    if (!pet->GetIsMauk() && !pet->GetIsRuvo()) return 0;
    // The factor scales the match and cannot create one: a result of 0 stays 0, while 5 becomes
    // 100.
    return mating::kMateWeightFactor * pet->MCIFilter(GetRegistryIndex(), character, context, event, priority,
                                                      target1, target2, parameter1, parameter2, parameter3,
                                                      mating::MateRange(), EventName(-1));
}

void GoalMate::Execute(CharacterSprite& character, GoalToken& token)
{
    if (token.status != eGoalNew) {
        EndOnPlanResult(token);
        return;
    }
    token.replace = false;
    token.plan.kind = ePlanMate;
    // This must come before the copy below; otherwise the plan would start with the old role while
    // the token held the new one, and both pets could play the same part.
    TakeTheOtherRole(character, token.target2.get(), eGoalMate, token);
    token.plan.parameters[0] = token.parameters[0];
}

// ---- Mounting ----

GoalMountSprite::GoalMountSprite() : Goal(20062, "mountSprite", true, kDefaultOwnerTag)
{
    SetFlagMask(kAlignment | kKeep);
}

int GoalMountSprite::Filter(CharacterSprite& character, GoalSearchContext context, EventName event, int& priority,
                            XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1,
                            int& parameter2, int& parameter3)
{
    return Goal::Filter(character, context, event, priority, target1, target2, parameter1, parameter2, parameter3);
}

void GoalMountSprite::Execute(CharacterSprite& character, GoalToken& token)
{
    if (token.status != eGoalNew) {
        EndOnPlanResult(token);
        return;
    }
    token.replace = true;
    token.plan.kind = ePlanMountSprite;
    // A sprite given as target 2 is moved into target 1 of both the token and the plan. This has
    // to precede the role check, which looks for the partner in plan.target1. With target 2 empty,
    // the plan's existing target 1 is used as it stands.
    if (!IsEmpty(token.target2.get())) {
        token.target1 = token.target2;
        token.plan.target1 = token.target2;
    }
    TakeTheOtherRole(character, token.plan.target1.get(), eGoalMountSprite, token);
    token.plan.parameters[0] = token.parameters[0];
}
