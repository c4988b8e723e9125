// Recolouring a ball model ball by ball or by colour group, keeping the changes in a pet's record, and answering
// which ball or colour group lies under a point.
#include "Engine/core/XMath.h"
#include "Engine/draw/XTexture.h"
#include "Engine/files/XPlatGlobals.h"
#include "Model/balls/PetSavedColorInfo.h"
#include "Model/balls/XGlomz.h"
#include "Model/clothes/Clothing.h"
#include "Model/description/Zavev.h"

#include <algorithm>
#include <cmath>

namespace {

// The colour of ramp c with the ball's own shade (2 for a base colour outside the ramps).
int RampColor(int colorNumber, int baseColor)
{
    // Base colour 57 has shade (57 - 10) % 10 = 7, so ramp 2 gives 10 * 2 + 10 + 7 = 37.
    const int shade = baseColor >= 10 && baseColor <= 149 ? (baseColor - 10) % 10 : 2;
    return 10 * colorNumber + 10 + shade;
}

// -1 asks for the saved colour back; 0 to 13 name the ramps that fill colours 10 to 149.
bool ValidColorNumber(int c) { return c >= -1 && c <= 13; }

} // namespace

// An index of 0 to 255 paints the ball in that palette colour, -1 puts back its saved colour and
// texture. Balls of the two extra areas, clothed balls and calls made while the screen saver runs
// are skipped without an error.
void XGlomz::SetIndivBallIndex(int ball, int index)
{
    if (!mZavev || ball < 0 || ball >= kMaxBalls || index < -1 || index > 255) return;
    Zavev& z = *mZavev;
    const int area = z.GetBodyArea(ball);
    if (area == kAreaExtra || area == kAreaExtraHead) return;
    if (const Clothing* clothing = z.GetClothing(); clothing && clothing->IsBallClothed(ball)) return;
    if (const CShlGlobals* shell = Get_ShlGlobals(); shell && shell->mScreenSaverRunning) return;
    ++mLooksCount;
    const bool hasSlot = size_t(ball) < mTextures.size();
    if (index >= 0) {
        // A recoloured ball shows its colour, not its coat's picture.
        if (hasSlot) mTextures[size_t(ball)].reset();
        mRecolored[ball] = 1;
        z.mColor[ball] = index;
        return;
    }
    z.mColor[ball] = z.mSavedColor[ball];
    if (hasSlot) {
        // Emptied first, so a ball whose description names no usable texture ends with none.
        mTextures[size_t(ball)].reset();
        const int texture = z.mTextureInfo[ball].texture;
        if (texture >= 0 && texture < z.GetNumTextures() && z.GetTexture(texture).texture)
            mTextures[size_t(ball)] = std::make_unique<XTexture>(*z.GetTexture(texture).texture);
    }
    mRecolored[ball] = 0;
}

// The shade comes from the saved colour, not the present one, so painting a ball several times in
// a row does not lose its original shade.
void XGlomz::SetIndivBallColor(int ball, int colorNumber)
{
    if (!mZavev || ball < 0 || ball >= kMaxBalls || !ValidColorNumber(colorNumber)) return;
    SetIndivBallIndex(ball, colorNumber < 0 ? -1 : RampColor(colorNumber, mZavev->mSavedColor[ball]));
}

void XGlomz::SetGroupIndex(int group, int index)
{
    if (!mZavev || group < 0 || group >= kNumColorGroups || index < -1 || index > 255) return;
    Zavev& z = *mZavev;
    // The group's value is kept even where single balls refuse the change, such as clothed ones.
    mGroupColor[group] = index;
    ++mLooksCount;
    const int inUse = std::min(z.GetNumBallsInUse(), int(kMaxBalls));
    for (int ball = 0; ball < inUse; ++ball)
        if (z.mColorGroup[ball] == group) SetIndivBallIndex(ball, index);
    // The eyelid is not a ball and the loop does not reach it, so it follows its group here.
    if (z.mEyelidColorGroup == group) z.mEyelidColor = index >= 0 ? index : z.mEyelidSavedColor;
}

