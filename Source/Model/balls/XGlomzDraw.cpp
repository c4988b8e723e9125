// Drawing a posed ball model: depth sort and shading, then per ball its lines, the ball, its paint balls, the eye
// details, the whiskers and the sprites it carries.
#include "Engine/core/XMath.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/draw/XTexture.h"
#include "Engine/files/XPlatGlobals.h"
#include "Model/balls/XGlomz.h"
#include "Model/description/Zavev.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using Vec = XTVector3<int32_t>;

using glomzmath::SteppedAngle;

// Wraps an angle of 256 steps to the turn into -128..127, so 200 becomes -56 and -130 becomes 126.
// The unsigned cast keeps the wrap well defined for negative angles.
int Normalize(int angle) { return static_cast<int>((static_cast<unsigned>(angle) + 128u) & 255u) - 128; }

// Drawing goes without textures while this holds; a missing shell counts as normal speed.
bool FastRender()
{
    const CShlGlobals* shell = Get_ShlGlobals();
    return shell && shell->mFastRender;
}

// While this holds, DrawAllLines draws nothing at all.
bool VeryFastRender()
{
    const CShlGlobals* shell = Get_ShlGlobals();
    return shell && shell->mVeryFastRender;
}

} // namespace

// Colours 10 to 149 are taken as ramps of ten, and a shade moves a colour only within its own
// ramp: 57 shaded by 6 would be 63 but stops at 59. Colours outside that range come back
// unchanged.
int XGlomz::ShadeColor(int colour, int shade)
{
    if (colour < 10 || colour > 149) return colour;
    const int ramp = (colour - 10) / 10;
    return std::clamp(colour + shade, ramp * 10 + 10, ramp * 10 + 19);
}

int XGlomz::CurrentColor(int ball) const { return mZavev->mColor[ball]; }

XRect XGlomz::BallSquare(const BallFrameEx& frame, int ball, XPoint offset) const
{
    const int x = frame.balls[ball].x + offset.x, y = frame.balls[ball].y + offset.y, r = frame.radius[ball];
    return {x - r, y - r, x + r, y + r};
}

// Works on mDrawOrder in place, so each frame starts from the order the last one left. The depth
// sort comes first; the swaps for the eyes and key balls follow and override it, so they must stay
// after it.
void XGlomz::ZOrder(const BallFrameEx& frame, int tolerance)
{
    const int count = std::min(mNumBalls + mNumActiveAdded, int(kMaxBalls));
    auto depth = [&](int ball) { return int(frame.balls[ball].z); };
    // Far to near; balls within the tolerance keep their order, so a nearly sorted list costs one pass.
    for (bool swapped = true; swapped;) {
        swapped = false;
        // With a tolerance of 4, neighbours at depths 10 and 13 stay as they are, while 10 and 15
        // change places so the farther is drawn first.
        for (int i = 0; i + 1 < count; ++i)
            if (depth(mDrawOrder[i + 1]) - depth(mDrawOrder[i]) > tolerance) {
                std::swap(mDrawOrder[i], mDrawOrder[i + 1]);
                swapped = true;
            }
    }
    if (!mZavev) return;
    const Zavev& z = *mZavev;
    auto set = [count](int ball) { return ball >= 0 && ball < count; };
    const int* key = z.mKeyBalls;
    // This is the divisor of the shade below; when it is zero the balls keep the shades they had.
    const int range = frame.bounds[5] - frame.bounds[2];
    if (set(key[1]) && set(key[8]) && range != 0) {
        const int centre = (depth(key[1]) + depth(key[8])) / 2;
        const double k = z.mZShadeSlope * 0.02 + 2.2;
        for (int ball = 0; ball < count; ++ball) {
            if (!IsAddedBallShown(ball)) continue;
            const int d = depth(ball) - centre;
            // A shade is worked out again only once the ball has moved more than 10 from the depth
            // it was last shaded at. Small movements therefore cause no flicker, while a slow
            // drift still adds up and is caught.
            if (std::abs(d - mShadeDepth[ball]) <= 10) continue;
            // With a slope of 0, k is 2.2; over a range of 200, a ball 20 behind the centre gets
            // 20 * 6 * 2.2 / 200 = 1.32, so 1, and one 100 behind gets 6.6, held to 6.
            mDepthShade[ball] = std::clamp(RoundToInt(d * 6 * k / range), -6, 6);
            mShadeDepth[ball] = d;
        }
    }
    auto place = [&](int ball) {
        for (int i = 0; i < count; ++i)
            if (mDrawOrder[i] == ball) return i;
        return -1;
    };
    if (!set(key[0]) || !set(z.mEyes[0]) || !set(z.mEyes[1]) || !set(key[3])) return;
    // An eye nearer than key ball 0 can still stand before it in the list, since the sort
    // tolerates small differences; trading places draws the eye on top. The places are looked up
    // for each eye because the first swap may have moved the key ball.
    for (int eye : {z.mEyes[1], z.mEyes[0]}) {
        const int e = place(eye), k0 = place(key[0]);
        if (depth(eye) < depth(key[0]) && e < k0) std::swap(mDrawOrder[e], mDrawOrder[k0]);
    }
    if (!set(key[4]) || !set(key[5]) || !set(key[6])) return;
    // Bubble passes of falling length, so any starting order ends as key 3, 6, 4, 5.
    const int order[4] = {key[3], key[6], key[4], key[5]};
    // Passes of three, two and one comparisons sort the four whatever their depth. They only trade
    // the four slots they already hold, so every other ball keeps its place.
    for (int pass = 3; pass >= 1; --pass)
        for (int i = 0; i < pass; ++i) {
            const int a = place(order[i]), b = place(order[i + 1]);
            if (a > b) std::swap(mDrawOrder[a], mDrawOrder[b]);
        }
}

