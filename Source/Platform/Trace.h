// The diagnostic trace channel: printf-style lines filtered by a category mask, silent unless switched on
// (KOVI_TRACE in the environment, or a sink set by a test).
#pragma once
#include <functional>

namespace platform {

enum TraceCategory : unsigned {
    kTraceError = 1u << 0,
    kTraceWarning = 1u << 1,
    kTraceNote = 1u << 2,
    kTraceShell = 1u << 3,
    kTraceFile = 1u << 4,
    kTraceSound = 1u << 5,
    kTraceDraw = 1u << 6,
    kTraceScript = 1u << 7,
    kTraceBehaviour = 1u << 8,
    kTraceAll = ~0u,
};

void Trace(unsigned mask, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Receives every formatted line whose category passes the mask; an empty function restores the default.
using TraceSink = std::function<void(unsigned mask, const char* line)>;
void SetTraceSink(TraceSink sink, unsigned mask = kTraceAll);
// The categories that pass now, and a new mask for the same sink (a diagnostic raises one and restores it).
unsigned GetTraceMask();
void SetTraceMask(unsigned mask);

} // namespace platform
