/*
 * Places a painted spot on a ball and draws it clipped to that ball. Parse reads the spot from a
 * description line, and Average blends two spots into one. Update turns the unit direction and
 * percentage size into pixels for a given ball diameter, caching the result until the diameter
 * changes. DrawIt relies on that cached size and radius, so Update has to run before it.
 */
#include "Model/balls/PaintBallInfo.h"

#include "Engine/core/XMath.h"
#include "Engine/draw/XDrawPort.h"
#include "Model/description/ZavevLine.h"

#include <algorithm>
#include <cmath>

namespace {

// Widened to 64 bits so the difference cannot overflow; the division truncates, so 25 percent from
// 10 to 20 gives 12.
int32_t Lerp(int32_t a, int32_t b, int percent) { return Clamp32(a + (int64_t(b) - a) * percent / 100); }

} // namespace

void PaintBallInfo::Normalize()
{
    const double length = std::sqrt(mDirection[0] * mDirection[0] + mDirection[1] * mDirection[1] +
                                    mDirection[2] * mDirection[2]);
    // Written as a negated test so that a NaN length is caught as well as zero.
    if (!(length > 0) || !std::isfinite(length)) {
        mDirection[0] = mDirection[1] = mDirection[2] = 0;
        return;
    }
    for (double& d : mDirection) d /= length;
}

bool PaintBallInfo::Parse(ZavevLine& fields)
{
    fields.Int(mDiameter);
    fields.Double(mDirection[0]);
    fields.Double(mDirection[1]);
    // The last direction component alone decides the return value; the fields after it are
    // optional.
    const bool direction = fields.Double(mDirection[2]);
    Normalize();
    if (fields.Int(mColor)) mColor = ZavevLine::ColorRule(mColor);
    int32_t outlineColor = mBlock.color2;
    if (fields.Int(outlineColor)) outlineColor = ZavevLine::ColorRule(outlineColor);
    fields.Int(mBlock.fuzz);
    fields.Int(mBlock.mode);
    if (mBlock.mode == -1 || mBlock.mode == -3 || mBlock.mode == -4) outlineColor = -1;
    mBlock.color2 = outlineColor;
    mBlock.color = mColor;
    fields.Int(mColorGroup);
    fields.Int(mTexture);
    int32_t depth = 1;
    if (fields.Int(depth)) mDepth = depth != 0;
    // Forces the next Update to place the spot again from the new values.
    mPlacedFor = -1;
    return direction;
}

CircleRenderBlock* PaintBallInfo::Update(int ballDiameter, XTVector3<int32_t>& position)
{
    if (ballDiameter != mPlacedFor) {
        mDrawnDiameter = Clamp32(int64_t(mDiameter) * ballDiameter / 100);
        mBlock.box.Set(0, 0, mDrawnDiameter + 1, mDrawnDiameter + 1);
        mRadius = ballDiameter / 2;
        const double length = std::sqrt(mDirection[0] * mDirection[0] + mDirection[1] * mDirection[1] +
                                        mDirection[2] * mDirection[2]);
        // A zero direction sits at the centre instead of dividing by zero.
        const double scale = length > 0 && std::isfinite(length) ? mRadius / length : 0;
        mPosition = XTVector3<int32_t>(RoundToInt(mDirection[0] * scale), RoundToInt(mDirection[1] * scale),
                                       RoundToInt(mDirection[2] * scale));
        mPlacedFor = ballDiameter;
    }
    // Set outside the cached part, so a changed colour shows without a new diameter.
    mBlock.color = mColor;
    position = mPosition;
    return &mBlock;
}

bool PaintBallInfo::CalcBounds(const XTVector3<int32_t>& position, const XRect& ballBounds)
{
    // Always from the placed size: the bounds moved by the last call must not move again.
    int size = mDrawnDiameter;
    if (mDepth) {
        if (position.z >= 0 || mRadius <= 0) return false;
        // With depth, the spot shrinks as it nears the rim: diameter 20, radius 50 and z -25 give
        // 20 * 25 / 50 = 10.
        size = int(int64_t(mDrawnDiameter) * std::min<int64_t>(-int64_t(position.z), mRadius) / mRadius);
        if (size < 2) return false;
    }
    XRect box(0, 0, size + 1, size + 1);
    const int cx = (ballBounds.left + ballBounds.right) / 2, cy = (ballBounds.top + ballBounds.bottom) / 2;
    box.Offset(cx - (box.left + box.right) / 2, cy - (box.top + box.bottom) / 2);
    if (position.z < 1) {
        box.Offset(position.x, position.y);
    } else {
        if (position.x == 0 && position.y == 0) return false;
        // Behind the rim, the spot is pushed outward along its own direction to radius plus z:
        // radius 50 and position (30, 0, 40) give an offset of 90.
        const double k = double(mRadius) + position.z;
        const double d = std::sqrt(double(position.x) * position.x + double(position.y) * position.y);
        box.Offset(RoundToInt(position.x * k / d), RoundToInt(position.y * k / d));
    }
    mBlock.box = box;
    return true;
}

void PaintBallInfo::DrawIt(XDrawPort& port, const XTVector3<int32_t>& position, CircleRenderBlock& ballBlock)
{
    if (!CalcBounds(position, ballBlock.box)) return;
    // Lent for this one call, then cleared so the block keeps no pointer to the caller's ball.
    mBlock.clip = &ballBlock;
    port.XFillCircleEx(&mBlock);
    mBlock.clip = nullptr;
}

void PaintBallInfo::Average(const PaintBallInfo& first, const PaintBallInfo& second, int percent)
{
    *this = first;
    mDiameter = Lerp(first.mDiameter, second.mDiameter, percent);
    mBlock.fuzz = Lerp(first.mBlock.fuzz, second.mBlock.fuzz, percent);
    for (int i = 0; i < 3; ++i)
        mDirection[i] = first.mDirection[i] + (second.mDirection[i] - first.mDirection[i]) * percent * 0.01;
    // Blending shortens the direction, and opposite ones can cancel to zero, which Update places
    // at the centre.
    Normalize();
    mPlacedFor = -1;
}
