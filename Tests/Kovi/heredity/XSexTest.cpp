// The mixer: a child's adult and young bodies from two parents' parts, their colours and spots. The child of
// Tansy and the test cat Bramble is compared with committed pictures; KOVI_UPDATE_GOLDEN=1 rewrites them.
#include "Kovi/heredity/XSex.h"

#include "Kovi/heredity/LooksSupport.h"
#include "Model/balls/XGlomz.h"
#include "Model/balls/XGlomzData.h"
#include "Model/clothes/ClothingAdjustment.h"
#include "Model/clothes/XFurInfo.h"
#include "Platform/Random.h"
#include "Platform/Trace.h"
#include "Support/DefaultPetSupport.h"
#include "Support/GoldenPicture.h"
#include "Support/ZavevTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

using namespace looks_test;

namespace {

// The written description is the yardstick for the golden texts, for comparing two runs and for
// checking a reloaded body.
std::string XSexText(Zavev& z)
{
    std::ostringstream out;
    z.StreamOut(out);
    return out.str();
}

// The text must match the committed file byte for byte; KOVI_UPDATE_GOLDEN=1 rewrites it.
void ExpectGoldenText(const std::string& name, const std::string& text)
{
    const std::string path = std::string(KOVI_TEST_FIXTURES) + "/Kovi/golden/" + name;
    const char* update = std::getenv("KOVI_UPDATE_GOLDEN");
    // A run with the variable set to 1 writes the file and returns without comparing, so it cannot
    // reveal a changed text. Any other value compares as usual.
    if (update && std::string(update) == "1") {
        std::ofstream(path, std::ios::binary) << text;
        return;
    }
    // Binary mode keeps line endings as they are, which a byte comparison needs. A failed ASSERT
    // leaves this helper, not the test that called it.
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "cannot read " << path << " (KOVI_UPDATE_GOLDEN=1 makes it)";
    EXPECT_EQ(text, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())) << name;
}

// Adds a loaded default pet to the content folder of LooksTest. The mixer takes its model from
// here, and the preview test relies on mParent being the body that mModel was loaded with.
class XSexTest : public LooksTest {
protected:
    void SetUp() override
    {
        // The base goes first because the default pet is loaded on top of what it sets up.
        LooksTest::SetUp();
        pettest::LoadDefaultPet(mParent, mModel, true);
    }
    void TearDown() override
    {
        // Members are destroyed after TearDown, so without this line the fixture would still hold
        // its model while the base cleans up.
        mModel = nullptr;
        LooksTest::TearDown();
    }

    // The child of Tansy and Bramble that the pictures show: Tansy's head, tail and tongue on Bramble's long
    // legs, ears and coat, with both cats' spots.
    static XPhenotype Child()
    {
        // The first argument is the ancestor for all parts, and the listed traits take the other
        // one. Bramble is 1 here, so the listed parts come from Tansy at 0.
        XPhenotype p = Phenotype(1, {kTraitPrimary, kTraitHead, kTraitTail, kTraitTongue, kTraitSpot2});
        p.SetTrait(kTraitSize, 97);
        p.SetTrait(kTraitEyeColor, 47);
        p.SetTrait(kTraitEyelidColor, 14);
        p.SetTrait(15, 1);
        p.SetTrait(kTraitMarkingFactor, 60);
        p.SetTrait(kTraitSpotFactor, 70);
        p.SetTrait(kTraitLegOffset, 8);
        // The seed is fixed because it chooses the spots; the committed pictures and texts would
        // otherwise not be repeatable.
        p.spotSeed = 4242;
        return p;
    }

    // The result is filled into the mixer passed in, so each test keeps that mixer alive while it
    // reads the returned reference.
    XSex& Mix(XSex& mixer, const XPhenotype& p) { return mixer.MixTraits(p); }