// Needs block.color set beforehand, as the texture is remapped to it. A ball without a texture
// leaves with both pointers null, and one whose texture does not rotate with only the offset null.
void XGlomz::SetBallTextureInfo(CircleRenderBlock& block, const BallState& state, const BallFrameEx& frame, int ball)
{
    block.texture = nullptr;
    block.textureOffset = nullptr;
    XTexture* texture = size_t(ball) < mTextures.size() ? mTextures[size_t(ball)].get() : nullptr;
    if (!texture) return;
    texture->SetRemap(block.color);
    block.texture = texture;
    if (!mZavev->mTextureInfo[ball].rotate) return;
    // The rotated unit axes become the columns of the matrix, with 256 standing for 1.
    XIntRotation turned;
    for (int col = 0; col < 3; ++col) {
        Vec axis(col == 0 ? 256 : 0, col == 1 ? 256 : 0, col == 2 ? 256 : 0);
        RotateBallPoint(axis, frame, ball, state);
        turned.m[0][col] = axis.x;
        turned.m[1][col] = axis.y;
        turned.m[2][col] = axis.z;
    }
    // The turn since the last frame, as seen from the viewer: across and up the disc.
    const XIntRotation& old = mBallMatrix[ball];
    // Multiplies the new matrix by the transpose of the old one, which gives the identity when
    // nothing turned. Products of two 256-scaled values are scaled by 65536, so the shift by 8
    // brings them back to 256.
    int64_t delta[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            int64_t sum = 0;
            for (int k = 0; k < 3; ++k) sum += int64_t(turned.m[r][k]) * old.m[c][k];
            delta[r][c] = sum >> 8;
        }
    // The scroll accumulates from call to call, and the stored matrix must be replaced only after
    // the difference is taken. A ball left undrawn for some frames gets its whole turn at the next
    // call.
    mTextureScroll[ball][0] += SteppedAngle(double(delta[0][2]), double(delta[2][2]));
    mTextureScroll[ball][1] += SteppedAngle(double(delta[1][2]), double(delta[2][2]));
    mBallMatrix[ball] = turned;
    // Points into the model's own storage, not at a copy, so it shows later changes of the scroll.
    block.textureOffset = mTextureScroll[ball];
}

// The position is first found for a ball of this diameter in its unturned state, then turned in
// place with the ball.
XTVector3<int32_t> XGlomz::PlacePaintBall(PaintBallInfo& paint, int diameter, const BallFrameEx& frame, int ball,
                                          const BallState& state) const
{
    Vec position;
    paint.Update(diameter, position);
    RotateBallPoint(position, frame, ball, state);
    return position;
}

