// The user's hand on stage objects: clicks, picking up, dragging, and letting go as a drop or a throw.
#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Match.h"
#include "Kovi/world/Oberon.h"
#include "Kovi/world/VrelSprite.h"
#include "Platform/Trace.h"

namespace {

// Down this frame and up the frame before.
using buttonhistory::NewPress;

// Below this a release is a drop and the sprite is offered to what lies under it; at or above, a throw.
constexpr double kThrowSpeed = 30.0;
// Speed is pixels of cursor travel in one frame, so a cursor jump of 500 pixels still leaves the
// hand at 200.
constexpr double kMaxReleaseSpeed = 200.0;

} // namespace

// GetGrabbed and GetDropped compare mGrabbing with mPreviousGrabber, so the old holder must be
// copied before this pass takes or releases the sprite. Each then holds true until the next pass
// copies again.
void VrelSprite::RunClicks()
{
    Host::RunClicks();
    mPreviousGrabber = mGrabbing.get();
    // A pending holder stands in as the previous one for a single pass, so a sprite with no holder
    // now reads as dropped by it.
    if (mPendingGrabber) {
        mPreviousGrabber = mPendingGrabber.get();
        mPendingGrabber = nullptr;
    }
    if (!mGrabable) return;
    CShlGlobals* g = Get_ShlGlobals();
    VrelSprite* cursor = s_CursorSprite;
    if (g) {
        const XPoint at = g->mCursorHistory[0];
        if (!mGrabbing && !s_UserGrab && !s_UserStop) {
            if (GetDrawRect().Contains(at)) {
                // Lying under the cursor is enough to claim s_UserStop, with no button pressed;
                // while it stands, sprites handled later take neither click. A sprite whose host
                // is not an area leaves it unclaimed here.
                if (dynamic_cast<Area*>(mInHost.get())) s_UserStop = this;
                if (NewPress(g->mRightButtonHistory)) RunClicksClicked();
            }
            // The grab rectangle is tested apart from the draw rectangle above, as it may be
            // smaller or lie elsewhere.
            if (cursor && GetGrabRect().Contains(at) && NewPress(g->mLeftButtonHistory)) {
                SetGrabbing(cursor, nullptr);
                if (XCursor* hand = XCursor::theirCursor) {
                    hand->JumpCutToCursor(0, false);
                    hand->PushTransitionToNeutral(GetGrabCurs());
                }
                // A sprite taken out of another host goes to the current area, except one with its
                // Part adjective set, which stays with its host.
                if (!GetIsInHere() && GetAdjValue(eAdjPart) == -1) g_Oberon.MoveVrelToHere(*this, -1);
                g->mClickCountdown = 10;
            }
        } else if (cursor && mGrabbing.get() == cursor && !g->mLeftButtonHistory[0]) {
            Release(*g, *cursor);
        }
    }
    // Read afresh, since the grab or release above may have moved the sprite to another host.
    Host* host = mInHost;
    if (host && host->GetOpenMode() == eOpenAll) {
        if (GetGrabbed()) RunClicksGrabbed(nullptr);
        if (GetDropped()) RunClicksDropped(nullptr, nullptr);
    }
}

// mPreviousGrabber is left alone, so RunClicks still sees a drop afterwards. A last cursor move of
// (12, 16) gives speed 20, a drop; (18, 24) gives 30, a throw.
void VrelSprite::Release(CShlGlobals& g, VrelSprite& cursor)
{
    SetGrabbing(nullptr, nullptr);
    if (XCursor* hand = XCursor::theirCursor) hand->PushTransitionToNeutral(0);
    const XPoint now = g.mCursorHistory[0], before = g.mCursorHistory[1];
    SetVelocity(XTPoint<int>(now.x - before.x, now.y - before.y));
    if (mSpeed > -0.5 && mSpeed < 0.5) mSpeed = 0;
    if (mSpeed > kMaxReleaseSpeed) mSpeed = kMaxReleaseSpeed;
    if (mSpeed >= kThrowSpeed) return;
    Host* host = mInHost;
    if (!host) return;
    // The one list of the drop search; every other frame of the click pass allocates nothing.
    tlvector<VrelSprite*> below;
    host->GetHostList(below, Match(), kHostOpen);
    // Runs from the end of the list: eDropNo passes the sprite on to the next candidate, while a
    // refusal or a taking ends the search.
    for (int i = below.GetCount() - 1; i >= 0; --i) {
        VrelSprite* other = below[i];
        // What the dropped sprite holds is never offered it, or it would end up inside itself.
        if (!other || other == this || other->GetIsInside(*this)) continue;
        const EDrop answer = other->GetDropTest(*this);
        if (answer == eDropRefuse) break;
        if (answer == eDropTake) {
            other->MoveVrelInside(*this, &cursor);
            break;
        }
    }
}

