// The stage's frames through the real window layer on SDL's display-less driver: the pixels that land in the
// window's own surface, and the wait of a pump with nothing to do.
#include "Platform/Framebuffer.h"
#include "Platform/WindowPresenter.h"
#include "Platform/WindowSystem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

using namespace platform;

namespace {

constexpr int kSdlPresentWidth = 61;
constexpr int kSdlPresentHeight = 37;

std::unique_ptr<WindowSystem> StartSdl(std::string& error)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    return CreateWindowSystem(WindowBackend::kSdl, &error);
}

WindowHandle OpenWindow(WindowSystem& sys)
{
    WindowDesc desc;
    desc.title = "Kovi 5";
    desc.rect = {0, 0, kSdlPresentWidth, kSdlPresentHeight};
    desc.procedure = [&sys](WindowHandle w, uint32_t id, uintptr_t first, intptr_t second) {
        return sys.DefaultProcedure(w, id, first, second);
    };
    const WindowHandle w = sys.CreateWindow(desc);
    if (w != kNoWindow) sys.ShowWindow(w, ShowCommand::kShow);
    return w;
}

// A bottom-up picture of the given depth whose every pixel has a colour of its own; depth 8 with a palette.
struct SdlPresentPicture {
    explicit SdlPresentPicture(int depth) : depth(depth), rowBytes(((kSdlPresentWidth * depth / 8) + 3) & ~3)
    {
        bits.assign(size_t(rowBytes) * kSdlPresentHeight, 0);
        for (int i = 0; i < 256; ++i) palette[i] = {uint8_t(255 - i), uint8_t(i * 3), uint8_t(i ^ 0x5A)};
        for (int y = 0; y < kSdlPresentHeight; ++y)
            for (int x = 0; x < kSdlPresentWidth; ++x) {
                uint8_t* p = bits.data() + size_t(kSdlPresentHeight - 1 - y) * rowBytes + size_t(x) * (depth / 8);
                const uint8_t index = uint8_t(x * 7 + y * 13);
                const Rgb c = depth == 8 ? palette[index] : Rgb{uint8_t(x * 4), uint8_t(y * 6), uint8_t(x ^ y)};
                if (depth == 8) p[0] = index;
                else p[0] = c.blue, p[1] = c.green, p[2] = c.red;
                if (depth == 32) p[3] = 0xA5; // the spare byte is never shown
                expected[y][x] = uint32_t{c.red} << 16 | uint32_t{c.green} << 8 | c.blue;
            }
    }
    PixelView View() const { return {bits.data(), kSdlPresentWidth, kSdlPresentHeight, rowBytes, depth, palette}; }

    int depth;
    int rowBytes;
    std::vector<uint8_t> bits;
    Rgb palette[256];
    uint32_t expected[kSdlPresentHeight][kSdlPresentWidth];
};

} // namespace

