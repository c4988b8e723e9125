/*
 * Draws discs through XFillCircleEx into small 24-bit ports and compares the pixels with the row
 * tables, with counts worked out by hand, or with a second drawing. The tables give the width and
 * left offset of each row for each diameter, and one test checks them directly before others rely
 * on them. A block's mode selects plain, outlined, embossed, chord-cut or specular drawing, and it
 * may also name a clip disc or a texture. The fixture loads the palette before each test, because
 * expected colours are given as palette indexes. Undrawn pixels read as 0, which several tests use
 * to find what was drawn.
 */
#include "Engine/draw/XDrawPort.h"
#include "Engine/draw/XTexture.h"
#include "Platform/SystemColors.h"
#include "Support/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace rendertest;

namespace {

// The rows of all diameters lie end to end in one array, so diameter d starts after 1 + 2 + ... +
// (d - 1) = d * (d - 1) / 2 entries; diameter 4 uses entries 6 to 9. The tables are initialised
// here because a test may read them before anything is drawn.
std::vector<int> Widths(int d)
{
    XDrawPort::_initStaticCircleLookup();
    std::vector<int> w;
    for (int k = 0; k < d; ++k) w.push_back(XDrawPort::sCircleWidthMemory[d * (d - 1) / 2 + k]);
    return w;
}

// The diameter is one less than the side of the box: XRect(2, 2, 10, 10) gives 7. The second
// colour is fixed at 30, so tests can tell edge from fill.
CircleRenderBlock Disc(XRect box, int colour = 120, int mode = -1, int fuzz = 0)
{
    CircleRenderBlock b;
    b.box = box;
    b.color = colour;
    b.color2 = 30;
    b.mode = mode;
    b.fuzz = fuzz;
    return b;
}

// Counts the pixels of each colour over the whole port. Indexing the map with a colour that does
// not occur yields 0, so absent colours can be asked for as well.
std::map<uint32_t, int> Census(XDrawPort& port)
{
    std::map<uint32_t, int> count;
    for (int y = 0; y < port.GetSize().y; ++y)
        for (int x = 0; x < port.GetSize().x; ++x) ++count[Pixel24(port, x, y)];
    return count;
}

XTexturePicture Flat(int size, uint8_t value)
{
    XTexturePicture p;
    p.width = p.height = size;
    // Rows are padded to a multiple of four bytes: a size of 5 takes 8.
    p.rowBytes = (size + 3) & ~3;
    p.bits.assign(static_cast<size_t>(p.rowBytes) * size, value);
    return p;
}

class Circles : public ::testing::Test {
protected:
    void SetUp() override { LoadBuiltPalette(); }
};

} // namespace

TEST_F(Circles, ExactRowTables)
{
    EXPECT_EQ(Widths(1), (std::vector<int>{1}));
    EXPECT_EQ(Widths(4), (std::vector<int>{2, 4, 4, 2}));
    EXPECT_EQ(Widths(5), (std::vector<int>{3, 5, 5, 5, 3}));
    EXPECT_EQ(Widths(7), (std::vector<int>{3, 5, 7, 7, 7, 5, 3}));
    for (int d = 1; d <= XDrawPort::kMaxCircle; ++d) {
        const std::vector<int> w = Widths(d);
        const int base = d * (d - 1) / 2;
        for (int k = 0; k < d; ++k) {
            ASSERT_EQ(w[k], w[d - 1 - k]) << "d " << d;
            ASSERT_GE(w[k], 1) << "d " << d;
            ASSERT_LE(w[k], d) << "d " << d;
            // Table 0 holds the exact offsets; tables 1 to 7 hold the same rows shifted by a
            // bounded amount.
            const int exact = XDrawPort::sCircleDeltaOffsetMemory[0][base + k];
            for (int t = 1; t < 8; ++t) {
                // The shift range is limited by the radius as well as the table number. Diameter 5
                // with table 7 gives m = 2 and shifts from -1 to 1, while diameter 1 gives m = 0
                // and no shift.
                const int m = std::min(t, (d + 1) / 2 - 1);
                const int jitter = XDrawPort::sCircleDeltaOffsetMemory[t][base + k] - exact;
                ASSERT_GE(jitter, -(m / 2)) << "d " << d << " table " << t;
                ASSERT_LE(jitter, m - m / 2) << "d " << d << " table " << t;
            }
        }
    }
}

