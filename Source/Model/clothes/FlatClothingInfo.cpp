/*
 * Reads the flat form of a clothing item. After the part that ClothingInfo::Parse handles come
 * three runs of lines, each closed by an end line: ball repaints, paint balls and lines. They must
 * be read in that order, because a paint ball is attached to a ball record from the first run. A
 * line that does not parse or names a ball out of range is skipped and does not fail the item.
 */
#include "Model/clothes/ClothingInfo.h"

#include "Model/description/ZavevCache.h"
#include "Model/description/ZavevLine.h"
#include "Platform/Trace.h"

bool ClothingLineIsEnd(const char* line);

namespace {

bool BallInRange(int32_t ball) { return ball >= 0 && ball < XSpeciesInfo::kMaxBalls; }

} // namespace

bool FlatClothingInfo::Parse(ZavevCache& cache, const XLibraryList* libs)
{
    mParsedBalls = -1;
    mBalls.Free();
    mSavedBalls.Free();
    mLines.Free();
    mSavedLines.Free();
    if (!ClothingInfo::Parse(cache, libs)) return false;

    const char* line;
    while ((line = cache.GetNextLine()) && !ClothingLineIsEnd(line)) {
        ZavevLine f(line);
        FlatBallRecord r;
        if (!f.Int(r.ball) || !BallInRange(r.ball)) continue;
        // The chain stops at the first field that cannot be read, so the fields after it keep the
        // record's defaults and a short line is still accepted.
        f.Int(r.color) && f.Int(r.outlineColor) && f.Int(r.fuzz) && f.Int(r.outline) && f.Int(r.sizeChange) &&
            f.Int(r.colorGroup) && f.Int(r.texture);
        r.color = r.savedColor = ZavevLine::ColorRule(r.color);
        r.outlineColor = ZavevLine::ColorRule(r.outlineColor);
        mBalls.Append(r);
    }
    // A null line means the cache ran out in the run before, so this run and the next are passed
    // over without reading on.
    while (line && (line = cache.GetNextLine()) && !ClothingLineIsEnd(line)) {
        ZavevLine f(line);
        int32_t ball = -1;
        if (!f.Int(ball)) continue;
        FlatBallRecord* record = nullptr;
        for (FlatBallRecord& r : mBalls)
            if (r.ball == ball) {
                record = &r;
                break;
            }
        // A paint ball for a ball the item does not repaint has nowhere to go.
        if (!record) continue;
        PaintBallInfo paint;
        paint.Parse(f);
        record->paintBalls.Append(paint);
    }
    while (line && (line = cache.GetNextLine()) && !ClothingLineIsEnd(line)) {
        ZavevLine f(line);
        FlatLineRecord r;
        if (!Zavev::ParseALineSpec(r.line, f, false, 100) || !BallInRange(r.line.startBall) ||
            !BallInRange(r.line.endBall))
            continue;
        mLines.Append(r);
    }
    mBalls.SetCapacity(mBalls.GetCount());
    mLines.SetCapacity(mLines.GetCount());
    return true;
}

bool FlatClothingInfo::HasThisBall(int ball) const
{
    for (const FlatBallRecord& r : mBalls)
        if (r.ball == ball) return true;
    return false;
}
