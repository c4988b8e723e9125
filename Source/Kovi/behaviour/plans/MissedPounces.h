// A missed pounce sends a plan back to try again; a sprite the pet cannot land on would keep it pouncing for ever.
#pragma once

namespace pounce {

constexpr int kMostMissedPounces = 4;
// Counts one more miss in `misses` and tells whether the plan should stop pouncing now.
inline bool MissedTooOften(int& misses) { return ++misses >= kMostMissedPounces; }

} // namespace pounce
