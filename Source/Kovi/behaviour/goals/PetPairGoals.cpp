/*
 * Lets one pet pick another and act with it: a Filter answers the goal search with a weight, 0
 * meaning no, and Execute turns the token into a plan. Execute is entered again with the plan's
 * result in token.status, so its eGoalNew branch picks the plan and the later statuses end the
 * goal or carry it on. Except for the cat fight, a goal here runs one plan or leaves its steps to
 * a shared face-to-face helper. The cat fight keeps its stage in the token and restarts itself for
 * the next one. Batting eyes and the cat fight also read the partner's running token, so that the
 * two pets do not take the same part.
 */
#include "Kovi/behaviour/goals/PetPairGoals.h"

#include "Engine/core/XMath.h"
#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/behaviour/goals/GoalFilterSupport.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Platform/Random.h"

namespace {

using goalfilter::Range;

// Gives null for an empty sprite and for anything that is not a pet, so a caller can hand over a
// raw target and test just the result.
PetSprite* AsPet(CharacterSprite& me, VrelSprite* sprite)
{
    // The empty test stands first, so that the pet question is put to real sprites alone.
    if (IsEmpty(sprite) || !me.IsThisAPet(sprite)) return nullptr;
    return dynamic_cast<PetSprite*>(sprite);
}

using behaviorhelpers::RunningGoalOf;

using goalfilter::FaceToFaceFilter;

using behaviorhelpers::EndOnPlanResult;

} // namespace

namespace petpair {

RelationshipRange AdultAndChildRange() { return Range(1, 0, 1, 0, 2); }
RelationshipRange BattEyesRange() { return Range(2, 1, 2, 3, 0); }
RelationshipRange BondRange() { return Range(2, 0, 2, 0, 1); }
RelationshipRange CatFightRange() { return Range(0, 0, 0, 0, 0); }

// Games count from 1 while the table counts from 0: game 3 reads index 2 and gives 343 for the
// grown-up and 344 for the young pet. A number out of range is pulled to the nearest end, so 0
// gives the first pair and 9 the last.
ActionPair AdultAndChildGame(int game)
{
    static constexpr ActionPair kGames[5] = {{325, 326}, {327, 328}, {343, 344}, {345, 346}, {347, 348}};
    return kGames[std::clamp(game, 1, 5) - 1];
}

// Returns a reference, so that Execute moves the fight on in the token itself. The stage has to
// outlive a restart, which a local variable would not.
int& CatFightStageOf(GoalToken& token) { return token.goalValue1; }

} // namespace petpair

// ---- Two adoption pets face off ----

GoalAdoptionKitFaceoff::GoalAdoptionKitFaceoff() : Goal(20002, "adoptionKitFaceoff", false, kDefaultOwnerTag) {}

// Leaves the answer to the base filter, which declines with 0, so the search does not propose this
// goal and it has to be given to a pet another way.
int GoalAdoptionKitFaceoff::Filter(CharacterSprite& character, GoalSearchContext context, EventName event,
                                   int& priority, XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2,
                                   int& parameter1, int& parameter2, int& parameter3)
{
    return Goal::Filter(character, context, event, priority, target1, target2, parameter1, parameter2, parameter3);
}

void GoalAdoptionKitFaceoff::Execute(CharacterSprite&, GoalToken& token)
{
    if (token.status == eGoalNew) token.plan.kind = ePlanAdoptionKitFaceoff;
    else EndOnPlanResult(token);
}

// ---- A grown-up and a young pet ----

GoalAdultAndChildTogether::GoalAdultAndChildTogether()
    : Goal(20003, "adultAndChildTogether", true, kDefaultOwnerTag)
{
    SetFlagMask(kAlignment | kNoPauseBefore | kKeep);
}

// All the gating and weighing is the shared face-to-face filter's; this goal adds only the
// relationships it accepts.
int GoalAdultAndChildTogether::Filter(CharacterSprite& character, GoalSearchContext context, EventName event,
                                      int& priority, XTSmartPtr<VrelSprite>& target1,
                                      XTSmartPtr<VrelSprite>& target2, int& parameter1, int& parameter2,
                                      int& parameter3)
{
    return FaceToFaceFilter(*this, character, context, event, priority, target1, target2, parameter1, parameter2,
                            parameter3, petpair::AdultAndChildRange());
}

