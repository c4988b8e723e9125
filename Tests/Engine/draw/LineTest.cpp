/*
 * Draws lines, whiskers and curves into small off-screen ports and checks the pixels they leave.
 * The first tests use shapes simple enough to count by hand. The later ones walk the four edges of
 * a thick line with a second, plain implementation and compare the result with the port pixel by
 * pixel, and then with the scan table row by row. Ragged edges and scan rows are read from static
 * tables in Vertex4List, so the scan table must be checked before another shape is calculated.
 */
#include "Engine/draw/XDrawPort.h"
#include "Engine/draw/XTexture.h"
#include "Platform/Random.h"
#include "Platform/Trace.h"
#include "Support/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace rendertest;

namespace {

// Fill, edge and third colour are three different palette indices, so a pixel's colour tells which
// part of the line put it there. Tests set fuzz, texture, shade or kind on the result when they
// need them.
LineRenderBlock Line(XPoint a, XPoint b, int w0, int w1, int mode = -1)
{
    LineRenderBlock l;
    l.start = a;
    l.end = b;
    l.startWidth = w0;
    l.endWidth = w1;
    l.color = 120;
    l.edgeColor = 30;
    l.thirdColor = 60;
    l.mode = mode;
    return l;
}

// The colour is a 24-bit value as PaletteBGR returns it, not a palette index.
int CountColumn(XDrawPort& port, int x, uint32_t colour)
{
    int n = 0;
    for (int y = 0; y < port.GetSize().y; ++y) n += Pixel24(port, x, y) == colour;
    return n;
}

int CountRow(XDrawPort& port, int y, uint32_t colour)
{
    int n = 0;
    for (int x = 0; x < port.GetSize().x; ++x) n += Pixel24(port, x, y) == colour;
    return n;
}

// Counts pixels that are not zero, so it relies on a fresh port reading as zero and on line
// colours that are not black.
int Drawn(XDrawPort& port)
{
    int n = 0;
    for (int y = 0; y < port.GetSize().y; ++y)
        for (int x = 0; x < port.GetSize().x; ++x) n += Pixel24(port, x, y) != 0;
    return n;
}

// PaletteBGR and the drawing need the palette in place, so it is loaded before each test. The scan
// table test further down handles only coordinates and does without this fixture.
class Lines : public ::testing::Test {
protected:
    void SetUp() override { LoadBuiltPalette(); }
};

} // namespace

TEST_F(Lines, ThickLineShapes)
{
    XDrawPort port;
    MakePort(port, 50, 40, 24);
    // Width 1 gives no sideways offset, so both long sides fall on x = 10. Both ends are included:
    // rows 10 to 30 are 21 pixels.
    LineRenderBlock column = Line({10, 10}, {10, 30}, 1, 1);
    port.XDrawLine(&column);
    EXPECT_EQ(CountColumn(port, 10, PaletteBGR(120)), 21);
    EXPECT_EQ(Drawn(port), 21);

    XDrawPort wedge;
    MakePort(wedge, 50, 40, 24);
    // The corners lie (width - 1) / 2 to each side: 2 at the start, giving rows 18 to 22, and 0 at
    // the end, giving row 20 alone.
    LineRenderBlock w = Line({10, 20}, {40, 20}, 5, 1);
    wedge.XDrawLine(&w);
    EXPECT_EQ(CountColumn(wedge, 10, PaletteBGR(120)), 5);
    EXPECT_EQ(CountColumn(wedge, 40, PaletteBGR(120)), 1);
    for (int x = 11; x <= 40; ++x) EXPECT_LE(CountColumn(wedge, x, PaletteBGR(120)), CountColumn(wedge, x - 1, PaletteBGR(120)));

    // Corners past the port are pulled onto its edge: the shape is squeezed, and still drawn.
    XDrawPort edge;
    MakePort(edge, 50, 40, 24);
    edge.SetOrigin(5, 0);
    // The origin is added first, so x runs from -25 to 15. The start is pulled to 0, which leaves
    // columns 0 to 15, or 16 pixels.
    LineRenderBlock off = Line({-30, 10}, {10, 10}, 3, 3);
    edge.XDrawLine(&off);
    EXPECT_EQ(CountColumn(edge, 0, PaletteBGR(120)), 3);
    EXPECT_EQ(CountRow(edge, 10, PaletteBGR(120)), 16);

    // Degenerate lines and unknown kinds or modes draw nothing.
    XDrawPort nothing;
    MakePort(nothing, 20, 20, 24);
    // With width 1 and equal ends all four corners coincide, so there is no shape to fill.
    LineRenderBlock dot = Line({5, 5}, {5, 5}, 1, 1);
    nothing.XDrawLine(&dot);
    LineRenderBlock badMode = Line({2, 2}, {15, 15}, 3, 3, 4);
    nothing.XDrawLine(&badMode);
    LineRenderBlock badKind = Line({2, 2}, {15, 15}, 3, 3);
    badKind.kind = 5;
    nothing.XDrawLine(&badKind);
    EXPECT_EQ(Drawn(nothing), 0);
}

