// The window layer without a display, for tests: a 1024 x 768 screen, a virtual clock that moves only when
// told (install it as the clock source and the whole program runs on it), input scripted by the test, and one
// framebuffer per window to read back.
#pragma once
#include <atomic>
#include <functional>
#include <map>

#include "Platform/Clock.h"
#include "Platform/WindowSystem.h"

namespace platform {

class HeadlessWindowSystem : public WindowSystem {
public:
    HeadlessWindowSystem();
    ~HeadlessWindowSystem() override;
    const char* BackendName() const override { return "headless"; }

    XRect ScreenRect() const override { return m_screen; }
    XRect WorkArea() const override { return m_screen; }
    int BitsPerPixel() const override { return m_bitsPerPixel; }
    uint32_t TickCount() const override { return m_clock.Milliseconds(); }
    bool ReadPixels(WindowHandle window, Framebuffer& out) override;

    // The virtual clock (it wraps at 2^32 like the real one).
    void SetClock(uint32_t ms) { m_clock.Set(ms, m_clock.Seconds()); }
    void AdvanceClock(uint32_t ms) { m_clock.Advance(ms); }
    VirtualClock& Clock() { return m_clock; }
    // The display's depth as the program reads it (32 unless a test says otherwise).
    void SetBitsPerPixel(int bits) { m_bitsPerPixel = bits; }
    // Moves the clock to when the next timer is due; false when no timer runs.
    bool AdvanceToNextTimer();
    // Runs when GetMessage finds nothing, in place of waiting for a post from another thread; it should advance
    // the clock, script input or post something (PostQuitMessage to end the pump).
    void SetIdleHandler(std::function<void()> idle) { m_idle = std::move(idle); }

    // Scripted input at the clock's current time; points are in screen coordinates.
    void MoveMouse(XPoint screen);
    void PressButton(MouseButton button, XPoint screen);
    void ReleaseButton(MouseButton button, XPoint screen);
    void Click(MouseButton button, XPoint screen);
    void PressKey(Key key, bool repeat = false) { InputKey(key, true, repeat); }
    void ReleaseKey(Key key) { InputKey(key, false, false); }
    void TypeText(const std::string& text) { InputText(text); }
    // The user switches to or away from the program.
    void SetActive(bool active) { SetAppActive(active); }
    // The user minimises or restores the window from outside the program.
    void UserMinimise(WindowHandle window, bool minimised) { NativeMinimised(window, minimised); }
    void UserResize(WindowHandle window, const XRect& rect);
    void ClickCloseButton(WindowHandle window) { PostMessage(window, kMsgClose, 0, 0); }
    // Another window uncovered part of this one.
    void Expose(WindowHandle window, const XRect* rect = nullptr) { InvalidateRect(window, rect); }
    void ChangeDisplay(int width, int height);

    // The window's framebuffer; null for no window.
    const Framebuffer* Pixels(WindowHandle window) const;
    // How many pixels present calls have handed to the windows so far (rectangles as asked, before clipping).
    int64_t PresentedPixels() const override { return m_presentedPixels; }

protected:
    bool OnCreate(WindowState& state) override;
    void OnDestroy(WindowState& state) override;
    void OnMove(WindowState& state) override;
    void OnFront(WindowState& state) override;
    bool ShowsPixelAt(const WindowState& state, XPoint client) const override;
    bool OnPresent(WindowState& state, const BgrBuffer& buffer, std::span<const XRect> rects, XPoint origin) override;
    void PumpNative() override;
    void WaitNative(uint64_t wakeSnapshot, uint32_t timeoutMs) override;

private:
    mutable VirtualClock m_clock;
    int m_bitsPerPixel = 32;
    XRect m_screen{0, 0, 1024, 768};
    std::function<void()> m_idle;
    std::map<WindowHandle, Framebuffer> m_pixels;
    int64_t m_presentedPixels = 0;
};

} // namespace platform
