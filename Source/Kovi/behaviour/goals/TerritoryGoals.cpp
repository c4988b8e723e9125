/*
 * Runs two unrelated goals: luring with a mouse toy, and marking territory. The lure is a small
 * state machine whose stage lives in the token; a success before the carrying stage restarts the
 * goal, and the restart works out the stage again from where the toy is. Marking needs no target
 * and runs a single plan. Both filters return a weight, with 0 as a refusal.
 */
#include "Kovi/behaviour/goals/TerritoryGoals.h"

#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/behaviour/goals/AcquireObject.h"
#include "Kovi/heredity/Personality.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Match.h"
#include "Kovi/world/Oberon.h"
#include "Platform/Random.h"

namespace {

constexpr int kMouseKind = 7;
constexpr int kLurePriority = 98;
constexpr int kMarkPriority = 25;
constexpr int kKeenTrait = 10;
constexpr int kLureAttitude = 10;
constexpr int kNoticedPetEvent = 19;

// Without shell globals the answer is no, so the lure is not held back.
bool InScreenSaver()
{
    const CShlGlobals* g = Get_ShlGlobals();
    return g && g->mShlMode == eShlScreenSaver;
}

VrelSprite* AnyMouseToy()
{
    Area* area = g_Oberon.GetCurrentArea();
    if (!area) return nullptr;
    AdjMatch match;
    match.Append(eAdjFlavor, eTestEqual, kMouseKind);
    tlvector<VrelSprite*> found;
    area->GetHostList(found, match, kHostClearFirst);
    // The empty list must be caught before the draw, as the remainder below would divide by zero.
    if (found.GetCount() == 0) return nullptr;
    return found[platform::GameDraw() % found.GetCount()];
}

} // namespace

// ---- Luring the mouse ----

GoalLureMouse::GoalLureMouse() : Goal(20056, "lureMouse", true, kDefaultOwnerTag) { SetFlagMask(kKeep | kBlocksSearch); }

int GoalLureMouse::Filter(CharacterSprite& character, GoalSearchContext context, EventName event, int& priority,
                          XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int&, int&, int&)
{
    if (!PassesFilterGates(character)) return 0;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet || (context != eSearchEvent && context != eSearchPersonality)) return 0;
    if (pet->GetAdjValue(eAdjChrz) != 0 || InScreenSaver() || !pet->AmIOKToDoStuff()) return 0;
    // An offered target of type 4 or 5 is turned down here, before a mouse toy is looked for.
    if (target1.get()) {
        const int kind = target1->GetAdjValue(eAdjType);
        if (kind == 4 || kind == 5) return 0;
    }
    // The bound itself is refused: 98 fails and 99 passes.
    if (pet->GetTraitValue2(pet, kKeenTrait) <= kLeastKeenness) return 0;
    // Event 19 is demanded of an event search only; a personality search passes with whatever
    // event it carries.
    if (context == eSearchEvent && event != kNoticedPetEvent) return 0;
    if (IsEmpty(target1.get())) {
        VrelSprite* toy = AnyMouseToy();
        if (!toy) return 0;
        target1 = toy;
    }
    VrelSprite* toy = target1.get();
    // These tests cover the offered toy and the randomly drawn one alike. A drawn toy that fails
    // is not drawn again, so the search ends with 0 even if another toy would do.
    if (pet->IsSpriteInStrongContainer1(toy) || toy->GetAdjValue(eAdjFlavor) != kMouseKind ||
        toy->GetAdjValue(eAdjSize) == 100)
        return 0;
    if (!IsEmpty(target2.get())) return 0;
    target2 = Get_EmptySprite();
    const Personality* personality = pet->GetPersonality();
    if (!personality) return 0;
    priority = kLurePriority;
    return personality->MatchAttitude(DataValue(100, 100), kLureAttitude);
}

