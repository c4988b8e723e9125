/*
 * Checks the drawing ports by filling, copying, measuring and drawing into small buffers, then
 * comparing pixels with values worked out in each test. Most tests follow one path: make a port of
 * a given size and depth, paint a known pattern, run one operation, and scan both the touched and
 * the untouched pixels. The screen tests share process-wide state, namely the current presenter,
 * the globals and the static screen port pointer, so each sets up what it needs and clears it
 * before it ends. There the presenter has to be current before XInitScreenPort, and copied pixels
 * reach the display when the screen port is closed.
 */
#include "Engine/core/XApex.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/files/XPlatGlobals.h"
#include "Platform/Presenter.h"
#include "Platform/Trace.h"
#include "Platform/Utf8.h"
#include "Support/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace rendertest;

namespace {

// A plain surface over a caller's buffer that relies on the base rectangle fill.
class BufferSurface : public XAbstractDraw {
public:
    // Rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits take 15 bytes, and (15 + 3) &
    // ~3 gives 16. m_bits is sized from m_rowBytes, which works because members are initialised in
    // declaration order, so m_rowBytes must stay declared before m_bits. The 0xEE fill makes bytes
    // that no drawing reached recognisable.
    BufferSurface(int width, int height, int depth)
        : m_width(width), m_height(height), m_depth(depth), m_rowBytes((depth / 8 * width + 3) & ~3),
          m_bits(static_cast<size_t>(m_rowBytes) * height, 0xEE)
    {
    }
    uint8_t* GetBits() override { return m_bits.data(); }
    void CloseBits() override { ++closes; }
    XRect GetBounds() override { return {0, 0, m_width, m_height}; }
    int GetRowBytes() const override { return m_rowBytes; }
    int GetDepth() const override { return m_depth; }
    // Turns a top-down y into the bottom-up storage: with a height of 3, row 0 is the third stored
    // row and starts at 2 * m_rowBytes.
    const uint8_t* Row(int y) const { return m_bits.data() + static_cast<size_t>(m_height - 1 - y) * m_rowBytes; }
    // Counts CloseBits calls so that a test can check that a fill gives the bits back exactly
    // once.
    int closes = 0;

private:
    int m_width, m_height, m_depth, m_rowBytes;
    std::vector<uint8_t> m_bits;
};

// Makes a presenter current for one scope and resets it to null on every way out, including the
// early return of a failed ASSERT. Declare it after the presenter it points to, so that the
// pointer is cleared before that presenter is destroyed.
struct PresenterScope {
    explicit PresenterScope(platform::Presenter* p) { platform::SetCurrentPresenter(p); }
    ~PresenterScope() { platform::SetCurrentPresenter(nullptr); }
};

} // namespace

TEST(DrawPort, RowBytesAndBufferSizeByDepthAndWidth)
{
    struct Case {
        int depth, width, rowBytes;
    };
    // The expected values are depth / 8 * width rounded up to 4 bytes: 7 pixels at 24 bits need 21
    // bytes and get 24, while 4 pixels need 12 and get no padding.
    const Case cases[] = {{8, 1, 4},  {8, 4, 4},   {8, 5, 8},   {16, 3, 8},  {16, 2, 4},
                          {24, 1, 4}, {24, 4, 12}, {24, 5, 16}, {24, 7, 24}, {32, 3, 12}};
    for (const Case& c : cases) {
        XDrawPort port;
        MakePort(port, c.width, 3, c.depth);
        EXPECT_EQ(port.GetRowBytes(), c.rowBytes) << c.depth << " bits, width " << c.width;
        EXPECT_EQ(port.GetByteSize(), 3 * c.rowBytes);
        EXPECT_EQ(port.GetDepth(), c.depth);
        EXPECT_EQ(port.GetBounds(), XRect(0, 0, c.width, 3));
    }
    XDrawPort bad;
    const XRect r(0, 0, 4, 4);
    // A depth of 12 is refused with an exception. The error state is static, so it is cleared
    // afterwards and does not carry over into the next test.
    EXPECT_THROW(bad.XInitPort(&r, 12, false, true, false), ErrorType);
    XApex::ClearError();
}

