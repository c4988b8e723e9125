/*
 * Tests a map of square ground cells: how a pixel is turned into a cell and what is read there.
 * The lookup cases build one small map whose values encode their own position, so that a wrong row
 * or column shows in the number read. Lookups also depend on the play area in the shell globals,
 * so the fixture saves that rectangle, sets its own before each test and puts the old one back
 * afterwards. The remaining cases cover partial updates, deep copies, damaged or absent scene
 * files and the debug drawing.
 */
#include "Kovi/world/SurfaceMap.h"

#include "Engine/core/XApex.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/files/XPlatGlobals.h"
#include "Support/SprTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Appends v as four bytes, lowest first, so 10 becomes 0A 00 00 00. The cast to unsigned before
// the shift keeps negative sizes well defined: -3 gives FD FF FF FF.
void SurfaceMapPut32(std::string& out, int32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(char(uint32_t(v) >> (8 * i) & 0xFF));
}

// The bytes of a ".srf" file.
std::string SrfBytes(int cellSize, int rows, int columns, const std::vector<uint8_t>& cells,
                     const std::vector<int>& horizon, const std::vector<int>& wall)
{
    // A header of three 32-bit numbers comes first, then one byte per cell, then four bytes for
    // each horizon and wall entry. For 2 rows of 10 columns that is 12 + 20 + 40 + 40 = 112 bytes.
    std::string out;
    SurfaceMapPut32(out, cellSize);
    SurfaceMapPut32(out, rows);
    SurfaceMapPut32(out, columns);
    out.append(cells.begin(), cells.end());
    for (int h : horizon) SurfaceMapPut32(out, h);
    for (int w : wall) SurfaceMapPut32(out, w);
    return out;
}

// Two rows of ten 10-pixel cells: row 0 holds kinds 0 to 9, row 1 kinds 10 to 19. Horizon 300 + 10 x column,
// wall 50 + column.
std::vector<uint8_t> TwoRowCells()
{
    std::vector<uint8_t> cells(20);
    for (int i = 0; i < 20; ++i) cells[i] = uint8_t(i);
    return cells;
}
std::vector<int> Horizon()
{
    std::vector<int> h(10);
    for (int c = 0; c < 10; ++c) h[c] = 300 + 10 * c;
    return h;
}
std::vector<int> Wall()
{
    std::vector<int> w(10);
    for (int c = 0; c < 10; ++c) w[c] = 50 + c;
    return w;
}

class SurfaceMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Notes whether the globals were missing, so that TearDown deletes them only if this
        // fixture created them.
        m_ownGlobals = !Get_ShlGlobals();
        if (m_ownGlobals) NewGlobals();
        m_savedPlay = Get_ShlGlobals()->mShlRect;
        SetPlay(XRect(0, 0, 100, 20));
    }
    void TearDown() override
    {
        // Goes before the deletion, because the rectangle lives inside the globals.
        Get_ShlGlobals()->mShlRect = m_savedPlay;
        if (m_ownGlobals) DeleteGlobals();
    }
    static void SetPlay(const XRect& r) { Get_ShlGlobals()->mShlRect = r; }

    SurfaceMap TwoRows() const
    {
        // These arrays die when the function returns, so the returned map is usable only because
        // it holds copies of them.
        const std::vector<uint8_t> cells = TwoRowCells();
        const std::vector<int> h = Horizon(), w = Wall();
        return SurfaceMap(2, 10, 10, cells.data(), h.data(), w.data());
    }

private:
    bool m_ownGlobals = false;
    XRect m_savedPlay;
};

} // namespace

TEST_F(SurfaceMapTest, BounceDependsOnTheGroundKindUnderThePoint)
{
    struct Case {
        XPoint p;
        double expected; // at speed 100
    };
    // Column is x / 10 and row is y / 10 once the point is held inside the play area, whose right
    // and bottom edges are exclusive. {25, 9} is still row 0, {30, 0} is the first pixel of column
    // 3, and {85, 40} becomes y 19, so row 1, column 8, kind 18.
    const Case cases[] = {
        {{5, 5}, 0.0},     // kind 0
        {{15, 5}, 0.5},    // kind 1
        {{25, 9}, 0.5},    // kind 2
        {{30, 0}, 1.0},    // kind 3
        {{45, 5}, 0.0},    // kind 4
        {{55, 5}, 0.5},    // kind 5
        {{65, 5}, 0.0},    // kind 6
        {{75, 5}, 0.0},    // kind 7
        {{85, 5}, 1.0},    // kind 8
        {{95, 5}, 0.0},    // kind 9
        {{5, 10}, 0.0},    // kind 10
        {{150, 5}, 0.0},   // right of the play area: the last column, kind 9
        {{100, 5}, 0.0},   // on the right edge: stepped back into the last column
        {{85, 40}, 0.0},   // below: the last row, kind 18
        {{-30, -30}, 0.0}, // above and left: kind 0
    };
    const SurfaceMap map = TwoRows();
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(map.GetBounceyAt(c.p, 100.0), c.expected) << c.p.x << "," << c.p.y;
    EXPECT_EQ(map.GetSurfaceAt({100, 20}), 19);
    EXPECT_EQ(map.GetSurfaceAt({-5, 19}), 10);
    EXPECT_EQ(map.GetHorizonAt({35, 0}), 330);
    EXPECT_EQ(map.GetTheWallAt({1000, 0}), 59);
}

