/*
 * Tests the caption strip from its text tables to its pixels. A table is split into captions, the
 * cycling ones are gathered in the static s_BCycle, and RunAlways picks one that may show, counts
 * it down and steps its appearance, which decides whether Draw paints it. An event caption waits
 * in the single static slot s_BEvent until the current caption has been up long enough. RunUpdate
 * places the strip within the play area, so the tests that place or draw it call that first. Since
 * the lists and the path roots are shared state, the fixture resets them around each test.
 */
#include "Kovi/world/BannerSprite.h"

#include "Engine/draw/XDrawPort.h"
#include "Engine/files/LoadedModule.h"
#include "Engine/files/XLibraryList.h"
#include "Kovi/world/DownloadArea.h"
#include "Kovi/world/DownloadInfo.h"
#include "Platform/FontRenderer.h"
#include "Platform/PathResolver.h"
#include "Platform/Trace.h"
#include "Support/RenderTestSupport.h"
#include "Support/TestBreed.h"
#include "WorldFixture.h"

#include <cctype>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace worldtest {
namespace {

// String 1234 and the numbers 100 to 199 have texts; 777 is missing.
const char* Strings(int number, std::string& scratch)
{
    if (number == 1234) return "Catch the ball!";
    // The text lives in the caller's scratch string, so the returned pointer is good only until
    // scratch changes.
    if (number >= 100 && number < 200) return (scratch = "caption " + std::to_string(number)).c_str();
    return nullptr;
}

// One table line: string number, source, kind, flag, species, place, values 4 to 10, chance, duration, value 13.
std::string BannerSpriteLine(int number, const std::string& source, int kind, int flag, int species, int place, int chance,
                 int duration)
{
    // Makes sixteen columns: the string number, the source and fourteen numbers. The fixed fillers
    // 4 to 10 and 13 equal their own positions among those fourteen, counted from 0, so a reader
    // that is off by one column gives a wrong value.
    std::string line = std::to_string(number) + "\t" + source;
    for (int v : {kind, flag, species, place, 4, 5, 6, 7, 8, 9, 10, chance, duration, 13}) {
        line += '\t';
        line += std::to_string(v);
    }
    return line;
}

// Builds a caption directly, without the table reader. The defaults are a plain caption of 100
// frames with no flag condition.
Banner Caption(int kind, int species, int place, int duration = 100, int flag = 0)
{
    Banner b;
    std::snprintf(b.text, sizeof b.text, "caption");
    b.kind = kind;
    b.flagCondition = flag;
    b.speciesCondition = species;
    b.placeCondition = place;
    b.chance = 1;
    b.duration = duration;
    return b;
}

class BannerSpriteTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        platform::PathResolver& resolver = platform::ThePathResolver();
        // The resolver is shared by the whole process, so its roots are kept for TearDown. With
        // the roots in the temporary folder, a test finds only the tables it writes itself.
        m_savedContent = resolver.ContentRoot();
        m_savedUser = resolver.UserRoot();
        resolver.SetRoots(m_temp / "content", m_temp / "user");
        // Captions loaded by an earlier test would otherwise join the cycle and change what gets
        // chosen.
        BannerSprite::s_BCycle.Free();
        BannerSprite::s_BCycleSources.clear();
    }
    void TearDown() override
    {
        BannerSprite::s_BCycle.Free();
        BannerSprite::s_BCycleSources.clear();
        BannerAble::s_BEvent = Banner();
        // One test installs a sink that refers to its own local vector. It is taken off here,
        // before the base tear-down could trace a line into it.
        platform::SetTraceSink({});
        WorldTest::TearDown();
        platform::ThePathResolver().SetRoots(m_savedContent, m_savedUser);
    }

    // Setting up the sprite reads the event table, so a test that needs one must write the file
    // before it calls this.
    BannerSprite& MakeBanner()
    {
        BannerSprite& banner = MakeSprite<BannerSprite>("Banner");
        banner.InitBannerSprite(1000);
        return banner;
    }

    std::filesystem::path m_savedContent, m_savedUser;
};

TEST_F(BannerSpriteTest, ATableLineBecomesACaptionWithItsStringAndEveryNumber)
{
    tlvector<Banner> list;
    // The second line has different numbers from the first, so mixed-up lines would show. The
    // blank line between them yields no caption.
    const std::string text = BannerSpriteLine(1234, "Hint", 0, 0, 0, 0, 1, 100) + "\r\n\r\n" + BannerSpriteLine(150, "Other", 1, 2, 1, 2, 3, 40);
    BannerSprite::AddBannerDataToBArray(text, list, Strings);
    ASSERT_EQ(list.GetCount(), 2);
    const Banner& b = list[0];
    EXPECT_STREQ(b.text, "Catch the ball!");
    EXPECT_STREQ(b.source, "Hint");
    EXPECT_EQ(b.kind, 0);
    EXPECT_EQ(b.flagCondition, 0);
    EXPECT_EQ(b.speciesCondition, 0);
    EXPECT_EQ(b.placeCondition, 0);
    // The seven middle columns keep their order, with 4 in the first place and 10 in the last.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(b.values[i], 4 + i);
    EXPECT_EQ(b.chance, 1);
    EXPECT_EQ(b.duration, 100);
    EXPECT_EQ(b.value13, 13);
    EXPECT_STREQ(list[1].text, "caption 150");
    EXPECT_EQ(list[1].speciesCondition, 1);
    EXPECT_EQ(list[1].duration, 40);
}