void XGlomz::DrawPaintGlomz(XDrawPort& port, int ball, CircleRenderBlock& block, const BallState& state,
                            const BallFrameEx& frame)
{
    // A box is twice the radius wide, so radius 2 gives 3 and is too small for paint balls, while
    // radius 3 gives 5 and gets them.
    const int diameter = block.box.right - block.box.left - 1;
    if (diameter < 4) return;
    const Zavev& z = *mZavev;
    tlvector<PaintBallInfo>& list = mZavev->mTextureInfo[ball].paintBalls;
    const bool fast = FastRender();
    // Runs from the last to the first, so where paint balls overlap the lower index ends up on
    // top.
    for (int i = list.GetCount() - 1; i >= 0; --i) {
        PaintBallInfo& paint = list[i];
        const Vec position = PlacePaintBall(paint, diameter, frame, ball, state);
        const int group = paint.mColorGroup;
        // A colour set for the paint ball's group replaces its own; a group out of range or with a
        // negative colour leaves its own in force.
        int colour = group >= 0 && group < kNumColorGroups && mGroupColor[group] >= 0 ? mGroupColor[group] : paint.mColor;
        colour = ShadeColor(colour, mDepthShade[ball]);
        paint.mBlock.color = colour;
        paint.mBlock.kind = block.kind;
        paint.mBlock.texture = nullptr;
        paint.mBlock.textureOffset = nullptr;
        // The paint ball gets a copy of the scroll, so the ball's own values cannot be changed
        // through it.
        int32_t scroll[2] = {0, 0};
        XTexture* texture = paint.mTexture >= 0 && paint.mTexture < z.GetNumTextures() ? z.GetTexture(paint.mTexture).texture : nullptr;
        if (texture && !fast) {
            texture->SetRemap(colour);
            paint.mBlock.texture = texture;
            if (block.textureOffset) {
                scroll[0] = block.textureOffset[0];
                scroll[1] = block.textureOffset[1];
                paint.mBlock.textureOffset = scroll;
            }
        }
        paint.DrawIt(port, position, block);
        // The block lives on in the body description while scroll is local to this pass, so the
        // pointers must be cleared before the pass ends.
        paint.mBlock.texture = nullptr;
        paint.mBlock.textureOffset = nullptr;
    }
}

