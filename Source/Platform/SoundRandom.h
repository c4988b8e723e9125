// The stream sounds draw their variants from. Apart from the game's, so that what a pet does never depends on what
// it sounds like (a footstep at every step would otherwise move every course).
#pragma once
#include "Platform/Random.h"

namespace platform {

Random& SoundRandom();
// Seeds the game's stream and the sound stream with one seed.
void SeedRandom(uint32_t seed);
// The usual draw (0 to 8191) from the sound stream.
inline int SoundDraw() { return SoundRandom().Next() >> 2; }

} // namespace platform
