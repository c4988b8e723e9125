// What a pet perceives: an event (what happened, to what, by whom) and the pet's queue of events waiting for its
// next HandleEvents. Add-on modules push events and build on these classes: keep the virtual operations in order.
#pragma once
#include "Engine/core/XStruct.h"
#include "Kovi/behaviour/engine/BehaviorTypes.h"
#include "Kovi/behaviour/engine/InteractionToken.h"

#include <cstdint>

class PetSprite;

// The event numbers the program pushes or tests; -1 is none. Numbers without a name reach only the goal search.
// The behaviour engine's headers only declare this enumeration.
enum EventName : int32_t {
    eNoEvent = -1,
    eEventTakenOut = 0,           // a sprite leaves a host; a pet comes out through the pet door
    eEventPutIn = 1,              // a sprite goes into a host
    eEventGrabbed = 2,            // the user takes a sprite
    eEventDropped = 3,            // the user lets go of a sprite
    eEventWiggledOver = 4,        // the cursor wiggles over a sprite
    eEventThrown = 5,             // a dropped sprite leaves the hand moving
    eEventNearby = 6,             // from modules; handled only when near, or every other push
    eEventNoPlay = 8,             // a cursor event that does not count as play
    eEventLoudNoise = 9,
    eEventIngested = 10,          // a sprite is swallowed
    eEventSpriteDestroyed = 11,   // handled inside the push, never queued
    eEventSpriteGone = 12,        // from modules; the queue's destruction sweep
    eEventMisted = 13,
    eEventApplied = 14,           // paint, water, mist or food applied to a pet
    eEventClothingDropped = 15,
    eEventClothingClicked = 16,
    eEventCabinetClicked = 17,
    eEventCabinetOtherClick = 18,
    eEventNoticedPet = 19,
    eEventPresented = 20,         // from modules; suckling, paint, investigation
    eEventUsedSprite = 21,
    eEventRelationshipMade = 22,
    eEventOverDisciplined = 23,
    eEventPlayFetch = 24,         // 24 to 42: one pet acts on another; no greeting
    eEventMountSprite = 25,
    eEventTossWithPet = 29,
    eEventScarePet = 30,
    eEventComfortPet = 31,
    eEventFollowSprite = 32,
    eEventTugOnSprite = 33,
    eEventChaseSprite = 34,
    eEventOnLedge = 35,
    eEventBumped = 38,
    eEventAmbushed = 39,
    eEventWrestled = 40,
    eEventCatFight = 41,
    eEventStealToy = 42,
    eEventPetted = 43,
    eEventDisciplined = 44,
    eEventBehindPetDoor = 46,
    eEventCursorUpdate = 47,
    eEventPhoto = 48,
    eEventCursorWiggled = 49,
    eEventFullscreenEntered = 50,
    eEventBedtime = 51,
    eEventBackgroundChange = 52,
    eEventLedgesRemoved = 56,
};
inline constexpr int kFirstPetOnPetEvent = eEventPlayFetch;
inline constexpr int kLastPetOnPetEvent = eEventStealToy;

// kind is the event; target1 the subject (what was grabbed, eaten, entered), target2 the actor (the cursor
// sprite for the user, a pet). Both are weak: a sprite that dies while queued reads as null.
class EventToken : public InteractionToken {
public:
    EventToken() = default;
    EventToken(int kind, XTSmartPtr<VrelSprite> sprite1, XTSmartPtr<VrelSprite> sprite2);
    EventToken(const EventToken& other) = default;
    EventToken& operator=(const EventToken& other) = default;
    ~EventToken() override = default;

    bool IsValid() const { return kind > -1; }
    VrelSprite* GetSprite1() const { return target1.get(); }
    VrelSprite* GetSprite2() const { return target2.get(); }
};

// One pet's queue. It grows as needed and HandleEvents empties it every frame.
class EventList {
public:
    // Destruction (kind 11) reaches the pet at once; everything else is queued once, and only while the pet
    // stands in a play scene.
    void PushEvent(PetSprite& pet, const EventToken& token);

    int GetCount() const { return mEntries.GetCount(); }
    tlvector<EventToken>& GetEntries() { return mEntries; }
    const tlvector<EventToken>& GetEntries() const { return mEntries; }
    bool GetSpriteDestroyed() const { return mSpriteDestroyed; }
    // Every entry destroyed, the storage kept, the destruction flag cleared.
    void Empty();

private:
    tlvector<EventToken> mEntries;
    bool mSpriteDestroyed = false;
};
