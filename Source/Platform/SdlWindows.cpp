#include "Platform/SdlWindows.h"

#include <SDL.h>

#include <dlfcn.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "Platform/DisplayConnection.h"
#include "Platform/SessionEnd.h"
#include "Platform/Trace.h"
#include "Platform/WindowShape.h"
#include "Platform/WindowSystem.h"
#include "Platform/WordPresent.h"

namespace platform {
namespace {

// The program needs a screen of at least this size; larger screens get whole-number scaling.
constexpr int kBaseWidth = 1024;
constexpr int kBaseHeight = 768;

// The X library's error report, as far as we read it (its layout is fixed by the X library's interface).
struct XErrorReport {
    int type;
    void* display;
    unsigned long resource;
    unsigned long serial;
    unsigned char errorCode;
    unsigned char requestCode;
    unsigned char minorCode;
};
using XErrorHandler = int (*)(void*, XErrorReport*);

int LogXError(void*, XErrorReport* report)
{
    // The X library's own handler ends the process on any error, even one about a window that a box has just
    // closed: the program goes on, and the pets are saved at its end as usual.
    if (report)
        Trace(kTraceWarning, "X error %d from request %d.%d on resource 0x%lx, ignored", report->errorCode,
              report->requestCode, report->minorCode, report->resource);
    return 0;
}

// The connection itself broke. The X library would end the process once this returns, running the exit handlers
// while the program's other threads still run (they freed the handlers' list twice): what the user must not lose
// is saved first, and the process ends here with the status the X library gives.
int OnXConnectionBroken(void*)
{
    OnDisplayLost();
    std::fflush(nullptr);
    std::_Exit(1);
}

// The X library reports its errors to us. Set before SDL opens the display as well as after: SDL puts back the
// handler it found when it closes the display, and an error still on its way then (a wake-up sent to a window that
// has just gone) would otherwise end the process as it exits.
void CatchXErrors(bool beforeVideo)
{
    const char* driver = beforeVideo ? SDL_GetHint(SDL_HINT_VIDEODRIVER) : SDL_GetCurrentVideoDriver();
    if (driver && *driver && std::strcmp(driver, "x11") != 0) return;
    if (beforeVideo && !std::getenv("DISPLAY")) return;
    // The library SDL loads, not a second copy; once loaded it stays.
    void* library = dlopen("libX11.so.6", beforeVideo ? RTLD_NOW : RTLD_NOW | RTLD_NOLOAD);
    if (!library) return;
    using SetHandler = XErrorHandler (*)(XErrorHandler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(library, "XSetErrorHandler"))) set(&LogXError);
    using XIOErrorHandler = int (*)(void*);
    using SetIOHandler = XIOErrorHandler (*)(XIOErrorHandler);
    if (auto set = reinterpret_cast<SetIOHandler>(dlsym(library, "XSetIOErrorHandler"))) set(&OnXConnectionBroken);
    if (!beforeVideo) dlclose(library);
}

int FloorDiv(int value, int by) { return value >= 0 ? value / by : -((-value + by - 1) / by); }

// A surface of a top-down blue, green, red, alpha picture, each pixel drawn as a square of `scale` pixels;
// alpha below 128 is see-through. Null when SDL cannot make it.
SDL_Surface* MakePictureSurface(const std::vector<uint8_t>& bgra, int width, int height, int scale)
{
    const int w = width * scale, h = height * scale;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return nullptr;
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + size_t(y) * surface->pitch);
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &bgra[(size_t(y / scale) * width + x / scale) * 4];
            row[x] = p[3] >= 128 ? 0xFF000000u | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0] : 0;
        }
    }
    return surface;
}

Key MapKey(SDL_Keycode sym)
{
    switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return kKeyReturn;
    case SDLK_ESCAPE: return kKeyEscape;
    case SDLK_SPACE: return kKeySpace;
    case SDLK_LEFT: return kKeyLeft;
    case SDLK_RIGHT: return kKeyRight;
    case SDLK_UP: return kKeyUp;
    case SDLK_DOWN: return kKeyDown;
    case SDLK_F1: return kKeyF1;
    case SDLK_F10: return kKeyF10;
    case SDLK_BACKSPACE: return kKeyBackspace;
    case SDLK_TAB: return kKeyTab;
    case SDLK_DELETE: return kKeyDelete;
    case SDLK_HOME: return kKeyHome;
    case SDLK_END: return kKeyEnd;
    case SDLK_PAGEUP: return kKeyPageUp;
    case SDLK_PAGEDOWN: return kKeyPageDown;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return kKeyShift;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return kKeyControl;
    case SDLK_LALT:
    case SDLK_RALT: return kKeyAlt;
    default: break;
    }
    if (sym >= SDLK_a && sym <= SDLK_z) return static_cast<Key>('A' + (sym - SDLK_a));
    if (sym >= SDLK_0 && sym <= SDLK_9) return static_cast<Key>('0' + (sym - SDLK_0));
    return kKeyNone;
}

class SdlWindowSystem : public WindowSystem, public WordPresenting {
public:
    SdlWindowSystem() = default;
    ~SdlWindowSystem() override;
    bool Start(std::string* error);

