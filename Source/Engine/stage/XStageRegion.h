// The stage's areas to redraw. As in one XRegion an area inside another is dropped and overlapping areas are
// merged, so no pixel is drawn twice; but an area that does not overlap merges only with a close neighbour of its
// own screen tile, so small areas scattered over the screen (falling rain, say) stay small copies instead of
// merging into a few large ones.
#pragma once
#include "Platform/XGeometry.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

class XStageRegion {
public:
    // Areas are kept by the tile of their top left corner.
    static constexpr int kTileSize = 128;
    // The pixels a merge with a neighbour that does not overlap may add.
    static constexpr int64_t kMergeThreshold = 256;

    // Adds r by the merge rule; an empty r changes nothing.
    void RealAppend(const XRect& r);
    // Adds r as it is.
    void JustAppend(const XRect& r);
    // The tiles keep their storage.
    void Clear();

    int GetCount() const;
    const XRect& GetRect(int i) const;
    // Calls f(area) for each stored area that overlaps r, in the order GetRect gives them, until f returns false.
    // The region must not change meanwhile.
    template <class F>
    void ForEachOverlapping(const XRect& r, F&& f) const;
    // Union of everything appended since the last clear; the zero rectangle when nothing was.
    const XRect& GetBounds() const { return mBounds; }

private:
    // Tiles of the grid that covers the stage and its margins well beyond the screen; farther ones go by key.
    static constexpr int kGridFirst = -8;
    static constexpr int kGridSide = 32;

    struct Tile {
        std::vector<XRect> rects;
        // The farthest right and bottom edge stored here since the last clear: a tile that ends before an area
        // holds nothing it overlaps.
        int right = 0, bottom = 0;
    };

    static bool InGrid(int row, int column);
    static int64_t TileKey(int row, int column)
    {
        return (int64_t(row) << 32) + (int64_t(column) + (int64_t(1) << 31));
    }
    static int FloorDiv(int a, int b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
    void Store(const XRect& r);
    void Flatten() const;
    Tile& TileAt(int row, int column);
    // Calls f(row, column, tile) for each tile kept in rows r0..r1 and columns c0..c1, by row then column.
    template <class Self, class F>
    static void ForTiles(Self& self, int r0, int r1, int c0, int c1, F&& f);

    std::vector<Tile> mGrid = std::vector<Tile>(kGridSide * kGridSide);
    std::map<int64_t, Tile> mFar;
    // The rows and columns of the tiles that hold an area (first > last when none does).
    int mFirstRow = 1, mLastRow = 0, mFirstColumn = 1, mLastColumn = 0;
    // The largest width and height stored: how far to the left and above an area that reaches r may start.
    int mWidest = 0, mTallest = 0;
    XRect mBounds;
    mutable std::vector<XRect> mFlat;
    mutable bool mFlatValid = true;
};

template <class Self, class F>
inline void XStageRegion::ForTiles(Self& self, int r0, int r1, int c0, int c1, F&& f)
{
    r0 = std::max(r0, self.mFirstRow), r1 = std::min(r1, self.mLastRow);
    c0 = std::max(c0, self.mFirstColumn), c1 = std::min(c1, self.mLastColumn);
    if (r0 > r1 || c0 > c1) return;
    // Tiles off the grid, rows ya..yb: walked in key order, so a far-flung area costs no empty rows.
    auto far = [&](int ya, int yb, int from, int to) {
        if (self.mFar.empty() || ya > yb || from > to) return;
        const auto end = self.mFar.upper_bound(TileKey(yb, to));
        for (auto it = self.mFar.lower_bound(TileKey(ya, from)); it != end; ++it) {
            const int column = int((it->first & 0xFFFFFFFF) - (int64_t(1) << 31));
            if (column >= from && column <= to && !it->second.rects.empty())
                f(int(it->first >> 32), column, it->second);
        }
    };
    constexpr int gridEnd = kGridFirst + kGridSide;
    far(r0, std::min(r1, kGridFirst - 1), c0, c1);
    for (int y = std::max(r0, kGridFirst), lastRow = std::min(r1, gridEnd - 1); y <= lastRow; ++y) {
        far(y, y, c0, std::min(c1, kGridFirst - 1));
        auto* row = &self.mGrid[size_t((y - kGridFirst) * kGridSide)];
        for (int x = std::max(c0, kGridFirst), last = std::min(c1, gridEnd - 1); x <= last; ++x) {
            auto& tile = row[x - kGridFirst];
            if (!tile.rects.empty()) f(y, x, tile);
        }
        far(y, y, std::max(c0, gridEnd), c1);
    }
    far(std::max(r0, gridEnd), r1, c0, c1);
}

template <class F>
void XStageRegion::ForEachOverlapping(const XRect& r, F&& f) const
{
    if (r.IsEmpty()) return;
    bool more = true;
    ForTiles(*this, FloorDiv(r.top - mTallest, kTileSize), FloorDiv(r.bottom - 1, kTileSize),
             FloorDiv(r.left - mWidest, kTileSize), FloorDiv(r.right - 1, kTileSize), [&](int, int, const Tile& t) {
                 if (!more || t.right <= r.left || t.bottom <= r.top) return;
                 for (const XRect& e : t.rects)
                     if (more && r.Intersects(e)) more = f(e);
             });
}
