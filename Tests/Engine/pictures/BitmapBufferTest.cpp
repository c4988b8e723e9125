/*
 * Checks picture buffers and filmstrips pixel by pixel: drawing into ports, centring, depth
 * changes, packed bitmaps, scaling and loading from BMP data. Pictures from BitmapBufferPattern
 * hold values computed from their coordinates, and PatternBGR repeats that formula, so a shifted
 * or flipped pixel shows up as a wrong value. The drawing tests clear a port to a background,
 * draw, then compare the port with an expectation worked out from coordinates alone. The fixture
 * loads the palette before each test, since the 8-bit cases look colours up in it. Loader errors
 * stay in shared XApex state, so each expected throw is followed by ClearError.
 */
#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/files/XMemory.h"
#include "Engine/pictures/XBitmapBuffer.h"

#include "Support/BmpMaker.h"
#include "Support/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace rendertest;

namespace {

// One repeated byte serves every depth: index 64 at 8 bits, 0x404040 in true colour. The 4 x 3
// pattern only reaches index 43 and its true-colour pixels have red 0x80, so neither can pass for
// background.
constexpr uint8_t kBitmapBufferBack = 0x40;

// A picture whose every pixel is told apart: 24-bit colour (x, y, 0x80) or 8-bit index 20 + x + 10 y.
XBitmapBuffer BitmapBufferPattern(int width, int height, int depth)
{
    XBitmapBuffer b;
    b.Create(uint32_t(width), uint32_t(height), uint32_t(depth));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = b.Row(uint32_t(y)) + x * depth / 8;
            if (depth == 8) {
                // Indices stay distinct only up to 10 columns: at x = 10, y = 0 the value is 30,
                // the same as at x = 0, y = 1. Beyond 255 the cast wraps.
                p[0] = uint8_t(20 + x + 10 * y);
            } else {
                p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = 0x80;
                if (depth == 32) p[3] = 0x11;
            }
        }
    return b;
}

// Expected true colour of pattern pixel (x, y), blue in the low byte. It must stay in step with
// BitmapBufferPattern; the fourth byte of 32-bit pixels is left out of the comparison.
uint32_t PatternBGR(int x, int y, int depth)
{
    return depth == 8 ? PaletteBGR(20 + x + 10 * y) : uint32_t(x) | uint32_t(y) << 8 | 0x800000u;
}

void Clear(XDrawPort& port) { std::memset(port.GetBits(), kBitmapBufferBack, size_t(port.GetByteSize())); }

uint32_t Back(XDrawPort& port) { return port.GetDepth() == 8 ? kBitmapBufferBack : 0x404040u; }

// Reads a port pixel with y counted from the top, ignoring the port's origin. Rows are stored
// bottom-up, so in a port 5 high y = 0 is found in stored row 4. At 8 bits the result is an index,
// otherwise a BGR value without the fourth byte.
uint32_t BitmapBufferAt(XDrawPort& port, int x, int y)
{
    if (port.GetDepth() == 8) return Pixel8(port, x, y);
    const int step = port.GetDepth() / 8;
    const uint8_t* p = port.GetBits() + size_t(port.GetSize().y - 1 - y) * port.GetRowBytes() + size_t(step) * x;
    return p[0] | p[1] << 8 | p[2] << 16;
}

class BitmapBufferTest : public ::testing::Test {
protected:
    void SetUp() override { LoadBuiltPalette(); }
};