// A line counts only if it has at least sixteen columns, readable numbers, a source and a chance
// of 1 or more. Columns beyond the sixteenth are ignored.
TEST_F(BannerSpriteTest, BadLinesAreSkippedAndTheRestOfTheTableStillLoads)
{
    const std::string good = BannerSpriteLine(100, "Good", 0, 0, 0, 0, 1, 10);
    // Cutting at the last tab drops the sixteenth column and leaves fifteen.
    std::string shortLine = good.substr(0, good.rfind('\t'));
    std::string extraTab = good + "\tmore";
    // The word case finds its place in the good line: the first tab-0-tab is at 8, so character 9,
    // the kind, becomes x. That works because the two sources, Good and Word, are equally long.
    // The big number is 13 with ten zeros behind it, far above the 32-bit limit of about 2.1
    // thousand million.
    const struct {
        const char* what;
        std::string line;
        bool kept;
    } cases[] = {
        {"whole", good, true},
        {"fifteen columns", shortLine, false},
        {"chance 0", BannerSpriteLine(100, "Zero", 0, 0, 0, 0, 0, 10), false},
        {"chance below 0", BannerSpriteLine(100, "Neg", 0, 0, 0, 0, -3, 10), false},
        {"a word for a number", BannerSpriteLine(100, "Word", 0, 0, 0, 0, 1, 10).replace(good.find("\t0\t") + 1, 1, 1, 'x'), false},
        {"a number past 32 bits", BannerSpriteLine(100, "Big", 0, 0, 0, 0, 1, 10) + "0000000000", false},
        {"empty first column", good.substr(good.find('\t')), false},
        {"empty source", "100\t" + good.substr(good.find('\t', good.find('\t') + 1)), false},
        {"a source that starts with a zero byte", "100\t" + std::string(3, '\0') + good.substr(good.find('\t') + 1),
         false},
        {"text after the last column", extraTab, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tlvector<Banner> list;
        // The bad line sits between two good ones, ending in CR alone.
        BannerSprite::AddBannerDataToBArray(good + "\r" + c.line + "\r" + good, list, Strings);
        // Both good lines must survive in each case, so a bad line may not swallow the one after
        // it.
        EXPECT_EQ(list.GetCount(), c.kept ? 3 : 2);
    }
}

// Neither an overlong column nor an unknown string number makes a line bad. The column is cut to
// 259 characters and a closing zero, and the unknown number is traced and gives an empty text.
TEST_F(BannerSpriteTest, LongColumnsAreCutAndAMissingStringLeavesAnEmptyText)
{
    std::vector<std::string> trace;
    platform::SetTraceSink([&](unsigned, const char* line) { trace.push_back(line); });
    tlvector<Banner> list;
    BannerSprite::AddBannerDataToBArray(BannerSpriteLine(777, std::string(600, 's'), 0, 0, 0, 0, 1, 10), list, Strings);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(std::strlen(list[0].source), 259u);
    EXPECT_STREQ(list[0].text, "");
    ASSERT_FALSE(trace.empty());
    EXPECT_NE(trace.back().find("Missing String, ID = 777"), std::string::npos);

    const std::string longText(500, 't');
    auto longLookup = [](int, std::string& scratch) -> const char* { return (scratch = std::string(500, 't')).c_str(); };
    list.Clear();
    // The plus turns the lambda, which captures nothing, into the plain function pointer used for
    // looking up strings.
    BannerSprite::AddBannerDataToBArray(BannerSpriteLine(1, "x", 0, 0, 0, 0, 1, 10), list, +longLookup);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(std::string(list[0].text), longText.substr(0, 259));
}

// Each condition is tried by itself against the edition and the shell mode. Species 1 needs an
// edition with dogs and species 2 one with cats; the combined edition takes both. Places 1, 2, 3
// and 7 go with the normal, adoption, add-on and screen-saver modes. A -1 in any of the four
// conditions keeps the caption hidden, and so does a flag condition of 2.
TEST_F(BannerSpriteTest, ACaptionShowsOnlyInItsEditionAndItsKindOfScene)
{
    BannerSprite& banner = MakeBanner();
    CShlGlobals& g = *Get_ShlGlobals();
    const int cat = CShlGlobals::kRunModeMauk, dog = CShlGlobals::kRunModeRuvo, both = CShlGlobals::kRunModeKovi;
    const struct {
        Banner caption;
        int runMode;
        EShlMode shell;
        bool shows;
    } cases[] = {
        {Caption(0, 0, 0), cat, eShlNormal, true},
        {Caption(0, 1, 0), cat, eShlNormal, false}, // a dog caption never in the cat edition
        {Caption(0, 1, 0), dog, eShlNormal, true},
        {Caption(0, 1, 0), both, eShlNormal, true},
        {Caption(0, 2, 0), dog, eShlNormal, false},
        {Caption(0, 2, 0), cat, eShlNormal, true},
        {Caption(0, -1, 0), both, eShlNormal, false},
        {Caption(0, 0, 1), both, eShlNormal, true},
        {Caption(0, 0, 1), both, eShlAdoption, false},
        {Caption(0, 0, 2), both, eShlAdoption, true},
        {Caption(0, 0, 2), both, eShlFullscreen, false},
        {Caption(0, 0, 3), both, eShlAddOn, true},
        {Caption(0, 0, 3), both, eShlNormal, false},
        {Caption(0, 0, 7), both, eShlScreenSaver, true},
        {Caption(0, 0, -1), both, eShlNormal, false},
        {Caption(-1, 0, 0), both, eShlNormal, false},
        {Caption(1, 0, 0), both, eShlNormal, true},
        {Caption(0, 0, 0, 100, -1), both, eShlNormal, false},
        {Caption(0, 0, 0, 100, 2), both, eShlNormal, false},
        {Caption(0, 0, 0, 100, 1), both, eShlNormal, true},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        // The banner reads both globals at the time of the call, so the same sprite can be asked
        // under each edition and mode in turn.
        g.mRunMode = cases[i].runMode;
        g.mShlMode = cases[i].shell;
        EXPECT_EQ(banner.GetCanIShowThis(cases[i].caption), cases[i].shows);
    }
}

// A single caption makes the whole cycle visible: it is chosen with its full time, counts down to
// 0, and on the following frame is chosen afresh.
TEST_F(BannerSpriteTest, ACyclingCaptionStaysItsDurationAndFlickersIn)
{
    BannerSprite& banner = MakeBanner();
    tlvector<Banner> list;
    BannerSprite::AddBannerDataToBArray(BannerSpriteLine(1234, "Hint", 0, 0, 0, 0, 1, 100), list, Strings);
    BannerSprite::s_BCycle = list;

    // The first frame chooses it; from then it counts down 100 frames before the next choice.
    banner.RunAlways();
    ASSERT_STREQ(banner.GetBanner().text, "Catch the ball!");
    EXPECT_EQ(banner.GetTimeLeft(), 100);
    // The frame that chooses the caption leaves the step at 0. Each later frame adds one until 4,
    // where it stays until the next choice.
    std::vector<int> steps{banner.GetAppearance()};
    for (int i = 0; i < 5; ++i) {
        banner.RunAlways();
        steps.push_back(banner.GetAppearance());
    }
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 3, 4, 4}));
    // Five of the 100 frames went by above, leaving 95; another 94 bring the count to 1.
    for (int i = 0; i < 94; ++i) banner.RunAlways();
    EXPECT_EQ(banner.GetTimeLeft(), 1);
    banner.RunAlways();
    EXPECT_EQ(banner.GetTimeLeft(), 0);
    // The count of 0 lasts for a frame of its own; the choice comes on the frame after, which also
    // starts the flicker again from 0.
    banner.RunAlways();
    EXPECT_EQ(banner.GetTimeLeft(), 100) << "chosen again";
    EXPECT_EQ(banner.GetAppearance(), 0);
}

