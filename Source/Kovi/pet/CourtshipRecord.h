// What courtship and the conceive state keep in the pet: when the pair's stage last declined and advanced, and
// the conceive state's frames, target point, mating flag and the heart its pair started.
#pragma once
#include "Platform/XGeometry.h"

#include <cstdint>

struct CourtshipRecord {
    // Seconds of the local clock; 0 never.
    int64_t lastDecline = 0;
    int64_t lastAdvance = 0;
    int32_t frames = 0;
    XPoint target;
    bool mating = false;
    // The showing of the heart this pair started (0 none), and when the pet entered the conceive state (ms).
    int32_t heart = 0;
    uint32_t enteredMs = 0;
};