TEST_F(Lines, EdgedSpansAndOutlinedSides)
{
    XDrawPort port;
    MakePort(port, 40, 40, 24);
    // Width 3 vertical: every row is edge, fill, third colour from left to right.
    LineRenderBlock edged = Line({10, 5}, {10, 25}, 3, 3, 0);
    port.XDrawLine(&edged);
    for (int y = 6; y < 25; ++y) {
        EXPECT_EQ(Pixel24(port, 9, y), PaletteBGR(30)) << y;
        EXPECT_EQ(Pixel24(port, 10, y), PaletteBGR(120)) << y;
        EXPECT_EQ(Pixel24(port, 11, y), PaletteBGR(60)) << y;
    }
    // Spans below three pixels are all edge colour.
    LineRenderBlock thin = Line({20, 5}, {20, 25}, 1, 1, 0);
    port.XDrawLine(&thin);
    EXPECT_EQ(CountColumn(port, 20, PaletteBGR(30)), 21);

    XDrawPort sides;
    MakePort(sides, 40, 40, 24);
    // The sides lie two rows from the centre line, at 18 and 22. Both rows are added up for each
    // colour, so the test does not depend on which side gets the edge colour and which the third.
    LineRenderBlock outlined = Line({5, 20}, {30, 20}, 5, 5, 1);
    sides.XDrawLine(&outlined);
    EXPECT_EQ(CountRow(sides, 20, PaletteBGR(120)), 26);
    EXPECT_GT(CountRow(sides, 22, PaletteBGR(30)) + CountRow(sides, 18, PaletteBGR(30)), 20);
    EXPECT_GT(CountRow(sides, 22, PaletteBGR(60)) + CountRow(sides, 18, PaletteBGR(60)), 20);
}

TEST_F(Lines, RaggedEdgesMoveRowsWithoutResizingThemAndStayPut)
{
    LineRenderBlock ragged = Line({20, 5}, {20, 60}, 5, 5);
    ragged.fuzz = 3;
    // The same block is drawn twice to show that the raggedness is repeatable and not rolled anew
    // for each call.
    XDrawPort first, second;
    MakePort(first, 50, 70, 24);
    MakePort(second, 50, 70, 24);
    first.XDrawLine(&ragged);
    second.XDrawLine(&ragged);
    std::set<int> shifts;
    for (int y = 5; y <= 60; ++y) {
        int left = -1;
        for (int x = 0; x < 50; ++x)
            if (Pixel24(first, x, y) != 0) {
                left = x;
                break;
            }
        ASSERT_GE(left, 0);
        EXPECT_EQ(CountRow(first, y, PaletteBGR(120)), 5) << y;
        // Width 5 around x = 20 starts at 18 without jitter, so the difference is the shift of
        // this row.
        shifts.insert(left - 18);
    }
    for (int s : shifts) EXPECT_TRUE(s >= -1 && s <= 2) << s;
    // At least two different shifts are required, otherwise a line with straight edges would pass.
    EXPECT_GT(shifts.size(), 1u);
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 50; ++x) ASSERT_EQ(Pixel24(first, x, y), Pixel24(second, x, y));
    for (int32_t j : Vertex4List::sJitter[3]) EXPECT_TRUE(j >= -1 && j <= 2) << j;
}