// Events have one waiting place, not a queue: a newer event replaces one that is still waiting,
// and the older one is then never seen.
TEST_F(BannerSpriteTest, AnEventCaptionWaitsForTheCurrentOneAndTheNewestIsShownOnce)
{
    BannerSprite& banner = MakeBanner();
    banner.SetBanner(Caption(0, 0, 0, 100));
    Banner first = Caption(0, 0, 0, 60);
    std::snprintf(first.text, sizeof first.text, "first");
    Banner second = first;
    std::snprintf(second.text, sizeof second.text, "second");

    BannerAble::s_BEvent = first;
    // The current caption keeps the strip while 72 or more of its 100 frames are left.
    for (int i = 0; i < 28; ++i) banner.RunAlways();
    EXPECT_STREQ(banner.GetBanner().text, "caption");
    // The first event has not been shown yet when this overwrites it.
    BannerAble::s_BEvent = second;
    banner.RunAlways();
    EXPECT_STREQ(banner.GetBanner().text, "caption");
    // This frame began with 72 left, so it only counted down. The next one finds 71, below the
    // limit, and takes the waiting caption with its full 60 frames.
    EXPECT_EQ(banner.GetTimeLeft(), 71);
    banner.RunAlways();
    EXPECT_STREQ(banner.GetBanner().text, "second");
    EXPECT_EQ(banner.GetTimeLeft(), 60);
    // Taking the event sets the kind in the waiting place to -1, which keeps it from being shown
    // again.
    EXPECT_EQ(BannerAble::s_BEvent.kind, -1);
    // Shown once: with no cycling caption to follow it stays up, counted down, and is never taken again.
    for (int i = 0; i < 200; ++i) {
        banner.RunAlways();
        ASSERT_LT(banner.GetTimeLeft(), 60);
    }
    // The 60 frames run out long before the 200 are over, and the count then rests at 0 and does
    // not go negative.
    EXPECT_EQ(banner.GetTimeLeft(), 0);
}

