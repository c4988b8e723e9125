// The drawable part of every object on the stage: where it is drawn, what it dirtied since the last frame and
// what it covered in the previous one. The stage (XStage) reads and clears this once per frame.
// Add-on modules build on these classes: keep the virtual operations in their order.
#pragma once
#include "Engine/core/XDLink.h"
#include "Engine/core/XRegion.h"
#include "Engine/sound/XSound.h"
#include "Platform/XGeometry.h"

#include <cstdint>

class XDrawPort;

// Where a stacked sprite is drawn among its carrier's balls; 0 plain, other values are the carrier's positions.
enum EStackDraw : int32_t { eStackDrawPlain = 0 };

class XSprite : public XSound, public virtual XSmartObject {
public:
    XSprite();
    ~XSprite() override;

    // Copies every field, regions included.
    void CloneCopy(const XSprite& other);
    // The sprite leaves the drawing: what it covered is handed to the stage to redraw, and it forgets it.
    void FixStage();

    virtual bool GetIsVrel() const { return false; }
    virtual bool GetIsChrz() const { return false; }
    virtual bool GetIsKovi() const { return false; }
    virtual bool GetIsMauk() const { return false; }
    virtual bool GetIsRuvo() const { return false; }
    virtual bool GetIsMice() const { return false; }
    virtual bool GetIsToyz() const { return false; }
    virtual bool GetIsClot() const { return false; }
    virtual XRect GetDrawRect() const { return mDrawRect; }
    virtual void SetDrawRect(const XRect& r);
    virtual XRect GetLevitateRect() const { return GetDrawRect(); }
    // The centre of the draw rectangle, halves truncated toward zero.
    virtual XPoint GetDrawPoint();
    virtual XPoint SetDrawPoint(XPoint p);
    virtual XPoint GetHoldPoint() { return GetDrawPoint(); }
    // Moves the rectangle so that the hold point lands on p.
    virtual XPoint SetHoldPoint(XPoint p);
    // Appends to the dirty region; `redraw` also marks the sprite for drawing this frame.
    virtual void SetDirty(const XRegion& region, bool redraw);
    virtual void SetDirty(const XRect& r, bool redraw);
    // The drawing changed as a whole: the stage takes the whole rectangle.
    virtual void SetDirty(bool redraw);
    // After drawing: the dirty region becomes the old region and the rectangle the last one.
    virtual void SetClean();
    // Drawn in front of the other: this bottom edge is lower.
    virtual bool GetIsBefore(XSprite& other) { return mDrawRect.bottom > other.mDrawRect.bottom; }
    virtual bool GetIsBehind(XSprite& other) { return mDrawRect.bottom < other.mDrawRect.bottom; }
    virtual bool GetShouldIDoHorizon() const { return false; }
    virtual bool GetMustIDoHorizon() const { return false; }
    virtual bool GetShouldIDoFootprints() const { return false; }
    virtual bool GetShouldIBeDeleted() const { return mShouldBeDeleted; }
    virtual void SetShouldIBeDeleted(bool on) { mShouldBeDeleted = on; }
    virtual void DrawStacked(XDrawPort* port, EStackDraw e);
    // Draws the part of the sprite inside clip; `where` is its draw rectangle. Nothing outside clip may change.
    virtual void Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw e) = 0;
    virtual void DebugDump() {}
    virtual XSprite* Clone(bool) const { return nullptr; }
    virtual void RestoreFromClone(const XSprite*) {}
    // Asked by the stage before each frame is drawn: a sprite whose picture changed since its last draw, in a way
    // nothing marked, marks itself for drawing.
    virtual void MarkIfChanged() {}
    // Draws the pieces of one frame (disjoint, within its draw rectangle and dirty area), then `thenWhole` unless
    // null. Each piece is drawn by itself unless a sprite can draw them all at once.
    virtual void DrawPieces(const XRect* pieces, int count, const XRect* thenWhole, XRect* where, XDrawPort* port);

    // The flags the stage reads.
    bool GetIsBackground() const { return mBackground; }
    void SetIsBackground(bool on) { mBackground = on; }
    bool GetRedraw() const { return mRedraw; }
    bool GetMovedFlag() const { return mMoved; }
    int32_t GetMovedWord() const { return mMovedWord; }
    void SetMovedWord(int32_t word) { mMovedWord = word; }
    bool GetRestoreBackground() const { return mRestoreBackground; }
    void SetRestoreBackground(bool on) { mRestoreBackground = on; }
    const XRect& GetLastRect() const { return mLastRect; }
    const XRegion& GetDirtyRegion() const { return mDirtyRegion; }
    const XRegion& GetOldRegion() const { return mOldRegion; }

protected:
    uint8_t mSpareFlag1 = 0;
    uint8_t mSpareFlag2 = 0;
    bool mBackground = false;
    bool mRedraw = false;
    int32_t mMovedWord = 0;
    bool mMoved = false;
    bool mRestoreBackground = true;
    XRect mDrawRect;
    XRect mLastRect;
    XRegion mDirtyRegion;
    XRegion mOldRegion;
    bool mShouldBeDeleted = false;

    friend class XStage;
};
