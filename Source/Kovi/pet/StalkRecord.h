// What a stalking, pouncing or hanging pet and a pet in a basket keep between frames.
#pragma once
#include "Platform/XGeometry.h"

#include <cstdint>

struct StalkRecord {
    // The distance unit of a stalk: the creep ends and a pounce reaches within three of them.
    int32_t reach = 80;
    int32_t counter = 0;
    // The creep chosen for this approach; -1 until one is chosen.
    int32_t action = -1;
    bool aborted = false;
    // Crouching lets the head go lower than it may otherwise; the limit it had comes back afterwards.
    int32_t savedHeadTiltLimit = 0;
    bool headTiltLimitSaved = false;
};

struct BasketRecord {
    // 1 alone, 2 on the left, 3 on the right of a shared basket.
    int32_t slot = 1;
    // Where a jump or drop lands.
    XPoint aim;
    int32_t counter = 0;
    // Inside (jump-in and drop), peek again (end-peek), out (jump-out).
    bool flag = false;
};
