/*
 * Stands in for a desktop: scripted input is passed to the shared window layer, and what windows
 * present lands in one framebuffer per handle. An entry in m_pixels is made by OnCreate, follows
 * the window's size in OnMove and OnPresent, and goes with OnDestroy. Time comes from the virtual
 * clock, so waiting does not move it; the script or the idle handler must.
 */
#include "Platform/HeadlessWindows.h"

namespace platform {

HeadlessWindowSystem::HeadlessWindowSystem() = default;
HeadlessWindowSystem::~HeadlessWindowSystem() = default;

bool HeadlessWindowSystem::ReadPixels(WindowHandle window, Framebuffer& out)
{
    // The caller gets a copy, which later presents do not change; for an unknown window out stays
    // as it was.
    const Framebuffer* pixels = Pixels(window);
    if (!pixels) return false;
    out = *pixels;
    return true;
}

bool HeadlessWindowSystem::AdvanceToNextTimer()
{
    uint32_t wait = TimeToNextTimer();
    if (wait == kWaitForever) return false;
    // This moves the clock and dispatches nothing itself.
    AdvanceClock(wait);
    return true;
}

void HeadlessWindowSystem::MoveMouse(XPoint screen) { InputMouseMove(screen); }

void HeadlessWindowSystem::PressButton(MouseButton button, XPoint screen)
{
    InputMouseButton(button, true, screen);
}

void HeadlessWindowSystem::ReleaseButton(MouseButton button, XPoint screen)
{
    InputMouseButton(button, false, screen);
}

void HeadlessWindowSystem::Click(MouseButton button, XPoint screen)
{
    PressButton(button, screen);
    ReleaseButton(button, screen);
}

void HeadlessWindowSystem::UserResize(WindowHandle window, const XRect& rect)
{
    NativeResized(window, rect);
    // The window may be gone after NativeResized, so it is looked up again before its framebuffer
    // is fitted.
    if (IsWindow(window)) OnMove(*Find(window));
}

void HeadlessWindowSystem::ChangeDisplay(int width, int height)
{
    // Set before the broadcast, so that handlers asking for the screen already get the new size.
    m_screen = XRect(0, 0, width, height);
    BroadcastDisplayChange();
}

const Framebuffer* HeadlessWindowSystem::Pixels(WindowHandle window) const
{
    // A lookup with find adds no entry for an unknown handle, as the index operator would.
    auto it = m_pixels.find(window);
    return it == m_pixels.end() ? nullptr : &it->second;
}

bool HeadlessWindowSystem::OnCreate(WindowState& state)
{
    m_pixels[state.handle].Resize(state.rect.Width(), state.rect.Height());
    return true;
}

void HeadlessWindowSystem::OnDestroy(WindowState& state) { m_pixels.erase(state.handle); }

void HeadlessWindowSystem::OnMove(WindowState& state)
{
    // A move that keeps the size changes nothing, as Resize then returns at once.
    m_pixels[state.handle].Resize(state.rect.Width(), state.rect.Height());
}

void HeadlessWindowSystem::OnFront(WindowState&)
{
    // A window brought forward on a desktop takes the user with it.
    SetAppActive(true);
}

bool HeadlessWindowSystem::OnPresent(WindowState& state, const BgrBuffer& buffer, std::span<const XRect> rects,
                                     XPoint origin)
{
    // Counted before clipping and even if the copy is refused: rectangles of 10 x 10 and 20 x 5
    // add 200.
    for (const XRect& r : rects) m_presentedPixels += int64_t(r.Width()) * r.Height();
    Framebuffer& pixels = m_pixels[state.handle];
    pixels.Resize(state.rect.Width(), state.rect.Height());
    return pixels.CopyRects(buffer, rects, origin);
}

bool HeadlessWindowSystem::ShowsPixelAt(const WindowState& state, XPoint client) const
{
    const Framebuffer* pixels = Pixels(state.handle);
    // Outside the picture Pixel would give 0, which would pass as shown wherever the key is
    // another colour.
    if (!pixels || client.x < 0 || client.y < 0 || client.x >= pixels->width || client.y >= pixels->height)
        return false;
    return pixels->Pixel(client.x, client.y) != state.seeThroughKey;
}

// Nothing to fetch: scripted input enters through the methods above.
void HeadlessWindowSystem::PumpNative() {}

void HeadlessWindowSystem::WaitNative(uint64_t wakeSnapshot, uint32_t)
{
    // Virtual time does not pass while waiting: only the idle handler or another thread can bring news.
    if (m_idle)
        m_idle();
    else
        WaitForWake(wakeSnapshot, kWaitForever);
}

} // namespace platform
