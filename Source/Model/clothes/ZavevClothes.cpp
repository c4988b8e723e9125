// What worn clothing changes in a body description: its line lists, and the extra balls and lines of added
// clothing in the slots after the description's own.
#include "Engine/core/XMath.h"
#include "Model/description/Zavev.h"
#include "Platform/Trace.h"

#include <algorithm>
#include <cmath>

namespace {

// A scaled value from a file can be anything; it ends as a 32-bit field.
int32_t ScaledInt(double value)
{
    // Clamping does not remove a NaN, so values that are not finite are caught first. The clamp
    // then keeps the rounded result within 32 bits.
    if (!std::isfinite(value)) return 0;
    return RoundToInt(std::clamp(value, -1.0e9, 1.0e9));
}

// The first run of `count` free slots from `from`; free slots at the end may run on up to `limit`. -1 when
// there is no room.
template <class IsFree>
int FindRun(int from, int inUse, int count, int limit, IsFree isFree)
{
    // A run may begin in free slots at the end of the used part and go on past it: with 10 in use,
    // slot 9 free and a count of 3, it covers 9 to 11 if the limit is at least 12.
    for (int start = from; start <= std::max(inUse, from) && start + count <= limit; ++start) {
        int k = 0;
        while (k < count && (start + k >= inUse || isFree(start + k))) ++k;
        if (k == count) return start;
    }
    return -1;
}

} // namespace

// Lists are rebuilt from nothing, as AddLineSpec only appends and would enter a line twice
// otherwise.
void Zavev::FixupLines()
{
    for (BallLineList& list : mBallLines) list = BallLineList();
    for (int line = 0; line < mNumLines; ++line) AddLineSpec(line);
}

// Enters the line in the list of each ball it joins, once if both ends are the same ball. A freed
// line has negative ends and is refused. If one ball's list is full the other end is still
// entered, and the result is false.
bool Zavev::AddLineSpec(int line)
{
    if (line < 0 || line >= mNumLines || line >= kMaxLineNumber) return false;
    const ZavevInfo& info = mLines[line];
    if (info.startBall < 0 || info.endBall < 0 || info.startBall >= kMaxBalls || info.endBall >= kMaxBalls) return false;
    const int ends[2] = {info.startBall, info.endBall};
    bool all = true;
    for (int e = 0; e < (ends[0] == ends[1] ? 1 : 2); ++e) {
        BallLineList& list = mBallLines[ends[e]];
        if (list.count >= BallLineList::kMax) {
            platform::Trace(platform::kTraceWarning, "#### WARNING: ball %d has no room for line %d", ends[e], line);
            all = false;
            continue;
        }
        list.lines[list.count++] = uint8_t(line);
        if (info.drawOver) list.drawOver = 1;
        list.second = 0;
    }
    return all;
}

void Zavev::ResetXtraSlot(int slot)
{
    const int ball = GetBaseBallCount() + slot;
    mAddBalls[slot] = BallAdd();
    ResetBall(ball);
    mOmitted[ball] = 0;
    mBodyArea[ball] = kAreaNone;
    mBallLines[ball] = BallLineList();
    mTextureInfo[ball].paintBalls.Free();
}

// Has to follow a change to the added balls. The group count is the largest group number plus one,
// so groups 0 and 2 give 3, and no added balls give 0.
void Zavev::XtraBallsChanged()
{
    int largestGroup = -1;
    for (int k = 0; k < mNumAddBalls; ++k) largestGroup = std::max(largestGroup, mAddBalls[k].addGroup);
    mNumAddGroups = largestGroup + 1;
    FixupBodyAreas();
}