TEST_F(SurfaceMapTest, LookupsStayInsideAMapSmallerThanThePlayArea)
{
    // The play area runs far beyond the map's 100 x 20 pixels: lookups read the last row and column.
    SetPlay(XRect(0, 0, 1024, 768));
    // Holding a point inside the play area is not enough here: x 1023 would give column 102 and y
    // 767 row 76, so the indices must also stop at 9 and 1.
    const SurfaceMap map = TwoRows();
    EXPECT_EQ(map.GetSurfaceAt({1023, 767}), 19);
    EXPECT_DOUBLE_EQ(map.GetBounceyAt({500, 700}, 100.0), 0.0);
    EXPECT_EQ(map.GetLowestHorizonAt(500, 900), 390);
    EXPECT_EQ(map.GetLowestHorizonAt(50, 900), 390);
    EXPECT_EQ(map.GetHorizonAt({2000, 5}), 390);

    // An empty map answers without cells.
    const SurfaceMap empty;
    EXPECT_DOUBLE_EQ(empty.GetBounceyAt({5, 5}, 100.0), 0.0);
    EXPECT_EQ(empty.GetLowestHorizonAt(0, 50), -1);
    EXPECT_EQ(empty.GetSurfaceAt({5, 5}), 0);
}

TEST_F(SurfaceMapTest, LowestHorizonIsTheLargestOverTheColumnsBetween)
{
    struct Case {
        int x1, x2, expected;
    };
    // y grows downwards, so the lowest horizon on screen is the largest number. The order test
    // works on columns, not pixels: 58 to 25 is column 5 to 2 and gives -1, but 19 to 10 stays
    // within column 1 and gives 310.
    const Case cases[] = {
        {0, 9, 300},     // one column
        {0, 10, 310},    // two
        {25, 58, 350},   // columns 2 to 5
        {58, 25, -1},    // first column after the last
        {19, 10, 310},   // the same column both ways
        {-50, 5, 300},   // left of the play area
        {90, 5000, 390}, // right of it: stops at the last pixel
    };
    SurfaceMap map = TwoRows();
    for (const Case& c : cases) EXPECT_EQ(map.GetLowestHorizonAt(c.x1, c.x2), c.expected) << c.x1 << ".." << c.x2;
    // The largest value wins wherever it stands.
    std::vector<int> h(10, 100);
    h[3] = 120;
    map.SetSurfaceMap(0, 0, 0, nullptr, h.data(), nullptr);
    EXPECT_EQ(map.GetLowestHorizonAt(0, 99), 120);
    EXPECT_EQ(map.GetLowestHorizonAt(40, 99), 100);
}