TEST(DrawPort, RowsAreStoredBottomUpAndTheOriginMovesEveryCoordinate)
{
    XDrawPort port;
    MakePort(port, 6, 4, 8);
    port.XFillRect(XRect(1, 0, 2, 1), 77);
    // The port is 4 rows high, so row 0 is the last stored one, 3 row lengths into the buffer.
    EXPECT_EQ(port.GetBits()[3 * port.GetRowBytes() + 1], 77);
    port.SetOrigin(2, 1);
    // With the origin at (2, 1) the local pixel (0, 0) lands on port pixel (2, 1), which is stored
    // row 4 - 1 - 1 = 2. Pixel8 takes port coordinates and ignores the origin.
    port.XFillRect(XRect(0, 0, 1, 1), 78);
    EXPECT_EQ(Pixel8(port, 2, 1), 78);
    EXPECT_EQ(port.GetBits()[2 * port.GetRowBytes() + 2], 78);
    // After the origin is added, both rectangles still lie wholly outside the 6 x 4 port: the
    // first ends at x = -8 and the second starts at x = 12. The scan covers the row padding too,
    // so a stray write there would also show.
    port.XFillRect(XRect(-50, -50, -10, -10), 79);
    port.XFillRect(XRect(10, 0, 20, 5), 79);
    for (int i = 0; i < port.GetByteSize(); ++i) EXPECT_NE(port.GetBits()[i], 79);
}

TEST(DrawPort, BaseFillWritesWholePixelsOnOddWidths)
{
    LoadBuiltPalette();
    BufferSurface s(5, 3, 24);
    // Three pixels of 3 bytes each, starting at byte 3 of the row: neither the start nor the
    // length of 9 bytes is a multiple of 4, so a fill working in 4-byte units would spill over an
    // edge.
    s.XFillRect(XRect(1, 1, 4, 3), 100);
    const uint32_t c = PaletteBGR(100);
    for (int y = 0; y < 3; ++y) {
        const uint8_t* row = s.Row(y);
        for (int x = 0; x < 5; ++x) {
            const uint32_t got = row[3 * x] | (row[3 * x + 1] << 8) | (row[3 * x + 2] << 16);
            const bool inside = x >= 1 && x < 4 && y >= 1;
            EXPECT_EQ(got, inside ? c : 0xEEEEEEu) << x << "," << y;
        }
        // Five pixels use bytes 0 to 14 of the 16-byte row, so byte 15 is padding and must keep
        // its first value.
        EXPECT_EQ(row[15], 0xEE) << "row padding";
    }
    EXPECT_EQ(s.closes, 1);

    // The colour-argument rule: 0 is drawn as 245, 255 as 244; at 8 bits the index itself.
    BufferSurface e(3, 2, 8);
    e.XFillRect(XRect(0, 0, 1, 1), 0);
    e.XFillRect(XRect(1, 0, 2, 1), 255);
    e.XFillRect(XRect(2, 0, 3, 1), 8);
    EXPECT_EQ(e.Row(0)[0], XDrawPort::sColorIndexTranslateTable[245]);
    EXPECT_EQ(e.Row(0)[1], XDrawPort::sColorIndexTranslateTable[244]);
    // Argument 8 is expected to take table entry 7. The expected bytes are read from the table, so
    // these checks hold the choice of entry and not its contents.
    EXPECT_EQ(e.Row(0)[2], XDrawPort::sColorIndexTranslateTable[7]);
    EXPECT_NE(e.Row(0)[0], 0);
    // A rectangle wholly outside the surface must draw nothing; row 1 was not filled before and
    // still shows 0xEE.
    e.XFillRect(XRect(10, 10, 20, 20), 100);
    EXPECT_EQ(e.Row(1)[0], 0xEE);
}