// An empty list and a list in which nothing fits must both leave the banner without a caption, and
// the search has to come to an end in either case.
TEST_F(BannerSpriteTest, WithNoCyclingCaptionsOrNoneThatMayShowNothingIsChosen)
{
    BannerSprite& banner = MakeBanner();
    for (int i = 0; i < 5; ++i) banner.RunAlways();
    EXPECT_EQ(banner.GetBanner().kind, -1);

    // Only dog captions, in the cat edition: the long search gives up without showing one.
    Get_ShlGlobals()->mRunMode = CShlGlobals::kRunModeMauk;
    for (int i = 0; i < 3; ++i) BannerSprite::s_BCycle.Append(Caption(0, 1, 0));
    for (int i = 0; i < 5; ++i) banner.RunAlways();
    EXPECT_EQ(banner.GetBanner().kind, -1);
    // Even after a fruitless search the position has to be a valid index into the three captions,
    // as later choices go on from it.
    EXPECT_GE(banner.GetCyclePosition(), 0);
    EXPECT_LT(banner.GetCyclePosition(), 3);
}

TEST_F(BannerSpriteTest, TheStripIsThirtyFivePixelsAtTheBottomAndHigherOnTheDesktop)
{
    BannerSprite& banner = MakeBanner();
    // With a play area 600 high, a strip of 35 at the bottom starts at 565.
    Get_ShlGlobals()->mShlRect = XRect(0, 0, 800, 600);
    MakeArea("Family Room", true);
    banner.RunUpdate();
    EXPECT_EQ(banner.GetDrawRect(), XRect(0, 565, 800, 600));
    EXPECT_EQ(banner.GetDepth(), 30000);
    EXPECT_TRUE(banner.GetHeldMarker());
    // Only the current scene changes; the play area stays as it was. The strip moves up by 32, so
    // it ends at 568 and starts at 533.
    MakeArea("Fullscreen", true);
    banner.RunUpdate();
    EXPECT_EQ(banner.GetDrawRect(), XRect(0, 533, 800, 568));
}

// The strip has two places, at the bottom and near the top, and changes over only when a pet
// covers the one it is in and leaves the other free.
TEST_F(BannerSpriteTest, ACaptionMovesOffAPetStandingAtTheBottomAndStaysWhereItHidesNothing)
{
    BannerSprite& banner = MakeBanner();
    Get_ShlGlobals()->mShlRect = XRect(0, 0, 800, 600);
    TestArea& room = MakeArea("Family Room", true);
    const XRect bottom(0, 565, 800, 600), top(0, 20, 800, 55);
    auto& pet = MakeSprite<TestBreed<>>("Rex", 3000, XRect(300, 380, 420, 500));
    ASSERT_TRUE(pet.GetIsKovi());
    g_Oberon.AddVrel(pet);
    // The pet has to be in the current scene for the strip to take notice of it.
    g_Oberon.MoveVrelToHost(pet, room, -1);
    struct Step {
        XRect pet;
        XRect strip;
        const char* why;
    };
    // The steps build on each other, as the strip's last place counts. In the third step the pet
    // covers neither place, so the strip stays at the top; the fourth covers 20 to 55 and sends it
    // down again.
    const Step steps[] = {
        {XRect(300, 380, 420, 500), bottom, "a pet clear of the bottom strip"},
        {XRect(300, 470, 420, 590), top, "a pet standing at the bottom"},
        {XRect(300, 380, 420, 500), top, "stays where it hides nothing"},
        {XRect(300, 10, 420, 130), bottom, "a pet held up at the top"},
        {XRect(0, 0, 800, 600), bottom, "both ends covered: it stays"},
    };
    for (const Step& step : steps) {
        pet.SetDrawRect(step.pet);
        banner.RunUpdate();
        EXPECT_EQ(banner.GetDrawRect(), step.strip) << step.why;
    }
}

