/*
 * Presents small generated pictures through a WindowPresenter into a headless window and compares
 * pixels both in the presenter's own record and as read back from the window. Each picture works
 * out its expected colours while it is filled, so the same comparison serves every depth. The
 * tests cover partial updates, overlays that outlast frames, and a presenter switched off for a
 * while.
 */
#include "Platform/WindowPresenter.h"

#include "Platform/Framebuffer.h"
#include "Platform/HeadlessWindows.h"

#include <gtest/gtest.h>

#include <vector>

using namespace platform;

namespace {

constexpr int kWindowPresenterWidth = 23;
constexpr int kWindowPresenterHeight = 9;

// A picture of the given depth whose pixel (x, y) has a colour of its own, with the palette for depth 8.
struct WindowPresenterPicture {
    // Rows are padded to a multiple of four bytes: 23 pixels take 24 bytes at depth 8, 72 at depth
    // 24 and 92 at depth 32.
    explicit WindowPresenterPicture(int depth) : depth(depth), rowBytes(((kWindowPresenterWidth * depth / 8) + 3) & ~3)
    {
        bits.assign(size_t(rowBytes) * kWindowPresenterHeight, 0);
        for (int i = 0; i < 256; ++i) palette[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)};
        for (int y = 0; y < kWindowPresenterHeight; ++y)
            for (int x = 0; x < kWindowPresenterWidth; ++x) {
                // Rows are stored bottom up: y = 0 is the last row, at 8 * rowBytes, and y = 8 is
                // at offset 0.
                uint8_t* p = bits.data() + size_t(kWindowPresenterHeight - 1 - y) * rowBytes + size_t(x) * (depth / 8);
                // The index wraps at 256: pixel (22, 8) gives 282 and so uses entry 26.
                const uint8_t index = uint8_t(x * 11 + y * 5);
                const Rgb c = depth == 8 ? palette[index] : Rgb{uint8_t(x * 10), uint8_t(y * 20), uint8_t(x + y)};
                if (depth == 8) p[0] = index;
                else p[0] = c.blue, p[1] = c.green, p[2] = c.red;
                // A non-zero fourth byte would show up in the comparison if it leaked into a
                // pixel, since expected colours have zero there.
                if (depth == 32) p[3] = 0x5A; // never shown
                expected[y][x] = uint32_t{c.red} << 16 | uint32_t{c.green} << 8 | c.blue;
            }
    }
    // The view points into this picture's own bits, so the picture must outlive its use.
    PixelView View() const { return {bits.data(), kWindowPresenterWidth, kWindowPresenterHeight, rowBytes, depth, palette}; }

    int depth;
    int rowBytes;
    std::vector<uint8_t> bits;
    Rgb palette[256];
    uint32_t expected[kWindowPresenterHeight][kWindowPresenterWidth];
};

class WindowPresenterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WindowDesc desc;
        desc.rect = {0, 0, kWindowPresenterWidth, kWindowPresenterHeight};
        window = windows.CreateWindow(desc);
        windows.ShowWindow(window, ShowCommand::kShow);
        presenter.SetWindow(window);
    }
    // A window that cannot be read yields 0xDEAD, which makes the comparison fail.
    uint32_t InWindow(int x, int y)
    {
        Framebuffer shown;
        return windows.ReadPixels(window, shown) ? shown.Pixel(x, y) : 0xDEAD;
    }

    // Declared before the presenter, which is built on it, so it is constructed first and
    // destroyed last.
    HeadlessWindowSystem windows;
    WindowPresenter presenter{windows};
    WindowHandle window = kNoWindow;
};