TEST_F(Lines, TexturedLinesReadTheirTextureOrSkipWhenItIsTooSmall)
{
    XTexturePicture pic;
    pic.width = pic.height = 8;
    pic.rowBytes = 8;
    // Every texel is 45, so the result does not depend on which part of the texture is read; shade
    // 2 then makes it 47.
    pic.bits.assign(64, 45);
    XTexture texture(pic, "line-texture", 32, 32, false, -1);
    XDrawPort port;
    MakePort(port, 40, 40, 24);
    LineRenderBlock l = Line({5, 10}, {25, 10}, 3, 3);
    l.texture = &texture;
    l.shade = 2;
    port.XDrawLine(&l);
    EXPECT_EQ(CountRow(port, 10, PaletteBGR(47)), 21);

    std::vector<std::string> lines;
    platform::SetTraceSink([&](unsigned, const char* line) { lines.emplace_back(line); });
    XDrawPort skipped;
    MakePort(skipped, 60, 40, 24);
    // Columns 2 to 50 span 49 pixels, more than the 32 of the texture, so the whole line is
    // skipped and a message traced.
    LineRenderBlock longer = Line({2, 10}, {50, 10}, 3, 3);
    longer.texture = &texture;
    skipped.XDrawLine(&longer);
    // The sink holds a reference to the local vector, so it is replaced before the assertions,
    // which could leave the test early.
    platform::SetTraceSink({});
    EXPECT_EQ(Drawn(skipped), 0);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Polygon too big for given texture");
}

TEST_F(Lines, OnePixelDashedAndCurvedLines)
{
    XDrawPort port;
    MakePort(port, 40, 40, 24);
    // One pixel for each column from 2 to 12, both ends included, makes 11.
    port.XDrawLine(XPoint(2, 3), XPoint(12, 8), 120);
    EXPECT_EQ(Drawn(port), 11);
    EXPECT_EQ(Pixel24(port, 2, 3), PaletteBGR(120));
    EXPECT_EQ(Pixel24(port, 12, 8), PaletteBGR(120));
    port.XDrawLine(XPoint(2, 3), XPoint(45, 8), 60);
    EXPECT_EQ(Drawn(port), 11) << "an end outside the port draws nothing";

    XDrawPort dashed;
    MakePort(dashed, 40, 40, 24);
    // The first dash pixel is at x = 1, one step past the start. Dashes are ten pixels long and
    // begin with 245: x 1 to 10 in 245, 11 to 20 in 120, 21 to 30 in 245 again.
    dashed.XDrawLine(XPoint(0, 5), XPoint(29, 5), 120, 0);
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(Pixel24(dashed, 1 + i, 5), PaletteBGR(XDrawPort::TranslateColor((i / 10) % 2 ? 120 : 245))) << i;
    dashed.XDrawLine(XPoint(30, 5), XPoint(60, 30), 120, 0); // leaves the port: clipped pixel by pixel

    XDrawPort curve;
    MakePort(curve, 40, 40, 24);
    curve.XDrawCurveHack(XPoint(5, 5), XPoint(30, 25), 120);
    const int dots = Drawn(curve);
    EXPECT_GT(dots, 5);
    // An unbroken path across 25 columns needs at least 26 pixels, so fewer than 25 proves that
    // the curve has gaps.
    EXPECT_LT(dots, 25);
    EXPECT_EQ(Pixel24(curve, 5, 5), PaletteBGR(120));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            if (Pixel24(curve, x, y) != 0) {
                EXPECT_TRUE(x >= 5 && x <= 30 && y >= 5 && y <= 25) << x << "," << y;
            }
    XDrawPort edge;
    MakePort(edge, 10, 10, 24);
    edge.XDrawCurveHack(XPoint(5, 5), XPoint(40, -30), 120);
}