TEST_F(Circles, SameDiscInPortsWhoseRowsAreNotWholeWords)
{
    for (int mode : {-1, 1, -2, 0, 3}) {
        for (int fuzz : {0, 3}) {
            XDrawPort wide, narrow;
            // Eight pixels take 24 bytes, a whole number of four-byte words; the five pixels of
            // the narrow port take 15.
            MakePort(wide, 8, 7, 24);
            MakePort(narrow, 5, 7, 24);
            CircleRenderBlock a = Disc(XRect(0, 1, 5, 6), 120, mode, fuzz), b = a;
            ASSERT_TRUE(wide.XFillCircleEx(&a));
            ASSERT_TRUE(narrow.XFillCircleEx(&b));
            for (int y = 0; y < 7; ++y)
                for (int x = 0; x < 5; ++x)
                    EXPECT_EQ(Pixel24(wide, x, y), Pixel24(narrow, x, y)) << "mode " << mode << " fuzz " << fuzz
                                                                          << " at " << x << "," << y;
        }
    }
}

TEST_F(Circles, CoverageAndColoursByMode)
{
    const uint32_t fill = PaletteBGR(120), edge = PaletteBGR(30);
    struct Case {
        int mode;
        int fill, edge;
    };
    // Diameter 7: rows 3, 5, 7, 7, 7, 5, 3 (37 pixels).
    const Case cases[] = {{-1, 37, 0}, {1, 23, 14}, {2, 21, 16}, {-2, 30, 7}, {0, 30, 7}, {5, 0, 37}};
    for (const Case& c : cases) {
        XDrawPort port;
        MakePort(port, 16, 16, 24);
        CircleRenderBlock b = Disc(XRect(2, 2, 10, 10), 120, c.mode);
        ASSERT_TRUE(port.XFillCircleEx(&b));
        auto census = Census(port);
        EXPECT_EQ(census[fill], c.fill) << "mode " << c.mode;
        EXPECT_EQ(census[edge], c.edge) << "mode " << c.mode;
        EXPECT_EQ(census[0], 256 - 37) << "mode " << c.mode;
        // Emboss edges sit at the row ends: right for -2, left for 0.
        if (c.mode == -2 || c.mode == 0)
            for (int y = 2; y < 9; ++y) {
                // Finds the ends of the drawn span; -1 means no pixel has been found yet, and the
                // last one keeps moving right.
                int first = -1, last = -1;
                for (int x = 0; x < 16; ++x)
                    if (Pixel24(port, x, y) != 0) last = x, first = first < 0 ? x : first;
                EXPECT_EQ(Pixel24(port, c.mode == -2 ? last : first, y), edge) << "mode " << c.mode << " row " << y;
            }
    }

    XDrawPort port;
    MakePort(port, 16, 16, 24);
    // Fill colours 0 and 255 are not drawn as they stand: they go through the translation table at
    // entries 245 and 244.
    CircleRenderBlock zero = Disc(XRect(0, 0, 4, 4), 0), white = Disc(XRect(6, 6, 10, 10), 255);
    port.XFillCircleEx(&zero);
    port.XFillCircleEx(&white);
    EXPECT_EQ(Pixel24(port, 1, 1), PaletteBGR(XDrawPort::sColorIndexTranslateTable[245]));
    EXPECT_EQ(Pixel24(port, 7, 7), PaletteBGR(XDrawPort::sColorIndexTranslateTable[244]));
}