TEST_F(WindowPresenterTest, EveryDepthShowsItsOwnColoursInsideTheRectanglesAndNothingBeyond)
{
    for (int depth : {8, 24, 32}) {
        // Widths of one, two and an odd number of pixels; a rectangle ending at the row's end and one
        // in the middle of the top row, where a word written past the rectangle would show.
        const Rect rects[] = {{0, 0, 1, 1}, {3, 0, 5, 1}, {7, 0, 12, 2}, {kWindowPresenterWidth - 3, 4, kWindowPresenterWidth, kWindowPresenterHeight},
                              {0, kWindowPresenterHeight - 1, kWindowPresenterWidth, kWindowPresenterHeight}};
        SCOPED_TRACE(depth);
        WindowPresenterPicture picture(depth);
        const std::vector<uint8_t> black(size_t(kWindowPresenterWidth) * 4 * kWindowPresenterHeight, 0);
        const Rect all{0, 0, kWindowPresenterWidth, kWindowPresenterHeight};
        // The black frame covers the whole window, so pixels outside the rectangles have a known
        // value and nothing is left from the previous depth.
        presenter.Present({black.data(), kWindowPresenterWidth, kWindowPresenterHeight, kWindowPresenterWidth * 4, 32, nullptr}, &all, 1);
        presenter.Present(picture.View(), rects, int(std::size(rects)));
        for (int y = 0; y < kWindowPresenterHeight; ++y)
            for (int x = 0; x < kWindowPresenterWidth; ++x) {
                bool inside = false;
                // Right and bottom edges are exclusive: {3, 0, 5, 1} covers only x = 3 and x = 4.
                for (const Rect& r : rects) inside |= x >= r.left && x < r.right && y >= r.top && y < r.bottom;
                const uint32_t want = inside ? picture.expected[y][x] : 0;
                ASSERT_EQ(presenter.ShownPixel(x, y), want) << x << "," << y;
                ASSERT_EQ(InWindow(x, y), want) << x << "," << y;
            }
    }
}

TEST_F(WindowPresenterTest, AnOverlayStaysOverLaterFramesAndTheNewestFrameShowsWhenItGoes)
{
    WindowPresenterPicture first(32), second(8);
    const Rect all{0, 0, kWindowPresenterWidth, kWindowPresenterHeight};
    presenter.Present(first.View(), &all, 1);
    // The box is 4 by 2 pixels with a row step of 12 bytes, so its second row ends at 12 + 16 =
    // 28, the size of the buffer. The rows overlap, which does not matter while all bytes are
    // 0xFF.
    const std::vector<uint8_t> box(3 * 4 * 2 + 4, 0xFF);
    presenter.SetOverlay(7, XRect(2, 3, 6, 5), box.data(), 3 * 4);
    presenter.Present(second.View(), &all, 1);
    EXPECT_EQ(presenter.ShownPixel(2, 3), 0xFFFFFFu);
    EXPECT_EQ(InWindow(5, 4), 0xFFFFFFu);
    EXPECT_EQ(InWindow(6, 4), second.expected[4][6]);
    // The uncovered pixels must come from the second frame, which arrived while the box lay over
    // them, and not from the first.
    presenter.RemoveOverlay(7);
    EXPECT_FALSE(presenter.HasOverlay(7));
    EXPECT_EQ(presenter.ShownPixel(2, 3), second.expected[3][2]);
    EXPECT_EQ(InWindow(5, 4), second.expected[4][5]);
}

TEST_F(WindowPresenterTest, WhenNotShowingNothingReachesTheWindow)
{
    presenter.SetShowing(false);
    WindowPresenterPicture picture(32);
    const Rect all{0, 0, kWindowPresenterWidth, kWindowPresenterHeight};
    presenter.Present(picture.View(), &all, 1);
    const std::vector<uint8_t> box(3 * 4 * 2 + 4, 0xFF);
    presenter.SetOverlay(7, XRect(2, 3, 6, 5), box.data(), 3 * 4);
    // The overlay is remembered while showing is off, although neither it nor the frame puts a
    // pixel in the window.
    EXPECT_TRUE(presenter.HasOverlay(7));
    EXPECT_EQ(windows.PresentedPixels(), 0);
    EXPECT_EQ(presenter.ShownPixel(1, 1), 0u);

    presenter.SetShowing(true);
    // A new frame after switching on brings both the picture and the remembered box to the window.
    presenter.Present(picture.View(), &all, 1);
    EXPECT_EQ(InWindow(1, 1), picture.expected[1][1]);
    EXPECT_EQ(InWindow(3, 4), 0xFFFFFFu) << "the box set meanwhile shows once frames do";
}

} // namespace
