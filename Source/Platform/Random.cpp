/*
 * Keeps two separate generators, so sound draws leave the global sequence alone; SeedRandom
 * restarts both from one seed.
 */
#include "Platform/Random.h"
#include "Platform/SoundRandom.h"

namespace platform {

Random& GlobalRandom()
{
    static Random random;
    return random;
}

Random& SoundRandom()
{
    static Random random;
    return random;
}

void SeedRandom(uint32_t seed)
{
    GlobalRandom().Seed(seed);
    SoundRandom().Seed(seed);
}

} // namespace platform
