/*
 * Keeps a short list of rectangles that together cover everything appended. RealAppend scans the
 * list, drops entries the new rectangle covers, then either stores it through JustAppend or grows
 * it over a neighbour and scans again. Rectangles and their areas sit in two parallel arrays, so
 * an entry must enter or leave both together.
 */
#include "Engine/core/XRegion.h"

#include "Engine/files/XPlatGlobals.h"

#include <utility>

namespace {

// RealAppend also treats the capacity as a limit: with the list full, it merges even when the
// waste exceeds the threshold.
constexpr int kInitialCapacity = 50;
constexpr int32_t kMergeThreshold = 2000;

int64_t AreaOf(const XRect& r) { return (int64_t(r.right) - r.left) * (int64_t(r.bottom) - r.top); }

bool Inside(const XRect& inner, const XRect& outer)
{
    return inner.left >= outer.left && inner.left <= outer.right && inner.right >= outer.left &&
           inner.right <= outer.right && inner.top >= outer.top && inner.top <= outer.bottom &&
           inner.bottom >= outer.top && inner.bottom <= outer.bottom;
}

int64_t ScreenArea()
{
    const CShlGlobals* globals = Get_ShlGlobals();
    XRect screen = globals ? globals->mScreenRect : XRect(0, 0, 1024, 768);
    return AreaOf(screen);
}

} // namespace

XRegion::XRegion() : mRects(kInitialCapacity), mAreas(kInitialCapacity), mThreshold(kMergeThreshold) { Clear(); }

void XRegion::Clear()
{
    mRects.Clear();
    mAreas.Clear();
    mBounds = XRect();
}

void XRegion::ExtendBounds(const XRect& r)
{
    if (r.IsNull()) return;
    if (mBounds.IsNull()) mBounds = r;
    else mBounds.Union(r);
}

void XRegion::JustAppend(const XRect& r)
{
    mRects.Append(r);
    mAreas.Append(static_cast<int>(AreaOf(r)));
    ExtendBounds(r);
}

void XRegion::RealAppend(const XRect& rect)
{
    XRect r = rect;
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    if (r.left >= r.right || r.top >= r.bottom) return;

    const int64_t screenArea = ScreenArea();
    // Each merge absorbs at least one stored rectangle, so this ends.
    for (;;) {
        const int64_t a = AreaOf(r);
        if (mRects.GetCount() == 0) {
            JustAppend(r);
            return;
        }
        int best = -1, bestOverlapping = -1;
        int64_t bestCost = screenArea, bestOverlappingCost = screenArea;
        for (int i = 0; i < mRects.GetCount();) {
            const XRect& e = mRects[i];
            if (Inside(r, e)) return;
            if (Inside(e, r)) {
                // Removal moves later entries down, so i stays put; best and bestOverlapping lie
                // below i and remain valid.
                mRects.RemoveAt(i);
                mAreas.RemoveAt(i);
                continue;
            }
            XRect u = r;
            u.Union(e);
            XRect overlap;
            overlap.Intersect(r, e);
            // Pixels the joint rectangle adds beyond the two. For (0,0,100,100) and
            // (50,50,150,150) this is 22500 + 2500 - 10000 - 10000 = 5000: over the threshold of
            // 2000, yet merged because they overlap.
            int64_t cost = AreaOf(u) + AreaOf(overlap) - mAreas[i] - a;
            if (cost < bestCost) best = i, bestCost = cost;
            if (cost < bestOverlappingCost && !overlap.IsNull()) bestOverlapping = i, bestOverlappingCost = cost;
            ++i;
        }
        if (best == -1) {
            JustAppend(r);
            return;
        }
        if (bestCost >= mThreshold && bestOverlapping == -1 && mRects.GetCount() < mRects.GetCapacity()) {
            JustAppend(r);
            return;
        }
        // The absorbed entry is still listed; the next pass finds it inside r and removes it.
        r.Union(mRects[best]);
    }
}
