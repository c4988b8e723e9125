// The pet's own part of coming and going: turning a pet that wandered off the play area back towards it.
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/pet/PetSprite.h"
#include "Platform/Trace.h"

namespace {

constexpr int kNoAngle = 32767;
constexpr int kSleepOnscreenAction = 188;
constexpr int kWalkAction = 19;
constexpr int kYoungWalkAction = 20;

// The rectangle less a margin of 10 on each side of a dimension larger than 20.
XRect Shrunk(XRect r)
{
    if (r.right - r.left > 20) {
        r.left += 10;
        r.right -= 10;
    }
    if (r.bottom - r.top > 20) {
        r.top += 10;
        r.bottom -= 10;
    }
    return r;
}

bool Overlap(const XRect& a, const XRect& b)
{
    return a.left < b.right && a.top < b.bottom && a.right > b.left && a.bottom > b.top;
}

} // namespace

bool PetSprite::IfOffscreenThenAnimateOnscreen()
{
    const CShlGlobals* g = Get_ShlGlobals();
    if (!g) return false;
    const XRect area = g->mShlRect;
    const XRect drawn = GetDrawRect();
    const XRect r = Shrunk(drawn);
    ScriptStateRecord& s = mScriptStates;
    if (Overlap(r, area) || s.scratch) return false;
    s.scratch = true;

    // The size values are the pet's own width and height.
    const int size = drawn.right - drawn.left;
    const int height = drawn.bottom - drawn.top;
    XPoint location = GetSpriteLocation1(this);
    XPoint target = location;
    if (r.right <= area.left) target.x = area.left + size;
    else if (r.left >= area.right) target.x = area.right - size;
    if (r.bottom <= area.top) target.y = area.top + height;
    else if (r.top >= area.bottom) target.y = area.bottom - height;
    int angle = PtToPtAngle(&location, &target);
    if (angle == kNoAngle) angle = 0;
    GetFudger(kFudgerRotation).SetFudgerNow(angle);
    platform::Trace(platform::kTraceBehaviour, "Pet %d IS OFFSCREEN; ARTIFICIALLY ROTATING IT to angle %d",
                    int(GetSessionID()), angle);
    ResetStack(eResetHard, 5);
    SupressNextAutoTransition();

    if (GetAdjValue(eAdjChrz) == 1 && AreWeAsleep()) {
        // A sleeping dog cannot walk back: it is shifted half its size towards the area and rolls over there.
        EyesClosed();
        XPoint shift(0, 0);
        if (drawn.right - 10 < area.left) shift.x = size / 2;
        else if (drawn.left + 10 > area.right) shift.x = -size / 2;
        if (drawn.bottom - 10 < area.top) shift.y = height / 2;
        else if (drawn.top + 10 > area.bottom) shift.y = -height / 2;
        const XPoint at = GetDrawPoint();
        SetDrawPoint(XPoint(at.x + shift.x, at.y + shift.y));
        PushStoredAction(kSleepOnscreenAction, -1, false);
    } else {
        PushUAction(GetIsAdult() ? kWalkAction : kYoungWalkAction);
    }
    return true;
}
