// The pet's jump geometry: the rotation window of a jump, where the jump target goes, how much room there is to
// climb, where to land when jumping down, and what happens when the ledge moves during a jump or under the pet.
#include "Engine/core/XMath.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/pet/KoviInternals.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/Sprite_Util.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Ledge.h"
#include "Kovi/world/Oberon.h"
#include "Platform/Random.h"

#include <cstdlib>

namespace {

using shellstate::PlayArea;

// The jump target lies 150 pixels up, plus a little more at random.
int JumpTargetY(int y) { return y - 150 - platform::GameDraw() % 100; }

} // namespace

// Each supported edge gives a rotation window, a rotation to aim for and the state that performs
// the jump. The window is the aim plus and minus 50, so edge 1 aims at 64 and accepts 14 to 114.
// An edge not listed returns false before anything is written. Each out parameter may be null; the
// rotation target is stored regardless.
bool PetSprite::SetupForJump(int* minRotation, int* maxRotation, PetState* next)
{
    struct Window {
        int lo, hi, rotation;
        PetState state;
    };
    Window w;
    switch (mPerception.edge) {
    case 1: w = {14, 114, 64, eStateJumpToEdge}; break;
    case 2: w = {-114, -14, -64, eStateJumpToEdge}; break;
    case 5: w = {-50, 50, 0, eStateJumpToEdge}; break;
    case 6: w = {-114, -14, -64, eStateJumpToLedge}; break;
    case 7: w = {14, 114, 64, eStateJumpToLedge}; break;
    default: return false;
    }
    if (minRotation) *minRotation = w.lo;
    if (maxRotation) *maxRotation = w.hi;
    if (next) *next = w.state;
    mPerception.rotationTarget = w.rotation;
    return true;
}

// A side counts when the pet is less than two margins from it, inside the play area, and turned
// less than 50 steps from 64 (left) or -64 (right). With play.left 0 and a margin of 60, x 100 and
// rotation 80 give edge 1, as 100 < 120 and the turn is 16 off. Otherwise edge 5 stands, a jump
// straight up. The edge is returned even without a utility sprite to move.
EdgeName PetSprite::PutUtilityAtClosestEdge()
{
    const XRect play = PlayArea();
    XPoint at = GetSpriteLocation1(nullptr);
    const int width = GetInternals().edgeMarginX;
    const int rotation = GetSpriteRotation1(this);
    EdgeName edge = 5;
    if (play.left < at.x && at.x < play.left + 2 * width && std::abs(64 - rotation) < 50) {
        edge = 1;
        at.x = play.left;
    } else if (play.right - 2 * width < at.x && at.x < play.right && std::abs(-64 - rotation) < 50) {
        edge = 2;
        at.x = play.right;
    }
    if (Sprite_Util* util = GetUtilitySprite(0)) util->SetDrawPoint(XPoint(at.x, JumpTargetY(at.y)));
    return edge;
}

bool PetSprite::PutUtilityAtJumpOnEdge(XTSmartPtr<Ledge> const& ledge, EdgeName edge)
{
    const XRect play = PlayArea();
    const XPoint here = GetSpriteLocation1(nullptr);
    XPoint at = here;
    switch (edge) {
    case 1: at = XPoint(play.left, JumpTargetY(here.y)); break;
    case 2: at = XPoint(play.right, JumpTargetY(here.y)); break;
    case 5: at = XPoint(here.x, JumpTargetY(here.y)); break;
    case 6:
    case 7:
        // A ledge that is gone leaves the target where the pet stands; the jump then fails on its own.
        if (ledge) {
            const XRect r = ledge->GetBounds();
            at = XPoint(edge == 6 ? r.left + 50 : r.right - 50, r.top);
        }
        break;
    default: break;
    }
    // The result tells only whether there was a utility sprite to place. It is also true for an
    // unlisted edge, when the target is simply the pet's own location.
    Sprite_Util* util = GetUtilitySprite(0);
    if (util) util->SetDrawPoint(at);
    return util != nullptr;
}

XRect PetSprite::GetJumpOnSpriteRect(VrelSprite* sprite, EdgeName) { return GetSpriteDrawRect1(sprite); }

bool PetSprite::CanWeClimbInThisDirection(int action)
{
    const XRect play = PlayArea();
    const XRect r = GetDrawRect();
    int room;
    switch (action) {
    case 845: room = play.right - r.right; break;
    case 464: room = r.top - play.top; break;
    case 846: room = r.left - play.left; break;
    case 847: room = play.bottom - r.bottom; break;
    default: return false;
    }
    // The room beyond the pet's rectangle must exceed half the margin: with a margin of 60, 31
    // pixels are enough and 30 are not.
    return 2 * room > GetInternals().edgeMarginX;
}

void PetSprite::HandleLedgeMoveDuringJump()
{
    PetPerception::Ledges& l = mPerception.ledges;
    // The flag makes this a single reaction per jump: further ledge moves do not replay the sound
    // or fail the plan step again.
    if (l.jumpAborted) return;
    MapAndPlayPetSound(32);
    l.jumpAborted = true;
    ResetStack(eResetFinish, 5);
    if (GoalManager* goals = GetGoalManager()) goals->SetPlanStepStatus(ePlanStepFailed);
}

bool PetSprite::ComputeJumpDownPoint(XTPoint<int>& out)
{
    XPoint p = GetBallPoint(MapFromUBall(UBall(6)));
    p.x += GetSpriteRotation1(this) <= 0 ? 150 : -150;
    p.y += 50;
    Area* area = g_Oberon.GetCurrentArea();
    const int horizon = area ? area->GetHorizonAt(p) : 0;
    // The point must start above the horizon, and the landing is then 50 below it: p.y 200 with
    // the horizon at 300 lands at 350. Without an area the horizon is 0, so a p.y of 0 or more
    // fails.
    if (p.y >= horizon) return false;
    out = XPoint(p.x, horizon + 50);
    return true;
}

void PetSprite::HandleLedgeMoveWhenOnLedge()
{
    PetPerception::Ledges& l = mPerception.ledges;
    Ledge* ledge = mPerception.ledge.get();
    Ledge* reference = l.reference.get();
    if (l.jumpAborted || !ledge || !reference) return;
    // The reference is the same ledge object: its bounds as last seen are what the pet stands on.
    const XRect now = ledge->GetBounds();
    const XPoint moved(now.left - l.referenceBounds.left, now.top - l.referenceBounds.top);
    // Storing the bounds at once keeps the next call from adding the same shift again: a ledge
    // going from left 100 to 112 moves the pet 12 pixels once.
    l.referenceBounds = now;
    SetDrawPoint(GetSpriteLocation1(nullptr) + moved);
    // The pet rides along on later moves too, but the startled reaction below runs only while this
    // flag is clear.
    if (l.ledgeMoved) return;
    l.ledgeMoved = true;
    EyesSad();
    MapAndPlayPetSound(21);
    ResetStack(eResetHard, 5);
    SupressNextAutoTransition();
    if (IsCat()) {
        if (percentChance(50)) {
            PushCatAction(1413);
        } else {
            PushCatAction(935);
            mPerception.commandFlag = true;
            // With this flag set the early return above applies, so after this choice the pet is
            // no longer carried along with the ledge.
            l.jumpAborted = true;
        }
    } else {
        PushDogAction(1454);
    }
}
