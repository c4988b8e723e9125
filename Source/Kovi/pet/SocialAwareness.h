// What a pet remembers of looking around: how far it notices things, when it last noticed each sprite, the held
// sprite it last reported, and the sprite it has turned its head to for a moment (a social diversion).
#pragma once
#include "Engine/core/XDLink.h"

#include <cstdint>

class VrelSprite;

struct SocialAwareness {
    static constexpr int kNoticedEntries = 300;
    // Answered for a sprite that has no entry, so its first sighting always counts as overdue.
    static constexpr long kNeverNoticed = -1000;

    struct Noticed {
        int16_t id = 0;
        long frame = 0;
    };

    SocialAwareness& Init();

    int32_t noticeMargin = 300;
    int32_t nearMargin = 150;
    int32_t renoticeBase = 100;
    int32_t renoticeInterval = 100;
    int32_t diversionLength = 0;
    // Id 0 ends the used part.
    Noticed noticed[kNoticedEntries];
    int32_t grabbedFrame = 0;
    XTSmartPtr<VrelSprite> grabbed;
    XTSmartPtr<VrelSprite> diversionTarget;
    XTSmartPtr<VrelSprite> previousHeadTarget;
};