TEST(DrawPort, TransparentCopyClipsBothRectanglesInStep)
{
    // What is cut from one rectangle must be cut from the other by the same amount. In the second
    // case the source starts at x = -2, so two columns go from its left and two from the left of
    // the destination, leaving 2 to 5 there.
    struct Case {
        const char* what;
        XRect src, dst;
        XPoint srcOrigin, dstOrigin;
        XRect copied; // in destination port coordinates
        // Each offset is the source corner plus source origin, less the destination corner plus
        // destination origin. With origins (3, 1) and (1, 2) and both corners at (0, 0) that gives
        // (3 - 1, 1 - 2) = (2, -1).
        int dx, dy;   // source port point = destination port point + (dx, dy)
    };
    // Source port 10 x 8, destination port 6 x 5.
    const Case cases[] = {
        {"inside both", {1, 1, 4, 3}, {2, 1, 5, 3}, {0, 0}, {0, 0}, {2, 1, 5, 3}, -1, 0},
        {"left of the source", {-2, 0, 3, 2}, {0, 0, 5, 2}, {0, 0}, {0, 0}, {2, 0, 5, 2}, -2, 0},
        {"above the destination", {0, 0, 3, 4}, {1, -3, 4, 1}, {0, 0}, {0, 0}, {1, 0, 4, 1}, -1, 3},
        {"past the destination's right and bottom", {0, 0, 9, 8}, {2, 2, 11, 10}, {0, 0}, {0, 0}, {2, 2, 6, 5}, -2, -2},
        {"origins move both", {0, 0, 2, 2}, {0, 0, 2, 2}, {3, 1}, {1, 2}, {1, 2, 3, 4}, 2, -1},
        {"entirely outside", {0, 0, 3, 3}, {7, 0, 10, 3}, {0, 0}, {0, 0}, {}, 0, 0},
        {"empty after clipping", {-5, 0, -1, 2}, {0, 0, 4, 2}, {0, 0}, {0, 0}, {}, 0, 0},
    };
    for (const Case& c : cases) {
        XDrawPort src, dst;
        MakePort(src, 10, 8, 8);
        MakePort(dst, 6, 5, 8);
        // Gives each source pixel its own value, from 10 at (0, 0) to 89 at (9, 7), so a copy that
        // is off by one row or column is noticed. None equals the destination's background of 1.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 10; ++x) src.XFillRect(XRect(x, y, x + 1, y + 1), 10 + 10 * y + x);
        // One transparent pixel at port position (1, 1). In the first case destination pixel (2,
        // 1) maps to it and must keep the background.
        src.XFillRect(XRect(1, 1, 2, 2), XDrawPort::kTransparent);
        dst.XFillRect(XRect(0, 0, 6, 5), 1);
        // The origins are set after the fills, so the patterns are laid out in port coordinates,
        // which is what the expected values count in.
        src.SetOrigin(c.srcOrigin);
        dst.SetOrigin(c.dstOrigin);
        src.XCopyBitsTransparent(&dst, c.src, c.dst);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x) {
                const int sx = x + c.dx, sy = y + c.dy;
                const bool copied = c.copied.Contains({x, y}) && !(sx == 1 && sy == 1);
                EXPECT_EQ(Pixel8(dst, x, y), copied ? 10 + 10 * sy + sx : 1) << c.what << " at " << x << "," << y;
            }
    }
}

TEST(DrawPort, CopyBitsConvertsDepthsAndPresentsOnTheScreenPort)
{
    LoadBuiltPalette();
    XDrawPort indexed, composed;
    MakePort(indexed, 4, 4, 8);
    MakePort(composed, 8, 8, 24);
    indexed.XFillRect(XRect(0, 0, 4, 4), 120);
    indexed.XFillRect(XRect(1, 1, 2, 2), 30);
    // The origin moves the copied block to (2, 2), so the odd pixel at (1, 1) of the indexed port
    // appears at (3, 3), and (1, 1) of the composed port stays 0.
    composed.SetOrigin(2, 2);
    indexed.XCopyBits(&composed, XRect(0, 0, 4, 4), XRect(0, 0, 4, 4));
    EXPECT_EQ(Pixel24(composed, 2, 2), PaletteBGR(120));
    EXPECT_EQ(Pixel24(composed, 3, 3), PaletteBGR(30));
    EXPECT_EQ(Pixel24(composed, 1, 1), 0u);

    // Overlapping rectangles of one port come out whole.
    composed.SetOrigin(0, 0);
    // The block moves by (1, 1) onto itself. Copying from the top left in place would overwrite
    // (3, 3), which holds colour 30, before it was read for (4, 4).
    composed.XCopyBits(&composed, XRect(2, 2, 6, 6), XRect(3, 3, 7, 7));
    EXPECT_EQ(Pixel24(composed, 4, 4), PaletteBGR(30));
    EXPECT_EQ(Pixel24(composed, 6, 6), PaletteBGR(120));

    platform::HeadlessPresenter display(1024, 768, 32);
    PresenterScope scope(&display);
    NewGlobals();
    Get_ShlGlobals()->mShlRect = XRect(0, 0, 40, 30);
    // Shifts the port on the display: port pixel (4, 4) is expected at display pixel (9, 4), and
    // the presented rectangle (0, 0, 8, 8) becomes (5, 0, 13, 8).
    Get_ShlGlobals()->mStageOrigin = XPoint(5, 0);
    {
        XDrawPort screen;
        screen.XInitScreenPort();
        EXPECT_EQ(XDrawPort::theirScreenDrawPort, &screen);
        EXPECT_EQ(screen.GetDepth(), 32);
        EXPECT_EQ(screen.GetSize(), XPoint(40, 30));
        // Open and Close return true for failure and false for success, so the expectations read
        // the other way round from what one might assume.
        ASSERT_FALSE(XDrawPort::OpenScreenDrawPort());
        EXPECT_TRUE(XDrawPort::OpenScreenDrawPort()) << "opening twice fails";
        composed.XCopyBits(&screen, XRect(0, 0, 8, 8), XRect(0, 0, 8, 8));
        // Copying to the open screen port changes its buffer but presents nothing; the single
        // present comes from the close.
        EXPECT_EQ(display.PresentCalls(), 0);
        EXPECT_FALSE(XDrawPort::CloseScreenDrawPort());
        EXPECT_EQ(display.PresentCalls(), 1);
        const XRGBQuad q = XAbstractDraw::theirIdealBitmap.colors[30];
        EXPECT_EQ(display.Pixel(5 + 4, 4), (platform::Rgb{q.red, q.green, q.blue}));
        EXPECT_EQ(display.PresentedRects().back(), (platform::Rect{5, 0, 13, 8}));
        EXPECT_TRUE(XDrawPort::CloseScreenDrawPort()) << "closing twice fails";

        // Opening also fails while the presenter has no window. The window is put back before the
        // port is destroyed at the end of the block.
        display.SetHasWindow(false);
        EXPECT_TRUE(XDrawPort::OpenScreenDrawPort());
        display.SetHasWindow(true);
    }
    // Destroying the screen port clears the static pointer to it. The inner block makes that
    // happen before the globals are deleted.
    EXPECT_EQ(XDrawPort::theirScreenDrawPort, nullptr);
    DeleteGlobals();
}

