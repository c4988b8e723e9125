// What a pet perceives: an event of a kind with its subject and its actor, queued on the pet until its next
// update handles it.
#pragma once
#include "Engine/core/XStruct.h"
#include "Kovi/behaviour/engine/InteractionToken.h"

#include <cstdint>

// The kinds of event; -1 is none. The behaviour engine's headers only declare this enumeration.
enum EventName : int32_t {
    eNoEvent = -1,
    eEventSpriteDestroyed = 11,
    eEventClothingClicked = 16,
};

class EventToken : public InteractionToken {
public:
    EventToken() = default;
    EventToken(int kind, XTSmartPtr<VrelSprite> sprite1, XTSmartPtr<VrelSprite> sprite2)
        : InteractionToken(kind, sprite1, sprite2)
    {
    }
    bool IsValid() const { return kind > -1; }
};

// A pet's queue of events, emptied every frame.
class EventList {
public:
    void Push(const EventToken& token);
    // Drops every entry and clears the sprite-destroyed flag.
    void Empty();
    int GetCount() const { return entries.GetCount(); }

    tlvector<EventToken> entries;
    bool spriteDestroyed = false;
};
