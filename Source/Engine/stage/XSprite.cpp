/*
 * Tracks where a sprite is and what it has dirtied since its last draw. The setters move the draw
 * rectangle or append areas and raise the moved and redraw flags. The stage reads that state while
 * composing a frame, draws, and then SetClean makes the current rectangle and dirty region the old
 * ones. A sprite leaving the stage goes through FixStage instead, which hands its old areas over.
 */
#include "Engine/stage/XSprite.h"

#include "Engine/stage/XStage.h"

XSprite::XSprite() = default;

XSprite::~XSprite() = default;

void XSprite::CloneCopy(const XSprite& other)
{
    mSpareFlag1 = other.mSpareFlag1;
    mSpareFlag2 = other.mSpareFlag2;
    mBackground = other.mBackground;
    mRedraw = other.mRedraw;
    mMovedWord = other.mMovedWord;
    mMoved = other.mMoved;
    mRestoreBackground = other.mRestoreBackground;
    mDrawRect = other.mDrawRect;
    mLastRect = other.mLastRect;
    mDirtyRegion = other.mDirtyRegion;
    mOldRegion = other.mOldRegion;
    mShouldBeDeleted = other.mShouldBeDeleted;
}

void XSprite::FixStage()
{
    if (g_Stage) {
        g_Stage->SetDirty(mLastRect, mBackground);
        for (int i = 0; i < mOldRegion.GetCount(); ++i) g_Stage->SetDirty(mOldRegion.GetRect(i), mBackground);
    }
    mLastRect = XRect();
    mDirtyRegion.Clear();
    mOldRegion.Clear();
}

void XSprite::SetDrawRect(const XRect& r)
{
    mDrawRect = r;
    SetDirty(true);
}

XPoint XSprite::GetDrawPoint() { return mDrawRect.GetCenter(); }

XPoint XSprite::SetDrawPoint(XPoint p)
{
    const XPoint c = mDrawRect.GetCenter();
    // Shifting by the difference keeps the size: a centre at (50, 40) sent to (60, 45) offsets the
    // rectangle by (10, 5).
    mDrawRect.Offset(p.x - c.x, p.y - c.y);
    SetDirty(true);
    return p;
}

XPoint XSprite::SetHoldPoint(XPoint p)
{
    const XPoint h = GetHoldPoint();
    mDrawRect.Offset(p.x - h.x, p.y - h.y);
    SetDirty(true);
    return p;
}

void XSprite::SetDirty(const XRegion& region, bool redraw)
{
    for (int i = 0; i < region.GetCount(); ++i) mDirtyRegion.RealAppend(region.GetRect(i));
    if (redraw) mRedraw = true;
}

void XSprite::SetDirty(const XRect& r, bool redraw)
{
    mDirtyRegion.RealAppend(r);
    if (redraw) mRedraw = true;
}

void XSprite::SetDirty(bool redraw)
{
    mMoved = true;
    // Passing false does not withdraw an earlier redraw request.
    if (redraw) mRedraw = true;
}

void XSprite::SetClean()
{
    mRedraw = false;
    mMoved = false;
    mLastRect = mDrawRect;
    // The copy has to come before the clear, or the next frame would not know which areas this one
    // dirtied.
    mOldRegion = mDirtyRegion;
    mDirtyRegion.Clear();
}

void XSprite::DrawPieces(const XRect* pieces, int count, const XRect* thenWhole, XRect* where, XDrawPort* port)
{
    for (int i = 0; i < count; ++i) {
        XRect clip = pieces[i];
        Draw(&clip, where, port, eStackDrawPlain);
    }
    if (!thenWhole) return;
    XRect clip = *thenWhole;
    Draw(&clip, where, port, eStackDrawPlain);
}

void XSprite::DrawStacked(XDrawPort* port, EStackDraw e)
{
    XRect clip = mDrawRect, where = mDrawRect;
    Draw(&clip, &where, port, e);
}
