/*
 * Proposes and runs three kinds of grooming: a pet on itself, two pets on each other, and a pet on
 * the newborn it is paired with. The Filter methods return 0 to refuse, or a score along with a
 * priority and targets; Execute then turns the token's status into plans. Grooming oneself is one
 * plan, and its success is reported to GoalHairball, which makes a hairball due. Grooming each
 * other goes wholly through the shared goalfilter helpers. Grooming a newborn takes three plans in
 * a row, with the stage kept in the token.
 */
#include "Kovi/behaviour/goals/GroomGoals.h"

#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/behaviour/goals/GoalFilterSupport.h"
#include "Kovi/behaviour/goals/HairballGoals.h"
#include "Kovi/heredity/Personality.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Platform/Random.h"

namespace {


constexpr PetBiorhythm kCoatNeed = PetBiorhythm(5);
constexpr int kGroomAttitude = 9;
constexpr int kSelfGroomAction = 404;
constexpr int kGroomOtherAction = 341;
constexpr int kGroomedAction = 342;
// Side by side rather than nose to nose.
constexpr int kSideBySide = -2;
// Pair number of a pet that has no partner.
constexpr uint16_t kNobody = 65535;
constexpr int kGroomHeldAction = 405;

} // namespace

// ---- Grooming oneself ----

GoalGroom::GoalGroom() : Goal(20039, "groom", true, kDefaultOwnerTag) { SetFlagMask(kKeep | kAllowWhenPaired); }

// Scores the goal from the coat need plus the personality's match for attitude 9. Need 95 gives
// priority 98 and base 100; need 80 gives priority 75 and base 100; need 60 gives priority 75 and
// a base of only 25 or 50. A pet without a personality scores the base alone.
int GoalGroom::Filter(CharacterSprite& character, GoalSearchContext context, EventName, int& priority,
                      XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int&, int&, int&)
{
    if (!PassesFilterGates(character)) return 0;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet || (context != eSearchBiorhythm && context != eSearchIdling)) return 0;
    // Grooming oneself has no target, so a search that already names one is refused. Both targets
    // are then set to the empty sprite.
    if (!IsEmpty(target1.get()) || !IsEmpty(target2.get())) return 0;
    target1 = Get_EmptySprite();
    target2 = Get_EmptySprite();
    const int need = PetSprite::GetPetBiorhythm2(pet, kCoatNeed);
    priority = need < kUrgentNeed ? 75 : 98;
    int base = 100;
    if (need < kStrongNeed) {
        // A mild need called up by the biorhythms is mostly let be.
        if (context == eSearchBiorhythm && platform::GamePercent() < 90) return 0;
        base = pet->GetAdjValue(eAdjChrz) != 0 ? 25 : 50;
    }
    const Personality* personality = pet->GetPersonality();
    return (personality ? personality->MatchAttitude(DataValue(100, 75), kGroomAttitude) : 0) + base;
}

void GoalGroom::Execute(CharacterSprite& character, GoalToken& token)
{
    switch (token.status) {
    case eGoalNew:
        character.DetachSprites(-1, 666);
        token.replace = true;
        token.plan.kind = ePlanMetascript;
        token.plan.parameters[0] = kSelfGroomAction;
        token.plan.parameters[1] = 0;
        token.plan.parameters[2] = 0;
        return;
    case eGoalPlanSucceeded:
        // Only a groom that ran to its end counts towards a hairball; a failed plan skips this. It
        // is reported for every pet, and GoalHairball's own filter later turns away those that are
        // not cats.
        if (auto* pet = dynamic_cast<PetSprite*>(&character)) GoalHairball::GroomedWell(*pet);
        token.status = eGoalFinished;
        return;
    case eGoalPlanFailed: token.status = eGoalFinished; return;
    default: return;
    }
}

// ---- Grooming each other ----

GoalGroomOther::GoalGroomOther() : Goal(20041, "groomOther", true, kDefaultOwnerTag)
{
    SetFlagMask(kAlignment | kNoPauseBefore | kKeep | kAllowWhenPaired);
}

int GoalGroomOther::Filter(CharacterSprite& character, GoalSearchContext context, EventName event, int& priority,
                           XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1,
                           int& parameter2, int& parameter3)
{
    return goalfilter::FaceToFaceFilter(*this, character, context, event, priority, target1, target2, parameter1,
                                        parameter2, parameter3, goalfilter::Range(2, 2, 2, 3, 1));
}

