// Our seedable random generator with the C library's classic 15-bit range (0 to 32767).
// Used wherever the system draws "the C library's random number"; rand() is never called.
#pragma once
#include <cstdint>

namespace platform {

class Random {
public:
    static constexpr int kMax = 32767;
    explicit Random(uint32_t seed = 1) : m_state(seed) {}
    void Seed(uint32_t seed) { m_state = seed; }
    int Next()
    {
        m_state = m_state * 1103515245u + 12345u;
        return static_cast<int>((m_state >> 16) & 0x7FFF);
    }

private:
    uint32_t m_state;
};

// The process-wide generator (main thread only).
Random& GlobalRandom();
// The game's usual draw: the global generator's number shifted right by 2 (0 to 8191).
inline int GameDraw() { return GlobalRandom().Next() >> 2; }
// A percentile of one game draw (0 to 99), and a chance of `percent` in 100 on it.
inline int GamePercent() { return GameDraw() % 100; }
inline bool GameChance(int percent) { return GamePercent() < percent; }

} // namespace platform