// Every width and start column of a 24-bit to 32-bit copy (the screen's), and copies within one port in every
// direction: each pixel lands where it should with its own bytes, and nothing beside the rectangle moves.
TEST(DrawPort, CopiedRowsKeepEveryPixelAndTouchNothingElse)
{
    // Wide enough for the largest case: left 3, shift 3 and width 40 end at column 46, leaving
    // columns on the right to check for stray writes.
    constexpr int kW = 48, kH = 6;
    // Fills stored rows directly, so y counts from the bottom here. Values wrap at 256; the
    // factors 7 and 31 make neighbouring bytes and rows differ.
    auto pattern = [](XDrawPort& port, int depth, int seed) {
        const XPoint size = port.GetSize();
        for (int y = 0; y < size.y; ++y)
            for (int b = 0; b < size.x * depth / 8; ++b)
                port.GetBits()[static_cast<size_t>(y) * port.GetRowBytes() + b] =
                    static_cast<uint8_t>(seed + 7 * b + 31 * y);
    };
    // Reads one pixel by its top-down y, copying just depth / 8 bytes so that the upper bytes stay
    // 0. A 24-bit source pixel compared with a 32-bit one therefore also demands that the fourth
    // byte be written as 0.
    auto bytes = [](XDrawPort& port, int x, int y, int depth) {
        const uint8_t* p =
            port.GetBits() + static_cast<size_t>(port.GetSize().y - 1 - y) * port.GetRowBytes() + x * depth / 8;
        uint32_t v = 0;
        std::memcpy(&v, p, size_t(depth / 8));
        return v;
    };
    XDrawPort from, to;
    MakePort(from, kW, kH, 24);
    MakePort(to, kW, kH, 32);
    pattern(from, 24, 1);
    for (int width = 1; width <= 40; ++width)
        for (int left = 0; left < 4; ++left) {
            pattern(to, 32, 99);
            // Keeps the whole destination as it was, which gives the expected value of each pixel
            // outside the copied rectangle.
            XDrawPort before;
            MakePort(before, kW, kH, 32);
            std::memcpy(before.GetBits(), to.GetBits(), size_t(to.GetByteSize()));
            // The four start columns put the source at bytes 0, 3, 6 and 9, which covers all four
            // alignments within a 4-byte word. The destination is shifted by (3, 1), so the check
            // looks back to x - 3, y - 1.
            const XRect r(left, 1, left + width, 4), at(left + 3, 2, left + 3 + width, 5);
            from.XCopyBits(&to, r, at);
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    const bool inside = at.Contains(XPoint(x, y));
                    const uint32_t want = inside ? bytes(from, x - 3, y - 1, 24) : bytes(before, x, y, 32);
                    ASSERT_EQ(bytes(to, x, y, 32), want) << width << " from " << left << " at " << x << "," << y;
                }
        }
    // Rows that end at the last pixel of the source's buffer: no wide read may pass it.
    for (int width = 1; width <= kW; ++width) {
        pattern(to, 32, 99);
        // Row 0 is stored last, and 48 pixels of 3 bytes fill 144 bytes with no padding, so the
        // last pixel of this rectangle ends exactly at the end of the buffer.
        const XRect r(kW - width, 0, kW, 1), at(0, 0, width, 1);
        from.XCopyBits(&to, r, at);
        for (int x = 0; x < width; ++x)
            ASSERT_EQ(bytes(to, x, 0, 32), bytes(from, kW - width + x, 0, 24)) << width << " at " << x;
    }
    // Within one port: the source as it was before the copy, whichever way the rectangles overlap.
    for (const XPoint shift :
         {XPoint(1, 0), XPoint(-1, 0), XPoint(0, 1), XPoint(0, -1), XPoint(3, 2), XPoint(-2, -3)}) {
        XDrawPort port, was;
        MakePort(port, kW, kH + 4, 24);
        MakePort(was, kW, kH + 4, 24);
        pattern(port, 24, 5);
        std::memcpy(was.GetBits(), port.GetBits(), size_t(port.GetByteSize()));
        // A block of 26 x 4 pixels, larger than each shift, so source and destination overlap
        // every time. The shifts (3, 2) and (-2, -3) still stay within the 48 x 10 port.
        const XRect r(4, 3, 30, 7);
        XRect at = r;
        at.Offset(shift.x, shift.y);
        port.XCopyBits(&port, r, at);
        for (int y = 0; y < kH + 4; ++y)
            for (int x = 0; x < kW; ++x) {
                const bool inside = at.Contains(XPoint(x, y));
                const uint32_t want = inside ? bytes(was, x - shift.x, y - shift.y, 24) : bytes(was, x, y, 24);
                ASSERT_EQ(bytes(port, x, y, 24), want) << shift.x << "," << shift.y << " at " << x << "," << y;
            }
    }
}

