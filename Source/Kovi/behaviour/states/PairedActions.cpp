/*
 * Small helpers for states in which two pets act together, all working through the pets passed in
 * and keeping nothing of their own. The partner is looked up afresh from the pet's perception on
 * each call, so a target that has gone is noticed the next time. Neutral and ball numbers are
 * mapped to the pet's own before use.
 */
#include "Kovi/behaviour/states/PairedActions.h"

#include "Engine/core/XMath.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Platform/Random.h"
#include "Kovi/behaviour/states/StatePet.h"

namespace bouts {

PetSprite* Partner(PetSprite& pet)
{
    VrelSprite* target = pet.Perception().target.get();
    // IsThisAPet is asked first, so the cast runs only on a target it accepts.
    return target && pet.IsThisAPet(target) ? dynamic_cast<PetSprite*>(target) : nullptr;
}

int PartnerState(PetSprite& pet)
{
    PetSprite* partner = Partner(pet);
    return partner ? partner->GetCurrentState() : -1;
}

void CutShort(PetSprite& pet)
{
    pet.ResetStack(eResetHard, 5);
    pet.SupressNextAutoTransition();
}

bool IsOneOf(int value, std::initializer_list<int> values)
{
    for (int v : values)
        if (v == value) return true;
    return false;
}

int NextState(PetSprite& pet) { return pet.GetStateMachine().GetNextState(); }

void HoldPartner(PetSprite& pet, PetSprite& partner)
{
    pet.AttachSprite(&partner, Ball(pet, 20), 0, Ball(partner, 16), nullptr, true, eStackModePlain);
}

int GreetingFor(PetSprite& pet, VrelSprite* partner)
{
    return pet.ReadSpriteRelationship(partner, false).affinityType == 0 ? 97 : 93;
}

void TurnNow(PetSprite& pet, int angle) { pet.GetFudger(kFudgerRotation).SetFudgerNow(NormalizeAngleFunc(angle)); }

void CountOffScreen(PetSprite& pet)
{
    const CShlGlobals* g = Get_ShlGlobals();
    if (!g) return;
    const XRect drawn = pet.GetSpriteDrawRect1(&pet);
    const XRect& screen = g->mScreenRect;
    // Touching an edge does not count: with a right edge of 800, a drawn right of 800 passes and
    // 801 adds one.
    if (drawn.left < screen.left || drawn.top < screen.top || drawn.right > screen.right ||
        drawn.bottom > screen.bottom)
        ++pet.mBouts.offScreenCount;
}

bool IsInNeutral(PetSprite& pet, UNeutral neutral) { return pet.GetCurrentPosition() == pet.MapFromUNeutral(neutral); }

XPoint BallPoint(PetSprite& pet, int uball) { return pet.GetBallPoint(Ball(pet, uball)); }

} // namespace bouts
