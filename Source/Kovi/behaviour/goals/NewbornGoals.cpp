/*
 * Provides three goals around young pets: a paired pet settling on a nest, a newborn wriggling or
 * crawling, and a pet nursing its newborn partner. Nesting is the one with stages, held in the
 * token: a boxed nest is swatted out, then slept on, then the pair sleeps together, with a restart
 * between plans. The other two start one plan and end on its result. Nesting and nursing look the
 * partner up by number, so both are refused when it is not out.
 */
#include "Kovi/behaviour/goals/NewbornGoals.h"

#include "Engine/core/XMath.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/behaviour/goals/AcquireObject.h"
#include "Kovi/behaviour/goals/GoalFilterSupport.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Match.h"
#include "Kovi/world/Oberon.h"
#include "Platform/Random.h"

namespace {

constexpr uint16_t kUnpaired = 65535;

using behaviorhelpers::Draw;

using goalfilter::InScreenSaver;

// The pet this one is paired with; null when it is not paired or the partner is not out.
PetSprite* PartnerOf(PetSprite& pet)
{
    if (pet.GetPairedPetNumber() == kUnpaired) return nullptr;
    return PetSprite::FindPet(int16_t(pet.GetPairedPetNumber()));
}

// Pets and their parts are never taken for a nest or a target of these goals.
using goalfilter::Screened;

// Judges a nest that was offered from outside, by size and softness alone; FindNest also asks for
// a type. The sprite is read without a null test, so the caller must rule out an empty target
// first.
bool IsNest(VrelSprite* sprite)
{
    return sprite->GetAdjValue(eAdjSize) >= newborn::kNestAtLeast &&
           sprite->GetAdjValue(eAdjSoft) >= newborn::kNestAtLeast;
}

VrelSprite* FindNest(PetSprite& pet)
{
    Area* area = g_Oberon.GetCurrentArea();
    if (!area) return nullptr;
    AdjMatch nests;
    nests.Append(eAdjType, eTestEqual, 6);
    nests.Append(eAdjSoft, eTestAtLeast, newborn::kNestAtLeast);
    nests.Append(eAdjSize, eTestAtLeast, newborn::kNestAtLeast);
    tlvector<VrelSprite*> sprites;
    area->GetHostList(sprites, nests, kHostClearFirst);
    // Several sprites may match, and the pet itself picks among them. An empty list gives null,
    // which Filter treats as no nest.
    return sprites.GetCount() > 0 ? pet.FindSleepToy(sprites) : nullptr;
}

// Target 2 must be empty or the partner already; it becomes the partner.
bool TakePartner(XTSmartPtr<VrelSprite>& target2, PetSprite* partner)
{
    // A target 2 that is some other sprite is refused and left unchanged.
    if (!IsEmpty(target2.get()) && target2.get() != partner) return false;
    target2 = partner;
    return true;
}

using behaviorhelpers::EndOnPlanResult;

} // namespace

// Returned by reference, so stepping the stage in Execute writes straight into the token and lasts
// across restarts.
int& newborn::NestStageOf(GoalToken& token) { return token.goalValue1; }

// ---- Nesting ----

GoalNesting::GoalNesting() : Goal(20064, "nesting", true, kDefaultOwnerTag) { SetFlagMask(kKeep | kAllowWhenPaired); }

int GoalNesting::Filter(CharacterSprite& character, GoalSearchContext context, EventName, int& priority,
                        XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int&, int&, int&)
{
    if (!PassesFilterGates(character)) return 0;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet || context != eSearchIdling || pet->GetPairedPetNumber() == kUnpaired || InScreenSaver()) return 0;
    if (IsEmpty(target1.get())) {
        VrelSprite* nest = FindNest(*pet);
        if (!nest) return 0;
        target1 = nest;
    } else if (!IsNest(target1.get())) {
        return 0;
    }
    // A partner who is not out is nobody to sleep beside.
    PetSprite* partner = PartnerOf(*pet);
    if (!partner || !TakePartner(target2, partner)) return 0;
    priority = newborn::kNestingPriority;
    // Energy exactly at the limit still allows nesting. Above it the weight is 0, although the
    // targets and priority have been filled in by then.
    return PetSprite::GetPetBiorhythm2(pet, eBioEnergy) <= newborn::kMostNestingEnergy ? newborn::kNestingWeight : 0;
}