TEST_F(BitmapBufferTest, CopiesAreClippedAtEveryEdge)
{
    // A 4 x 3 picture placed all round a 6 x 5 port, partly and wholly off it, with and without a cut.
    struct Place {
        XRect r;
        XPoint cut;
    };
    // The rectangle limits what shows and the cut moves the picture under it. With {-1, -1, 3, 2}
    // and cut (3, 2) the only picture pixel left, (3, 2), falls on caller point (-1, -1), one row
    // above the port, so nothing is drawn although the rectangle overlaps the port.
    const Place places[] = {
        {{1, 1, 5, 4}, {0, 0}},   {{-2, 1, 2, 4}, {0, 0}},  {{4, 1, 8, 4}, {0, 0}},   {{1, -2, 5, 1}, {0, 0}},
        {{1, 3, 5, 6}, {0, 0}},   {{-3, -2, 1, 1}, {0, 0}}, {{5, 4, 9, 7}, {0, 0}},   {{-9, 0, -5, 3}, {0, 0}},
        {{0, 0, 2, 2}, {2, 1}},   {{3, 2, 9, 9}, {1, 1}},   {{-1, -1, 3, 2}, {3, 2}}, {{0, 0, 6, 5}, {0, 0}},
    };
    for (int depth : {8, 24, 32}) {
        const XBitmapBuffer picture = BitmapBufferPattern(4, 3, depth);
        for (int portDepth : {8, 24, 32}) {
            const bool eightBitCopy = depth == 8 && portDepth == 8;
            // Only 8-bit pictures are drawn into 8-bit ports here, as plain index copies.
            // True-colour ports take every picture depth through DrawToPort.
            if (!eightBitCopy && portDepth == 8) continue;
            for (const Place& p : places) {
                XDrawPort port;
                MakePort(port, 6, 5, portDepth);
                port.SetOrigin(1, 0);
                Clear(port);
                const bool drawn = eightBitCopy ? picture.Draw8BitToPort(&port, &p.r, &p.cut)
                                                : picture.DrawToPort(&port, &p.r, &p.cut);
                bool any = false;
                for (int y = 0; y < 5; ++y)
                    for (int x = 0; x < 6; ++x) {
                        // Port point (x, y) is caller point (x - 1, y); the picture's (0, 0) sits at r's corner
                        // less the cut, and only r shows.
                        const int cx = x - 1, px = cx - p.r.left + p.cut.x, py = y - p.r.top + p.cut.y;
                        const bool shown = p.r.Contains(XPoint(cx, y)) && px >= 0 && px < 4 && py >= 0 && py < 3;
                        any = any || shown;
                        // An index copy must keep the raw index, while an 8-bit picture in a
                        // true-colour port must show the palette's colour for it.
                        const uint32_t want = !shown ? Back(port) : eightBitCopy ? uint32_t(20 + px + 10 * py)
                                                                                  : PatternBGR(px, py, depth);
                        ASSERT_EQ(BitmapBufferAt(port, x, y), want) << depth << " into " << portDepth << " at " << x << ","
                                                        << y << " placed " << p.r.left << "," << p.r.top;
                    }
                // The return value tells whether at least one port pixel was painted, so a
                // placement wholly off the port must give false.
                EXPECT_EQ(drawn, any);
            }
        }
    }

    // Without a rectangle the first stored row lies on the bottom row, going up.
    const XBitmapBuffer picture = BitmapBufferPattern(4, 3, 24);
    XDrawPort port;
    MakePort(port, 3, 5, 24);
    Clear(port);
    // Orientation is the reverse of drawing with a rectangle, where picture row 0 is on top. Here
    // port row 4 shows picture row 0 and row 2 shows row 2; rows 0 and 1 stay background, and the
    // fourth column is cut by the port's width of 3.
    ASSERT_TRUE(picture.DrawToPort(&port, nullptr, nullptr));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(Pixel24(port, x, y), y < 2 ? 0x404040u : PatternBGR(x, 4 - y, 24)) << x << "," << y;
    XBitmapBuffer empty;
    EXPECT_FALSE(empty.DrawToPort(&port, nullptr, nullptr));
    EXPECT_FALSE(BitmapBufferPattern(4, 3, 24).Draw8BitToPort(&port, &places[0].r, nullptr)) << "not an 8-bit picture";
}

TEST_F(BitmapBufferTest, CopyCenteredKeepsInsideTheBuffer)
{
    XBitmapBuffer source = BitmapBufferPattern(3, 2, 24);
    // These shifts cover no clipping, one visible corner pixel for (3, 2), and sources wholly
    // outside for (-4, 0) and (9, 9). Even the last two must return true.
    for (const XPoint shift : {XPoint(0, 0), XPoint(-4, 0), XPoint(3, 2), XPoint(9, 9), XPoint(-1, -2)}) {
        XBitmapBuffer canvas;
        canvas.Create(5, 4, 24);
        ASSERT_TRUE(canvas.CopyCentered(&source, shift.x, shift.y));
        // Centring 3 x 2 in 5 x 4 leaves a margin of (5 - 3) / 2 = 1 and (4 - 2) / 2 = 1, to which
        // the shift is added.
        const int left = 1 + shift.x, top = 1 + shift.y;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x) {
                const uint8_t* p = canvas.Row(uint32_t(y)) + 3 * x;
                const bool inside = x >= left && x < left + 3 && y >= top && y < top + 2;
                const uint32_t got = p[0] | p[1] << 8 | p[2] << 16;
                // Pixels the source does not reach must still be 0, so the check also relies on
                // Create giving a zeroed buffer.
                EXPECT_EQ(got, inside ? PatternBGR(x - left, y - top, 24) : 0u) << shift.x << "," << shift.y;
            }
    }
    XBitmapBuffer small, eight = BitmapBufferPattern(3, 2, 8);
    // Only the width is too small, 2 against 3; the heights are equal. One oversized dimension is
    // enough for refusal.
    small.Create(2, 2, 24);
    EXPECT_FALSE(small.CopyCentered(&source, 0, 0)) << "a larger source";
    XBitmapBuffer canvas;
    canvas.Create(5, 4, 24);
    EXPECT_FALSE(canvas.CopyCentered(&eight, 0, 0)) << "another depth";
    EXPECT_FALSE(canvas.CopyCentered(nullptr, 0, 0));
}

