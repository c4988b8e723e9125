#include "Platform/Clock.h"

#include <chrono>

namespace platform {

uint32_t MillisecondClock()
{
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

} // namespace platform