TEST_F(Circles, DegenerateAndOversizedBoxes)
{
    XDrawPort port;
    MakePort(port, 140, 140, 24);
    // A side of 2 means diameter 1: a single pixel at the top left corner of the box.
    CircleRenderBlock one = Disc(XRect(3, 3, 5, 5));
    ASSERT_TRUE(port.XFillCircleEx(&one));
    EXPECT_EQ(Census(port)[PaletteBGR(120)], 1);
    EXPECT_EQ(Pixel24(port, 3, 3), PaletteBGR(120));
    // A side of 1 means diameter 0, so there is nothing to draw and the call returns false.
    CircleRenderBlock none = Disc(XRect(3, 3, 4, 4));
    EXPECT_FALSE(port.XFillCircleEx(&none));
    // Without a clip disc, a box that leaves the port is refused as a whole, not trimmed.
    CircleRenderBlock outside = Disc(XRect(-1, 3, 5, 9));
    EXPECT_FALSE(port.XFillCircleEx(&outside));
    CircleRenderBlock odd = Disc(XRect(3, 3, 9, 9));
    odd.kind = 7;
    EXPECT_FALSE(port.XFillCircleEx(&odd));
    // The count is still the one pixel from the first disc, so the refused calls drew nothing.
    EXPECT_EQ(Census(port)[PaletteBGR(120)], 1);

    // Diameter 130: shrunk to a 128-pixel square about the same centre (diameter 127).
    XDrawPort big;
    MakePort(big, 140, 140, 24);
    CircleRenderBlock huge = Disc(XRect(0, 0, 131, 131));
    ASSERT_TRUE(big.XFillCircleEx(&huge));
    // The starting values lie outside the port, so the first drawn pixel replaces them all.
    int minX = 999, maxX = -1, minY = 999, maxY = -1;
    for (int y = 0; y < 140; ++y)
        for (int x = 0; x < 140; ++x)
            if (Pixel24(big, x, y) != 0) minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    EXPECT_EQ(minX, 1);
    EXPECT_EQ(maxX, 127);
    EXPECT_EQ(minY, 1);
    EXPECT_EQ(maxY, 127);
}

TEST_F(Circles, RaggedRowsStayInsideTheBox)
{
    const uint32_t background = PaletteBGR(60);
    for (int fuzz : {1, 3, 7}) {
        for (int mode : {-1, 2, -2}) {
            // The diameters run 1, 8, ... 120. With the box starting at 4, even the largest ends
            // at 125 and leaves a margin in which stray pixels would show.
            for (int d = 1; d <= 120; d += 7) {
                XDrawPort port;
                MakePort(port, 132, 132, 24);
                // A visible background lets the check catch stray black pixels too, not only
                // coloured ones.
                port.XFillRect(XRect(0, 0, 132, 132), 60);
                const XRect box(4, 4, 4 + d + 1, 4 + d + 1);
                CircleRenderBlock b = Disc(box, 120, mode, fuzz);
                port.XFillCircleEx(&b);
                for (int y = 0; y < 132; ++y)
                    for (int x = 0; x < 132; ++x)
                        if (!box.Contains({x, y})) {
                            ASSERT_EQ(Pixel24(port, x, y), background)
                                << "d " << d << " fuzz " << fuzz << " mode " << mode << " at " << x << "," << y;
                        }
            }
        }
    }
}

