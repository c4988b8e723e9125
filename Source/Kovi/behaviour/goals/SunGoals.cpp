/*
 * Weighs and runs three calm goals: two that depend on a region of the current room and one that
 * watches an object. The two region goals share one gate, one idle bonus and a single-plan
 * Execute, so a change to those helpers alters both. Watching an object has a filter of its own
 * and runs in two steps, walking up and then looking, with the step kept in the token across a
 * restart. In the filters 0 means refusal, and targets and priority go back through reference
 * arguments.
 */
#include "Kovi/behaviour/goals/SunGoals.h"

#include "Engine/core/XRegion.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/behaviour/goals/GoalFilterSupport.h"
#include "Kovi/heredity/Allele.h"
#include "Kovi/heredity/Personality.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/pet/KoviInternals.h"
#include "Kovi/world/Match.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Oberon.h"
#include "Platform/Random.h"

namespace {

constexpr int kQuietPriority = 98;
constexpr int kWatchPriority = 75;
constexpr int kWatchAction = 462;

using goalfilter::Screened;

// A pet without a personality scores 0, so a weight built on this alone turns into a refusal.
int MatchOf(PetSprite& pet, int value, int spread, int n)
{
    const Personality* personality = pet.GetPersonality();
    return personality ? personality->MatchAttitude(DataValue(value, spread), n) : 0;
}

// What sunning and cloud watching share: idle or personality search, a room region to go to, no targets.
bool QuietGate(const Goal& goal, PetSprite*& pet, CharacterSprite& character, GoalSearchContext context,
               XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int region)
{
    // Both targets must arrive empty and are written after the last test, so a refusal leaves them
    // as they came. The pet pointer is set earlier and can be null when the result is false;
    // callers may use it only after true.
    if (!goal.PassesFilterGates(character)) return false;
    pet = dynamic_cast<PetSprite*>(&character);
    if (!pet || (context != eSearchIdling && context != eSearchPersonality) || !pet->AmIOKToDoStuff()) return false;
    if (!IsEmpty(target1.get())) return false;
    if (sun::RoomRegion(region).GetCount() < 1) return false;
    if (!IsEmpty(target2.get())) return false;
    target1 = Get_EmptySprite();
    target2 = Get_EmptySprite();
    return true;
}

double ContextFactor(GoalSearchContext context) { return context == eSearchIdling ? 3.0 : 1.0; }

void RunsOnePlan(GoalToken& token, int plan)
{
    switch (token.status) {
    case eGoalNew:
        token.replace = true;
        token.plan.kind = plan;
        return;
    case eGoalPlanSucceeded:
    case eGoalPlanFailed: token.status = eGoalFinished; return;
    default: return;
    }
}

} // namespace

const XRegion& sun::RoomRegion(int region)
{
    // The function returns a reference, so the empty region must outlive the call; a plain local
    // would dangle.
    static const XRegion kNone;
    const Area* area = g_Oberon.GetCurrentArea();
    return area ? area->GetAdjRegion(region) : kNone;
}

// ---- Lying in the sun ----

GoalSunYourself::GoalSunYourself() : Goal(20101, "sunYourself", true, kDefaultOwnerTag) { SetFlagMask(kKeep); }

int GoalSunYourself::Filter(CharacterSprite& character, GoalSearchContext context, EventName, int& priority,
                            XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int&, int&, int&)
{
    PetSprite* pet = nullptr;
    if (!QuietGate(*this, pet, character, context, target1, target2, sun::kSunnyRegion)) return 0;
    priority = kQuietPriority;
    // A match of 40 gives 120 while idling and 40 in a personality search.
    return int(MatchOf(*pet, 0, 100, 0) * ContextFactor(context));
}

void GoalSunYourself::Execute(CharacterSprite&, GoalToken& token) { RunsOnePlan(token, ePlanSunYourself); }

// ---- Watching the clouds ----

GoalWatchClouds::GoalWatchClouds() : Goal(20106, "watchClouds", true, kDefaultOwnerTag)
{
    SetFlagMask(kKeep | kAllowInfant);
}

int GoalWatchClouds::Filter(CharacterSprite& character, GoalSearchContext context, EventName, int& priority,
                            XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int&, int&, int&)
{
    PetSprite* pet = nullptr;
    if (!QuietGate(*this, pet, character, context, target1, target2, sun::kSkyRegion)) return 0;
    priority = kQuietPriority;
    // Only the second match is divided by three: 30 and 45 give 30 + 15 = 45, tripled to 135 while
    // idling.
    return int((MatchOf(*pet, 0, 150, 0) + MatchOf(*pet, 100, 75, 10) / 3) * ContextFactor(context));
}

void GoalWatchClouds::Execute(CharacterSprite&, GoalToken& token) { RunsOnePlan(token, ePlanWatchClouds); }

