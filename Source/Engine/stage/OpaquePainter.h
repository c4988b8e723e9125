// A sprite that paints every pixel of an area whatever lies under it tells the stage so, while it stands: the
// stage then leaves the background under that area unrestored, since the sprite covers it anyway.
#pragma once
#include "Platform/XGeometry.h"

#include <vector>

class XSprite;

class XOpaquePainter {
public:
    // Where a drawing into a port of `depth` bits paints every pixel: `bounds` less `holes`; false for none.
    virtual bool GetOpaqueArea(int depth, XRect& bounds, const std::vector<XRect>*& holes) = 0;

    // Called by the sprite while it lives; the stage looks only at painters in the list it draws.
    static void Register(const XSprite* sprite, XOpaquePainter* painter);
    static void Unregister(const XSprite* sprite);

protected:
    ~XOpaquePainter() = default;
};
