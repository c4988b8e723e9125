// A paint ball: a small disc painted on the surface of one ball (a spot, a nose tip, a marking), placed on
// the ball's circle for its drawn size and orientation and filled through the draw port.
#pragma once
#include "Engine/draw/XRenderBlocks.h"
#include "Platform/XGeometry.h"

#include <cstdint>

class XDrawPort;
class XTexture;
class ZavevLine;

class PaintBallInfo {
public:
    PaintBallInfo() = default;

    // One "[Paint Glomz]" line after its ball number: diameter, direction, colour, outline colour, fuzz,
    // outline, colour group, texture and the depth flag. False when the line stopped before the direction.
    bool Parse(ZavevLine& fields);
    // Places the disc for a ball drawn `ballDiameter` wide (only when that differs from the last time) and
    // gives its position before the ball's rotation.
    CircleRenderBlock* Update(int ballDiameter, XTVector3<int32_t>& position);
    // The disc's bounds for the rotated position, centred on the ball's bounds; false when nothing shows.
    bool CalcBounds(const XTVector3<int32_t>& position, const XRect& ballBounds);
    void DrawIt(XDrawPort& port, const XTVector3<int32_t>& position, CircleRenderBlock& ballBlock);
    void Average(const PaintBallInfo& first, const PaintBallInfo& second, int percent);
    // Scales the direction to length 1; a zero direction stays zero.
    void Normalize();

    int32_t GetOutlineColor() const { return mBlock.color2; }
    int32_t GetFuzz() const { return mBlock.fuzz; }
    int32_t GetOutline() const { return mBlock.mode; }

    double mDirection[3] = {0, 0, 0};
    // Percent of the ball's drawn diameter.
    int32_t mDiameter = 0;
    int32_t mPlacedFor = -1;
    int32_t mRadius = 0;
    int32_t mDrawnDiameter = 0;
    XTVector3<int32_t> mPosition;
    int32_t mTexture = -1;
    int32_t mColor = 244;
    XTexture* mTextureData = nullptr;
    int32_t mRamp = 0;
    bool mDepth = true;
    int32_t mColorGroup = -1;
    // Colour, outline colour, fuzz, outline and bounds as handed to the circle fill.
    CircleRenderBlock mBlock;
};
