// A plain coloured box that bounces inside a rectangle: the moving sprite of the stage and world benchmarks.
#pragma once
#include "Engine/draw/XDrawPort.h"
#include "Kovi/world/VrelSprite.h"

class BouncingBox final : public VrelSprite {
public:
    BouncingBox(const XRect& rect, int dx, int dy, int colour, const XRect& bounds)
        : mDx(dx), mDy(dy), mColour(colour), mBounds(bounds)
    {
        SetDrawRect(rect);
    }
    void Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw) override
    {
        XRect c;
        c.Intersect(*clip, *where);
        if (!c.IsEmpty()) port->XFillRect(c, mColour);
    }
    void Step()
    {
        XRect r = GetDrawRect();
        if (r.left + mDx < mBounds.left || r.right + mDx > mBounds.right) mDx = -mDx;
        if (r.top + mDy < mBounds.top || r.bottom + mDy > mBounds.bottom) mDy = -mDy;
        r.Offset(mDx, mDy);
        SetDrawRect(r);
    }

private:
    int mDx, mDy, mColour;
    XRect mBounds;
};
