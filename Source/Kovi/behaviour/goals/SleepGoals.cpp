/*
 * Decides when a pet sleeps and takes it from settling to waking, and lets a parent put its paired
 * newborn to bed. Each Filter checks the pet and its targets and returns a weight, 0 for no
 * proposal; Execute then turns the token's stage into one plan at a time. When a plan succeeds the
 * token is usually restarted, and the next plan is chosen from the stage and from where the
 * sprites are by then. The sleep goal carries its stage from round to round, while the bed goal
 * works its stage out anew each time.
 */
#include "Kovi/behaviour/goals/SleepGoals.h"

#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/behaviour/goals/AcquireObject.h"
#include "Kovi/behaviour/goals/GoalFilterSupport.h"
#include "Kovi/heredity/Personality.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Match.h"
#include "Platform/Random.h"
#include "Platform/Trace.h"

namespace {

// The paired number of a pet without a pair. Test for it before the cast to int16_t, which turns
// it into -1.
constexpr uint16_t kNobody = 65535;


// There is no null test here, so both filters check target1 before they call it.
bool IsDogOrCatKindToRefuse(VrelSprite* sprite)
{
    const int kind = sprite->GetAdjValue(eAdjType);
    return kind == 4 || kind == 5;
}

using behaviorhelpers::IsDog;

// Without a goal manager nothing could start the next round, so the goal ends instead of waiting
// on a plan that is already over.
void Restart(PetSprite& pet, GoalToken& token)
{
    if (GoalManager* goals = pet.GetGoalManager()) goals->RestartGoal(token);
    else token.status = eGoalFinished;
}

int Attitude(PetSprite& pet, const DataValue& value, VrelSprite* sprite)
{
    Personality* personality = pet.GetPersonality();
    return personality ? personality->MatchAttitude(value, sprite) : 0;
}

int Attitude(PetSprite& pet, const DataValue& value, int kind)
{
    Personality* personality = pet.GetPersonality();
    return personality ? personality->MatchAttitude(value, kind) : 0;
}

} // namespace

// ---- The pet's own sleep ----

int& GoalSleep::StageOf(GoalToken& token) { return token.goalValue1; }

GoalSleep::GoalSleep() : Goal(20088, "sleep", true, kDefaultOwnerTag)
{
    SetFlagMask(kKeep | kAllowWhenPaired | kAllowInfant);
    mParameters[0] = 1;
    mParameters[1] = 0;
}

// Pairing goes before the carer, so a pet that has both is led to its paired pet.
PetSprite* GoalSleep::PartnerOf(PetSprite& pet)
{
    if (pet.GetPairedPetNumber() != kNobody) return PetSprite::FindPet(int16_t(pet.GetPairedPetNumber()));
    if (pet.GetCarerID() != -1) return PetSprite::FindPet(pet.GetCarerID());
    return nullptr;
}

