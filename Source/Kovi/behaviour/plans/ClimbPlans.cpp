/*
 * Sends the pet up an edge of the play area or up to the ceiling. For a wall, Start records the
 * play area and picks an edge, step 0 walks to a point for it, step 1 jumps and climbs, and step 2
 * gives the reward. The ceiling jump needs just a jump and a reward.
 */
#include "Kovi/behaviour/plans/ClimbPlans.h"

#include "Engine/core/XMath.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/pet/PetSprite.h"
#include "Platform/Random.h"

namespace {

// First of four consecutive slots holding left, top, right and bottom; Start and Step must use the
// same order.
constexpr int kFirstAreaVariable = 8;
constexpr int kEdgeVariable = 19;

using shellstate::PlayArea;

} // namespace

void PlanClimbWall::Start(PetSprite& pet, PlanToken& token)
{
    const XRect area = PlayArea();
    int* v = token.variables + kFirstAreaVariable;
    v[0] = int(area.left), v[1] = int(area.top), v[2] = int(area.right), v[3] = int(area.bottom);
    // Climbing the closest edge needs no walk, so step 0 is skipped and the edge slot stays unset.
    if (token.parameters[0] == 1) GoToStep(pet, token, 1);
    else token.variables[kEdgeVariable] = PickFrom3(2, 1, 5);
}

void PlanClimbWall::Step(PetSprite& pet, PlanToken& token)
{
    if (PhaseOf(token.stepIndex) == eStepRun) {
        const XRect area = PlayArea();
        const int* v = token.variables + kFirstAreaVariable;
        // A moved or resized play area leaves the wall somewhere else.
        if (v[0] != area.left || v[1] != area.top || v[2] != area.right || v[3] != area.bottom) {
            Fail(pet);
            return;
        }
    }
    switch (token.stepIndex) {
    case Enter(0): {
        XTPoint<int> point;
        int a = 0, b = 0;
        // The slot passes in the preferred edge and receives the one actually chosen, which step 1
        // jumps to. Zero means that no edge could be targeted.
        token.variables[kEdgeVariable] =
            pet.TryToTargetAnEdge6(token.variables[kEdgeVariable], true, &point, &a, &b, XTSmartPtr<Ledge>());
        if (token.variables[kEdgeVariable] == 0) {
            Fail(pet);
            return;
        }
        pet.ResetLocomoteVariables0();
        pet.Perception().locomotion.words[0] = a;
        pet.Perception().locomotion.words[1] = b;
        pet.Perception().locomotion.moreFlags[0] = platform::GamePercent() < 50;
        pet.LocomoteToPoint2(point.x, point.y);
        break;
    }
    case Enter(1):
        // This test must match the one in Start, because the edge slot holds a choice only when
        // step 0 has run.
        if (token.parameters[0] == 1) pet.JumpToClosestEdgeAndClimb0();
        else pet.JumpToEdgeAndClimb2(token.variables[kEdgeVariable], false);
        break;
    case Enter(2): CloseWithReward(pet); break;
    default: break;
    }
}

void PlanJumpToCeiling::Step(PetSprite& pet, PlanToken& token)
{
    switch (token.stepIndex) {
    case Enter(0): pet.JumpToCeiling1(token.target1.get()); break;
    case Enter(1): CloseWithReward(pet); break;
    default: break;
    }
}