// Finds the iris offset, then the lid's angle and depth, then moves the iris clear of the lid, and
// only then draws iris and lid in that order. The caller has already filled the eye's own disc,
// described by block.
void XGlomz::DrawEyeball(XDrawPort& port, const BallFrameEx& frame, const BallState& state, int ball,
                         CircleRenderBlock& block)
{
    const Zavev& z = *mZavev;
    const bool second = ball == z.mEyes[1];
    const int iris = second ? z.mEyes[3] : z.mEyes[2];
    const int l0 = std::clamp(second ? state.lid[1] : state.lid[0], 0, 100);
    const int tiltValue = second ? state.lidTilt[0] : -state.lidTilt[1];
    const XRect square = block.box;
    const int eyeRadius = (square.right - square.left) / 2;
    const XPoint centre((square.left + square.right) / 2, (square.top + square.bottom) / 2);

    int ox = 0, oy = 0;
    const bool hasIris = iris >= 0 && iris < kMaxBalls;
    // Look mode 2 leaves the iris centred; mode 1 adds the look offset to the posed one.
    if (hasIris && state.lookMode != 2) {
        ox = frame.balls[iris].x - frame.balls[ball].x;
        oy = frame.balls[iris].y - frame.balls[ball].y;
        if (state.lookMode == 1) ox += state.lookX, oy += state.lookY;
        const double length = std::sqrt(double(ox) * ox + double(oy) * oy);
        // Pulls the iris centre back onto the rim along its own direction: an offset of (6, 8) in
        // an eye of radius 5 has length 10 and becomes (3, 4).
        if (length > eyeRadius && length > 0) {
            ox = int(ox * eyeRadius / length);
            oy = int(oy * eyeRadius / length);
        }
    }

    int lidAngle = 0, lidDepth = 0;
    if (l0 > 0) {
        // The eyes' shared up and across directions as the viewer sees them.
        Vec up, across;
        int eyes = 0;
        // Both lids work from the average of the two eyes, so they share one base direction even
        // if the eye balls are turned differently. An eye index out of range is left out of the
        // average.
        for (int eye : {z.mEyes[0], z.mEyes[1]}) {
            if (eye < 0 || eye >= kMaxBalls) continue;
            Vec u(0, 256, 0), r(256, 0, 0);
            RotateBallPoint(u, frame, eye, state);
            RotateBallPoint(r, frame, eye, state);
            up = up + u;
            across = across + r;
            ++eyes;
        }
        if (eyes > 0) {
            up = Vec(up.x / eyes, up.y / eyes, up.z / eyes);
            across = Vec(across.x / eyes, across.y / eyes, across.z / eyes);
        }
        const int pitch = SteppedAngle(up.z, RoundToInt(std::hypot(double(up.x), double(up.y))));
        const int a = std::abs(4 * pitch);
        const int r1 = SteppedAngle(up.x, up.y), r2 = SteppedAngle(across.y, across.x);
        // The lean of the up axis gives the angle while that axis lies near the screen plane. As
        // it tips toward or away from the viewer its direction on screen grows unreliable, so the
        // across axis takes over. Between them the two are blended: a = 128, r1 = -20 and r2 = 10
        // give (1280 + 2560) / 256 = 15.
        if (a < 65)
            lidAngle = -r1;
        else if (a < 192)
            lidAngle = (r2 * a - (256 - a) * r1) / 256;
        else
            lidAngle = r2;
        int l = l0;
        // The tilt fades as the lid closes: a tilt of 20 counts as 10 at half closed and as 0 when
        // shut.
        const int w = tiltValue * (100 - l) / 100;
        // Small tilts are mixed with the sideways turn e. At w = 0 this gives -e / 3, and at w = 9
        // or -9 the terms in e cancel and leave w itself, apart from rounding, so the angle meets
        // the other branch without a jump.
        if (std::abs(w) <= 9) {
            const int e = SteppedAngle(across.z, RoundToInt(std::hypot(double(across.x), double(across.y))));
            const int e2 = w >= 1 ? e : -e;
            const int d = (e2 + 27) * w / 27 - e / 3;
            lidAngle += d;
            // A positive correction also lowers the lid a little: l = 50 and d = 9 give 50 *
            // 1.105, so 55. The gain fades to nothing at l = 100.
            if (d > 0) l = RoundToInt(l * (1 + std::abs(3 * d) * double(100 - l) * (100 - l) * 0.0000015625));
        } else {
            lidAngle += w;
        }
        // Pitch moves the lid by a share of what is still open: l = 50 and pitch 16 give 50 + 12 =
        // 62, and pitch 64 shuts it. The lower limit of 1 keeps a strongly negative pitch from
        // giving a negative depth.
        const int percent = std::clamp(l + (100 - l) * 4 * pitch / 256, 1, 100);
        lidAngle = Normalize(lidAngle);
        lidDepth = (square.bottom - square.top) * percent / 100;
        const double radians = lidAngle * 2 * std::numbers::pi / 256;
        const double s = std::sin(radians), c = -std::cos(radians);
        // k is the distance from the lid's edge to the iris centre, negative when the lid covers
        // the centre. Adding k along the lid's direction puts the centre exactly on the edge: at
        // angle 0, radius 10, depth 12 and oy = 0, k is -2 and oy becomes 2.
        const double k = -(lidDepth - eyeRadius + oy * c + ox * s);
        if (k < 0) {
            ox += RoundToInt(k * s);
            oy += RoundToInt(k * c);
        }
    }

    if (hasIris) {
        const int r = frame.radius[iris];
        CircleRenderBlock disc;
        disc.kind = block.kind;
        disc.color = CurrentColor(iris);
        disc.color2 = z.mOutlineColor[iris];
        disc.fuzz = z.mFuzz[iris] + z.mExtraFuzz[iris];
        disc.mode = z.mOutline[iris];
        disc.box = XRect(centre.x + ox - r, centre.y + oy - r, centre.x + ox + r, centre.y + oy + r);
        // Passes the eye's own disc as the clip, since an iris centred on the rim would otherwise
        // reach beyond the eye.
        disc.clip = &block;
        if (r > 0) port.XFillCircleEx(&disc);
    }
    // Drawn after the iris so that it covers it. In a small eye the depth can round down to 0, as
    // 5 percent of 10 does, and then there is no lid.
    if (l0 > 0 && lidDepth > 0) {
        CircleRenderBlock lid;
        lid.kind = block.kind;
        lid.color = z.mEyelidColor;
        lid.color2 = 244;
        lid.fuzz = 0;
        lid.mode = -4;
        lid.angle = lidAngle;
        lid.cut = lidDepth;
        lid.box = square;
        port.XFillCircleEx(&lid);
    }
}

