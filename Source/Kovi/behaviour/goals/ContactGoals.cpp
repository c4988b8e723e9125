/*
 * Each goal here runs as a small state machine on token.status: a new token gets its plan filled
 * in, and when the plan reports success or failure the goal either finishes or is restarted for
 * another pass. What a goal must remember between passes lives in the token's goalValue fields,
 * not in the goal object. The nip uses this for two stages, a meeting and then the nip itself, and
 * the pause uses it to count repeats. GoalPostMating supplies only its flags and has no Execute of
 * its own.
 */
#include "Kovi/behaviour/goals/ContactGoals.h"

#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/pet/PetSprite.h"

namespace {

constexpr int kNipMeetDistance = 20;
constexpr int kNipInvitation = 27;
constexpr int kNipContactKind = 60;
constexpr int kCalmPause = 489;
constexpr int kRestlessPause = 490;
constexpr int kMoodyPause = 491;
// The comparison is strict, so a value of 50 still counts as low and 51 does not.
constexpr int kCalmBelow = 51;

void Finish(GoalToken& token) { token.status = eGoalFinished; }

// Without a goal manager the status is set back to eGoalNew directly, so the next Execute takes
// the eGoalNew branch again either way.
void Restart(PetSprite& pet, GoalToken& token)
{
    if (GoalManager* goals = pet.GetGoalManager()) goals->RestartGoal(token);
    else token.status = eGoalNew;
}

} // namespace

// ---- Nipping ----

GoalNipAtPet::GoalNipAtPet() : Goal(20066, "nipAtPet", true, kDefaultOwnerTag)
{
    SetFlagMask(kAlignment | kNoPauseBefore | kKeep);
}

int GoalNipAtPet::Filter(CharacterSprite& character, GoalSearchContext context, EventName event, int& priority,
                         XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1,
                         int& parameter2, int& parameter3)
{
    if (!PassesFilterGates(character)) return 0;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet || pet->GetAdjValue(eAdjChrz) != 1) return 0;
    // An affinityType of -1 is how the range is left open, so no particular relationship is
    // demanded.
    RelationshipRange any;
    any.low.affinityType = -1;
    any.adultRule = 1;
    return pet->MCIFilter(GetRegistryIndex(), character, context, event, priority, target1, target2, parameter1,
                          parameter2, parameter3, any, EventName(-1));
}

void GoalNipAtPet::Execute(CharacterSprite& character, GoalToken& token)
{
    auto* pet = dynamic_cast<PetSprite*>(&character);
    token.secondFlag = 1;
    if (!pet) {
        Finish(token);
        return;
    }
    int& stage = StageOf(token);
    switch (token.status) {
    case eGoalNew:
        // The same status is handled twice in one nip: stage 0 sets up the meeting, and after the
        // restart stage 1 fills in the nipping plan.
        if (stage == 0) {
            pet->DetachSprites(-1, 666);
            pet->SetupFaceToFaceMaltoscript(token, kNipMeetDistance, EventName(kNipInvitation), kNipContactKind);
        } else {
            token.plan.kind = ePlanNipAtPet;
            token.plan.parameters[0] = token.parameters[0];
        }
        return;
    case eGoalPlanSucceeded:
        if (stage == 0) {
            // The stage must change before the restart and survive it; otherwise eGoalNew would
            // set up the meeting again and the nip would never come.
            stage = 1;
            Restart(*pet, token);
        } else {
            Finish(token);
        }
        return;
    // A failure in either stage ends the goal; neither the meeting nor the nip is retried.
    case eGoalPlanFailed: Finish(token); return;
    default: return;
    }
}

// ---- Nudged ----

GoalNudged::GoalNudged() : Goal(20067, "nudged", true, kDefaultOwnerTag) { SetFlagMask(0); }

void GoalNudged::Execute(CharacterSprite&, GoalToken& token)
{
    token.secondFlag = 1;
    switch (token.status) {
    case eGoalNew:
        token.replace = true;
        token.plan.kind = ePlanNudged;
        return;
    case eGoalPlanSucceeded:
    case eGoalPlanFailed: Finish(token); return;
    default: return;
    }
}

// ---- Painted ----

GoalPainted::GoalPainted() : Goal(20069, "painted", true, kDefaultOwnerTag) { SetFlagMask(0); }

void GoalPainted::Execute(CharacterSprite& character, GoalToken& token)
{
    token.secondFlag = 0;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    switch (token.status) {
    case eGoalNew:
        // A newborn, or a character that is not a pet, finishes here without ever being given a
        // plan.
        if (!pet || pet->GetIsNewborn()) {
            Finish(token);
            return;
        }
        token.replace = true;
        token.plan.kind = ePlanPainted;
        return;
    case eGoalPlanSucceeded:
    case eGoalPlanFailed: Finish(token); return;
    default: return;
    }
}

// ---- Pause ----

GoalPause::GoalPause() : Goal(20070, "pause", true, kDefaultOwnerTag) { SetFlagMask(0); }

// Emotions 6, 2 and 10 are tested first and override the rest: if 6 stands at 51 the answer is
// 490, whatever 4 and 8 are. With those three low, 4 at 60 gives 491, and 4 and 8 both at 50 or
// less give 489.
int GoalPause::PauseActionFor(const CharacterSprite& pet)
{
    const auto low = [&pet](int emotion) { return pet.GetOverallEmotionValue(emotion) < kCalmBelow; };
    if (!(low(6) && low(2) && low(10))) return kRestlessPause;
    return low(4) && low(8) ? kCalmPause : kMoodyPause;
}

void GoalPause::Execute(CharacterSprite& character, GoalToken& token)
{
    token.secondFlag = 1;
    switch (token.status) {
    case eGoalNew:
        token.replace = true;
        character.ResetStack(eResetSoft, 5);
        token.plan.kind = ePlanMetascript;
        // This runs again on each repeat, so a change of mood between repeats can change the
        // action played.
        token.plan.parameters[0] = PauseActionFor(character);
        token.plan.parameters[1] = 1;
        token.plan.parameters[2] = 0;
        return;
    case eGoalPlanSucceeded:
        // With parameter 1 at 3, the counter goes from 0 to 3 over three restarts and the fourth
        // success finishes: four plays. At -1 the test 0 < -1 fails at once, so the pause plays
        // once.
        if (token.parameters[0] != 0 && RepeatsOf(token) < token.parameters[0]) {
            ++RepeatsOf(token);
            if (auto* pet = dynamic_cast<PetSprite*>(&character)) Restart(*pet, token);
            else token.status = eGoalNew;
            return;
        }
        Finish(token);
        return;
    case eGoalPlanFailed: Finish(token); return;
    default: return;
    }
}

// ---- After mating ----

GoalPostMating::GoalPostMating() : Goal(20073, "postMating", true, kDefaultOwnerTag)
{
    SetFlagMask(kAlignment | kNoPauseBefore | kKeep | kBlocksSearch);
}

// Both accessors return references into the token, so writing through them is what carries the
// stage or the count into the next pass.
int& GoalNipAtPet::StageOf(GoalToken& token) { return token.goalValue1; }
int& GoalPause::RepeatsOf(GoalToken& token) { return token.goalValue2; }