TEST(DrawPort, TheScreenPortFollowsThePlayRectangle)
{
    LoadBuiltPalette();
    platform::HeadlessPresenter display(1024, 768, 24);
    PresenterScope scope(&display);
    NewGlobals();
    CShlGlobals& shl = *Get_ShlGlobals();
    shl.mShlRect = XRect(0, 0, 40, 30);
    XDrawPort composed;
    // Larger than each window used below, the widest being 150 x 120, so the source is never what
    // limits the copy.
    MakePort(composed, 200, 200, 24);
    composed.XFillRect(XRect(0, 0, 200, 200), 120);
    {
        XDrawPort screen;
        screen.XInitScreenPort();
        // A resized window: wider, then narrower; the row length is rounded to 4 bytes at the screen's depth.
        for (const XRect& window : {XRect(10, 20, 111, 70), XRect(0, 0, 21, 13), XRect(0, 0, 150, 120)}) {
            // Just the size of the window is kept: (10, 20, 111, 70) becomes (0, 0, 101, 50). The
            // live screen port is resized by the same call.
            shl.SetShlRect(window);
            const int width = window.Width(), height = window.Height();
            EXPECT_EQ(shl.mShlRect, XRect(0, 0, width, height));
            EXPECT_EQ(screen.GetSize(), XPoint(width, height));
            // A width of 101 needs 303 bytes and gets 304; 21 needs 63 and gets 64; 150 needs 450
            // and gets 452.
            EXPECT_EQ(screen.GetRowBytes(), (3 * width + 3) & ~3);
            EXPECT_EQ(screen.GetByteSize(), height * ((3 * width + 3) & ~3));
            // Its last row and column can be drawn and shown.
            ASSERT_FALSE(XDrawPort::OpenScreenDrawPort());
            composed.XCopyBits(&screen, XRect(0, 0, width, height), XRect(0, 0, width, height));
            EXPECT_EQ(Pixel24(screen, width - 1, height - 1), PaletteBGR(120));
            EXPECT_FALSE(XDrawPort::CloseScreenDrawPort());
            const XRGBQuad q = XAbstractDraw::theirIdealBitmap.colors[120];
            EXPECT_EQ(display.Pixel(width - 1, height - 1), (platform::Rgb{q.red, q.green, q.blue}));
        }
    }
    // Without a screen port only the rectangle changes.
    shl.SetShlRect(XRect(0, 0, 64, 48));
    EXPECT_EQ(shl.mShlRect, XRect(0, 0, 64, 48));
    DeleteGlobals();
}

TEST(DrawPort, ScreenBelowTheMinimumSizeIsRefused)
{
    LoadBuiltPalette();
    platform::HeadlessPresenter small(800, 600, 32);
    PresenterScope scope(&small);
    XDrawPort screen;
    // Initialising the port succeeds on the small display; the size is refused later, when the
    // port is opened.
    screen.XInitScreenPort();
    std::vector<std::string> lines;
    // The sink refers to the local vector, so it is removed again before the first ASSERT, which
    // could leave the test early and let the sink outlive the vector.
    platform::SetTraceSink([&](unsigned, const char* line) { lines.emplace_back(line); });
    EXPECT_TRUE(XDrawPort::OpenScreenDrawPort());
    platform::SetTraceSink({});
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("below 1024X768"), std::string::npos);
    // The refused open left nothing open, so closing fails as well.
    EXPECT_TRUE(XDrawPort::CloseScreenDrawPort());
}

