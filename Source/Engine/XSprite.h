// The drawable element of the stage. So far only what the ball model asks of a sprite it carries on a ball.
#pragma once
#include "Engine/XDLink.h"

class XDrawPort;

class XSprite : public XSmartObject {
public:
    XSprite() = default;
    XSprite(const XSprite&) = delete;
    XSprite& operator=(const XSprite&) = delete;
    ~XSprite() override;

    // Draws the sprite where a ball model carries it: 0 on its ball, 1 before the first head ball, 2 after the
    // last one.
    virtual void DrawStacked(XDrawPort& port, int mode);
};
