/*
 * Swaps the toy a dog carries for a new one out of the user's sight. Start records the screen
 * bounds and enters step 9; the steps then lead to a side edge, off the screen, through the swap
 * and back to the same edge. The token holds the bounds, both points and the off-screen count
 * between updates, and its first target changes from the old toy to the new one at the swap. A
 * changed screen, or a lost toy in the carrying steps, fails the plan.
 */
#include "Kovi/behaviour/plans/SwitchPlans.h"

#include "Engine/core/XMath.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/files/xdownload.h"
#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/pet/KoviInternals.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/world/DownloadInfo.h"
#include "Kovi/world/Oberon.h"
#include "Platform/Random.h"

#include <cstdlib>

namespace {

constexpr int kCarryAction = 1474;
using behaviorhelpers::kDropAction;
constexpr int kMouthBall = 3;
constexpr int kRunGait = 7;
constexpr int kFaceLeft = 64;
constexpr int kFaceRight = -64;
// In the same angle units as the two facings: a rotation from 60 to 68 counts as facing left.
constexpr int kFacingSlack = 4;

using shellstate::PlayAreaOr;

// Compares against the bounds Start stored, so a screen that only moved counts as changed too.
bool SameScreen(const PlanToken& token, const XRect& r)
{
    return token.variables[0] == int(r.left) && token.variables[1] == int(r.top) &&
           token.variables[2] == int(r.right) && token.variables[3] == int(r.bottom);
}

// False when another sprite holds the toy as well as when none does. It reads the token's first
// target, so after the swap it asks about the new toy.
bool StillCarries(PetSprite& pet, const PlanToken& token)
{
    return pet.GetSpriteHoldingSprite1(token.target1.get()) == &pet;
}

// The reset comes before the flag, and the flag before the walk command. Step 11 spells out the
// same sequence because it may set a gait in between.
void WalkTo(PetSprite& pet, int x, int y)
{
    pet.ResetLocomoteVariables0();
    pet.Perception().locomotion.moreFlags[0] = false;
    pet.LocomoteToPoint2(x, y);
}

} // namespace

int PlanSwitchSprite::NewToyKind()
{
    // A function-local static, so the draw is shared by every plan object and not repeated.
    static const int kind = platform::GamePercent() < 50 ? kStick : kBone;
    return kind;
}

bool PlanSwitchSprite::GetEdgePoint(CharacterSprite& character, XTPoint<int>& point) const
{
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet) return false;
    const int d = pet->GetInternals().edgeMarginX;
    const int m = pet->GetInternals().edgeMarginY;
    // With an edge margin of 120 the target points lie 30 inside the sides, and a screen narrower
    // than 360 is refused.
    const int q = d / 4;
    const XRect screen = PlayAreaOr(XRect(0, 0, 1024, 768));
    if (3 * d > screen.right - screen.left) return false;
    const XPoint at = pet->GetSpriteLocation1(pet);
    const int leftX = int(screen.left) + q, rightX = int(screen.right) - q;
    const int lowY = int(screen.top) + m, highY = int(screen.bottom) - m;
    // The pet keeps its own height unless that is within the margin of the top or bottom, where it
    // is moved to the nearest allowed line.
    const int y = at.y < lowY ? lowY : at.y > highY ? highY : at.y;
    const int r = pet->GetSpriteRotation1(pet);
    const int toLeft = MinDiffAngle(r, kFaceLeft), toRight = MinDiffAngle(r, kFaceRight);
    // A pet already facing a side takes that side without weighing cost or distance.
    if (std::abs(toLeft) <= kFacingSlack) {
        point = XTPoint<int>(leftX, y);
        return true;
    }
    if (std::abs(toRight) <= kFacingSlack) {
        point = XTPoint<int>(rightX, y);
        return true;
    }
    // Cost is the turn divided by the distance to walk, so a sharp turn is accepted only before a
    // long walk. With rotation 34, x at 330 and points at 30 and 994, left costs 30/300 = 0.1 and
    // right 98/664, about 0.15, so left wins. The 1000 rules out a side whose point is already
    // reached or passed, and avoids dividing by zero.
    const double left = at.x - leftX > 0 ? std::abs(toLeft) / double(at.x - leftX) : 1000.0;
    const double right = rightX - at.x > 0 ? std::abs(toRight) / double(rightX - at.x) : 1000.0;
    if (left < right) {
        if (left >= kMostTurnPerDistance) return false;
        point = XTPoint<int>(leftX, y);
    } else {
        if (right >= kMostTurnPerDistance) return false;
        point = XTPoint<int>(rightX, y);
    }
    return true;
}

