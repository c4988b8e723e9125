// The game clock: a monotonic 32-bit millisecond count that wraps like one.
#pragma once
#include <cstdint>

namespace platform {

uint32_t MillisecondClock();

} // namespace platform
