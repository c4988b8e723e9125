// The behaviour states' chance draw: true with a chance of `below` in 100, from one game draw.
#pragma once
#include "Platform/Random.h"

inline bool PercentDraw(int below) { return platform::GameDraw() % 100 < below; }
