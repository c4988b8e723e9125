// What the stage, the animation engine, the goals and the plans ask a pet about its body and where it is: the
// horizon shadow and footprints, where a ball would be after an action (tried out on a saved copy of the script
// state), alignment goals, the snub cone, the draw-rectangle log and the points off the stage edges.
#include "Engine/core/XMath.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/Goal.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/SBehaviorRegistry.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Oberon.h"

#include <cmath>
#include <cstdlib>

namespace {

using shellstate::ScreenSaverRunning;

using shellstate::PlayArea;

bool StateIn(int state, std::initializer_list<int> states)
{
    for (int s : states)
        if (s == state) return true;
    return false;
}

// An action left playing for longer than this while a ball point is worked out is given up on.
constexpr int kMostSimulatedFrames = 101;

} // namespace

bool PetSprite::GetShouldIDoHorizon() const
{
    if (mInBackyard) return false;
    // The screen saver shows a scene's picture: pets walk its floor. Over a bare screen they roam all of it.
    if (ScreenSaverRunning()) {
        const Area* area = g_Oberon.GetCurrentArea();
        const XRect r = GetDrawRect();
        if (!area || area->GetHorizonAt(XPoint((r.left + r.right) / 2, r.bottom)) <= 0) return false;
    }
    return !StateIn(GetCurrentState(), {eStateDropped, eStateEnterPetDoor, eStateExitPetDoor, eStateDroppedInBasket,
                                        eStatePrepareForJump, eStateJumpToEdge, eStateCrawlUpEdge,
                                        eStateCrawlAlongCeiling, eStateJumpToLedge, eStateBeOnLedge,
                                        eStateDroppedOntoLedge, eStateCatJumpToCeiling, eStatePotatoBug});
}

bool PetSprite::GetMustIDoHorizon() const
{
    if (GetCurrentState() != eStatePerformLocomote) return false;
    const int neutral = GetCurrentPosition();
    if (GetAdjValue(eAdjChrz) == 1 && (neutral == 111 || neutral == 190)) return false;
    const int rotation = GetFacing();
    return rotation > 80 || rotation < -80;
}

bool PetSprite::GetShouldIDoFootprints() const
{
    if (ScreenSaverRunning() || mInBackyard) return false;
    return !StateIn(GetCurrentState(),
                    {eStateEnterPetDoor, eStateExitPetDoor, eStatePeekFromBasket, eStateEndPeekFromBasket});
}

XPoint PetSprite::GetNosePointIfFacingForward()
{
    SaveEnvironment(false);
    SetHeadTracking(false, nullptr, eHeadTrackPlain, 2500, false);
    SetXYZRotation(0, 0, 0, true);
    ResetStack(eResetHard, 5);
    SupressNextAutoTransition();
    PushUAction(1);
    for (int i = 0; i < 2; ++i) ScriptSprite::PopScript();
    const XPoint nose = GetBallPoint(MapFromUBall(UBall(10)));
    RestoreEnvironment();
    return nose;
}

XPoint PetSprite::GetBallPointAfterSimulation(int ball, int action1, int action2, int facing, XTPoint<int> anchor,
                                              int anchorBall)
{
    SaveEnvironment(false);
    SetHeadTracking(false, nullptr, eHeadTrackPlain, 2500, false);
    // Our pets' facing is their body's rotation: posed unturned, a pet docking sideways predicted its mouth where
    // a pet facing the viewer has it, and landed tens of pixels from the toy.
    SetXYZRotation(0, NormalizeAngleFunc(facing), 0, true);
    GetNextBallState().trailing[1] = facing;
    const auto queue = [this](int action) {
        if (action != -1) PushStoredAction(action, -1, false);
    };
    if (anchorBall == -1) {
        ResetStack(eResetFinish, 5);
        queue(action1);
        queue(action2);
        for (int frame = 0; frame < kMostSimulatedFrames; ++frame)
            if (ScriptSprite::PopScript() & 1) break;
    } else {
        ResetStack(eResetHard, 5);
        SupressNextAutoTransition();
        queue(action1);
        queue(action2);
        for (int i = 0; i < 2; ++i) ScriptSprite::PopScript();
    }
    XPoint point = GetBallPoint(ball);
    if (anchorBall != -1) {
        const XPoint at = GetBallPoint(anchorBall);
        point = XPoint(point.x + anchor.x - at.x, point.y + anchor.y - at.y);
    }
    RestoreEnvironment();
    return point;
}