TEST_F(BannerSpriteTest, TextShrinksToTwelvePointsAtLeastAndGrowsToTwentyFourAtMost)
{
    if (!platform::FontRenderer::Instance().Available()) GTEST_SKIP() << "no font";
    BannerSprite& banner = MakeBanner();
    Get_ShlGlobals()->mShlRect = XRect(0, 0, 640, 480);
    banner.RunUpdate();
    Banner shortOne = Caption(0, 0, 0);
    std::snprintf(shortOne.text, sizeof shortOne.text, "Hi");
    Banner longOne = Caption(0, 0, 0);
    std::memset(longOne.text, 'W', 250);
    Banner middle = Caption(0, 0, 0);
    std::snprintf(middle.text, sizeof middle.text, "%s", std::string(40, 'W').c_str());

    // The space is the strip less 3 at the top and 4 on every side: 632 x 24 here.
    XDrawPort measure;
    // Measures the text independently of the banner, with the same strict limits: a text exactly
    // as wide or as high as the space does not fit.
    auto fits = [&](const Banner& b, int size) {
        const XRect r = measure.GetTextRect(b.text, 0, -size);
        return r.Width() < 632 && r.Height() < 24;
    };
    banner.SetBanner(longOne);
    EXPECT_EQ(banner.GetPointSize(), 12) << "the least, though it overflows";
    for (const Banner* b : {&shortOne, &middle}) {
        SCOPED_TRACE(b->text);
        // Setting the long caption first puts the size at 12, so both texts have to grow from the
        // least size and cannot keep one from the turn before.
        banner.SetBanner(longOne);
        banner.SetBanner(*b);
        const int size = banner.GetPointSize();
        EXPECT_GT(size, 12);
        EXPECT_LE(size, 24);
        EXPECT_TRUE(fits(*b, size));
        // Checks that the size is the largest possible: one point more must overflow, unless the
        // upper limit of 24 has been reached.
        EXPECT_TRUE(size == 24 || !fits(*b, size + 1)) << "grown as far as it fits";
    }
    // Makes sure that the middle text is really held back by the space, since otherwise the
    // comparison for the adoption centre would prove little.
    EXPECT_FALSE(fits(middle, 24)) << "the width decides for the long line";
    banner.SetBanner(middle);
    // The adoption centre keeps room at the sides: the same text gets no larger there.
    const int ordinary = banner.GetPointSize();
    Get_ShlGlobals()->mShlMode = eShlAdoption;
    EXPECT_LE(banner.GetNewPointSize(middle), ordinary);
}

TEST_F(BannerSpriteTest, APictureCaptionOpensOnlyACataloguedModule)
{
    BannerSprite& banner = MakeBanner();
    // An unlisted module, a relative path, an absolute path and no source at all: none is in the
    // catalogue, and each must leave the banner with kind -1 and no picture.
    const char* sources[] = {"\\Resource\\Toyz\\Unlisted.toy", "..\\..\\etc\\passwd", "/tmp/x.toy", ""};
    for (const char* source : sources) {
        SCOPED_TRACE(source);
        Banner picture = Caption(1, 0, 0);
        std::snprintf(picture.source, sizeof picture.source, "%s", source);
        banner.SetBanner(picture);
        EXPECT_EQ(banner.GetBanner().kind, -1);
        EXPECT_EQ(banner.GetPicture(), nullptr);
    }
}

