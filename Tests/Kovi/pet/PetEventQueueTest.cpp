// A pet's event queue: what is queued and when, the destruction paths, the nearby throttle, the ledge hold-off
// on the monotonic clock, and a walk that handlers keep feeding.
#include "PerceptionTestSupport.h"

#include "Platform/Random.h"

#include <cstdint>

namespace perceptiontest {
namespace {

using EventQueueTest = PerceptionTest;

// Reads the length of the pet's pending event list, so a test can tell an event that waits from
// one that was ignored or acted on inside the push.
int Queued(PetSprite& pet) { return pet.GetEventList().GetEntries().GetCount(); }

// Two entries are duplicates only when the kind and both sprites match in the same order. The
// repeated grab leaves the count at 1, the swapped sprites raise it to 2, and the two drops add a
// single entry because null and the empty sprite compare as the same sprite.
TEST_F(EventQueueTest, ADuplicateQueuesOnceAndSwappedSpritesQueueTwice)
{
    OurPet& dog = Pet(false);
    VrelSprite& ball = Thing(300, {{eAdjType, 6}});
    dog.PushEvent(eEventGrabbed, &ball, cursor);
    dog.PushEvent(eEventGrabbed, &ball, cursor);
    EXPECT_EQ(Queued(dog), 1);
    dog.PushEvent(eEventGrabbed, cursor, &ball);
    EXPECT_EQ(Queued(dog), 2);
    dog.PushEvent(eEventDropped, &ball, nullptr);
    dog.PushEvent(eEventDropped, &ball, Get_EmptySprite());
    EXPECT_EQ(Queued(dog), 3) << "a null sprite is the empty sprite";

    dog.HandleEvents();
    EXPECT_EQ(Queued(dog), 0);
    EXPECT_EQ(dog.GetEventList().GetEntries().GetCapacity() >= 3, true) << "emptied, storage kept";
}

// A destroyed sprite has to be dealt with during the push, because its owner may free it right
// after. Queued entries that name it stay in the list until HandleEvents, which must drop them
// before a handler sees them.
TEST_F(EventQueueTest, DestructionActsAtOnceAndStaleEntriesAreSweptBeforeHandling)
{
    OurPet& dog = Pet(false);
    auto bone = std::make_unique<VrelSprite>();
    bone->SetSessionID(301);
    VrelSprite& ball = Thing(302, {{eAdjType, 6}});
    dog.PushEvent(eEventGrabbed, bone.get(), cursor);
    dog.PushEvent(eEventDropped, &ball, bone.get());
    dog.PushEvent(eEventDropped, &ball, cursor);

    dog.PushEvent(eEventSpriteDestroyed, bone.get(), nullptr);
    EXPECT_EQ(dog.destroyed, std::vector<int>{301}) << "handled inside the push";
    EXPECT_EQ(Queued(dog), 3) << "never queued";
    // Frees the bone while two of the three queued entries still name it, one as first sprite and
    // one as second. Only the ball and cursor entry may lead to a goal search.
    bone.reset();

    dog.HandleEvents();
    ASSERT_EQ(dog.goals->searches.size(), 1u);
    EXPECT_EQ(dog.goals->searches[0].sprite1, &ball);
    EXPECT_EQ(dog.goals->searches[0].sprite2, cursor);

    // A module's deferred sweep: its sprite's entries go, the others stay.
    VrelSprite& toy = Thing(303, {{eAdjType, 6}});
    dog.goals->searches.clear();
    dog.PushEvent(eEventGrabbed, &toy, cursor);
    dog.PushEvent(eEventGrabbed, &ball, cursor);
    dog.PushEvent(eEventSpriteGone, &toy, nullptr);
    dog.HandleEvents();
    // The list of destroyed ids still holds 301 from the first half, hence the look at the last
    // element.
    EXPECT_EQ(dog.destroyed.back(), 303);
    ASSERT_EQ(dog.goals->searches.size(), 1u);
    EXPECT_EQ(dog.goals->searches[0].sprite1, &ball);
}

TEST_F(EventQueueTest, APetOutsideAPlaySceneIgnoresAllButDestruction)
{
    OurPet& cat = Pet(true);
    VrelSprite& carrier = Thing(310, {});
    // Moves the cat from the area into a plain sprite, so that its host is no longer a play scene.
    area->RemVrel(cat);
    carrier.AddVrel(cat, -1);
    VrelSprite& ball = Thing(311, {{eAdjType, 6}});
    for (EventName kind : {eEventTakenOut, eEventGrabbed, eEventLoudNoise, eEventSpriteGone})
        cat.PushEvent(kind, &ball, cursor);
    EXPECT_EQ(Queued(cat), 0);
    cat.PushEvent(eEventSpriteDestroyed, &ball, nullptr);
    EXPECT_EQ(cat.destroyed, std::vector<int>{311});
    // Undoes the move, so the cat is back in its area and the carrier holds nothing when the test
    // ends.
    carrier.RemVrel(cat);
    area->AddVrel(cat, -1);
}

TEST_F(EventQueueTest, NearbyEventsAreHandledEveryTimeNearAndEverySecondPushFar)
{
    struct Case {
        const char* name;
        XPoint at;
        std::vector<bool> handled;
    } cases[] = {
        {"near", {320, 320}, {true, true, true, true}},
        {"far", {900, 900}, {false, true, false, true}},
    };
    int16_t id = 320;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new pet, so the count of far pushes starts afresh and the first far
        // push is the skipped one.
        OurPet& dog = Pet(false, id++);
        VrelSprite& thing = Thing(id++, {}, c.at);
        for (bool expected : c.handled) {
            // Handled events show up as goal searches; clearing them each round makes the size
            // tell about this push alone.
            dog.goals->searches.clear();
            dog.PushEvent(eEventNearby, &thing, cursor);
            dog.HandleEvents();
            EXPECT_EQ(dog.goals->searches.size(), expected ? 1u : 0u);
        }
    }
}

// The second start value makes the 32-bit clock wrap during the hold-off: 0xFFFFFFFF - 1500 plus
// 4999 comes out as 3498. Unsigned subtraction still gives 4999 elapsed, so the outcome must equal
// that of the run starting at 1000.
TEST_F(EventQueueTest, LedgeEventsUnderFiveSecondsApartAreSwallowedEvenAcrossTheClockWrap)
{
    for (uint32_t start : {1000u, 0xFFFFFFFFu - 1500u}) {
        SCOPED_TRACE(start);
        clock.Set(start, 1'700'000'000);
        // The first start is even and the second odd, so the low bit gives each run its own ids:
        // 330 and 340, then 331 and 341.
        OurPet& cat = Pet(true, int16_t(330 + (start & 1)));
        VrelSprite& can = Thing(int16_t(340 + (start & 1)), {{eAdjToyz, 37}});
        cat.NewState(eStateBeOnLedge);
        EventToken first(eEventApplied, &can, cursor), second(eEventLoudNoise, &can, cursor);
        EXPECT_TRUE(cat.HandleOnLedge(first));
        EXPECT_EQ(cat.Perception().pendingLedgeEvent.kind, eEventApplied);
        clock.Advance(4999);
        EXPECT_TRUE(cat.HandleOnLedge(second));
        EXPECT_EQ(cat.Perception().pendingLedgeEvent.kind, eEventApplied) << "swallowed, not stored";
        // Exactly 5000 ms after the stored event the hold-off is over, so the boundary itself
        // counts as late enough.
        clock.Advance(1);
        EXPECT_TRUE(cat.HandleOnLedge(second));
        EXPECT_EQ(cat.Perception().pendingLedgeEvent.kind, eEventLoudNoise);
        cat.NewState(eStateMetascript);
        clock.Advance(5000);
        EXPECT_FALSE(cat.HandleOnLedge(second)) << "off the ledge and past the hold-off";
    }
}

// The first cursor event pushes a thousand more to the pet itself while the walk goes on, growing the array
// that is being walked.
class Pusher : public OurPet {
public:
    using OurPet::OurPet;
    bool EventCursor(EventToken& event, int) override
    {
        // After the first call pushes stands at 1000, so the pushed events don't push in their
        // turn.
        if (pushes) return false;
        // Each push uses another kind, 1000 to 1999, or the duplicate check would fold them into
        // one entry. The sprites are read from event on each pass, after earlier pushes may have
        // grown the array, so event has to stay valid through that growth.
        for (int i = 0; i < 1000; ++i) PushEvent(EventName(1000 + pushes++), event.GetSprite1(), event.GetSprite2());
        return true;
    }
    int pushes = 0;
};

// Of the 1001 events pushed, 256 are handled and none is left queued afterwards, so the rest are
// dropped and not kept for the next walk.
TEST_F(EventQueueTest, AHandlerPushingAThousandEventsToItsOwnPetStopsAtTheCap)
{
    auto owned = std::make_unique<Pusher>(false, int16_t(350));
    Pusher& dog = *owned;
    area->AddVrel(dog, -1);
    VrelSprite& toy = Thing(351, {{eAdjType, 6}});
    dog.PushEvent(eEventWiggledOver, &toy, cursor);
    dog.HandleEvents();
    EXPECT_EQ(dog.goals->searches.size(), 256u) << "one walk handles at most 256 events";
    EXPECT_TRUE(Traced("256 events in one walk"));
    EXPECT_EQ(Queued(dog), 0);
    // The pushes made during the walk were handled with their own sprites.
    for (const Search& s : dog.goals->searches) {
        EXPECT_EQ(s.sprite1, &toy);
        EXPECT_EQ(s.sprite2, cursor);
    }
    // The local unique_ptr owns this pet, so it must leave the area before the pointer destroys
    // it.
    area->RemVrel(dog);
}

} // namespace
} // namespace perceptiontest
