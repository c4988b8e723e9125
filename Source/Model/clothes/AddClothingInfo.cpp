/*
 * Reads a clothing item that adds balls and lines of its own. After the base class has parsed its
 * part, Parse takes one line of attachment values and then three sections in fixed order: balls,
 * lines and colour sources. Each section runs to an end line or the end of input, and the third
 * refers to balls by their index in the first.
 */
#include "Model/clothes/ClothingInfo.h"

#include "Model/description/ZavevCache.h"
#include "Model/description/ZavevLine.h"
#include "Platform/Trace.h"

bool ClothingLineIsEnd(const char* line);

void AddClothingInfo::ClearBeingWorn()
{
    ClothingInfo::ClearBeingWorn();
    mFirstBall = mBallCount = mFirstLine = mLineCount = -1;
}

bool AddClothingInfo::Parse(ZavevCache& cache, const XLibraryList* libs)
{
    mAttach.Init();
    mColorSource.Free();
    mBalls.Free();
    mLines.Free();
    mFirstBall = mBallCount = mFirstLine = mLineCount = -1;
    if (!ClothingInfo::Parse(cache, libs)) return false;

    const char* line = cache.GetNextLine();
    if (line) {
        ZavevLine f(line);
        // Reading stops at the first field that fails; those after it keep what Init gave them.
        f.Int(mAttach.positionScale) && f.Int(mAttach.sizeScale) && f.Int(mAttach.baseBallSize) &&
            f.Int(mAttach.numBalls) && f.Int(mAttach.numLines);
    }
    mAttach.clothType = type;

    while (line && (line = cache.GetNextLine()) && !ClothingLineIsEnd(line)) {
        // Surplus lines are still consumed, so the next section starts after this one's end line.
        if (mBalls.GetCount() >= XSpeciesInfo::kMaxBalls) continue;
        ZavevLine f(line);
        BallAdd a;
        f.Int(a.base) && f.Int(a.x) && f.Int(a.y) && f.Int(a.z) && f.Int(a.color) && f.Int(a.outlineColor) &&
            f.Int(a.fuzz) && f.Int(a.colorGroup) && f.Int(a.outline) && f.Int(a.ballSize) && f.Int(a.texture);
        a.color = ZavevLine::ColorRule(a.color);
        a.outlineColor = ZavevLine::ColorRule(a.outlineColor);
        a.bodyArea = kAreaExtra;
        a.addGroup = 0;
        a.sizeFrom = -1;
        mBalls.Append(a);
        // Grows in step with mBalls; -1 stands until a line of the third section names a ball.
        mColorSource.Append(-1);
    }
    while (line && (line = cache.GetNextLine()) && !ClothingLineIsEnd(line)) {
        if (mLines.GetCount() >= Zavev::kMaxLines) continue;
        ZavevLine f(line);
        ZavevInfo info;
        if (!Zavev::ParseALineSpec(info, f, false, 100)) continue;
        mLines.Append(info);
    }
    while (line && (line = cache.GetNextLine()) && !ClothingLineIsEnd(line)) {
        ZavevLine f(line);
        int32_t index = -1, ball = -1;
        if (!(f.Int(index) && f.Int(ball))) continue;
        if (index < 0 || index >= mColorSource.GetCount()) continue;
        mColorSource[index] = ball;
    }
    // A negative count is replaced by the number actually kept; zero or more stays as given.
    if (mAttach.numBalls < 0) mAttach.numBalls = mBalls.GetCount();
    if (mAttach.numLines < 0) mAttach.numLines = mLines.GetCount();
    return true;
}

int AddClothingInfo::DoGetBaseBall() const
{
    if (!mBalls.GetCount()) return 0;
    const int32_t base = mBalls[0].base;
    // INT32_MIN has no positive counterpart and gives 0; -12 gives 12.
    return base == INT32_MIN ? 0 : (base < 0 ? -base : base);
}