// The load type picks the folder and the name picks the table in it. For a toy, the name must
// begin with Sprite_, and what follows that prefix names the folder and the file, as in
// Sprite_Ball and BCycle_Ball.txt.
TEST_F(BannerSpriteTest, BreedsAndToysAddTheirCyclingCaptionsFromTheirOwnFolders)
{
    const std::string table = BannerSpriteLine(100, "x", 0, 0, 0, 0, 1, 10) + "\n";
    testfiles::WriteFile(m_temp / "content" / "KviFiles" / "Cat" / "Tansy" / "BCycle_Cat_Tansy.txt", table);
    // The dog folder gets a file of the same name with two lines. If the cat were read from there,
    // the count would be 2 and not 1.
    testfiles::WriteFile(m_temp / "content" / "KviFiles" / "Dog" / "Tansy" / "BCycle_Cat_Tansy.txt", table + table);
    testfiles::WriteFile(m_temp / "content" / "KviFiles" / "Dog" / "Dapple" / "BCycle_Dog_Dapple.txt", table);
    testfiles::WriteFile(m_temp / "content" / "Art" / "Sprites" / "Toyz" / "Ball" / "BCycle_Ball.txt", table);
    const struct {
        ELoadType type;
        const char* name;
        bool loads;
    } cases[] = {
        {kLoadTypeCat, "Tansy", true},  // from the cat folder, never the dog one
        {kLoadTypeDog, "Dapple", true},
        {kLoadTypeToy, "Sprite_Ball", true},
        {kLoadTypeToy, "Sprite_", false}, // nothing after the prefix
        {kLoadTypeToy, "Ball", false},
        {kLoadTypeDog, "", false},
        {kLoadTypeDog, "..", false},
        {kLoadTypeArea, "Dapple", false},
        {kLoadTypeCat, "Missing", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so the count is what this one call added.
        BannerSprite::s_BCycle.Free();
        LoadInfo info;
        info.loadType = c.type;
        EXPECT_EQ(BannerSprite::LoadGlobalBCycles(info, c.name, nullptr), c.loads);
        EXPECT_EQ(BannerSprite::s_BCycle.GetCount(), c.loads ? 1 : 0);
    }
    // A null name is turned down like an empty one.
    EXPECT_FALSE(BannerSprite::LoadGlobalBCycles(LoadInfo(), nullptr, nullptr));
}

TEST_F(BannerSpriteTest, AnEventCaptionIsRaisedFromTheBannersOwnList)
{
    EXPECT_FALSE(BannerSprite::RaiseEventCaption(0)) << "no banner sprite yet";
    std::string table;
    for (int i = 0; i < 3; ++i) table += BannerSpriteLine(100 + i, "Event" + std::to_string(i), 0, 0, 0, 0, 1, 50) + "\n";
    // Has to be on disk before MakeBanner, because the sprite reads its event list while it is set
    // up.
    testfiles::WriteFile(m_temp / "content" / "Art" / "AutoBuild" / "BEvent_Global.txt", table);
    MakeBanner();
    ASSERT_EQ(Get_g_BannerSprite()->GetBanners().GetCount(), 3);
    EXPECT_TRUE(BannerSprite::RaiseEventCaption(2));
    EXPECT_STREQ(BannerAble::s_BEvent.source, "Event2");
    // With three captions the valid numbers are 0 to 2. A number outside them raises nothing and
    // leaves the event already waiting in place.
    EXPECT_FALSE(BannerSprite::RaiseEventCaption(3));
    EXPECT_FALSE(BannerSprite::RaiseEventCaption(-1));
    EXPECT_STREQ(BannerAble::s_BEvent.source, "Event2");
}

// Our own tables, as the build writes them, read through the edition's strings.
TEST_F(BannerSpriteTest, OurCaptionTablesReadWholeWithTextForEveryCaption)
{
    const std::filesystem::path root = KOVI_BUILD_ROOT;
    platform::ThePathResolver().SetRoots(root, m_temp / "user");
    HINSTANCE rez = LoadedModule::LoadData(platform::ModuleFolders({root / "Resource"}), root / "Resource" / "Kovi 5 Rez.pack");
    ASSERT_NE(rez, nullptr);
    // The tables hold string numbers only. The module must be in this list for the numbers to turn
    // into texts.
    Get_ShlGlobals()->mResourceModules.Append(rez);
    const struct {
        const char* file;
        int lines;
    } tables[] = {
        {"Art/AutoBuild/BCycle_Global.txt", 7},
        {"Art/AutoBuild/BEvent_Global.txt", 23},
        {"KviFiles/Dog/Dapple/BCycle_Dog_Dapple.txt", 2},
        {"KviFiles/Cat/Tansy/BCycle_Cat_Tansy.txt", 1},
    };
    for (const auto& t : tables) {
        SCOPED_TRACE(t.file);
        tlvector<Banner> list;
        // The loader is given paths with a leading backslash and backslashes between folders, so
        // the readable names above are converted.
        std::string name = std::string("\\") + t.file;
        for (char& c : name)
            if (c == '/') c = '\\';
        ASSERT_TRUE(BannerSprite::LoadBannerFile(name.c_str(), nullptr, list));
        // The counts are exact, so a caption added to or taken from one of these tables has to be
        // matched here.
        EXPECT_EQ(list.GetCount(), t.lines);
        for (const Banner& b : list) {
            EXPECT_GT(std::strlen(b.text), 0u);
            EXPECT_EQ(b.kind, 0);
            EXPECT_GE(b.chance, 1);
            EXPECT_GT(b.duration, 28);
        }
    }
    // The list is emptied before the module is freed, so that it never holds a handle to a freed
    // module.
    Get_ShlGlobals()->mResourceModules.Clear();
    LoadedModule::Free(rez);
}

} // namespace
} // namespace worldtest

