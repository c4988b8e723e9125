/*
 * These two goals decide when a pet may start a toy game and then drive it plan by plan. Each
 * Filter checks the situation, sets the targets and priority, and returns a weight, where 0 means
 * the goal is not on offer. Each Execute reacts to the token's status, either by filling in the
 * next plan or by marking the goal finished. What must survive from one plan to the next sits in
 * the token's goal values, not in the goal object. Both goals rely on LiesFree to tell whether a
 * toy on the floor can be used.
 */
#include "Kovi/behaviour/goals/ToyGameGoals.h"

#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/behaviour/goals/GoalFilterSupport.h"
#include "Kovi/games/MiniGamePiece.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Ledge.h"
#include "Kovi/world/Oberon.h"

#include <string_view>

namespace {

using goalfilter::Attitude;
using goalfilter::Screened;
using goalfilter::SpriteAttitude;

constexpr uint16_t kNobody = 65535;
constexpr std::string_view kHoop = "Hoop";

// Returns a reference, so assigning to the result writes into the token. Stage 0 is the push from
// the ledge, stage 1 the swat at the toy afterwards.
int& StageOf(GoalToken& token) { return token.goalValue1; }
int& FailuresOf(GoalToken& token) { return token.goalValue2; }

using behaviorhelpers::IsCursorSprite;
using behaviorhelpers::RestartOrRenew;

// One ledge that admits pets is enough; with no current area the answer is false.
bool AnyLedgeForPets()
{
    Area* area = g_Oberon.GetCurrentArea();
    if (!area) return false;
    tlvector<XTSmartPtr<Ledge>> ledges;
    area->GetLedgeList(ledges, false, false);
    for (Ledge* ledge : ledges)
        if (ledge && ledge->GetPetsAllowed()) return true;
    return false;
}

// Lies in the scene itself (not in a container, not on a ledge) and neither this pet nor another holds it.
bool LiesFree(PetSprite* self, VrelSprite* sprite)
{
    Area* area = g_Oberon.GetCurrentArea();
    // IsEmpty comes first, so the calls on the sprite run only for a real one. A null self is
    // allowed: its own check is skipped and the scan below still finds pets that hold the sprite.
    if (IsEmpty(sprite) || !area || sprite->GetShouldIBeDeleted() || sprite->GetInHost() != area ||
        sprite->GetCurrentLedge() || (self && self->GetWhatThisSpriteIsHolding1(self) == sprite))
        return false;
    for (VrelSprite* other : area->GetHostSprites()) {
        auto* pet = dynamic_cast<PetSprite*>(other);
        if (pet && pet->GetWhatThisSpriteIsHolding1(pet) == sprite) return false;
    }
    return true;
}

} // namespace

// ---- The gravity game ----

GoalGravityGame::GoalGravityGame() : Goal(20034, "gravityGame", true, kDefaultOwnerTag) { SetFlagMask(kKeep); }

int GoalGravityGame::Filter(CharacterSprite& character, GoalSearchContext context, EventName, int& priority,
                            XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int&, int&, int&)
{
    if (!PassesFilterGates(character)) return 0;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    // Offered only in an idle search, to a pet whose eAdjChrz value is 0 and that is not paired
    // with another.
    if (!pet || context != eSearchIdling || pet->GetAdjValue(eAdjChrz) != 0 || pet->GetPairedPetNumber() != kNobody) return 0;
    VrelSprite* toy = pet->GetWhatThisSpriteIsHolding1(pet);
    if (IsEmpty(toy) || Screened(toy) || !AnyLedgeForPets() || !pet->AmIOKToDoStuff()) return 0;
    target1 = toy;
    target2 = Get_EmptySprite();
    priority = kPriority;
    // The mean of both attitudes in whole numbers: 60 and 45 give 105 / 2 = 52.
    return (Attitude(*pet, 100, 75, 0) + SpriteAttitude(*pet, toy)) / 2;
}

void GoalGravityGame::Execute(CharacterSprite& character, GoalToken& token)
{
    auto* pet = dynamic_cast<PetSprite*>(&character);
    switch (token.status) {
    case eGoalNew:
        if (!pet || IsEmpty(token.target1.get())) {
            token.status = eGoalFinished;
            return;
        }
        if (StageOf(token) == 0) {
            // Up on the ledge the ledge behaviour, seeing this goal, pushes the held toy over the edge.
            token.plan.kind = ePlanBeOnLedge;
            token.plan.target1 = token.target1;
            token.plan.target2 = Get_EmptySprite();
            token.plan.parameters[0] = 0;
        } else {
            token.plan.kind = ePlanSwatSprite;
            token.plan.target1 = token.target1;
        }
        return;
    // Success and failure are treated alike, because what counts is where the toy ended up. The
    // swat follows only from stage 0, so the outcome of the swat itself ends the goal.
    case eGoalPlanSucceeded:
    case eGoalPlanFailed:
        // After the push, a toy that landed loose is worth going after.
        if (StageOf(token) == 0 && LiesFree(pet, token.target1.get())) {
            // The stage is written before the restart, so that the next eGoalNew pass takes the
            // swat branch and does not push again.
            StageOf(token) = 1;
            RestartOrRenew(pet, token);
            return;
        }
        token.status = eGoalFinished;
        return;
    default: return;
    }
}