// Both runs are found before anything is written, so a lack of room leaves the description as it
// was and both indices at -1. The caller needs the returned indices to take the clothing off again
// with RemoveXtraGlomz.
bool Zavev::AddXtraGlomz(const tlvector<BallAdd>& balls, const tlvector<ZavevInfo>& lines, const XtraGlomzScale& scale,
                         int& firstBall, int& firstLine)
{
    const int base = GetBaseBallCount();
    const int numBalls = balls.GetCount(), numLines = lines.GetCount();
    firstBall = FindRun(mNumAddBalls2, mNumAddBalls, numBalls, kMaxBalls - base,
                        [this](int slot) { return mAddBalls[slot].bodyArea == kAreaNone; });
    // Line numbers are kept as bytes in the balls' line lists.
    firstLine = FindRun(mNumLines2, mNumLines, numLines, kMaxLineNumber,
                        [this](int line) { return mLines[line].startBall < 0; });
    if (firstBall < 0 || firstLine < 0) {
        platform::Trace(platform::kTraceWarning, "#### WARNING: no room for %d clothing balls and %d lines", numBalls,
                        numLines);
        firstBall = firstLine = -1;
        return false;
    }

    for (int k = 0; k < numBalls; ++k) {
        const int slot = firstBall + k, ball = base + slot;
        BallAdd a = balls[k];
        a.x = ScaledInt(a.x * scale.position);
        a.y = ScaledInt(a.y * scale.position);
        a.z = ScaledInt(a.z * scale.position);
        // The offset is added after scaling and is not itself scaled.
        if (scale.offset) {
            a.x = AddClamped(a.x, scale.dx);
            a.y = AddClamped(a.y, scale.dy);
            a.z = AddClamped(a.z, scale.dz);
        }
        a.ballSize = ScaledInt(a.ballSize * scale.size);
        mAddBalls[slot] = a;
        mOmitted[ball] = 0;
        mBallLines[ball] = BallLineList();
        TakeAddedBallLook(ball, a);
    }
    // The run may have filled a gap left by removed clothing, in which case the count does not
    // grow.
    mNumAddBalls = std::max(mNumAddBalls, firstBall + numBalls);
    XtraBallsChanged();

    // The count must be raised first, because AddLineSpec refuses a line number at or beyond it.
    mNumLines = std::max(mNumLines, firstLine + numLines);
    for (int k = 0; k < numLines; ++k) {
        ZavevInfo info = lines[k];
        // The ends arrive as positions within `balls`. With 60 base balls and a first slot of 5,
        // end 2 becomes ball 67.
        info.startBall = base + firstBall + info.startBall;
        info.endBall = base + firstBall + info.endBall;
        mLines[firstLine + k] = info;
        AddLineSpec(firstLine + k);
    }
    return true;
}

void Zavev::RemoveXtraGlomz(int firstBall, int numBalls, int firstLine, int numLines)
{
    const int base = GetBaseBallCount();
    // A range that reaches into the description's own slots or beyond those in use is ignored as a
    // whole.
    if (firstBall >= mNumAddBalls2 && numBalls > 0 && firstBall + numBalls <= mNumAddBalls) {
        for (int slot = firstBall; slot < firstBall + numBalls; ++slot) {
            const int ball = base + slot;
            // This value marks the slot as free for AddXtraGlomz. Slots between other clothing
            // stay in place, since moving them would change the ball numbers that clothing uses.
            // With own slots up to 9 and items in 10 to 12 and 13 to 14, removing the first leaves
            // the count at 15, and removing the second then brings it down to 10.
            mAddBalls[slot].bodyArea = kAreaNone;
            // A freed slot is still counted by XtraBallsChanged, so it must not hold the group
            // count up.
            mAddBalls[slot].addGroup = 0;
            mBodyArea[ball] = kAreaNone;
            mOmitted[ball] = 1;
            mTextureInfo[ball].texture = -1;
            mBallLines[ball] = BallLineList();
        }
        // Slots that drop off the end are left as they were before any clothing used them.
        while (mNumAddBalls > mNumAddBalls2 && mAddBalls[mNumAddBalls - 1].bodyArea == kAreaNone)
            ResetXtraSlot(--mNumAddBalls);
        XtraBallsChanged();
    }
    if (firstLine >= mNumLines2 && numLines > 0 && firstLine + numLines <= mNumLines) {
        for (int line = firstLine; line < firstLine + numLines; ++line) mLines[line].startBall = mLines[line].endBall = -1;
        while (mNumLines > mNumLines2 && mLines[mNumLines - 1].startBall < 0) mLines[--mNumLines] = ZavevInfo();
    }
    // Other balls may still list the removed lines, so the lists are built again from the lines
    // that remain.
    FixupLines();
}
