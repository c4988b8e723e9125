/*
 * Keeps the windows, messages, timers, input, icons and cursors that the backends have in common,
 * and leaves native work to the On hooks they implement. Native events come in through the Input
 * and Native methods; input is queued, while size, move and focus changes are sent to the window
 * procedures at once. GetMessage asks TakeNext for the next message and sleeps until a wake or a
 * timer when there is none; DispatchMessage then hands it to the procedure through SendMessage. A
 * procedure may destroy windows while it runs, so a state pointer taken before a send can be stale
 * after it.
 */
#include "Platform/WindowSystem.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>

#include "Platform/HeadlessWindows.h"
#include "Platform/SdlWindows.h"

namespace platform {
namespace {

// Set by the constructor to the newest system and read through Windows().
std::atomic<WindowSystem*> g_windows{nullptr};

// Window sizes beyond this are refused as a caller's fault.
constexpr int kMaxSide = 16384;

// Keeps the top left corner and limits both sides to 0 to kMaxSide, so a rectangle turned inside
// out becomes empty: left 100 and right 40 give width 0.
XRect Sanitised(const XRect& r)
{
    int width = std::clamp(r.right - r.left, 0, kMaxSide);
    int height = std::clamp(r.bottom - r.top, 0, kMaxSide);
    return {r.left, r.top, r.left + width, r.top + height};
}

// Judged by the signed difference, so it holds when the tick counter wraps: now 5 and due
// 0xFFFFFFFB differ by 10, so the time is reached. The two must lie less than 2^31 ms, about 24
// days, apart.
bool TimeReached(uint32_t now, uint32_t due) { return static_cast<int32_t>(now - due) >= 0; }

} // namespace

WindowSystem* Windows() { return g_windows.load(); }

// The headless system leaves error untouched; it is passed on for SDL alone.
std::unique_ptr<WindowSystem> CreateWindowSystem(WindowBackend backend, std::string* error)
{
    if (backend == WindowBackend::kHeadless) return std::make_unique<HeadlessWindowSystem>();
    return CreateSdlWindowSystem(error);
}

WindowSystem::WindowSystem()
{
    // Both queues get the same wakeup, so a waiting loop has a single counter to watch.
    m_posted.SetWakeup([this] { Wake(); });
    m_private.SetWakeup([this] { Wake(); });
    g_windows.store(this);
}

WindowSystem::~WindowSystem()
{
    // The wakeups capture this, so they are taken off before the members they use go away.
    m_posted.SetWakeup({});
    m_private.SetWakeup({});
    WindowSystem* self = this;
    // Cleared only while it still names this object, so that a system made later stays in place. A
    // failed exchange overwrites self, hence the local copy.
    g_windows.compare_exchange_strong(self, nullptr);
}

// Null for an unknown handle. States are held by pointer, so one keeps its address while other
// windows come and go, but dies with its own window.
WindowSystem::WindowState* WindowSystem::Find(WindowHandle window)
{
    auto it = m_windows.find(window);
    return it == m_windows.end() ? nullptr : it->second.get();
}

const WindowSystem::WindowState* WindowSystem::Find(WindowHandle window) const
{
    auto it = m_windows.find(window);
    return it == m_windows.end() ? nullptr : it->second.get();
}

// A snapshot, so that a caller can send messages in a loop while procedures create or destroy
// windows.
std::vector<WindowHandle> WindowSystem::AllWindows() const
{
    std::vector<WindowHandle> all;
    for (auto& [handle, state] : m_windows) all.push_back(handle);
    return all;
}

WindowHandle WindowSystem::CreateWindow(const WindowDesc& desc)
{
    auto state = std::make_unique<WindowState>();
    state->handle = m_nextHandle;
    state->title = desc.title;
    state->rect = Sanitised(desc.rect);
    state->style = desc.style;
    state->procedure = desc.procedure;
    // An owner that does not exist is recorded as none.
    state->owner = Find(desc.owner) ? desc.owner : kNoWindow;
    // A refusal by the backend leaves nothing registered, and the handle number is not used up.
    if (!OnCreate(*state)) return kNoWindow;
    if (const IconPicture* icon = FindIcon(desc.icon)) {
        state->icon = desc.icon;
        OnIcon(*state, icon);
    }
    ++m_nextHandle;
    WindowHandle handle = state->handle;
    m_windows[handle] = std::move(state);
    // m_zOrder runs from front to back, so a new window starts behind the others until something
    // raises it. It is registered before kMsgCreate goes out, so the procedure can already use the
    // handle in calls.
    m_zOrder.push_back(handle);
    SendMessage(handle, kMsgCreate, 0, 0);
    // The procedure may have destroyed it at once.
    return IsWindow(handle) ? handle : kNoWindow;
}

bool WindowSystem::DestroyWindow(WindowHandle window)
{
    WindowState* state = Find(window);
    // The flag turns away a second call made from the window's own kMsgDestroy handler.
    if (!state || state->destroying) return false;
    state->destroying = true;
    SendMessage(window, kMsgDestroy, 0, 0);
    state = Find(window);
    if (!state) return true;
    std::erase_if(m_timers, [&](const Timer& t) { return t.window == window; });
    std::erase_if(m_input, [&](const Message& m) { return m.window == window; });
    // The handle has to leave m_zOrder before the state is erased: TakeNext and RouteMouse look up
    // its entries and use the result without a null test. Posted messages may stay queued, since
    // SendMessage answers 0 for a window that is gone.
    std::erase(m_zOrder, window);
    if (m_capture == window) ReleaseCapture();
    if (m_lastPress.window == window) m_lastPress.valid = false;
    // A copy, because HandBackKeyboard needs the handle and the owner after the state is erased.
    const WindowState leaving = *state;
    OnDestroy(*state);
    m_windows.erase(window);
    if (m_foreground == window) m_foreground = kNoWindow;
    HandBackKeyboard(leaving);
    return true;
}

// Gives the keyboard to the owner of a window that was hidden or destroyed, unless another window
// holds it by now. Callers clear m_foreground first if the leaving window held it. An owner that
// is hidden, minimised or being destroyed is passed over, and then no window has the keyboard.
void WindowSystem::HandBackKeyboard(const WindowState& leaving)
{
    if (m_foreground != kNoWindow && m_foreground != leaving.handle) return;
    const WindowState* owner = Find(leaving.owner);
    if (!owner || !owner->visible || owner->minimised || owner->destroying) return;
    SetForeground(owner->handle);
    OnFocus(*owner);
}

// Brings the visible windows owned by this one in front of it, then those owned by them. It walks
// a copy, since RaiseToTop edits m_zOrder. Say 3 and 5 belong to 7 and the order is 7, 5, 3 after
// 7 was raised: raising 3 gives 3, 7, 5, and raising 5 gives 5, 3, 7, so 5 is still ahead of 3.
void WindowSystem::RaiseOwned(WindowHandle window)
{
    // Back to front, so that they keep their order among themselves.
    const std::vector<WindowHandle> order(m_zOrder.rbegin(), m_zOrder.rend());
    for (WindowHandle handle : order) {
        WindowState* state = Find(handle);
        if (!state || state->owner != window || !state->visible || state->minimised) continue;
        RaiseToTop(handle);
        OnFront(*state);
        RaiseOwned(handle);
    }
}

// The stored owner is not cleared when that window is destroyed, so it is looked up here and a
// dead one counts as none.
WindowHandle WindowSystem::Owner(WindowHandle window) const
{
    const WindowState* state = Find(window);
    return state && Find(state->owner) ? state->owner : kNoWindow;
}

WindowHandle WindowSystem::FrontWindow() const
{
    for (WindowHandle handle : m_zOrder) {
        const WindowState* state = Find(handle);
        if (state && state->visible && !state->minimised) return handle;
    }
    return kNoWindow;
}

bool WindowSystem::IsWindow(WindowHandle window) const { return Find(window) != nullptr; }

bool WindowSystem::SetTitle(WindowHandle window, const std::string& title)
{
    WindowState* state = Find(window);
    if (!state) return false;
    state->title = title;
    OnTitle(*state);
    return true;
}

std::string WindowSystem::Title(WindowHandle window) const
{
    const WindowState* state = Find(window);
    return state ? state->title : std::string();
}

bool WindowSystem::SetUserData(WindowHandle window, uintptr_t data)
{
    WindowState* state = Find(window);
    if (!state) return false;
    state->userData = data;
    return true;
}

uintptr_t WindowSystem::UserData(WindowHandle window) const
{
    const WindowState* state = Find(window);
    return state ? state->userData : 0;
}

// Copies the picture, four bytes a pixel with no padding between rows, so the caller may free its
// own. Sides outside 1 to 256 give kNoIcon.
IconHandle WindowSystem::CreateIcon(const uint8_t* bgra, int width, int height)
{
    if (!bgra || width <= 0 || height <= 0 || width > 256 || height > 256) return kNoIcon;
    IconPicture picture;
    picture.width = width;
    picture.height = height;
    picture.bgra.assign(bgra, bgra + size_t(width) * height * 4);
    const IconHandle handle = m_nextIcon++;
    m_icons.emplace(handle, std::move(picture));
    return handle;
}

void WindowSystem::DestroyIcon(IconHandle icon)
{
    if (!m_icons.count(icon)) return;
    // Windows that use the icon lose it before the picture is erased, so none keeps a dead handle.
    for (auto& [handle, state] : m_windows)
        if (state->icon == icon) {
            state->icon = kNoIcon;
            OnIcon(*state, nullptr);
        }
    m_icons.erase(icon);
}

const IconPicture* WindowSystem::FindIcon(IconHandle icon) const
{
    auto it = m_icons.find(icon);
    return it == m_icons.end() ? nullptr : &it->second;
}

bool WindowSystem::SetIcon(WindowHandle window, IconHandle icon)
{
    WindowState* state = Find(window);
    const IconPicture* picture = FindIcon(icon);
    // kNoIcon is accepted and takes the icon off, with a null picture for the hook; another handle
    // that is not found is refused.
    if (!state || (icon != kNoIcon && !picture)) return false;
    state->icon = icon;
    OnIcon(*state, picture);
    return true;
}

IconHandle WindowSystem::Icon(WindowHandle window) const
{
    const WindowState* state = Find(window);
    return state ? state->icon : kNoIcon;
}

// Moves a window to the front of its group, top-most or ordinary, in m_zOrder alone; telling the
// backend is left to the caller. With 1 and 2 top-most in the order 1, 2, 3, 4, raising 4 gives 1,
// 2, 4, 3.
void WindowSystem::RaiseToTop(WindowHandle window)
{
    std::erase(m_zOrder, window);
    auto place = m_zOrder.begin();
    // An ordinary window goes behind the top-most ones.
    const WindowState* state = Find(window);
    if (!state || !state->topMost)
        while (place != m_zOrder.end() && Find(*place) && Find(*place)->topMost) ++place;
    m_zOrder.insert(place, window);
}

bool WindowSystem::SetTopMost(WindowHandle window, bool topMost)
{
    WindowState* state = Find(window);
    if (!state) return false;
    if (state->topMost == topMost) return true;
    // Set before RaiseToTop, which reads the flag to choose the group.
    state->topMost = topMost;
    RaiseToTop(window);
    OnTopMost(*state);
    return true;
}

bool WindowSystem::IsTopMost(WindowHandle window) const
{
    const WindowState* state = Find(window);
    return state && state->topMost;
}

bool WindowSystem::SetSeeThrough(WindowHandle window, bool on, uint32_t key)
{
    WindowState* state = Find(window);
    if (!state) return false;
    const bool wasOn = state->seeThrough;
    const uint32_t wasKey = state->seeThroughKey;
    state->seeThrough = on;
    state->seeThroughKey = key & 0xFFFFFFu;
    // The hook gets the new values through the state, so they are stored first and put back when
    // the backend refuses.
    if (!OnSeeThrough(*state)) {
        state->seeThrough = wasOn;
        state->seeThroughKey = wasKey;
        return false;
    }
    // What shows changes everywhere: the window paints itself again.
    InvalidateRect(window);
    return true;
}

bool WindowSystem::IsSeeThrough(WindowHandle window) const
{
    const WindowState* state = Find(window);
    return state && state->seeThrough;
}

bool WindowSystem::SetStyle(WindowHandle window, WindowStyle style)
{
    WindowState* state = Find(window);
    if (!state) return false;
    if (state->style == style) return true;
    state->style = style;
    OnStyle(*state);
    return true;
}

WindowStyle WindowSystem::Style(WindowHandle window) const
{
    const WindowState* state = Find(window);
    return state ? state->style : WindowStyle::kOverlapped;
}

// Changes the flags first, then tells the backend, then the procedure, and last settles painting,
// order and keyboard. kShow leaves a minimised window minimised, since kRestore alone clears that
// flag here; kMinimise also makes a hidden window count as visible.
bool WindowSystem::ShowWindow(WindowHandle window, ShowCommand command)
{
    WindowState* state = Find(window);
    if (!state) return false;
    bool wasVisible = state->visible;
    bool wasMinimised = state->minimised;
    switch (command) {
    case ShowCommand::kHide:
        state->visible = false;
        break;
    case ShowCommand::kShow:
    case ShowCommand::kShowNoActivate:
        state->visible = true;
        break;
    case ShowCommand::kRestore:
        state->visible = true;
        state->minimised = false;
        break;
    case ShowCommand::kMinimise:
        state->visible = true;
        state->minimised = true;
        break;
    }
    if (state->visible != wasVisible || state->minimised != wasMinimised) OnShow(*state);
    if (state->minimised != wasMinimised) {
        if (state->minimised)
            SendMessage(window, kMsgSize, kSizeMinimised, 0);
        else
            SendMessage(window, kMsgSize, kSizeRestored, PackPoint(state->rect.Width(), state->rect.Height()));
    }
    // The kMsgSize handler may have destroyed the window, so it is looked up again; the command
    // still counts as done.
    state = Find(window);
    if (!state) return true;
    // A repaint is due only if the window has just come into view, from hidden or from minimised.
    if (state->visible && !state->minimised && (!wasVisible || wasMinimised)) InvalidateRect(window);
    if (command == ShowCommand::kShow || command == ShowCommand::kRestore) BringToFront(window);
    // Raised without SetForeground or OnFocus, so the keyboard stays where it is.
    if (command == ShowCommand::kShowNoActivate) {
        RaiseToTop(window);
        OnFront(*state);
        RaiseOwned(window);
    }
    if (command == ShowCommand::kHide && wasVisible) {
        // Cleared so that HandBackKeyboard finds the keyboard free.
        if (m_foreground == window) m_foreground = kNoWindow;
        HandBackKeyboard(*state);
    }
    return true;
}

bool WindowSystem::BringToFront(WindowHandle window)
{
    WindowState* state = Find(window);
    if (!state) return false;
    RaiseToTop(window);
    SetForeground(window);
    OnFront(*state);
    OnFocus(*state);
    // Comes last, because raising the window has just put it ahead of the windows it owns.
    RaiseOwned(window);
    return true;
}

bool WindowSystem::IsVisible(WindowHandle window) const
{
    const WindowState* state = Find(window);
    return state && state->visible;
}

bool WindowSystem::IsMinimised(WindowHandle window) const
{
    const WindowState* state = Find(window);
    return state && state->minimised;
}

// In screen coordinates. Empty while the window is minimised, when RestoredRect still gives the
// rectangle it will come back to.
XRect WindowSystem::ClientRect(WindowHandle window) const
{
    const WindowState* state = Find(window);
    if (!state || state->minimised) return {};
    return state->rect;
}

XRect WindowSystem::RestoredRect(WindowHandle window) const
{
    const WindowState* state = Find(window);
    return state ? state->rect : XRect();
}

// Does nothing when the limited rectangle equals the present one. A new size sends kMsgSize before
// kMsgWindowMoved; a minimised window gets the second alone and learns its size from the kMsgSize
// sent when it is restored.
bool WindowSystem::MoveWindow(WindowHandle window, const XRect& rect)
{
    WindowState* state = Find(window);
    if (!state) return false;
    XRect r = Sanitised(rect);
    bool resized = r.Width() != state->rect.Width() || r.Height() != state->rect.Height();
    if (r == state->rect) return true;
    state->rect = r;
    OnMove(*state);
    if (resized && !state->minimised) {
        SendMessage(window, kMsgSize, kSizeRestored, PackPoint(r.Width(), r.Height()));
        InvalidateRect(window);
    }
    SendMessage(window, kMsgWindowMoved, 0, 0);
    return true;
}

XPoint WindowSystem::ScreenToClient(WindowHandle window, XPoint p) const
{
    const WindowState* state = Find(window);
    return state ? XPoint(p.x - state->rect.left, p.y - state->rect.top) : p;
}

XPoint WindowSystem::ClientToScreen(WindowHandle window, XPoint p) const
{
    const WindowState* state = Find(window);
    return state ? XPoint(p.x + state->rect.left, p.y + state->rect.top) : p;
}

// A timer with the same window and id is restarted instead of doubled, and a tick it had pending
// is dropped. Periods below kMinTimerPeriodMs are raised to it.
bool WindowSystem::SetTimer(WindowHandle window, uintptr_t id, uint32_t periodMs)
{
    if (!Find(window)) return false;
    uint32_t period = std::max(periodMs, kMinTimerPeriodMs);
    uint32_t due = TickCount() + period;
    for (Timer& t : m_timers) {
        if (t.window == window && t.id == id) {
            t.period = period;
            t.due = due;
            t.pending = false;
            return true;
        }
    }
    m_timers.push_back({window, id, period, due, false});
    return true;
}

bool WindowSystem::KillTimer(WindowHandle window, uintptr_t id)
{
    return std::erase_if(m_timers, [&](const Timer& t) { return t.window == window && t.id == id; }) > 0;
}

// Marks the timers that are due. Pending is a flag, not a count, so a timer that fell several
// periods behind still gives one tick.
void WindowSystem::UpdateTimers()
{
    uint32_t now = TickCount();
    for (Timer& t : m_timers) {
        if (!TimeReached(now, t.due)) continue;
        t.pending = true;
        // Missed periods are not made up: the next tick is one period after this one was due, or later.
        t.due += t.period;
        // With due 100 and period 20, a look at 105 keeps the beat and sets 120; a look at 130
        // finds 120 already past and sets 150.
        if (TimeReached(now, t.due)) t.due = now + t.period;
    }
}

// The wait GetMessage may make: 0 when a tick is ready, kWaitForever without timers. The
// subtraction cannot wrap, since due times already reached have returned.
uint32_t WindowSystem::TimeToNextTimer() const
{
    uint32_t now = TickCount();
    uint32_t best = kWaitForever;
    for (const Timer& t : m_timers) {
        if (t.pending || TimeReached(now, t.due)) return 0;
        best = std::min(best, t.due - now);
    }
    return best;
}

// Looks for a message that passes the filter in a fixed order: posted, quit, input, paint, timers.
// A later source gets its turn only when the earlier ones have nothing that matches. With remove
// false, the message stays for the next call.
bool WindowSystem::TakeNext(Message& out, const MessageFilter& filter, bool remove)
{
    PumpNative();

    Message posted, privateMessage;
    bool hasPosted = m_posted.Peek(posted, filter, false);
    bool hasPrivate = m_private.Peek(privateMessage, filter, false);
    // The two queues are merged by sequence number, the lower first: 7 in the private queue goes
    // out before 9 in the other.
    if (hasPosted || hasPrivate) {
        // Only this thread removes, so a second peek finds the same message.
        bool takePrivate = hasPrivate && (!hasPosted || privateMessage.sequence < posted.sequence);
        MessageQueue& queue = takePrivate ? static_cast<MessageQueue&>(m_private) : m_posted;
        out = takePrivate ? privateMessage : posted;
        if (remove) queue.Peek(out, filter, true);
        return true;
    }

    // Quit belongs to no window, so a filter that names one cannot receive it. It is a flag and
    // not a queue entry: matching posted messages go out before it, and several PostQuitMessage
    // calls give one message with the last code.
    if (filter.window == kNoWindow && filter.Matches(Message{kNoWindow, kMsgQuit})) {
        std::lock_guard<std::mutex> guard(m_quitLock);
        if (m_quitPending) {
            out = Message{};
            out.id = kMsgQuit;
            out.first = static_cast<uintptr_t>(static_cast<intptr_t>(m_quitCode));
            out.time = TickCount();
            if (remove) m_quitPending = false;
            return true;
        }
    }

    for (auto it = m_input.begin(); it != m_input.end(); ++it) {
        if (!filter.Matches(*it)) continue;
        out = *it;
        if (remove) m_input.erase(it);
        return true;
    }

    // Paint messages are made from the invalid rectangles as they are needed, front window first,
    // so many InvalidateRect calls lead to one message. A procedure that leaves the rectangle in
    // place gets the message again and holds back the timers.
    for (WindowHandle handle : m_zOrder) {
        const WindowState* state = Find(handle);
        if (!state->visible || state->minimised || state->invalid.IsEmpty()) continue;
        Message paint{handle, kMsgPaint};
        if (!filter.Matches(paint)) continue;
        // Paint stays due until the window is painted (TakePaintRect or DefaultProcedure).
        out = paint;
        out.time = TickCount();
        return true;
    }

    UpdateTimers();
    for (Timer& t : m_timers) {
        if (!t.pending) continue;
        Message tick{t.window, kMsgTimer, t.id, 0};
        // A tick the filter turns away stays pending for a later call.
        if (!filter.Matches(tick)) continue;
        out = tick;
        out.time = TickCount();
        if (remove) t.pending = false;
        return true;
    }
    return false;
}

bool WindowSystem::GetMessage(Message& out)
{
    for (;;) {
        // The count is read before the search: a post that arrives between TakeNext and the wait
        // has then changed it, and waiting for a change from this snapshot does not sleep through
        // the message.
        uint64_t snapshot = WakeCount();
        // False is returned for the quit message, so a loop on the result ends there.
        if (TakeNext(out, {}, true)) return out.id != kMsgQuit;
        WaitNative(snapshot, TimeToNextTimer());
    }
}

bool WindowSystem::PeekMessage(Message& out, const MessageFilter& filter, bool remove)
{
    return TakeNext(out, filter, remove);
}

// The message is stamped and queued only; its procedure runs when the loop dispatches it. The
// window is not looked up here.
bool WindowSystem::PostMessage(WindowHandle window, uint32_t id, uintptr_t first, intptr_t second)
{
    if (id == kMsgQuit) return false;  // the quit message has its own call
    MessageQueue& queue = PrivateMessageQueue::IsPrivate(id) ? static_cast<MessageQueue&>(m_private) : m_posted;
    return queue.Post(window, id, first, second, TickCount());
}

void WindowSystem::PostQuitMessage(int exitCode)
{
    {
        std::lock_guard<std::mutex> guard(m_quitLock);
        m_quitPending = true;
        m_quitCode = exitCode;
    }
    // The quit lock is released by now, so it is not held together with the lock Wake takes.
    Wake();
}

// Runs the procedure at once on the calling thread and returns its answer. An unknown window gives
// 0, and a window without a procedure falls to DefaultProcedure.
intptr_t WindowSystem::SendMessage(WindowHandle window, uint32_t id, uintptr_t first, intptr_t second)
{
    WindowState* state = Find(window);
    if (!state) return 0;
    // A copy: the procedure may destroy its own window.
    WindowProcedure procedure = state->procedure;
    if (procedure) return procedure(window, id, first, second);
    return DefaultProcedure(window, id, first, second);
}

intptr_t WindowSystem::DispatchMessage(const Message& message)
{
    if (message.window == kNoWindow) return 0;
    return SendMessage(message.window, message.id, message.first, message.second);
}

intptr_t WindowSystem::DefaultProcedure(WindowHandle window, uint32_t id, uintptr_t, intptr_t)
{
    switch (id) {
    case kMsgClose:
        DestroyWindow(window);
        return 0;
    case kMsgPaint:
        // Taking the rectangle without painting is what stops kMsgPaint from coming back.
        TakePaintRect(window);
        return 0;
    default:
        return 0;
    }
}

// Searches the two posted queues and the input, where kNoWindow stands for all windows, and
// returns how many went. Quit, paint and timer ticks are not queued, so they are not affected.
size_t WindowSystem::RemoveMessages(WindowHandle window, uint32_t id)
{
    size_t removed = m_posted.Remove(window, id) + m_private.Remove(window, id);
    removed += std::erase_if(m_input, [&](const Message& m) {
        return m.id == id && (window == kNoWindow || m.window == window);
    });
    return removed;
}

// Works in client coordinates; a null rect means the whole client area, and a part outside it is
// cut off. One rectangle is kept per window, so two small areas in opposite corners grow to a box
// around both.
void WindowSystem::InvalidateRect(WindowHandle window, const XRect* rect)
{
    WindowState* state = Find(window);
    if (!state) return;
    XRect client(0, 0, state->rect.Width(), state->rect.Height());
    XRect add = client;
    if (rect) add.Intersect(*rect, client);
    if (add.IsEmpty()) return;
    if (state->invalid.IsEmpty())
        state->invalid = add;
    else
        state->invalid.Union(add);
}

XRect WindowSystem::TakePaintRect(WindowHandle window)
{
    WindowState* state = Find(window);
    if (!state) return {};
    XRect r = state->invalid;
    state->invalid = XRect();
    return r.IsEmpty() ? XRect() : r;
}

// Sends kMsgPaint directly instead of leaving it to TakeNext. The order is copied and handles are
// looked up afresh, since a procedure may raise or destroy windows on the way.
void WindowSystem::RepaintAll()
{
    const std::vector<WindowHandle> order = m_zOrder;
    for (WindowHandle handle : order) {
        const WindowState* state = Find(handle);
        if (!state || !state->visible || state->minimised) continue;
        InvalidateRect(handle);
        SendMessage(handle, kMsgPaint, 0, 0);
    }
}

bool WindowSystem::Present(WindowHandle window, const uint8_t* bits, int width, int height, int rowBytes,
                           std::span<const XRect> rects, XPoint origin)
{
    WindowState* state = Find(window);
    BgrBuffer buffer{bits, width, height, rowBytes};
    if (!state || !buffer.IsValid()) return false;
    return OnPresent(*state, buffer, rects, origin);
}

bool WindowSystem::SetCapture(WindowHandle window)
{
    if (!Find(window)) return false;
    m_capture = window;
    OnCapture(window);
    return true;
}

void WindowSystem::ReleaseCapture()
{
    if (m_capture == kNoWindow) return;
    m_capture = kNoWindow;
    OnCapture(kNoWindow);
}

bool WindowSystem::IsKeyDown(Key key) const { return m_keysDown.count(key) != 0; }

uintptr_t WindowSystem::MouseKeyState() const
{
    uintptr_t flags = 0;
    if (m_leftDown) flags |= kMouseKeyLeft;
    if (m_rightDown) flags |= kMouseKeyRight;
    if (IsKeyDown(kKeyShift)) flags |= kMouseKeyShift;
    if (IsKeyDown(kKeyControl)) flags |= kMouseKeyControl;
    return flags;
}

// The capturing window comes first wherever the pointer is, then the window the backend named,
// then the frontmost one under the point. A named window that is gone gives none, without a
// search. A see-through window is hit only where it shows a pixel; elsewhere the search goes on to
// the windows behind.
WindowHandle WindowSystem::RouteMouse(XPoint screen, WindowHandle target) const
{
    if (m_capture != kNoWindow) return m_capture;
    if (target != kNoWindow) return Find(target) ? target : kNoWindow;
    for (WindowHandle handle : m_zOrder) {
        const WindowState* state = Find(handle);
        if (state->visible && !state->minimised && state->rect.Contains(screen) &&
            (!state->seeThrough || ShowsPixelAt(*state, ScreenToClient(handle, screen))))
            return handle;
    }
    return kNoWindow;
}

void WindowSystem::QueueInput(WindowHandle window, uint32_t id, uintptr_t first, intptr_t second, bool coalesce)
{
    // Only the newest entry may be rewritten, so move, press, move stays three messages and the
    // press keeps its place. No wake is needed, as the entry caused one when it was queued.
    if (coalesce && !m_input.empty() && m_input.back().id == id && m_input.back().window == window) {
        m_input.back().first = first;
        m_input.back().second = second;
        m_input.back().time = TickCount();
        return;
    }
    Message m{window, id, first, second, TickCount(), MessageQueue::NextSequence()};
    m_input.push_back(m);
    Wake();
}

void WindowSystem::InputMouseMove(XPoint screen, WindowHandle target)
{
    m_cursor = screen;
    WindowHandle window = RouteMouse(screen, target);
    if (window == kNoWindow) return;
    XPoint client = ScreenToClient(window, screen);
    // Like a real pointer, only the latest of several moves in a row is kept.
    QueueInput(window, kMsgMouseMove, MouseKeyState(), PackPoint(client.x, client.y), true);
}

void WindowSystem::InputMouseButton(MouseButton button, bool down, XPoint screen, WindowHandle target)
{
    // Pointer and button are recorded before routing, so they are right even if no window is hit,
    // and the flags of this message already include the change: a left press carries
    // kMouseKeyLeft, its release does not.
    m_cursor = screen;
    (button == MouseButton::kLeft ? m_leftDown : m_rightDown) = down;
    WindowHandle window = RouteMouse(screen, target);
    if (window == kNoWindow) {
        if (down) m_lastPress.valid = false;
        return;
    }
    bool left = button == MouseButton::kLeft;
    uint32_t id = left ? (down ? kMsgLeftDown : kMsgLeftUp) : (down ? kMsgRightDown : kMsgRightUp);
    if (down) {
        uint32_t now = TickCount();
        const LastPress& last = m_lastPress;
        // A double click needs the same button and window, and both the time and the distance on
        // either axis within their limits. The unsigned time difference holds when the tick
        // counter wraps.
        bool isDouble = last.valid && last.button == button && last.window == window &&
                        now - last.time <= kDoubleClickMs && std::abs(screen.x - last.point.x) <= kDoubleClickDistance &&
                        std::abs(screen.y - last.point.y) <= kDoubleClickDistance;
        if (isDouble) {
            id = left ? kMsgLeftDoubleClick : kMsgRightDoubleClick;
            // Forgotten after a double click, so a third quick press counts as a first one: four
            // presses give single, double, single, double.
            m_lastPress.valid = false;
        } else {
            m_lastPress = {true, button, window, now, screen};
        }
    }
    XPoint client = ScreenToClient(window, screen);
    QueueInput(window, id, MouseKeyState(), PackPoint(client.x, client.y), false);
}

void WindowSystem::InputKey(Key key, bool down, bool repeat)
{
    if (key == kKeyNone) return;
    if (down)
        m_keysDown.insert(key);
    else
        m_keysDown.erase(key);
    // The set of held keys is updated above even when no window has the keyboard, so IsKeyDown
    // stays right.
    if (m_foreground == kNoWindow) return;
    intptr_t second = 1;
    if (down && repeat) second |= kKeyRepeatBit;
    QueueInput(m_foreground, down ? kMsgKeyDown : kMsgKeyUp, key, second, false);
}

void WindowSystem::InputText(const std::string& text)
{
    if (m_foreground == kNoWindow) return;
    // One message goes out per byte, so a multi-byte character arrives as several. The cast keeps
    // byte 0xE9 at 233 instead of a sign-extended value.
    for (char c : text) QueueInput(m_foreground, kMsgChar, static_cast<unsigned char>(c), 1, false);
}

// Records the new holder before the old one is told, so a kMsgKillFocus handler that asks already
// sees the change. The backend is not told here; callers follow up with OnFocus.
void WindowSystem::SetForeground(WindowHandle window)
{
    if (window == m_foreground) return;
    WindowHandle old = m_foreground;
    m_foreground = window;
    if (old != kNoWindow) SendMessage(old, kMsgKillFocus, window, 0);
}

// m_foreground is kept while the program is inactive, so later keys go to the same window. The
// activation message goes to a snapshot of the windows, and one destroyed on the way is passed
// over by SendMessage.
void WindowSystem::SetAppActive(bool active)
{
    if (active == m_active) return;
    m_active = active;
    if (!active) {
        // Keys and buttons held when the program loses the user are not seen being let go.
        m_keysDown.clear();
        if (m_foreground != kNoWindow) SendMessage(m_foreground, kMsgKillFocus, kNoWindow, 0);
    }
    for (WindowHandle handle : AllWindows()) SendMessage(handle, kMsgActivateApp, active ? 1 : 0, 0);
}

// Takes in a change the native window has already made, so OnShow is not called. The echo of a
// change made by ShowWindow stops at the first test, because the flag was set before its hook ran.
void WindowSystem::NativeMinimised(WindowHandle window, bool minimised)
{
    WindowState* state = Find(window);
    if (!state || state->minimised == minimised) return;
    state->minimised = minimised;
    state->visible = true;
    if (minimised) {
        SendMessage(window, kMsgSize, kSizeMinimised, 0);
    } else {
        SendMessage(window, kMsgSize, kSizeRestored, PackPoint(state->rect.Width(), state->rect.Height()));
        InvalidateRect(window);
    }
}

void WindowSystem::NativeResized(WindowHandle window, const XRect& rect)
{
    WindowState* state = Find(window);
    if (!state) return;
    XRect r = Sanitised(rect);
    bool resized = r.Width() != state->rect.Width() || r.Height() != state->rect.Height();
    // Stored before the message goes out, so the handler sees the new size. OnMove is not called,
    // as the size came from the native side.
    state->rect = r;
    if (resized && !state->minimised) {
        SendMessage(window, kMsgSize, kSizeRestored, PackPoint(r.Width(), r.Height()));
        InvalidateRect(window);
    }
}

void WindowSystem::NativeMoved(WindowHandle window, XPoint topLeft)
{
    WindowState* state = Find(window);
    if (!state) return;
    // The echo of a MoveWindow call ends here, since that stored the new corner before calling its
    // hook.
    if (topLeft.x == state->rect.left && topLeft.y == state->rect.top) return;
    state->rect.Offset(topLeft.x - state->rect.left, topLeft.y - state->rect.top);
    SendMessage(window, kMsgWindowMoved, 0, 0);
}

void WindowSystem::BroadcastDisplayChange()
{
    XRect screen = ScreenRect();
    for (WindowHandle handle : AllWindows())
        SendMessage(handle, kMsgDisplayChange, static_cast<uintptr_t>(BitsPerPixel()),
                    PackPoint(screen.Width(), screen.Height()));
}

uint64_t WindowSystem::WakeCount() const
{
    std::lock_guard<std::mutex> guard(m_wakeLock);
    return m_wakeCount;
}

void WindowSystem::Wake()
{
    std::lock_guard<std::mutex> guard(m_wakeLock);
    ++m_wakeCount;
    m_wakeSignal.notify_all();
    // Runs under the lock, so SetNativeWake cannot replace the function in the middle of a call.
    // The function must therefore not call Wake, WakeCount or SetNativeWake itself: the mutex is
    // not recursive, and the thread would block on itself.
    if (m_nativeWake) m_nativeWake();
}

// Sleeps until the count differs from the snapshot or the time is up. The condition is tested
// before sleeping, so a wake that came since the snapshot returns at once, and a stray wakeup does
// not end the wait.
void WindowSystem::WaitForWake(uint64_t snapshot, uint32_t timeoutMs)
{
    std::unique_lock<std::mutex> guard(m_wakeLock);
    auto moved = [&] { return m_wakeCount != snapshot; };
    if (timeoutMs == kWaitForever)
        m_wakeSignal.wait(guard, moved);
    else
        m_wakeSignal.wait_for(guard, std::chrono::milliseconds(timeoutMs), moved);
}

void WindowSystem::SetNativeWake(std::function<void()> wake)
{
    std::lock_guard<std::mutex> guard(m_wakeLock);
    m_nativeWake = std::move(wake);
}

// Made on the first request for a shape and shared after that. As in CreateCursor, the handle
// number is used up only when the backend accepts the cursor.
CursorHandle WindowSystem::SystemCursor(SystemCursorShape shape)
{
    for (const auto& [handle, picture] : m_cursors)
        if (picture.system && picture.shape == shape) return handle;
    CursorPicture picture;
    picture.system = true;
    picture.shape = shape;
    const CursorHandle handle = m_nextCursor;
    if (!OnCreateCursor(handle, picture)) return kNoCursor;
    ++m_nextCursor;
    m_cursors.emplace(handle, std::move(picture));
    return handle;
}

CursorHandle WindowSystem::CreateCursor(const uint8_t* bgra, int width, int height, XPoint hotSpot)
{
    if (!bgra || width <= 0 || height <= 0 || width > 256 || height > 256) return kNoCursor;
    CursorPicture picture;
    picture.width = width;
    picture.height = height;
    // The hot spot is kept inside the picture: 40 in a cursor 32 wide becomes 31.
    picture.hotSpot = {std::clamp(hotSpot.x, 0, width - 1), std::clamp(hotSpot.y, 0, height - 1)};
    picture.bgra.assign(bgra, bgra + size_t(width) * height * 4);
    const CursorHandle handle = m_nextCursor;
    if (!OnCreateCursor(handle, picture)) return kNoCursor;
    ++m_nextCursor;
    m_cursors.emplace(handle, std::move(picture));
    return handle;
}

void WindowSystem::DestroyCursor(CursorHandle cursor)
{
    auto it = m_cursors.find(cursor);
    // System cursors are shared between callers, so a request to destroy one is ignored.
    if (it == m_cursors.end() || it->second.system) return;
    // The arrow takes over first, so the backend is not asked to destroy the cursor on show.
    if (m_shownCursor == cursor) SetCursor(SystemCursor(SystemCursorShape::kArrow));
    OnDestroyCursor(cursor);
    m_cursors.erase(it);
}

const CursorPicture* WindowSystem::FindCursor(CursorHandle cursor) const
{
    auto it = m_cursors.find(cursor);
    return it == m_cursors.end() ? nullptr : &it->second;
}

bool WindowSystem::SetCursor(CursorHandle cursor)
{
    if (!m_cursors.count(cursor)) return false;
    m_shownCursor = cursor;
    OnSetCursor(cursor);
    return true;
}

void WindowSystem::ShowCursor(bool show)
{
    m_cursorVisible = show;
    OnShowCursor(show);
}

void WindowSystem::SetCursorPos(XPoint screen)
{
    // When the backend does not move the pointer, the move is fed in as mouse input, so that
    // m_cursor and the window under the point still follow.
    if (!OnWarpCursor(screen)) InputMouseMove(screen);
}

} // namespace platform
