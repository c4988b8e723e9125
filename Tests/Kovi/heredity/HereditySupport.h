// Shared pieces of the heredity tests: a clock installed for one test, the error a reader raises, and byte
// strings for hand-made records.
#pragma once
#include "Engine/core/XApex.h"
#include "Platform/Clock.h"

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>

namespace heredity_test {

// A virtual clock that serves the program's clocks while the test runs.
class InstalledClock {
public:
    explicit InstalledClock(uint32_t milliseconds = 1000, int64_t seconds = 1700000000)
        : clock(milliseconds, seconds), m_previous(platform::SetClockSource(&clock))
    {
    }
    ~InstalledClock() { platform::SetClockSource(m_previous); }

    platform::VirtualClock clock;

private:
    platform::ClockSource* m_previous;
};

// The error the call raised, kErrNone when it returned.
inline ErrorType Raised(const std::function<void()>& call)
{
    try {
        call();
    } catch (ErrorType e) {
        XApex::ClearError();
        return e;
    }
    return kErrNone;
}

inline std::string I32(int32_t v)
{
    const uint32_t u = uint32_t(v);
    return {char(u), char(u >> 8), char(u >> 16), char(u >> 24)};
}

inline std::string I16(int16_t v) { return {char(v), char(uint16_t(v) >> 8)}; }

template <class Record>
std::string Bytes(const Record& record)
{
    std::stringstream out;
    record.StreamOut(out);
    return out.str();
}

} // namespace heredity_test