TEST(DrawPort, NoPresenterMeansNoScreenPort)
{
    LoadBuiltPalette();
    XDrawPort screen;
    // Relies on no presenter being current, which is why the other tests reset theirs through
    // PresenterScope.
    EXPECT_THROW(screen.XInitScreenPort(), ErrorType);
    EXPECT_STREQ(XApex::theirErrorParamString1, "GetDC");
    XApex::ClearError();
    EXPECT_TRUE(XDrawPort::OpenScreenDrawPort());
}

TEST(DrawPort, BrightnessLevels)
{
    // An accepted factor becomes a step of one eighth, 25 out of 200. The step is not simply the
    // nearest: 0.3 gives 2/8, but 0.31 already gives 3/8 although 0.25 is slightly closer. 1.5
    // counts as full and -0.4 as black, while 2.0 and -1.0 return false and leave the pixels
    // alone.
    struct Case {
        float factor;
        bool matched;
        int from200;
    };
    const Case cases[] = {
        {1.0f, true, 200},  {0.0f, true, 0},     {0.3f, true, 50},  {0.31f, true, 75},  {0.5f, true, 100},
        {0.12f, true, 25},  {0.62f, true, 125},  {0.75f, true, 150}, {0.87f, true, 175}, {0.55f, true, 100},
        {1.5f, true, 200},  {-0.4f, true, 0},    {2.0f, false, 200}, {-1.0f, false, 200},
    };
    for (const Case& c : cases) {
        XDrawPort port;
        MakePort(port, 3, 2, 24);
        std::memset(port.GetBits(), 200, static_cast<size_t>(port.GetByteSize()));
        EXPECT_EQ(port.ApplyBrightness(c.factor), c.matched) << c.factor;
        // Three pixels take 9 of the 12 bytes in a row, and the loop runs over the padding too,
        // which is expected to be scaled like the pixels.
        for (int i = 0; i < port.GetByteSize(); ++i) ASSERT_EQ(port.GetBits()[i], c.from200) << c.factor;
    }
}

TEST(DrawPort, EightBitToHighColourSkipsTheTransparentIndex)
{
    LoadBuiltPalette();
    for (int depth : {16, 24, 32}) {
        platform::HeadlessPresenter display(1024, 768, depth);
        PresenterScope scope(&display);
        XDrawPort port;
        const XRect r(0, 0, 5, 3);
        // The high-colour buffer takes its depth from the current presenter, so the presenter
        // scope has to be in place before this call.
        port.XInitPort(&r, 8, false, true, true);
        ASSERT_NE(port.GetHiColorBits(), nullptr);
        ASSERT_EQ(port.GetHiColorDepth(), depth);
        std::memset(port.GetHiColorBits(), 0xAB, static_cast<size_t>(port.GetHiColorRowBytes()) * 3);
        port.XFillRect(XRect(0, 0, 5, 3), 60);
        port.XFillRect(XRect(2, 1, 3, 2), XDrawPort::kTransparent);
        // Clipped to the port this covers columns 0 to 3 of all three rows. Column 4 and the
        // transparent pixel (2, 1) must therefore keep the 0xAB bytes.
        port.Copy8BitToHiColorWithTransparency(XRect(-3, -3, 4, 10));
        const XRGBQuad q = XAbstractDraw::theirIdealBitmap.colors[60];
        // At 16 bits each channel keeps its upper 5 bits, with red from bit 10: a channel of 255
        // becomes 31. At 32 bits the top byte is expected to be 0, since the mask includes it.
        const uint32_t want = depth == 16 ? ((q.red >> 3) << 10) | ((q.green >> 3) << 5) | (q.blue >> 3)
                                          : (uint32_t{q.red} << 16) | (q.green << 8) | q.blue;
        const int bpp = depth / 8;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                const uint8_t* p = port.GetHiColorBits() + static_cast<size_t>(2 - y) * port.GetHiColorRowBytes() + x * bpp;
                uint32_t got = 0;
                // At 24 bits just 3 bytes are taken, because a fourth would belong to the next
                // pixel or to the padding.
                std::memcpy(&got, p, static_cast<size_t>(std::min(bpp, 3)));
                if (bpp == 4) std::memcpy(&got, p, 4);
                const uint32_t mask = bpp == 2 ? 0xFFFF : bpp == 3 ? 0xFFFFFF : 0xFFFFFFFF;
                const bool copied = x < 4 && !(x == 2 && y == 1);
                EXPECT_EQ(got & mask, copied ? want : (0xABABABABu & mask)) << depth << " bits at " << x << "," << y;
            }
    }
}