    const char* BackendName() const override { return "sdl"; }
    XRect ScreenRect() const override { return m_screen; }
    XRect WorkArea() const override { return m_work; }
    int BitsPerPixel() const override { return m_bitsPerPixel; }
    uint32_t TickCount() const override { return SDL_GetTicks(); }
    bool ReadPixels(WindowHandle window, Framebuffer& out) override;
    int64_t PresentedPixels() const override { return m_presentedPixels; }
    bool PresentWords(WindowHandle window, const WordBuffer& words, std::span<const XRect> rects) override;
    uint32_t* LockWords(WindowHandle window, int& stride, int& width, int& height) override;
    void UnlockWords(WindowHandle window, std::span<const XRect> written) override;
    XPoint CursorPosition() const override;
    bool IsKeyDown(Key key) const override;
    std::string ClipboardText() const override
    {
        char* text = SDL_GetClipboardText();
        std::string out = text ? text : "";
        SDL_free(text);
        return out;
    }
    void SetClipboardText(const std::string& text) override { SDL_SetClipboardText(text.c_str()); }

protected:
    bool OnCreate(WindowState& state) override;
    void OnDestroy(WindowState& state) override;
    void OnTitle(WindowState& state) override;
    void OnIcon(WindowState& state, const IconPicture* picture) override;
    void OnShow(WindowState& state) override;
    void OnMove(WindowState& state) override;
    void OnFront(WindowState& state) override;
    void OnFocus(const WindowState& state) override;
    void OnTopMost(WindowState& state) override;
    void OnStyle(WindowState& state) override;
    bool OnSeeThrough(WindowState& state) override;
    void OnCapture(WindowHandle window) override;
    bool OnPresent(WindowState& state, const BgrBuffer& buffer, std::span<const XRect> rects, XPoint origin) override;
    bool OnCreateCursor(CursorHandle cursor, const CursorPicture& picture) override;
    void OnDestroyCursor(CursorHandle cursor) override;
    void OnSetCursor(CursorHandle cursor) override;
    void OnShowCursor(bool show) override;
    bool OnWarpCursor(XPoint screen) override;
    void PumpNative() override;
    void WaitNative(uint64_t wakeSnapshot, uint32_t timeoutMs) override;
    // Handles the events SDL has queued without reading the display.
    void TakeQueued();
    // Waits on the display's connection and our wake-up alone, reading the connection once (the flush before
    // the wait) unless something came in.
    void WaitOnConnection(uint32_t timeoutMs);

private:
    struct Native {
        SDL_Window* window = nullptr;
        // The window's own pixels (SDL's, valid until the window's size changes); null until the first present
        // and after a change that loses them.
        SDL_Surface* surface = nullptr;
        // See-through: the window's shape follows the pixels that are not the key.
        WindowShape shape;
    };

    bool ReadDisplay();
    void Handle(const SDL_Event& e);
    void ApplyFocus();
    WindowHandle ById(Uint32 id) const;
    Native* NativeOf(WindowHandle window);
    SDL_Surface* EnsureSurface(WindowState& state, Native& native);
    void DropSurfaces();
    // A see-through window's shape over these window rectangles follows its pixels again.
    void Reshape(const WindowState& state, Native& native, const SDL_Surface& surface,
                 const std::vector<SDL_Rect>& rects);
    // The window's pixels under the rectangles of this present (m_updates) go to the screen, its shape with them.
    void PresentUpdates(const WindowState& state, Native& native, const SDL_Surface& surface);
    XPoint ToScreen(WindowHandle window, int x, int y) const;

    int m_scale = 1;
    int m_bitsPerPixel = 32;
    XRect m_screen;
    XRect m_work;
    Uint32 m_wakeEvent = 0;
    std::atomic<bool> m_wakePending{false};
    bool m_started = false;
    // A driver that brings no events of its own (no display): waiting for our own posts is all there is, and
    // SDL's wait would look for events every millisecond.
    bool m_waitOnPosts = false;
    // When the display's connection was last read (SDL ticks), and whether it has been at all.
    static constexpr Uint32 kReadDisplayEveryMs = 10;
    Uint32 m_readAt = 0;
    bool m_readSince = false;
    // SDL's pump also does timed work of its own (a focus change it holds back a moment and applies in a later
    // pump): for a while after something came in, the wait on the connection ends in time for that pump. When
    // the pump last ran and when something last came in (SDL ticks).
    static constexpr Uint32 kPumpAtLeastEveryMs = 100;
    static constexpr Uint32 kHeldBackForMs = 1000;
    Uint32 m_pumpedAt = 0;
    Uint32 m_arrivedAt = 0;
    DisplayConnection m_connection;
    // Written by a wake-up from another thread, so that a wait on the connection ends for it too.
    int m_wakeFd = -1;
    std::map<WindowHandle, Native> m_native;
    std::map<Uint32, WindowHandle> m_byId;
    WindowHandle m_focus = kNoWindow;
    std::map<CursorHandle, SDL_Cursor*> m_cursors;
    int64_t m_presentedPixels = 0;
    std::vector<SDL_Rect> m_updates; // the rectangles of one present, kept to save allocating them per frame
    std::vector<uint8_t> m_bgr;      // words turned into bytes for a window whose pixels are laid out otherwise
    std::vector<ShapeRect> m_shape;  // the shown pieces of one reshape, kept for the same reason
};