TEST_F(Circles, ClippedDiscsStayInsideThePortAndTheClipDisc)
{
    XDrawPort alone, clipped;
    MakePort(alone, 30, 30, 24);
    MakePort(clipped, 30, 30, 24);
    CircleRenderBlock clipDisc = Disc(XRect(5, 5, 25, 25));
    ASSERT_TRUE(alone.XFillCircleEx(&clipDisc));
    // A disc much larger than the port, reaching past every edge.
    CircleRenderBlock big = Disc(XRect(-20, -20, 40, 40));
    big.clip = &clipDisc;
    // The big disc covers the clip disc completely, so what remains must equal the clip disc drawn
    // alone.
    ASSERT_TRUE(clipped.XFillCircleEx(&big));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) ASSERT_EQ(Pixel24(clipped, x, y), Pixel24(alone, x, y)) << x << "," << y;

    // The clip's outline thickness narrows every span.
    XDrawPort ring;
    MakePort(ring, 30, 30, 24);
    CircleRenderBlock thick = clipDisc;
    thick.mode = 4; // three pixels of outline
    CircleRenderBlock inner = Disc(XRect(-20, -20, 40, 40));
    inner.clip = &thick;
    ASSERT_TRUE(ring.XFillCircleEx(&inner));
    EXPECT_EQ(Pixel24(ring, 15, 15), PaletteBGR(120));
    // This pixel lies inside the clip disc but within its three-pixel outline, so it must stay
    // empty.
    EXPECT_EQ(Pixel24(ring, 6, 15), 0u);
    EXPECT_LT(Census(ring)[PaletteBGR(120)], Census(alone)[PaletteBGR(120)]);

    // The clip holds in every mode: chord cuts and speculars are cut to the clip disc like plain discs.
    for (int mode : {-4, -3, -2, 0, 1, 3}) {
        XDrawPort shape, cut;
        MakePort(shape, 60, 60, 24);
        MakePort(cut, 60, 60, 24);
        // Drawn plain, the small disc serves as a mask: every pixel of the clipped drawing must
        // fall where the mask has one.
        CircleRenderBlock small = Disc(XRect(20, 20, 31, 31));
        ASSERT_TRUE(shape.XFillCircleEx(&small));
        CircleRenderBlock wide = Disc(XRect(5, 5, 56, 56), 120, mode);
        wide.cut = 20;
        wide.angle = 40;
        wide.clip = &small;
        ASSERT_TRUE(cut.XFillCircleEx(&wide)) << "mode " << mode;
        int outside = 0, inside = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x) {
                if (Pixel24(cut, x, y) == 0) continue;
                ++(Pixel24(shape, x, y) == 0 ? outside : inside);
            }
        EXPECT_EQ(outside, 0) << "mode " << mode;
        // At least one pixel must be drawn, or an empty result would pass the clip check.
        EXPECT_GT(inside, 0) << "mode " << mode;
    }

    CircleRenderBlock far = Disc(XRect(50, 50, 60, 60));
    CircleRenderBlock elsewhere = Disc(XRect(0, 0, 10, 10));
    elsewhere.clip = &far;
    // The two discs have no pixel in common, so nothing is left to draw and the call returns
    // false.
    EXPECT_FALSE(clipped.XFillCircleEx(&elsewhere));
}

namespace {

// What an outlined disc (outline t pixels thick) puts at a port pixel, worked out alone from the row tables: 0
// nothing, 1 the edge colour, 2 the fill. Row k of the disc lies at port row top + d - k; its span is cut to the box
// and the port, and to the clip disc's span on that row less the clip's outline.
int OutlinePart(const CircleRenderBlock& b, int x, int y, int portWidth, int portHeight)
{
    // Rows count upward from the bottom: with top 2 and d 7, port row 8 is k = 1 and port row 2 is
    // k = 7. The outline is one less than the mode, so mode 1 gives t = 0.
    const int d = b.box.right - b.box.left - 1, t = b.mode - 1, k = b.box.top + d - y;
    // Only a clipped disc may reach past the port.
    if (!b.clip && (b.box.left < 0 || b.box.top < 0 || b.box.right > portWidth || b.box.bottom > portHeight)) return 0;
    if (k < 1 || k > d || x < b.box.left || x > b.box.right - 1 || x < 0 || x >= portWidth || y < 0 || y >= portHeight)
        return 0;
    const auto& offsets = XDrawPort::sCircleDeltaOffsetMemory;
    const auto& widths = XDrawPort::sCircleWidthMemory;
    if (const CircleRenderBlock* c = b.clip) {
        const int cd = c->box.right - c->box.left - 1, kc = c->box.top + cd - y;
        if (kc < 1 || kc > cd) return 0;
        const int thick = c->mode >= 1 ? c->mode - 1 : 0;
        const int cb = cd * (cd - 1) / 2 + kc - 1;
        // The clip's outline is taken off both ends of its span, so the left limit moves right
        // here and the right limit below moves left by the same amount.
        const int from = c->box.left + offsets[size_t(c->fuzz)][size_t(cb)] + thick;
        if (x < from || x >= c->box.left + offsets[size_t(c->fuzz)][size_t(cb)] + widths[size_t(cb)] - thick) return 0;
    }
    const int row = d * (d - 1) / 2 + k - 1;
    const int o = b.box.left + offsets[size_t(b.fuzz)][size_t(row)], w = widths[size_t(row)];
    if (x < o || x >= o + w) return 0;
    // There is no fill if the outline meets itself, or in the t rows at the bottom and top. With d
    // 5 and t 2, only row 3 goes on to the steps below.
    if (d <= 2 * t || k <= t || k > d - t) return 1;
    // With no thickness only the two end pixels are edge; in a row one pixel wide they are the
    // same pixel.
    if (t == 0) return x == o || x == o + w - 1 ? 1 : 2;
    // The fill takes its width from the row of a smaller disc, 2t less in diameter. With d 7 and t
    // 1, row k = 2 is 5 pixels wide and uses the first row of diameter 5, which has 3, so two
    // pixels are left for the edge.
    const int inner = d - 2 * t, innerRow = inner * (inner - 1) / 2 + k - t - 1;
    const int io = b.box.left + offsets[size_t(b.fuzz)][size_t(innerRow)], iw = widths[size_t(innerRow)];
    // Ragged offsets can put the inner row too far left or right. The band is therefore held to
    // what the two widths leave over, but never drops below one pixel.
    const int band = std::max(1, std::min(io - o + t, w - iw));
    if (x < o + band) return 1;
    // The fill also stops at the end of the outer span, which matters when the one-pixel minimum
    // pushes it right.
    return x < std::min(o + band + iw, o + w) ? 2 : 1;
}

XTexturePicture Ramp(int size)
{
    XTexturePicture p;
    p.width = p.height = size;
    p.rowBytes = (size + 3) & ~3;
    p.bits.resize(static_cast<size_t>(p.rowBytes) * size);
    // The values run from 20 to 219 and change by 7 per column and 13 per row before wrapping, so
    // a texture shifted by a pixel does not go unnoticed as it would with a flat one.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) p.bits[static_cast<size_t>(y * p.rowBytes + x)] = uint8_t(20 + (x * 7 + y * 13) % 200);
    return p;
}

} // namespace

