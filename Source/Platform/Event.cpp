/*
 * Implements waitable events on one shared lock and condition, and tracks which threads still have
 * work to do. A thread counts as busy from StartEventThread, or from a wait that found an event,
 * until its next wait or its end. SettleEventWaiters uses that count and the list of blocked waits
 * to tell when the other threads have come to rest.
 */
#include "Platform/Event.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace platform {
namespace {

// All events share one lock and one condition: waits on several events stay simple, and the rates
// involved (a few wake-ups a second per streamed sound) make the shared wake-up cheap.
struct EventState {
    std::mutex lock;
    std::condition_variable changed;
    int busyThreads = 0;                          // woken by an event and not waiting again yet
    struct Blocked {
        const void* key;
        std::span<Event* const> events;
    };
    std::vector<Blocked> blocked; // what each blocked thread waits for
};

EventState& State()
{
    // Never destroyed: threads may still end after static destruction has begun.
    static EventState* state = new EventState;
    return *state;
}

struct BusyMark {
    bool busy = false;
    // Covers a thread that ends without waiting again; its count would otherwise stay raised and
    // SettleEventWaiters would run into its timeout.
    ~BusyMark()
    {
        if (!busy) return;
        EventState& s = State();
        std::lock_guard<std::mutex> guard(s.lock);
        --s.busyThreads;
        s.changed.notify_all();
    }
};

thread_local BusyMark t_busy;

// Needs s.lock held, like MarkBusy. The thread's own flag keeps repeated calls from changing the
// count twice.
void MarkIdle(EventState& s)
{
    if (t_busy.busy) {
        t_busy.busy = false;
        --s.busyThreads;
    }
}

void MarkBusy(EventState& s)
{
    if (!t_busy.busy) {
        t_busy.busy = true;
        ++s.busyThreads;
    }
}

} // namespace

Event::Event(Mode mode, bool signalled) : m_mode(mode), m_signalled(signalled) {}

Event::~Event() = default;

void Event::Set()
{
    EventState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    m_signalled = true;
    s.changed.notify_all();
}

void Event::Reset()
{
    EventState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    m_signalled = false;
}

bool Event::IsSet() const
{
    EventState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return m_signalled;
}

bool Event::Wait(uint32_t timeoutMs)
{
    Event* self = this;
    return WaitAny(std::span<Event* const>(&self, 1), timeoutMs) == 0;
}

int Event::WaitAny(std::span<Event* const> events, uint32_t timeoutMs)
{
    EventState& s = State();
    std::unique_lock<std::mutex> guard(s.lock);
    // The lowest index wins: with events 1 and 2 both set, the answer is 1 and event 2 stays set.
    auto ready = [&]() -> int {
        for (size_t i = 0; i < events.size(); ++i)
            if (events[i]->m_signalled) return static_cast<int>(i);
        return -1;
    };
    MarkIdle(s);
    // The address of this call's own parameter is the key, so concurrent waits on the same events
    // keep separate entries.
    s.blocked.push_back({&events, events});
    s.changed.notify_all();
    // One fixed deadline for the whole loop: any Set wakes it, and a fresh timeout each round
    // would stretch the wait.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int index;
    while ((index = ready()) < 0) {
        if (timeoutMs == kInfinite)
            s.changed.wait(guard);
        else if (s.changed.wait_until(guard, deadline) == std::cv_status::timeout && (index = ready()) < 0)
            break;
    }
    auto it = std::find_if(s.blocked.begin(), s.blocked.end(),
                           [&](const EventState::Blocked& b) { return b.key == &events; });
    if (it != s.blocked.end()) s.blocked.erase(it);
    if (index >= 0) {
        // Done under the lock that saw the signal, so one Set of an auto-reset event releases a
        // single waiter.
        if (events[index]->m_mode == kAutoReset) events[index]->m_signalled = false;
        MarkBusy(s);
    }
    s.changed.notify_all();
    return index;
}

bool SettleEventWaiters(uint32_t timeoutMs)
{
    EventState& s = State();
    std::unique_lock<std::mutex> guard(s.lock);
    auto settled = [&]() {
        // A busy caller leaves itself out, or it would wait for itself.
        int othersBusy = s.busyThreads - (t_busy.busy ? 1 : 0);
        if (othersBusy > 0) return false;
        // A blocked thread whose event is set has not woken yet and is not in the busy count, but
        // its work is still to come.
        for (const auto& b : s.blocked)
            for (Event* e : b.events)
                if (e->m_signalled) return false;
        return true;
    };
    return s.changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), settled);
}

std::thread StartEventThread(std::function<void()> body)
{
    EventState& s = State();
    {
        std::lock_guard<std::mutex> guard(s.lock);
        ++s.busyThreads; // on behalf of the new thread, until it first waits
    }
    try {
        return std::thread([body = std::move(body)] {
            // Takes over the count already raised for this thread, so it is not raised again;
            // t_busy gives it back at the latest when the thread ends.
            t_busy.busy = true;
            body();
        });
    } catch (...) {
        std::lock_guard<std::mutex> guard(s.lock);
        --s.busyThreads;
        s.changed.notify_all();
        throw;
    }
}

} // namespace platform