SdlWindowSystem::~SdlWindowSystem()
{
    SetNativeWake({});
    if (m_wakeFd >= 0) ::close(m_wakeFd);
    for (auto& [handle, native] : m_native)
        if (native.window) SDL_DestroyWindow(native.window);
    m_native.clear();
    for (auto& [handle, cursor] : m_cursors) SDL_FreeCursor(cursor);
    m_cursors.clear();
    if (m_started) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlWindowSystem::Start(std::string* error)
{
    // Ctrl+C ends the process as usual; closing a window is the program's decision, not SDL's.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The window's pixels go straight to the display; otherwise SDL would load a graphics driver to try whether
    // it could show them through one.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // When the display cannot be reached SDL falls back to a driver that shows nothing, where a box would wait
    // for an answer nobody can give: unless that driver was asked for, try the display again, then give up.
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    CatchXErrors(true);
    for (int attempt = 0;; ++attempt) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            if (error) *error = SDL_GetError();
            return false;
        }
        const char* chosen = SDL_GetCurrentVideoDriver();
        const bool invisible = chosen && (std::strcmp(chosen, "dummy") == 0 || std::strcmp(chosen, "offscreen") == 0);
        if (!invisible || (asked && *asked)) break;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (attempt == 2) {
            if (error) *error = "the display cannot be opened";
            return false;
        }
        SDL_Delay(200);
    }
    m_started = true;
    m_wakeEvent = SDL_RegisterEvents(1);
    if (m_wakeEvent == static_cast<Uint32>(-1)) {
        if (error) *error = "no event number left for waking the pump";
        return false;
    }
    CatchXErrors(false);
    const char* driver = SDL_GetCurrentVideoDriver();
    m_waitOnPosts = driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
    if (!m_waitOnPosts) m_wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    ReadDisplay();
    SetNativeWake([this] {
        // One wake event in SDL's queue is enough however many posts come.
        if (m_wakePending.exchange(true)) return;
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = m_wakeEvent;
        SDL_PushEvent(&e);
        if (m_wakeFd >= 0) {
            const uint64_t one = 1;
            [[maybe_unused]] const ssize_t written = ::write(m_wakeFd, &one, sizeof one);
        }
    });
    return true;
}

bool SdlWindowSystem::ReadDisplay()
{
    SDL_Rect bounds{0, 0, kBaseWidth, kBaseHeight};
    if (SDL_GetDisplayBounds(0, &bounds) != 0) bounds = {0, 0, kBaseWidth, kBaseHeight};
    SDL_Rect usable = bounds;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = bounds;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && SDL_BITSPERPIXEL(mode.format) > 0)
        m_bitsPerPixel = std::max(24, static_cast<int>(SDL_BITSPERPIXEL(mode.format)));
    int scale = std::max(1, std::min(bounds.w / kBaseWidth, bounds.h / kBaseHeight));
    XRect screen(0, 0, bounds.w / scale, bounds.h / scale);
    XRect work(FloorDiv(usable.x - bounds.x, scale), FloorDiv(usable.y - bounds.y, scale),
               FloorDiv(usable.x - bounds.x + usable.w, scale), FloorDiv(usable.y - bounds.y + usable.h, scale));
    bool changed = screen != m_screen || work != m_work || scale != m_scale;
    m_screen = screen;
    m_work = work;
    m_scale = scale;
    return changed;
}

WindowHandle SdlWindowSystem::ById(Uint32 id) const
{
    auto it = m_byId.find(id);
    return it == m_byId.end() ? kNoWindow : it->second;
}

SdlWindowSystem::Native* SdlWindowSystem::NativeOf(WindowHandle window)
{
    auto it = m_native.find(window);
    return it == m_native.end() ? nullptr : &it->second;
}

XPoint SdlWindowSystem::ToScreen(WindowHandle window, int x, int y) const
{
    return ClientToScreen(window, {FloorDiv(x, m_scale), FloorDiv(y, m_scale)});
}

bool SdlWindowSystem::OnCreate(WindowState& state)
{
    Uint32 flags = SDL_WINDOW_HIDDEN;
    flags |= state.style == WindowStyle::kPopup ? SDL_WINDOW_BORDERLESS : SDL_WINDOW_RESIZABLE;
    int s = m_scale;
    SDL_Window* window = SDL_CreateWindow(state.title.c_str(), state.rect.left * s, state.rect.top * s,
                                          std::max(1, state.rect.Width()) * s, std::max(1, state.rect.Height()) * s,
                                          flags);
    if (!window) {
        Trace(kTraceError, "window \"%s\" cannot be created: %s", state.title.c_str(), SDL_GetError());
        return false;
    }
    m_native[state.handle].window = window;
    m_byId[SDL_GetWindowID(window)] = state.handle;
    // Every window shares the one connection; a display that is not X keeps SDL's own wait.
    if (!m_waitOnPosts && m_wakeFd >= 0 && !m_connection.IsAttached()) m_connection.Attach(window);
    // Tells a window manager the window belongs to its owner and stays above it.
    if (Native* owner = NativeOf(state.owner)) SDL_SetWindowModalFor(window, owner->window);
    return true;
}

void SdlWindowSystem::OnDestroy(WindowState& state)
{
    Native* native = NativeOf(state.handle);
    if (!native) return;
    m_byId.erase(SDL_GetWindowID(native->window));
    SDL_DestroyWindow(native->window);
    m_native.erase(state.handle);
    if (m_focus == state.handle) m_focus = kNoWindow;
}