// The window's surface holds exactly the frame's colours inside the rectangles asked for, what was there before
// everywhere else, and only the pixels of those rectangles go towards the display.
TEST(SdlWindowPresenter, EveryDepthLandsInTheWindowExactlyInsideItsRectangles)
{
    std::string error;
    auto sys = StartSdl(error);
    if (!sys) GTEST_SKIP() << "SDL cannot start here: " << error;
    const WindowHandle w = OpenWindow(*sys);
    ASSERT_NE(w, kNoWindow);
    {
        WindowPresenter presenter(*sys);
        presenter.SetWindow(w);
        // One pixel wide, the first and last columns, the last row, and one that runs out of the frame.
        const Rect rects[] = {{0, 0, 1, 1},
                              {kSdlPresentWidth - 1, 0, kSdlPresentWidth, 5},
                              {9, 3, 30, 11},
                              {0, kSdlPresentHeight - 1, kSdlPresentWidth, kSdlPresentHeight},
                              {kSdlPresentWidth - 4, kSdlPresentHeight - 6, kSdlPresentWidth + 20, kSdlPresentHeight + 9}};
        const int64_t inside = 1 + 5 + 21 * 8 + kSdlPresentWidth + 4 * 6; // the last two share four pixels, sent twice
        const std::vector<uint8_t> grey(size_t(kSdlPresentWidth) * 4 * kSdlPresentHeight, 0x40);
        const Rect all{0, 0, kSdlPresentWidth, kSdlPresentHeight};
        for (int depth : {8, 24, 32}) {
            SCOPED_TRACE(depth);
            const SdlPresentPicture picture(depth);
            presenter.Present({grey.data(), kSdlPresentWidth, kSdlPresentHeight, kSdlPresentWidth * 4, 32, nullptr}, &all, 1);
            const int64_t before = sys->PresentedPixels();
            presenter.Present(picture.View(), rects, int(std::size(rects)));
            EXPECT_EQ(sys->PresentedPixels() - before, inside);
            Framebuffer shown;
            ASSERT_TRUE(sys->ReadPixels(w, shown));
            ASSERT_EQ(shown.width, kSdlPresentWidth);
            ASSERT_EQ(shown.height, kSdlPresentHeight);
            for (int y = 0; y < kSdlPresentHeight; ++y)
                for (int x = 0; x < kSdlPresentWidth; ++x) {
                    bool in = false;
                    for (const Rect& r : rects) in |= x >= r.left && x < r.right && y >= r.top && y < r.bottom;
                    ASSERT_EQ(shown.Pixel(x, y), in ? picture.expected[y][x] : 0x404040u) << x << "," << y;
                }
        }
        // A box laid over the window stays over the next frame, and the frame shows again where it was.
        const SdlPresentPicture frame(8);
        const std::vector<uint8_t> box(size_t(4 * 3) * 3, 0xEE);
        presenter.SetOverlay(1, XRect(20, 10, 24, 13), box.data(), 4 * 3);
        presenter.Present(frame.View(), &all, 1);
        Framebuffer shown;
        ASSERT_TRUE(sys->ReadPixels(w, shown));
        EXPECT_EQ(shown.Pixel(20, 10), 0xEEEEEEu);
        EXPECT_EQ(shown.Pixel(23, 12), 0xEEEEEEu);
        EXPECT_EQ(shown.Pixel(24, 12), frame.expected[12][24]);
        presenter.RemoveOverlay(1);
        ASSERT_TRUE(sys->ReadPixels(w, shown));
        EXPECT_EQ(shown.Pixel(20, 10), frame.expected[10][20]);
        EXPECT_EQ(shown.Pixel(23, 12), frame.expected[12][23]);
    }
    sys->DestroyWindow(w);
}

// Frames that went straight into the window's pixels are still the frame a box is laid over and taken from:
// around and after the box the window shows the last frames' colours, never the spare byte of a 32-bit frame.
TEST(SdlWindowPresenter, FramesCopiedStraightIntoTheWindowShowAroundAndAfterABox)
{
    std::string error;
    auto sys = StartSdl(error);
    if (!sys) GTEST_SKIP() << "SDL cannot start here: " << error;
    const WindowHandle w = OpenWindow(*sys);
    ASSERT_NE(w, kNoWindow);
    {
        WindowPresenter presenter(*sys);
        presenter.SetWindow(w);
        const SdlPresentPicture first(32), second(8);
        const Rect all{0, 0, kSdlPresentWidth, kSdlPresentHeight}, moved{5, 4, 17, 12};
        presenter.Present(first.View(), &all, 1);
        presenter.Present(second.View(), &moved, 1);
        auto want = [&](int x, int y) {
            const bool in = x >= moved.left && x < moved.right && y >= moved.top && y < moved.bottom;
            return in ? second.expected[y][x] : first.expected[y][x];
        };
        EXPECT_EQ(presenter.ShownPixel(6, 5), second.expected[5][6]);
        EXPECT_EQ(presenter.ShownPixel(40, 30), first.expected[30][40]);

        const XRect where(10, 8, 30, 20);
        const std::vector<uint8_t> box(size_t(20 * 3) * 12, 0xEE);
        presenter.SetOverlay(1, where, box.data(), 20 * 3);
        Framebuffer shown;
        ASSERT_TRUE(sys->ReadPixels(w, shown));
        for (int y = 0; y < kSdlPresentHeight; ++y)
            for (int x = 0; x < kSdlPresentWidth; ++x)
                ASSERT_EQ(shown.Pixel(x, y), where.Contains({x, y}) ? 0xEEEEEEu : want(x, y)) << x << "," << y;
        presenter.RemoveOverlay(1);
        ASSERT_TRUE(sys->ReadPixels(w, shown));
        for (int y = 0; y < kSdlPresentHeight; ++y)
            for (int x = 0; x < kSdlPresentWidth; ++x) {
                ASSERT_EQ(shown.Pixel(x, y), want(x, y)) << x << "," << y;
                ASSERT_EQ(presenter.ShownPixel(x, y), want(x, y)) << x << "," << y;
            }
    }
    sys->DestroyWindow(w);
}

