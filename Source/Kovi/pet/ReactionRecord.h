// What a pet keeps while it hangs at the top of the stage, is sprayed or painted, or lies curled up and rolls.
#pragma once
#include <cstdint>

struct ReactionRecord {
    // Each of these states ends its plan step with one report; later frames leave the goal manager alone.
    bool reported = false;
    // The ceiling hang: up at the top, and the hang scripts finished so far (the painted state counts its
    // scripts here too).
    bool hanging = false;
    int32_t scripts = 0;
    // Sprayed: how far the fur has fluffed up and settled again, 0 to 9.
    int32_t fluffStep = 0;
    // Curled up: the roll direction (256 steps to a circle, 0 down the screen), the roll speed in pixels a
    // frame, and whether the pet was flicked from above the horizon and has not come down yet.
    bool curled = false;
    bool airborne = false;
    int32_t rollDirection = 0;
    int32_t rollSpeed = 0;
};