// Outlined discs against the rows worked out pixel by pixel: small discs, thin to thick outlines (the two edge bands
// meeting), every row table, discs touching each side of the port, clipped by a disc (with an outline of its own)
// and reaching past the port, and textured fills, whose pixels are those of the same textured disc drawn plain.
TEST_F(Circles, OutlinedDiscsMatchTheirRowsWorkedOutPixelByPixel)
{
    // OutlinePart reads the tables directly, so they must be filled before the first comparison.
    XDrawPort::_initStaticCircleLookup();
    XTexture texture(Ramp(64), "circle-ramp", 64, 64, false, -1);
    constexpr int kSide = 40;
    const uint32_t fillColour = PaletteBGR(120), edgeColour = PaletteBGR(30);
    int checked = 0;
    for (int d : {1, 2, 3, 4, 5, 8, 13, 21, 38})
        for (int mode : {1, 2, 3, 4, 8, 9, 12})
            for (int fuzz : {0, 3, 7})
                for (int place = 0; place < 6; ++place)
                    for (int clipped = 0; clipped < 3; ++clipped)
                        for (bool textured : {false, true}) {
                            // Middle, the four sides, and (clipped only) hanging past the top left corner.
                            const XPoint at[6] = {{(kSide - d) / 2, (kSide - d - 1) / 2}, {0, 5}, {kSide - d - 1, 3},
                                                  {4, 0}, {2, kSide - d - 1}, {-d / 2, -d / 3}};
                            // This place starts at negative coordinates for all but the smallest
                            // disc, and such a box is accepted only with a clip disc.
                            if (place == 5 && !clipped) continue;
                            CircleRenderBlock b = Disc(XRect(at[place].x, at[place].y, at[place].x + d + 1, at[place].y + d + 1), 120, mode, fuzz);
                            // The clip has diameter 24 and uses ragged table 2. Mode 3 gives it a
                            // two-pixel outline, mode -1 none.
                            CircleRenderBlock clip = Disc(XRect(6, 2, 31, 27), 120, clipped == 2 ? 3 : -1, 2);
                            if (clipped) b.clip = &clip;
                            if (textured) b.texture = &texture;
                            SCOPED_TRACE(testing::Message() << "d " << d << " mode " << mode << " fuzz " << fuzz << " place "
                                                            << place << " clipped " << clipped << " textured " << textured);
                            XDrawPort port, plain;
                            MakePort(port, kSide, kSide, 24);
                            MakePort(plain, kSide, kSide, 24);
                            const bool drawn = port.XFillCircleEx(&b);
                            CircleRenderBlock flat = b;
                            // The same block in plain mode shows which texture pixel belongs at
                            // each position, so the outlined disc must not shift its texture.
                            flat.mode = -1;
                            if (textured) plain.XFillCircleEx(&flat);
                            // Counts the pixels that the row calculation expects, whatever their
                            // colour.
                            int parts = 0;
                            for (int y = 0; y < kSide; ++y)
                                for (int x = 0; x < kSide; ++x) {
                                    const int part = OutlinePart(b, x, y, kSide, kSide);
                                    parts += part != 0;
                                    const uint32_t want = part == 0 ? 0u : part == 1 ? edgeColour
                                                                   : textured      ? Pixel24(plain, x, y)
                                                                                   : fillColour;
                                    ASSERT_EQ(Pixel24(port, x, y), want) << "at " << x << "," << y << " part " << part;
                                }
                            // A refused call is right only if no pixel was expected, for example
                            // when the clip leaves nothing of the disc.
                            if (!drawn) {
                                EXPECT_EQ(parts, 0);
                            }
                            ++checked;
                        }
    // The loops yield 9 * 7 * 3 * 17 * 2 = 6426 combinations, 17 being the permitted pairs of
    // place and clip; the bound catches a change that skips many of them.
    EXPECT_GT(checked, 3000);
}

