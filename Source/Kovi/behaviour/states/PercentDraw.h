// The behaviour states' chance draw: true with a chance of `below` in 100, from the top bits of one draw.
#pragma once
#include "Platform/Random.h"

inline bool PercentDraw(int below) { return (platform::GameDraw() >> 2) % 100 < below; }
