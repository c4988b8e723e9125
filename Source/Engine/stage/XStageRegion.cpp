/*
 * Stores rectangles in buckets chosen by the 128-pixel tile their top left corner lies in.
 * RealAppend looks through the tiles that could hold something reaching a new area, merges until
 * nothing more qualifies and passes the result to Store, where JustAppend goes directly. Store
 * also widens the row, column and size limits that bound later searches, so an area put in a tile
 * behind its back would be missed. Readers by index get a flat list, rebuilt when a change has
 * marked it stale.
 */
#include "Engine/stage/XStageRegion.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace {

int64_t AreaOf(const XRect& r) { return (int64_t(r.right) - r.left) * (int64_t(r.bottom) - r.top); }

bool Inside(const XRect& inner, const XRect& outer)
{
    return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
           inner.bottom <= outer.bottom;
}

bool Overlap(const XRect& a, const XRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The pixels a merge of the two adds beyond them.
int64_t MergeCost(const XRect& r, const XRect& e)
{
    // Two 10x10 areas with a gap of 2 across unite to 22x10, so the cost is 220 - 200 = 20. When
    // they overlap by 5 columns, the union of 150 plus the shared 50 less 200 gives 0.
    XRect u = r;
    u.Union(e);
    XRect overlap;
    overlap.Intersect(r, e);
    return AreaOf(u) + (overlap.IsEmpty() ? 0 : AreaOf(overlap)) - AreaOf(r) - AreaOf(e);
}

} // namespace

bool XStageRegion::InGrid(int row, int column)
{
    return row >= kGridFirst && row < kGridFirst + kGridSide && column >= kGridFirst && column < kGridFirst + kGridSide;
}

XStageRegion::Tile& XStageRegion::TileAt(int row, int column)
{
    if (InGrid(row, column)) return mGrid[size_t((row - kGridFirst) * kGridSide + (column - kGridFirst))];
    return mFar[TileKey(row, column)];
}

void XStageRegion::RealAppend(const XRect& rect)
{
    XRect r = rect;
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    if (r.left >= r.right || r.top >= r.bottom) return;
    if (mBounds.IsNull()) mBounds = r;
    else mBounds.Union(r);

    // Each merge absorbs a stored area, so this ends.
    for (;;) {
        const int row = FloorDiv(r.top, kTileSize), column = FloorDiv(r.left, kTileSize);
        std::vector<XRect>* bestTile = nullptr;
        size_t best = 0;
        int64_t bestCost = 0;
        bool overlapping = false;
        // Every tile an area reaching r may start in.
        const int firstRow = FloorDiv(r.top - mTallest, kTileSize), lastRow = FloorDiv(r.bottom - 1, kTileSize);
        // An area starts at most mWidest left of r if it reaches r: with mWidest 200 and r.left
        // 300 the search begins at column 0, not 2.
        const int firstColumn = FloorDiv(r.left - mWidest, kTileSize),
                  lastColumn = FloorDiv(r.right - 1, kTileSize);
        bool inside = false;
        ForTiles(*this, firstRow, lastRow, firstColumn, lastColumn, [&](int y, int x, Tile& t) {
            const bool ownTile = y == row && x == column;
            // The tile of r itself is searched whatever its edges, because a near neighbour there
            // may merge without overlapping.
            if (inside || (!ownTile && (t.right <= r.left || t.bottom <= r.top))) return;
            std::vector<XRect>& tile = t.rects;
            for (size_t i = 0; i < tile.size();) {
                const XRect& e = tile[i];
                if (Inside(r, e)) {
                    inside = true;
                    return;
                }
                if (Inside(e, r)) {
                    // The candidate found so far in this tile has a lower index, so erasing here
                    // does not shift `best`.
                    tile.erase(tile.begin() + std::ptrdiff_t(i));
                    mFlatValid = false;
                    continue;
                }
                const bool overlaps = Overlap(r, e);
                if (overlaps || ownTile) {
                    const int64_t cost = MergeCost(r, e);
                    // An overlapping area always wins over one that only lies near.
                    if (!bestTile || (overlaps && !overlapping) || (overlaps == overlapping && cost < bestCost)) {
                        bestTile = &tile, best = i, bestCost = cost;
                        overlapping = overlaps;
                    }
                }
                ++i;
            }
        });
        if (inside) return;
        if (!bestTile || (!overlapping && bestCost >= kMergeThreshold)) {
            Store(r);
            return;
        }
        // The larger area may now reach others that r alone did not, hence another round of the
        // search.
        r.Union((*bestTile)[best]);
        bestTile->erase(bestTile->begin() + std::ptrdiff_t(best));
        mFlatValid = false;
    }
}

void XStageRegion::JustAppend(const XRect& r)
{
    if (r.left >= r.right || r.top >= r.bottom) return;
    if (mBounds.IsNull()) mBounds = r;
    else mBounds.Union(r);
    Store(r);
}

void XStageRegion::Store(const XRect& r)
{
    const int row = FloorDiv(r.top, kTileSize), column = FloorDiv(r.left, kTileSize);
    Tile& tile = TileAt(row, column);
    tile.rects.push_back(r);
    // Clear leaves the old edges in the tile, so the first area stored afterwards must replace
    // them instead of extending them.
    tile.right = tile.rects.size() == 1 ? r.right : std::max(tile.right, r.right);
    tile.bottom = tile.rects.size() == 1 ? r.bottom : std::max(tile.bottom, r.bottom);
    if (mFirstRow > mLastRow) {
        mFirstRow = mLastRow = row;
        mFirstColumn = mLastColumn = column;
    } else {
        mFirstRow = std::min(mFirstRow, row), mLastRow = std::max(mLastRow, row);
        mFirstColumn = std::min(mFirstColumn, column), mLastColumn = std::max(mLastColumn, column);
    }
    mWidest = std::max(mWidest, r.right - r.left);
    mTallest = std::max(mTallest, r.bottom - r.top);
    mFlatValid = false;
}

void XStageRegion::Clear()
{
    // This has to run before the row and column limits are reset, since ForTiles visits nothing
    // once first is greater than last.
    ForTiles(*this, mFirstRow, mLastRow, mFirstColumn, mLastColumn, [](int, int, Tile& tile) { tile.rects.clear(); });
    mFirstRow = mFirstColumn = 1;
    mLastRow = mLastColumn = 0;
    mWidest = mTallest = 0;
    mBounds = XRect();
    mFlat.clear();
    mFlatValid = true;
}

void XStageRegion::Flatten() const
{
    if (mFlatValid) return;
    mFlat.clear();
    ForTiles(*this, mFirstRow, mLastRow, mFirstColumn, mLastColumn,
             [this](int, int, const Tile& tile) { mFlat.insert(mFlat.end(), tile.rects.begin(), tile.rects.end()); });
    mFlatValid = true;
}

int XStageRegion::GetCount() const
{
    Flatten();
    return int(mFlat.size());
}

const XRect& XStageRegion::GetRect(int i) const
{
    Flatten();
    return mFlat[size_t(i)];
}
