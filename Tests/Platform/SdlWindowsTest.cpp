#include "Platform/Trace.h"
#include "Platform/WindowSystem.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace platform;

// The real backend on SDL's display-less driver: it opens, ticks, presents what it is given and closes.
TEST(SdlWindows, OpensTicksPresentsAndClosesWithoutADisplay)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::string error;
    auto sys = CreateWindowSystem(WindowBackend::kSdl, &error);
    if (!sys) GTEST_SKIP() << "SDL cannot start here: " << error;
    EXPECT_STREQ(sys->BackendName(), "sdl");
    EXPECT_GE(sys->ScreenRect().Width(), 1);

    std::vector<uint32_t> seen;
    WindowDesc desc;
    desc.title = "Kovi 5";
    desc.rect = {0, 0, 64, 48};
    desc.procedure = [&](WindowHandle w, uint32_t id, uintptr_t first, intptr_t second) -> intptr_t {
        seen.push_back(id);
        if (id == kMsgDestroy) sys->PostQuitMessage(0);
        return sys->DefaultProcedure(w, id, first, second);
    };
    // The window carries an icon from the start.
    const std::vector<uint8_t> picture(32 * 32 * 4, 0xC0);
    desc.icon = sys->CreateIcon(picture.data(), 32, 32);
    ASSERT_NE(desc.icon, kNoIcon);
    WindowHandle w = sys->CreateWindow(desc);
    ASSERT_NE(w, kNoWindow);
    EXPECT_EQ(sys->Icon(w), desc.icon);
    ASSERT_TRUE(sys->ShowWindow(w, ShowCommand::kShow));
    ASSERT_TRUE(sys->SetTimer(w, kFrameTimerId, 10));

    // A gradient, bottom-up BGR with padded rows.
    const int width = 64, height = 48, rowBytes = 64 * 3 + 4;
    std::vector<uint8_t> bits(static_cast<size_t>(rowBytes) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &bits[static_cast<size_t>(height - 1 - y) * rowBytes + x * 3];
            p[0] = 200;
            p[1] = static_cast<uint8_t>(y * 5);
            p[2] = static_cast<uint8_t>(x * 4);
        }

    int ticks = 0;
    Message m;
    while (sys->GetMessage(m)) {
        if (m.id == kMsgTimer && ++ticks == 3) {
            const XRect all[] = {{0, 0, width, height}};
            ASSERT_TRUE(sys->Present(w, bits.data(), width, height, rowBytes, all));
            Framebuffer shown;
            ASSERT_TRUE(sys->ReadPixels(w, shown));
            ASSERT_EQ(shown.width, width);
            ASSERT_EQ(shown.height, height);
            for (XPoint p : {XPoint(0, 0), XPoint(63, 0), XPoint(10, 40), XPoint(63, 47)})
                EXPECT_EQ(shown.Pixel(p.x, p.y), (uint32_t(p.x * 4) << 16) | (uint32_t(p.y * 5) << 8) | 200u);
            sys->PostMessage(w, kMsgClose, 0, 0);
        }
        sys->DispatchMessage(m);
    }
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(sys->IsWindow(w));
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.front(), kMsgCreate);
    EXPECT_EQ(seen.back(), kMsgDestroy);
}

// A frame in which a little moved sends that little to the display, not the whole window, and what was shown
// before stays shown around it.
TEST(SdlWindows, ShowsOnlyTheRectanglesThatChanged)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::string error;
    auto sys = CreateWindowSystem(WindowBackend::kSdl, &error);
    if (!sys) GTEST_SKIP() << "SDL cannot start here: " << error;
    WindowDesc desc;
    desc.title = "Kovi 5";
    desc.rect = {0, 0, 320, 200};
    desc.procedure = [&](WindowHandle w, uint32_t id, uintptr_t first, intptr_t second) {
        return sys->DefaultProcedure(w, id, first, second);
    };
    WindowHandle w = sys->CreateWindow(desc);
    ASSERT_NE(w, kNoWindow);
    ASSERT_TRUE(sys->ShowWindow(w, ShowCommand::kShow));

    const int width = 320, height = 200, rowBytes = width * 3;
    std::vector<uint8_t> bits(static_cast<size_t>(rowBytes) * height);
    auto paint = [&](const XRect& r, uint8_t blue, uint8_t green, uint8_t red) {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                uint8_t* p = &bits[static_cast<size_t>(height - 1 - y) * rowBytes + x * 3];
                p[0] = blue, p[1] = green, p[2] = red;
            }
    };
    paint({0, 0, width, height}, 10, 20, 30);
    const XRect all[] = {{0, 0, width, height}};
    ASSERT_TRUE(sys->Present(w, bits.data(), width, height, rowBytes, all));
    const int64_t first = sys->PresentedPixels();
    EXPECT_GE(first, int64_t(width) * height);

    // Two small areas change; the rest of the buffer changes too but is not asked for.
    paint({0, 0, width, height}, 0, 0, 0);
    paint({5, 6, 15, 16}, 255, 0, 0);
    paint({300, 180, 320, 200}, 0, 255, 0);
    const XRect moved[] = {{5, 6, 15, 16}, {300, 180, 320, 200}};
    ASSERT_TRUE(sys->Present(w, bits.data(), width, height, rowBytes, moved));
    EXPECT_EQ(sys->PresentedPixels() - first, 10 * 10 + 20 * 20);

    Framebuffer shown;
    ASSERT_TRUE(sys->ReadPixels(w, shown));
    ASSERT_EQ(shown.width, width);
    ASSERT_EQ(shown.height, height);
    const struct {
        XPoint at;
        uint32_t rgb;
    } expected[] = {
        {{5, 6}, 0x0000FF},     {{14, 15}, 0x0000FF},   {{300, 180}, 0x00FF00}, {{319, 199}, 0x00FF00},
        {{4, 6}, 0x1E140A},     {{15, 15}, 0x1E140A},   {{299, 199}, 0x1E140A}, {{160, 100}, 0x1E140A},
    };
    for (const auto& e : expected) EXPECT_EQ(shown.Pixel(e.at.x, e.at.y), e.rgb) << e.at.x << "," << e.at.y;
}