// ---- Watching an object ----

GoalWatchObject::GoalWatchObject() : Goal(20107, "watchObject", true, kDefaultOwnerTag)
{
    SetFlagMask(kKeep | kAllowInfant);
}

int GoalWatchObject::Filter(CharacterSprite& character, GoalSearchContext context, EventName event, int& priority,
                            XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>&, int&, int&, int&)
{
    if (!PassesFilterGates(character)) return 0;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet || (context != eSearchEvent && context != eSearchIdling) || !pet->AmIOKToDoStuff()) return 0;
    if (!IsEmpty(target1.get()) && Screened(target1.get())) return 0;
    GoalManager* goals = pet->GetGoalManager();
    // The manager is required here because the recent-watch test below uses it again.
    if (!goals || goals->GetCurrentGoalOf(GetRegistryIndex(), nullptr, nullptr, 0)) return 0;
    // The event is tested in both contexts, so an idling search must carry 19 or 21 too.
    if (event != 19 && event != 21) return 0;

    if (IsEmpty(target1.get())) {
        // The density test's value is not given anywhere: 0 picks the weightless objects.
        VrelSprite* chosen = pet->MyGet1VrelByAdj(false, nullptr, int(eAdjDensity), int(eTestAtMost), 0, -1);
        // The pet's own pick must exist and be above the horizon; the prettiness and size limits
        // of the other branch do not apply to it.
        if (!chosen || !pet->IsSpriteAboveHorizon1(chosen)) return 0;
        target1 = chosen;
    } else {
        VrelSprite* object = target1.get();
        // A strong container rules an object out unless it is rooted. On the next line a
        // prettiness of 50 passes and 49 fails, and a size of exactly 100 fails.
        if (pet->IsSpriteInStrongContainer1(object) && !object->GetRooted()) return 0;
        if (object->GetAdjValue(eAdjPretty) < 50 || object->GetAdjValue(eAdjSize) == 100) return 0;
    }
    VrelSprite* object = target1.get();
    // A growing seed watched a moment ago is seldom worth watching again.
    if (object->GetRooted() && goals->DidGoalRecently(GetRegistryIndex(), sun::kRecentWatchSeconds) &&
        platform::GamePercent() < sun::kRecentWatchRefusal)
        return 0;
    if (!pet->IFeelOKAbout(object) || pet->IFeelFinickyAbout(object)) return 0;
    const Personality* personality = pet->GetPersonality();
    const int objectPart = personality ? personality->MatchAttitude(DataValue(100, 100), object) : 0;
    DataValue pretty;
    if (personality) {
        personality->GetSpriteAttitude(eAdjPretty, pretty);
        pretty.Update();
    }
    priority = kWatchPriority;
    // No idle bonus applies here. An object match of 60, prettiness 70, an attitude of value 50
    // and spread 10, and a last match of 30 give 20 + 70 + 50 + 10 + 10 = 160.
    return objectPart / 3 + object->GetAdjValue(eAdjPretty) + pretty.value + pretty.spread +
           MatchOf(*pet, 100, 75, 7) / 3;
}

void GoalWatchObject::Execute(CharacterSprite& character, GoalToken& token)
{
    auto* pet = dynamic_cast<PetSprite*>(&character);
    GoalManager* goals = pet ? pet->GetGoalManager() : nullptr;
    // Stage 0 walks to the object and stage 1 watches it. The reference writes straight into the
    // token, which is how the stage outlasts this call.
    int& stage = token.goalValue1;
    switch (token.status) {
    case eGoalNew:
        if (!pet) {
            token.status = eGoalFinished;
            return;
        }
        if (stage == 0) {
            token.plan.kind = ePlanGoToSprite;
            token.plan.target1 = token.target1;
            token.plan.parameters[0] = 0;
            token.plan.parameters[1] = 2 * pet->GetInternals().edgeMarginX;
            token.plan.parameters[2] = 1;
        } else {
            // The pet is told to look at the object first, since the plan set up below is given
            // just numbers and no target.
            pet->LookAtSprite1(token.target1.get());
            token.plan.kind = ePlanMetascript;
            token.plan.parameters[0] = kWatchAction;
            token.plan.parameters[1] = 1;
            token.plan.parameters[2] = 0;
        }
        return;
    case eGoalPlanSucceeded:
        if (stage == 0 && goals) {
            // The stage must change before the restart, because the next eGoalNew pass reads it;
            // left at 0, the pet would walk again instead of watching. Without a goal manager the
            // goal ends after the walk.
            stage = 1;
            goals->RestartGoal(token);
            return;
        }
        token.status = eGoalFinished;
        return;
    // A failed walk ends the goal as well, so no watching follows it.
    case eGoalPlanFailed: token.status = eGoalFinished; return;
    default: return;
    }
}