    // Draws a body the long way round: it is written to a cache stream, read into a second body,
    // given a model of its own and then posed. The picture therefore shows what survives saving,
    // and the fixture's model is left alone.
    palettepng::Image Draw(Zavev& body)
    {
        XTRefCountSmartPtr<XGlomz> model = new XGlomz();
        std::stringstream cached;
        body.StreamOutCache(cached);
        Zavev reloaded;
        reloaded.StreamInCache(cached);
        // The reloaded body gets the same name and random seed as the one it came from, so the
        // tables compared below have the same starting point.
        reloaded.LoadZavevFile("Kid", model, body.GetRandSeed());
        model->InitGlomz("\\KviFiles\\Cat\\", &reloaded, "Cat");
        ExpectSameTables(body, reloaded);
        EXPECT_EQ(XSexText(body), XSexText(reloaded)) << "the description reads back as it was written";
        // One picture cell for each pair; the two numbers are handed to DefaultPose unchanged.
        const std::vector<std::pair<int, int>> cells = {{0, 64}, {0, 20}, {0, -96}, {5, 40}, {17, 64}};
        return pettest::PoseSheet(*model, cells.size(), [&](size_t i) {
            return pettest::DefaultPose(reloaded, cells[i].first, cells[i].second);
        });
    }

    Zavev mParent;
    XTRefCountSmartPtr<XGlomz> mModel;
};

TEST_F(XSexTest, ChildOfTansyAndBrambleIsTheSameEveryRunAndReadsBackToBeDrawn)
{
    // First index is the run, second is 0 for the adult and 1 for the young body.
    std::string texts[2][2];
    for (int run = 0; run < 2; ++run) {
        // Different seeds for the program's generator, yet both runs must give the same texts: the
        // child may depend on its phenotype alone.
        platform::GlobalRandom().Seed(run == 0 ? 1 : 999);
        XPhenotype p = Child();
        Zavev adult, young;
        DoLnzMate(adult, young, p, mModel);
        ASSERT_TRUE(adult.IsValid());
        ASSERT_TRUE(young.IsValid());
        EXPECT_STREQ(adult.GetFileName(), "Kid");
        EXPECT_EQ(adult.GetCachedText(), XSexText(adult)) << "the pet file keeps what was made";
        texts[run][0] = XSexText(adult);
        texts[run][1] = XSexText(young);
        // One run is enough for the pictures, as the text comparison below covers the other.
        if (run == 0) {
            palettepng::ExpectGolden(std::string(KOVI_TEST_FIXTURES) + "/Kovi/golden/looks_child_adult.png",
                                     Draw(adult));
            palettepng::ExpectGolden(std::string(KOVI_TEST_FIXTURES) + "/Kovi/golden/looks_child_young.png",
                                     Draw(young));
        }
    }
    EXPECT_EQ(texts[0][0], texts[1][0]);
    EXPECT_EQ(texts[0][1], texts[1][1]);
    // Guards against the same body being written to both outputs.
    EXPECT_NE(texts[0][0], texts[0][1]);
    ExpectGoldenText("looks_child_adult.lnz", texts[0][0]);
    ExpectGoldenText("looks_child_young.lnz", texts[0][1]);
}

TEST_F(XSexTest, MixingLeavesTheProgramGeneratorAlone)
{
    XPhenotype p = Child();
    // A second generator with the same seed shows what the program's one would give if nobody
    // touched it. One draw or reseed during mixing would put the two sequences out of step.
    platform::Random expected(77);
    platform::GlobalRandom().Seed(77);
    Zavev adult, young;
    DoLnzMate(adult, young, p, mModel);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(platform::GlobalRandom().Next(), expected.Next());
}

TEST_F(XSexTest, OnePhenotypeAlwaysGetsTheSameSpots)
{
    XPhenotype p = Phenotype(1, {});
    p.SetTrait(kTraitSpotFactor, 60);
    p.SetTrait(kTraitMarkingFactor, 50);
    // Each call mixes in a new XSex, so nothing is left over from the seed before. The result
    // lists seven ball colours, then the number of painted spots on five balls, and two lists are
    // equal when the patterns agree.
    auto spots = [&](int32_t seed) {
        p.spotSeed = seed;
        XSex mixer(mModel);
        Mix(mixer, p);
        std::vector<int> out;
        for (int ball : {25, 32, 38, 44, 46, 7, 29}) out.push_back(mixer.mColor[ball]);
        for (int ball : {2, 24, 25, 32, 38}) out.push_back(mixer.mTextureInfo[ball].paintBalls.GetCount());
        return out;
    };
    // The program's generator is seeded differently before each of the two mixes with spot seed 3,
    // and the pattern must not notice.
    platform::GlobalRandom().Seed(5);
    const std::vector<int> first = spots(3);
    platform::GlobalRandom().Seed(6);
    EXPECT_EQ(spots(3), first);
    std::set<std::vector<int>> patterns;
    // Eleven seeds need not give eleven patterns, since different seeds may pick the same spots;
    // more than two is enough to show that the seed matters.
    for (int seed = 1; seed < 12; ++seed) patterns.insert(spots(seed));
    EXPECT_GT(patterns.size(), 2u) << "the spot seed chooses the spots";
}

