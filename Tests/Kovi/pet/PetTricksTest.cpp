// Trick learning: the fresh-trick tables, the draw by strength, rewards and discouragement, the memory kept in the
// record and checked when a pet takes it; and the pet's reaction to rewards and discipline.
#include "PerceptionTestSupport.h"

#include "Engine/core/XMath.h"
#include "Kovi/behaviour/engine/Goal.h"
#include "Kovi/behaviour/engine/XBrain.h"
#include "Kovi/pet/TrickRecord.h"
#include "Kovi/world/BannerSprite.h"
#include "Platform/Random.h"

#include <cstring>
#include <deque>
#include <functional>
#include <set>
#include <sstream>
#include <tuple>

namespace perceptiontest {
namespace {

using trickmemory::GetSlot;
using trickmemory::SetSlot;
using trickmemory::SlotIndex;

// A pet whose chance draws the test may script (each percentChance takes the next answer while there are any)
// and whose angle to the cursor the test may set.
class TrickPet : public TestBreed<PetSprite> {
public:
    // The pet is given the record's address before the record is filled, so whatever a test later
    // changes in the public record is what the pet reads. Age 60 counts as grown for the trick
    // tables; a test that wants a young dog sets 10.
    TrickPet(bool cat, int16_t id)
    {
        SetSessionID(id);
        SetAdjValue(eAdjType, 5);
        SetAdjValue(eAdjChrz, cat ? 0 : 1);
        SetDrawRect(XRect(300, 300, 340, 340));
        SetKoviInfo(&record);
        record.vetHistory = std::make_unique<VeterinaryHistory>();
        record.associations = std::make_unique<AssociationMatrix>();
        record.biorhythms[eBioAge].SetVal(60);
    }
    // A trait that the test has not set reads as 50, so no result hangs on a drawn or inherited
    // value. Questions about another character go to the real method.
    int GetTraitValue2(const CharacterSprite* character, BehaviorTrait trait) const override
    {
        if (character && character != this) return CharacterSprite::GetTraitValue2(character, trait);
        const auto it = traits.find(trait);
        return it == traits.end() ? 50 : it->second;
    }
    // Notes each question, scripted or not, and then takes the answers first in, first out. A test
    // that scripts answers therefore relies on the order in which the code asks, and once the
    // queue is empty the real generator decides.
    bool percentChance(int percent) const override
    {
        asked.push_back(percent);
        if (chances.empty()) return PetSprite::percentChance(percent);
        const bool answer = chances.front();
        chances.pop_front();
        return answer;
    }
    int GetAngleBetweenSprites2(VrelSprite* from, VrelSprite* to) const override
    {
        return angle ? *angle : PetSprite::GetAngleBetweenSprites2(from, to);
    }
    ScriptSprite* GetControlSprite() override { return held; }
    bool AmIHostChar() const override { return host; }

    TrickSlot Slot(int flavour, int gesture, int alt) const { return GetSlot(record, SlotIndex(flavour, gesture, alt)); }
    // Fills the alternatives from 0 upwards with one and the same trick: {60, 10, 30} sets all
    // three. A shorter list leaves the remaining alternatives as they were.
    void SetStrengths(int flavour, int gesture, std::initializer_list<int> strengths, TrickMemoryType trick)
    {
        int alt = 0;
        for (int s : strengths) SetSlot(record, SlotIndex(flavour, gesture, alt++), {trick, s});
    }

    KoviInfo record;
    std::map<int, int> traits;
    // Mutable because percentChance is const, yet has to take answers off this queue and add to
    // the list below.
    mutable std::deque<bool> chances;
    mutable std::vector<int> asked;
    std::optional<int> angle;
    VrelSprite* held = nullptr;
    bool host = false;
};

// A banner sprite whose event captions are fifteen numbered ones.
class PetTricksNumberedBanner : public BannerSprite {
public:
    // Ignores the file name and makes up the captions, so no banner file is needed. The number in
    // each source shows which event was raised; event14 is the last.
    bool GetBannerDataFromFile(const char*, tlvector<Banner>& out) const override
    {
        for (int i = 0; i < 15; ++i) {
            Banner b;
            std::snprintf(b.source, sizeof b.source, "event%d", i);
            out.Append(b);
        }
        return true;
    }
};

class Shoe : public VrelSprite {
public:
    // Learning is shared within a class, so with an ID of its own the shoe's associations do not
    // mix with those of the other sprites in a test.
    uint16_t GetClassID() const override { return 4321; }
};

// Seeds the generator so that the probe, run on it from the seed, answers true; the probe must draw as the code
// under test draws.
uint32_t SeedFor(const std::function<bool()>& probe)
{
    // The probe itself uses up draws, so the generator is seeded again once it answers true. The
    // code under test then meets the very draws that the probe saw. Seeds start at 1, so the 0
    // returned on failure is never one that was found.
    for (uint32_t seed = 1; seed < 2'000'000; ++seed) {
        platform::GlobalRandom().Seed(seed);
        if (probe()) {
            platform::GlobalRandom().Seed(seed);
            return seed;
        }
    }
    ADD_FAILURE() << "no seed gives the draws";
    return 0;
}

using PetTricksRow = std::tuple<int, int, int, int>;
// A tuple gives the ordering that std::set needs, and a readable print when two sets differ.
PetTricksRow RowOf(const TrickMemoryType& t) { return {t.plan, t.parameter, t.altParameter, t.third}; }
// Shortens the rows that have no alternative parameter: P(102, 531) is {102, 531, -1, -1}. Rows
// that have one are written out in full.
PetTricksRow P(int plan, int parameter, int third = -1) { return {plan, parameter, -1, third}; }

class TrickTest : public PerceptionTest {
protected:
    void SetUp() override
    {
        PerceptionTest::SetUp();
        // The tests read a 0 in disciplineFrames as no discipline noted, so the frame count starts
        // well above 0.
        Get_ShlGlobals()->mFrameCount = 1000;
    }
    void TearDown() override
    {
        // The pets leave g_Oberon before they are destroyed, and both happen before the base class
        // takes down its world.
        for (auto& pet : mine) g_Oberon.RemVrel(*pet);
        mine.clear();
        PerceptionTest::TearDown();
    }
    // The fixture owns the pet. The reference stays good until TearDown, even if more pets are
    // added, since a growing vector moves the pointers and not the pets. A test with several pets
    // gives each its own id.
    TrickPet& Trickster(bool cat, int16_t id = 210)
    {
        mine.push_back(std::make_unique<TrickPet>(cat, id));
        TrickPet& pet = *mine.back();
        g_Oberon.AddVrel(pet);
        area->AddVrel(pet, -1);
        return pet;
    }
    // The rows a pet draws for a gesture, over enough draws to meet every row of its cell.
    static std::set<PetTricksRow> RowsDrawn(TrickPet& pet, int gesture)
    {
        // The fullest cell has 14 rows, 3 ordinary and 11 acrobatic, so 600 even draws would give
        // each about 43 times. The drawn pointer is followed unchecked, so the gesture must be
        // from 0 to 4; outside that range the method returns null.
        std::set<PetTricksRow> rows;
        for (int i = 0; i < 600; ++i) rows.insert(RowOf(*pet.GetRandomNewTrickForThisGesture(gesture)));
        return rows;
    }