TEST_F(BitmapBufferTest, DepthConversions)
{
    uint8_t table[1024];
    std::memcpy(table, XAbstractDraw::theirIdealBitmap.colors, sizeof table);
    // Palette entry 253 is the colour that conversion to 32 bits makes transparent.
    const XRGBQuad& clear = XAbstractDraw::theirIdealBitmap.colors[253];

    XBitmapBuffer b;
    b.Create(3, 1, 24);
    const uint8_t pixels24[9] = {0, 0, 0, clear.blue, clear.green, clear.red, 1, 2, 3};
    std::memcpy(b.pixels.data(), pixels24, 9);
    ASSERT_TRUE(b.ConvertTo32(table));
    EXPECT_EQ(b.bitsPerPixel, 32u);
    EXPECT_EQ(b.previousDepth, 24u);
    // Alpha is derived from colour: black and the colour of entry 253 get 0, anything else here
    // gets 255. Rows carry no padding in the buffer.
    EXPECT_EQ(b.pixels, (std::vector<uint8_t>{0, 0, 0, 0, clear.blue, clear.green, clear.red, 0, 1, 2, 3, 255}));
    // Converting a picture that is already 32-bit succeeds and is recorded in kept32. The pixels
    // must survive, as the conversion back to 24 bits then shows.
    ASSERT_TRUE(b.ConvertTo32(table));
    EXPECT_TRUE(b.kept32);
    ASSERT_TRUE(b.ConvertTo24(nullptr));
    EXPECT_EQ(b.pixels, (std::vector<uint8_t>{0, 0, 0, clear.blue, clear.green, clear.red, 1, 2, 3}));

    XBitmapBuffer w;
    w.Create(1, 1, 16);
    // Little-endian 0x7FFF, five set bits per channel. Each channel becomes 31 * 8 = 248, not 255,
    // and no palette is needed.
    w.pixels = {0xFF, 0x7F};
    ASSERT_TRUE(w.ConvertTo32(nullptr));
    EXPECT_EQ(w.pixels, (std::vector<uint8_t>{248, 248, 248, 255}));

    XBitmapBuffer e;
    e.Create(2, 1, 8);
    e.pixels = {253, 30};
    EXPECT_FALSE(e.ConvertTo32(nullptr));
    EXPECT_EQ(e.bitsPerPixel, 8u) << "without a palette nothing changes";
    ASSERT_TRUE(e.ConvertTo32(table));
    const uint32_t c30 = PaletteBGR(30);
    // Index 253 turns transparent and index 30 opaque, both taking their colours from the table.
    EXPECT_EQ(e.pixels, (std::vector<uint8_t>{clear.blue, clear.green, clear.red, 0, uint8_t(c30), uint8_t(c30 >> 8),
                                              uint8_t(c30 >> 16), 255}));

    XBitmapBuffer rows = BitmapBufferPattern(2, 3, 8);
    rows.FlipRows();
    // Whole rows change places; the order of pixels within a row is kept.
    EXPECT_EQ(rows.pixels, (std::vector<uint8_t>{40, 41, 30, 31, 20, 21}));
}

