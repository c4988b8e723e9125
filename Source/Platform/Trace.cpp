/*
 * Formats a line when its category bits meet the mask, then passes it to the sink or, without one,
 * to stderr. Sink, mask and lock live in one state built on first use, whose mask comes from
 * KOVI_TRACE and is otherwise 0.
 */
#include "Platform/Trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace platform {
namespace {

struct TraceState {
    std::mutex lock;
    TraceSink sink;
    unsigned mask = 0;
    TraceState()
    {
        // KOVI_TRACE=1 writes every line to stderr; a number selects categories.
        if (const char* env = std::getenv("KOVI_TRACE")) {
            unsigned long v = std::strtoul(env, nullptr, 0);
            // 1 stands for everything here, not for kTraceError alone; 3 selects errors and
            // warnings.
            mask = v == 1 ? kTraceAll : static_cast<unsigned>(v);
        }
    }
};

TraceState& State()
{
    static TraceState state;
    return state;
}

} // namespace

void Trace(unsigned mask, const char* format, ...)
{
    TraceState& s = State();
    if ((s.mask & mask) == 0) return;
    char line[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::lock_guard<std::mutex> guard(s.lock);
    // The sink runs with the lock held, so it must not call SetTraceSink or emit a line that
    // passes the mask.
    if (s.sink)
        s.sink(mask, line);
    else
        std::fprintf(stderr, "%s\n", line);
}

void SetTraceSink(TraceSink sink, unsigned mask)
{
    TraceState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.sink = std::move(sink);
    s.mask = s.sink ? mask : 0;
}

unsigned GetTraceMask()
{
    TraceState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.mask;
}

void SetTraceMask(unsigned mask)
{
    TraceState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.mask = mask;
}

} // namespace platform