TEST_F(Circles, TexturedDiscsUseTheShadeRuleAndWrapTheirWindow)
{
    XTexture texture(Flat(16, 40), "circle-flat", 64, 64, false, -1);
    XDrawPort port;
    MakePort(port, 50, 50, 24);
    CircleRenderBlock b = Disc(XRect(0, 0, 41, 41));
    b.texture = &texture;
    b.shade = 3;
    ASSERT_TRUE(port.XFillCircleEx(&b));
    // The shade is added to the texture's index: 40 + 3 = 43.
    EXPECT_EQ(Pixel24(port, 20, 20), PaletteBGR(43));

    XTexture low(Flat(16, 5), "circle-low", 64, 64, false, -1);
    b.texture = &low;
    // With this flag the shade reaches low indexes only: 5 becomes 105, while 40 stays 40.
    b.shadeLowOnly = true;
    b.shade = 100;
    ASSERT_TRUE(port.XFillCircleEx(&b));
    EXPECT_EQ(Pixel24(port, 20, 20), PaletteBGR(105));
    b.texture = &texture;
    ASSERT_TRUE(port.XFillCircleEx(&b));
    EXPECT_EQ(Pixel24(port, 20, 20), PaletteBGR(40));

    // Window of 40 over a 64-pixel texture tiled by 32: x = 12 + 64 * 40 / 128 = 32 passes the edge and
    // wraps back one tile to 0; the stored offset follows.
    int32_t offset[2] = {64, 0};
    b.textureOffset = offset;
    ASSERT_TRUE(port.XFillCircleEx(&b));
    // The stored offset is rewritten to match the wrapped position: -12 * 128 / 40 is -38 in
    // integer division. A position of 12 corresponds to offset 0, which is why the other axis
    // stays at 0.
    EXPECT_EQ(offset[0], (0 - 12) * 128 / 40);
    EXPECT_EQ(offset[1], 0);

    XTexture small(Flat(16, 40), "circle-small", 16, 16, false, -1);
    b.texture = &small;
    b.textureOffset = nullptr;
    XDrawPort untouched;
    MakePort(untouched, 50, 50, 24);
    // A 16-pixel texture cannot supply a window of 40, so the call is refused and all 50 * 50
    // pixels stay empty.
    EXPECT_FALSE(untouched.XFillCircleEx(&b));
    EXPECT_EQ(Census(untouched)[0], 2500);
}