void GoalAdultAndChildTogether::Execute(CharacterSprite& character, GoalToken& token)
{
    auto* pet = dynamic_cast<PetSprite*>(&character);
    // The game logic belongs to PetSprite, so any other character ends the goal here.
    if (!pet) {
        token.status = eGoalFinished;
        return;
    }
    int game = rand2(1, 5);
    VrelSprite* other = token.target2.get();
    // Games 3 and 4 need both pets to be of a kind that plays them.
    if ((game == 3 || game == 4) && !IsEmpty(other) &&
        !(pet->GetAdjValue(eAdjChrz) != 0 && other->GetAdjValue(eAdjChrz) != 0))
        game = PickFrom3(1, 2, 5);
    // By now the game suits both pets. If 3 was drawn and either pet has eAdjChrz 0, it was
    // redrawn from 1, 2 and 5; with an empty partner the first draw stands, since there is no
    // adjective to read.
    const petpair::ActionPair pair = petpair::AdultAndChildGame(game);
    // The same goal serves both sides, and the age comparison decides which action comes first. In
    // game 2 the grown-up passes 327 then 328, and the young pet passes 328 then 327.
    if (pet->AmIAnAdultToYou(other))
        pet->StandardFaceToFaceGoalLogic(token, UAction(pair.adult), UAction(pair.child), 75);
    else
        pet->StandardFaceToFaceGoalLogic(token, UAction(pair.child), UAction(pair.adult), 75);
}

// ---- Batting eyes ----

GoalBattEyes::GoalBattEyes() : Goal(20005, "battEyes", true, kDefaultOwnerTag)
{
    SetFlagMask(kAlignment | kNoPauseBefore | kKeep | kAllowWhenPaired);
}

int GoalBattEyes::Filter(CharacterSprite& character, GoalSearchContext context, EventName event, int& priority,
                         XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1,
                         int& parameter2, int& parameter3)
{
    return FaceToFaceFilter(*this, character, context, event, priority, target1, target2, parameter1, parameter2,
                            parameter3, petpair::BattEyesRange());
}

void GoalBattEyes::Execute(CharacterSprite& character, GoalToken& token)
{
    // The side is settled once, when the goal is new; any later status goes to the shared ending.
    if (token.status != eGoalNew) {
        EndOnPlanResult(token);
        return;
    }
    token.plan.kind = ePlanBattEyes;
    // A token the search made carries no side yet (a partner's hand-over always does): the pet that chose to
    // bat its eyes starts, and one answering an invitation bats alone.
    if (token.parameters[1] == -1) token.parameters[1] = token.parameters[0] == 1 ? 1 : 0;
    // The two pets take different roles.
    if (const GoalToken* theirs = RunningGoalOf(AsPet(character, token.target2.get()));
        theirs && theirs->kind == eGoalBattEyes && theirs->parameters[1] == token.parameters[1])
        token.parameters[1] = token.parameters[1] == 0 ? 1 : 0;
    // Copied last, after the side is settled. If both pets held side 1, this one has just moved to
    // 0, and an earlier copy would give the plan the clashing side or the unset -1.
    for (int i = 0; i < 3; ++i) token.plan.parameters[i] = token.parameters[i];
}

// ---- Bonding ----

GoalBondWithBuddy::GoalBondWithBuddy() : Goal(20007, "bondWithBuddy", true, kDefaultOwnerTag)
{
    SetFlagMask(kAlignment | kNoPauseBefore | kKeep | kAllowWhenPaired);
}

int GoalBondWithBuddy::Filter(CharacterSprite& character, GoalSearchContext context, EventName event, int& priority,
                              XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1,
                              int& parameter2, int& parameter3)
{
    return FaceToFaceFilter(*this, character, context, event, priority, target1, target2, parameter1, parameter2,
                            parameter3, petpair::BondRange());
}

void GoalBondWithBuddy::Execute(CharacterSprite& character, GoalToken& token)
{
    // The shared helper handles every status; this goal supplies only the two actions and the last
    // number.
    goalfilter::FaceToFaceExecute(character, token, UAction(362), UAction(363), 20);
}

// ---- Carrying a young pet ----

GoalCarryPet::GoalCarryPet() : Goal(20011, "carryPet", true, kDefaultOwnerTag)
{
    SetFlagMask(kAlignment | kKeep | kBlocksSearch | kAllowWhenPaired);
}

int GoalCarryPet::Filter(CharacterSprite& character, GoalSearchContext context, EventName event, int& priority,
                         XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1,
                         int& parameter2, int& parameter3)
{
    return Goal::Filter(character, context, event, priority, target1, target2, parameter1, parameter2, parameter3);
}