// The weight follows the energy reading. Below 10 it is ten times that of the next band, below 30
// the pet sleeps with or without a bed, from 30 to 74 it needs a big soft target and a lucky draw,
// and from 75 up nothing is proposed.
int GoalSleep::Filter(CharacterSprite& character, GoalSearchContext context, EventName event, int& priority,
                      XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1, int&, int&)
{
    if (!PassesFilterGates(character)) return 0;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet) return 0;
    if (context != eSearchEvent && context != eSearchBiorhythm) return 0;
    // This tests only the target that was offered. The partner put into target1 further down is
    // not held to it.
    if (target1.get() && IsDogOrCatKindToRefuse(target1.get())) return 0;

    int bedAttitude = 0;
    if (pet->GetPairedPetNumber() == kNobody) {
        // A mouse runs off under a pet that jumps on it: it is no bed, and a tired pet sleeps where it is.
        if (IsEmpty(target1.get()) || pet->IsThisAMouse(target1.get())) {
            target1 = Get_EmptySprite();
        } else {
            VrelSprite* bed = target1.get();
            if (pet->IsSpriteInStrongContainer1(bed) || !pet->IFeelOKAbout(bed) || pet->IFeelFinickyAbout(bed))
                return 0;
            bedAttitude = Attitude(*pet, DataValue(100, 100), bed);
        }
    } else {
        // For a paired pet the partner replaces whatever was offered, and bedAttitude stays 0.
        PetSprite* partner = PetSprite::FindPet(int16_t(pet->GetPairedPetNumber()));
        target1 = partner;
    }
    if (IsEmpty(target2.get())) target2 = Get_EmptySprite();

    const int bio = PetSprite::GetPetBiorhythm2(pet, eBioEnergy);
    const int bed = bedAttitude / 3;
    // A sleep under way, wherever it is, is not replaced by another at the same urgency: every report of a mouse
    // would otherwise start the settling over (see AlreadyAfter).
    if (bio < 10) {
        priority = 99;
        parameter1 = 1;
        // With a bed attitude of 60, bed is 20 and the weight is (25 + 20) * 10 = 450; the band
        // below 30 would give 45.
        return goalfilter::AlreadyAfter(*pet, eGoalSleep, nullptr, priority) ? 0 : int((25 + bed) * 10.0);
    }
    if (bio < 30) {
        priority = 75;
        parameter1 = 0;
        return goalfilter::AlreadyAfter(*pet, eGoalSleep, nullptr, priority) ? 0 : 25 + bed;
    }
    if (bio >= 75) return 0;
    VrelSprite* sleepOn = target1.get();
    // The same limits as GoalPutToBed::IsBed, so a change to what counts as a bed belongs in both
    // places.
    if (IsEmpty(sleepOn) || sleepOn->GetAdjValue(eAdjSize) < 75 || sleepOn->GetAdjValue(eAdjSoft) < 75) return 0;
    // The range runs downward, from 100 to 25, so a higher trait 0 makes this nap less likely.
    if (platform::GamePercent() >= pet->MapTraitToRange(0, 100, 25)) return 0;
    const int e = int(event);
    // Outside an event search the priority is 75; within one only the listed events reach it and
    // the others get 25.
    priority = context != eSearchEvent || e == 4 || e == 5 || e == 6 || e == 20 || e == 21 ? 75 : 25;
    parameter1 = bio < 40 ? 1 : 0;
    if (goalfilter::AlreadyAfter(*pet, eGoalSleep, nullptr, priority)) return 0;
    // The literal 0 picks the overload that takes a kind, since an int matches it better than a
    // sprite pointer does.
    return Attitude(*pet, DataValue(0, 100), 0) + bed;
}