// Leaves the line out unless both end balls are shown, not hidden and at least 1 in radius.
void XGlomz::DoDrawLine(XDrawPort& port, const BallState&, const BallFrameEx& frame, int line, XPoint offset)
{
    const Zavev& z = *mZavev;
    const ZavevInfo& info = z.mLines[line];
    const int ends[2] = {info.startBall, info.endBall};
    for (int ball : ends)
        if (!IsAddedBallShown(ball) || IsBallHidden(ball) || frame.radius[ball] < 1) return;
    const XPoint a(frame.balls[ends[0]].x + offset.x - 1, frame.balls[ends[0]].y + offset.y - 1);
    const XPoint b(frame.balls[ends[1]].x + offset.x - 1, frame.balls[ends[1]].y + offset.y - 1);
    if (a == b) return;
    // The thickness is a percentage of the ball's diameter, which is capped at 127: radius 10 at
    // 50 percent gives 19 * 50 / 100 = 9.
    auto width = [&](int ball, int percent) { return percent * std::min(2 * frame.radius[ball] - 1, 127) / 100; };
    int w1 = width(ends[0], info.startThickness), w2 = width(ends[1], info.endThickness);
    if (w1 < 1 && w2 < 1) return;
    // Only a line thin at both ends is dropped; one that thins out at a single end keeps a width
    // of 1 there.
    w1 = std::max(w1, 1);
    w2 = std::max(w2, 1);
    const int shade = (mDepthShade[ends[0]] + mDepthShade[ends[1]]) / 2;

    LineRenderBlock block;
    block.kind = z.mLineRenderMode;
    block.start = a;
    block.end = b;
    block.startWidth = w1;
    block.endWidth = w2;
    block.fuzz = info.fuzz;
    block.edgeColor = info.leftColor;
    block.thirdColor = info.rightColor;
    block.mode = info.outlineMode;
    // The line's own colour holds only while neither end is recoloured. Otherwise it takes colour
    // and texture from one ball: the start ball if the line has no colour or that ball is
    // recoloured, else the end ball.
    if (info.color >= 0 && !mRecolored[ends[0]] && !mRecolored[ends[1]]) {
        block.color = ShadeColor(info.color, shade);
    } else {
        const int source = info.color < 0 || mRecolored[ends[0]] ? ends[0] : ends[1];
        block.color = ShadeColor(CurrentColor(source), shade);
        XTexture* texture = size_t(source) < mTextures.size() ? mTextures[size_t(source)].get() : nullptr;
        if (texture && !FastRender()) {
            texture->SetRemap(block.color);
            block.texture = texture;
        }
    }
    port.XDrawLine(&block);
}

// Called before a ball is drawn, and again after it when its list has draw-over lines. The flags
// in mLineDrawn keep a line to one drawing per frame however many lists and calls reach it.
void XGlomz::DrawAllLines(XDrawPort& port, const BallState& state, const BallFrameEx& frame, int ball, XPoint offset)
{
    if (VeryFastRender()) return;
    const Zavev& z = *mZavev;
    const BallLineList& list = z.mBallLines[ball];
    for (int i = list.count - 1; i >= 0; --i) {
        const int line = list.lines[i];
        if (mLineDrawn[line]) continue;
        const ZavevInfo& info = z.mLines[line];
        // A draw-over line waits, unmarked, until both its balls are drawn, so the call after the
        // later ball picks it up and lays it over both.
        if (info.drawOver && !(mBallDrawn[info.startBall] && mBallDrawn[info.endBall])) continue;
        mLineDrawn[line] = 1;
        DoDrawLine(port, state, frame, line, offset);
    }
}

// True on every sixth step, counting step 0, if the model has whiskers at all.
bool XGlomz::TwitchesWhiskers(const BallPose& pose) const
{
    // The list of whiskers ends at the first that starts and ends on one ball.
    return mZavev && mZavev->mWhiskers[0].start != mZavev->mWhiskers[0].end && pose.stepCount % 6 == 0;
}

