#include "Kovi/behaviour/plans/SwatPlans.h"

#include "Engine/core/XMath.h"
#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/pet/KoviInternals.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/world/CursorSprite.h"
#include "Platform/Random.h"
#include "Platform/Trace.h"

#include <algorithm>

namespace {

using behaviorhelpers::CloseDistance;

// The swat keeps its time limit, the walk-again switch and whether this run started at a boxed sprite.
int& Limit(PlanToken& token) { return token.variables[0]; }
bool& WalkAgain(PlanToken& token) { return token.flags[0]; }
bool& WideCone(PlanToken& token) { return token.flags[1]; }

// The repeat count of the attention plan.
int& Asks(PlanToken& token) { return token.variables[0]; }

// Where the pet stands to swat a sprite off the case's shelf: in front of the case, its feet low enough to stay
// in front, on its own side of the sprite by a paw's reach, so that it faces the sprite with its paw on the case
// (a swing that ends beside the case misses, however close the sprite).
XPoint ShelfSwatPoint(PetSprite& pet, const Sprite_Case& shelf, VrelSprite& target)
{
    const XRect c = shelf.GetDrawRect();
    const XPoint at = pet.GetSpriteLocation1(&target);
    const int reach = pet.GetInternals().edgeMarginX / 3;
    const int paw = c.Width() > 2 * reach ? std::clamp(at.x, c.left + reach, c.right - reach) : (c.left + c.right) / 2;
    const int x = paw + (pet.GetSpriteLocation1(nullptr).x < at.x ? -reach : reach);
    return XPoint(x, c.bottom - pet.GetInternals().edgeMarginY / 2);
}

} // namespace

void PlanSwatSprite::Start(PetSprite& pet, PlanToken& token)
{
    VrelSprite* target = token.target1.get();
    WalkAgain(token) = false;
    WideCone(token) = false;
    if (IsEmpty(target)) {
        Fail(pet);
        return;
    }
    // A planted seed cannot be knocked anywhere: swatting it would go on until the time ran out.
    if (target->GetRooted()) {
        platform::Trace(platform::kTraceBehaviour, "pet %d will not swat a rooted sprite", int(pet.GetSessionID()));
        Fail(pet);
        return;
    }
    if (!pet.IsSpriteInContainer1(target)) {
        Limit(token) = platform::GameChance(50) ? rand2(10, 15) : rand2(10, 30);
    } else {
        Limit(token) = rand2(20, 30);
        WideCone(token) = true;
    }
}

void PlanSwatSprite::Step(PetSprite& pet, PlanToken& token)
{
    // A boxed sprite is swatted from a wider cone on the first walk up.
    const int cone = pet.GetSwatCone(WideCone(token));
    WideCone(token) = false;
    VrelSprite* target = token.target1.get();
    if (IsEmpty(target)) {
        Fail(pet);
        return;
    }
    if (PhaseOf(token.stepIndex) == eStepRun) {
        if (token.planSeconds > Limit(token)) {
            // The swatting was to knock the sprite out; still in its box, it did not work.
            if (pet.IsSpriteInContainer1(target)) {
                platform::Trace(platform::kTraceBehaviour, "pet %d: the swatted sprite is still contained after %d s",
                                int(pet.GetSessionID()), Limit(token));
                Fail(pet);
            } else {
                CloseWithReward(pet);
            }
            return;
        }
        if (pet.IsThisAMouse(target) && pet.IsSpriteInContainer1(target)) {
            Fail(pet);
            return;
        }
    }
    switch (token.stepIndex) {
    case Enter(0): {
        pet.ResetLocomoteVariables0();
        PetPerception::Locomotion& l = pet.Perception().locomotion;
        l.angles[2] = cone;
        l.distance = CloseDistance(pet) / 2;
        Sprite_Case* shelf = pet.IsShelfHere0() && pet.IsSpriteInShelf1(target) ? Get_g_Case() : nullptr;
        pet.mWalk.hurry = WalkAgain(token);
        WalkAgain(token) = false;
        l.mode = 2;
        if (shelf) {
            // A paw reaches the shelf only from in front of the case, the pet's body across its face: a walk that
            // stops a standard distance short of the sprite leaves the paw swinging at the floor beside the case.
            const XPoint front = ShelfSwatPoint(pet, *shelf, *target);
            l.distance = CloseDistance(pet) / 4;
            l.angles[2] = 128;
            pet.mWalk.centreDistance = true;
            pet.LocomoteToPoint2(front.x, front.y);
        } else {
            pet.LocomoteToSprite1(target);
        }
        break;
    }
    case Enter(1):
        token.goToStep = Enter(0);
        pet.SwatSprite1(target);
        break;
    case MakePlanStepIndex(1, eStepRun):
        // Measured as the walk measures its arrival: centre to centre, a pet right at a wide sprite (a basket) or a
        // long dog at any sprite stays "far" and walks again every third frame without a swat ever landing.
        if (!pet.IsSpriteInContainer1(target) && pet.GetGapToSprite1(target) > CloseDistance(pet)) {
            WalkAgain(token) = true;
            GoToStep(pet, token, 0);
        }
        break;
    case Enter(2): CloseWithReward(pet); break;
    default: break;
    }
}

void PlanWantAttention::Start(PetSprite&, PlanToken& token) { Asks(token) = 0; }

void PlanWantAttention::Step(PetSprite& pet, PlanToken& token)
{
    VrelSprite* cursor = Get_g_CursorSprite();
    if (!cursor) {
        Fail(pet);
        return;
    }
    switch (token.stepIndex) {
    case Enter(0):
        token.target1 = cursor;
        pet.ResetLocomoteVariables0();
        pet.Perception().locomotion.angles[2] = 64;
        pet.LocomoteToSprite1(cursor);
        break;
    case Enter(1): {
        token.goToStep = Enter(0);
        pet.LookAtUser();
        pet.ResetDockingVariables0();
        PetPerception::Docking& d = pet.Perception().docking;
        d.balls[0] = pet.MapFromUBall(UBall(17));
        const int rotation = pet.GetSpriteRotation1(&pet);
        d.marker = rotation < -128 || rotation > 0 ? 64 : -64;
        pet.BounceDockToSprite2(cursor, -1);
        break;
    }
    case MakePlanStepIndex(1, eStepFailure): GoToStep(pet, token, 2); break;
    case Enter(2):
        if (Asks(token) >= kMostAsks) {
            GoToStep(pet, token, 3);
            break;
        }
        ++Asks(token);
        pet.LookForward();
        pet.PlayUAction4(UAction(201), false, cursor, cursor, true);
        break;
    case MakePlanStepIndex(2, eStepRun):
        if (pet.GetDistanceToSprite1(cursor) > CloseDistance(pet)) {
            pet.ResetStack(eResetFinish, 5);
            GoToStep(pet, token, 0);
        }
        break;
    case MakePlanStepIndex(2, eStepSuccess):
        if (token.stepSeconds < 10 || platform::GameChance(50)) GoToStep(pet, token, 2);
        break;
    case Enter(3): CloseWithReward(pet); break;
    default: break;
    }
}