// With no display, nothing but the program's own posts and timers can end a wait: both do.
TEST(SdlWindowPresenter, AWaitWithoutADisplayEndsOnAPostFromAnotherThreadAndOnATimer)
{
    std::string error;
    auto sys = StartSdl(error);
    if (!sys) GTEST_SKIP() << "SDL cannot start here: " << error;
    const WindowHandle w = OpenWindow(*sys);
    ASSERT_NE(w, kNoWindow);
    Message m;
    while (sys->PeekMessage(m)) sys->DispatchMessage(m);

    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        sys->PostMessage(w, kMsgCommand, 17, 0);
    });
    ASSERT_TRUE(sys->GetMessage(m));
    poster.join();
    EXPECT_EQ(m.id, kMsgCommand);
    EXPECT_EQ(m.first, 17u);

    ASSERT_TRUE(sys->SetTimer(w, kFrameTimerId, 20));
    ASSERT_TRUE(sys->GetMessage(m));
    EXPECT_EQ(m.id, kMsgTimer);
    EXPECT_EQ(m.first, kFrameTimerId);
    sys->DestroyWindow(w);
}

// With boxes standing over the window (the menu bar always is), frames still go straight into its pixels: each
// box stays over every frame, the upper box over the lower, and where a box moves from or goes away the window
// shows the newest frame, even the part of it that came while the box was there.
TEST(SdlWindowPresenter, FramesUnderStandingBoxesKeepTheBoxesOnTopAndShowWhereABoxMovesFromOrGoes)
{
    std::string error;
    auto sys = StartSdl(error);
    if (!sys) GTEST_SKIP() << "SDL cannot start here: " << error;
    const WindowHandle w = OpenWindow(*sys);
    ASSERT_NE(w, kNoWindow);
    {
        WindowPresenter presenter(*sys);
        presenter.SetWindow(w);
        const SdlPresentPicture first(32), second(8);
        const Rect all{0, 0, kSdlPresentWidth, kSdlPresentHeight}, moved{5, 1, 40, 25};
        const XRect bar(0, 0, kSdlPresentWidth, 4), boxAt(10, 2, 30, 20), boxMovedTo(35, 20, 50, 30);
        const std::vector<uint8_t> barBits(size_t(kSdlPresentWidth) * 3 * 4, 0xB0);
        const std::vector<uint8_t> boxBits(size_t(20 * 3) * 18, 0xEE), movedBits(size_t(15 * 3) * 10, 0xEE);
        presenter.Present(first.View(), &all, 1);
        presenter.SetOverlay(1, bar, barBits.data(), kSdlPresentWidth * 3);
        presenter.SetOverlay(2, boxAt, boxBits.data(), 20 * 3);
        presenter.Present(second.View(), &moved, 1);

        auto frame = [&](int x, int y) {
            const bool in = x >= moved.left && x < moved.right && y >= moved.top && y < moved.bottom;
            return in ? second.expected[y][x] : first.expected[y][x];
        };
        auto expectShown = [&](const XRect* box, bool barUp, const char* step) {
            SCOPED_TRACE(step);
            Framebuffer shown;
            ASSERT_TRUE(sys->ReadPixels(w, shown));
            for (int y = 0; y < kSdlPresentHeight; ++y)
                for (int x = 0; x < kSdlPresentWidth; ++x) {
                    const uint32_t want = box && box->Contains({x, y}) ? 0xEEEEEEu
                                          : barUp && bar.Contains({x, y}) ? 0xB0B0B0u
                                                                          : frame(x, y);
                    ASSERT_EQ(shown.Pixel(x, y), want) << x << "," << y;
                    ASSERT_EQ(presenter.ShownPixel(x, y), want) << x << "," << y;
                }
        };
        expectShown(&boxAt, true, "a frame under both boxes");
        presenter.SetOverlay(2, boxMovedTo, movedBits.data(), 15 * 3);
        expectShown(&boxMovedTo, true, "the box moved");
        presenter.RemoveOverlay(1);
        expectShown(&boxMovedTo, false, "the bar gone");
        presenter.RemoveOverlay(2);
        expectShown(nullptr, false, "both gone");
    }
    sys->DestroyWindow(w);
}
