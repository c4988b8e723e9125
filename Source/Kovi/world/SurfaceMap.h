// A scene's grid of ground kinds with a horizon and a wall line per column: physics asks how bouncy the ground
// is at a point, pets ask where the ground line lies. Scenes keep it in a ".srf" file of little-endian values:
// cell size, rows, columns (32-bit each), the cells (one byte each, row by row), the horizon row and the wall row
// (32-bit per column).
// Add-on modules build on these classes: keep the virtual operations in their order.
#pragma once
#include "Engine/core/XStruct.h"
#include "Platform/XGeometry.h"

#include <cstddef>
#include <cstdint>

class XDrawPort;
class XLibraryList;

class SurfaceMap {
public:
    // Above these a size is refused: no scene needs more, and the file's length stays within 32 bits.
    static constexpr int kMaxCellsPerSide = 4096;
    static constexpr int kMaxCellSize = 4096;

    // An empty map: no cells, smooth horizon -1.
    SurfaceMap();
    // Any null array is taken as all zeros of the right size.
    SurfaceMap(int rows, int columns, int cellSize, const unsigned char* cells, const int* horizon,
               const int* wall);
    // Reads the ".srf" file through the module list (a loose file or a module resource). A file that cannot be
    // opened leaves the map empty; a damaged one raises error 9 (see ReadSurfaceData).
    SurfaceMap(const char* name, const XLibraryList* list);
    // A deep copy; the smooth horizon is computed again when asked.
    SurfaceMap(const SurfaceMap& other);
    SurfaceMap& operator=(const SurfaceMap&) = delete;
    virtual ~SurfaceMap();

    // Each size from 1 to its cap replaces the old one, others keep it; each array given replaces the old one by
    // a copy of the new sizes, a new horizon row also restarting the smooth horizon. An array that was kept and
    // no longer fits the sizes is cut or filled with zeros, so that every lookup stays inside it.
    virtual void SetSurfaceMap(int rows, int columns, int cellSize, const unsigned char* cells, const int* horizon,
                               const int* wall);
    // speed times the bounciness of the ground kind of the cell under p (clamped into the play area and the map).
    virtual double GetBounceyAt(const XPoint& p, double speed) const;

    // Replaces the map with the contents of a ".srf" file's bytes. Unless the cell size, rows and columns are
    // each from 1 to their cap and the length is exactly 12 + rows x columns + 8 x columns, the map is left
    // empty and error 9 is raised with `name` as the detail.
    void ReadSurfaceData(const uint8_t* data, size_t size, const char* name);
    // Back to the empty map.
    void Clear();

    // The sum of the horizon row over the number of columns (-1 without columns); kept as the smooth horizon.
    int ComputeSmoothHorizon();
    int GetSmoothHorizon() const { return mSmoothHorizon; }
    // The largest horizon (the lowest ground line on screen) over the columns from x1 to x2, both clamped into
    // the play area and the map; -1 when x1's column lies after x2's or the map is empty.
    int GetLowestHorizonAt(int x1, int x2) const;

    // Cell lookups of a point, clamped like GetBounceyAt; 0 on an empty map.
    int GetSurfaceAt(const XPoint& p) const;
    int GetHorizonAt(const XPoint& p) const;
    int GetTheWallAt(const XPoint& p) const;

    // Fills every cell on the port in its kind's debug colour.
    void SeeAllSurfaces(XDrawPort* port) const;

    bool IsEmpty() const { return mRows < 1 || mColumns < 1 || mCellSize < 1; }
    int GetRows() const { return mRows; }
    int GetColumns() const { return mColumns; }
    int GetCellSize() const { return mCellSize; }
    const uint8_t* GetCells() const { return mCells.GetData(); }
    const int32_t* GetHorizon() const { return mHorizon.GetData(); }
    const int32_t* GetWallRow() const { return mWall.GetData(); }

private:
    // The cell under p, clamped into the play area (right and bottom stepped back by one) and into the map.
    // False on an empty map.
    bool FindCell(const XPoint& p, int& row, int& column) const;
    // The column of x, clamped into the play area and the map.
    int ColumnOf(int x) const;

    int32_t mSmoothHorizon = -1;
    tlvector<uint8_t> mCells;
    int32_t mRows = 0;
    int32_t mColumns = 0;
    int32_t mCellSize = 0;
    tlvector<int32_t> mHorizon;
    tlvector<int32_t> mWall;
};
