// Events that threads wait on (manual or auto reset), with a wait on several at once.
// The headless clock uses SettleEventWaiters to let woken threads finish before time moves on.
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <thread>

namespace platform {

bool SettleEventWaiters(uint32_t timeoutMs);

class Event {
public:
    enum Mode { kAutoReset, kManualReset };
    static constexpr uint32_t kInfinite = 0xFFFFFFFFu;

    explicit Event(Mode mode, bool signalled = false);
    ~Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Reset();
    bool IsSet() const;
    // True when the event came; an auto-reset event is taken by the waiter it wakes.
    bool Wait(uint32_t timeoutMs);
    // The index of the first signalled event (taken when auto reset), or -1 on time-out.
    static int WaitAny(std::span<Event* const> events, uint32_t timeoutMs);

private:
    friend bool SettleEventWaiters(uint32_t timeoutMs);
    Mode m_mode;
    bool m_signalled;
};

// Waits until every thread woken by an event has gone back to waiting or ended, and no waiting thread
// has an event pending. Threads started by StartEventThread count as busy until they first wait.
// The calling thread is left out. False on time-out.
bool SettleEventWaiters(uint32_t timeoutMs);

// Starts a thread that waits on events; the caller owns it and joins it.
std::thread StartEventThread(std::function<void()> body);

} // namespace platform