TEST_F(SurfaceMapTest, SetSurfaceMapKeepsWhatItIsNotGiven)
{
    SurfaceMap map = TwoRows();
    EXPECT_EQ(map.ComputeSmoothHorizon(), 345); // (300 + ... + 390) / 10
    EXPECT_EQ(map.GetSmoothHorizon(), 345);

    map.SetSurfaceMap(0, -3, -1, nullptr, nullptr, nullptr);
    EXPECT_EQ(map.GetRows(), 2);
    EXPECT_EQ(map.GetColumns(), 10);
    EXPECT_EQ(map.GetCellSize(), 10);
    EXPECT_EQ(map.GetSurfaceAt({15, 15}), 11);
    EXPECT_EQ(map.GetSmoothHorizon(), 345);

    // A new wall row leaves the horizon and its smooth value alone; a new horizon restarts the smooth value.
    const std::vector<int> wall(10, 7);
    map.SetSurfaceMap(0, 0, 0, nullptr, nullptr, wall.data());
    EXPECT_EQ(map.GetTheWallAt({0, 0}), 7);
    EXPECT_EQ(map.GetSmoothHorizon(), 345);
    std::vector<int> h(10, 1);
    h[0] = 10;
    map.SetSurfaceMap(0, 0, 0, nullptr, h.data(), nullptr);
    // -1 marks a smooth horizon that has not been computed for the present row;
    // ComputeSmoothHorizon has to run again before the getter is of use.
    EXPECT_EQ(map.GetSmoothHorizon(), -1);
    EXPECT_EQ(map.ComputeSmoothHorizon(), 1); // 19 / 10

    // Sizes above the caps are refused like those below 1.
    map.SetSurfaceMap(SurfaceMap::kMaxCellsPerSide + 1, 0, SurfaceMap::kMaxCellSize + 1, nullptr, nullptr, nullptr);
    EXPECT_EQ(map.GetRows(), 2);
    EXPECT_EQ(map.GetCellSize(), 10);

    // Larger sizes with the old arrays: the arrays grow with zeros, so the new cells can be read.
    map.SetSurfaceMap(4, 12, 0, nullptr, nullptr, nullptr);
    // The play area has to grow with the map. With the old 100 x 20 rectangle, (119, 39) would be
    // pulled back to column 9, row 1 and the new cells would not be read.
    SetPlay(XRect(0, 0, 120, 40));
    EXPECT_EQ(map.GetSurfaceAt({119, 39}), 0);
    EXPECT_EQ(map.GetHorizonAt({119, 0}), 0);
    EXPECT_EQ(map.GetTheWallAt({119, 0}), 0);
    EXPECT_EQ(map.GetSurfaceAt({5, 0}), 0);
    EXPECT_EQ(map.GetSurfaceAt({15, 0}), 1);
}

TEST_F(SurfaceMapTest, MissingArraysStartAsZerosAndCopiesAreDeep)
{
    const std::vector<uint8_t> cells = TwoRowCells();
    const SurfaceMap bare(2, 10, 10, cells.data(), nullptr, nullptr);
    EXPECT_EQ(bare.GetHorizonAt({95, 0}), 0);
    EXPECT_EQ(bare.GetTheWallAt({95, 0}), 0);
    EXPECT_EQ(bare.GetSurfaceAt({95, 15}), 19);

    SurfaceMap original = TwoRows();
    original.ComputeSmoothHorizon();
    SurfaceMap copy(original);
    // The copy takes the arrays but not the computed smooth horizon, even though the original has
    // 345 by now.
    EXPECT_EQ(copy.GetSmoothHorizon(), -1);
    EXPECT_NE(copy.GetCells(), original.GetCells());
    const std::vector<uint8_t> flat(20, 3);
    original.SetSurfaceMap(0, 0, 0, flat.data(), nullptr, nullptr);
    EXPECT_EQ(copy.GetSurfaceAt({5, 5}), 0);
    EXPECT_EQ(original.GetSurfaceAt({5, 5}), 3);
}