void XGlomz::SetGroupColor(int group, int colorNumber)
{
    if (!mZavev || group < 0 || group >= kNumColorGroups || !ValidColorNumber(colorNumber)) return;
    Zavev& z = *mZavev;
    // One number stands for the group, with shade 2: colour number 4 gives 52. The balls keep
    // their own shades through SetIndivBallColor; the eyelid takes the 52.
    const int value = colorNumber < 0 ? -1 : 10 * colorNumber + 12;
    mGroupColor[group] = value;
    ++mLooksCount;
    const int inUse = std::min(z.GetNumBallsInUse(), int(kMaxBalls));
    for (int ball = 0; ball < inUse; ++ball)
        if (z.mColorGroup[ball] == group) SetIndivBallColor(ball, colorNumber);
    if (z.mEyelidColorGroup == group) z.mEyelidColor = value >= 0 ? value : z.mEyelidSavedColor;
}

void XGlomz::SetGroupBallIndex(int ball, int index)
{
    if (!mZavev || ball < 0 || ball >= kMaxBalls) return;
    SetGroupIndex(mZavev->mColorGroup[ball], index);
}

void XGlomz::SetGroupBallColor(int ball, int colorNumber)
{
    if (!mZavev || ball < 0 || ball >= kMaxBalls) return;
    SetGroupColor(mZavev->mColorGroup[ball], colorNumber);
}

// Needs mZavev, which the callers test. Colours are written straight into the description, so the
// balls that SetIndivBallIndex would skip are reset too.
void XGlomz::ResetToSavedColors()
{
    Zavev& z = *mZavev;
    for (uint8_t& mark : mRecolored) mark = 0;
    for (int32_t& g : mGroupColor) g = -1;
    for (int ball = 0; ball < kMaxBalls; ++ball) z.mColor[ball] = z.mSavedColor[ball];
    z.mEyelidColor = z.mEyelidSavedColor;
    LoadTextures(false);
}

void XGlomz::RestoreGlomzColor()
{
    if (!mZavev) return;
    Zavev& z = *mZavev;
    Clothing* clothing = z.GetClothing();
    if (clothing) clothing->TakeOffAll();
    ResetToSavedColors();
    if (clothing) clothing->PutOnAll(*this, false);
}

// The colours are read between undressing and dressing, so the record describes the model without
// its clothes.
void XGlomz::SaveChangedColors(PetSavedColorInfo& record)
{
    if (!mZavev) return;
    Zavev& z = *mZavev;
    Clothing* clothing = z.GetClothing();
    if (clothing) clothing->TakeOffAll();
    record.valid = 1;
    record.imported = 0;
    record.eyelidColor = z.mEyelidColor;
    for (int ball = 0; ball < kMaxBalls; ++ball) {
        record.marks[ball] = mRecolored[ball];
        record.ballColors[ball] = z.mColor[ball];
    }
    std::copy(std::begin(mGroupColor), std::end(mGroupColor), record.groupColors);
    if (clothing) clothing->PutOnAll(*this, false);
}

// Lays the record's changes over the saved colours, so a record that is not valid, or is marked
// imported, leaves the model in its saved colours.
void XGlomz::LoadChangedColors(const PetSavedColorInfo& record)
{
    if (!mZavev) return;
    Zavev& z = *mZavev;
    Clothing* clothing = z.GetClothing();
    if (clothing) clothing->TakeOffAll();
    ResetToSavedColors();
    if (record.valid && !record.imported) {
        // The record comes from a pet file: only palette colours are taken.
        auto colour = [](int32_t c) { return c >= 0 && c <= 255; };
        z.mEyelidColor = colour(record.eyelidColor) ? record.eyelidColor : z.mEyelidSavedColor;
        // Only noted here: the balls take their colours from their own entries below, not from
        // their group.
        for (int g = 0; g < kNumColorGroups; ++g) mGroupColor[g] = colour(record.groupColors[g]) ? record.groupColors[g] : -1;
        const int inUse = std::min(z.GetNumBallsInUse(), int(kMaxBalls));
        for (int ball = 0; ball < inUse; ++ball) {
            // An unmarked ball, or a colour outside 0 to 255, keeps the saved colour set by the
            // reset.
            if (!record.marks[ball] || !colour(record.ballColors[ball])) continue;
            mRecolored[ball] = 1;
            z.mColor[ball] = record.ballColors[ball];
            if (size_t(ball) < mTextures.size()) mTextures[size_t(ball)].reset();
        }
    }
    ++mLooksCount;
    if (clothing) clothing->PutOnAll(*this, false);
}

