// The time words of a pet's record that several parts of the pet read, and the day they are counted in.
#pragma once
#include <cstdint>

namespace recordtimes {
constexpr int kLastAttentionTime = 5;
constexpr int64_t kSecondsPerDay = 86400;
} // namespace recordtimes
