// A pet looking around: which pets, toys, mouse-like things and held sprites it notices and when again, the
// noticed table when it fills, the head's social diversion and its end, and touching pets passing on illness.
#include "Kovi/behaviour/StatePose.h"
#include "Kovi/pet/KoviInternals.h"
#include "PerceptionTestSupport.h"

namespace perceptiontest {
namespace {

// A pet of ours whose head target the test reads.
class LookingPet : public OurPet {
public:
    using OurPet::OurPet;
    // A raw look at the tracked sprite: null means that the head follows nothing.
    XSprite* Head() const { return mTrackedSprite.get(); }
};

class SocialTest : public PerceptionTest {
protected:
    void SetUp() override
    {
        PerceptionTest::SetUp();
        // The noticed frame recorded by a first look is compared with this number, and starting
        // well above 0 keeps it apart from an unset value.
        Get_ShlGlobals()->mFrameCount = 1000;
    }
    void TearDown() override
    {
        // The grabbed sprite is static and outlives the test, so it is cleared before the sprites
        // go; a leftover would count as held in the next test.
        VrelSprite::s_UserGrab = nullptr;
        for (auto& pet : lookers) g_Oberon.RemVrel(*pet);
        lookers.clear();
        PerceptionTest::TearDown();
    }
    // The default rectangle is 40 by 40 with its centre at (320, 320) and its right edge at 340;
    // the distances in the cases are laid out from there.
    LookingPet& Looker(bool cat, int16_t id, XRect rect = XRect(300, 300, 340, 340))
    {
        lookers.push_back(std::make_unique<LookingPet>(cat, id));
        LookingPet& pet = *lookers.back();
        pet.SetDrawRect(rect);
        g_Oberon.AddVrel(pet);
        area->AddVrel(pet, -1);
        return pet;
    }
    // The events one look around pushes, as (kind, sprite1, sprite2); the queue is emptied first.
    static std::vector<std::tuple<int, VrelSprite*, VrelSprite*>> Look(PetSprite& pet)
    {
        pet.GetEventList().Empty();
        pet.HandleSocialAwareness();
        std::vector<std::tuple<int, VrelSprite*, VrelSprite*>> out;
        // Entries with a negative kind are skipped, so the sizes the tests compare count real
        // events.
        for (const EventToken& e : pet.GetEventList().GetEntries())
            if (e.kind >= 0) out.emplace_back(int(e.kind), e.GetSprite1(), e.GetSprite2());
        return out;
    }
    // Moves the world's frame count, which the notice intervals are measured in. The pet's own
    // frame counter, which decides what it looks for in a frame, is set separately with
    // SetFrameCounter.
    static void Frames(long n) { Get_ShlGlobals()->mFrameCount += uint32_t(n); }
    std::vector<std::unique_ptr<LookingPet>> lookers;
};

TEST_F(SocialTest, WhatIsNoticedDependsOnKindDistanceAndTheDoorStates)
{
    enum Kind { kPet, kToy, kMouselike, kHeld };
    struct Case {
        const char* name;
        Kind kind;
        bool cat;
        // Measured from the pet's right edge at 340, another pet at 630 leaves a gap of 290 and is
        // noticed, while one at 640 leaves 300 and is not. Toy centres at 480 and 500 lie 140 and
        // 160 away, mouse-like ones at 830 and 850 lie 490 and 510 away, and for the cat 1130 and
        // 1150 give 790 and 810.
        XPoint at; // a toy's centre, or the other pet's left top (40 x 40)
        int myState = 0, otherState = 0;
        bool dropped = false;
        // 0 is a multiple of both 60 and 5, so every kind of look may happen; 5 leaves the held
        // sprite's look, and 7 neither. The dropped case uses 7 to show that it does not wait for
        // a sixtieth frame.
        long counter = 0; // the pet's frame counter
        int event = -1;   // -1: nothing noticed
    } cases[] = {
        {"a pet within 300", kPet, false, {630, 300}, 0, 0, false, 0, eEventNoticedPet},
        {"a pet just beyond 300", kPet, false, {640, 300}, 0, 0, false, 0, -1},
        {"a pet waiting at a door", kPet, false, {600, 300}, 0, eStatePreExitPetDoor, false, 0, -1},
        {"a pet going out of a door", kPet, false, {600, 300}, 0, eStateExitPetDoor, false, 0, -1},
        {"while I wait at a door", kPet, false, {600, 300}, eStatePreExitPetDoor, 0, false, 0, -1},
        {"a toy within 150", kToy, false, {480, 320}, 0, 0, false, 0, eEventNoticedPet},
        {"a toy beyond 150", kToy, false, {500, 320}, 0, 0, false, 0, -1},
        {"a toy off the sixtieth frame", kToy, false, {480, 320}, 0, 0, false, 7, -1},
        {"a toy I was dropped by", kToy, false, {480, 320}, eStateDropped, 0, true, 7, eEventUsedSprite},
        {"a mouse-like toy, dog, within 500", kMouselike, false, {830, 320}, 0, 0, false, 0, eEventNoticedPet},
        {"a mouse-like toy, dog, beyond 500", kMouselike, false, {850, 320}, 0, 0, false, 0, -1},
        {"a mouse-like toy, cat, within 800", kMouselike, true, {1130, 320}, 0, 0, false, 0, eEventNoticedPet},
        {"a mouse-like toy, cat, beyond 800", kMouselike, true, {1150, 320}, 0, 0, false, 0, -1},
        {"the held toy on a fifth frame", kHeld, false, {480, 320}, 0, 0, false, 5, eEventPresented},
        {"the held toy off the fifth frames", kHeld, false, {480, 320}, 0, 0, false, 7, -1},
    };
    int16_t id = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LookingPet& pet = Looker(c.cat, id++);
        VrelSprite* seen = nullptr;
        if (c.kind == kPet) {
            LookingPet& other = Looker(true, id++, XRect(c.at.x, c.at.y, c.at.x + 40, c.at.y + 40));
            if (c.otherState) behaviourtest::PoseInState(other, c.otherState);
            seen = &other;
        } else {
            // Both lists are named variables because an initializer_list merely refers to its
            // array; these arrays live until the end of the block and so outlast the call to
            // Thing.
            std::initializer_list<std::pair<EAdj, int>> toy = {{eAdjType, 6}};
            std::initializer_list<std::pair<EAdj, int>> mouselike = {{eAdjType, 6}, {eAdjMouselike, 60}};
            seen = &Thing(id++, c.kind == kMouselike ? mouselike : toy, c.at);
            if (c.kind == kHeld) VrelSprite::s_UserGrab = seen;
        }
        if (c.myState) behaviourtest::PoseInState(pet, c.myState);
        pet.Perception().droppedFlag = c.dropped;
        pet.SetFrameCounter(c.counter);
        const auto events = Look(pet);
        if (c.event == -1) {
            EXPECT_TRUE(events.empty());
        } else {
            ASSERT_EQ(events.size(), 1u);
            EXPECT_EQ(std::get<0>(events[0]), c.event);
            // A noticed pet stands second in the event with the empty sprite first, while a
            // noticed toy stands first with the cursor second.
            if (c.kind == kPet) {
                EXPECT_EQ(std::get<1>(events[0]), Get_EmptySprite());
                EXPECT_EQ(std::get<2>(events[0]), seen);
            } else {
                EXPECT_EQ(std::get<1>(events[0]), seen);
                EXPECT_EQ(std::get<2>(events[0]), cursor);
            }
            EXPECT_EQ(pet.GetFrameLastNoticed(seen->GetSessionID()), 1000);
        }
        // Out of the way of the next case.
        pet.SetDrawRect(XRect(-5000, -5000, -4960, -4960));
        // The other pet was added last, so it is the back of the list. Pets stay in the world
        // until TearDown and are therefore moved thousands of pixels away, well beyond the longest
        // reach of 800, while a toy can simply leave the area.
        if (c.kind == kPet) lookers.back()->SetDrawRect(XRect(-9000, -9000, -8960, -8960));
        else area->RemVrel(*seen);
        VrelSprite::s_UserGrab = nullptr;
    }
}

TEST_F(SocialTest, TheSameSpriteIsNoticedAgainOnlyAfterItsInterval)
{
    LookingPet& pet = Looker(false, 200);
    LookingPet& other = Looker(true, 201, XRect(400, 300, 440, 340));
    EXPECT_EQ(pet.GetFrameLastNoticed(other.GetSessionID()), SocialAwareness::kNeverNoticed);
    EXPECT_EQ(Look(pet).size(), 1u) << "never noticed is overdue";
    // The first look was at frame 1000, so this one is at 1100, exactly 100 later, and the next at
    // 1101.
    Frames(100);
    EXPECT_TRUE(Look(pet).empty()) << "100 frames are not more than 100";
    Frames(1);
    EXPECT_EQ(Look(pet).size(), 1u);

    // The held sprite: every fifth frame, but the same one at most once in 100 frames.
    VrelSprite& bone = Thing(300, {{eAdjType, 6}}, XPoint(480, 320));
    // The other pet is moved out of reach, so that the events counted from here on are the bone's.
    other.SetDrawRect(XRect(-9000, -9000, -8960, -8960));
    VrelSprite::s_UserGrab = &bone;
    pet.SetFrameCounter(5);
    EXPECT_EQ(Look(pet).size(), 1u);
    const long first = Get_ShlGlobals()->mFrameCount;
    for (long counter = 10; counter <= 100; counter += 5) {
        Get_ShlGlobals()->mFrameCount = uint32_t(first + counter - 5);
        // 60 would also be a frame for noticing toys that lie about, so 61 takes its place and the
        // loop stays with the held sprite's rule. The world's frame runs from first + 5 to first +
        // 95 meanwhile.
        pet.SetFrameCounter(counter == 60 ? 61 : counter);
        EXPECT_TRUE(Look(pet).empty()) << counter;
    }
    // Here exactly 100 frames are enough, whereas the other pet above needed 101.
    Get_ShlGlobals()->mFrameCount = uint32_t(first + 100);
    pet.SetFrameCounter(105);
    EXPECT_EQ(Look(pet).size(), 1u);
}

TEST_F(SocialTest, AFullNoticedTableGivesUpAGoneSpriteElseTheOldest)
{
    LookingPet& pet = Looker(false, 200);
    std::vector<VrelSprite*> living;
    for (int i = 0; i < SocialAwareness::kNoticedEntries; ++i) {
        living.push_back(&Thing(int16_t(1000 + i), {}, XPoint(-3000, -3000)));
        g_Oberon.AddVrel(*living.back());
        // Later sprites get older frames: id 1000 gets 5000, and id 1299 gets 4701 and is the
        // oldest. The sprites are registered with the world so that they count as still there.
        pet.SetFrameLastNoticed(int16_t(1000 + i), 5000 - i);
    }
    pet.SetFrameLastNoticed(1000, 6000);
    EXPECT_EQ(pet.GetFrameLastNoticed(1000), 6000) << "an entry is updated in place";
    // A new id finds no room, so the entry of 1299 is given up and asks for it answer
    // kNeverNoticed again; 1298 with 4702 stays.
    pet.SetFrameLastNoticed(2000, 7000);
    EXPECT_EQ(pet.GetFrameLastNoticed(2000), 7000) << "the oldest gives way";
    EXPECT_EQ(pet.GetFrameLastNoticed(1299), SocialAwareness::kNeverNoticed);
    EXPECT_EQ(pet.GetFrameLastNoticed(1298), 5000 - 298);

    // A sprite that has gone gives way before any older one.
    g_Oberon.RemVrel(*living[150]);
    // Sprite 1150 was noticed at 4850, later than 1298 at 4702, yet it loses its entry because it
    // has left the world.
    pet.SetFrameLastNoticed(2001, 7100);
    EXPECT_EQ(pet.GetFrameLastNoticed(2001), 7100);
    EXPECT_EQ(pet.GetFrameLastNoticed(1150), SocialAwareness::kNeverNoticed);
    EXPECT_EQ(pet.GetFrameLastNoticed(1298), 5000 - 298);
    for (size_t i = 0; i < living.size(); ++i)
        if (i != 150) g_Oberon.RemVrel(*living[i]);
}

TEST_F(SocialTest, ADiversionTurnsTheHeadForAWhileAndHandsItBack)
{
    LookingPet& pet = Looker(false, 200);
    VrelSprite& before = Thing(299, {}, XPoint(-3000, -3000));
    pet.SetHeadTracking(true, &before, eHeadTrackPlain, 2500, false);
    VrelSprite& toy = Thing(300, {{eAdjType, 6}}, XPoint(480, 320));
    // The toy is still noticed and its event pushed; the permission governs the head alone.
    EXPECT_EQ(Look(pet).size(), 1u);
    EXPECT_EQ(pet.Head(), &before) << "no diversion while the pet is not allowed one";

    // Moved away so that the ball is the one thing left to notice on the next look.
    toy.SetDrawRect(XRect(-9000, -9000, -8990, -8990));
    VrelSprite& ball = Thing(301, {{eAdjType, 6}}, XPoint(470, 320));
    pet.ResumeSocialDiversion();
    EXPECT_EQ(Look(pet).size(), 1u);
    ASSERT_EQ(pet.Head(), &ball);
    const SocialAwareness& social = pet.GetInternals().social;
    EXPECT_GE(social.diversionLength, 10);
    EXPECT_LE(social.diversionLength, 30);
    EXPECT_GE(social.renoticeInterval, 99);
    EXPECT_LE(social.renoticeInterval, 104);
    // 1 is a multiple of neither 5 nor 60, so the following looks notice no toy and can do no more
    // than end the diversion.
    pet.SetFrameCounter(1);
    // After exactly diversionLength frames the head is still on the ball; it takes one frame more
    // to hand it back.
    Frames(social.diversionLength);
    Look(pet);
    EXPECT_EQ(pet.Head(), &ball) << "not over yet";
    Frames(1);
    Look(pet);
    EXPECT_EQ(pet.Head(), &before) << "handed back";

    // Stopped at once: back to the previous target, or to looking forward without one.
    for (VrelSprite* previous : {static_cast<VrelSprite*>(&before), static_cast<VrelSprite*>(nullptr)}) {
        pet.SetHeadTracking(previous != nullptr, previous, eHeadTrackPlain, 2500, false);
        pet.ResumeSocialDiversion();
        // 200 frames exceed the longest renotice interval of 104, so the ball can be noticed
        // again, and the counter of 0 gives the look that finds toys.
        Frames(200);
        pet.SetFrameCounter(0);
        Look(pet);
        ASSERT_EQ(pet.Head(), &ball);
        pet.PetSprite::StopAnySocialDiversion();
        EXPECT_EQ(pet.Head(), previous);
        // The interval has passed again and the counter is still 0, so it is the missing
        // permission that keeps the head where it is until ResumeSocialDiversion is called.
        Frames(200);
        Look(pet);
        EXPECT_EQ(pet.Head(), previous) << "no new diversion once stopped";
    }
}

TEST_F(SocialTest, TouchingPetsPassOnSicknessAndFleasByChance)
{
    struct Case {
        bool strong, touching;
        double chance;
        // The rise when an illness is passed on. With 0, any change at all fails, because a value
        // other than 50 cannot equal 50 + 0.
        int step;
    } cases[] = {{true, true, 0.208, 5}, {false, true, 0.01, 1}, {true, false, 0.0, 0}};
    int16_t id = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.strong << c.touching);
        LookingPet& sick = Looker(false, id++);
        // The touching rectangle begins at 330 and overlaps the sick pet's, which ends at 340; the
        // other one begins 560 pixels beyond that edge.
        LookingPet& other = Looker(true, id++, c.touching ? XRect(330, 300, 370, 340) : XRect(900, 300, 940, 340));
        sick.mPartner = &other;
        constexpr int kTries = 4000;
        int raised[2] = {};
        for (int i = 0; i < kTries; ++i) {
            // Both drives are put back to 50 on each try, so a rise is counted for the try that
            // caused it and never adds up.
            other.record.biorhythms[eBioSickness].SetVal(50);
            other.record.biorhythms[eBioFleas].SetVal(50);
            sick.InfectOthers(c.strong);
            for (int k = 0; k < 2; ++k) {
                const int now = other.record.biorhythms[k ? eBioFleas : eBioSickness].GetVal();
                if (now != 50) {
                    EXPECT_EQ(now, 50 + c.step);
                    ++raised[k];
                }
            }
        }
        // A chance of 0.208 expects about 832 rises in 4000 tries, and the tolerance of 0.02 is 80
        // tries. Sickness and fleas are counted apart, as each has its own chance.
        for (int k = 0; k < 2; ++k) EXPECT_NEAR(double(raised[k]) / kTries, c.chance, 0.02);
        sick.SetDrawRect(XRect(-5000, -5000, -4960, -4960));
        other.SetDrawRect(XRect(-7000, -5000, -6960, -4960));
        // The link is cut before the next case, which gives its own sick pet a partner of its own.
        sick.mPartner = nullptr;
    }
}

} // namespace
} // namespace perceptiontest
