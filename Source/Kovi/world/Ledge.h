// A rectangle of a scene on which pets and toys can stand (a shelf, a table top).
#pragma once
#include "Engine/core/XDLink.h"
#include "Platform/XGeometry.h"

class Ledge : public XSmartObject {
public:
    explicit Ledge(const XRect& bounds = XRect()) : mBounds(bounds) {}
    ~Ledge() override;

    const XRect& GetBounds() const { return mBounds; }

protected:
    XRect mBounds;
};