// The usual course is to the partner, settle, asleep, wake, with one plan for each round. A pet
// alone starts at settling, and a pet with a usable bed starts asleep on it. Success at the waking
// stage is what finishes the goal.
void GoalSleep::Execute(CharacterSprite& character, GoalToken& token)
{
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet) {
        token.status = eGoalFinished;
        return;
    }
    int& stage = StageOf(token);
    switch (token.status) {
    case eGoalNew: {
        token.replace = true;
        if (pet->IsThisAMouse(pet->GetWhatThisSpriteIsHolding1(pet))) pet->DetachSprites(-1, 666);
        VrelSprite* bed = token.target1.get();
        // The bed counts only while its host is an Area; otherwise the pet sleeps where it is. The
        // stage test lets a pet that is due to wake reach the wake action instead of being sent
        // back to sleep on the bed.
        const bool onBed = !IsEmpty(bed) && dynamic_cast<Area*>(bed->GetInHost()) && stage < kWake;
        PetSprite* partner = PartnerOf(*pet);
        if (onBed) {
            token.plan.kind = ePlanSleepOnSprite;
            stage = kAsleep;
        } else {
            token.plan.kind = ePlanMetascript;
            token.plan.parameters[1] = 0;
            token.plan.parameters[2] = 0;
            // This stands before the step that moves a lone pet to settling, so such a pet still
            // settles once even when parameter 1 asks to skip it. A pet coming from its partner
            // arrives here already at kSettle and goes straight to sleep.
            if (token.parameters[1] == 1 && stage == kSettle) stage = kAsleep;
            // A partner who is not on the stage cannot be walked to: the pet settles where it is.
            const bool alone = (pet->GetPairedPetNumber() == kNobody && !pet->GetIsDependent()) || !partner;
            if (alone && stage < kSettle) stage = kSettle;
        }
        switch (stage) {
        case kToPartner:
            token.plan.kind = ePlanGoToSprite;
            token.plan.target1 = token.target1;
            token.plan.target2 = partner;
            token.plan.parameters[0] = 1;
            token.plan.parameters[1] = pet->mBodySize / 2;
            token.plan.parameters[2] = 1;
            break;
        case kSettle: token.plan.parameters[0] = kSettleAction; break;
        case kAsleep:
            token.plan.parameters[2] = token.parameters[2];
            // Parameter 0 chooses between two sleeps, and each has one action for the bed and one
            // for the spot: 1 gives 449 or 448, any other value 446 or 445.
            if (onBed) token.plan.parameters[0] = token.parameters[0] == 1 ? 449 : 446;
            else token.plan.parameters[0] = token.parameters[0] == 1 ? 448 : 445;
            break;
        default: token.plan.parameters[0] = kWakeAction; break;
        }
        return;
    }
    case eGoalPlanSucceeded:
        switch (stage) {
        case kToPartner:
            stage = kSettle;
            Restart(*pet, token);
            return;
        case kSettle:
            // Settling repeats until the draw succeeds: a draw of 70 keeps a dog settling but lets
            // another pet fall asleep.
            if (platform::GamePercent() < (IsDog(*pet) ? 60 : 90)) stage = kAsleep;
            Restart(*pet, token);
            return;
        case kAsleep: {
            // The trait is tested first, so pets below 70 use up no draw here. The walk is queued
            // at this goal's own priority, and the token is neither restarted nor finished in this
            // branch.
            if (pet->GetTraitValue2(pet, 1) >= 70 && platform::GamePercent() < 30 && IsDog(*pet)) {
                if (GoalManager* goals = pet->GetGoalManager())
                    goals->AddGoal(GoalToken(eGoalSleepWalk, token.priority, Get_EmptySprite(), Get_EmptySprite(),
                                             -1, -1, -1));
                return;
            }
            const int threshold =
                token.parameters[0] == 1 ? pet->MapTraitToRange(0, 90, 50) : pet->MapTraitToRange(0, 75, 40);
            const int bio = PetSprite::GetPetBiorhythm2(pet, eBioEnergy);
            if (bio < threshold && platform::GamePercent() < 50) stage = kWake;
            else if (bio > 90) stage = kWake;
            Restart(*pet, token);
            return;
        }
        default: token.status = eGoalFinished; return;
        }
    case eGoalPlanFailed:
        // A pet it could not get onto (it moved, or its dock was refused time and again) is given up: the pet
        // sleeps where it is. Ended, the goal would be proposed again at once with the same pet, for as long as
        // the pet stays tired.
        if (token.plan.kind == ePlanSleepOnSprite && pet->IsThisAPet(token.target1.get()) && stage < kWake) {
            // The stage is still kAsleep, so the next round goes straight to the sleep action on
            // the spot, without settling. With the target empty the plan is no longer
            // ePlanSleepOnSprite, so a second failure ends the goal.
            token.target1 = Get_EmptySprite();
            Restart(*pet, token);
            return;
        }
        token.status = eGoalFinished;
        return;
    default: return;
    }
}

// ---- A parent puts its newborn to bed ----

GoalPutToBed::GoalPutToBed() : Goal(20076, "putToBed", true, kDefaultOwnerTag)
{
    SetFlagMask(kAlignment | kKeep | kAllowWhenPaired);
}

bool GoalPutToBed::IsBed(VrelSprite* sprite)
{
    return !IsEmpty(sprite) && sprite->GetAdjValue(eAdjSize) >= 75 && sprite->GetAdjValue(eAdjSoft) >= 75;
}