TEST_F(Lines, WhiskersTwitchEverySixth)
{
    XDrawPort still;
    MakePort(still, 40, 40, 24);
    // Index 1 is not a multiple of six, so this whisker stays straight and covers columns 5 to 35.
    WhiskerRenderBlock w{1, {5, 20}, {35, 20}, 120};
    still.XDrawWhiskerLine(w);
    EXPECT_EQ(CountRow(still, 20, PaletteBGR(120)), 31);

    std::set<int> ends;
    // The twitch varies from call to call, so the row reached at the far end is collected over 40
    // drawings.
    for (int frame = 0; frame < 40; ++frame) {
        XDrawPort twitch;
        MakePort(twitch, 40, 40, 24);
        WhiskerRenderBlock six{12, {5, 20}, {35, 20}, 120};
        twitch.XDrawWhiskerLine(six);
        for (int y = 0; y < 40; ++y)
            if (Pixel24(twitch, 35, y) != 0) ends.insert(y);
    }
    // Sideways by j / 2 pixels here, j from -3 to 2, rounded half away from zero.
    for (int y : ends) EXPECT_TRUE(y >= 19 && y <= 22) << y;
    EXPECT_GT(ends.size(), 1u);

    XDrawPort none;
    MakePort(none, 10, 10, 24);
    none.XDrawWhiskerLine(WhiskerRenderBlock{0, {3, 3}, {3, 3}, 120});
    EXPECT_EQ(Drawn(none), 0);
}

