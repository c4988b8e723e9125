#include "Platform/SdlWindows.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <map>

#include "Platform/Trace.h"
#include "Platform/WindowSystem.h"

namespace platform {
namespace {

// The program needs a screen of at least this size; larger screens get whole-number scaling.
constexpr int kBaseWidth = 1024;
constexpr int kBaseHeight = 768;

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

class SdlWindowSystem : public WindowSystem {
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
    XPoint CursorPosition() const override;
    bool IsKeyDown(Key key) const override;

protected:
    bool OnCreate(WindowState& state) override;
    void OnDestroy(WindowState& state) override;
    void OnTitle(WindowState& state) override;
    void OnIcon(WindowState& state, const IconPicture* picture) override;
    void OnShow(WindowState& state) override;
    void OnMove(WindowState& state) override;
    void OnFront(WindowState& state) override;
    void OnTopMost(WindowState& state) override;
    void OnStyle(WindowState& state) override;
    void OnCapture(WindowHandle window) override;
    bool OnPresent(WindowState& state, const BgrBuffer& buffer, std::span<const XRect> rects, XPoint origin) override;
    bool OnCreateCursor(CursorHandle cursor, const CursorPicture& picture) override;
    void OnDestroyCursor(CursorHandle cursor) override;
    void OnSetCursor(CursorHandle cursor) override;
    void OnShowCursor(bool show) override;
    bool OnWarpCursor(XPoint screen) override;
    void PumpNative() override;
    void WaitNative(uint64_t wakeSnapshot, uint32_t timeoutMs) override;

private:
    struct Native {
        SDL_Window* window = nullptr;
        SDL_Renderer* renderer = nullptr;
        SDL_Texture* texture = nullptr;
        int textureWidth = 0;
        int textureHeight = 0;
    };

    bool ReadDisplay();
    void Handle(const SDL_Event& e);
    void ApplyFocus();
    WindowHandle ById(Uint32 id) const;
    Native* NativeOf(WindowHandle window);
    bool EnsureTexture(WindowState& state, Native& native);
    void DropRenderers();
    XPoint ToScreen(WindowHandle window, int x, int y) const;