TEST_F(XSexTest, SharesOfSpotsAndMarkingsFollowTheirTraits)
{
    // Bramble's five chocolate patches (spot balls), three spots painted on them, and two white markings.
    const int patches[] = {25, 32, 38, 44, 46};
    struct Case {
        int spotShare, markingShare, chocolate, paints, markings;
    };
    // Shares are percentages and the counts are rounded down. At 60, five patches give 3 and three
    // painted spots give 1.8, so 1. At 75 they give 3.75 and 2.25, so 3 and 2. Of two markings, 49
    // percent is 0.98 and leaves none, while 50 percent leaves one.
    const Case cases[] = {{0, 0, 0, 0, 0}, {60, 49, 3, 1, 0}, {75, 50, 3, 2, 1}, {100, 100, 5, 3, 2}};
    for (const Case& c : cases) {
        XPhenotype p = Phenotype(1, {});
        p.SetTrait(kTraitSpotFactor, c.spotShare);
        p.SetTrait(kTraitMarkingFactor, c.markingShare);
        XSex mixer(mModel);
        Mix(mixer, p);
        int chocolate = 0, paints = 0;
        for (int ball : patches) {
            // Colours from 10 upwards form ramps of ten shades, so 80 to 89 all count as ramp 7,
            // chocolate.
            chocolate += (mixer.mColor[ball] - 10) / 10 == 7;
            paints += mixer.mTextureInfo[ball].paintBalls.GetCount();
        }
        // The two white markings are painted on balls 24 and 2, one look at each ball's list
        // covers them.
        const int markings = mixer.mTextureInfo[24].paintBalls.GetCount() + mixer.mTextureInfo[2].paintBalls.GetCount();
        EXPECT_EQ(std::make_tuple(chocolate, paints, markings), std::make_tuple(c.chocolate, c.paints, c.markings))
            << "shares " << c.spotShare << "/" << c.markingShare;
        // Patches left out wear the coat: blue-grey, ramp 10.
        for (int ball : patches)
            EXPECT_TRUE((mixer.mColor[ball] - 10) / 10 == 7 || (mixer.mColor[ball] - 10) / 10 == 10) << ball;
    }
}