namespace worldtest {
namespace {

// Palette entries on an 8-bit port after the banner drew into it, counted by value.
int CountIndex(XDrawPort& port, const XRect& r, int index)
{
    int n = 0;
    for (int y = 0; y < r.Height(); ++y) {
        // The rows lie in memory from the bottom up. For a port 35 high, the top line, y = 0, is
        // row 34.
        const uint8_t* row = port.GetBits() + size_t(r.Height() - 1 - y) * size_t(port.GetRowBytes());
        for (int x = 0; x < r.Width(); ++x) n += row[x] == index;
    }
    return n;
}

// Ties the appearance steps to what can be seen on an 8-bit port, where white captions use entry
// 255 and dark ones entry 0.
TEST_F(BannerSpriteTest, ANewCaptionFlickersInAndDarkCaptionsDrawInBlack)
{
    if (!platform::FontRenderer::Instance().Available()) GTEST_SKIP() << "no font";
    BannerSprite& banner = MakeBanner();
    Get_ShlGlobals()->mShlRect = XRect(0, 0, 300, 200);
    banner.RunUpdate();
    Banner caption = Caption(0, 0, 0);
    std::snprintf(caption.text, sizeof caption.text, "Hello");
    BannerSprite::s_BCycle.Append(caption);

    XRect where(0, 0, 300, 35);
    XDrawPort port;
    port.XInitPort(&where, 8, false, true, false);
    std::vector<bool> drawn;
    for (int frame = 0; frame < 6; ++frame) {
        banner.RunAlways();
        // The strip is filled again for each frame, so text from the frame before cannot be
        // counted.
        port.XFillRect(where, CXRGBColor(100));
        banner.Draw(nullptr, &where, &port, eStackDrawPlain);
        drawn.push_back(CountIndex(port, where, 255) > 0);
        EXPECT_EQ(CountIndex(port, where, 0), 0);
    }
    // The steps run 0, 1, 2, 3, 4, 4 as in the timing test, and the text is missing at 0 and 3.
    // That gap is the flicker.
    EXPECT_EQ(drawn, (std::vector<bool>{false, true, true, false, true, true}));

    Get_ShlGlobals()->mDarkCaptions = true;
    port.XFillRect(where, CXRGBColor(100));
    // No frame has passed since the loop, so the step is still 4 and the caption is drawn; only
    // its colour changes.
    banner.Draw(nullptr, &where, &port, eStackDrawPlain);
    EXPECT_GT(CountIndex(port, where, 0), 0);
    EXPECT_EQ(CountIndex(port, where, 255), 0);
}

// How light a palette entry is, 0 to 255.
int Lightness(int index)
{
    const XRGBQuad& q = XAbstractDraw::theirIdealBitmap.colors[index];
    // The weights add up to 1000, so the result stays within 0 to 255. Full green alone gives 587
    // x 255 / 1000, which is 149.
    return (299 * q.red + 587 * q.green + 114 * q.blue) / 1000;
}

// The palette entries of a port's rectangle whose lightness passes the test.
int CountWhere(XDrawPort& port, const XRect& r, const std::function<bool(int)>& test)
{
    int n = 0;
    for (int y = 0; y < r.Height(); ++y) {
        const uint8_t* row = port.GetBits() + size_t(r.Height() - 1 - y) * size_t(port.GetRowBytes());
        for (int x = 0; x < r.Width(); ++x) n += test(Lightness(row[x]));
    }
    return n;
}

// Puts each caption colour on the floor where it is hardest to read, white on the lightest and
// black on the darkest, and looks for the shadow that sets it off.
TEST_F(BannerSpriteTest, ACaptionCarriesAShadowOfTheOppositeShadeOnAFloorOfItsOwnShade)
{
    if (!platform::FontRenderer::Instance().Available()) GTEST_SKIP() << "no font";
    // Light and dark are the program's palette's.
    rendertest::LoadBuiltPalette();
    BannerSprite& banner = MakeBanner();
    Get_ShlGlobals()->mShlRect = XRect(0, 0, 300, 200);
    banner.RunUpdate();
    Banner caption = Caption(0, 0, 0);
    std::snprintf(caption.text, sizeof caption.text, "Hello");
    BannerSprite::s_BCycle.Append(caption);
    // The first frame chooses the caption at step 0, where nothing is drawn; the second brings it
    // to step 1, the first visible one.
    for (int frame = 0; frame < 2; ++frame) banner.RunAlways();

    XRect where(0, 0, 300, 35);
    XDrawPort port;
    port.XInitPort(&where, 8, false, true, false);
    // The lightest and the darkest floors the palette has, but for the captions' own white and black.
    int lightest = 1, darkest = 1;
    for (int i = 1; i < 255; ++i) {
        if (Lightness(i) > Lightness(lightest)) lightest = i;
        if (Lightness(i) < Lightness(darkest)) darkest = i;
    }
    struct Case {
        bool darkCaptions;
        int floor;
        std::function<bool(int)> opposite;
    };
    const Case cases[] = {
        {false, lightest, [](int l) { return l < 64; }},
        {true, darkest, [](int l) { return l > 192; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.darkCaptions ? "dark captions" : "white captions");
        Get_ShlGlobals()->mDarkCaptions = c.darkCaptions;
        port.XFillRect(where, CXRGBColor(c.floor));
        // The bare floor must have no pixel of the opposite shade, so that those counted after the
        // draw can only come from the caption.
        ASSERT_EQ(CountWhere(port, where, c.opposite), 0);
        banner.Draw(nullptr, &where, &port, eStackDrawPlain);
        // The caption's own colour is there, and so is a shade that stands out from the floor beside it.
        EXPECT_GT(CountIndex(port, where, c.darkCaptions ? 0 : 255), 0);
        // Asks for more than 20 pixels, so a few stray ones do not pass for a shadow.
        EXPECT_GT(CountWhere(port, where, c.opposite), 20);
    }
}

TEST_F(BannerSpriteTest, NoCyclingCaptionWeShipSpeaksOfWhatIsNotBuiltYet)
{
    const std::filesystem::path root = KOVI_BUILD_ROOT;
    platform::ThePathResolver().SetRoots(root, m_temp / "user");
    HINSTANCE rez = LoadedModule::LoadData(platform::ModuleFolders({root / "Resource"}), root / "Resource" / "Kovi 5 Rez.pack");
    ASSERT_NE(rez, nullptr);
    Get_ShlGlobals()->mResourceModules.Append(rez);
    // Lower case, like the captions after conversion. They are searched for as parts of words, so
    // ball would also be found in football.
    const char* notYet[] = {"camera", "toolbar", "bowl", "ball", "spray", "trick", "kitten"};
    for (const char* file : {"\\Art\\AutoBuild\\BCycle_Global.txt", "\\KviFiles\\Dog\\Dapple\\BCycle_Dog_Dapple.txt",
                             "\\KviFiles\\Cat\\Tansy\\BCycle_Cat_Tansy.txt"}) {
        SCOPED_TRACE(file);
        tlvector<Banner> list;
        ASSERT_TRUE(BannerSprite::LoadBannerFile(file, nullptr, list));
        for (const Banner& b : list) {
            std::string text = b.text;
            // The cast is needed because tolower is undefined for negative values, which a plain
            // char can hold for letters beyond ASCII.
            for (char& ch : text) ch = char(std::tolower(static_cast<unsigned char>(ch)));
            for (const char* word : notYet) EXPECT_EQ(text.find(word), std::string::npos) << b.text;
        }
    }
    Get_ShlGlobals()->mResourceModules.Clear();
    LoadedModule::Free(rez);
}

} // namespace
} // namespace worldtest

namespace worldtest {
namespace {

// A pet under the strip makes the stage redraw the strip in pieces: each piece changes only its own pixels and
// shows there what a whole draw shows.
TEST_F(BannerSpriteTest, ACaptionDrawnForAPieceOfTheStripChangesOnlyThatPiece)
{
    if (!platform::FontRenderer::Instance().Available()) GTEST_SKIP() << "no font";
    BannerSprite& banner = MakeBanner();
    Get_ShlGlobals()->mShlRect = XRect(0, 0, 300, 200);
    banner.RunUpdate();
    Banner caption = Caption(0, 0, 0);
    std::snprintf(caption.text, sizeof caption.text, "Wide caption across the strip");
    BannerSprite::s_BCycle.Append(caption);
    banner.RunAlways();
    banner.RunAlways();

    const XRect where(0, 0, 300, 35);
    // One piece touches three edges of the strip and the other touches none, so cuts on every side
    // are tried.
    const XRect left(0, 0, 150, 35), middle(90, 10, 200, 30);
    // Palette ports take the text as it was drawn once; the stage's ports blend it into what lies beneath.
    for (int depth : {8, 24, 32}) {
        for (const XRect& cut : {left, middle}) {
            SCOPED_TRACE("depth " + std::to_string(depth) + ", piece from x " + std::to_string(cut.left));
            XRect bounds = where;
            // All three start with the same fill. One gets the whole caption, one gets only the
            // piece, and the blank one stays as the picture of untouched pixels.
            XDrawPort whole, piece, blank;
            for (XDrawPort* p : {&whole, &piece, &blank}) {
                p->XInitPort(&bounds, depth, false, true, false);
                p->XFillRect(where, CXRGBColor(100));
            }
            banner.Draw(nullptr, &bounds, &whole, eStackDrawPlain);
            // One byte for a palette pixel, three at depth 24 and four at 32.
            const int bytes = depth / 8;
            auto pixel = [&](XDrawPort& p, int x, int y) {
                return p.GetBits() + size_t(where.Height() - 1 - y) * size_t(p.GetRowBytes()) + size_t(x * bytes);
            };
            // Counts the pixels the whole draw changed on either side of the cut. If either count
            // were 0, the comparison below could pass without testing the clipping.
            int changedInside = 0, changedOutside = 0;
            for (int y = 0; y < where.Height(); ++y)
                for (int x = 0; x < where.Width(); ++x) {
                    const bool differs = std::memcmp(pixel(whole, x, y), pixel(blank, x, y), bytes) != 0;
                    (cut.Contains(XPoint(x, y)) ? changedInside : changedOutside) += differs;
                }
            ASSERT_GT(changedInside, 0) << "the text reaches into the piece";
            ASSERT_GT(changedOutside, 0) << "the text reaches past the piece";

            // Twice: the second draw is served from what the first kept.
            for (int round = 0; round < 2; ++round) {
                SCOPED_TRACE(round);
                piece.XFillRect(where, CXRGBColor(100));
                XRect clip = cut;
                banner.Draw(&clip, &bounds, &piece, eStackDrawPlain);
                for (int y = 0; y < where.Height(); ++y)
                    for (int x = 0; x < where.Width(); ++x) {
                        // Inside the piece the pixel must match the whole draw, and outside it the
                        // untouched fill. This catches both text drawn past the cut and text that
                        // shifts when it is clipped.
                        XDrawPort& expected = cut.Contains(XPoint(x, y)) ? whole : blank;
                        ASSERT_EQ(std::memcmp(pixel(piece, x, y), pixel(expected, x, y), bytes), 0) << x << "," << y;
                    }
            }
        }
    }
}

} // namespace
} // namespace worldtest
