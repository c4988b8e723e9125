/*
 * Gives a demo a window, a screen port and a stage tiled with a small lawn picture. The
 * constructor sets up the shell globals, Open creates the window before the port and the stage,
 * and Run then pumps messages, with a timer message calling the frame function given to Open. That
 * function is expected to call Draw, and WritePng reads back what the window shows. The destructor
 * undoes the setup and deletes the globals if this object made them.
 */
#include "Kovi/shell/DemoWindow.h"

#include "Engine/core/XApex.h"
#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/world/VrelSprite.h"
#include "Platform/Framebuffer.h"
#include "Platform/WindowPresenter.h"
#include "Platform/WindowSystem.h"

#include <iterator>

namespace {

constexpr int kTile = 64;

// The palette holds ramps of ten shades, lightest first.
constexpr int Shade(int ramp, int shade) { return 10 + 10 * ramp + shade; }
// Ramp 11 starts at palette entry 120, so the lawn's shades 2 and 3 are entries 122 and 123.
constexpr int kGreen = 11, kPink = 8, kGold = 4;

} // namespace

std::unique_ptr<Kovi5Filmstrip> DemoLawnTile()
{
    auto tile = std::make_unique<Kovi5Filmstrip>(nullptr);
    tile->CreateBlank(kTile, kTile, 24);
    XBitmapBuffer& b = tile->GetPicture();
    auto put = [&](int x, int y, int index) {
        const XRGBQuad& q = XAbstractDraw::theirIdealBitmap.colors[index];
        uint8_t* p = b.Row(uint32_t(y)) + 3 * x;
        // A 24-bit pixel is three bytes, stored blue, green, red.
        p[0] = q.blue, p[1] = q.green, p[2] = q.red;
    };
    // A chequerboard of 32-pixel squares: (0, 0) takes shade 3 and (32, 0) the lighter shade 2.
    // Two squares each way fill the tile, so the pattern runs on across tile edges.
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x) put(x, y, Shade(kGreen, ((x / 32 + y / 32) % 2) ? 2 : 3));
    // Each centre lies at least one pixel inside the tile, since put does not check its
    // coordinates and the petals reach one pixel out.
    const XPoint flowers[] = {{9, 12}, {41, 20}, {25, 47}, {55, 54}};
    for (size_t i = 0; i < std::size(flowers); ++i) {
        const XPoint f = flowers[i];
        const int petal = i % 2 ? 245 : Shade(kPink, 1);
        put(f.x - 1, f.y, petal), put(f.x + 1, f.y, petal), put(f.x, f.y - 1, petal), put(f.x, f.y + 1, petal);
        put(f.x, f.y, Shade(kGold, 2));
    }
    return tile;
}

DemoWindow::DemoWindow(platform::WindowSystem& windows, platform::WindowPresenter& presenter)
    : mWindows(windows), mPresenter(presenter)
{
    // Globals that already exist are reused and left standing by the destructor; only those made
    // here are deleted there.
    if (!Get_ShlGlobals()) {
        NewGlobals();
        mOwnGlobals = true;
    }
    CShlGlobals& g = *Get_ShlGlobals();
    g.mScreenRect = windows.ScreenRect();
    g.mShlRect = XRect(0, 0, kWidth, kHeight);
    g.mStageOrigin = XPoint();
    g.mActive = true;
}

DemoWindow::~DemoWindow()
{
    // Cleared only while it still points here, so another stage set since then stays in place.
    if (g_Stage == &mStage) g_Stage = nullptr;
    mScreen.reset();
    if (mWindow != platform::kNoWindow) {
        mPresenter.SetWindow(platform::kNoWindow);
        // The user may have closed the window already, so the handle is tested first.
        if (mWindows.IsWindow(mWindow)) mWindows.DestroyWindow(mWindow);
    }
    if (mOwnGlobals) DeleteGlobals();
}

void DemoWindow::Open(const char* title, std::function<void()> frame)
{
    mFrame = std::move(frame);
    platform::WindowDesc desc;
    desc.title = title;
    desc.rect = XRect(0, 0, kWidth, kHeight);
    desc.procedure = [this](platform::WindowHandle w, uint32_t id, uintptr_t first, intptr_t second) -> intptr_t {
        switch (id) {
        case platform::kMsgTimer:
            if (first == platform::kFrameTimerId && mFrame) mFrame();
            return 0;
        case platform::kMsgPaint: {
            // Uncovered parts of the window are copied again with the next frame.
            const XRect r = mWindows.TakePaintRect(w);
            // The paint message draws nothing itself; it marks the area dirty for a later
            // DrawSprites.
            if (!r.IsEmpty()) mStage.SetDirty(r, false);
            return 0;
        }
        case platform::kMsgDestroy:
            // The quit message makes GetMessage return false, which ends the loop in Run when the
            // window is closed.
            mWindows.PostQuitMessage(0);
            return 0;
        default:
            return mWindows.DefaultProcedure(w, id, first, second);
        }
    };
    mWindow = mWindows.CreateWindow(desc);
    if (mWindow == platform::kNoWindow) KoviRaiseText(kErrGdi, "CreateWindow");
    CShlGlobals& g = *Get_ShlGlobals();
    // The handle goes into the globals and the presenter before the screen port is set up.
    g.mHwndCurrent = g.mMainWindow = mWindow;
    mPresenter.SetWindow(mWindow);
    mWindows.ShowWindow(mWindow, platform::ShowCommand::kShow);

    mScreen = std::make_unique<XDrawPort>();
    mScreen->XInitScreenPort();
    mStage.InitStage(true, true);
    std::unique_ptr<Kovi5Filmstrip> tile = DemoLawnTile();
    mStage.LoadTilePort(*tile);
    g_Stage = &mStage;
}

void DemoWindow::Run(const std::function<bool()>& done)
{
    mWindows.SetTimer(mWindow, platform::kFrameTimerId, platform::kFrameTimerPeriodMs);
    platform::Message m;
    while (mWindows.GetMessage(m)) {
        mWindows.DispatchMessage(m);
        // Asked after each message, not just after timer ticks, so the loop stops right after the
        // frame that meets the condition.
        if (done()) break;
    }
    if (mWindows.IsWindow(mWindow)) mWindows.KillTimer(mWindow, platform::kFrameTimerId);
}

bool DemoWindow::Draw(tlvector<VrelSprite*>& sprites)
{
    // A true result means the port did not open, so there is nothing to close.
    if (XDrawPort::OpenScreenDrawPort()) return false;
    mStage.DrawSprites(sprites);
    XDrawPort::CloseScreenDrawPort();
    return true;
}

bool DemoWindow::WritePng(const std::string& path, std::string* error) const
{
    platform::Framebuffer shown;
    if (!mWindows.ReadPixels(mWindow, shown)) {
        if (error) *error = "the window cannot be read";
        return false;
    }
    if (shown.WritePng(path, error)) return true;
    // Fills in a reason when the writer failed without giving one.
    if (error && error->empty()) *error = "cannot write it";
    return false;
}