TEST_F(BitmapBufferTest, PackedBitmapsRoundTripAndDamagedOnesAreRefused)
{
    const XBitmapBuffer b = BitmapBufferPattern(3, 2, 24);
    const std::vector<uint8_t> dib = b.CreateDIB();
    // The block is a 40-byte header and rows padded to a multiple of four: 3 pixels * 3 bytes = 9,
    // rounded up to 12. The buffer's own rows are unpadded, so sizes and offsets differ between
    // the two.
    ASSERT_EQ(dib.size(), 40u + 2 * 12);
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(std::memcmp(dib.data() + 40 + 12 * row, b.Row(uint32_t(row)), 9), 0);
        for (int i = 9; i < 12; ++i) EXPECT_EQ(dib[40 + 12 * row + i], 0);
    }
    XBitmapBuffer back;
    ASSERT_TRUE(back.CreateFromDIB(dib));
    EXPECT_EQ(back.pixels, b.pixels);
    EXPECT_TRUE(XBitmapBuffer().CreateDIB().empty());

    // Returns a copy of the good block with one 32-bit header field overwritten in little-endian
    // order, so each case has a single defect.
    auto damaged = [&](size_t at, uint32_t value) {
        std::vector<uint8_t> d = dib;
        for (int i = 0; i < 4; ++i) d[at + i] = uint8_t(value >> (8 * i));
        return d;
    };
    // The shortened block lacks only a padding byte and must still be refused. The width
    // 0x40000000 times 24 bits wraps to 0 in 32-bit arithmetic, so it catches a size check done
    // too narrowly. The height 0x80000000 has no positive counterpart in 32 bits.
    const std::vector<uint8_t> bad[] = {
        {},
        std::vector<uint8_t>(dib.begin(), dib.end() - 1),
        damaged(0, 1000),         // header larger than the block
        damaged(4, 0),            // no width
        damaged(4, 0x40000000),   // rows beyond the block
        damaged(8, 0x80000000u),  // the most negative height
        damaged(12, 4u << 16 | 1) // 4 bits
    };
    for (const auto& d : bad) {
        XBitmapBuffer x;
        EXPECT_FALSE(x.CreateFromDIB(d)) << d.size();
        EXPECT_FALSE(x.loaded);
    }

    Kovi5Filmstrip strip(nullptr);
    ASSERT_TRUE(strip.BuildFromDib(dib, true));
    EXPECT_EQ(strip.GetMode(), Kovi5Filmstrip::kModePicture);
    EXPECT_FALSE(strip.IsLoaded());
    // The second argument asks for the rows to be reversed, so the strip's row 0 is the source's
    // row 1.
    EXPECT_EQ(std::memcmp(strip.GetPicture().Row(0), b.Row(1), 9), 0) << "flipped";
    EXPECT_FALSE(strip.BuildFromDib(bad[1], false));
}

TEST_F(BitmapBufferTest, ScaledDrawing)
{
    Kovi5Filmstrip strip(nullptr);
    strip.CreateBlank(200, 100, 8);
    struct Fit {
        XRect into, want;
    };
    // The picture keeps its 2 : 1 shape and is centred. In 100 x 100 the width limits it to 100 x
    // 50, leaving 25 above and below; in 300 x 100 the height does, leaving 50 on each side. A
    // target without width gives an empty rectangle.
    for (const Fit& f : {Fit{{0, 0, 100, 100}, {0, 25, 100, 75}}, Fit{{0, 0, 300, 100}, {50, 0, 250, 100}},
                         Fit{{0, 0, 0, 10}, {}}})
        EXPECT_EQ(strip.GetScaledRect(f.into), f.want);
    Kovi5Filmstrip none(nullptr);
    EXPECT_TRUE(none.GetScaledRect(XRect(0, 0, 10, 10)).IsNull());

    // A 2 x 2 picture doubled: stored row 0 lands at the bottom unless flipped.
    strip.CreateBlank(2, 2, 8);
    strip.GetPicture().pixels = {0, 30, 250, 40};
    struct Case {
        int key;
        bool flip;
        uint8_t want[4][4];
    };
    // Key -1 paints every pixel, key -5 leaves index 0 unpainted, and key 250 leaves index 250
    // unpainted while index 0 is drawn.
    const Case cases[] = {
        {-1, false, {{250, 250, 40, 40}, {250, 250, 40, 40}, {0, 0, 30, 30}, {0, 0, 30, 30}}},
        {-5, false, {{250, 250, 40, 40}, {250, 250, 40, 40}, {kBitmapBufferBack, kBitmapBufferBack, 30, 30}, {kBitmapBufferBack, kBitmapBufferBack, 30, 30}}},
        {250, true, {{0, 0, 30, 30}, {0, 0, 30, 30}, {kBitmapBufferBack, kBitmapBufferBack, 40, 40}, {kBitmapBufferBack, kBitmapBufferBack, 40, 40}}},
    };
    for (const Case& c : cases) {
        XDrawPort port;
        MakePort(port, 6, 6, 8);
        // The origin puts the 4 x 4 target at port pixels 1 to 4, leaving a one-pixel border that
        // reveals any write outside it.
        port.SetOrigin(1, 1);
        Clear(port);
        strip.DrawBitmapScaled(port, XRect(0, 0, 4, 4), c.key, c.flip);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x) {
                const bool inside = x >= 1 && x < 5 && y >= 1 && y < 5;
                EXPECT_EQ(Pixel8(port, x, y), inside ? c.want[y - 1][x - 1] : kBitmapBufferBack) << c.key << " " << x << "," << y;
            }
    }
    // Drawing flipped must not leave the stored rows reversed, or the next draw of the same strip
    // would come out upside down.
    EXPECT_EQ(strip.GetPicture().pixels, (std::vector<uint8_t>{0, 30, 250, 40})) << "flipped back";

    // Cut by the port's edges, and nothing into a port of another depth.
    XDrawPort port;
    MakePort(port, 3, 3, 8);
    Clear(port);
    strip.DrawBitmapScaled(port, XRect(-2, -2, 6, 6), -1, false);
    // The target is 8 x 8, so each source pixel covers 4 x 4. Port (0, 0) is 2 into the target and
    // shows the top left source pixel; port (2, 2) is 4 into it and shows the bottom right one.
    EXPECT_EQ(Pixel8(port, 0, 0), 250);
    EXPECT_EQ(Pixel8(port, 2, 2), 30);
    XDrawPort wide;
    MakePort(wide, 4, 4, 24);
    Clear(wide);
    strip.DrawBitmapScaled(wide, XRect(0, 0, 4, 4), -1, false);
    EXPECT_EQ(Pixel24(wide, 1, 1), 0x404040u);
}

