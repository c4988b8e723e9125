// What a swatting pet keeps between frames: the paw, the height class of the current swats and whether it has
// missed at that height, the cat's swat variant, and the swats and waits played since the swat command.
#pragma once
#include <cstdint>

struct SwatRecord {
    // 0 the left paw, 1 the right.
    int32_t paw = 0;
    bool missedOnce = false;
    // 1 to 8; 0 before the first swat.
    int32_t height = 0;
    // 1 or 2: which of the cat's two swats it plays at heights 2, 3 and 6.
    int32_t mode = 1;
    // Neither state zeroes it: a target the pet can neither hit nor lose would otherwise keep it swatting and
    // waiting for ever.
    int32_t rounds = 0;
};
