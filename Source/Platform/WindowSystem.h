// The window layer the shell stands on: windows, the message pump with its timers, mouse and keyboard input,
// and presenting the stage's pixels. One instance per process, chosen at start-up: SDL (a real window) or
// headless (tests: a virtual clock, scripted input and framebuffers read back in memory).
// Everything but PostMessage, PostQuitMessage and the private queue belongs to the main thread.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "Platform/Framebuffer.h"
#include "Platform/MessageQueue.h"
#include "Platform/WindowMessages.h"
#include "Platform/XGeometry.h"

namespace platform {

enum class WindowBackend { kSdl, kHeadless };

// kShowNoActivate puts the window on top of the others but leaves the keyboard where it is.
enum class ShowCommand { kHide, kShow, kRestore, kMinimise, kShowNoActivate };

enum class WindowStyle { kOverlapped, kPopup };

// The platform's own pointer shapes.
enum class SystemCursorShape {
    kArrow,
    kWait,
    kSizeWestEast,
    kSizeNorthSouth,
    kSizeNorthWestSouthEast,
    kSizeNorthEastSouthWest,
};

// 0 is "no cursor".
using CursorHandle = uint32_t;
constexpr CursorHandle kNoCursor = 0;

// What a cursor shows: a system shape, or a picture of top-down blue, green, red, alpha rows (alpha below 128
// is see-through) whose hot spot is the pointer's point.
struct CursorPicture {
    bool system = false;
    SystemCursorShape shape = SystemCursorShape::kArrow;
    int width = 0;
    int height = 0;
    XPoint hotSpot;
    std::vector<uint8_t> bgra;
};

// 0 is "no icon".
using IconHandle = uint32_t;
constexpr IconHandle kNoIcon = 0;

// A window's icon: top-down blue, green, red, alpha rows (alpha below 128 is see-through).
struct IconPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bgra;
};

struct WindowDesc {
    std::string title;
    XRect rect;  // the client area in screen coordinates
    WindowStyle style = WindowStyle::kOverlapped;
    WindowProcedure procedure;  // empty: DefaultProcedure
    IconHandle icon = kNoIcon;
    // The window it belongs to: it stays above it, and the keyboard goes back to it when this one goes.
    WindowHandle owner = kNoWindow;
};

class WindowSystem {
public:
    // Double clicks: a second press of the same button in the same window, at most kDoubleClickMs after the
    // first press and at most kDoubleClickDistance pixels from it on each axis, arrives as a double-click
    // message in place of a press. The press after a double-click starts a new pair.
    static constexpr uint32_t kDoubleClickMs = 500;
    static constexpr int kDoubleClickDistance = 4;
    // Shorter timer periods are raised to this.
    static constexpr uint32_t kMinTimerPeriodMs = 10;
    static constexpr uint32_t kWaitForever = UINT32_MAX;

    WindowSystem(const WindowSystem&) = delete;
    WindowSystem& operator=(const WindowSystem&) = delete;
    virtual ~WindowSystem();
    virtual const char* BackendName() const = 0;