TEST_F(SurfaceMapTest, DamagedFilesAreErrorNineAndLeaveTheMapEmpty)
{
    const std::string good = SrfBytes(10, 2, 10, TwoRowCells(), Horizon(), Wall());
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Overwrites the 12 header bytes and keeps the 100 bytes behind them, so the header alone is
    // wrong.
    auto withHeader = [&](int cellSize, int rows, int columns) {
        std::string bytes = good;
        std::string head;
        SurfaceMapPut32(head, cellSize);
        SurfaceMapPut32(head, rows);
        SurfaceMapPut32(head, columns);
        bytes.replace(0, 12, head);
        return bytes;
    };
    // A good file must be exactly as long as its header implies. 3 rows need 122 bytes and 9
    // columns 102, against the 112 present. 0x10000 x 0x10000 is 2^32, which wraps to 0 in 32 bits
    // and would look like a map without cells.
    const Case cases[] = {
        {"empty", ""},
        {"header cut short", good.substr(0, 11)},
        {"cell size 0", withHeader(0, 2, 10)},
        {"negative cell size", withHeader(-10, 2, 10)},
        {"cell size above the cap", withHeader(SurfaceMap::kMaxCellSize + 1, 2, 10)},
        {"no rows", withHeader(10, 0, 10)},
        {"no columns", withHeader(10, 2, 0)},
        {"negative rows", withHeader(10, -2, 10)},
        {"rows above the cap", withHeader(10, SurfaceMap::kMaxCellsPerSide + 1, 10)},
        {"sizes whose product overflows", withHeader(10, 0x10000, 0x10000)},
        {"one byte short", good.substr(0, good.size() - 1)},
        {"one byte over", good + '\0'},
        {"wall row missing", good.substr(0, good.size() - 40)},
        {"rows say more than there is", withHeader(10, 3, 10)},
        {"columns say fewer than there is", withHeader(10, 2, 9)},
    };
    for (const Case& c : cases) {
        // Each case starts from a filled map with a computed smooth horizon, so the checks for
        // zeros and -1 prove that the failed read cleared it.
        SurfaceMap map = TwoRows();
        map.ComputeSmoothHorizon();
        try {
            map.ReadSurfaceData(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), "Scene.srf");
            ADD_FAILURE() << c.name << ": accepted";
        } catch (ErrorType e) {
            EXPECT_EQ(e, kErrDataCorruption) << c.name;
            EXPECT_STREQ(XApex::theirErrorParamString1, "Scene.srf") << c.name;
            // The error state is static and would otherwise carry over into the next case.
            XApex::ClearError();
        }
        EXPECT_TRUE(map.IsEmpty()) << c.name;
        EXPECT_EQ(map.GetRows(), 0) << c.name;
        EXPECT_EQ(map.GetColumns(), 0) << c.name;
        EXPECT_EQ(map.GetCellSize(), 0) << c.name;
        EXPECT_EQ(map.GetSmoothHorizon(), -1) << c.name;
        EXPECT_EQ(map.GetLowestHorizonAt(0, 99), -1) << c.name;
    }

    SurfaceMap map;
    map.ReadSurfaceData(reinterpret_cast<const uint8_t*>(good.data()), good.size(), "Scene.srf");
    EXPECT_EQ(map.GetRows(), 2);
    EXPECT_EQ(map.GetColumns(), 10);
    EXPECT_EQ(map.GetCellSize(), 10);
    EXPECT_EQ(map.GetSurfaceAt({35, 15}), 13);
    EXPECT_EQ(map.GetHorizonAt({35, 0}), 330);
    EXPECT_EQ(map.GetTheWallAt({35, 0}), 53);
}

TEST_F(SurfaceMapTest, SceneFilesAreReadThroughTheModuleList)
{
    sprtest::ContentRoot root;
    const std::string good = SrfBytes(10, 2, 10, TwoRowCells(), Horizon(), Wall());
    const std::filesystem::path folder = root / "Art" / "Sprites" / "Area" / "Garden";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "Garden.srf", std::ios::binary) << good;
    std::ofstream(folder / "Broken.srf", std::ios::binary) << good.substr(0, 30);

    const SurfaceMap loaded("\\Art\\Sprites\\Area\\Garden\\Garden.srf", nullptr);
    EXPECT_EQ(loaded.GetColumns(), 10);
    EXPECT_EQ(loaded.GetSurfaceAt({85, 5}), 8);
    EXPECT_EQ(loaded.GetLowestHorizonAt(0, 99), 390);

    // An absent file yields an empty map without a throw, whereas a damaged one throws out of the
    // constructor.
    const SurfaceMap missing("\\Art\\Sprites\\Area\\Garden\\Nowhere.srf", nullptr);
    EXPECT_TRUE(missing.IsEmpty());
    XApex::ClearError();

    EXPECT_THROW(SurfaceMap("\\Art\\Sprites\\Area\\Garden\\Broken.srf", nullptr), ErrorType);
    EXPECT_EQ(XApex::theirError, kErrDataCorruption);
    XApex::ClearError();
}

TEST_F(SurfaceMapTest, TheDebugViewFillsEachCellInItsKindsColour)
{
    XDrawPort port;
    const XRect r(0, 0, 4, 6);
    port.XInitPort(&r, 8, false, true, false);
    // 1 is not among the expected colours, so a pixel the drawing skips fails the comparison.
    std::memset(port.GetBits(), 1, size_t(port.GetByteSize()));
    const std::vector<uint8_t> cells{8, 11, 3, 14, 12, 13};
    const SurfaceMap map(3, 2, 2, cells.data(), nullptr, nullptr);
    map.SeeAllSurfaces(&port);
    // Rows are stored bottom up.
    auto pixel = [&](int x, int y) { return port.GetBits()[(5 - y) * port.GetRowBytes() + x]; };
    // Each entry covers a block of 2 x 2 pixels, laid out like the cells above. Kinds 11 to 14
    // come out as 238 + kind, for example 249 for 11, while 3 stays 3 and 8 becomes 244.
    const int expected[3][2] = {{244, 249}, {3, 252}, {250, 251}};
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(pixel(x, y), expected[y / 2][x / 2]) << x << "," << y;
}