// Each row of the scan table holds the leftmost and rightmost pixel that the renderer's Bresenham walk of the four
// edges (from each corner to the one before it, leaving a row when the error reaches zero) puts on that row, for
// shapes of every slope.
namespace {

// A thick line as worked out pixel by pixel, in a port of w by h with no origin: its four corners set off across
// the line by the widths, pulled onto the port (room left for the ragged edge), every pixel of the four edges walked
// one step at a time for each row's ends, the row's jitter added, then the row filled (mode -1) or edged (mode 0:
// the edge colour at the left end, the third at the right, when the row has three pixels or more).
std::vector<uint32_t> LineWorkedOut(const LineRenderBlock& l, int w, int h)
{
    std::vector<uint32_t> px(size_t(w * h), 0);
    // Twice the length, because each side of the line gets only half of the width.
    const double length2 = 2 * std::hypot(double(l.end.x - l.start.x), double(l.end.y - l.start.y));
    // Halves round away from zero, so an even width on an upright line comes out one pixel wider.
    // For width 6 and 33 rows, 5 * -33 / 66 = -2.5 becomes -3, and the corners lie 7 columns
    // apart, ends included.
    auto across = [&](int width, int along) { return int(std::lround((width - 1) * double(along) / length2)); };
    int ox = 0, oy = 0, ox2 = 0, oy2 = 0;
    // A line without length has no direction to set the corners off from, and dividing by zero
    // must be avoided. The offsets stay 0, so the width has no effect.
    if (length2 > 0) {
        ox = across(l.startWidth, l.start.y - l.end.y), oy = across(l.startWidth, l.end.x - l.start.x);
        ox2 = across(l.endWidth, l.start.y - l.end.y), oy2 = across(l.endWidth, l.end.x - l.start.x);
    }
    // The corners go round the outline, two at the start and then two at the end, so neighbours in
    // the array share an edge. Another order would make the sides cross.
    XPoint c[4] = {{l.start.x + ox, l.start.y + oy}, {l.start.x - ox, l.start.y - oy}, {l.end.x - ox2, l.end.y - oy2},
                   {l.end.x + ox2, l.end.y + oy2}};
    const int f = l.fuzz;
    // Only x leaves room for fuzz, since jitter moves rows sideways. In a port 48 wide, fuzz 5
    // keeps x within 2 to 44 and fuzz 0 within 0 to 47.
    for (XPoint& p : c) p.x = std::clamp(p.x, f / 2, w - f + f / 2 - 1), p.y = std::clamp(p.y, 0, h - 1);
    int minY = h, maxY = -1, minX = w, maxX = -1;
    for (const XPoint& p : c) minY = std::min(minY, p.y), maxY = std::max(maxY, p.y), minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    if (minX == maxX && minY == maxY) return px;
    // The start values lie far outside any port, so the first pixel on a row sets both of its
    // ends.
    std::vector<std::pair<int, int>> ends(size_t(h), {1 << 20, -(1 << 20)});
    for (int i = 0; i < 4; ++i) {
        XPoint a = c[i];
        // The direction matters because ties round differently. From (0,0) to (2,1) the error
        // starts at 0 and the middle pixel is (1,1); walked backwards it is (1,0).
        const XPoint b = c[(i + 3) % 4];
        const int dx = std::abs(b.x - a.x), dy = std::abs(b.y - a.y), sx = b.x >= a.x ? 1 : -1, sy = b.y >= a.y ? 1 : -1;
        const bool xMajor = dx >= dy;
        const int along = xMajor ? dx : dy, side = xMajor ? dy : dx;
        int err = 2 * side - along;
        for (int n = 0; n <= along; ++n) {
            auto& e = ends[size_t(a.y)];
            e.first = std::min(e.first, a.x), e.second = std::max(e.second, a.x);
            if (err >= 0) (xMajor ? a.y += sy : a.x += sx), err -= 2 * along;
            err += 2 * side;
            xMajor ? a.x += sx : a.y += sy;
        }
    }
    const auto& jitter = Vertex4List::sJitter[size_t(f)];
    for (int y = minY; y <= maxY; ++y) {
        // Jitter is counted from the top row of the shape, not of the port.
        const int j = f >= 1 ? jitter[size_t(y - minY)] : 0;
        const int x0 = std::max(ends[size_t(y)].first + j, 0), x1 = std::min(ends[size_t(y)].second + j, w - 1);
        for (int x = x0; x <= x1; ++x) {
            int colour = l.color;
            // The length is taken after clipping to the port, so a row cut below three pixels is
            // all edge colour.
            if (l.mode == 0) colour = x1 - x0 + 1 < 3 || x == x0 ? l.edgeColor : x == x1 ? l.thirdColor : l.color;
            px[size_t(y * w + x)] = PaletteBGR(colour);
        }
    }
    return px;
}

} // namespace

// Lines against their pixels worked out one edge step at a time: thin and thick, tapering, flat, steep and
// diagonal, a point with a width, reaching past each side of the port (their corners pulled onto it), ragged and
// smooth, filled and edged.
TEST_F(Lines, ThickLinesMatchTheirEdgesWalkedPixelByPixel)
{
    constexpr int kW = 48, kH = 40;
    struct Shape {
        XPoint a, b;
        int w0, w1;
    };
    const Shape shapes[] = {
        {{5, 20}, {40, 20}, 1, 1},   {{5, 20}, {40, 22}, 3, 3},   {{24, 3}, {24, 36}, 6, 6},    {{20, 2}, {27, 37}, 9, 4},
        {{4, 4}, {43, 35}, 11, 11},  {{43, 4}, {6, 33}, 2, 14},   {{10, 30}, {38, 12}, 7, 1},   {{20, 20}, {20, 20}, 5, 5},
        {{21, 20}, {22, 20}, 4, 4},  {{-10, 15}, {30, 18}, 8, 8}, {{30, 18}, {70, 25}, 8, 3},   {{15, -12}, {18, 25}, 5, 9},
        {{25, 10}, {22, 60}, 12, 6}, {{-20, -20}, {70, 70}, 10, 10}, {{2, 38}, {45, 1}, 1, 3},  {{12, 8}, {13, 31}, 15, 15},
    };
    for (const Shape& shape : shapes)
        for (int fuzz : {0, 2, 5})
            for (int mode : {-1, 0}) {
                SCOPED_TRACE(testing::Message() << shape.a.x << "," << shape.a.y << " to " << shape.b.x << "," << shape.b.y
                                                << " widths " << shape.w0 << "/" << shape.w1 << " fuzz " << fuzz << " mode " << mode);
                XDrawPort port;
                MakePort(port, kW, kH, 24);
                LineRenderBlock l = Line(shape.a, shape.b, shape.w0, shape.w1, mode);
                l.fuzz = fuzz;
                port.XDrawLine(&l);
                const std::vector<uint32_t> want = LineWorkedOut(l, kW, kH);
                // Guards against two blank pictures agreeing. Only the shape with equal ends may
                // be blank.
                if (shape.a != shape.b) {
                    EXPECT_GT(std::count_if(want.begin(), want.end(), [](uint32_t p) { return p != 0; }), 0);
                }
                for (int y = 0; y < kH; ++y)
                    for (int x = 0; x < kW; ++x) ASSERT_EQ(Pixel24(port, x, y), want[size_t(y * kW + x)]) << "at " << x << "," << y;
            }
}