TEST(DrawPort, RemapColourKeepsTheOriginalOnce)
{
    XDrawPort port;
    MakePort(port, 4, 2, 8);
    port.XFillRect(XRect(0, 0, 4, 2), 30);
    port.XFillRect(XRect(0, 0, 1, 1), 50);
    port.XRemapColor(30, 40);
    // The second remap works on the result of the first: 30 becomes 40 and then 41, while the
    // pixel of 50 matches neither call and stays.
    port.XRemapColor(40, 41);
    EXPECT_EQ(Pixel8(port, 0, 0), 50);
    EXPECT_EQ(Pixel8(port, 3, 1), 41);
}

TEST(DrawPort, FramesAndPictureOfTheBuffer)
{
    LoadBuiltPalette();
    XDrawPort port;
    MakePort(port, 6, 5, 24);
    port.XFrameRect(XRect(1, 1, 5, 4), 120);
    EXPECT_EQ(Pixel24(port, 1, 1), PaletteBGR(120));
    // Right and bottom are exclusive, so the frame's last pixel is (4, 3), and (5, 4) lies outside
    // it.
    EXPECT_EQ(Pixel24(port, 4, 3), PaletteBGR(120));
    EXPECT_EQ(Pixel24(port, 2, 2), 0u);
    EXPECT_EQ(Pixel24(port, 5, 4), 0u);

    const std::vector<uint8_t> dib = port.MakePictureFromBuffer(XRect(1, 1, 4, 3));
    XBitmapInfoHeader h;
    ASSERT_GE(dib.size(), sizeof h);
    std::memcpy(&h, dib.data(), sizeof h);
    EXPECT_EQ(h.biWidth, 3);
    EXPECT_EQ(h.biHeight, 2);
    EXPECT_EQ(h.biBitCount, 24);
    // Three pixels take 9 bytes, padded to 12, for 2 rows; with the 40-byte header in front the
    // whole picture is 64 bytes.
    EXPECT_EQ(h.biSizeImage, 2u * 12);
    ASSERT_EQ(dib.size(), 40u + 24);
    // The last stored row is the picture's top row: (1,1), (2,1), (3,1) all on the frame.
    const uint8_t* top = dib.data() + 40 + 12;
    // Bytes 3 to 5 are the second pixel of the row, (2, 1), which lies on the frame's top edge.
    EXPECT_EQ(top[3] | (top[4] << 8) | (top[5] << 16), PaletteBGR(120));
}

TEST(DrawPort, EachFaceSizeAndWeightMeasuresTextWithItsOwnWidths)
{
    platform::FontRenderer& fonts = platform::FontRenderer::Instance();
    ASSERT_TRUE(fonts.Available());
    auto measure = [&](const char* text, int height, bool bold) {
        return fonts.Measure(platform::FontSpec{platform::FontFace::Small, height, bold, false}, text,
                             std::strlen(text));
    };
    const platform::TextExtent small = measure("Qwyz", 13, false);
    const platform::TextExtent large = measure("Qwyz", 26, false);
    const platform::TextExtent bold = measure("Qwyz", 13, true);
    // Doubling the height should about double the extents; asking for more than one and a half
    // times leaves room for rounding.
    EXPECT_GT(large.width, small.width * 3 / 2);
    EXPECT_GT(large.height, small.height * 3 / 2);
    EXPECT_GT(bold.width, small.width);
    // Asked again after the others, each size gives what it gave first.
    EXPECT_EQ(measure("Qwyz", 13, false).width, small.width);
    EXPECT_EQ(measure("Qwyz", 13, false).height, small.height);
    EXPECT_EQ(measure("Qwyz", 26, false).width, large.width);
    // Characters first met at one size after another size was measured are measured at their own size.
    const int smallNew = measure("HJK", 13, false).width, largeNew = measure("HJK", 26, false).width;
    EXPECT_GT(largeNew, smallNew * 3 / 2);
}