// Walks the draw order from its last place, so of overlapping balls the one drawn last wins. The
// offset moves frame coordinates to those of the point.
int XGlomz::HitTestBalls(const BallFrameEx& frame, XPoint point, XPoint offset, int margin, bool clothedOnly) const
{
    const int count = std::min(mNumBalls + mNumActiveAdded, int(kMaxBalls));
    const Clothing* clothing = mZavev ? mZavev->GetClothing() : nullptr;
    for (int place = count - 1; place >= 0; --place) {
        const int ball = mDrawOrder[place];
        if (!IsAddedBallShown(ball) || IsBallHidden(ball)) continue;
        if (clothedOnly) {
            const int area = mZavev ? mZavev->GetBodyArea(ball) : 0;
            const bool worn = (clothing && clothing->IsBallClothed(ball)) || area == kAreaExtra || area == kAreaExtraHead;
            if (!worn) continue;
        }
        // The hit area is a square with open edges: radius 10 at x 100 takes 91 to 109, and a
        // margin of 5 widens that to 86 to 114. A radius of 0 without margin hits nothing.
        const int r = frame.radius[ball] + margin;
        const int x = frame.balls[ball].x + offset.x, y = frame.balls[ball].y + offset.y;
        if (x - r < point.x && point.x < x + r && y - r < point.y && point.y < y + r) return ball;
    }
    return -1;
}

int XGlomz::HitTest(const XRect& rect, BallState& state, XPoint point)
{
    const BallFrameEx& frame = GetCartesianCoordinates(state);
    // With the rectangle's left at 200 and the frame's at -30 the offset is 230, so a ball at x 10
    // is tested at 240.
    return HitTestBalls(frame, point, {rect.left - frame.Left(), rect.top - frame.Top()}, 0, false);
}

// A worn ball within the margin wins over a bare ball right under the point; the second pass,
// without margin, runs if the first finds none.
int XGlomz::HitTestForClothes(const XRect& rect, BallState& state, XPoint point, int margin)
{
    const BallFrameEx& frame = GetCartesianCoordinates(state);
    const XPoint offset(rect.left - frame.Left(), rect.top - frame.Top());
    const int clothed = HitTestBalls(frame, point, offset, margin, true);
    return clothed >= 0 ? clothed : HitTestBalls(frame, point, offset, 0, false);
}

// Measured in space with the point at depth 0: differences of 3, 4 and 12 give 13. A ball number
// out of range gives 0.
int XGlomz::HitTestDistance(int ball, const XRect& rect, BallState& state, XPoint point)
{
    const BallFrameEx& frame = GetCartesianCoordinates(state);
    if (ball < 0 || ball >= kMaxBalls) return 0;
    const double dx = double(frame.balls[ball].x) + rect.left - frame.Left() - point.x;
    const double dy = double(frame.balls[ball].y) + rect.top - frame.Top() - point.y;
    const double dz = frame.balls[ball].z;
    return RoundToInt(std::sqrt(dx * dx + dy * dy + dz * dz));
}

int XGlomz::HitColorGroupTest(const XRect& rect, BallState& state, XPoint point)
{
    const int ball = HitTest(rect, state, point);
    if (ball < 0 || !mZavev) return -1;
    const BallFrameEx& frame = GetCartesianCoordinates(state);
    const XPoint offset(rect.left - frame.Left(), rect.top - frame.Top());
    const XRect square = BallSquare(frame, ball, offset);
    tlvector<PaintBallInfo>& list = mZavev->mTextureInfo[ball].paintBalls;
    // Later paint balls are tried first, and the first whose box holds the point gives its own
    // colour group in place of the ball's.
    for (int i = list.GetCount() - 1; i >= 0; --i) {
        PaintBallInfo& paint = list[i];
        const XTVector3<int32_t> position = PlacePaintBall(paint, square.right - square.left - 1, frame, ball, state);
        if (paint.CalcBounds(position, square) && paint.mBlock.box.Contains(point)) return paint.mColorGroup;
    }
    return mZavev->mColorGroup[ball];
}