TEST_F(XSexTest, EachPartComesFromTheAncestorItsTraitNames)
{
    // Everything from Tansy but one part from Bramble.
    struct Case {
        int trait;
        // Runs on the finished mixer. A failed ASSERT inside ends the check of that row, and the
        // loop goes on with the next one.
        std::function<void(const XSex&)> check;
    };
    const std::vector<Case> cases = {
        {kTraitEars, [](const XSex& x) { EXPECT_EQ(x.mEarExtension, 135); }},
        {kTraitHead,
         [](const XSex& x) {
             EXPECT_EQ(x.mHeadShot.rotationY, 14);
             // (92 - 0 + 100) / 2
             EXPECT_EQ(std::vector<int>({x.mHeadEnlargement[0], x.mHeadEnlargement[1]}), std::vector<int>({96, 4}));
             // The lid colour is worked out from its own trait, not copied from the head's
             // ancestor.
             EXPECT_EQ(x.mEyelidColor, XPhenotype::GetEyelidColor(x.GetPhenotype().traits[kTraitEyelidColor]));
         }},
        {kTraitFeet,
         [](const XSex& x) {
             EXPECT_EQ(std::vector<int>({x.mFeetEnlargement[0], x.mFeetEnlargement[1]}), std::vector<int>({95, 5}));
             ASSERT_NE(x.GetClothingAdjustment(), nullptr);
             // Clothing adjustments travel with the part they belong to: the sock's record comes
             // with Bramble's feet, and the tail's is absent because the tail is still Tansy's.
             EXPECT_TRUE(x.GetClothingAdjustment()->mRecords[kClothSockFrontL].present);
             EXPECT_FALSE(x.GetClothingAdjustment()->mRecords[kClothTail].present) << "the tail's goes with the tail";
         }},
        {kTraitLegs, [](const XSex& x) { EXPECT_EQ(x.mLegExtension[0], 12); }},
        {kTraitBody,
         [](const XSex& x) {
             EXPECT_EQ(x.mBodyExtension, -10);
             // After Tansy's cheek tufts (with the head), the ruff: two added balls hung on the neck, and the
             // line between them.
             ASSERT_EQ(x.mNumAddBalls, 4);
             // Added balls are numbered on from the 67 body balls, so entries 2 and 3 are balls 69
             // and 70, the ends of the line looked for below.
             EXPECT_EQ(x.mAddBalls[2].base, 36);
             EXPECT_EQ(x.mAddBalls[3].base, 36);
             EXPECT_EQ(x.mNumLines, 25);
             bool ruff = false;
             for (int i = 0; i < x.mNumLines; ++i) ruff = ruff || (x.mLines[i].startBall == 69 && x.mLines[i].endBall == 70);
             EXPECT_TRUE(ruff);
         }},
        {kTraitFur,
         [](const XSex& x) {
             // The tail tuft carries the fur pattern, and the coat is Bramble's fur areas in Tansy's colours.
             ASSERT_EQ(x.mNumAddBalls, 3);
             ASSERT_NE(x.GetFurInfo(), nullptr);
             // Ball 69 is the third added ball, the tuft. Ball 67 is the first and must stay
             // outside the fur pattern.
             EXPECT_TRUE(x.GetFurInfo()->IsFurPatternBall(69));
             EXPECT_FALSE(x.GetFurInfo()->IsFurPatternBall(67));
             EXPECT_EQ(x.mAddBalls[2].base, 48);
             // The area layout is Bramble's, but the colour is read from ball 3 of the child and
             // must be on ramp 5, which is Tansy's ginger.
             EXPECT_EQ(x.GetFurInfo()->mAreas[0].colorBall, 3);
             EXPECT_EQ((x.mColor[3] - 10) / 10, 5) << "ginger";
         }},
    };
    for (const Case& c : cases) {
        // The checks sit in lambdas shared by one loop, so a failure needs the trait number to
        // tell which row it belongs to.
        SCOPED_TRACE(c.trait);
        XPhenotype p = Phenotype(0, {c.trait});
        XSex mixer(mModel);
        c.check(Mix(mixer, p));
    }

    // All from one cat: Tansy's lines once each, her size and her coat.
    XSex mixer(mModel);
    const XSex& same = Mix(mixer, Phenotype(0, {}));
    // The phenotype passed in was a temporary, so Tansy is reached through the mixer.
    const Zavev& tansy = same.GetPhenotype().GetAncestorList()[0];
    // Multisets ignore the order of the lines but still count doubles, so a line taken over twice
    // would show.
    std::multiset<std::pair<int, int>> mine, hers;
    for (int i = 0; i < same.mNumLines; ++i) mine.insert({same.mLines[i].startBall, same.mLines[i].endBall});
    for (int i = 0; i < tansy.mNumLines; ++i) hers.insert({tansy.mLines[i].startBall, tansy.mLines[i].endBall});
    EXPECT_EQ(mine, hers);
    EXPECT_EQ(same.mDefaultScales[0], 90);
    EXPECT_EQ(same.mDefaultScales[1], 90);
    for (int ball = 0; ball < 67; ++ball)
        if (ball != 27 && ball != 28) {
            EXPECT_EQ(same.mColor[ball], tansy.mColor[ball]) << ball;
        }
    // Drawn at one scale, the head is as large as Tansy drew it at two: 34 x 125 / 90.
    EXPECT_EQ(same.mBallSize[24], 47 - 34);
}