// The SDL backend on the X display in DISPLAY, or null with the reason; the video driver setting is put back.
static std::unique_ptr<WindowSystem> OpenOnX11(std::string* why)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        *why = "no X display";
        return nullptr;
    }
    const char* savedDriver = std::getenv("SDL_VIDEODRIVER");
    const std::string saved = savedDriver ? savedDriver : "";
    setenv("SDL_VIDEODRIVER", "x11", 1);
    std::string error;
    auto sys = CreateWindowSystem(WindowBackend::kSdl, &error);
    if (savedDriver)
        setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_VIDEODRIVER");
    if (!sys) *why = "SDL cannot open the display: " + error;
    return sys;
}

// On a real X display: a request about a window that is gone (a box closed a moment before) is reported and
// the program goes on; the X library's own handler would end the process there.
TEST(SdlWindows, AnXErrorIsReportedAndTheProgramGoesOn)
{
    std::string traced;
    SetTraceSink([&](unsigned, const char* line) { traced += line; }, kTraceWarning);
    {
        std::string why;
        auto sys = OpenOnX11(&why);
        if (!sys) {
            SetTraceSink({});
            GTEST_SKIP() << why;
        }
        void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(x11, nullptr);
        using OpenDisplay = void* (*)(const char*);
        using DestroyWindow = int (*)(void*, unsigned long);
        using Sync = int (*)(void*, int);
        using CloseDisplay = int (*)(void*);
        auto open = reinterpret_cast<OpenDisplay>(dlsym(x11, "XOpenDisplay"));
        auto destroy = reinterpret_cast<DestroyWindow>(dlsym(x11, "XDestroyWindow"));
        auto sync = reinterpret_cast<Sync>(dlsym(x11, "XSync"));
        auto close = reinterpret_cast<CloseDisplay>(dlsym(x11, "XCloseDisplay"));
        ASSERT_TRUE(open && destroy && sync && close);
        void* connection = open(nullptr);
        ASSERT_NE(connection, nullptr);
        destroy(connection, 0x1FFFFFFF); // no such window
        sync(connection, 0);
        close(connection);
        dlclose(x11);
    }
    SetTraceSink({});
    EXPECT_NE(traced.find("X error 3 "), std::string::npos) << traced;
}

// On a real X display: a pointer moved out of the window is where it went. SDL's last move is kept on the window's
// edge, and a pet would walk there to greet a hand that is not in the scene.
TEST(SdlWindows, APointerThatLeavesTheWindowIsWhereItWentNotOnTheWindowsEdge)
{
    std::string why;
    auto sys = OpenOnX11(&why);
    if (!sys) GTEST_SKIP() << why;

    WindowDesc desc;
    desc.title = "Kovi 5";
    desc.rect = {200, 200, 360, 320};
    desc.procedure = [&](WindowHandle w, uint32_t id, uintptr_t first, intptr_t second) -> intptr_t {
        return sys->DefaultProcedure(w, id, first, second);
    };
    WindowHandle w = sys->CreateWindow(desc);
    ASSERT_NE(w, kNoWindow);
    ASSERT_TRUE(sys->ShowWindow(w, ShowCommand::kShow));
    // Lets the display's events arrive, for about a second at most, until `done`.
    const auto pump = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 100 && !done(); ++i) {
            Message m;
            while (sys->PeekMessage(m)) sys->DispatchMessage(m);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };
    const XPoint inside(280, 260), outside(40, 30);
    sys->SetCursorPos(inside);
    pump([&] { return sys->CursorPosition() == inside; });
    ASSERT_EQ(sys->CursorPosition(), inside);
    sys->SetCursorPos(outside);
    pump([&] { return sys->CursorPosition() == outside; });
    EXPECT_EQ(sys->CursorPosition(), outside);
    sys->DestroyWindow(w);
}
