// The stage's areas to redraw. As in one XRegion an area inside another is dropped and overlapping areas are
// merged, so no pixel is drawn twice; but an area that does not overlap merges only with a close neighbour of its
// own screen tile, so small areas scattered over the screen (falling rain, say) stay small copies instead of
// merging into a few large ones.
#pragma once
#include "Platform/XGeometry.h"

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