void SdlWindowSystem::OnTitle(WindowState& state)
{
    if (Native* native = NativeOf(state.handle)) SDL_SetWindowTitle(native->window, state.title.c_str());
}

void SdlWindowSystem::OnIcon(WindowState& state, const IconPicture* picture)
{
    Native* native = NativeOf(state.handle);
    if (!native || !picture) return;
    SDL_Surface* surface = MakePictureSurface(picture->bgra, picture->width, picture->height, 1);
    if (!surface) {
        Trace(kTraceError, "window icon cannot be made: %s", SDL_GetError());
        return;
    }
    // The window keeps its own copy.
    SDL_SetWindowIcon(native->window, surface);
    SDL_FreeSurface(surface);
}

void SdlWindowSystem::OnShow(WindowState& state)
{
    Native* native = NativeOf(state.handle);
    if (!native) return;
    if (!state.visible) {
        SDL_HideWindow(native->window);
        return;
    }
    SDL_ShowWindow(native->window);
    bool nativeMinimised = (SDL_GetWindowFlags(native->window) & SDL_WINDOW_MINIMIZED) != 0;
    if (state.minimised && !nativeMinimised)
        SDL_MinimizeWindow(native->window);
    else if (!state.minimised && nativeMinimised)
        SDL_RestoreWindow(native->window);
}

void SdlWindowSystem::OnMove(WindowState& state)
{
    Native* native = NativeOf(state.handle);
    if (!native) return;
    int s = m_scale;
    SDL_SetWindowPosition(native->window, state.rect.left * s, state.rect.top * s);
    SDL_SetWindowSize(native->window, std::max(1, state.rect.Width()) * s, std::max(1, state.rect.Height()) * s);
}

void SdlWindowSystem::OnFront(WindowState& state)
{
    if (Native* native = NativeOf(state.handle)) SDL_RaiseWindow(native->window);
}

void SdlWindowSystem::OnFocus(const WindowState& state)
{
    // Without a window manager nobody else moves the keyboard: a box that opens, or the window it goes back to
    // when the box closes, takes it here.
    Native* native = NativeOf(state.handle);
    if (native && state.visible && !state.minimised) SDL_SetWindowInputFocus(native->window);
}

void SdlWindowSystem::OnTopMost(WindowState& state)
{
    if (Native* native = NativeOf(state.handle))
        SDL_SetWindowAlwaysOnTop(native->window, state.topMost ? SDL_TRUE : SDL_FALSE);
}

void SdlWindowSystem::OnStyle(WindowState& state)
{
    Native* native = NativeOf(state.handle);
    if (!native) return;
    const bool popup = state.style == WindowStyle::kPopup;
    SDL_SetWindowBordered(native->window, popup ? SDL_FALSE : SDL_TRUE);
    SDL_SetWindowResizable(native->window, popup ? SDL_FALSE : SDL_TRUE);
}

bool SdlWindowSystem::OnSeeThrough(WindowState& state)
{
    Native* native = NativeOf(state.handle);
    if (!native) return false;
    if (!state.seeThrough) {
        native->shape.Whole();
        return true;
    }
    if (!native->shape.IsAttached() && !native->shape.Attach(native->window)) {
        Trace(kTraceWarning, "window \"%s\" cannot be made see-through: the display has no window shapes",
              state.title.c_str());
        return false;
    }
    // Nothing shows until the window has painted itself again (the caller asks for that).
    native->shape.Empty();
    return true;
}

void SdlWindowSystem::Reshape(const WindowState& state, Native& native, const SDL_Surface& surface,
                             const std::vector<SDL_Rect>& rects)
{
    if (!state.seeThrough || !native.shape.IsAttached() || surface.format->BytesPerPixel != 4 || rects.empty()) return;
    const SDL_PixelFormat* f = surface.format;
    const uint32_t colour = f->Rmask | f->Gmask | f->Bmask;
    const uint32_t k = state.seeThroughKey;
    const uint32_t key = SDL_MapRGB(f, Uint8(k >> 16), Uint8(k >> 8), Uint8(k)) & colour;
    // The rectangles are cut out, then their shown pixels put back as runs; a run repeated on the rows below
    // grows downwards, so a solid piece costs one rectangle.
    m_shape.clear();
    for (const SDL_Rect& r : rects)
        m_shape.push_back(ShapeRect{int16_t(r.x), int16_t(r.y), uint16_t(r.w), uint16_t(r.h)});
    native.shape.Subtract(m_shape);
    m_shape.clear();
    for (const SDL_Rect& r : rects) {
        size_t previousRow = m_shape.size(), previousEnd = m_shape.size();
        for (int y = r.y; y < r.y + r.h; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface.pixels) +
                                                                size_t(y) * surface.pitch);
            const size_t rowStart = m_shape.size();
            for (int px = r.x, end = r.x + r.w; px < end;) {
                while (px < end && (row[px] & colour) == key) ++px;
                const int from = px;
                while (px < end && (row[px] & colour) != key) ++px;
                if (px > from) m_shape.push_back(ShapeRect{int16_t(from), int16_t(y), uint16_t(px - from), 1});
            }
            const size_t count = m_shape.size() - rowStart;
            bool same = count > 0 && count == previousEnd - previousRow;
            for (size_t i = 0; same && i < count; ++i)
                same = m_shape[rowStart + i].x == m_shape[previousRow + i].x &&
                       m_shape[rowStart + i].width == m_shape[previousRow + i].width;
            if (same) {
                m_shape.resize(rowStart);
                for (size_t i = previousRow; i < previousEnd; ++i) ++m_shape[i].height;
            } else {
                previousRow = rowStart;
                previousEnd = m_shape.size();
            }
        }
    }
    native.shape.Add(m_shape);
}