TEST_F(BitmapBufferTest, PicturesFromBmpFiles)
{
    // Copies the bytes into a memory block of exactly their size, filled between lock and unlock.
    // The caller owns the block.
    auto block = [](const std::vector<uint8_t>& bytes) {
        auto m = std::make_unique<XMemory>();
        m->XAllocate(long(bytes.size()), 0);
        std::memcpy(m->XLock(), bytes.data(), bytes.size());
        m->XUnlock();
        return m;
    };
    bmpmaker::Shape s;
    s.bits = 24, s.width = 3, s.height = 2;
    const std::vector<uint8_t> file24 = bmpmaker::Make(s);

    // To 32 bits with alpha, rows in the file's order.
    Kovi5Filmstrip strip(nullptr);
    auto m = block(file24);
    ASSERT_TRUE(strip.LoadBMP(m.get(), false, false, true));
    const XBitmapBuffer& p = strip.GetPicture();
    ASSERT_EQ(p.bitsPerPixel, 32u);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            // ExpectedBGR counts y from the top while the stored rows run bottom-up, hence 1 - y.
            const uint8_t* px = p.Row(uint32_t(1 - y)) + 4 * x;
            const uint32_t want = bmpmaker::ExpectedBGR(s, x, y);
            EXPECT_EQ(uint32_t(px[0] | px[1] << 8 | px[2] << 16), want);
            EXPECT_EQ(px[3], want == 0 ? 0 : 255);
        }

    // Without force8 an 8-bit picture in colours of its own is held in true colour; with it, as indices.
    s.bits = 8;
    const std::vector<uint8_t> file8 = bmpmaker::Make(s);
    m = block(file8);
    strip.LoadIndexedPicture(m.get(), 300, false);
    EXPECT_EQ(strip.GetDepth(), 24);
    EXPECT_EQ(strip.GetBounds(), XRect(0, 0, 3, 2));
    // The same block is loaded a second time, so the first load must leave its contents usable.
    strip.LoadIndexedPicture(m.get(), 300, true);
    EXPECT_EQ(strip.GetDepth(), 8);
    EXPECT_EQ(strip.GetBounds(), XRect(0, 0, 3, 2)) << "a key outside 0 to 255 crops nothing";

    s.bits = 4;
    m = block(bmpmaker::Make(s));
    // The key is valid here, so the depth of 4 bits is what causes the throw.
    EXPECT_THROW(strip.LoadIndexedPicture(m.get(), 250, true), ErrorType);
    EXPECT_EQ(XApex::theirError, kErrDataCorruption);
    EXPECT_STREQ(XApex::theirErrorParamString1, "(Not 8 bit art)");
    XApex::ClearError();

    // With the usual 14 + 40 header bytes, 60 bytes leave 6 for pixels, where two padded rows need
    // 24.
    m = block(std::vector<uint8_t>(file24.begin(), file24.begin() + 60));
    EXPECT_THROW(strip.LoadTrueColorPicture(m.get()), ErrorType);
    XApex::ClearError();

    EXPECT_THROW(strip.LoadBMPResource(0x12345), ErrorType);
    EXPECT_EQ(XApex::theirError, kErrResourceNotFound);
    // The resource number is reported in decimal: 0x12345 is 74565.
    EXPECT_STREQ(XApex::theirErrorParamString1, "74565");
    XApex::ClearError();
}

} // namespace