    int m_scale = 1;
    int m_bitsPerPixel = 32;
    XRect m_screen;
    XRect m_work;
    Uint32 m_wakeEvent = 0;
    std::atomic<bool> m_wakePending{false};
    bool m_started = false;
    std::map<WindowHandle, Native> m_native;
    std::map<Uint32, WindowHandle> m_byId;
    WindowHandle m_focus = kNoWindow;
    std::map<CursorHandle, SDL_Cursor*> m_cursors;
};

SdlWindowSystem::~SdlWindowSystem()
{
    SetNativeWake({});
    for (auto& [handle, native] : m_native) {
        if (native.texture) SDL_DestroyTexture(native.texture);
        if (native.renderer) SDL_DestroyRenderer(native.renderer);
        if (native.window) SDL_DestroyWindow(native.window);
    }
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
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    // The window's pixels go straight to the display; otherwise SDL would load a graphics driver to try whether
    // it could show them through one.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error) *error = SDL_GetError();
        return false;
    }
    m_started = true;
    m_wakeEvent = SDL_RegisterEvents(1);
    if (m_wakeEvent == static_cast<Uint32>(-1)) {
        if (error) *error = "no event number left for waking the pump";
        return false;
    }
    ReadDisplay();
    SetNativeWake([this] {
        // One wake event in SDL's queue is enough however many posts come.
        if (m_wakePending.exchange(true)) return;
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = m_wakeEvent;
        SDL_PushEvent(&e);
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
    return true;
}

void SdlWindowSystem::OnDestroy(WindowState& state)
{
    Native* native = NativeOf(state.handle);
    if (!native) return;
    if (native->texture) SDL_DestroyTexture(native->texture);
    if (native->renderer) SDL_DestroyRenderer(native->renderer);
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

void SdlWindowSystem::OnCapture(WindowHandle window)
{
    // Needs the keyboard focus on some systems; without it the capture is ours alone, which is what routes input.
    SDL_CaptureMouse(window != kNoWindow ? SDL_TRUE : SDL_FALSE);
}

bool SdlWindowSystem::EnsureTexture(WindowState& state, Native& native)
{
    if (!native.renderer) {
        // The stage is drawn by our own code and scaled by whole steps: SDL's software renderer does that
        // without loading a graphics driver, which would hold more memory than the whole program.
        native.renderer = SDL_CreateRenderer(native.window, -1, SDL_RENDERER_SOFTWARE);
        if (!native.renderer) native.renderer = SDL_CreateRenderer(native.window, -1, 0);
        if (!native.renderer) {
            Trace(kTraceError, "no renderer for window \"%s\": %s", state.title.c_str(), SDL_GetError());
            return false;
        }
    }
    int width = std::max(1, state.rect.Width()), height = std::max(1, state.rect.Height());
    if (native.texture && native.textureWidth == width && native.textureHeight == height) return true;
    if (native.texture) SDL_DestroyTexture(native.texture);
    native.texture =
        SDL_CreateTexture(native.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!native.texture) {
        Trace(kTraceError, "no %dx%d texture for window \"%s\": %s", width, height, state.title.c_str(),
              SDL_GetError());
        return false;
    }
    native.textureWidth = width;
    native.textureHeight = height;
    // A new texture holds nothing: start black and have the owner paint everything.
    void* pixels;
    int pitch;
    if (SDL_LockTexture(native.texture, nullptr, &pixels, &pitch) == 0) {
        for (int y = 0; y < height; ++y)
            std::memset(static_cast<uint8_t*>(pixels) + static_cast<size_t>(y) * pitch, 0, static_cast<size_t>(width) * 4);
        SDL_UnlockTexture(native.texture);
    }
    InvalidateRect(state.handle);
    return true;
}

bool SdlWindowSystem::OnPresent(WindowState& state, const BgrBuffer& buffer, std::span<const XRect> rects,
                                XPoint origin)
{
    Native* native = NativeOf(state.handle);
    if (!native) return false;
    if (!state.visible || state.minimised) return true;
    if (!EnsureTexture(state, *native)) return false;
    for (const XRect& r : rects) {
        XRect c = ClipPresentRect(r, buffer, origin, native->textureWidth, native->textureHeight);
        if (c.IsEmpty()) continue;
        SDL_Rect target{c.left + origin.x, c.top + origin.y, c.Width(), c.Height()};
        void* pixels;
        int pitch;
        if (SDL_LockTexture(native->texture, &target, &pixels, &pitch) != 0) continue;
        for (int y = c.top; y < c.bottom; ++y) {
            const uint8_t* src = buffer.Row(y) + static_cast<size_t>(c.left) * 3;
            auto* dst = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + static_cast<size_t>(y - c.top) * pitch);
            // Whole-word loads; the byte past each belongs to the next pixel, so the last pixel goes by bytes.
            const int last = target.w - 1;
            for (int x = 0; x < last; ++x, src += 3) {
                uint32_t bgr;
                std::memcpy(&bgr, src, 4);
                dst[x] = 0xFF000000u | (bgr & 0xFFFFFFu);
            }
            dst[last] = 0xFF000000u | (uint32_t{src[2]} << 16) | (uint32_t{src[1]} << 8) | src[0];
        }
        SDL_UnlockTexture(native->texture);
    }
    SDL_Rect whole{0, 0, native->textureWidth * m_scale, native->textureHeight * m_scale};
    SDL_SetRenderDrawColor(native->renderer, 0, 0, 0, 255);
    SDL_RenderClear(native->renderer);
    SDL_RenderCopy(native->renderer, native->texture, nullptr, &whole);
    SDL_RenderPresent(native->renderer);
    return true;
}

bool SdlWindowSystem::ReadPixels(WindowHandle window, Framebuffer& out)
{
    Native* native = NativeOf(window);
    if (!native || !native->renderer || !native->texture) return false;
    int s = m_scale;
    int width = native->textureWidth, height = native->textureHeight;
    SDL_Rect whole{0, 0, width * s, height * s};
    SDL_RenderClear(native->renderer);
    SDL_RenderCopy(native->renderer, native->texture, nullptr, &whole);
    int outputWidth = 0, outputHeight = 0;
    if (SDL_GetRendererOutputSize(native->renderer, &outputWidth, &outputHeight) != 0) return false;
    whole.w = std::min(whole.w, outputWidth);
    whole.h = std::min(whole.h, outputHeight);
    std::vector<uint32_t> physical(static_cast<size_t>(whole.w) * whole.h);
    if (SDL_RenderReadPixels(native->renderer, &whole, SDL_PIXELFORMAT_ARGB8888, physical.data(), whole.w * 4) != 0)
        return false;
    out.width = out.height = 0;
    out.rgb.clear();
    out.Resize(whole.w / s, whole.h / s);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            uint32_t p = physical[static_cast<size_t>(y) * s * whole.w + static_cast<size_t>(x) * s];
            uint8_t* d = &out.rgb[(static_cast<size_t>(y) * out.width + x) * 3];
            d[0] = static_cast<uint8_t>(p >> 16);
            d[1] = static_cast<uint8_t>(p >> 8);
            d[2] = static_cast<uint8_t>(p);
        }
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

void SdlWindowSystem::DropRenderers()
{
    for (auto& [handle, native] : m_native) {
        if (native.texture) SDL_DestroyTexture(native.texture);
        if (native.renderer) SDL_DestroyRenderer(native.renderer);
        native.texture = nullptr;
        native.renderer = nullptr;
        native.textureWidth = native.textureHeight = 0;
    }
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
        case SDL_WINDOWEVENT_EXPOSED: InvalidateRect(window); break;
        case SDL_WINDOWEVENT_MOVED:
            NativeMoved(window, {FloorDiv(e.window.data1, m_scale), FloorDiv(e.window.data2, m_scale)});
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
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
    case SDL_RENDER_DEVICE_RESET:
        DropRenderers();
        [[fallthrough]];
    case SDL_RENDER_TARGETS_RESET:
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
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(e);
    ApplyFocus();
}

void SdlWindowSystem::WaitNative(uint64_t wakeSnapshot, uint32_t timeoutMs)
{
    if (WakeCount() != wakeSnapshot) return;
    SDL_Event e;
    int got = timeoutMs == kWaitForever ? SDL_WaitEvent(&e)
                                         : SDL_WaitEventTimeout(&e, static_cast<int>(std::min<uint32_t>(timeoutMs, INT_MAX)));
    if (got) {
        Handle(e);
        ApplyFocus();
    }
}

} // namespace

std::unique_ptr<WindowSystem> CreateSdlWindowSystem(std::string* error)
{
    auto system = std::make_unique<SdlWindowSystem>();
    if (!system->Start(error)) return nullptr;
    return system;
}

} // namespace platform
