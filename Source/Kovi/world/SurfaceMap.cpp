/*
 * Holds a grid of ground kinds with one horizon and one wall value per column, and looks up points
 * in it. Maps filled from arrays and maps read from file bytes both end in SetSurfaceMap, which
 * keeps the three arrays as long as the sizes require. Point lookups go through FindCell, whose
 * row and column lie inside the grid, so the cell index row * mColumns + column needs no further
 * check. The smooth horizon is separate: a new horizon row resets it to -1, and it stays there
 * until ComputeSmoothHorizon runs.
 */
#include "Kovi/world/SurfaceMap.h"

#include "Engine/core/XApex.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/files/XMemory.h"
#include "Engine/files/XPlatGlobals.h"

#include <algorithm>
#include <cstring>

namespace {

int32_t Read32(const uint8_t* p)
{
    // Built byte by byte, so p needs no alignment and the machine's byte order does not matter: 2C
    // 01 00 00 gives 300.
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// Bounce per unit of speed, by ground kind.
double BounceFactor(int kind)
{
    // At speed 200, kind 2 answers 1.0 and kind 8 answers 2.0 in GetBounceyAt; a kind not listed
    // gives no bounce.
    switch (kind) {
    case 1:
    case 2:
    case 5: return 0.005;
    case 3:
    case 8: return 0.01;
    default: return 0.0;
    }
}

// The debug colour of a ground kind: its own palette index, except where that would be hard to see.
int DebugColour(int kind)
{
    switch (kind) {
    case 8: return 244;
    case 11: return 249;
    case 12: return 250;
    case 13: return 251;
    case 14: return 252;
    default: return kind;
    }
}

// Copies n values, or zeros when there is no source.
template <class T>
void CopyOrZero(tlvector<T>& to, const T* from, int n)
{
    to.Clear();
    to.SetSize(n);
    if (from && n > 0) std::memcpy(to.GetData(), from, size_t(n) * sizeof(T));
}

} // namespace

SurfaceMap::SurfaceMap() = default;

SurfaceMap::SurfaceMap(int rows, int columns, int cellSize, const unsigned char* cells, const int* horizon,
                       const int* wall)
{
    // Null arrays arrive as zeros: SetSurfaceMap replaces only what it is given, and here nothing is there yet.
    SetSurfaceMap(rows, columns, cellSize, nullptr, nullptr, nullptr);
    // Zeros lie outside the accepted ranges, so the sizes set by the call above stand and only the
    // arrays are taken over.
    SetSurfaceMap(0, 0, 0, cells, horizon, wall);
}

SurfaceMap::SurfaceMap(const char* name, const XLibraryList* list)
{
    XMemory block(list);
    if (block.XLoadFromFile(name, "rb", 0, false) != kErrNone) return;
    const auto* bytes = static_cast<const uint8_t*>(block.XLock());
    // A failed lock or an empty block becomes size 0, which ReadSurfaceData rejects as damaged.
    const size_t size = bytes && block.size > 0 ? size_t(block.size) : 0;
    try {
        ReadSurfaceData(bytes, size, name);
    } catch (...) {
        // Damaged data raises out of ReadSurfaceData, so the lock is released here before the
        // error travels on.
        block.XUnlock();
        throw;
    }
    block.XUnlock();
}

// The smooth horizon is not in this list, so the copy starts at -1.
SurfaceMap::SurfaceMap(const SurfaceMap& other)
    : mCells(other.mCells), mRows(other.mRows), mColumns(other.mColumns), mCellSize(other.mCellSize),
      mHorizon(other.mHorizon), mWall(other.mWall)
{
}

SurfaceMap::~SurfaceMap() = default;

void SurfaceMap::SetSurfaceMap(int rows, int columns, int cellSize, const unsigned char* cells, const int* horizon,
                               const int* wall)
{
    if (rows >= 1 && rows <= kMaxCellsPerSide) mRows = rows;
    if (columns >= 1 && columns <= kMaxCellsPerSide) mColumns = columns;
    if (cellSize >= 1 && cellSize <= kMaxCellSize) mCellSize = cellSize;
    // Both factors are at most 4096, so the product fits an int. The given arrays must cover the
    // sizes now in force, including one kept by passing 0.
    const int cellCount = mRows * mColumns;
    if (cells) CopyOrZero(mCells, cells, cellCount);
    if (horizon) {
        CopyOrZero(mHorizon, horizon, mColumns);
        mSmoothHorizon = -1;
    }
    if (wall) CopyOrZero(mWall, wall, mColumns);
    // Arrays kept from before must still cover the sizes.
    mCells.SetSize(cellCount);
    mHorizon.SetSize(mColumns);
    mWall.SetSize(mColumns);
}

void SurfaceMap::Clear()
{
    mSmoothHorizon = -1;
    mCells.Free();
    mRows = mColumns = mCellSize = 0;
    mHorizon.Free();
    mWall.Free();
}

void SurfaceMap::ReadSurfaceData(const uint8_t* data, size_t size, const char* name)
{
    // Emptied first, so every error raised below leaves an empty map.
    Clear();
    if (!data || size < 12) KoviRaiseText(kErrDataCorruption, name);
    const int32_t cellSize = Read32(data);
    const int32_t rows = Read32(data + 4);
    const int32_t columns = Read32(data + 8);
    if (cellSize < 1 || cellSize > kMaxCellSize || rows < 1 || rows > kMaxCellsPerSide || columns < 1 ||
        columns > kMaxCellsPerSide)
        KoviRaiseText(kErrDataCorruption, name);
    const size_t cellCount = size_t(rows) * size_t(columns);
    // The length must match exactly: 10 rows of 20 columns need 12 + 200 + 160 = 372 bytes. This
    // also keeps the reads below inside the data.
    if (size != 12 + cellCount + 8 * size_t(columns)) KoviRaiseText(kErrDataCorruption, name);

    tlvector<int32_t> horizon, wall;
    horizon.SetSize(columns);
    wall.SetSize(columns);
    const uint8_t* rowsAt = data + 12 + cellCount;
    for (int c = 0; c < columns; ++c) {
        horizon[c] = Read32(rowsAt + 4 * c);
        wall[c] = Read32(rowsAt + 4 * (columns + c));
    }
    SetSurfaceMap(rows, columns, cellSize, data + 12, horizon.GetData(), wall.GetData());
}

int SurfaceMap::ComputeSmoothHorizon()
{
    if (mColumns < 1 || mHorizon.GetCount() < mColumns) return mSmoothHorizon = -1;
    int64_t sum = 0;
    // Summed in 64 bits so that large values cannot overflow; the division drops the fraction, so
    // 100, 101 and 103 give 101.
    for (int c = 0; c < mColumns; ++c) sum += mHorizon[c];
    return mSmoothHorizon = int32_t(sum / mColumns);
}

namespace {

// The shell's play area; before there is a shell, the map's own extent.
XRect PlayRect(int rows, int columns, int cellSize)
{
    if (const CShlGlobals* shell = Get_ShlGlobals()) return shell->mShlRect;
    return XRect(0, 0, columns * cellSize, rows * cellSize);
}

} // namespace

bool SurfaceMap::FindCell(const XPoint& p, int& row, int& column) const
{
    if (IsEmpty()) return false;
    const XRect play = PlayRect(mRows, mColumns, mCellSize);
    // std::clamp needs its low bound first, so the edges are sorted in case the rectangle is
    // turned round.
    int x = std::clamp(p.x, std::min(play.left, play.right), std::max(play.left, play.right));
    int y = std::clamp(p.y, std::min(play.top, play.bottom), std::max(play.top, play.bottom));
    // The right edge belongs to the next column: with cells of 32 and an edge at 640, x = 640
    // becomes 639 and lands in column 19, not 20.
    if (x == play.right) --x;
    if (y == play.bottom) --y;
    // The play area can be larger than the grid, so the result is clamped once more.
    row = std::clamp(y / mCellSize, 0, mRows - 1);
    column = std::clamp(x / mCellSize, 0, mColumns - 1);
    return true;
}

int SurfaceMap::ColumnOf(int x) const
{
    const XRect play = PlayRect(mRows, mColumns, mCellSize);
    x = std::max(x, play.left);
    x = std::min(x, play.right - 1);
    // Divides by mCellSize, so the map must not be empty. The column may still lie past the grid;
    // GetLowestHorizonAt clamps it.
    return x / mCellSize;
}

double SurfaceMap::GetBounceyAt(const XPoint& p, double speed) const
{
    int row, column;
    if (!FindCell(p, row, column)) return 0.0;
    return speed * BounceFactor(mCells[row * mColumns + column]);
}

int SurfaceMap::GetLowestHorizonAt(int x1, int x2) const
{
    if (IsEmpty()) return -1;
    int first = ColumnOf(x1);
    int last = ColumnOf(x2);
    // Compared before clamping to the grid: columns 25 and 22 on a map of 20 answer -1, though
    // both would clamp to 19.
    if (first > last) return -1;
    first = std::clamp(first, 0, mColumns - 1);
    last = std::clamp(last, 0, mColumns - 1);
    int lowest = -1;
    for (int c = first; c <= last; ++c) lowest = std::max(lowest, int(mHorizon[c]));
    return lowest;
}

int SurfaceMap::GetSurfaceAt(const XPoint& p) const
{
    int row, column;
    return FindCell(p, row, column) ? mCells[row * mColumns + column] : 0;
}

int SurfaceMap::GetHorizonAt(const XPoint& p) const
{
    int row, column;
    return FindCell(p, row, column) ? mHorizon[column] : 0;
}

int SurfaceMap::GetTheWallAt(const XPoint& p) const
{
    int row, column;
    return FindCell(p, row, column) ? mWall[column] : 0;
}

void SurfaceMap::SeeAllSurfaces(XDrawPort* port) const
{
    if (!port || IsEmpty()) return;
    for (int r = 0; r < mRows; ++r) {
        for (int c = 0; c < mColumns; ++c) {
            const XRect cell(c * mCellSize, r * mCellSize, (c + 1) * mCellSize, (r + 1) * mCellSize);
            port->XFillRect(cell, DebugColour(mCells[r * mColumns + c]));
        }
    }
}