TEST_F(XSexTest, OffsetTraitsStretchLegsAndBodyByTheRoomLeft)
{
    struct Case {
        int from, legOffset, bodyOffset, legs, body;
    };
    // The change is the offset times the share of room left times 0.4, rounded and added to the
    // ancestor's value. Tansy starts from 0 with all her room, so -20 gives -8 for the legs and
    // -50 gives -20 for the body.
    const Case cases[] = {
        {1, 10, 30, 14, 0},   // 12 leaves 0.4 of 20: +1.6 rounds to 2; -10 leaves 0.8 of -50: +9.6 to 10
        {0, -20, -50, -8, -20},
        {0, 20, 30, 8, 12},
        // The room is measured on the side of the ancestor's own value, whichever way the offset pushes.
        {1, -20, -50, 9, -26},
    };
    for (const Case& c : cases) {
        XPhenotype p = Phenotype(c.from, {});
        p.SetTrait(kTraitLegOffset, c.legOffset);
        p.SetTrait(kTraitBodyOffset, c.bodyOffset);
        XSex mixer(mModel);
        Mix(mixer, p);
        EXPECT_EQ(mixer.mLegExtension[0], c.legs) << c.from << " " << c.legOffset;
        EXPECT_EQ(mixer.mLegExtension[1], c.legs);
        EXPECT_EQ(mixer.mBodyExtension, c.body) << c.from << " " << c.bodyOffset;
    }
}

TEST_F(XSexTest, LinesTakeTheMeanOfTheirBallsOnOneRampAndFollowTheCoatsNewColour)
{
    // All of Tansy, no spots or markings, her first fur area moved to another ramp.
    XPhenotype p = Phenotype(0, {});
    p.SetTrait(kTraitMarkingFactor, 0);
    p.SetTrait(kTraitSpotFactor, 0);
    const Zavev& tansy = p.GetAncestorList()[0];
    const int oldRamp = (tansy.mColor[3] - 10) / 10;
    // Picks 2, or 3 when the old ramp is already 2, so that the area is sure to be given another
    // colour.
    p.SetTrait(14, oldRamp == 2 ? 3 : 2);
    XSex mixer(mModel);
    const XSex& kid = Mix(mixer, p);
    ASSERT_EQ(kid.mNumLines, tansy.mNumLines);
    // Colours 10 to 149 form ramps 0 to 13; anything outside has no ramp, and no mean is expected
    // for it.
    auto onRamps = [](int c) { return c >= 10 && c <= 149; };
    auto ramp = [](int c) { return (c - 10) / 10; };
    // Lines that touch an eye or the tongue are left out of the colour rules checked here.
    auto skipped = [&](int ball) {
        for (int eye : tansy.mEyes)
            if (ball == eye) return true;
        return tansy.GetBodyArea(ball) == kAreaTongue;
    };
    int means = 0, twoRamps = 0, moved = 0;
    for (int i = 0; i < kid.mNumLines; ++i) {
        const ZavevInfo& line = kid.mLines[i];
        bool hers = false;
        // Lines are matched by their two end balls, since their place in the list may differ
        // between parent and child.
        for (int j = 0; j < tansy.mNumLines; ++j)
            hers = hers || (tansy.mLines[j].startBall == line.startBall && tansy.mLines[j].endBall == line.endBall);
        ASSERT_TRUE(hers) << line.startBall << "-" << line.endBall;
        if (skipped(line.startBall) || skipped(line.endBall)) continue;
        // The parent's colours decide whether there is a mean at all; the child's new coat decides
        // on which ramp it lands.
        const int c1 = tansy.mColor[line.startBall], c2 = tansy.mColor[line.endBall];
        SCOPED_TRACE(std::to_string(line.startBall) + "-" + std::to_string(line.endBall));
        if (!onRamps(c1) || !onRamps(c2) || ramp(c1) != ramp(c2)) {
            ++twoRamps;
            EXPECT_EQ(line.color, -1) << "between two ramps: the start ball's colour";
        } else if ((c1 + c2) / 2 == c1) {
            // Whole-number division makes this case wider than equal colours: 63 and 64 also have
            // the mean 63.
            EXPECT_EQ(line.color, -1) << "the mean is the start ball's colour: kept with its texture";
        } else {
            ++means;
            // For 62 and 67 the mean is 64, shade 4 of its ramp. If the coat has moved the start
            // ball to ramp 2, the line must be 34.
            const int now = kid.mColor[line.startBall];
            // The mean's shade, on the ramp the coat gave the start ball.
            EXPECT_EQ(line.color, 10 + 10 * ramp(now) + ((c1 + c2) / 2 - 10) % 10);
            moved += ramp(now) != ramp(c1);
        }
    }
    // These counts prove that the loop really met each kind of line; otherwise it could pass
    // without checking anything.
    EXPECT_GT(means, 0);
    EXPECT_GT(moved, 0) << "some mean lines lie on the recoloured area";
    EXPECT_GT(twoRamps, 0);
}