// Whisker balls are never drawn as discs, so these lines are all that shows of them. The lines
// start at the centre of the ball that owns the list.
void XGlomz::DrawAllWhiskers(XDrawPort& port, const BallState& state, const BallFrameEx& frame, int ball, XPoint offset)
{
    const Zavev& z = *mZavev;
    const BallWhiskerList& list = z.mBallWhiskers[ball];
    for (int i = list.count - 1; i >= 0; --i) {
        const WhiskerInfo& w = z.mWhiskers[list.whiskers[i]];
        if (w.end < 0 || w.end >= kMaxBalls) continue;
        WhiskerRenderBlock block;
        block.index = state.stepCount;
        block.start = XPoint(frame.balls[ball].x + offset.x, frame.balls[ball].y + offset.y);
        block.end = XPoint(frame.balls[w.end].x + offset.x, frame.balls[w.end].y + offset.y);
        block.color = w.color;
        port.XDrawWhiskerLine(block);
    }
}

// Puts the saved background back everywhere in rect outside the clip rectangle, which erases what
// has been drawn there so far. What is drawn afterwards is not limited.
void XGlomz::Clip(const BallState& state, const XRect& rect, XDrawPort& saved, XDrawPort& port)
{
    const XRect& c = state.clipRect;
    // Above and below at full width, then left and right between them. For a rect of 0,0,100,100
    // and a clip of 20,30,80,70 the strips are 0,0,100,30, then 0,70,100,100, then 0,30,20,70 and
    // 80,30,100,70.
    const XRect strips[4] = {{rect.left, rect.top, rect.right, c.top},
                             {rect.left, c.bottom, rect.right, rect.bottom},
                             {rect.left, c.top, c.left, c.bottom},
                             {c.right, c.top, rect.right, c.bottom}};
    for (const XRect& strip : strips) {
        XRect s;
        s.Intersect(strip, rect);
        if (s.IsEmpty()) continue;
        // The saved copy starts at 0,0, so the source is the strip moved back by the corner of
        // rect.
        XRect from = s;
        from.Offset(-rect.left, -rect.top);
        saved.XCopyBits(&port, from, s);
    }
}