void GoalCarryPet::Execute(CharacterSprite&, GoalToken& token)
{
    if (token.status != eGoalNew) {
        EndOnPlanResult(token);
        return;
    }
    token.plan.kind = ePlanCarryPet;
    // The first two parameters come from whoever made the token, and the third is always 0 for
    // this plan.
    token.plan.parameters[0] = token.parameters[0];
    token.plan.parameters[1] = token.parameters[1];
    token.plan.parameters[2] = 0;
}

// ---- A cat fight ----

GoalCatFight::GoalCatFight() : Goal(20012, "catFight", true, kDefaultOwnerTag) { SetFlagMask(kAlignment | kKeep); }

int GoalCatFight::Filter(CharacterSprite& character, GoalSearchContext context, EventName event, int& priority,
                         XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1,
                         int& parameter2, int& parameter3)
{
    if (!PassesFilterGates(character)) return 0;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    // Both pets must have eAdjChrz 0; one that differs on either side rules the fight out.
    if (!pet || pet->GetAdjValue(eAdjChrz) != 0) return 0;
    PetSprite* other = AsPet(*pet, target2.get());
    if (!other || other->GetAdjValue(eAdjChrz) != 0) return 0;
    // A fight is started, never an answer to an invitation.
    if (event >= 24 && event <= 37) return 0;
    // Execute reads the first parameter as the side in the fight: 1 keeps the starter on the
    // ambush, while 0 with a nonzero second parameter skips to the fight.
    parameter1 = 1;
    return pet->MCIFilter(GetRegistryIndex(), character, context, event, priority, target1, target2, parameter1,
                          parameter2, parameter3, petpair::CatFightRange(), EventName(-1));
}

// Runs up to three plans in a row. A new token picks the plan by stage, a success raises the stage
// and restarts the goal, and the restart comes back here as new. A starter goes 0, 1, 2 and ends
// after the shake-off; an ambushed cat goes 1, 2.
void GoalCatFight::Execute(CharacterSprite& character, GoalToken& token)
{
    auto* pet = dynamic_cast<PetSprite*>(&character);
    GoalManager* goals = pet ? pet->GetGoalManager() : nullptr;
    // A reference into the token, so the changes below are still there on the next call.
    int& stage = petpair::CatFightStageOf(token);
    switch (token.status) {
    case eGoalNew:
        if (!pet) {
            token.status = eGoalFinished;
            return;
        }
        token.replace = true;
        // The cat that was ambushed goes straight to the fight.
        if (token.parameters[0] == 0 && token.parameters[1] != 0 && stage == petpair::kAmbush)
            stage = petpair::kFight;
        if (stage == petpair::kAmbush) {
            token.plan.kind = ePlanAmbushPet;
            if (const GoalToken* theirs = RunningGoalOf(AsPet(*pet, token.target2.get()));
                theirs && theirs->kind == eGoalCatFight && theirs->parameters[0] == token.parameters[0]) {
                // Both would ambush: this one gives up.
                token.status = eGoalFinished;
                // The plan kind is already set by now, but the finished status is what ends the
                // goal.
                return;
            }
            token.plan.parameters[0] = token.parameters[0];
            token.plan.parameters[1] = token.parameters[1];
        } else if (stage == petpair::kFight) {
            // The fight itself runs at 100, and the shake-off after it drops to 98.
            token.priority = 100;
            token.plan.kind = ePlanCatFight;
            token.plan.parameters[0] = token.parameters[0];
        } else {
            // Clears the goals behind the first one before the shake-off. The lines below go on
            // writing to this token, so this goal must be the one that stays.
            if (goals) goals->DeleteAllGoalsBeyondIndex(0, false);
            token.priority = 98;
            token.plan.kind = ePlanMetascript;
            token.plan.parameters[0] = petpair::kShakeOffAction;
            token.plan.parameters[1] = 0;
            token.plan.parameters[2] = 0;
        }
        return;
    case eGoalPlanSucceeded:
        // A successful ambush leads to a fight only if the plan left its second parameter nonzero.
        // The shake-off matches neither case, so it falls through to the end and the stage never
        // passes 2.
        if ((stage == petpair::kAmbush && token.plan.parameters[1] != 0) || stage == petpair::kFight) {
            // Raised before the restart, because the new run chooses its plan by this value; the
            // other way round the same stage would be played again.
            ++stage;
            if (goals) goals->RestartGoal(token);
            else token.status = eGoalFinished;
            return;
        }
        token.status = eGoalFinished;
        return;
    case eGoalPlanFailed: token.status = eGoalFinished; return;
    default: return;
    }
}
