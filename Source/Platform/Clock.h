// The game's clocks: a monotonic 32-bit millisecond counter that wraps like the original game clock, and the
// local time. Both read one replaceable source, so tests and the headless backend move time by hand.
#pragma once
#include <cstdint>
#include <ctime>
#include <mutex>

namespace platform {

// Milliseconds of a monotonic clock, modulo 2^32: compare two readings by unsigned subtraction.
uint32_t MillisecondClock();
// The same clock as a 64-bit count that never wraps, for intervals that must outlast 49 days.
uint64_t MillisecondCount();

struct LocalTimeValue {
    int64_t seconds = 0; // seconds since 1970-01-01 00:00:00 UTC, as time_t
    std::tm local{};     // the same moment in the local time zone
};
LocalTimeValue LocalTime();

class ClockSource {
public:
    virtual ~ClockSource() = default;
    virtual uint32_t Milliseconds() = 0;
    // A source that only counts 32 bits answers that count.
    virtual uint64_t Milliseconds64() { return Milliseconds(); }
    virtual int64_t Seconds() = 0;
};

// Time that moves only when told to: Advance moves the millisecond counter and the wall time together.
class VirtualClock final : public ClockSource {
public:
    explicit VirtualClock(uint32_t milliseconds = 0, int64_t seconds = 0) { Set(milliseconds, seconds); }

    void Set(uint32_t milliseconds, int64_t seconds);
    void Advance(uint64_t milliseconds);

    uint32_t Milliseconds() override;
    uint64_t Milliseconds64() override;
    int64_t Seconds() override;

private:
    std::mutex m_lock;
    uint32_t m_startMilliseconds = 0;
    int64_t m_startSeconds = 0;
    uint64_t m_elapsed = 0;
};

// Makes `clock` the source of MillisecondClock and LocalTime (null restores the system's clocks) and returns
// the previous one (null for the system's). The caller keeps the clock alive while it is installed.
ClockSource* SetClockSource(ClockSource* clock);

} // namespace platform