    std::vector<std::unique_ptr<TrickPet>> mine;
};

TEST_F(TrickTest, TheGestureFollowsTheAngleFromTheCursorToThePet)
{
    TrickPet& dog = Trickster(false);
    // A full turn is 256: 256 itself gives the same gesture as 0, and -250 the same as 6. From -32
    // to 31 it is gesture 2, from 32 to 96 gesture 3, from -96 to -33 gesture 4, and further round
    // gesture 1. Both sides of each limit are listed.
    const struct {
        int angle, gesture;
    } cases[] = {{0, 2},  {31, 2},   {-32, 2},  {32, 3},    {96, 3},  {97, 1},  {-33, 4},
                 {-96, 4}, {-97, 1}, {100, 1}, {-100, 1}, {128, 1}, {256, 2}, {-250, 2}};
    for (const auto& c : cases) {
        dog.angle = c.angle;
        EXPECT_EQ(dog.GetCurrentGesture(), c.gesture) << "angle " << c.angle;
    }
}

TEST_F(TrickTest, FreshTricksComeFromTheTableOfTheGestureSpeciesAndAcrobatics)
{
    // The index is the gesture. These rows are drawn along with a dog's ordinary ones, not in
    // their place.
    const std::set<PetTricksRow> dogAcrobatic[5] = {
        {P(99, 561), {105, 562, 563, -1}},
        {P(102, 535), P(102, 532), P(102, 536), P(102, 537), P(102, 538), P(102, 539), P(102, 540),
         {102, 541, 542, -1}, {102, 543, 544, -1}, P(104, 1), P(102, 545)},
        {P(102, 550), P(102, 551)},
        {P(101, 558, 64), P(101, 559, 64), P(104, 3)},
        {P(101, 558, -64), P(101, 559, -64), P(104, 4)}};
    const std::set<PetTricksRow> dog[5] = {{P(99, 560), P(100, -1)},
                                  {P(102, 531), P(102, 533), P(102, 534)},
                                  {P(102, 546), P(102, 547), P(102, 548), P(102, 549)},
                                  {P(101, 553, 0), P(101, 555, 0), P(101, 557, 0)},
                                  {P(101, 552, 0), P(101, 554, 0), P(101, 556, 0)}};
    const std::set<PetTricksRow> cat[5] = {{P(100, -1)},
                                  {P(102, 564), P(102, 565), P(102, 567), P(102, 568), P(102, 569)},
                                  {P(102, 573), P(102, 566), P(102, 570)},
                                  {P(101, 574, 64), P(101, 571, 64), P(101, 572, 64)},
                                  {P(101, 574, -64), P(101, 571, -64), P(101, 572, -64)}};
    enum Kind { Cat, Ordinary, Both };
    // Only the second case may draw the acrobatic rows. Each of the three dogs after it differs
    // from that one in a single condition: the mode, being the host, or age 10 instead of 60.
    const struct {
        const char* what;
        bool cat;
        EShlMode mode;
        bool host;
        int age;
        Kind kind;
    } cases[] = {
        {"a cat", true, eShlNormal, false, 60, Cat},
        {"a grown dog in a scene", false, eShlNormal, false, 60, Both},
        {"a dog in the adoption centre", false, eShlAdoption, false, 60, Ordinary},
        {"a scene's own dog", false, eShlNormal, true, 60, Ordinary},
        {"a young dog", false, eShlNormal, false, 10, Ordinary},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TrickPet& pet = Trickster(c.cat, int16_t(220 + (&c - cases)));
        // At 100 in every case, so that this trait cannot be what keeps a dog from the acrobatic
        // rows.
        pet.traits[5] = 100;
        pet.host = c.host;
        pet.record.biorhythms[eBioAge].SetVal(c.age);
        Get_ShlGlobals()->mShlMode = c.mode;
        for (int gesture = 0; gesture < 5; ++gesture) {
            std::set<PetTricksRow> expected = c.kind == Cat ? cat[gesture] : dog[gesture];
            if (c.kind == Both) expected.insert(dogAcrobatic[gesture].begin(), dogAcrobatic[gesture].end());
            EXPECT_EQ(RowsDrawn(pet, gesture), expected) << "gesture " << gesture;
        }
        EXPECT_EQ(pet.GetRandomNewTrickForThisGesture(5), nullptr);
        EXPECT_EQ(pet.GetRandomNewTrickForThisGesture(-1), nullptr);
    }
}

TEST_F(TrickTest, ANewMemoryHoldsAFreshTrickOfStrengthTenInEverySlot)
{
    TrickPet& cat = Trickster(true);
    cat.InitTrickMemory();
    for (int i = 0; i < trickmemory::kSlots; ++i) {
        const TrickSlot slot = GetSlot(cat.record, i);
        EXPECT_EQ(slot.strength, 10) << "slot " << i;
        // Slots run by flavour, then gesture, then alternative, with three alternatives to a
        // gesture and five gestures to a flavour. Slot 40 gives 40 / 3 = 13 and 13 % 5 = 3:
        // gesture 3 of flavour 2, alternative 1.
        const int gesture = i / 3 % 5;
        // Cats fetch on gesture 0, play a script on 1 and 2 and turn on 3 and 4.
        const int plans[5] = {100, 102, 102, 101, 101};
        EXPECT_EQ(slot.trick.plan, plans[gesture]) << "slot " << i;
    }
}

TEST_F(TrickTest, TheDrawPicksAnAlternativeByItsShareOfTheStrengths)
{
    TrickPet& dog = Trickster(false);
    dog.InitTrickMemory();
    // Three strengths of 10 add up to 30 and the draw runs from 0 to 30, both included. A draw
    // equal to a running sum still belongs to the lower alternative: 10 picks the first, 11 the
    // second.
    const struct {
        int r, alternative;
    } cases[] = {{0, 0}, {10, 0}, {11, 1}, {20, 1}, {21, 2}, {30, 2}};
    for (const auto& c : cases) {
        // The probe makes the same call that the method makes first. After reseeding, the method
        // therefore draws exactly c.r.
        SeedFor([&] { return rand2(0, 30) == c.r; });
        PetPlanName plan = PetPlanName(-1);
        int parameter = 0, third = 0;
        ASSERT_TRUE(dog.GetTrickToDo(nullptr, 1, nullptr, &plan, &parameter, &third));
        EXPECT_EQ(dog.mTricks.alternative, c.alternative) << "r " << c.r;
        EXPECT_EQ(dog.mTricks.gesture, 1);
        EXPECT_EQ(dog.mTricks.flavour, 0);
        const TrickSlot chosen = dog.Slot(0, 1, c.alternative);
        EXPECT_EQ(int(plan), chosen.trick.plan);
        EXPECT_EQ(parameter, chosen.trick.parameter);
        EXPECT_EQ(third, chosen.trick.third);
    }
    // Uneven strengths: 0..60 for the first, 61..70 the second, 71..100 the third.
    dog.SetStrengths(0, 2, {60, 10, 30}, {102, 546, -1, -1});
    for (auto [r, alternative] : std::initializer_list<std::pair<int, int>>{{60, 0}, {61, 1}, {70, 1}, {71, 2}, {100, 2}}) {
        // The strengths now add up to 100, and the probe's range has to follow. With the old range
        // it would find seeds for a different draw.
        SeedFor([&] { return rand2(0, 100) == r; });
        // Each of the output pointers may be null; the choice is then read from mTricks alone.
        dog.GetTrickToDo(nullptr, 2, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(dog.mTricks.alternative, alternative) << "r " << r;
    }
}

TEST_F(TrickTest, TheAlternativeParameterComesFromStrength75ThreeTimesInFour)
{
    TrickPet& dog = Trickster(false);
    VrelSprite& ball = Thing(300, {});
    // At strength 74 even a favourable draw keeps parameter 562. From 75 the draw decides between
    // 562 and 563, and an alternative of -1 is not used even at strength 100.
    const struct {
        int strength, altParameter;
        bool draw;
        int parameter;
    } cases[] = {
        {74, 563, true, 562}, {75, 563, true, 563}, {75, 563, false, 562}, {100, 563, true, 563},
        {100, -1, true, 562},
    };
    for (const auto& c : cases) {
        // All three alternatives get the same trick and strength, so it does not matter which of
        // them is drawn.
        dog.SetStrengths(0, 0, {c.strength, c.strength, c.strength}, {105, 562, c.altParameter, -1});
        dog.asked.clear();
        dog.chances = {c.draw};
        int parameter = 0, third = 0;
        dog.GetTrickToDo(nullptr, 0, nullptr, nullptr, &parameter, &third);
        EXPECT_EQ(parameter, c.parameter) << "strength " << c.strength << " draw " << c.draw;
        if (c.parameter == c.altParameter) {
            EXPECT_EQ(dog.asked, std::vector<int>{75});
        }
        EXPECT_EQ(third, -1);
        // A case that never asks leaves its answer in the queue. Without this, the call after the
        // loop could still take it.
        dog.chances.clear();
    }
    int third = 0;
    dog.GetTrickToDo(nullptr, 0, &ball, nullptr, nullptr, &third);
    EXPECT_EQ(third, 300) << "a target's sprite id replaces the trick's third value";
}

TEST_F(TrickTest, AFlavourOutsideZeroToSevenUsesTheMemoryOfFlavourZero)
{
    TrickPet& dog = Trickster(false);
    dog.InitTrickMemory();
    // Flavours 0 and 7 get different plans, 104 and 102, so the plan returned shows whose memory
    // was read.
    dog.SetStrengths(0, 2, {10, 10, 10}, {104, 3, -1, -1});
    dog.SetStrengths(7, 2, {10, 10, 10}, {102, 548, -1, -1});
    // The last row has no treat at all and must read flavour 0, just like the flavours out of
    // range. Flavour 7 is the highest with a memory of its own.
    const struct {
        std::optional<int> flavour;
        int read, plan;
    } cases[] = {{9, 0, 104}, {8, 0, 104}, {-1, 0, 104}, {7, 7, 102}, {0, 0, 104}, {std::nullopt, 0, 104}};
    for (const auto& c : cases) {
        VrelSprite* treat = nullptr;
        if (c.flavour) treat = &Thing(int16_t(400 + (&c - cases)), {{eAdjFlavor, *c.flavour}});
        PetPlanName plan = PetPlanName(-1);
        ASSERT_TRUE(dog.GetTrickToDo(treat, 2, nullptr, &plan, nullptr, nullptr));
        EXPECT_EQ(dog.mTricks.flavour, c.read) << "flavour " << c.flavour.value_or(-99);
        EXPECT_EQ(int(plan), c.plan);
    }
}

TEST_F(TrickTest, RewardsRaiseAndDiscouragementLowersTheCurrentTrickUpToAFreshOne)
{
    TrickPet& dog = Trickster(false);
    dog.InitTrickMemory();
    // No row of the tables has parameter 999, so a trick that still equals this one was not
    // replaced.
    constexpr TrickMemoryType kMarked{102, 999, -1, -1};
    // A reward adds 30 and stops at 100, so 95 also ends there. Discouragement takes off 20, and a
    // trick that is left with nothing is replaced by a fresh one of strength 10: 21 drops to 1 and
    // keeps its trick, while 20 reaches 0 and loses it.
    const struct {
        int strength;
        bool rewarded;
        int after;
        bool replaced;
    } cases[] = {{10, true, 40, false},  {40, true, 70, false}, {70, true, 100, false}, {100, true, 100, false},
                 {95, true, 100, false}, {30, false, 10, false}, {21, false, 1, false}, {20, false, 10, true},
                 {10, false, 10, true},  {0, false, 10, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.strength << (c.rewarded ? " rewarded" : " discouraged"));
        SetSlot(dog.record, SlotIndex(3, 4, 1), {kMarked, c.strength});
        // The two neighbouring alternatives, kept to show that learning touches only the current
        // one.
        const TrickSlot before[2] = {dog.Slot(3, 4, 0), dog.Slot(3, 4, 2)};
        // LearnTrick works on the choice held in mTricks, which GetTrickToDo normally leaves
        // there. Setting it by hand aims it at the slot just written.
        dog.mTricks.flavour = 3;
        dog.mTricks.gesture = 4;
        dog.mTricks.alternative = 1;
        dog.LearnTrick(c.rewarded);
        const TrickSlot after = dog.Slot(3, 4, 1);
        EXPECT_EQ(after.strength, c.after);
        EXPECT_EQ(after.trick != kMarked, c.replaced);
        if (c.replaced) {
            EXPECT_EQ(after.trick.plan == 101 || after.trick.plan == 104, true) << "a fresh trick for gesture 4";
            EXPECT_TRUE(Traced("(picked a new trick for alt 1!)"));
        }
        EXPECT_EQ(dog.Slot(3, 4, 0).strength, before[0].strength);
        EXPECT_EQ(dog.Slot(3, 4, 2).trick, before[1].trick);
        // Otherwise the message of one replaced trick would also satisfy the check in the next
        // case.
        traced.clear();
    }
}

TEST_F(TrickTest, ATrickRewardedFromTenReachesAHundredAndStays)
{
    TrickPet& cat = Trickster(true);
    cat.InitTrickMemory();
    // Fresh strengths add up to 30, and a draw of 0 picks alternative 0, the one whose strength is
    // followed below. Each reward adds 30 to its 10 until the fourth finds it at 100.
    SeedFor([] { return rand2(0, 30) == 0; });
    ASSERT_TRUE(cat.GetTrickToDo(nullptr, 3, nullptr, nullptr, nullptr, nullptr));
    std::vector<int> strengths;
    for (int i = 0; i < 4; ++i) {
        cat.LearnTrick(true);
        strengths.push_back(cat.Slot(0, 3, 0).strength);
    }
    EXPECT_EQ(strengths, (std::vector<int>{40, 70, 100, 100}));
    EXPECT_TRUE(Traced("REWARDED alt 0 for flavor 0 gesture 3:"));
    EXPECT_TRUE(Traced("  Plan 101 param "));
}

TEST_F(TrickTest, AGestureOutsideZeroToFourChoosesNothingAndNothingIsLearned)
{
    TrickPet& dog = Trickster(false);
    dog.InitTrickMemory();
    // A valid choice comes first, so that the failed calls have something to forget. If it stayed
    // current, the LearnTrick calls below would change its slot and the block would differ.
    ASSERT_TRUE(dog.GetTrickToDo(nullptr, 1, nullptr, nullptr, nullptr, nullptr));
    // The last value is the lowest int, written as a difference because 2147483648 does not fit in
    // an int. It shows that the range is checked before the gesture is used in any index.
    for (int gesture : {5, -1, 1000, -2147483647 - 1}) {
        uint8_t before[KoviInfoPOD::kBlockBytes];
        std::memcpy(before, dog.record.block, sizeof before);
        PetPlanName plan = PetPlanName(77);
        EXPECT_FALSE(dog.GetTrickToDo(nullptr, gesture, nullptr, &plan, nullptr, nullptr)) << gesture;
        // A refused gesture leaves the output as it was, so a caller has to go by the return
        // value.
        EXPECT_EQ(int(plan), 77);
        dog.LearnTrick(true);
        dog.LearnTrick(false);
        EXPECT_EQ(std::memcmp(before, dog.record.block, sizeof before), 0) << gesture;
    }
}

TEST_F(TrickTest, ARewardRaisesTheRewardBanner)
{
    PetTricksNumberedBanner banner;
    banner.InitBannerSprite(150);
    TrickPet& dog = Trickster(false);
    dog.InitTrickMemory();
    dog.GetTrickToDo(nullptr, 2, nullptr, nullptr, nullptr, nullptr);
    // The event is static and shared by all sprites, so one left by an earlier call is cleared
    // first. The discouragement comes before the reward because it must leave the event empty.
    BannerAble::s_BEvent = Banner();
    dog.LearnTrick(false);
    EXPECT_STREQ(BannerAble::s_BEvent.source, "") << "no banner for a discouragement";
    dog.LearnTrick(true);
    EXPECT_STREQ(BannerAble::s_BEvent.source, "event14");
}

TEST_F(TrickTest, AReloadedPetKeepsItsMemoryAndABadSlotGetsAFreshTrick)
{
    TrickPet& first = Trickster(false, 230);
    first.InitTrickMemory();
    // Picks flavour 2, gesture 1, alternative 2 by hand. One reward takes it from 10 to 40, the
    // strength looked for after the reload. It is slot 35, which is not among the bad ones below.
    first.mTricks = {};
    first.mTricks.flavour = 2;
    first.mTricks.gesture = 1;
    first.mTricks.alternative = 2;
    first.LearnTrick(true);
    // Bad slots: unknown plans, the pre-wait plan and strengths outside 0..100.
    const struct {
        int index;
        TrickSlot slot;
    } bad[] = {{5, {{7, 1, -1, -1}, 50}}, {17, {{103, 1, -1, -1}, 50}}, {40, {{102, 531, -1, -1}, 101}},
               {119, {{101, 553, -1, 0}, -1}}, {60, {{-1, -1, -1, -1}, 0}}};
    // Written straight into the record after the memory was set up, so the bad values go into the
    // stream as they are. They are to be replaced when the second pet takes the record.
    for (const auto& b : bad) SetSlot(first.record, b.index, b.slot);
    std::stringstream saved;
    first.record.StreamOut(saved);

    auto reloaded = std::make_unique<KoviInfo>();
    reloaded->StreamIn(saved);
    TrickPet& second = Trickster(false, 231);
    LoadInfo entry(231, "Second");
    entry.guid.Generate();
    second.SetLoadInfo(entry);
    // The two static lists belong together: the entry names the pet, and the record goes into the
    // other list at the same place. That list only points to the record, which stays the property
    // of reloaded.
    KoviInfo::s_AdoptedPetLoadInfo.Append(entry);
    KoviInfo::s_AdoptedPetKoviInfo.Append(XTSmartPtr<KoviInfo>(reloaded.get()));
    second.LoadKoviInfo(0);
    ASSERT_EQ(second.GetKoviInfo(), reloaded.get());
    for (int i = 0; i < trickmemory::kSlots; ++i) {
        const TrickSlot was = GetSlot(first.record, i), now = GetSlot(*reloaded, i);
        bool isBad = false;
        for (const auto& b : bad) isBad = isBad || b.index == i;
        if (isBad) {
            EXPECT_TRUE(trickmemory::IsValidSlot(now)) << "slot " << i;
            EXPECT_EQ(now.strength, 10) << "slot " << i;
        } else {
            EXPECT_EQ(now.trick, was.trick) << "slot " << i;
            EXPECT_EQ(now.strength, was.strength) << "slot " << i;
        }
    }
    EXPECT_EQ(GetSlot(*reloaded, SlotIndex(2, 1, 2)).strength, 40);
    EXPECT_TRUE(Traced("5 trick slots"));
    // The lists outlast the test while reloaded is freed when it ends, so they must not keep
    // pointing to it. The second pet lives on until TearDown and for the same reason gets its own
    // record back.
    KoviInfo::s_AdoptedPetLoadInfo.Free();
    KoviInfo::s_AdoptedPetKoviInfo.Free();
    second.SetKoviInfo(&second.record);
}

TEST_F(TrickTest, ASmallRewardOrDisciplineIsIgnored95TimesIn100AndOtherwiseOnlyTeaches)
{
    TrickPet& dog = Trickster(false);
    VrelSprite& shoe = Thing(300, {});
    for (bool disciplined : {false, true}) {
        for (bool ignored : {true, false}) {
            SCOPED_TRACE(testing::Message() << (disciplined ? "discipline" : "reward") << (ignored ? " ignored" : ""));
            // A new matrix for each case, so that nothing learned in the case before shifts the
            // comparison.
            dog.record.associations = std::make_unique<AssociationMatrix>();
            XTimestamp ts;
            const int before = dog.record.associations->GetAssociation(&shoe, ts);
            dog.asked.clear();
            // The first question is whether to ignore it, so a scripted true means ignored and
            // false means that the pet learns.
            dog.chances = {ignored};
            if (disciplined)
                dog.HandleDisciplined(&shoe, cursor, true);
            else
                dog.HandleRewarded(&shoe, cursor, true, true);
            EXPECT_EQ(dog.asked.front(), 95);
            const int after = dog.record.associations->GetAssociation(&shoe, ts);
            EXPECT_EQ(after == before, ignored) << before << " -> " << after;
            if (!ignored) {
                EXPECT_EQ(after < before, disciplined);
            }
            // Even when a small one is not ignored, it raises no feeling, notes no discipline
            // frame and leaves no entry in the history. Only the association changes.
            EXPECT_EQ(dog.GetEmotionManager()->GetLiveCount(), 0);
            EXPECT_EQ(dog.mTricks.disciplineFrames[0], 0);
            EXPECT_EQ(dog.record.vetHistory->FindDiagnosticInfo(0x44495343), -1);
            dog.chances.clear();
        }
    }
}

TEST_F(TrickTest, ARewardMakesThePetCraveWhatItWasAboutFromTheUser)
{
    TrickPet& dog = Trickster(false);
    VrelSprite& treat = Thing(300, {});
    // The empty sprite stands for no sprite at all. A reward with neither a subject nor a giver
    // must not leave a feeling behind.
    dog.HandleRewarded(Get_EmptySprite(), Get_EmptySprite(), false, true);
    EXPECT_EQ(dog.GetEmotionManager()->GetLiveCount(), 0) << "nothing about nothing";
    dog.HandleRewarded(&treat, &dog, false, true);
    ASSERT_EQ(dog.GetEmotionManager()->GetLiveCount(), 1);
    const EmotionToken& crave = dog.GetEmotionManager()->GetTable()[0];
    EXPECT_EQ(crave.kind, eEmotionCrave);
    EXPECT_EQ(crave.strength, 100);
    EXPECT_EQ(crave.target1.get(), &treat);
    EXPECT_EQ(crave.target2.get(), cursor) << "a reward from the pet itself counts as the user's";
}

TEST_F(TrickTest, TheFeelingOfADisciplineFollowsSpeciesGoalFearAndChance)
{
    VrelSprite& shoe = Thing(300, {});
    VrelSprite& planFirst = Thing(301, {});
    VrelSprite& planSecond = Thing(302, {});
    VrelSprite& inMouth = Thing(303, {});
    // A fear comes with a second one of strength 99 about the plan's two targets. If the pet holds
    // something, that takes the place of the plan's first target.
    struct Feeling {
        int kind, strength;
        VrelSprite* towards;
        VrelSprite* from;
    };
    // With goal 5, a first answer of false leads to fear, and the second then sets its strength,
    // 100 or 97. On true a cat is angry at once, while a dog is asked again: true is shame, false
    // is anger. With insanity 30 the dog fears although the first answer was true. Under goal 61 a
    // single answer is used up, and the dog is ashamed while the cat feels nothing.
    const struct {
        const char* what;
        bool cat;
        int goal;
        int insanity;
        bool holding;
        std::deque<bool> chances;
        std::vector<Feeling> feelings;
        bool goesOn;
    } cases[] = {
        {"a dog that fears", false, 5, 0, false, {false, true},
         {{eEmotionFear, 100, &shoe, cursor}, {eEmotionFear, 99, &planFirst, &planSecond}}, true},
        {"a dog that fears less", false, 5, 0, true, {false, false},
         {{eEmotionFear, 97, &shoe, cursor}, {eEmotionFear, 99, &inMouth, &planSecond}}, true},
        {"an insane dog fears", false, 5, 30, false, {true, true},
         {{eEmotionFear, 100, &shoe, cursor}, {eEmotionFear, 99, &planFirst, &planSecond}}, true},
        {"a dog ashamed", false, 5, 0, false, {true, true}, {{eEmotionShame, 100, &planFirst, &planSecond}}, true},
        {"an angry dog", false, 5, 0, false, {true, false}, {{eEmotionAnger, 100, &shoe, cursor}}, true},
        {"an angry cat", true, 5, 0, false, {true}, {{eEmotionAnger, 100, &shoe, cursor}}, true},
        {"a cat that fears", true, 5, 0, false, {false, true},
         {{eEmotionFear, 100, &shoe, cursor}, {eEmotionFear, 99, &planFirst, &planSecond}}, true},
        {"a naughty dog is ashamed", false, 61, 0, false, {true}, {{eEmotionShame, 100, &planFirst, &planSecond}},
         true},
        {"a naughty cat feels nothing", true, 61, 0, false, {true}, {}, false},
    };
    int16_t id = 240;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TrickPet& pet = Trickster(c.cat, id++);
        pet.traits[3] = 0;
        pet.traits[13] = c.insanity;
        pet.held = c.holding ? &inMouth : nullptr;
        GoalManager& goals = *pet.GetGoalManager();
        *goals.GetActiveGoalToken() = GoalToken(c.goal, 50, &shoe, nullptr, -1, -1, -1);
        // Set after the token was assigned, because the assignment replaces the plan along with
        // the rest.
        goals.GetActiveGoalToken()->plan.target1 = &planFirst;
        goals.GetActiveGoalToken()->plan.target2 = &planSecond;
        pet.chances = c.chances;
        // The pet itself is named as the one who disciplines, yet the feelings expected above name
        // the cursor: that counts as coming from the user.
        pet.HandleDisciplined(&shoe, &pet, false);
        EXPECT_TRUE(pet.chances.empty()) << "every scripted draw was asked";
        std::vector<std::tuple<int, int, VrelSprite*, VrelSprite*>> felt, expected;
        // Entries without a kind are passed over. The rest are compared in table order, so the
        // stronger fear must come before the one of 99.
        for (const EmotionToken& e : pet.GetEmotionManager()->GetTable())
            if (e.kind > 0) felt.emplace_back(e.kind, e.strength, e.target1.get(), e.target2.get());
        for (const Feeling& f : c.feelings) expected.emplace_back(f.kind, f.strength, f.towards, f.from);
        EXPECT_EQ(felt, expected);
        // A frame is noted only if the handling goes on after the feeling. The naughty cat stops
        // before that, but its discipline is still put on record.
        EXPECT_EQ(pet.mTricks.disciplineFrames[0] != 0, c.goesOn);
        EXPECT_NE(pet.record.vetHistory->FindDiagnosticInfo(0x44495343), -1) << "the discipline is on record";
    }
}

TEST_F(TrickTest, OftenDisciplinedPetsAreOverDisciplinedAndCountBursts)
{
    // Six disciplines 100 frames apart span 500 frames and are too many; at 120 apart they span
    // 600 and are not. Ten at 390 apart span 3510 and make a burst, while at 400 apart they span
    // 3600 and do not. Each further ten close together add a burst, and the third sets the time.
    const struct {
        int count, gap;
        bool overDisciplined;
        int bursts;
        bool burstTimed;
    } cases[] = {
        {5, 10, false, 0, false},   {6, 100, true, 0, false},  {6, 120, false, 0, false},
        {10, 390, false, 1, false}, {10, 400, false, 0, false}, {20, 10, true, 2, false},
        {30, 10, true, 3, true},
    };
    int16_t id = 260;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " disciplines " << c.gap << " frames apart");
        TrickPet& dog = Trickster(false, id++);
        dog.record.header[3] = 0;
        // The case before has moved the count on, so each starts again from the same frame.
        Get_ShlGlobals()->mFrameCount = 1000;
        for (int i = 0; i < c.count; ++i) {
            dog.HandleDisciplined(Get_EmptySprite(), cursor, false);
            Get_ShlGlobals()->mFrameCount += uint32_t(c.gap);
        }
        EXPECT_EQ(dog.Perception().overDisciplined, c.overDisciplined);
        EXPECT_EQ(dog.mTricks.disciplineBursts, c.bursts);
        // Only the frame count moves in the loop, not the clock, so the time of the burst is still
        // the present one.
        EXPECT_EQ(dog.record.times[4], c.burstTimed ? int32_t(clock.Seconds()) : 0);
        // When the count is a multiple of ten, the last discipline is the one that completed a
        // burst, and nothing was noted after the history was cleared.
        if (c.bursts > 0 && c.count % 10 == 0) {
            EXPECT_EQ(dog.mTricks.disciplineFrames[0], 0) << "history cleared";
        }
    }
}