    // Sends kMsgCreate before it answers; kNoWindow when the window cannot be made. Windows start hidden.
    WindowHandle CreateWindow(const WindowDesc& desc);
    // Sends kMsgDestroy, then kills the window's timers and drops its capture, paint and pending input.
    bool DestroyWindow(WindowHandle window);
    bool IsWindow(WindowHandle window) const;
    bool SetTitle(WindowHandle window, const std::string& title);
    std::string Title(WindowHandle window) const;
    // A word the program keeps with the window (0 until set).
    bool SetUserData(WindowHandle window, uintptr_t data);
    uintptr_t UserData(WindowHandle window) const;
    // Icons live until destroyed; a window shows the one it was given (destroying it leaves the window without).
    IconHandle CreateIcon(const uint8_t* bgra, int width, int height);
    void DestroyIcon(IconHandle icon);
    const IconPicture* FindIcon(IconHandle icon) const;
    bool SetIcon(WindowHandle window, IconHandle icon);
    IconHandle Icon(WindowHandle window) const;
    // Minimising sends kMsgSize with kSizeMinimised, restoring sends kMsgSize with kSizeRestored and the size.
    // Showing or restoring also brings the window to the front.
    bool ShowWindow(WindowHandle window, ShowCommand command);
    bool BringToFront(WindowHandle window);
    // A top-most window stays in front of every other window, even of one brought to the front later.
    bool SetTopMost(WindowHandle window, bool topMost);
    bool IsTopMost(WindowHandle window) const;
    // A see-through window shows only the pixels presented to it that are not `key` (0xRRGGBB): the screen
    // behind it shows through the rest, and the mouse there reaches what is behind. False (and the window stays
    // as it was) where the display cannot shape a window.
    bool SetSeeThrough(WindowHandle window, bool on, uint32_t key = 0);
    bool IsSeeThrough(WindowHandle window) const;
    // A popup has no frame or title bar; an overlapped window has both and can be resized by the user.
    bool SetStyle(WindowHandle window, WindowStyle style);
    WindowStyle Style(WindowHandle window) const;
    bool IsVisible(WindowHandle window) const;  // true for a minimised window too
    bool IsMinimised(WindowHandle window) const;
    WindowHandle ForegroundWindow() const { return m_foreground; }
    // The window given as owner when it was made (kNoWindow when none, or when the owner has gone).
    WindowHandle Owner(WindowHandle window) const;
    // The front-most window that is shown and not minimised, or kNoWindow.
    WindowHandle FrontWindow() const;
    // Every window made from now on has a handle at least this.
    WindowHandle NextHandle() const { return m_nextHandle; }
    bool IsActive() const { return m_active; }
    // The client area in screen coordinates; all zero while minimised.
    XRect ClientRect(WindowHandle window) const;
    // The client area the window has when restored, minimised or not.
    XRect RestoredRect(WindowHandle window) const;
    // A new size sends kMsgSize (unless minimised) and repaints the whole window.
    bool MoveWindow(WindowHandle window, const XRect& rect);
    XPoint ScreenToClient(WindowHandle window, XPoint p) const;
    XPoint ClientToScreen(WindowHandle window, XPoint p) const;

    virtual XRect ScreenRect() const = 0;
    virtual XRect WorkArea() const = 0;
    // The frame around a main window's client area; our windows draw their menu inside the client area.
    virtual WindowFrameSizes FrameSizes() const { return {}; }
    virtual int BitsPerPixel() const = 0;
    // The 32-bit millisecond clock of message times, timers and double clicks.
    virtual uint32_t TickCount() const = 0;

    // Ticks are coalesced: however many periods pass, a timer has at most one tick waiting, and ticks come only
    // when no posted message, input or paint waits. Setting an existing id again restarts it.
    bool SetTimer(WindowHandle window, uintptr_t id, uint32_t periodMs);
    bool KillTimer(WindowHandle window, uintptr_t id);
    // Posts a tick at once (an ordinary posted message, not coalesced).
    bool PostTimerTick(WindowHandle window, uintptr_t id) { return PostMessage(window, kMsgTimer, id, 0); }

    // Blocks until a message comes; false for the quit message (its first parameter is the exit code).
    bool GetMessage(Message& out);
    // Never blocks. Order: posted messages (private ones included) in posting order, quit, input, paint, timers.
    bool PeekMessage(Message& out, const MessageFilter& filter = {}, bool remove = true);
    // Any thread. Private ids go on the private queue. False when the queue refuses it.
    bool PostMessage(WindowHandle window, uint32_t id, uintptr_t first, intptr_t second);
    // Any thread. The quit message comes once every message posted before it has been taken.
    void PostQuitMessage(int exitCode);
    intptr_t SendMessage(WindowHandle window, uint32_t id, uintptr_t first, intptr_t second);
    intptr_t DispatchMessage(const Message& message);
    // Close destroys the window; paint validates it; everything else answers 0.
    intptr_t DefaultProcedure(WindowHandle window, uint32_t id, uintptr_t first, intptr_t second);
    // Drops every waiting posted or input message with this id (for the window, or every window).
    size_t RemoveMessages(WindowHandle window, uint32_t id);
    PrivateMessageQueue& PrivateQueue() { return m_private; }

    // rect in client coordinates; null: the whole client area. The pump then delivers kMsgPaint.
    void InvalidateRect(WindowHandle window, const XRect* rect = nullptr);
    // The area to repaint in client coordinates (empty when none); the window counts as painted afterwards.
    XRect TakePaintRect(WindowHandle window);
    // The whole screen is repainted: every shown window is invalidated and paints itself now, front first.
    void RepaintAll();