// Asks for the same limits as IsBed, so that what is found here would also pass as an offered
// target.
VrelSprite* GoalPutToBed::FindBed(PetSprite& pet)
{
    AdjMatch match;
    match.Append(eAdjSoft, eTestAtLeast, 75);
    match.Append(eAdjSize, eTestAtLeast, 75);
    return pet.GenericFindToyMatch(match, false);
}

// Only an idle, paired pet whose pair is a newborn on the stage gets this goal. An empty target is
// filled in, but an offered one must already fit: a real bed as target1, that very newborn as
// target2.
int GoalPutToBed::Filter(CharacterSprite& character, GoalSearchContext context, EventName, int& priority,
                         XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int&, int&, int&)
{
    if (!PassesFilterGates(character)) return 0;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet || context != eSearchIdling || pet->GetPairedPetNumber() == kNobody) return 0;
    if (target1.get() && IsDogOrCatKindToRefuse(target1.get())) return 0;
    if (IsEmpty(target1.get())) {
        target1 = FindBed(*pet);
        if (!target1.get()) return 0;
    } else if (!IsBed(target1.get())) {
        return 0;
    }
    PetSprite* newborn = PetSprite::FindPet(int16_t(pet->GetPairedPetNumber()));
    if (!newborn || !newborn->GetIsNewborn()) return 0;
    if (IsEmpty(target2.get())) target2 = newborn;
    else if (target2.get() != newborn) return 0;
    priority = 98;
    return 100;
}

// Apart from the case where parameter 0 is 0, the stage is read from the scene each round: a boxed
// bed is knocked out, then the newborn is picked up, then it is carried to bed. A newborn put down
// on the way is therefore picked up again.
void GoalPutToBed::Execute(CharacterSprite& character, GoalToken& token)
{
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet) {
        token.status = eGoalFinished;
        return;
    }
    VrelSprite* bed = token.target1.get();
    int& stage = token.goalValue1;
    switch (token.status) {
    case eGoalNew:
        token.replace = true;
        // Tested before anything is detached, so a pet whose bed is out of reach gives up without
        // dropping what it holds.
        if (pet->IsSpriteInStrongContainer1(bed)) {
            token.status = eGoalFinished;
            return;
        }
        // Parameter 0 at 0 goes straight to the put-to-bed plan, with no look at the box or at
        // what the pet carries.
        if (token.parameters[0] == 0) stage = kCarry;
        else if (pet->IsSpriteInContainer1(bed)) stage = kBedInContainer;
        else if (pet->GetPetIAmCarrying() && pet->GetPetIAmCarrying() == token.target2.get()) stage = kCarry;
        else stage = kPickUp;
        switch (stage) {
        case kBedInContainer:
            pet->DetachSprites(-1, 666);
            // The swat cap ends a goal whose bed never comes out of its box.
            acquire::Start(*pet, token, bed, acquire::Route::kSwat, eNoPlan);
            break;
        case kPickUp:
            pet->DetachSprites(-1, 666);
            token.plan.kind = ePlanCarryPet;
            token.plan.target2 = token.target2;
            token.plan.parameters[0] = 0;
            token.plan.parameters[1] = 1;
            token.plan.parameters[2] = 0;
            break;
        default:
            token.plan.kind = ePlanPutToBed;
            token.plan.target1 = token.target1;
            token.plan.target2 = token.target2;
            for (int i = 0; i < 3; ++i) token.plan.parameters[i] = token.parameters[i];
            break;
        }
        return;
    case eGoalPlanSucceeded:
        // Only the carrying plan completes the goal; after a swat or a pick-up the token goes
        // round again.
        if (stage == kCarry) {
            pet->EyesNormal();
            token.status = eGoalFinished;
            return;
        }
        Restart(*pet, token);
        return;
    case eGoalPlanFailed:
        // A failure in any stage lets go of what the pet holds, the newborn included, and resets
        // the eyes as the successful end does.
        pet->DetachSprites(-1, 666);
        pet->EyesNormal();
        token.status = eGoalFinished;
        return;
    default: return;
    }
}