VrelSprite* PlanSwitchSprite::GetNewToy(CharacterSprite& character) const
{
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet) return nullptr;
    // Found by name in the catalogue rather than by a path, so a missing module is simply no toy.
    const LoadInfo* info =
        DownloadInfo::FindLoadInfo(kLoadTypeToy, DownloadInfo::_MatchByName(NewToyName(NewToyKind())));
    if (!info) return nullptr;
    XDownload* built = XDownload::DLLNew(kLoadTypeToy, info->DName, info->itemNumber);
    auto* toy = dynamic_cast<VrelSprite*>(built);
    // The object is still this function's own, so it is deleted when it is not a sprite; deleting
    // null does nothing.
    if (!toy) {
        delete built;
        return nullptr;
    }
    // Tested before the toy is placed or attached, so a refused one can simply be deleted.
    if (toy->GetAdjValue(eAdjSize) == 100) {
        delete toy;
        return nullptr;
    }
    g_Oberon.MoveVrelToHere(*toy, -1);
    pet->AttachSprite(toy, pet->MapFromUBall(UBall(kMouthBall)), 0, -1, nullptr, true, eStackModePlain);
    toy->SetUsed(pet);
    return toy;
}

void PlanSwitchSprite::Start(PetSprite& pet, PlanToken& token)
{
    const XRect screen = PlayAreaOr(XRect(0, 0, 1024, 768));
    token.variables[0] = int(screen.left), token.variables[1] = int(screen.top);
    token.variables[2] = int(screen.right), token.variables[3] = int(screen.bottom);
    GoToStep(pet, token, 9);
}

void PlanSwitchSprite::Step(PetSprite& pet, PlanToken& token)
{
    const int step = StepOf(token.stepIndex);
    if (PhaseOf(token.stepIndex) == eStepRun) {
        // A moved or resized window leaves the edge points wrong.
        if (!SameScreen(token, PlayAreaOr(XRect(0, 0, 1024, 768)))) {
            Fail(pet);
            return;
        }
        // Step 12 is left out because it takes the old toy away itself; step 13 tests again, by
        // then for the new toy.
        if ((step == 9 || step == 10 || step == 11 || step == 13) && !StillCarries(pet, token)) {
            Fail(pet);
            return;
        }
    }
    switch (token.stepIndex) {
    case Enter(9): {
        XTPoint<int> edge;
        if (!GetEdgePoint(pet, edge)) {
            Fail(pet);
            return;
        }
        // Kept because step 12 walks back to this same point after the swap.
        token.variables[4] = edge.x, token.variables[5] = edge.y;
        WalkTo(pet, edge.x, edge.y);
        break;
    }
    case Enter(10): pet.PlayDogAction4(kCarryAction, false, token.target1.get(), token.target2.get()); break;
    case Enter(11): {
        // Cleared on each entry, so every walk off the screen has its full count.
        token.variables[8] = 0;
        XTPoint<int> off;
        pet.GetOffEdgePoint(pet, off);
        token.variables[6] = off.x, token.variables[7] = off.y;
        pet.ResetLocomoteVariables0();
        pet.Perception().locomotion.moreFlags[0] = false;
        if (platform::GamePercent() < 50) pet.Perception().locomotion.mode = kRunGait;
        pet.LocomoteToPoint2(off.x, off.y);
        break;
    }
    case MakePlanStepIndex(11, eStepRun): {
        const XRect me = pet.GetSpriteDrawRect1(&pet);
        const XRect s = PlayAreaOr(XRect(0, 0, 1024, 768));
        // Touching an edge from outside already counts as off: with the screen's left at 0, a
        // right side of 0 is enough. Ticks with part of the pet in view add nothing, but do not
        // clear the count.
        if (me.right <= s.left || me.bottom <= s.top || me.left >= s.right || me.top >= s.bottom) {
            // Counted from the first tick off the screen: the swap comes on the last of them.
            if (++token.variables[8] >= kOffScreenTicks) GoToStep(pet, token, 12);
        }
        break;
    }
    case Enter(12): {
        // Fetched before the detach, while the pet still has the toy under its control.
        VrelSprite* old = dynamic_cast<VrelSprite*>(pet.GetControlSprite());
        pet.DetachSprites(-1, 666);
        VrelSprite* fresh = GetNewToy(pet);
        if (!fresh) {
            GoToStep(pet, token, 16);
            return;
        }
        token.target1 = fresh;
        // The active goal is given the new toy as well, so that it does not go on pointing at the
        // one about to be deleted.
        if (GoalManager* goals = pet.GetGoalManager())
            if (GoalToken* active = goals->GetActiveGoalToken()) active->target1 = fresh;
        // Marked only once the new toy exists; when none could be made, the old one is let go but
        // not deleted. A sprite whose part value is 100 is spared.
        if (old && old->GetAdjValue(eAdjPart) != 100) old->SetShouldIBeDeleted(true);
        WalkTo(pet, token.variables[4], token.variables[5]);
        break;
    }
    case Enter(13):
        pet.PlayDogAction4(kCarryAction, false, token.target1.get(), token.target2.get());
        pet.LookAtUser();
        break;
    case MakePlanStepIndex(13, eStepSuccess):
        // A draw below 50 passes over the drop of step 14, so the plan closes with the toy still
        // in the mouth.
        if (platform::GamePercent() < 50) GoToStep(pet, token, 15);
        break;
    case Enter(14): pet.DropSprite2(UAction(kDropAction), nullptr); break;
    case Enter(15): CloseWithReward(pet); break;
    // Reached by the jump from step 12 when no new toy could be made.
    case Enter(16): Fail(pet); break;
    default: break;
    }
}