    // Shows the given rectangles (buffer coordinates) of a 24-bit bottom-up blue-green-red buffer whose (0, 0)
    // lands at origin in the client area. False for a bad buffer or window; pixels outside either are skipped.
    bool Present(WindowHandle window, const uint8_t* bits, int width, int height, int rowBytes,
                 std::span<const XRect> rects, XPoint origin = {});
    // What the window shows now, one pixel per client pixel.
    virtual bool ReadPixels(WindowHandle window, Framebuffer& out) = 0;
    // How many pixels present calls have sent towards the display so far (what a frame costs to show).
    virtual int64_t PresentedPixels() const { return 0; }

    // Mouse messages go to the capture window wherever the cursor is.
    bool SetCapture(WindowHandle window);
    void ReleaseCapture();
    WindowHandle Capture() const { return m_capture; }
    virtual XPoint CursorPosition() const { return m_cursor; }
    virtual bool IsKeyDown(Key key) const;
    // The text on the clipboard (what a paste takes).
    virtual std::string ClipboardText() const { return m_clipboard; }
    virtual void SetClipboardText(const std::string& text) { m_clipboard = text; }

    // The shown cursor applies over every window of the program. A system shape has one handle for the
    // process; a picture cursor lives until destroyed. kNoCursor when a cursor cannot be made.
    CursorHandle SystemCursor(SystemCursorShape shape);
    CursorHandle CreateCursor(const uint8_t* bgra, int width, int height, XPoint hotSpot);
    // Picture cursors only; the shown one gives way to the arrow.
    void DestroyCursor(CursorHandle cursor);
    const CursorPicture* FindCursor(CursorHandle cursor) const;
    bool SetCursor(CursorHandle cursor);
    CursorHandle ShownCursor() const { return m_shownCursor; }
    void ShowCursor(bool show);
    bool IsCursorVisible() const { return m_cursorVisible; }
    // Puts the pointer at a screen point; the program sees the mouse move there.
    void SetCursorPos(XPoint screen);

protected:
    WindowSystem();

    struct WindowState {
        WindowHandle handle = kNoWindow;
        std::string title;
        XRect rect;  // client area when restored, screen coordinates
        WindowStyle style = WindowStyle::kOverlapped;
        WindowProcedure procedure;
        bool visible = false;
        bool minimised = false;
        bool destroying = false;
        bool topMost = false;
        XRect invalid;  // client coordinates; empty when painted
        uintptr_t userData = 0;
        IconHandle icon = kNoIcon;
        WindowHandle owner = kNoWindow;
        bool seeThrough = false;
        uint32_t seeThroughKey = 0;  // 0xRRGGBB
    };

    WindowState* Find(WindowHandle window);
    const WindowState* Find(WindowHandle window) const;
    std::vector<WindowHandle> AllWindows() const;

    // Input from the backend, in screen coordinates. target kNoWindow: the capture window, else the top
    // visible window under the point; without either nothing is delivered.
    void InputMouseMove(XPoint screen, WindowHandle target = kNoWindow);
    void InputMouseButton(MouseButton button, bool down, XPoint screen, WindowHandle target = kNoWindow);
    // Goes to the foreground window.
    void InputKey(Key key, bool down, bool repeat);
    // Typed text: kMsgChar to the foreground window, a character a message.
    void InputText(const std::string& text);
    // State changed outside the program (the user, the window manager, the display).
    void SetAppActive(bool active);
    void SetForeground(WindowHandle window);
    void NativeMinimised(WindowHandle window, bool minimised);
    void NativeResized(WindowHandle window, const XRect& rect);
    void NativeMoved(WindowHandle window, XPoint topLeft);
    void BroadcastDisplayChange();