// Text is UTF-8: the two bytes of "ë" draw the one glyph that the byte of an earlier edition's Latin-1 text stands
// for, and a text cut to a width is never cut inside a character.
TEST(DrawPort, TextIsUtf8AndIsCutBetweenItsCharacters)
{
    platform::FontRenderer& fonts = platform::FontRenderer::Instance();
    ASSERT_TRUE(fonts.Available());
    const platform::FontSpec spec{platform::FontFace::Sans, 14, false, false};
    auto drawn = [&](const std::string& text) {
        platform::TextMask mask;
        EXPECT_TRUE(fonts.Render(spec, text.data(), text.size(), mask));
        return mask;
    };
    const platform::TextMask utf8 = drawn("Zo\xC3\xAB"), latin1 = drawn("Zo\xEB");
    EXPECT_EQ(utf8.width, latin1.width);
    EXPECT_EQ(utf8.coverage, latin1.coverage);
    EXPECT_EQ(fonts.Measure(spec, "Zo\xC3\xAB", 4).width, fonts.Measure(spec, "Zo\xEB", 3).width);

    // One single-byte letter followed by 30 two-byte characters. Character boundaries thus fall on
    // odd byte offsets, and a cut after an even number of bytes would split a character.
    std::string name = "a";
    for (int i = 0; i < 30; ++i) name += "\xC3\xA9";
    for (int width = 8; width < 300; width += 3) {
        // CutTextToLength can change both the font and the text it is given, so each width starts
        // with fresh ones.
        platform::FontSpec font = XDrawPort::GetHFont(0, 3);
        std::string text = name;
        XDrawPort::CutTextToLength(font, 0, text, width);
        EXPECT_TRUE(IsValidUtf8(text)) << "cut to " << width << " pixels";
    }
}

TEST(DrawPort, TextFontsAndCutting)
{
    // Sizes 0 to 3 pick a preset height, while a negative size is the height itself: -16 gives 16.
    // Style bit 1 sets bold and bit 2 sets italic.
    struct Case {
        long style;
        int size;
        platform::FontFace face;
        int height;
    };
    const Case cases[] = {{0, 0, platform::FontFace::Sans, 12},   {0, 1, platform::FontFace::Small, 10},
                          {0, 2, platform::FontFace::Sans, 15},   {1, 3, platform::FontFace::Serif, 28},
                          {0, -16, platform::FontFace::Small, 16}, {2, -17, platform::FontFace::Serif, 17}};
    for (const Case& c : cases) {
        const platform::FontSpec f = XDrawPort::GetHFont(c.style, c.size);
        EXPECT_EQ(f.face, c.face) << c.size;
        EXPECT_EQ(f.pixelHeight, c.height) << c.size;
        EXPECT_EQ(f.bold, (c.style & 1) != 0);
        EXPECT_EQ(f.italic, (c.style & 2) != 0);
    }

    ASSERT_TRUE(platform::FontRenderer::Instance().Available());
    platform::FontSpec font = XDrawPort::GetHFont(0, 3);
    std::string text = "A rather long caption";
    EXPECT_EQ(XDrawPort::CutTextToLength(font, 0, text, 2000), 0);
    EXPECT_EQ(text, "A rather long caption");
    // The result is 0 when the text already fits. Here it is 2: the font comes back with a height
    // of 12, and the text still had to be shortened to end in two dots.
    EXPECT_EQ(XDrawPort::CutTextToLength(font, 0, text, 60), 2);
    EXPECT_EQ(font.pixelHeight, 12);
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "..");
    // Measured with the font as CutTextToLength left it, and with the dots included in the width.
    EXPECT_LE(platform::FontRenderer::Instance().Measure(font, text.data(), text.size()).width, 60);

    LoadBuiltPalette();
    XDrawPort port;
    MakePort(port, 80, 30, 24);
    port.SetOrigin(3, 2);
    const XRect extent = port.GetTextRect("Kovi", 0, 0);
    EXPECT_GT(extent.right, 10);
    EXPECT_GT(extent.bottom, 8);
    XRect where(5, 5, 60, 25);
    port.XDrawText("Kovi", &where, 120, 20, 0, 0, 0);
    EXPECT_EQ(where, XRect(5, 5, 60, 25));
    int ink = 0, back = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 80; ++x) {
            const uint32_t p = Pixel24(port, x, y);
            // The rectangle (5, 5, 60, 25) moved by the origin (3, 2): x from 8 to 63 and y from 7
            // to 27.
            const bool inRect = x >= 8 && x < 63 && y >= 7 && y < 27;
            // Ink is anything in the rectangle that is neither background nor untouched, so edge
            // pixels blended between the two colours count as well.
            if (inRect && p != PaletteBGR(20) && p != 0) ++ink;
            if (p == PaletteBGR(20)) ++back;
            if (!inRect) {
                EXPECT_EQ(p, 0u) << x << "," << y;
            }
        }
    EXPECT_GT(ink, 10);
    EXPECT_GT(back, 10);
}