TEST_F(Circles, ChordCutsSpecularsAndPlatformEllipses)
{
    // The port has 20 * 20 = 400 pixels; those that are not 0 were drawn.
    auto drawn = [](XDrawPort& port) { return 400 - Census(port)[0]; };
    XDrawPort full, top, slanted, none;
    for (XDrawPort* p : {&full, &top, &slanted, &none}) MakePort(*p, 20, 20, 24);
    CircleRenderBlock c = Disc(XRect(0, 0, 11, 11), 120, -4);
    c.cut = 4;
    c.angle = 128; // turned to 0: the whole disc
    const std::vector<int> w = Widths(10);
    int area = 0;
    for (int v : w) area += v;
    ASSERT_TRUE(full.XFillCircleEx(&c));
    EXPECT_EQ(drawn(full), area);
    c.angle = 0; // turned to 128: only the top cut - 1 rows
    ASSERT_TRUE(top.XFillCircleEx(&c));
    // A cut of 4 keeps three rows, so row 3 must be empty across its whole width.
    EXPECT_EQ(drawn(top), w[0] + w[1] + w[2]);
    for (int x = 0; x < 20; ++x) EXPECT_EQ(Pixel24(top, x, 3), 0u);
    c.angle = 64;
    ASSERT_TRUE(slanted.XFillCircleEx(&c));
    // For a slanted chord only the bounds are checked: more than nothing and less than the full
    // disc.
    EXPECT_GT(drawn(slanted), 0);
    EXPECT_LT(drawn(slanted), area);
    // A cut of 1 keeps cut - 1 = 0 rows, so the call reports that nothing was drawn.
    c.cut = 1;
    EXPECT_FALSE(none.XFillCircleEx(&c));
    EXPECT_EQ(drawn(none), 0);

    XDrawPort eye;
    MakePort(eye, 40, 40, 24);
    CircleRenderBlock s = Disc(XRect(0, 0, 31, 31), 120, -3);
    ASSERT_TRUE(eye.XFillCircleEx(&s));
    // The specular uses index 244 and appears near the bottom of the box; the block's own fill
    // colour must not occur anywhere.
    EXPECT_EQ(Pixel24(eye, 15, 28), PaletteBGR(244));
    EXPECT_NE(Pixel24(eye, 10, 10), PaletteBGR(244));
    EXPECT_EQ(Census(eye)[PaletteBGR(120)], 0);

    XDrawPort ellipse;
    MakePort(ellipse, 20, 20, 24);
    CircleRenderBlock e = Disc(XRect(2, 2, 12, 12));
    e.kind = 1;
    ASSERT_TRUE(ellipse.XFillCircleEx(&e));
    EXPECT_EQ(Pixel24(ellipse, 7, 7), PaletteBGR(120));
    EXPECT_EQ(Pixel24(ellipse, 2, 7), PaletteBGR(30));
    // The ellipse reaches column 12, the right value of the box, whereas a disc of the default
    // kind with this box would end at column 10.
    EXPECT_EQ(Pixel24(ellipse, 12, 7), PaletteBGR(30));
}

TEST_F(Circles, InverseColourTables)
{
    for (int i = 10; i <= 149; ++i) EXPECT_EQ(XDrawPort::sColorIndexTranslateTable[i], i);
    for (int i : {244, 245, 1}) {
        // A colour taken from the palette itself must be found again under its own index.
        const XRGBQuad q = XAbstractDraw::theirIdealBitmap.colors[i];
        EXPECT_EQ(XDrawPort::ITableLookup(q.red, q.green, q.blue), i);
        EXPECT_EQ(XDrawPort::sColorIndexTranslateTable[i], i);
    }
    EXPECT_EQ(XDrawPort::ITableRampLookup(255, 255, 255), 10);
    EXPECT_EQ(XDrawPort::ITableRampLookup(0, 0, 0), 29);
    // The distance is the sum of the squared channel differences, so this is the largest value
    // possible: the two entries differ by 255 in each channel.
    EXPECT_EQ(XDrawPort::ColorDistance(244, 245), 3 * 255 * 255);
    EXPECT_EQ(XDrawPort::ColorDistance(57, 57), 0);
    const platform::Rgb h = platform::SystemColor(platform::kSysColorHighlight);
    const XRGBQuad at = XAbstractDraw::theirIdealBitmap.colors[XDrawPort::GetSysColorIndex(eSysHighlight)];
    // The palette may lack the exact system colour, so the chosen entry only has to be near: a
    // squared distance below 768, as much as 16 in each channel.
    EXPECT_LT((at.red - h.red) * (at.red - h.red) + (at.green - h.green) * (at.green - h.green) +
                  (at.blue - h.blue) * (at.blue - h.blue),
              3 * 16 * 16);
}
