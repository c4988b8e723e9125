// What a pet keeps of the user's petting between frames: the modes it went through, the hand's last sampled
// point, the strokes of this episode and the fur ruffled under the hand.
#pragma once
#include "Platform/XGeometry.h"

#include <cstdint>

struct PettingRecord {
    static constexpr int kModeHistory = 40;
    static constexpr int kFuzzBalls = 3;

    // Entry 0 the newest.
    int32_t modes[kModeHistory] = {};
    // The hand where the last stroke sampled it; (-1, -1) none.
    XPoint previousCursor{-1, -1};
    bool cursorSampled = false;
    int32_t frames = 0;
    int32_t strokes = 0;
    int32_t modeAtMayEnd = 0;
    // The last three balls petted, newest first, and how ruffled each is.
    int32_t fuzzBalls[kFuzzBalls] = {-1, -1, -1};
    int32_t fuzzAmounts[kFuzzBalls] = {};
    // Flips every frame so that the hand's animation changes every other frame.
    bool cursorPhase = false;
    int32_t cursorRegion = 0;
    bool goneToSleep = false;
    // A region switch that resumes petting starts at mode 3; nothing sets it yet.
    bool resumeAtMode3 = false;
};