// ---- The hoop ----

GoalJumpThroughHoop::GoalJumpThroughHoop() : Goal(20050, "jumpThroughHoop", true, kDefaultOwnerTag)
{
    SetFlagMask(kKeep);
}

bool GoalJumpThroughHoop::IsHoop(VrelSprite* sprite)
{
    if (IsEmpty(sprite)) return false;
    // The obstacle course's own hoop piece shares the name but is not there to see: it only watches the pet.
    if (sprite->GetClassID() == MiniGamePiece::kClassID) return false;
    const std::string_view name = sprite->GetLoadInfo().name;
    if (name == kHoop) return true;
    // The word must stand alone at the end. "Gold Hoop" has 9 characters, so index 9 - 4 - 1 = 4
    // must be a space, and it is; "GoldHoop" has a 'd' at index 3 and is refused. The size test
    // comes first to keep the unsigned index from wrapping round.
    return name.size() > kHoop.size() && name.ends_with(kHoop) && name[name.size() - kHoop.size() - 1] == ' ';
}

VrelSprite* GoalJumpThroughHoop::FreeHoop(PetSprite& pet, VrelSprite* sprite)
{
    // The cheap name test goes first, so the scan of the area's sprites in LiesFree runs only for
    // real hoops.
    if (!IsHoop(sprite) || !LiesFree(&pet, sprite)) return nullptr;
    return sprite;
}

VrelSprite* GoalJumpThroughHoop::FindHoop(PetSprite& pet)
{
    Area* area = g_Oberon.GetCurrentArea();
    if (!area) return nullptr;
    for (VrelSprite* sprite : area->GetHostSprites())
        if (VrelSprite* hoop = FreeHoop(pet, sprite)) return hoop;
    return nullptr;
}

int GoalJumpThroughHoop::Filter(CharacterSprite& character, GoalSearchContext context, EventName event, int& priority,
                                XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int&, int&, int&)
{
    if (!PassesFilterGates(character)) return 0;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    // Now and then on its own; and when the user sets a hoop down, which asks for the leap.
    const bool setDown = context == eSearchEvent && event == eEventDropped && IsCursorSprite(target2.get());
    if (!pet || (context != eSearchPersonality && context != eSearchIdling && !setDown) || !pet->AmIOKToDoStuff())
        return 0;
    // After a drop only the dropped sprite counts, even if another hoop lies free; target1 is
    // therefore read here before it is overwritten below.
    VrelSprite* hoop = setDown ? FreeHoop(*pet, target1.get()) : FindHoop(*pet);
    if (!hoop || !pet->IFeelOKAbout(hoop)) return 0;
    target1 = hoop;
    target2 = Get_EmptySprite();
    priority = kPriority;
    // Each part is divided in whole numbers before adding. Attitudes of 60 and 50 give 20 + 25 =
    // 45, and a hoop just set down makes that 135.
    const int weight = SpriteAttitude(*pet, hoop) / 3 + Attitude(*pet, 100, 75, 5) / 2;
    return setDown ? kSetDownFactor * weight : weight;
}

void GoalJumpThroughHoop::Execute(CharacterSprite& character, GoalToken& token)
{
    auto* pet = dynamic_cast<PetSprite*>(&character);
    switch (token.status) {
    case eGoalNew:
        // Checked again at every start, retries included, since the hoop may have been picked up
        // or removed after Filter chose it.
        if (!pet || !FreeHoop(*pet, token.target1.get())) {
            token.status = eGoalFinished;
            return;
        }
        token.plan.kind = ePlanJumpThroughHoop;
        token.plan.target1 = token.target1;
        token.plan.target2 = Get_EmptySprite();
        return;
    case eGoalPlanSucceeded: token.status = eGoalFinished; return;
    case eGoalPlanFailed:
        // The count goes up before the comparison: with kRetries at 2, the first and second
        // failures start over and the third ends the goal, which makes three leaps at most.
        if (++FailuresOf(token) > kRetries || !pet || !FreeHoop(*pet, token.target1.get())) {
            token.status = eGoalFinished;
            return;
        }
        RestartOrRenew(pet, token);
        return;
    default: return;
    }
}