TEST_F(TrickTest, AUsersDisciplineAddsNeglectUnlessABurstWasLessThanADayAgo)
{
    const int64_t now = clock.Seconds();
    // A burstAgo of -1 leaves the time of the last burst unset. A burst exactly 86400 seconds old
    // no longer protects the pet, while one of 3600 seconds does.
    const struct {
        const char* what;
        bool byUser, dependent, hasYoung;
        int64_t burstAgo;
        int neglect, after;
        bool attentionCleared;
    } cases[] = {
        {"by the user", true, false, false, -1, 20, 27, false},
        {"up to the threshold", true, false, false, -1, 23, 30, true},
        {"by another sprite", false, false, false, -1, 20, 20, false},
        {"a dependent", true, true, false, -1, 20, 20, false},
        {"a parent", true, false, true, -1, 20, 20, false},
        {"a burst an hour ago", true, false, false, 3600, 20, 20, false},
        {"a burst a day ago", true, false, false, 86400, 20, 27, false},
    };
    int16_t id = 280;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TrickPet& dog = Trickster(false, id++);
        VrelSprite& other = Thing(int16_t(id + 100), {});
        // The amount added by one discipline, so neglect of 20 becomes 27. The next line sets the
        // threshold, which 23 + 7 = 30 just reaches; reaching it is enough to clear the time
        // below.
        dog.record.header[3] = 7;
        dog.record.header[5] = 30;
        // Starts at a value other than 0, so that clearing it can be seen.
        dog.record.times[5] = int32_t(now - 50);
        if (c.burstAgo >= 0) dog.record.times[4] = int32_t(now - c.burstAgo);
        dog.record.isDependent = c.dependent;
        if (c.hasYoung) dog.SetDependentID(5);
        dog.record.biorhythms[eBioNeglect].SetVal(c.neglect);
        dog.HandleDisciplined(Get_EmptySprite(), c.byUser ? static_cast<VrelSprite*>(cursor) : &other, false);
        EXPECT_EQ(dog.record.biorhythms[eBioNeglect].GetVal(), c.after);
        EXPECT_EQ(dog.record.times[5], c.attentionCleared ? 0 : int32_t(now - 50));
    }
}