void XGlomz::DisplayGlomzFrame(XDrawPort& port, const XRect& rect, BallState& state)
{
    if (!mZavev) return;
    const BallFrameEx& frame = GetCartesianCoordinates(state);
    if (rect.IsEmpty()) return;
    const Zavev& z = *mZavev;

    std::unique_ptr<XDrawPort> saved;
    // The background has to be copied before anything is drawn, as Clip restores from it.
    if (state.clip) {
        saved = std::make_unique<XDrawPort>();
        const XRect size(0, 0, rect.Width(), rect.Height());
        saved->XInitPort(&size, 24, false, true, false);
        port.XCopyBits(saved.get(), rect, size);
    }
    bool clipped = false;
    auto applyClip = [&] {
        if (saved && !clipped) Clip(state, rect, *saved, port);
        clipped = true;
    };

    const XPoint offset(rect.left - frame.Left(), rect.top - frame.Top());
    for (uint8_t& b : mLineDrawn) b = 0;
    for (uint8_t& b : mBallDrawn) b = 0;
    // A requested resort sorts strictly; other frames allow a difference of 4, so balls at nearly
    // equal depth do not keep changing places.
    ZOrder(frame, mResort ? 0 : 4);
    mResort = false;

    const bool fast = FastRender();
    const int count = std::min(mNumBalls + mNumActiveAdded, int(kMaxBalls));
    int headBalls = 0;
    auto drawCarried = [&](int ball) {
        if (ball < state.stackedSprites.GetCount())
            if (XSprite* sprite = state.stackedSprites[ball]) sprite->DrawStacked(&port, EStackDraw(0));
    };
    for (int place = 0; place < count; ++place) {
        const int ball = mDrawOrder[place];
        const int area = z.GetBodyArea(ball);
        // Head balls are counted before the tests that skip a ball, so hidden ones count toward
        // the total too. The extra sprite's first layer goes behind the whole head, its second
        // just before the last head ball is drawn.
        if (XSpeciesInfo::IsHeadArea(area)) {
            if (headBalls == 0 && state.stackedExtra) state.stackedExtra->DrawStacked(&port, EStackDraw(1));
            if (++headBalls == z.mNumHeadBalls && state.stackedExtra) state.stackedExtra->DrawStacked(&port, EStackDraw(2));
        }
        // The irises are left to DrawEyeball, which places them within the eye.
        if (!IsAddedBallShown(ball) || ball == z.mEyes[2] || ball == z.mEyes[3]) continue;
        // A hidden ball still shows the sprite it carries.
        if (IsBallHidden(ball)) {
            drawCarried(ball);
            continue;
        }
        if (frame.radius[ball] < 1 || area == kAreaWhisker) continue;
        // The first ball nearer than the clip depth triggers the restore before it is drawn, so
        // farther balls show only inside the clip rectangle and this one and those after it show
        // in full.
        if (state.clip && !clipped && frame.balls[ball].z < state.clipDepth + state.depthAdjust) applyClip();

        const bool eye = ball == z.mEyes[0] || ball == z.mEyes[1];
        XRect square = BallSquare(frame, ball, offset);
        if (eye) square = XRect(square.left - state.eyeEnlargement, square.top - state.eyeEnlargement,
                                square.right + state.eyeEnlargement, square.bottom + state.eyeEnlargement);
        const BallLineList& lines = z.mBallLines[ball];
        if (lines.count > 0) DrawAllLines(port, state, frame, ball, offset);

        CircleRenderBlock block;
        block.kind = z.mCircleRenderMode;
        block.color = eye ? CurrentColor(ball) : ShadeColor(CurrentColor(ball), mDepthShade[ball]);
        block.color2 = z.mOutlineColor[ball];
        block.mode = z.mOutline[ball];
        block.fuzz = z.mFuzz[ball] + z.mExtraFuzz[ball];
        block.box = square;
        SetBallTextureInfo(block, state, frame, ball);
        // The texture is removed only after the call above, so the scroll keeps up with the ball's
        // turning during fast rendering as well.
        if (fast) {
            block.texture = nullptr;
            block.textureOffset = nullptr;
        }
        // Paint balls, eye details and whiskers depend on the disc being drawn; the drawn mark and
        // the carried sprite below do not.
        if (port.XFillCircleEx(&block)) {
            if (z.mTextureInfo[ball].paintBalls.GetCount() > 0) DrawPaintGlomz(port, ball, block, state, frame);
            if (eye) DrawEyeball(port, frame, state, ball, block);
            if (z.mBallWhiskers[ball].count > 0) DrawAllWhiskers(port, state, frame, ball, offset);
        }
        // Must be set before the second DrawAllLines, or the lines waiting for this ball would not
        // be drawn.
        mBallDrawn[ball] = 1;
        drawCarried(ball);
        if (lines.drawOver && lines.count > 0) DrawAllLines(port, state, frame, ball, offset);
    }
    // Covers the case where no ball came nearer than the clip depth; if the restore has already
    // run, this does nothing.
    if (state.clip) applyClip();
}

// Uses the draw order left by the last ZOrder without sorting again, and the same depth test that
// triggers the clip. If no ball is near enough it gives the last one in the order, and -1 only
// when there are no balls.
int XGlomz::GetZDepthBall(BallState& state, int depth)
{
    const BallFrameEx& frame = GetCartesianCoordinates(state);
    const int count = std::min(mNumBalls + mNumActiveAdded, int(kMaxBalls));
    if (count == 0) return -1;
    for (int place = 0; place < count; ++place)
        if (frame.balls[mDrawOrder[place]].z < depth + state.depthAdjust) return mDrawOrder[place];
    return mDrawOrder[count - 1];
}

// Uses the same offset as DisplayGlomzFrame, so the result fits the head as drawn in rect, though
// without the eye enlargement. With no visible head ball, out stays a default rectangle.
void XGlomz::GetHeadRectBounds(const XRect& rect, XRect& out, BallState& state)
{
    const BallFrameEx& frame = GetCartesianCoordinates(state);
    const XPoint offset(rect.left - frame.Left(), rect.top - frame.Top());
    out = XRect();
    bool any = false;
    const int count = std::min(mNumBalls + mNumActiveAdded, int(kMaxBalls));
    for (int ball = 0; ball < count; ++ball) {
        if (!IsHeadBallShown(ball) || IsBallHidden(ball)) continue;
        const XRect square = BallSquare(frame, ball, offset);
        // The first square replaces the default rectangle instead of being joined to it, so the
        // default's corner cannot stretch the result.
        if (any)
            out.Union(square);
        else
            out = square;
        any = true;
    }
}