void VrelSprite::RunClicksGrabbed(const char*)
{
    PlayFoleySound(0, -1);
    PushEventToAllKovi(2, this, mGrabbing, nullptr);
}

// Relies on the speed Release left. mGrabbing is already null here, so the event names the
// previous holder; a throw sends a different event and plays no sound.
void VrelSprite::RunClicksDropped(const char*, const char*)
{
    if (mSpeed < kThrowSpeed) {
        PlayFoleySound(1, -1);
        PushEventToAllKovi(3, this, mPreviousGrabber, nullptr);
    } else {
        PushEventToAllKovi(5, this, mPreviousGrabber, nullptr);
    }
}

void VrelSprite::RunUpdateGrabbed()
{
    const CShlGlobals* g = Get_ShlGlobals();
    if (!g) return;
    const auto hotSpot = [](XPoint p) { return XCursor::theirCursor ? XCursor::theirCursor->OffsetPointALittle(p) : p; };
    if (mDragWithHand) {
        SetHoldPoint(hotSpot(g->mCursorHistory[0]));
        return;
    }
    // The first frame of a drag only records where the sprite stands. SetGrabbing clears
    // mDragOffset when the hand takes it, so a new drag starts from the new place.
    if (!mDragOffset) {
        const XPoint p = GetDrawPoint();
        mDragX = p.x;
        mDragY = p.y;
        mDragOffset = true;
    } else {
        // The running position is kept apart from the draw rectangle, so clipping does not eat
        // into it: a cursor that went 40 pixels too far must come back 40 before the sprite
        // follows.
        mDragX += g->mCursorHistory[0].x - g->mCursorHistory[1].x;
        mDragY += g->mCursorHistory[0].y - g->mCursorHistory[1].y;
    }
    SetDrawPoint(hotSpot(XPoint(mDragX, mDragY)));
}

// The base class never takes anything. Standing in an area it refuses, which stops Release from
// offering the drop further; in another host it lets the search go on.
EDrop VrelSprite::GetDropTest(const VrelSprite& dropped) const
{
    const XRect rect = GetDrawRect();
    bool over = rect.Contains(const_cast<VrelSprite&>(dropped).GetDrawPoint());
    if (!over)
        if (const CShlGlobals* g = Get_ShlGlobals()) over = rect.Contains(g->mCursorHistory[0]);
    if (!over) return eDropNo;
    return dynamic_cast<Area*>(mInHost.get()) ? eDropRefuse : eDropNo;
}

VrelSprite* VrelSprite::SetGrabbing(VrelSprite* holder, VrelSprite* pending)
{
    VrelSprite* cursor = s_CursorSprite;
    // Must run while mGrabbing still names the old holder; if the cursor takes the sprite again,
    // s_UserGrab is set anew below.
    if (cursor && mGrabbing.get() == cursor && s_UserGrab) s_UserGrab = nullptr;
    if (holder && holder == cursor) {
        if (s_UserGrab.get() != this) s_UserGrab = this;
        mDragOffset = false;
        // Saved before the held depth replaces it, so that letting go can restore it.
        mSavedDepth = mDepth;
        mDepth = 10000;
        mHeldMarker = true;
        mTarget = nullptr;
        mTargetRelation = -1;
    }
    // Any holder, a pet as well as the hand, ends a fall.
    if (holder) {
        mFalling = false;
        mPhysicsState = 1;
    } else {
        mDepth = mSavedDepth;
    }
    // Where the user's hand takes and leaves things: what a window test follows a carried pet by.
    if (cursor && (holder == cursor) != (mGrabbing.get() == cursor)) {
        const XPoint at = GetDrawPoint();
        platform::Trace(platform::kTraceNote, "the hand %s %s at %d,%d", holder == cursor ? "takes" : "lets go of",
                        GetHostName(), at.x, at.y);
    }
    // Assigned last, because the tests above compare the old holder with the new one.
    if (mGrabbing.get() != holder) mGrabbing = holder;
    if (mPendingGrabber.get() != pending) mPendingGrabber = pending;
    return mGrabbing;
}