void SdlWindowSystem::PresentUpdates(const WindowState& state, Native& native, const SDL_Surface& surface)
{
    Reshape(state, native, surface, m_updates);
    if (SDL_UpdateWindowSurfaceRects(native.window, m_updates.data(), static_cast<int>(m_updates.size())) != 0)
        Trace(kTraceWarning, "window \"%s\" not updated: %s", state.title.c_str(), SDL_GetError());
}

void SdlWindowSystem::OnCapture(WindowHandle window)
{
    // Needs the keyboard focus on some systems; without it the capture is ours alone, which is what routes input.
    SDL_CaptureMouse(window != kNoWindow ? SDL_TRUE : SDL_FALSE);
}

SDL_Surface* SdlWindowSystem::EnsureSurface(WindowState& state, Native& native)
{
    if (native.surface) return native.surface;
    // The frame goes straight into the window's own pixels and only its changed rectangles go to the display:
    // no texture, no renderer, no copy of the whole window per frame.
    SDL_Surface* surface = SDL_GetWindowSurface(native.window);
    if (!surface) {
        Trace(kTraceError, "no pixels for window \"%s\": %s", state.title.c_str(), SDL_GetError());
        return nullptr;
    }
    // New pixels hold nothing: start black and have the owner paint everything.
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    native.surface = surface;
    InvalidateRect(state.handle);
    return surface;
}

namespace {

// Writes row pieces of the blue-green-red buffer into a window's pixels, each pixel a square of `scale`.
class SurfaceWriter {
public:
    SurfaceWriter(SDL_Surface* surface, int scale) : m_surface(surface), m_scale(scale)
    {
        const SDL_PixelFormat* f = surface->format;
        m_bytes = f->BytesPerPixel;
        // The common case: four bytes with red, green and blue in the low three bytes as in our buffer's words.
        m_direct = m_bytes == 4 && f->Rmask == 0xFF0000u && f->Gmask == 0xFF00u && f->Bmask == 0xFFu;
        m_alpha = f->Amask;
    }

    // Pixels x0 to x1 of buffer row `src` land at window pixel (dx, dy), scaled.
    void Write(const uint8_t* src, int count, int dx, int dy) const
    {
        uint8_t* first = static_cast<uint8_t*>(m_surface->pixels) + static_cast<size_t>(dy) * m_surface->pitch;
        if (m_direct && m_scale == 1) {
            auto* out = reinterpret_cast<uint32_t*>(first) + dx;
            // Whole-word loads; the byte past each belongs to the next pixel, so the last pixel goes by bytes.
            const int last = count - 1;
            for (int x = 0; x < last; ++x, src += 3) {
                uint32_t bgr;
                std::memcpy(&bgr, src, 4);
                out[x] = m_alpha | (bgr & 0xFFFFFFu);
            }
            out[last] = m_alpha | uint32_t{src[2]} << 16 | uint32_t{src[1]} << 8 | src[0];
        } else {
            uint8_t* out = first + static_cast<size_t>(dx) * m_bytes;
            for (int x = 0; x < count; ++x, src += 3) {
                const uint32_t value = m_direct ? m_alpha | uint32_t{src[2]} << 16 | uint32_t{src[1]} << 8 | src[0]
                                                : SDL_MapRGB(m_surface->format, src[2], src[1], src[0]);
                for (int i = 0; i < m_scale; ++i, out += m_bytes) Put(out, value);
            }
        }
        // The other rows of a scaled pixel are the same bytes.
        const size_t bytes = static_cast<size_t>(count) * m_scale * m_bytes;
        for (int i = 1; i < m_scale; ++i)
            std::memcpy(first + static_cast<size_t>(i) * m_surface->pitch + static_cast<size_t>(dx) * m_bytes,
                        first + static_cast<size_t>(dx) * m_bytes, bytes);
    }

private:
    void Put(uint8_t* out, uint32_t value) const
    {
        switch (m_bytes) {
        case 4: std::memcpy(out, &value, 4); break;
        case 2: {
            const uint16_t v = static_cast<uint16_t>(value);
            std::memcpy(out, &v, 2);
            break;
        }
        case 3:
            // SDL's three-byte formats keep the native byte order.
            std::memcpy(out, &value, 3);
            break;
        default: *out = static_cast<uint8_t>(value); break;
        }
    }

    SDL_Surface* m_surface;
    int m_scale;
    int m_bytes = 4;
    bool m_direct = false;
    uint32_t m_alpha = 0;
};

} // namespace