TEST_F(TrickTest, ReinforcementTeachesKeptGoalsAndWhatThePetHolds)
{
    TrickPet& dog = Trickster(false);
    // Sprites of one class share their associations: the shoe has a class of its own, the bone is a pet.
    VrelSprite& shoe = MakeSprite<Shoe>("Shoe", 300, XRect(90, 90, 110, 110));
    area->AddVrel(shoe, -1);
    TrickPet& bone = Trickster(false, 211);
    bone.GetLoadInfo().guid.Generate();
    // Goal 5 becomes one whose runs are not kept aside.
    constexpr int unkept = 5;
    // The caller owns the goal that ReplaceGoal hands back, hence the delete. The false marks the
    // new goal as one that is not kept.
    delete SBehaviorRegistry::ReplaceGoal(Goal(9999, "unkept", false, kDefaultOwnerTag), unkept);
    // The shoe is the goal's target and the bone is what the pet holds. The shoe is taught unless
    // the goal is one that is not kept. The bone is taught whenever it is held, except when the
    // plan is already about it.
    const struct {
        const char* what;
        int goal;
        bool holding, holdingIsPlanTarget, small;
        bool shoeTaught, boneTaught;
        const char* trace;
    } cases[] = {
        {"no goal, nothing held", -1, false, false, false, true, false, nullptr},
        {"no goal, a bone held", -1, true, false, false, true, true, "Pet : DISCIPLINE "},
        {"the bone is what the plan is about", -1, true, true, false, true, false, nullptr},
        {"a small one", -1, true, false, true, true, true, "(small)"},
        {"a goal not kept", unkept, true, false, false, false, true, "DISCIPLINE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dog.record.associations = std::make_unique<AssociationMatrix>();
        dog.held = c.holding ? &bone : nullptr;
        GoalToken token(c.goal, 50, &shoe, nullptr, -1, -1, -1);
        if (c.holdingIsPlanTarget) token.plan.target1 = &bone;
        traced.clear();
        dog.LearnByReinforcement(token, false, c.small, true);
        XTimestamp ts;
        // Each case starts with a new matrix, so a value below 0 can only come from this one
        // discipline.
        EXPECT_EQ(dog.record.associations->GetAssociation(&shoe, ts) < 0, c.shoeTaught);
        EXPECT_EQ(dog.record.associations->GetAssociation(&bone, ts) < 0, c.boneTaught);
        if (c.trace) {
            EXPECT_TRUE(Traced(c.trace)) << c.trace;
        }
        // The trace belongs to what is held: even where the shoe was taught, no such line may
        // appear without the bone.
        if (!c.boneTaught) {
            EXPECT_FALSE(Traced("DISCIPLINE"));
        }
    }
}

TEST_F(TrickTest, ADisciplineJustAfterAnInterruptionTeachesTheGoalThatWasInterrupted)
{
    TrickPet& dog = Trickster(false);
    VrelSprite& shoe = MakeSprite<Shoe>("Shoe", 300, XRect(90, 90, 110, 110));
    area->AddVrel(shoe, -1);
    // Both goals are registered as kept, and with numbers of their own, 9005 and 9006, by which
    // the associations are looked up below.
    delete SBehaviorRegistry::ReplaceGoal(Goal(9005, "chewing", true, kDefaultOwnerTag), 5);
    delete SBehaviorRegistry::ReplaceGoal(Goal(9006, "watching", true, kDefaultOwnerTag), 6);
    GoalManager& goals = *dog.GetGoalManager();
    const SpriteIdentifier shoeId = SpriteIdentifier::Of(&shoe);
    for (int later : {0, 5, 6}) {
        SCOPED_TRACE(testing::Message() << later << " s after the interruption");
        dog.record.associations = std::make_unique<AssociationMatrix>();
        goals.DeleteAllGoalsBeyondIndex(-1, true);
        *goals.GetActiveGoalToken() = GoalToken(5, 50, &shoe, nullptr, -1, -1, -1);
        goals.GetActiveGoalToken()->status = eGoalRunning;
        // Strength 90 against the running goal's 50 makes the new goal take over and the old one
        // become the saved goal. The two assertions make sure of this before any time passes.
        goals.AddGoal(GoalToken(6, 90, &shoe, nullptr, -1, -1, -1));
        ASSERT_EQ(goals.GetActiveGoalToken()->kind, 6);
        ASSERT_EQ(goals.GetSavedGoal().kind, 5);
        clock.Advance(uint64_t(later) * 1000);
        // The discipline is a small one, so its first question is whether to ignore it; false lets
        // it through.
        dog.chances = {false};
        dog.HandleDisciplined(&shoe, cursor, true);
        XTimestamp ts;
        const int interrupted = dog.record.associations->GetGoalAssociation(9005, &shoeId, ts);
        const int running = dog.record.associations->GetGoalAssociation(9006, &shoeId, ts);
        // Five seconds still count as just after: at 0 and 5 the interrupted goal is taught, at 6
        // the running one. The lesson goes to one of the two and never to both.
        EXPECT_EQ(interrupted < 0, later <= 5);
        EXPECT_EQ(running < 0, later > 5);
    }
}

} // namespace
} // namespace perceptiontest
