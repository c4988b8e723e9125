/*
 * Answers time readings through one atomic pointer: from the installed ClockSource, else from the
 * system's monotonic and wall clocks. Each reading loads the pointer once, so the null test and
 * the call use the same source. VirtualClock derives its readings from a start and an elapsed
 * count, kept under its own lock.
 */
#include "Platform/Clock.h"

#include <atomic>
#include <time.h>

namespace platform {
namespace {

std::atomic<ClockSource*> g_source{nullptr};

uint64_t SystemMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

} // namespace

uint32_t MillisecondClock()
{
    ClockSource* source = g_source.load(std::memory_order_acquire);
    return source ? source->Milliseconds() : static_cast<uint32_t>(SystemMilliseconds());
}

uint64_t MillisecondCount()
{
    ClockSource* source = g_source.load(std::memory_order_acquire);
    return source ? source->Milliseconds64() : SystemMilliseconds();
}

LocalTimeValue LocalTime()
{
    ClockSource* source = g_source.load(std::memory_order_acquire);
    LocalTimeValue value;
    value.seconds = source ? source->Seconds() : static_cast<int64_t>(std::time(nullptr));
    // The local fields come from the seconds just read, so both halves describe the same moment.
    time_t t = static_cast<time_t>(value.seconds);
    localtime_r(&t, &value.local);
    return value;
}

// A call on another thread may still be using the previous source after the exchange, so that
// source must outlive such calls.
ClockSource* SetClockSource(ClockSource* clock) { return g_source.exchange(clock, std::memory_order_acq_rel); }

void VirtualClock::Set(uint32_t milliseconds, int64_t seconds)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_startMilliseconds = milliseconds;
    m_startSeconds = seconds;
    m_elapsed = 0;
}

void VirtualClock::Advance(uint64_t milliseconds)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_elapsed += milliseconds;
}

uint32_t VirtualClock::Milliseconds()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return static_cast<uint32_t>(m_startMilliseconds + m_elapsed);
}

uint64_t VirtualClock::Milliseconds64()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_startMilliseconds + m_elapsed;
}

int64_t VirtualClock::Seconds()
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Divides the whole sum, so parts of a second are not lost: two advances of 600 ms add one
    // second.
    return m_startSeconds + static_cast<int64_t>(m_elapsed / 1000u);
}

} // namespace platform