    // Backend hooks.
    virtual bool OnCreate(WindowState&) { return true; }
    virtual void OnDestroy(WindowState&) {}
    virtual void OnTitle(WindowState&) {}
    // The window's icon changed; null when it has none.
    virtual void OnIcon(WindowState&, const IconPicture*) {}
    virtual void OnShow(WindowState&) {}
    virtual void OnMove(WindowState&) {}
    virtual void OnFront(WindowState&) {}
    // The window takes the keyboard (it is shown).
    virtual void OnFocus(const WindowState&) {}
    virtual void OnTopMost(WindowState&) {}
    virtual void OnStyle(WindowState&) {}
    // The window's see-through state changed; false when the backend cannot show it so.
    virtual bool OnSeeThrough(WindowState&) { return true; }
    // Whether a see-through window shows a pixel of its own at this client point (the mouse goes to it there).
    virtual bool ShowsPixelAt(const WindowState&, XPoint) const { return true; }
    virtual void OnCapture(WindowHandle) {}
    virtual bool OnPresent(WindowState&, const BgrBuffer&, std::span<const XRect>, XPoint) = 0;
    virtual bool OnCreateCursor(CursorHandle, const CursorPicture&) { return true; }
    virtual void OnDestroyCursor(CursorHandle) {}
    virtual void OnSetCursor(CursorHandle) {}
    virtual void OnShowCursor(bool) {}
    // True when the backend's own events will report the move.
    virtual bool OnWarpCursor(XPoint) { return false; }
    // Turns the backend's pending events into input and sent messages; never blocks.
    virtual void PumpNative() {}
    // Waits until something may have arrived: a post after wakeSnapshot, a native event, or timeoutMs.
    virtual void WaitNative(uint64_t wakeSnapshot, uint32_t timeoutMs) = 0;

    // Counts posts from any thread; backends wait for it to move.
    uint64_t WakeCount() const;
    void WaitForWake(uint64_t snapshot, uint32_t timeoutMs);
    // Also called on every post from any thread (under a lock, so it must be quick); empty to stop.
    void SetNativeWake(std::function<void()> wake);

    // The earliest time a timer is due, measured from now; kWaitForever without timers.
    uint32_t TimeToNextTimer() const;

private:
    struct Timer {
        WindowHandle window;
        uintptr_t id;
        uint32_t period;
        uint32_t due;
        bool pending;
    };
    struct LastPress {
        bool valid = false;
        MouseButton button = MouseButton::kLeft;
        WindowHandle window = kNoWindow;
        uint32_t time = 0;
        XPoint point;
    };

    bool TakeNext(Message& out, const MessageFilter& filter, bool remove);
    void UpdateTimers();
    void Wake();
    WindowHandle RouteMouse(XPoint screen, WindowHandle target) const;
    void QueueInput(WindowHandle window, uint32_t id, uintptr_t first, intptr_t second, bool coalesce);
    uintptr_t MouseKeyState() const;
    void RaiseToTop(WindowHandle window);
    // A window that had the keyboard is leaving the screen: the keyboard goes to its owner.
    void HandBackKeyboard(const WindowState& leaving);
    // The shown windows it owns go back above it.
    void RaiseOwned(WindowHandle window);

    std::map<WindowHandle, std::unique_ptr<WindowState>> m_windows;
    std::vector<WindowHandle> m_zOrder;  // front first
    WindowHandle m_nextHandle = 1;
    WindowHandle m_foreground = kNoWindow;
    WindowHandle m_capture = kNoWindow;
    bool m_active = false;

    MessageQueue m_posted;
    PrivateMessageQueue m_private;
    std::deque<Message> m_input;
    std::vector<Timer> m_timers;

    std::mutex m_quitLock;
    bool m_quitPending = false;
    int m_quitCode = 0;

    mutable std::mutex m_wakeLock;
    std::condition_variable m_wakeSignal;
    uint64_t m_wakeCount = 0;
    std::function<void()> m_nativeWake;

    XPoint m_cursor;
    std::map<CursorHandle, CursorPicture> m_cursors;
    std::map<IconHandle, IconPicture> m_icons;
    IconHandle m_nextIcon = 1;
    CursorHandle m_nextCursor = 1;
    CursorHandle m_shownCursor = kNoCursor;
    bool m_cursorVisible = true;
    bool m_leftDown = false;
    bool m_rightDown = false;
    std::set<uint32_t> m_keysDown;
    std::string m_clipboard;
    LastPress m_lastPress;
};

// Makes the process's window layer; null (and error says why) when the backend cannot start.
std::unique_ptr<WindowSystem> CreateWindowSystem(WindowBackend backend, std::string* error = nullptr);
// The live window layer, or null.
WindowSystem* Windows();

} // namespace platform