bool SdlWindowSystem::OnPresent(WindowState& state, const BgrBuffer& buffer, std::span<const XRect> rects,
                                XPoint origin)
{
    Native* native = NativeOf(state.handle);
    if (!native) return false;
    if (!state.visible || state.minimised) return true;
    SDL_Surface* surface = EnsureSurface(state, *native);
    if (!surface) return false;
    const int s = m_scale;
    const bool locked = SDL_MUSTLOCK(surface);
    if (locked && SDL_LockSurface(surface) != 0) return false;
    const SurfaceWriter writer(surface, s);
    m_updates.clear();
    for (const XRect& r : rects) {
        const XRect c = ClipPresentRect(r, buffer, origin, surface->w / s, surface->h / s);
        if (c.IsEmpty()) continue;
        const int dx = (c.left + origin.x) * s, dy = (c.top + origin.y) * s;
        for (int y = c.top; y < c.bottom; ++y)
            writer.Write(buffer.Row(y) + static_cast<size_t>(c.left) * 3, c.Width(), dx, dy + (y - c.top) * s);
        m_updates.push_back(SDL_Rect{dx, dy, c.Width() * s, c.Height() * s});
        m_presentedPixels += int64_t(c.Width()) * s * c.Height() * s;
    }
    if (locked) SDL_UnlockSurface(surface);
    if (m_updates.empty()) return true;
    PresentUpdates(state, *native, *surface);
    return true;
}

bool SdlWindowSystem::PresentWords(WindowHandle window, const WordBuffer& words, std::span<const XRect> rects)
{
    WindowState* state = Find(window);
    Native* native = NativeOf(window);
    if (!state || !native || !words.IsValid()) return false;
    if (!state->visible || state->minimised) return true;
    SDL_Surface* surface = EnsureSurface(*state, *native);
    if (!surface) return false;
    const BgrBuffer bounds{nullptr, words.width, words.height, 0}; // only its size is read
    const SDL_PixelFormat* f = surface->format;
    if (m_scale != 1 || f->BytesPerPixel != 4 || f->Rmask != 0xFF0000u || f->Gmask != 0xFF00u || f->Bmask != 0xFFu) {
        // Pixels laid out otherwise, or scaled: through blue-green-red bytes and the general writer.
        const int rowBytes = words.width * 3;
        m_bgr.resize(size_t(rowBytes) * words.height);
        const BgrBuffer bgr{m_bgr.data(), words.width, words.height, rowBytes};
        for (const XRect& r : rects) {
            const XRect c = ClipPresentRect(r, bounds, {}, words.width, words.height);
            for (int y = c.top; y < c.bottom; ++y) {
                uint8_t* out = const_cast<uint8_t*>(bgr.Row(y)) + size_t(c.left) * 3;
                const uint32_t* src = words.Row(y) + c.left;
                for (int x = c.left; x < c.right; ++x, out += 3, ++src)
                    out[0] = uint8_t(*src), out[1] = uint8_t(*src >> 8), out[2] = uint8_t(*src >> 16);
            }
        }
        return OnPresent(*state, bgr, rects, {});
    }
    // The common case: the words are the window's own pixels, and are copied.
    const uint32_t alpha = f->Amask;
    const bool locked = SDL_MUSTLOCK(surface);
    if (locked && SDL_LockSurface(surface) != 0) return false;
    m_updates.clear();
    for (const XRect& r : rects) {
        const XRect c = ClipPresentRect(r, bounds, {}, surface->w, surface->h);
        if (c.IsEmpty()) continue;
        const size_t count = static_cast<size_t>(c.Width());
        for (int y = c.top; y < c.bottom; ++y) {
            auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                                    static_cast<size_t>(y) * surface->pitch) + c.left;
            const uint32_t* src = words.Row(y) + c.left;
            if (alpha == 0)
                std::memcpy(out, src, count * 4);
            else
                for (size_t x = 0; x < count; ++x) out[x] = src[x] | alpha;
        }
        m_updates.push_back(SDL_Rect{c.left, c.top, c.Width(), c.Height()});
        m_presentedPixels += int64_t(c.Width()) * c.Height();
    }
    if (locked) SDL_UnlockSurface(surface);
    if (m_updates.empty()) return true;
    PresentUpdates(*state, *native, *surface);
    return true;
}

uint32_t* SdlWindowSystem::LockWords(WindowHandle window, int& stride, int& width, int& height)
{
    WindowState* state = Find(window);
    Native* native = NativeOf(window);
    if (!state || !native || !state->visible || state->minimised) return nullptr;
    SDL_Surface* surface = EnsureSurface(*state, *native);
    if (!surface || m_scale != 1) return nullptr;
    const SDL_PixelFormat* f = surface->format;
    if (f->BytesPerPixel != 4 || f->Rmask != 0xFF0000u || f->Gmask != 0xFF00u || f->Bmask != 0xFFu || f->Amask ||
        surface->pitch % 4 != 0)
        return nullptr;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return nullptr;
    stride = surface->pitch / 4;
    width = surface->w;
    height = surface->h;
    return static_cast<uint32_t*>(surface->pixels);
}

void SdlWindowSystem::UnlockWords(WindowHandle window, std::span<const XRect> written)
{
    WindowState* state = Find(window);
    Native* native = NativeOf(window);
    if (!state || !native || !native->surface) return;
    SDL_Surface* surface = native->surface;
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    m_updates.clear();
    for (const XRect& r : written) {
        XRect c;
        c.Intersect(r, XRect(0, 0, surface->w, surface->h));
        if (c.IsEmpty()) continue;
        m_updates.push_back(SDL_Rect{c.left, c.top, c.Width(), c.Height()});
        m_presentedPixels += int64_t(c.Width()) * c.Height();
    }
    if (m_updates.empty()) return;
    PresentUpdates(*state, *native, *surface);
}