void VrelSprite::AttachedToGrabbing()
{
    SetGrabbing(s_CursorSprite, nullptr);
    if (const CShlGlobals* g = Get_ShlGlobals()) SetHoldPoint(g->mCursorHistory[0]);
}

XPoint VrelSprite::SetGrabPoint(XPoint& p)
{
    const XPoint c = mGrabRect.GetCenter();
    mGrabRect.Offset(p.x - c.x, p.y - c.y);
    return p;
}

// Drops the grab rectangle, so a caller that wants to keep it must save and shift it, as
// SmoothPolarOffset does. The answer is the centre after clipping, which may differ from p.
XPoint VrelSprite::SetDrawPoint(XPoint p)
{
    mMovedRect = true;
    mGrabRect = XRect();
    const XPoint c = mDrawRect.GetCenter();
    mDrawRect.Offset(p.x - c.x, p.y - c.y);
    SetDirty(true);
    ClipToPlaypen();
    return mDrawRect.GetCenter();
}

XPoint VrelSprite::GetHoldPoint()
{
    if (!mFilmstrip || GetAdjValue(eAdj3D) == 100) return ScriptSprite::GetHoldPoint();
    // A pet carrying the toy in its mouth holds it by its top edge.
    if (auto* carrier = dynamic_cast<VrelSprite*>(mShifter.get()); carrier && carrier->GetIsKovi()) {
        if (carrier->mHoldBall >= 0 && carrier->mHoldBall == carrier->MapFromUBall(static_cast<UBall>(3))) {
            const XRect r = GetDrawRect();
            return XPoint((r.left + r.right) / 2, r.top + 10);
        }
    }
    // With the hold magic at (128, 90), a frame centred on (120, 100) and the sprite drawn at
    // (300, 200), the hold point is (308, 190).
    const XRect bounds = mFilmstrip->GetBounds(short(mFilmstrip->GetCurrentFrame()));
    const XPoint magic = GetHoldMagic(), centre = bounds.GetCenter(), at = GetDrawPoint();
    return XPoint(at.x + magic.x - centre.x, at.y + magic.y - centre.y);
}

XPoint VrelSprite::SetHoldPoint(XPoint p)
{
    mMovedRect = true;
    mGrabRect = XRect();
    // The hold point is an offset from the draw rectangle, so shifting that by the difference
    // brings it to p, before clipping.
    const XPoint h = GetHoldPoint();
    mDrawRect.Offset(p.x - h.x, p.y - h.y);
    SetDirty(true);
    ClipToPlaypen();
    return ScriptSprite::GetHoldPoint();
}

bool VrelSprite::WasClicked()
{
    CShlGlobals* g = Get_ShlGlobals();
    if (!g || mGrabbing || s_UserGrab || s_UserStop) return false;
    if (!NewPress(g->mLeftButtonHistory)) return false;
    if (!GetDrawRect().Contains(g->mCursorHistory[0])) return false;
    // Uses up the click: until s_UserStop is cleared, further calls answer false, for this sprite
    // too.
    s_UserStop = this;
    g->mClickCountdown = 10;
    return true;
}

VrelSprite* GetSpriteHoldingThis(VrelSprite* sprite)
{
    VrelSprite* cursor = VrelSprite::s_CursorSprite;
    if (!sprite) return nullptr;
    // The cursor sprite counts as holding itself. Pets are matched below by their control sprite,
    // not by mGrabbing.
    if (cursor && (sprite == cursor || sprite->GetGrabbing() == cursor)) return cursor;
    Area* area = g_Oberon.GetCurrentArea();
    if (!area) return nullptr;
    // The area's own pets (not those inside its hosts), as a plain query lists them.
    for (VrelSprite* pet : g_Oberon.GetScenePets())
        if (pet->GetInHost() == area && !pet->GetShouldIBeDeleted() && pet->GetControlSprite() == sprite) return pet;
    return nullptr;
}