void GoalGroomOther::Execute(CharacterSprite& character, GoalToken& token)
{
    goalfilter::FaceToFaceExecute(character, token, UAction(kGroomOtherAction), UAction(kGroomedAction), kSideBySide);
}

// ---- Grooming a newborn held in the mouth ----

int& GoalGroomCapturedSprite::StageOf(GoalToken& token) { return token.goalValue1; }

GoalGroomCapturedSprite::GoalGroomCapturedSprite() : Goal(20040, "groomCapturedSprite", true, kDefaultOwnerTag)
{
    SetFlagMask(kKeep | kAllowWhenPaired);
}

// Offers the goal only while idling and only for a partner that is present and still newborn. The
// score is a flat 100 at priority 98, with no need or personality weighed in.
int GoalGroomCapturedSprite::Filter(CharacterSprite& character, GoalSearchContext context, EventName, int& priority,
                                    XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int&, int&,
                                    int&)
{
    if (!PassesFilterGates(character)) return 0;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    // The pair number is tested against 65535 before it is narrowed for FindPet, so an unpaired
    // pet never gets as far as the lookup.
    if (!pet || context != eSearchIdling || pet->GetPairedPetNumber() == kNobody) return 0;
    if (!IsEmpty(target1.get())) return 0;
    target1 = Get_EmptySprite();
    // The paired pet may have left the scene: then there is nobody to groom.
    PetSprite* partner = PetSprite::FindPet(int16_t(pet->GetPairedPetNumber()));
    if (!partner || !partner->GetIsNewborn()) return 0;
    // An open second target is filled with the partner, and one that already names the partner is
    // accepted. Any other sprite refuses the goal, so the groomer cannot be turned to a newborn it
    // is not paired with.
    if (IsEmpty(target2.get())) target2 = partner;
    else if (target2.get() != partner) return 0;
    priority = 98;
    return 100;
}

// Runs carry, groom and carry as stages 0, 1 and 2. Each success below stage 2 raises the stage
// and starts the goal anew, so the third success ends it; a failure at any stage ends it at once.
void GoalGroomCapturedSprite::Execute(CharacterSprite& character, GoalToken& token)
{
    int& stage = StageOf(token);
    switch (token.status) {
    case eGoalNew:
        token.replace = true;
        // Set ahead of the switch so that each of the three plans is given the newborn.
        token.plan.target2 = token.target2;
        switch (stage) {
        case 0:
            // Whatever the pet holds is let go before the pick-up. The later stages must not do
            // this, since the newborn is then in the mouth.
            character.DetachSprites(-1, 666);
            token.plan.kind = ePlanCarryPet;
            token.plan.parameters[0] = 0;
            token.plan.parameters[1] = 1;
            token.plan.parameters[2] = 1;
            break;
        case 1:
            if (auto* pet = dynamic_cast<PetSprite*>(&character)) pet->LookAtSprite1(token.target2.get());
            token.plan.kind = ePlanGroomCapturedSprite;
            token.plan.parameters[0] = kGroomHeldAction;
            token.plan.parameters[1] = 1;
            token.plan.parameters[2] = 0;
            break;
        default:
            token.plan.kind = ePlanCarryPet;
            token.plan.parameters[0] = 1;
            token.plan.parameters[1] = 0;
            token.plan.parameters[2] = 0;
            break;
        }
        return;
    case eGoalPlanSucceeded:
        if (stage < 2) {
            // Raised before the restart, because eGoalNew reads the stage to choose the next plan;
            // otherwise the same plan would run again.
            ++stage;
            auto* pet = dynamic_cast<PetSprite*>(&character);
            if (GoalManager* goals = pet ? pet->GetGoalManager() : nullptr) goals->RestartGoal(token);
            else token.status = eGoalNew;
            return;
        }
        // The last carry ends with the newborn still held, so it is put down before the goal
        // finishes.
        character.DetachSprites(-1, 666);
        token.status = eGoalFinished;
        return;
    case eGoalPlanFailed:
        // Never leave the newborn hanging in the mouth.
        character.DetachSprites(-1, 666);
        token.status = eGoalFinished;
        return;
    default: return;
    }
}