bool SdlWindowSystem::ReadPixels(WindowHandle window, Framebuffer& out)
{
    Native* native = NativeOf(window);
    if (!native || !native->surface) return false;
    SDL_Surface* surface = native->surface;
    const int s = m_scale;
    const bool locked = SDL_MUSTLOCK(surface);
    if (locked && SDL_LockSurface(surface) != 0) return false;
    out.width = out.height = 0;
    out.rgb.clear();
    out.Resize(surface->w / s, surface->h / s);
    const int bytes = surface->format->BytesPerPixel;
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const uint8_t* p = static_cast<const uint8_t*>(surface->pixels) + static_cast<size_t>(y) * s * surface->pitch +
                               static_cast<size_t>(x) * s * bytes;
            uint32_t value = 0;
            std::memcpy(&value, p, static_cast<size_t>(bytes));
            uint8_t* d = &out.rgb[(static_cast<size_t>(y) * out.width + x) * 3];
            SDL_GetRGB(value, surface->format, &d[0], &d[1], &d[2]);
        }
    if (locked) SDL_UnlockSurface(surface);
    return true;
}

bool SdlWindowSystem::OnCreateCursor(CursorHandle cursor, const CursorPicture& picture)
{
    SDL_Cursor* made = nullptr;
    if (picture.system) {
        static constexpr SDL_SystemCursor kShapes[] = {SDL_SYSTEM_CURSOR_ARROW,  SDL_SYSTEM_CURSOR_WAIT,
                                                       SDL_SYSTEM_CURSOR_SIZEWE, SDL_SYSTEM_CURSOR_SIZENS,
                                                       SDL_SYSTEM_CURSOR_SIZENWSE, SDL_SYSTEM_CURSOR_SIZENESW};
        made = SDL_CreateSystemCursor(kShapes[static_cast<int>(picture.shape)]);
    } else {
        // Drawn at the windows' scale, so the hand keeps its size against the stage.
        const int s = m_scale;
        if (SDL_Surface* surface = MakePictureSurface(picture.bgra, picture.width, picture.height, s)) {
            made = SDL_CreateColorCursor(surface, picture.hotSpot.x * s, picture.hotSpot.y * s);
            SDL_FreeSurface(surface);
        }
    }
    if (!made) {
        Trace(kTraceError, "cursor cannot be made: %s", SDL_GetError());
        return false;
    }
    m_cursors[cursor] = made;
    return true;
}

void SdlWindowSystem::OnDestroyCursor(CursorHandle cursor)
{
    auto it = m_cursors.find(cursor);
    if (it == m_cursors.end()) return;
    SDL_FreeCursor(it->second);
    m_cursors.erase(it);
}

void SdlWindowSystem::OnSetCursor(CursorHandle cursor)
{
    auto it = m_cursors.find(cursor);
    if (it != m_cursors.end()) SDL_SetCursor(it->second);
}