bool PetSprite::IsPetInAnAlignmentGoal(PetSprite* other)
{
    GoalManager* goals = other ? other->GetGoalManager() : nullptr;
    if (!goals) return false;
    for (int i = 0; i < GoalManager::kSlots; ++i) {
        const GoalToken& slot = goals->GetGoal(i);
        if (slot.kind == -1) break;
        VrelSprite* second = slot.target2.get();
        if (!second || second == Get_EmptySprite() || !second->GetIsKovi()) continue;
        const Goal* prototype = SBehaviorRegistry::GetGoal(slot.kind);
        if (!prototype || !prototype->GetAlignmentGoal()) continue;
        if (i == 0 || slot.priority >= 98) return true;
    }
    return false;
}

bool PetSprite::GetOkToBeGrabbed()
{
    switch (GetCurrentState()) {
    case eStateSleepWalk: return percentChance(10);
    case eStatePotatoBug: return percentChance(20);
    default: return true;
    }
}

bool PetSprite::InMySnubCone(VrelSprite* sprite)
{
    if (!sprite) return false;
    XPoint from = GetSpriteLocation1(nullptr), to = GetSpriteLocation1(sprite);
    int direction = PtToPtAngle(&to, &from);
    if (direction == kNoAngle) direction = 0;
    const int d = std::abs(NormalizeAngleFunc(GetSpriteRotation1(this) - direction));
    return GetDistanceToSprite1(sprite) < 2 * mBodySize && d < 33;
}

int PetSprite::DetermineDistance(XTPoint<int> a, XTPoint<int> b) { return GetRoundedDistance(a, b); }

XRect PetSprite::GetSpriteDrawRectLog(VrelSprite* sprite, int i)
{
    if (!sprite) return GetSpriteDrawRect1(sprite);
    const std::vector<XRect>& log = sprite->GetGrabHistory();
    if (i >= 0 && i < int(log.size())) return log[size_t(i)];
    return GetSpriteDrawRect1(sprite);
}

XPoint PetSprite::GetSpriteDrawPointLog(VrelSprite* sprite, int i)
{
    if (!sprite) return GetSpriteLocation1(sprite);
    const std::vector<XRect>& log = sprite->GetGrabHistory();
    if (i < 0 || i >= int(log.size())) return sprite->GetDrawPoint();
    const XRect& r = log[size_t(i)];
    return XPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

namespace {

int BodySizeOf(const CharacterSprite& character)
{
    const auto* pet = dynamic_cast<const PetSprite*>(&character);
    return pet ? pet->mBodySize : 0;
}

XPoint LocationOf(CharacterSprite& character) { return character.GetSpriteLocation1(nullptr); }

} // namespace

bool PetSprite::GetOffEdgePoint(CharacterSprite& character, XTPoint<int>& point) const
{
    const XRect play = PlayArea();
    const XPoint at = LocationOf(character);
    const int size = BodySizeOf(character);
    point.y = at.y;
    point.x = at.x >= play.left + (play.right - play.left) / 2 ? play.right + 2 * size : play.left - 2 * size;
    return true;
}

bool PetSprite::GetAnyOffEdgePoint(CharacterSprite& character, XTPoint<int>& point) const
{
    const XRect play = PlayArea();
    const int size = BodySizeOf(character);
    point.y = LocationOf(character).y;
    point.x = percentChance(50) ? play.left - 2 * size : play.right + 2 * size;
    return true;
}
