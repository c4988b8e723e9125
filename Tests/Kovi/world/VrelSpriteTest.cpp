/*
 * Exercises sprites through their public calls, from default values and load records to sounds,
 * containers and holding. Several cases rely on shared state, namely the registry g_Oberon, the
 * list of adopted pets, the global random generator and the static cursor and grab pointers, so
 * the set-up order inside a test matters. Sounds are observed through a sink that appends each
 * index to g_played, which has to be cleared before a test counts. Some effects are settled by a
 * run call such as RunClicks or RunAlways.
 */
#include "Kovi/pet/PetSprite.h"
#include "Kovi/world/ReservedSessionIDs.h"
#include "Kovi/world/StochasticsManager.h"
#include "WorldFixture.h"

#include <utility>
#include "Support/TestBreed.h"

namespace worldtest {
namespace {

class VrelSpriteTest : public WorldTest {};

TEST_F(VrelSpriteTest, ConstructionGivesEveryMemberItsDefault)
{
    VrelSprite s;
    for (int i = 0; i < eAdjCount; ++i) {
        const int expected = i == eAdjDensity ? 50 : i == eAdjThickness ? 0 : -1;
        EXPECT_EQ(s.GetAdjValue(EAdj(i)), expected) << g_AdjectiveNames[i];
    }
    EXPECT_FALSE(s.GetBaskable() || s.GetCaseable() || s.GetHoleable() || s.GetPCanable() || s.GetPresable() ||
                 s.GetSBoxable() || s.GetTBoxable());
    EXPECT_TRUE(s.GetClipable() && s.GetGrabable() && s.GetPhotable() && s.GetPhysical() && s.GetSaveable());
    EXPECT_TRUE(s.GetFrameFlag());
    EXPECT_EQ(s.GetGrabCurs(), 4);
    EXPECT_EQ(s.GetClassID(), 65535);
    EXPECT_EQ(s.GetSessionID(), -1);
    EXPECT_EQ(s.GetCleanUpOrder(), 1);
    EXPECT_EQ(s.GetDepthFix(), -1);
    EXPECT_EQ(s.GetHoldMagic(), XPoint(128, 90));
    EXPECT_EQ(s.GetInHostName(), nullptr);
    EXPECT_STREQ(g_AdjectiveNames[eAdjMouselike], "Mouselike");
    // The name table runs on past the adjectives that have values, so an index above eAdjCount can
    // still be valid for a name, though the loop above stops at eAdjCount.
    EXPECT_STREQ(g_AdjectiveNames[eAdjCount + 7], "HomeRun");
}

LoadInfo VrelSpriteRecord(int16_t id, const char* name, int32_t loadType)
{
    LoadInfo info;
    info.id = id;
    std::strcpy(info.name, name);
    std::strcpy(info.BName, "Toy Box");
    std::strcpy(info.DName, "\\Resource\\Toyz\\Toy Box.toy");
    info.loadType = ELoadType(loadType);
    info.stamp = 77;
    info.guid.bytes[0] = 0x5A;
    return info;
}

TEST_F(VrelSpriteTest, SetLoadInfoTakesNamesOnlyFromRecordsOfSpritesBuiltDirectly)
{
    struct Case {
        bool viaDownload;
        bool pet;
        bool takesNames;
        bool takesItemName;
    };
    // The id and guid are taken in all four cases. Module name, load type and stamp are taken only
    // if no download came first; the item name is taken then too, and by a pet even after a
    // download.
    const Case cases[] = {
        {false, false, true, true},
        {true, false, false, false},
        {false, true, true, true},
        {true, true, false, true}, // a pet always takes its name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "download " << c.viaDownload << " pet " << c.pet);
        std::unique_ptr<VrelSprite> sprite = c.pet ? std::unique_ptr<VrelSprite>(new TestBreed<>) : std::make_unique<VrelSprite>();
        if (c.viaDownload) {
            LoadInfo own = VrelSpriteRecord(3101, "Original", 2);
            std::strcpy(own.BName, "Own Module");
            own.stamp = 5;
            sprite->DoInitDownload(own, nullptr);
            EXPECT_EQ(sprite->GetClassID(), 3101);
            EXPECT_EQ(sprite->GetSessionID(), -1);
        }
        const LoadInfo given = VrelSpriteRecord(250, "Given", 3);
        const LoadInfo& copy = sprite->SetLoadInfo(given);
        EXPECT_EQ(&copy, &sprite->GetLoadInfo());
        EXPECT_EQ(copy.id, 250);
        EXPECT_EQ(copy.guid, given.guid);
        EXPECT_EQ(std::string(copy.name), c.takesItemName ? "Given" : "Original");
        EXPECT_EQ(std::string(copy.BName), c.takesNames ? "Toy Box" : "Own Module");
        EXPECT_EQ(copy.loadType, c.takesNames ? kLoadTypeFilmstrip : kLoadTypeToy);
        EXPECT_EQ(copy.stamp, c.takesNames ? 77 : 5);
    }
}

TEST_F(VrelSpriteTest, InitVrelSpriteMakesTheTypeAnAdjective)
{
    VrelSprite s;
    s.InitVrelSprite(VrelSpriteRecord(400, "Ball", 2), 7);
    EXPECT_EQ(s.GetAdjValue(eAdjType), 7);
    EXPECT_EQ(s.GetSessionID(), 400);
}

TEST_F(VrelSpriteTest, TheSecondOfTwoEqualSessionIDsTakesTheLowestFreeOneAbove)
{
    VrelSprite& first = MakeSprite("Ball", 150);
    VrelSprite& taken = MakeSprite("Bone", 151);
    VrelSprite& second = MakeSprite("Ball", 150);
    g_Oberon.AddVrel(first);
    g_Oberon.AddVrel(taken);
    g_Oberon.AddVrel(second);
    LoadInfo adopted;
    adopted.id = 152;
    KoviInfo::s_AdoptedPetLoadInfo.Append(adopted);

    // 151 belongs to Bone and 152 to the adopted pet, so 153 is the first free number above 150.
    // This sprite is asked first and still has to move: the order of registration decides, not the
    // order of the calls.
    EXPECT_EQ(second.FixSessionID(), 153);
    EXPECT_EQ(first.FixSessionID(), 150);
    EXPECT_EQ(taken.FixSessionID(), 151);
}

// A scene loading its saved items holds their identifiers back from the parts earlier items build, for as long as
// the load lasts; nested holds give back only their own.
TEST_F(VrelSpriteTest, HeldBackIdentifiersAreNotHandedOutUntilTheHoldEnds)
{
    const int16_t free = GetNewSessionID(5000);
    {
        const ReservedSessionIDs load({free});
        EXPECT_GT(GetNewSessionID(free), free);
        {
            // With free at 5000, the outer hold blocks 5000 and this one 5001, so the answer is at
            // least 5002. The end of this scope gives back only 5001, and the check after it shows
            // that 5000 is still held.
            const ReservedSessionIDs inner({int16_t(free + 1)});
            EXPECT_GT(GetNewSessionID(free), free + 1);
        }
        EXPECT_NE(GetNewSessionID(free), free);
    }
    EXPECT_EQ(GetNewSessionID(free), free);
}

TEST_F(VrelSpriteTest, IdentifiersBelowOneHundredAreNeverKept)
{
    struct Case {
        int16_t id;
        int16_t adopted;
        int16_t expected;
    };
    // An adopted value of -1 means no adopted pet. For {0, 100, 101} the lowest allowed number,
    // 100, is taken, so 101 is given; for {99, 101, 100} the taken number lies above and does not
    // matter.
    const Case cases[] = {{99, -1, 100}, {-1, -1, 100}, {0, 100, 101}, {99, 101, 100}, {100, -1, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Drops the pet adopted by the previous case, which would otherwise still block its
        // number.
        KoviInfo::s_AdoptedPetLoadInfo.Free();
        if (c.adopted != -1) KoviInfo::s_AdoptedPetLoadInfo.Append().id = c.adopted;
        VrelSprite s;
        s.SetSessionID(c.id);
        EXPECT_EQ(s.FixSessionID(), c.expected);
    }
}

TEST_F(VrelSpriteTest, APetLoadedInTheScreenSaverGetsAnIdentifierFromFourThousand)
{
    Get_ShlGlobals()->mScreenSaverRunning = true;
    TestBreed<> pet;
    VrelSprite toy;
    pet.SetLoadInfo(VrelSpriteRecord(120, "Rex", 1));
    toy.SetLoadInfo(VrelSpriteRecord(120, "Ball", 2));
    EXPECT_GE(pet.GetSessionID(), 4000);
    EXPECT_EQ(toy.GetSessionID(), 120);
}

// What the foley table says, written out row by row: {base, count} for the flavour columns 8; 10, 17, 19, 21;
// 11, 12, 23; 13; any other.
std::pair<int, int> ExpectedFoley(int sound, int flavour)
{
    // The row is the sound, 0 to 4, and the last column serves the flavours not named in the
    // comment above. A pair {42, 3} stands for the entries 42, 43 and 44.
    static const int rows[5][5][2] = {
        {{42, 3}, {35, 4}, {45, 3}, {39, 3}, {26, 2}}, {{29, 3}, {16, 7}, {32, 3}, {23, 3}, {26, 2}},
        {{10, 6}, {0, 5}, {10, 6}, {5, 5}, {26, 2}},   {{50, 8}, {48, 2}, {58, 4}, {50, 2}, {48, 2}},
        {{29, 3}, {16, 7}, {32, 3}, {23, 3}, {26, 2}}};
    int column = 4;
    if (flavour == 8) column = 0;
    if (flavour == 10 || flavour == 17 || flavour == 19 || flavour == 21) column = 1;
    if (flavour == 11 || flavour == 12 || flavour == 23) column = 2;
    if (flavour == 13) column = 3;
    if (sound <= 4) return {rows[sound][column][0], rows[sound][column][1]};
    // Sounds above 4 are heard only in the last column; the base of -1 tells the caller to expect
    // silence.
    if (column != 4) return {-1, 0};
    switch (sound) {
    case 15: return {62, 1};
    case 16: return {63, 1};
    case 17: return {65, 4};
    case 18: return {64, 1};
    case 19: return {69, 1};
    case 20: return {70, 1};
    case 21: return {71, 1};
    default: return {-1, 0};
    }
}

std::vector<int> g_played;

TEST_F(VrelSpriteTest, EverySoundAndFlavourPlaysTheEntryOfTheFoleyTable)
{
    VrelSprite::SetFoleySink([](const VrelSprite&, int index) { g_played.push_back(index); });
    VrelSprite s;
    for (int sound = 0; sound <= 23; ++sound)
        for (int flavour = 0; flavour <= 25; ++flavour) {
            SCOPED_TRACE(testing::Message() << "sound " << sound << " flavour " << flavour);
            const uint32_t seed = uint32_t(sound * 100 + flavour);
            // A second generator with the same seed yields the number the sprite is about to draw,
            // so the random pick can be predicted exactly.
            platform::Random mirror(seed);
            platform::GlobalRandom().Seed(seed);
            g_played.clear();
            s.PlayFoleySound(sound, flavour);
            const auto [base, count] = ExpectedFoley(sound, flavour);
            if (base < 0) {
                EXPECT_TRUE(g_played.empty());
                continue;
            }
            // The drawn number matters only if there is more than one entry. With {65, 4} and a
            // drawn 22, 22 >> 2 is 5 and 5 % 4 is 1, giving entry 66.
            const int expected = count > 1 ? base + (mirror.Next() >> 2) % count : base;
            ASSERT_EQ(g_played.size(), 1u);
            EXPECT_EQ(g_played[0], expected);
        }
    // Flavour -1 is the sprite's own.
    s.SetAdjValue(eAdjFlavor, 8);
    g_played.clear();
    // With its own flavour 8 the sprite stays silent, since sound 15 exists only in the last
    // column; flavour 9 falls there and plays 62.
    s.PlayFoleySound(15, -1);
    s.PlayFoleySound(15, 9);
    EXPECT_EQ(g_played, std::vector<int>({62}));
}

TEST_F(VrelSpriteTest, LettingGoPlaysTheGroundUnderTheSpriteFirst)
{
    VrelSprite::SetFoleySink([](const VrelSprite&, int index) { g_played.push_back(index); });
    TestArea& area = MakeArea("Lawn", true);
    VrelSprite s;
    // Each pair is a ground kind and the first of its seven entries, so kind 0 plays one of 79 to
    // 85 and kinds 1 and 2 share 72 to 78. -1 marks a kind without a sound, where only the
    // sprite's own entry is left.
    const std::pair<int, int> grounds[] = {{0, 79}, {1, 72}, {2, 72}, {3, -1}};
    for (auto [surface, base] : grounds) {
        area.surface = surface;
        g_played.clear();
        s.PlayFoleySound(1, 14);
        if (base < 0) {
            ASSERT_EQ(g_played.size(), 1u);
            continue;
        }
        ASSERT_EQ(g_played.size(), 2u) << surface;
        EXPECT_GE(g_played[0], base);
        EXPECT_LT(g_played[0], base + 7);
        EXPECT_TRUE(g_played[1] == 26 || g_played[1] == 27);
    }
}

TEST_F(VrelSpriteTest, ChancesOfNoneAndAllAndNamedChancesKeepTheirFirstValue)
{
    VrelSprite s;
    StochasticsManager chances;
    for (int i = 0; i < 200; ++i) {
        EXPECT_FALSE(s.percentChance(0));
        EXPECT_TRUE(s.percentChance(100));
    }
    s.SetStochastics(&chances);
    EXPECT_TRUE(s.percentChance(100, "Jump"));
    for (int i = 0; i < 50; ++i) EXPECT_TRUE(s.percentChance(0, "Jump"));
    EXPECT_EQ(chances.GetLabelValue("Jump"), 100);
    // chances is destroyed before s, as it was declared later, so the sprite lets go of the
    // pointer first.
    s.SetStochastics(nullptr);
}

TEST_F(VrelSpriteTest, TheGrabHistoryKeepsTheEightNewestRectanglesNewestFirst)
{
    VrelSprite s;
    for (int i = 0; i < 12; ++i) {
        s.SetDrawRect(XRect(i, 0, i + 10, 10));
        // Both flags are set to the opposite of what RunAlways leaves behind, so the checks after
        // the loop show that it resets them.
        s.SetBounced(true);
        s.SetFrameFlag(false);
        s.RunAlways();
        ASSERT_LE(s.GetGrabHistory().size(), 8u);
        EXPECT_EQ(s.GetGrabHistory().front().left, i);
    }
    EXPECT_EQ(s.GetGrabHistory().back().left, 4);
    EXPECT_FALSE(s.GetBounced());
    EXPECT_TRUE(s.GetFrameFlag());
}

TEST_F(VrelSpriteTest, ARegisteredSpriteMarkedForDeletionGoesToTheCribFirst)
{
    TestArea& crib = MakeArea("Crib");
    TestArea& lawn = MakeArea("Lawn", true);
    VrelSprite& registered = MakeSprite("Ball", 200);
    VrelSprite& loose = MakeSprite("Bone", 201);
    // Only this sprite enters the registry, and that decides which of the two is moved to the
    // crib.
    g_Oberon.AddVrel(registered);
    lawn.AddVrel(registered, -1);
    lawn.AddVrel(loose, -1);

    registered.SetShouldIBeDeleted(true);
    loose.SetShouldIBeDeleted(true);
    EXPECT_EQ(registered.GetInHost(), &crib);
    EXPECT_STREQ(registered.GetInHostName(), "Crib");
    EXPECT_EQ(loose.GetInHost(), &lawn);
    EXPECT_TRUE(registered.GetShouldIBeDeleted() && loose.GetShouldIBeDeleted());
}

TEST_F(VrelSpriteTest, DirtInsideAContainerIsMarkedOnTheContainer)
{
    TestArea& lawn = MakeArea("Lawn", true);
    VrelSprite& box = MakeSprite("Box", 300, XRect(0, 0, 100, 100));
    VrelSprite& ball = MakeSprite("Ball", 301, XRect(10, 10, 20, 20));
    box.InitHost(eOpenAll, false, 0);
    lawn.AddVrel(box, -1);
    box.SetClean();
    box.AddVrel(ball, -1);
    ball.SetClean();
    // Adding the ball may have marked either sprite, so both are cleaned once more and the counts
    // below come from SetDirty alone.
    box.SetClean();

    ball.SetDirty(XRect(1, 2, 3, 4), false);
    EXPECT_EQ(ball.GetDirtyRegion().GetCount(), 0);
    ASSERT_EQ(box.GetDirtyRegion().GetCount(), 1);
    EXPECT_EQ(box.GetDirtyRegion().GetRect(0), XRect(1, 2, 3, 4));
    EXPECT_FALSE(box.GetRedraw());

    ball.SetDrawRect(XRect(30, 30, 40, 40));
    EXPECT_TRUE(box.GetRedraw());
    EXPECT_TRUE(ball.GetIsInside(box));
    EXPECT_FALSE(box.GetIsInside(ball));
}

TEST_F(VrelSpriteTest, TheHandHoldsASpriteDeepAndLetsItBackAtItsDepth)
{
    VrelSprite& hand = MakeSprite("Cursor", 100);
    VrelSprite& ball = MakeSprite("Ball", 101);
    VrelSprite::s_CursorSprite = &hand;
    ball.SetDepth(12);
    ball.SetGrabbing(&hand, nullptr);
    // The held depth replaces 12 only for the time of the grab; the old depth has to be
    // remembered, as the release brings it back.
    EXPECT_EQ(ball.GetDepth(), 10000);
    EXPECT_EQ(VrelSprite::s_UserGrab.get(), &ball);
    EXPECT_TRUE(ball.GetHeldMarker());
    EXPECT_TRUE(ball.GetGrabbed());
    // GetGrabbed reports the start of a grab and is cleared by this run, while the hold itself
    // lasts until the release below.
    ball.RunClicks();
    EXPECT_FALSE(ball.GetGrabbed());
    ball.SetGrabbing(nullptr, nullptr);
    EXPECT_EQ(ball.GetDepth(), 12);
    EXPECT_EQ(VrelSprite::s_UserGrab.get(), nullptr);
    EXPECT_TRUE(ball.GetDropped());
}

TEST_F(VrelSpriteTest, ASpriteUsedWithoutArtIsHandedToItsUserAndSoundsOnce)
{
    VrelSprite::SetFoleySink([](const VrelSprite&, int index) { g_played.push_back(index); });
    VrelSprite& pet = MakeSprite("Rex", 100);
    VrelSprite& toy = MakeSprite("Ball", 101);
    g_played.clear();
    toy.SetUsed(&pet);
    EXPECT_EQ(g_played.size(), 1u);
    toy.RunClicks();
    EXPECT_EQ(toy.GetPreviousGrabber(), &pet);
    toy.SetSpeed(40);
    g_played.clear();
    // Used again by the same sprite, now at speed 40, the toy makes no sound.
    toy.SetUsed(&pet);
    EXPECT_TRUE(g_played.empty());
}

} // namespace
} // namespace worldtest