TEST_F(XSexTest, EyesStayBetweenSixTenthsAndTwiceTheirFramesSizeWhateverTheScale)
{
    // Supplies the plain frame sizes, the measure against which the eyes are held.
    XGlomzQuick frames(*mModel);
    int32_t base[Zavev::kMaxBalls] = {};
    frames.InitBallSize(base);
    for (int size : {30, 90, 400}) {
        std::vector<std::string> pegged;
        // The sink keeps a reference to pegged, which lives for one round of the loop, so it has
        // to be taken out again before the round ends.
        platform::SetTraceSink([&](unsigned, const char* line) {
            if (std::string(line).find("pegged") != std::string::npos) pegged.push_back(line);
        });
        XPhenotype p = Phenotype(0, {});
        p.SetTrait(kTraitSize, size);
        XSex mixer(mModel);
        const XSex& kid = Mix(mixer, p);
        platform::SetTraceSink({});
        // Read back from the child because SetTrait may have clamped the size asked for.
        const int scale = kid.mDefaultScales[0];
        for (int eye : kid.mEyes) {
            SCOPED_TRACE(std::to_string(size) + " ball " + std::to_string(eye));
            // Stops here on a negative ball number, which would otherwise index in front of both
            // arrays.
            ASSERT_GE(eye, 0);
            // Still multiplied by the percentage scale, so the bounds are 60 and 200 times the
            // frame size. For a frame of 20 at scale 90, size plus difference must lie between 14
            // and 44. The 64-bit type keeps the products from overflowing.
            const int64_t drawn = (int64_t(base[eye]) + kid.mBallSize[eye]) * scale;
            EXPECT_GE(drawn, int64_t(base[eye]) * 60);
            EXPECT_LE(drawn, int64_t(base[eye]) * 200);
        }
        // At more than four times Tansy's own scale every eye and iris would be over twice its frame's size.
        if (size == 400) { EXPECT_EQ(pegged.size(), 4u); }
        if (size == 90) { EXPECT_EQ(pegged.size(), 0u) << "her own scale needs no pegging"; }
    }
}

} // namespace

namespace {

TEST_F(XSexTest, PreviewMixesIntoTheModelsOwnBody)
{
    const XPhenotype p = Child();
    XSex mixer(mModel);
    // A separate mixer gives the expected number of added balls before the preview changes the
    // fixture's body.
    const int added = Mix(mixer, p).mNumAddBalls;
    TestMate(p, *mModel);
    // The parent body itself now bears the child's name: the preview writes into the body the
    // model was loaded with, not into a new one.
    EXPECT_STREQ(mParent.GetFileName(), "Kid");
    EXPECT_EQ(mParent.mNumAddBalls, added);
    EXPECT_EQ(mParent.mDefaultScales[0], 97);
    // The pose is built from the changed body, and the model then has to place its balls from it.
    // A frame with some width and a count of the 67 body balls plus the added ones show that model
    // and body still fit together.
    BallState s = pettest::DefaultPose(mParent, 0, 64);
    mModel->GetCartesianCoordinates(s);
    EXPECT_GT(s.frameRect.Width(), 0);
    EXPECT_EQ(mModel->GetNumBallsShown(), 67 + added);
}

} // namespace