TEST(LineScanTable, RowsHoldTheEndsOfEveryEdgePixelOnThem)
{
    // A fixed seed gives the same shapes on each run, so a failing shape number can be reproduced.
    platform::Random random(93);
    for (int shape = 0; shape < 3000; ++shape) {
        Vertex4List v;
        // The corners come in any order and the outline may cross itself; only the outermost
        // pixels of each row count.
        for (XPoint& p : v.corners) p = XPoint(int(random.Next() % 61), int(random.Next() % 61));
        if (shape % 3 == 0) v.corners[1].y = v.corners[0].y; // flat and steep edges as well
        if (shape % 5 == 0) v.corners[3].x = v.corners[2].x;
        v.fuzz = 0;
        if (!v.CalcBounds()) continue;
        // Afterwards the corner rows must run from 0 to height - 1, because the walk below uses
        // them directly as indices into the wanted rows.
        v.Normalize();
        v.CalcOffsetTable();

        std::vector<std::pair<int, int>> want(size_t(v.height), {32767, -32768});
        auto plot = [&](int x, int y) {
            auto& row = want[size_t(y)];
            row.first = std::min(row.first, x), row.second = std::max(row.second, x);
        };
        for (int i = 0; i < 4; ++i) {
            const XPoint a = v.corners[i], b = v.corners[(i + 3) % 4];
            const int dx = std::abs(b.x - a.x), dy = std::abs(b.y - a.y);
            const int sx = b.x >= a.x ? 1 : -1, sy = b.y >= a.y ? 1 : -1;
            int x = a.x, y = a.y;
            const bool xMajor = dx >= dy;
            const int steps = xMajor ? dx : dy, along = xMajor ? dx : dy, across = xMajor ? dy : dx;
            int err = 2 * across - along;
            for (int n = 0; n <= steps; ++n) {
                plot(x, y);
                // The step to the side comes before the step along, and the error is tested before
                // it is raised. Changing either order moves the pixels where an edge changes row.
                if (err >= 0) (xMajor ? y += sy : x += sx), err -= 2 * along;
                err += 2 * across;
                xMajor ? x += sx : y += sy;
            }
        }
        // The table is static and shared between shapes, so the row count is checked before its
        // rows are read.
        ASSERT_EQ(Vertex4List::sScanRows, v.height);
        for (int y = 0; y < v.height; ++y) {
            ASSERT_EQ(Vertex4List::sScanTable[size_t(y)].minX, want[size_t(y)].first) << shape << " row " << y;
            ASSERT_EQ(Vertex4List::sScanTable[size_t(y)].maxX, want[size_t(y)].second) << shape << " row " << y;
        }
    }
}