void GoalNesting::Execute(CharacterSprite& character, GoalToken& token)
{
    token.secondFlag = 1;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet) {
        token.status = eGoalFinished;
        return;
    }
    int& stage = newborn::NestStageOf(token);
    VrelSprite* nest = token.target1.get();
    switch (token.status) {
    case eGoalNew:
        token.replace = true;
        // A missing nest, or one in a strong container, ends the goal before any plan is set.
        if (IsEmpty(nest) || pet->IsSpriteInStrongContainer1(nest)) {
            token.status = eGoalFinished;
            return;
        }
        // The stage is worked out afresh at each start. A boxed nest forces the swat even if the
        // pair was about to sleep together; otherwise kSleepTogether is kept and any other value
        // becomes kSleepOnNest.
        if (pet->IsSpriteInContainer1(nest)) stage = newborn::kSwatOutNest;
        else if (stage != newborn::kSleepTogether) stage = newborn::kSleepOnNest;
        switch (stage) {
        case newborn::kSwatOutNest:
            // A nest that never comes out of its box would be swatted for ever: the acquire helper caps it.
            acquire::Start(*pet, token, nest, acquire::Route::kSwat, eNoPlan);
            return;
        case newborn::kSleepOnNest:
            token.plan.kind = ePlanSleepOnSprite;
            token.plan.target1 = nest;
            token.plan.parameters[0] = 0;
            token.plan.parameters[1] = 1;
            token.plan.parameters[2] = 0;
            return;
        default:
            token.plan.kind = ePlanSleepTogether;
            token.plan.parameters[0] = 1;
            token.plan.parameters[1] = Draw() < newborn::kCloseSleepPercent ? 1 : 0;
            token.plan.parameters[2] = 1;
            return;
        }
    case eGoalPlanSucceeded:
        // Stages below kSleepTogether step up by one and restart the goal, which runs the eGoalNew
        // branch for the next plan. The last stage, or a pet with no goal manager, falls through
        // and finishes.
        if (stage < newborn::kSleepTogether) {
            ++stage;
            if (GoalManager* goals = pet->GetGoalManager()) {
                goals->RestartGoal(token);
                return;
            }
        }
        token.status = eGoalFinished;
        return;
    case eGoalPlanFailed: token.status = eGoalFinished; return;
    default: return;
    }
}

// ---- A newborn wriggling ----

GoalNewbornWriggle::GoalNewbornWriggle() : Goal(20065, "newbornWriggle", true, kDefaultOwnerTag)
{
    SetFlagMask(kAlignment | kKeep | kAllowNewborn);
}

// Only a newborn passes, and only with both targets empty. The weight is constant, so personality
// and energy play no part.
int GoalNewbornWriggle::Filter(CharacterSprite& character, GoalSearchContext context, EventName, int& priority,
                               XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int&, int&, int&)
{
    if (!PassesFilterGates(character)) return 0;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet || (context != eSearchPersonality && context != eSearchIdling) || !pet->GetIsNewborn()) return 0;
    if (!IsEmpty(target1.get()) || !IsEmpty(target2.get())) return 0;
    target1 = Get_EmptySprite();
    target2 = Get_EmptySprite();
    priority = newborn::kWrigglePriority;
    return newborn::kWriggleWeight;
}

void GoalNewbornWriggle::Execute(CharacterSprite& character, GoalToken& token)
{
    token.secondFlag = 0;
    if (token.status != eGoalNew) {
        EndOnPlanResult(token);
        return;
    }
    token.replace = true;
    character.EyesClosed();
    const int age = PetSprite::GetPetBiorhythm2(&character, eBioAge);
    // The plain wriggle is set first as the default, and the age test below replaces it only when
    // its draws allow.
    token.plan.kind = ePlanMetascript;
    token.plan.parameters[0] = newborn::kWriggleAction;
    // The chance of something livelier grows with age: once past the newborn age, a pet of age 30
    // needs a draw below 60, one of age 40 a draw below 80. A second draw then picks the crawl or
    // the older wriggle.
    if (age > KoviInfo::GetNewbornAge() && Draw() < 2 * age) {
        if (Draw() < newborn::kCrawlPercent) {
            token.plan.kind = ePlanNewbornCrawl;
            token.plan.parameters[0] = 0;
        } else {
            token.plan.parameters[0] = newborn::kOlderWriggleAction;
        }
    }
    token.plan.parameters[1] = 0;
    token.plan.parameters[2] = 0;
}

// ---- Nursing ----

GoalNurse::GoalNurse() : Goal(20068, "nurse", true, kDefaultOwnerTag) { SetFlagMask(kAlignment | kAllowWhenPaired); }

int GoalNurse::Filter(CharacterSprite& character, GoalSearchContext context, EventName, int& priority,
                      XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1, int&, int&)
{
    if (!PassesFilterGates(character)) return 0;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet || context != eSearchIdling || InScreenSaver() || pet->GetPairedPetNumber() == kUnpaired) return 0;
    if (target1.get() && Screened(target1.get())) return 0;
    if (!IsEmpty(target1.get())) return 0;
    target1 = Get_EmptySprite();
    PetSprite* young = PartnerOf(*pet);
    // The partner must itself be a newborn, so being paired with an older pet is not enough.
    if (!young || !young->GetIsNewborn() || !TakePartner(target2, young)) return 0;
    priority = newborn::kNursePriority;
    parameter1 = 1;
    return newborn::kNurseWeight;
}

void GoalNurse::Execute(CharacterSprite& character, GoalToken& token)
{
    token.secondFlag = 0;
    if (token.status != eGoalNew) {
        EndOnPlanResult(token);
        return;
    }
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet) {
        token.status = eGoalFinished;
        return;
    }
    GoalManager* goals = pet->GetGoalManager();
    // Raises the priority of the goal that is active now, and never lowers one that is already
    // higher.
    if (GoalToken* active = goals ? goals->GetActiveGoalToken() : nullptr;
        active && active->priority < newborn::kNursingPriority)
        active->priority = newborn::kNursingPriority;
    token.replace = false;
    token.plan.kind = ePlanNurse;
    // The role comes from the pet's own state: a newborn takes 0 and any other pet takes 1, so the
    // same goal can serve either side of the pair.
    token.plan.parameters[0] = pet->GetIsNewborn() ? 0 : 1;
}