// A usual run: stage 0 runs the lure plan with parameter 0, the toy is then swatted out or picked
// up as needed, and stage 3 runs the lure plan with parameter 1 and finishes. A failed plan ends
// the goal at whatever stage it is.
void GoalLureMouse::Execute(CharacterSprite& character, GoalToken& token)
{
    auto* pet = dynamic_cast<PetSprite*>(&character);
    VrelSprite* toy = token.target1.get();
    int& stage = StageOf(token);
    switch (token.status) {
    case eGoalNew:
        if (!pet || IsEmpty(toy) || pet->IsSpriteInStrongContainer1(toy)) {
            token.status = eGoalFinished;
            return;
        }
        // Where the toy is now decides the next step: it may have been dropped or taken since.
        if (stage > kNothingYet)
            stage = pet->IsSpriteInContainer1(toy)                ? kInContainer
                    : pet->GetControlSprite() == static_cast<ScriptSprite*>(toy) ? kCarried
                                                                   : kFree;
        switch (stage) {
        case kNothingYet:
            token.plan.kind = ePlanLureMouse;
            token.plan.parameters[0] = 0;
            return;
        case kInContainer: acquire::Start(*pet, token, toy, acquire::Route::kSwat, eNoPlan); return;
        case kFree:
            // Snagging needs both a pet that can pounce and a toy held by the cursor; if either is
            // lacking, the plain pick-up plan is used.
            token.plan.kind = pet->CanIPounce() && pet->IsSpriteBeingHeldByCursor1(toy) ? ePlanSnagHangFromSprite
                                                                                         : ePlanPickUpSprite;
            token.plan.parameters[0] = 0;
            token.plan.parameters[1] = 0;
            return;
        default:
            token.plan.kind = ePlanLureMouse;
            token.plan.parameters[0] = 1;
            return;
        }
    case eGoalPlanSucceeded:
        if (stage < kCarried) {
            // Any value above 0 would do, since the next start works out the real stage. Left at
            // 0, the goal would run its first plan over and over.
            if (stage == kNothingYet) stage = kInContainer;
            // With no manager to restart the goal, the token is set back to new directly, which
            // leads to the same branch on the next call.
            if (GoalManager* goals = pet ? pet->GetGoalManager() : nullptr) goals->RestartGoal(token);
            else token.status = eGoalNew;
            return;
        }
        token.status = eGoalFinished;
        return;
    case eGoalPlanFailed: token.status = eGoalFinished; return;
    default: return;
    }
}

// ---- Marking territory ----

GoalMarkTerritory::GoalMarkTerritory() : Goal(20057, "markTerritory", true, kDefaultOwnerTag) { SetFlagMask(kKeep); }

int GoalMarkTerritory::Filter(CharacterSprite& character, GoalSearchContext context, EventName, int& priority,
                              XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int&, int&, int&)
{
    if (!PassesFilterGates(character)) return 0;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet || context != eSearchIdling || !pet->AmIOKToDoStuff()) return 0;
    if (!IsEmpty(target1.get()) || !IsEmpty(target2.get())) return 0;
    const Personality* personality = pet->GetPersonality();
    // The personality test comes before the targets are written, so a refusal leaves them
    // untouched.
    if (!personality) return 0;
    target1 = Get_EmptySprite();
    target2 = Get_EmptySprite();
    priority = kMarkPriority;
    const int a = personality->MatchAttitude(DataValue(50, 50), 2);
    const int b = personality->MatchAttitude(DataValue(50, 50), 7);
    // The plain average of the two matches, rounded down: 40 and 25 give 32.
    return (a + b) / 2;
}

void GoalMarkTerritory::Execute(CharacterSprite&, GoalToken& token)
{
    switch (token.status) {
    case eGoalNew: token.plan.kind = ePlanMarkTerritory; return;
    case eGoalPlanSucceeded:
    case eGoalPlanFailed: token.status = eGoalFinished; return;
    default: return;
    }
}

// Returns a reference into the token, so Execute changes the stored stage by assigning to it.
int& GoalLureMouse::StageOf(GoalToken& token) { return token.goalValue1; }
