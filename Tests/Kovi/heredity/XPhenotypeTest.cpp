/*
 * Checks how an XPhenotype mixes, clamps and translates its numeric traits, and how its ancestor
 * list gives meaning to the rest. A trait holds either a number, such as a size or an index into a
 * colour table, or the position of an ancestor in the list. The first tests therefore work on an
 * empty phenotype, while those on XPhenotypeLooksTest first append bodies loaded from content
 * files. Results that depend on chance are collected over many draws or checked against a range.
 */
#include "Kovi/heredity/XPhenotype.h"

#include "Kovi/heredity/HereditySupport.h"
#include "Kovi/heredity/LooksSupport.h"
#include "Model/description/Zavev.h"
#include "Platform/Random.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <vector>

using heredity_test::Raised;
using namespace looks_test;

namespace {

// Every value MixNumericAllele gives for the pair over many draws.
std::set<int> Mixes(int trait, int a, int b, int draws = 600)
{
    XPhenotype p;
    std::set<int> seen;
    // Reseeding on each call makes the set repeatable, so a value that must be seen is found on
    // every run or on none.
    platform::GlobalRandom().Seed(3);
    for (int i = 0; i < draws; ++i) seen.insert(p.MixNumericAllele(trait, a, b));
    return seen;
}

// Both ends belong to the set; with lo above hi it is empty.
std::set<int> Span(int lo, int hi)
{
    std::set<int> s;
    for (int v = lo; v <= hi; ++v) s.insert(v);
    return s;
}

TEST(XPhenotypeMixTest, DarkEyesWinAndTheShiftStaysInTheTable)
{
    struct Case {
        int a, b;
        // Two separate demands: no draw may fall outside allowed, and every value in mustSee must
        // turn up, which proves that the ends of the range are really reached.
        std::set<int> allowed;
        std::vector<int> mustSee;
    };
    const Case cases[] = {
        // Exactly one dark colour: it wins, then may shift by up to 5 either way.
        {10, 50, Span(45, 55), {50, 45, 55}},
        {50, 10, Span(45, 55), {50}},
        // Both light: either parent.
        {10, 20, Span(5, 25), {10, 20}},
        // Both dark: either parent.
        {60, 70, Span(55, 75), {60, 70}},
        // Shifts clamp at the ends of the table.
        {0, 0, Span(0, 5), {0, 5}},
        {92, 92, Span(87, 92), {92, 87}},
    };
    for (const Case& c : cases) {
        const std::set<int> seen = Mixes(kTraitEyeColor, c.a, c.b);
        for (int v : seen) EXPECT_TRUE(c.allowed.count(v)) << c.a << "+" << c.b << " gave " << v;
        for (int v : c.mustSee) EXPECT_TRUE(seen.count(v)) << c.a << "+" << c.b << " never gave " << v;
    }
    // A shift that would land exactly on 0 is not made.
    EXPECT_FALSE(Mixes(kTraitEyeColor, 5, 5).count(0));
}

TEST(XPhenotypeMixTest, RangesMixBetweenTheParentsAndOthersPickOne)
{
    // The larger parent comes first on purpose: the range must be put in order before drawing.
    // Both ends and all whole numbers between them are expected, seven values in all.
    for (ETrait trait : {kTraitSize, kTraitMarkingFactor, kTraitSpotFactor, kTraitLegOffset, kTraitBodyOffset})
        EXPECT_EQ(Mixes(trait, 4, -2), Span(-2, 4)) << trait;
    // These traits are positions in colour tables, so a value between the parents, such as 6,
    // would be a colour that neither of them has.
    for (int trait : {int(kTraitEyelidColor), 14, 18})
        EXPECT_EQ(Mixes(trait, 3, 9), (std::set<int>{3, 9})) << trait;
}

TEST(XPhenotypeTraitTest, SetTraitClampsToEachRange)
{
    XPhenotype p;
    struct Case {
        int trait, value, stored;
    };
    // Each row steps over one end of a range, so the stored value shows that end: size, for
    // example, runs from 75 to 160. The upper end for ancestor traits depends on the length of the
    // list.
    const Case cases[] = {{kTraitSize, 200, 160},     {kTraitSize, 10, 75},      {kTraitEyeColor, -5, 0},
                          {kTraitEyelidColor, 40, 17}, {16, 12, 9},               {kTraitSpotFactor, 101, 100},
                          {kTraitLegOffset, 30, 20},   {kTraitBodyOffset, -60, -50},
                          // No ancestors yet: every ancestor trait names ancestor 0.
                          {kTraitEars, 3, 0},          {kTraitSpot2, -1, 0}};
    for (const Case& c : cases) {
        p.SetTrait(c.trait, c.value);
        EXPECT_EQ(p.traits[c.trait], c.stored) << c.trait << " <- " << c.value;
    }
}

TEST(XPhenotypeTraitTest, ValuesBecomeColoursAndFurCodes)
{
    XPhenotype p;
    struct Case {
        int trait, index, value;
    };
    // Colour traits go through a table, so index 43 of the eye colours reads as 120 and index 6 of
    // the fur colours as ramp 8. Size has no table and reads as itself.
    const Case cases[] = {{kTraitEyeColor, 0, 75},    {kTraitEyeColor, 43, 120}, {kTraitEyeColor, 92, 99},
                          {kTraitEyelidColor, 0, 18}, {kTraitEyelidColor, 17, 244}, {14, 5, 5},
                          {15, 6, 8},                 {18, 9, 11},               {kTraitSize, 120, 120}};
    for (const Case& c : cases) {
        p.traits[c.trait] = c.index;
        EXPECT_EQ(p.GetIntVal(c.trait), c.value) << c.trait << " " << c.index;
    }
    // Ramps no fur colour uses read as the nearest lower one.
    EXPECT_EQ(FurColor.GetIndex(7), 5);
    // Ramp 13 lies above ramp 11, which index 9 holds, so it falls back to that index. Ramp 7 lies
    // between 5 and 8 and falls back to 5.
    EXPECT_EQ(FurColor.GetIndex(13), 9);
    int min, max, def;
    // An unknown trait number gets a minimum above its maximum, an empty range, and a default of
    // 0.
    XPhenotype::GetStaticInfo(99, min, max, def);
    EXPECT_EQ(std::vector<int>({min, max, def}), std::vector<int>({0, -32768, 0}));
}

// Adds nothing to LooksTest except a suite name; the content folder and the helpers come from
// there.
class XPhenotypeLooksTest : public LooksTest {};

TEST_F(XPhenotypeLooksTest, NumbersAreReadFromABody)
{
    XPhenotype p;
    p.AppendAncestor(kBramble, 6, nullptr);
    p.AppendAncestor(kTansy, 5, nullptr);
    // The references are taken after both appends, so neither is held while the list grows.
    const Zavev& bramble = p.GetAncestorList()[0];
    const Zavev& tansy = p.GetAncestorList()[1];
    struct Case {
        const Zavev& body;
        int trait, value;
    };
    // Expected values are in the form a trait stores, so a coat on ramp 10 is index 8. Size reads
    // as 0 although Tansy is 90 wide: the body's width is not reported through this call.
    const Case cases[] = {
        {tansy, 14, 5},   // ginger coat
        {bramble, 14, 8}, // blue-grey coat (ramp 10)
        {bramble, 15, 0}, // white chest
        {bramble, 18, 8}, // no fifth area: the first area's colour
        {bramble, kTraitMarkingFactor, 90},
        {bramble, kTraitSpotFactor, 75},
        {bramble, kTraitLegOffset, 12},
        {bramble, kTraitBodyOffset, -10},
        {tansy, kTraitSpotFactor, 60},
        {tansy, kTraitLegOffset, 0},
        {tansy, kTraitSize, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XPhenotype::GetTraitValueFromLnz(c.trait, c.body), c.value) << c.body.GetFileName() << " " << c.trait;
    // The missing areas 3 and 4 take one of the present ones.
    for (int i = 0; i < 40; ++i) {
        const int v = XPhenotype::GetTraitValueFromLnz(16, bramble);
        EXPECT_TRUE(v == 8 || v == 0) << v;
    }

    // Colours exactly in a table read as their index.
    Zavev body;
    // A copy is recoloured so that the Tansy in the list keeps her own colours. The eye colour is
    // looked up through the ball that mEyes[2] names, and 120 is entry 43 of the eye table, as in
    // the conversion test above.
    body.Copy(tansy, true);
    body.mSavedColor[body.mEyes[2]] = 120;
    body.mEyelidSavedColor = 95;
    EXPECT_EQ(XPhenotype::GetTraitValueFromLnz(kTraitEyeColor, body), 43);
    EXPECT_EQ(XPhenotype::GetTraitValueFromLnz(kTraitEyelidColor, body), 12);
}

TEST_F(XPhenotypeLooksTest, AppendingAListedFileAndSeedLoadsNothing)
{
    XPhenotype p;
    EXPECT_EQ(p.AppendAncestor(kTansy, 5, nullptr), 0);
    // Gone from the disk: only a new load would notice.
    std::filesystem::remove(mTemp.Path() / "content/KviFiles/Cat/Tansy/Tansy.lnz");
    // Same file in other letter case, same seed: the entry is found without regard to case, and
    // its position is returned again.
    EXPECT_EQ(p.AppendAncestor("\\KVIFILES\\cat\\tansy\\TANSY.LNZ", 5, nullptr), 0);
    EXPECT_EQ(p.GetAncestorList().GetCount(), 1);
    // Another seed makes another entry, which needs a load, and that fails because the file is
    // gone. This also proves that the removal above took effect.
    EXPECT_NE(Raised([&] { p.AppendAncestor(kTansy, 6, nullptr); }), kErrNone);
    // Position 1 shows that the failed append left no entry behind.
    EXPECT_EQ(p.AppendAncestor(kBramble, 5, nullptr), 1);
    EXPECT_EQ(p.GetAncestorList().GetCount(), 2);

    std::vector<ETrait> mine, others;
    p.traits[kTraitEars] = 1;
    // The ears name ancestor 1, Bramble, and the remaining eleven ancestor traits still name Tansy
    // at 0.
    p.FindMyTraits("\\kvifiles\\cat\\BRAMBLE\\bramble.lnz", mine, others);
    EXPECT_EQ(mine, std::vector<ETrait>({kTraitEars}));
    EXPECT_EQ(others.size(), 11u);
}

TEST_F(XPhenotypeLooksTest, BodiesWithoutASizeAreRefusedForMixing)
{
    // The first number under Default Scales is the size that counts here. It is 0 in this body and
    // -4 in its young form, while Grown.lnz has a usable 90 but shares that young form.
    const std::string flat = "[Species]\n1\n[Num Glomz]\n67\n[Default Scales]\n0\n130\n[Little one]\nFlatKitten.lnz\n";
    Put("\\KviFiles\\Cat\\Flat\\Flat.lnz", flat);
    Put("\\KviFiles\\Cat\\Flat\\FlatKitten.lnz", "[Species]\n1\n[Num Glomz]\n67\n[Default Scales]\n-4\n100\n");
    Put("\\KviFiles\\Cat\\Flat\\Grown.lnz",
        "[Species]\n1\n[Num Glomz]\n67\n[Default Scales]\n90\n125\n[Little one]\nFlatKitten.lnz\n");
    XPhenotype p;
    p.AppendAncestor(kTansy, 5, nullptr);
    EXPECT_EQ(Raised([&] { p.AppendAncestor("\\KviFiles\\Cat\\Flat\\Flat.lnz", 5, nullptr); }), kErrDataCorruption);
    // Loading straight into position 0 must fail before Tansy, who stands there, is replaced.
    EXPECT_EQ(Raised([&] { p._Load(0, "\\KviFiles\\Cat\\Flat\\Flat.lnz", 5, nullptr); }), kErrDataCorruption);
    ASSERT_EQ(p.GetAncestorList().GetCount(), 1);
    EXPECT_STREQ(p.GetAncestorList()[0].GetFileName(), kTansy) << "the list is left as it was";

    // A grown body whose young form has no size: its young phenotype cannot be made.
    XPhenotype adult;
    // Accepted, since the grown body's own size is 90; the young form's size matters once
    // CreateKittenFromAdult needs it.
    adult.AppendAncestor("\\KviFiles\\Cat\\Flat\\Grown.lnz", 5, nullptr);
    XPhenotype young;
    EXPECT_EQ(Raised([&] { young.CreateKittenFromAdult(adult); }), kErrDataCorruption);
}

TEST_F(XPhenotypeLooksTest, PrimaryBreedIsTheHeadsUnlessAnotherPartIsStrictlyCloserInSize)
{
    // Tansy is 90 wide, Dapple 100.
    struct Case {
        int head, others, size, primary;
    };
    // At 95 both cats are 5 away, and a tie keeps the head's breed. At 94 Tansy is 4 away against
    // 6 and wins; at 96 Dapple does. In the last row 75 is nearer to Tansy, but no part comes from
    // her, so she is not considered.
    const Case cases[] = {{1, 0, 95, 1}, {0, 1, 95, 0}, {1, 0, 94, 0}, {0, 1, 96, 1}, {1, 1, 75, 1}};
    for (const Case& c : cases) {
        XPhenotype p;
        p.AppendAncestor(kTansy, 5, nullptr);
        p.AppendAncestor(kDapple, 5, nullptr);
        for (int trait = kTraitEars; trait <= kTraitFur; ++trait) p.traits[trait] = c.others;
        // Set after the loop, so that the head keeps its own value even if the loop has covered
        // it.
        p.traits[kTraitHead] = c.head;
        p.traits[kTraitSize] = c.size;
        EXPECT_EQ(p.CalculatePrimaryBreed(), c.primary) << c.head << " " << c.size;
        EXPECT_EQ(p.traits[kTraitPrimary], c.primary);
    }
}

TEST_F(XPhenotypeLooksTest, YoungFormTakesTheYoungBodiesAndARescaledSize)
{
    // Everything from Tansy at position 0 except the ears, which name Bramble at position 1.
    XPhenotype adult = LooksTest::Phenotype(0, {kTraitEars});
    adult.traits[kTraitSize] = 99;
    adult.spotSeed = 42;
    XPhenotype young;
    young.CreateKittenFromAdult(adult);
    ASSERT_EQ(young.GetAncestorList().GetCount(), 2);
    EXPECT_STREQ(young.GetAncestorList()[0].GetFileName(), "\\KviFiles\\Cat\\Tansy\\TansyKitten.lnz");
    EXPECT_STREQ(young.GetAncestorList()[1].GetFileName(), "\\KviFiles\\Cat\\Bramble\\BrambleKitten.lnz");
    EXPECT_EQ(young.GetAncestorList()[1].GetRandSeed(), 6u);
    // 60 (the young Tansy) x 99 / 90 (the grown one).
    EXPECT_EQ(young.traits[kTraitSize], 66);
    // The same rule on a plain size: 60 x 90 / 90 is 60. Any trait other than size must pass
    // through unchanged, as the eye colour does on the next line.
    EXPECT_EQ(young.AdjustKittenSizeTrait(kTraitSize, 90, adult), 60);
    EXPECT_EQ(young.AdjustKittenSizeTrait(kTraitEyeColor, 90, adult), 90);
    EXPECT_EQ(young.spotSeed, 42);
    EXPECT_EQ(young.traits[kTraitEars], 1);
    EXPECT_EQ(adult.GetAncestorList().GetCount(), 2) << "the adult keeps its own list";

    // Syncing drops the rescaled 66 and goes back to the width written in the young body.
    young.SyncKittenToAdult(adult);
    EXPECT_EQ(young.traits[kTraitSize], 60) << "the young primary's own size";
}

TEST_F(XPhenotypeLooksTest, DefaultsAndShufflesStayInRangeAndSizeFollowsThePrimary)
{
    XPhenotype p = LooksTest::Phenotype(0, {});
    // Ancestor 1 is given to all ancestor traits but the two spot traits, which stay at 0. Size
    // becomes Bramble's own width, 105.
    p.SetToDefault(1);
    for (int trait : kAncestorTraits)
        EXPECT_EQ(p.traits[trait], trait == kTraitSpot1 || trait == kTraitSpot2 ? 0 : 1) << trait;
    EXPECT_EQ(p.traits[kTraitSize], 105);
    // A value off its default, so that the next call has something to reset.
    p.traits[kTraitLegOffset] = 7;
    // With -1 each trait gets the default that GetInfo reports, except size, which follows the
    // primary ancestor: 0, hence Tansy's 90.
    p.SetToDefault(-1);
    for (int trait = 1; trait < kTraitCount; ++trait) {
        int min, max, def;
        p.GetInfo(trait, min, max, def);
        EXPECT_EQ(p.traits[trait], trait == kTraitSize ? 90 : def) << trait;
    }
    for (int round = 0; round < 30; ++round) {
        // Odd rounds shuffle over the whole list, even rounds between the two named ancestors. As
        // the list holds just these two, the same ranges apply to both.
        round % 2 ? p.ShuffleTraits() : p.ShuffleTraits(0, 1);
        for (int trait = 1; trait < kTraitCount; ++trait) {
            int min, max, def;
            p.GetInfo(trait, min, max, def);
            EXPECT_TRUE(p.traits[trait] >= min && p.traits[trait] <= max) << trait << " " << p.traits[trait];
        }
        EXPECT_EQ(p.traits[kTraitSize], p.traits[kTraitPrimary] == 0 ? 90 : 105);
    }
}

} // namespace