void SdlWindowSystem::OnShowCursor(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

bool SdlWindowSystem::OnWarpCursor(XPoint screen)
{
    return SDL_WarpMouseGlobal(screen.x * m_scale, screen.y * m_scale) == 0;
}

XPoint SdlWindowSystem::CursorPosition() const
{
    // Inside one of our windows SDL knows the pointer; outside, the last position we were told stands.
    SDL_Window* focus = SDL_GetMouseFocus();
    if (!focus) return WindowSystem::CursorPosition();
    WindowHandle window = ById(SDL_GetWindowID(focus));
    if (window == kNoWindow) return WindowSystem::CursorPosition();
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    return ToScreen(window, x, y);
}

bool SdlWindowSystem::IsKeyDown(Key key) const
{
    if (WindowSystem::IsKeyDown(key)) return true;
    // Modifiers held before the program started are known only to SDL.
    SDL_Keymod mods = SDL_GetModState();
    if (key == kKeyShift) return (mods & KMOD_SHIFT) != 0;
    if (key == kKeyControl) return (mods & KMOD_CTRL) != 0;
    if (key == kKeyAlt) return (mods & KMOD_ALT) != 0;
    return false;
}

void SdlWindowSystem::DropSurfaces()
{
    for (auto& [handle, native] : m_native) native.surface = nullptr;
}

void SdlWindowSystem::Handle(const SDL_Event& e)
{
    if (e.type == m_wakeEvent) {
        m_wakePending.store(false);
        return;
    }
    switch (e.type) {
    case SDL_WINDOWEVENT: {
        WindowHandle window = ById(e.window.windowID);
        if (window == kNoWindow) return;
        switch (e.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
            // The window's pixels are still ours: show them again without drawing anything.
            if (Native* native = NativeOf(window); native && native->surface)
                SDL_UpdateWindowSurface(native->window);
            else
                InvalidateRect(window);
            break;
        case SDL_WINDOWEVENT_MOVED:
            NativeMoved(window, {FloorDiv(e.window.data1, m_scale), FloorDiv(e.window.data2, m_scale)});
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            // SDL makes the window's pixels again at the new size; they are painted whole.
            if (Native* native = NativeOf(window)) native->surface = nullptr;
            XRect r = RestoredRect(window);
            NativeResized(window, {r.left, r.top, r.left + e.window.data1 / m_scale, r.top + e.window.data2 / m_scale});
            break;
        }
        case SDL_WINDOWEVENT_MINIMIZED: NativeMinimised(window, true); break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: NativeMinimised(window, false); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: m_focus = window; break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            if (m_focus == window) m_focus = kNoWindow;
            break;
        case SDL_WINDOWEVENT_LEAVE: {
            // The last move SDL reports is kept on the window's edge; the pointer itself went on, out of the window.
            int x = 0, y = 0;
            SDL_GetGlobalMouseState(&x, &y);
            InputMouseMove({FloorDiv(x, m_scale), FloorDiv(y, m_scale)});
            break;
        }
        case SDL_WINDOWEVENT_CLOSE: PostMessage(window, kMsgClose, 0, 0); break;
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            if (ReadDisplay()) BroadcastDisplayChange();
            break;
        default: break;
        }
        break;
    }
    case SDL_DISPLAYEVENT:
        if (ReadDisplay()) BroadcastDisplayChange();
        break;
    case SDL_MOUSEMOTION: {
        WindowHandle window = ById(e.motion.windowID);
        if (window != kNoWindow) InputMouseMove(ToScreen(window, e.motion.x, e.motion.y), window);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        WindowHandle window = ById(e.button.windowID);
        if (window == kNoWindow) break;
        if (e.button.button != SDL_BUTTON_LEFT && e.button.button != SDL_BUTTON_RIGHT) break;
        MouseButton button = e.button.button == SDL_BUTTON_LEFT ? MouseButton::kLeft : MouseButton::kRight;
        InputMouseButton(button, e.type == SDL_MOUSEBUTTONDOWN, ToScreen(window, e.button.x, e.button.y), window);
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        InputKey(MapKey(e.key.keysym.sym), e.type == SDL_KEYDOWN, e.key.repeat != 0);
        break;
    case SDL_TEXTINPUT:
        InputText(e.text.text);
        break;
    case SDL_RENDER_DEVICE_RESET:
    case SDL_RENDER_TARGETS_RESET:
        DropSurfaces();
        for (WindowHandle window : AllWindows()) InvalidateRect(window);
        break;
    default: break;
    }
}

void SdlWindowSystem::ApplyFocus()
{
    if (m_focus != kNoWindow) SetForeground(m_focus);
    SetAppActive(m_focus != kNoWindow);
}

void SdlWindowSystem::PumpNative()
{
    // Reading the display's connection costs system calls even when nothing came, and the message loop asks
    // many times a frame: it is read after each wait (the wait read it) and otherwise at most every few
    // milliseconds. What SDL has already queued is taken every time.
    const Uint32 now = SDL_GetTicks();
    if (!m_readSince || now - m_readAt >= kReadDisplayEveryMs) {
        SDL_PumpEvents();
        m_readAt = m_pumpedAt = now;
        m_readSince = true;
    }
    TakeQueued();
}

void SdlWindowSystem::TakeQueued()
{
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) Handle(e);
    ApplyFocus();
}

void SdlWindowSystem::WaitNative(uint64_t wakeSnapshot, uint32_t timeoutMs)
{
    if (WakeCount() != wakeSnapshot) return;
    if (m_waitOnPosts) {
        // The wake event a post leaves in SDL's queue is taken by the next pump.
        WaitForWake(wakeSnapshot, timeoutMs);
        return;
    }
    if (m_connection.IsAttached()) {
        WaitOnConnection(timeoutMs);
        return;
    }
    SDL_Event e;
    int got = timeoutMs == kWaitForever ? SDL_WaitEvent(&e)
                                         : SDL_WaitEventTimeout(&e, static_cast<int>(std::min<uint32_t>(timeoutMs, INT_MAX)));
    // The wait has just read the display: the pump that follows takes what it queued without reading again.
    m_readAt = SDL_GetTicks();
    m_readSince = true;
    if (got) Handle(e);
    TakeQueued();
}

void SdlWindowSystem::WaitOnConnection(uint32_t timeoutMs)
{
    // What is buffered goes out first; events the X library or SDL already hold are taken without waiting.
    bool arrived = m_connection.FlushAndHasQueued() || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    if (!arrived) {
        pollfd waits[2] = {{m_connection.Socket(), POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        int ms = timeoutMs == kWaitForever ? -1 : static_cast<int>(std::min<uint32_t>(timeoutMs, INT_MAX));
        if (SDL_GetTicks() - m_arrivedAt < kHeldBackForMs)
            ms = ms < 0 ? int(kPumpAtLeastEveryMs) : std::min(ms, int(kPumpAtLeastEveryMs));
        const int ready = ::poll(waits, 2, ms);
        if (ready > 0 && (waits[1].revents & POLLIN)) {
            uint64_t count = 0;
            [[maybe_unused]] const ssize_t taken = ::read(m_wakeFd, &count, sizeof count);
        }
        arrived = ready < 0 || (ready > 0 && (waits[0].revents & (POLLIN | POLLERR | POLLHUP)));
    }
    const Uint32 now = SDL_GetTicks();
    if (arrived) m_arrivedAt = now;
    if (arrived || now - m_pumpedAt >= kPumpAtLeastEveryMs) {
        SDL_PumpEvents();
        m_pumpedAt = now;
    }
    // The connection has just been looked at: the pump that follows takes what is queued without reading again.
    m_readAt = now;
    m_readSince = true;
    TakeQueued();
}

} // namespace

std::unique_ptr<WindowSystem> CreateSdlWindowSystem(std::string* error)
{
    auto system = std::make_unique<SdlWindowSystem>();
    if (!system->Start(error)) return nullptr;
    return system;
}

} // namespace platform
