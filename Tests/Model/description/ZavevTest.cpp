/*
 * Checks a whole description from its text to its tables and back. Load turns the text into tables
 * of balls, lines, whiskers, moves and paint balls, with added balls numbered after the base
 * balls. StreamOut writes the tables as text again, StreamOutCache and StreamInCache carry that
 * text in a pet file, and Average and Copy build one description from others. Many tests share the
 * critter fixture, whose ten base and three added balls are numbered 0 to 12.
 */
#include "Model/description/Zavev.h"

#include "Model/clothes/ClothingAdjustment.h"
#include "Support/ZavevTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

namespace {

class ZavevTest : public LnzTest {
protected:
    static std::string Breed(const char* relative)
    {
        // A file that cannot be opened gives an empty string, not an error, so a caller has to
        // check for it.
        std::ifstream in(std::string(KOVI_TEST_FIXTURES) + "/../Content/Breeds/" + relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    static std::string Replace(std::string text, const std::string& from, const std::string& to)
    {
        const size_t at = text.find(from);
        // Only the first match is replaced. A text that no longer holds the wanted part fails
        // here, instead of quietly giving the averaging test two equal parents.
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    }

    static std::string Written(Zavev& z)
    {
        std::ostringstream out;
        z.StreamOut(out);
        return out.str();
    }
};

TEST_F(ZavevTest, CritterLoadsEverySection)
{
    Zavev z;
    ASSERT_EQ(Load(z, Fixture("Critter.lnz")), kErrNone);
    EXPECT_TRUE(mWarnings.empty()) << mWarnings.front();
    ASSERT_TRUE(z.IsValid());

    EXPECT_STREQ(z.mBreedName, "Critter");
    EXPECT_STREQ(z.mSounds, "chirp squeak");
    EXPECT_EQ(z.mNumBaseBalls, 10);
    EXPECT_EQ(z.mNumAddBalls, 3);
    EXPECT_EQ(z.mDefaultGlueBall, 0) << "key ball 1 stands in for an unset glue ball";
    EXPECT_EQ(z.mHeadRotationLimits[0], -60);
    EXPECT_EQ(z.mHeadTiltLimits[1], 45);
    EXPECT_EQ(z.mLegExtension[1], -2);

    // An added ball hung on an earlier added ball hangs on that one's base, offsets summed; an override of an
    // added ball's colour lands in its record too.
    const BallAdd& tip = z.mAddBalls[1];
    // Ball 10 sits at 0, -6, 0 on ball 4 and the tip, ball 11, adds 1 and -4, which makes 1 and
    // -10.
    EXPECT_EQ(tip.base, 4);
    EXPECT_EQ(tip.x, 1);
    EXPECT_EQ(tip.y, -10);
    EXPECT_EQ(tip.color, 36);
    EXPECT_EQ(tip.colorGroup, 3);
    EXPECT_EQ(z.mColor[11], 36);
    EXPECT_EQ(z.mOutlineColor[10], 244);
    EXPECT_EQ(z.mNumAddGroups, 2);
    EXPECT_EQ(z.mFuzz[1], 3);

    // Glomz Info, with the colour rule and the eyes' "no outline".
    EXPECT_EQ(z.mColor[6], 245);
    EXPECT_EQ(z.mColor[8], 244);
    EXPECT_EQ(z.mOutlineColor[8], -1);
    EXPECT_EQ(z.mBallSize[8], -2);
    EXPECT_EQ(z.mEyelidColor, 245);
    EXPECT_EQ(z.mEyelidColorGroup, 2);

    // Lines: the section's default thickness, drawn over the balls since lines are not drawn first, and an
    // outline mode of -1 only when both outline colours are none.
    ASSERT_EQ(z.mNumLines, 5);
    EXPECT_EQ(z.mLines[1].startThickness, 90);
    EXPECT_EQ(z.mLines[1].endThickness, 90);
    EXPECT_EQ(z.mLines[1].drawOver, 1);
    EXPECT_EQ(z.mLines[1].outlineMode, 0);
    EXPECT_EQ(z.mLines[1].leftColor, 244);
    EXPECT_EQ(z.mLines[4].outlineMode, -1);
    EXPECT_EQ(z.mBallLines[0].count, 3);
    EXPECT_EQ(z.mBallLines[4].count, 2);
    EXPECT_EQ(z.mBallLines[4].drawOver, 1);

    // The whisker takes its end ball's colour; the end ball moves to the whisker area, in its record too.
    EXPECT_EQ(z.mWhiskers[0].start, 5);
    EXPECT_EQ(z.mWhiskers[0].end, 12);
    EXPECT_EQ(z.mWhiskers[0].color, 11);
    EXPECT_EQ(z.mBallWhiskers[5].count, 1);
    EXPECT_EQ(z.GetBodyArea(12), kAreaWhisker);
    EXPECT_EQ(z.mAddBalls[2].bodyArea, kAreaWhisker);
    // Areas from sections come after the added balls took their base balls' (none yet, for no species).
    EXPECT_EQ(z.GetBodyArea(10), kAreaNone);
    EXPECT_EQ(z.mNumHeadBalls, 7);

    const BallState& shot = z.mHeadShot;
    EXPECT_EQ(shot.commonScale, 80);
    EXPECT_EQ(shot.frame, 3);
    EXPECT_EQ(shot.rotationY, 10);
    EXPECT_EQ(shot.rotationZ, -5);
    EXPECT_EQ(shot.rotationX, 7);
    EXPECT_EQ(shot.headRoll, 3);
    EXPECT_EQ(shot.lid[1], 60);
    EXPECT_EQ(shot.lidTilt[1], 5);
    EXPECT_EQ(shot.lidTilt[0], -5);
    EXPECT_EQ(shot.lookX, 2);
    EXPECT_EQ(shot.lookMode, 1);

    // A move is found by its ball and the second number together: ball 3 has one under 0 and none
    // under -1, and a miss answers null.
    ASSERT_NE(z.GetBallMove(2, -1), nullptr);
    EXPECT_EQ(z.GetBallMove(2, -1)->dx, 1);
    EXPECT_NE(z.GetBallMove(3, 0), nullptr);
    EXPECT_EQ(z.GetBallMove(3, -1), nullptr);
    EXPECT_TRUE(z.mProjectsAddedBalls);

    ASSERT_EQ(z.mTextureInfo[4].paintBalls.GetCount(), 1);
    const PaintBallInfo& spot = z.mTextureInfo[4].paintBalls[0];
    // The direction is stored at length 1: 0.6 squared and 0.8 squared add up to 1.
    EXPECT_NEAR(spot.mDirection[0], 0.6, 1e-9);
    EXPECT_NEAR(spot.mDirection[1], -0.8, 1e-9);
    EXPECT_TRUE(spot.mDepth);
    EXPECT_EQ(z.mTextureInfo[5].paintBalls.GetCount(), 1) << "one alternative of the variation";

    // Groups 0 to 3 are used by balls and paint balls; the rest are free.
    ASSERT_EQ(z.mNumUnusedGroups, 11);
    // There are 15 groups, 0 to 14. With 0 to 3 in use, 11 remain, listed in rising order from 4,
    // so entry 10 is group 14.
    EXPECT_EQ(z.mUnusedGroups[0], 4);
    EXPECT_EQ(z.mUnusedGroups[10], 14);

    ASSERT_NE(z.GetClothingAdjustment(), nullptr);
    EXPECT_TRUE(z.GetClothingAdjustment()->mRecords[kClothHat].present);
    EXPECT_EQ(z.GetClothingAdjustment()->mRecords[kClothHat].y, -2);
    EXPECT_DOUBLE_EQ(z.GetClothingAdjustment()->mRecords[kClothShirt].factor, 1.25);
}

TEST_F(ZavevTest, BallsAnswerTheTraitOfTheirArea)
{
    Zavev z;
    ASSERT_EQ(Load(z, Fixture("Critter.lnz")), kErrNone);
    const struct {
        int ball;
        ETrait trait;
    } cases[] = {{0, kTraitBody}, {2, kTraitLegs}, {3, kTraitLegs}, {4, kTraitHead},
                 {10, kTraitCount}, {12, kTraitWhiskers}, {13, kTraitCount}, {600, kTraitCount}};
    // Ball 10 exists but has no area; 13 is the first number past the critter's balls and 600 lies
    // far beyond them. All three answer kTraitCount.
    for (const auto& c : cases) EXPECT_EQ(z.GetTraitFromBall(c.ball), c.trait) << "ball " << c.ball;
}

TEST_F(ZavevTest, AddedBallsTakeTheirAreaFromTheirBaseOrTheirLines)
{
    // Cat balls: 24 head (head area), 40 snout (jowls), 2 belly (body).
    Zavev z;
    // The four added balls become 67 to 70 after the cat's 67 base balls. The first three hang on
    // ball 24 and get different areas through their lines and the omission; the fourth names an
    // area, 13, in its twelfth number.
    ASSERT_EQ(Load(z, "[Num Glomz]\n67\n[Species]\n1\n[Lnz Version]\n2\n"
                      "[Add Ball]\n24 0 -5 0\n24 0 5 0\n24 1 1 1\n3 0 0 0 40 0 0 1 -1 2 0 13\n"
                      "[Zavev]\n67 2\n68 2\n68 40\n"
                      "[Omissions]\n69\n"),
              kErrNone);
    EXPECT_EQ(z.GetBodyArea(67), kAreaHead) << "a line to the body does not decide";
    EXPECT_EQ(z.GetBodyArea(68), kAreaJowlz) << "the first line to another area decides";
    EXPECT_EQ(z.GetBodyArea(69), kAreaNone) << "an omitted added ball has no area";
    EXPECT_EQ(z.GetBodyArea(70), kAreaTail) << "its own area";
    EXPECT_EQ(z.mAddBalls[1].bodyArea, kAreaJowlz);
}

TEST_F(ZavevTest, ColourRuleAppliesToEveryColourField)
{
    const struct {
        int in, out;
    } cases[] = {{0, 244}, {255, 245}, {8, 248}, {9, 7}, {10, 10}, {7, 7}, {244, 244}, {149, 149}};
    // Of these inputs only 0, 255, 8 and 9 are changed. 244 has to stay 244, since written text is
    // loaded through the same rule again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        const std::string n = std::to_string(c.in);
        Zavev z;
        ASSERT_EQ(Load(z, "[Num Glomz]\n2\n"
                          "[Glomz Info]\n" + n + " " + n + "\n40\n"
                          "[256 Eyelid Color]\n" + n + " -1\n"
                          "[Add Ball]\n0 1 0 0 " + n + " " + n + "\n"
                          "[Zavev]\n0 1 0 " + n + " " + n + " " + n + "\n"
                          "[Paint Glomz]\n0 30 0 0 -1 " + n + " " + n + " 0 2\n"),
                  kErrNone);
        EXPECT_EQ(z.mColor[0], c.out);
        EXPECT_EQ(z.mOutlineColor[0], c.out);
        EXPECT_EQ(z.mEyelidColor, c.out);
        EXPECT_EQ(z.mAddBalls[0].color, c.out);
        EXPECT_EQ(z.mAddBalls[0].outlineColor, c.out);
        EXPECT_EQ(z.mColor[2], c.out);
        EXPECT_EQ(z.mLines[0].color, c.out);
        EXPECT_EQ(z.mLines[0].leftColor, c.out);
        EXPECT_EQ(z.mLines[0].rightColor, c.out);
        EXPECT_EQ(z.mTextureInfo[0].paintBalls[0].mColor, c.out);
        EXPECT_EQ(z.mTextureInfo[0].paintBalls[0].GetOutlineColor(), c.out);
    }
}

TEST_F(ZavevTest, WrittenTextLoadsBackToTheSameTables)
{
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"critter", Fixture("Critter.lnz")},
        {"cat", Breed("Cat/Tansy/Tansy.lnz")},
        {"dog", Breed("Dog/Dapple/Dapple.lnz")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.text.empty());
        Zavev original;
        ASSERT_EQ(Load(original, c.text, 11), kErrNone);
        const std::string written = Written(original);

        Zavev reread;
        ASSERT_EQ(Load(reread, written, 11, "Written.lnz"), kErrNone);
        ExpectSameTables(original, reread);
        // The second writing must match the first, or a description saved and loaded again and
        // again would drift.
        EXPECT_EQ(Written(reread), written) << "writing is stable";

        // The copy kept in a pet file serves the next load in place of the file.
        std::stringstream record;
        original.StreamOutCache(record);
        Zavev fromPet;
        fromPet.StreamInCache(record);
        ASSERT_TRUE(record.good());
        EXPECT_EQ(fromPet.GetCachedText(), written);
        // No such file exists, so the load can only succeed from the text that StreamInCache put
        // in place before; that call has to come first.
        fromPet.LoadZavevFile("\\Test\\NoSuchFile.lnz", nullptr, 11);
        ExpectSameTables(original, fromPet);
    }
    EXPECT_TRUE(mWarnings.empty()) << mWarnings.front();
}

TEST_F(ZavevTest, CachedTextRecordAlwaysEndsWithItsMark)
{
    // A record is the text, one zero byte that ends it and these four bytes, which let the reader
    // tell a whole record from a cut one.
    const std::string mark("\xAA\xCC\xBB\x03", 4);
    Zavev invalid;
    std::stringstream empty;
    invalid.StreamOutCache(empty);
    // A description that was never loaded has no text to give, yet it still writes five bytes,
    // which read back as no text and not as an error.
    EXPECT_EQ(empty.str(), std::string(1, '\0') + mark);
    Zavev reader;
    reader.StreamInCache(empty);
    EXPECT_FALSE(empty.fail());
    EXPECT_TRUE(reader.GetCachedText().empty());

    Zavev z;
    ASSERT_EQ(Load(z, "[Num Glomz]\n1\n[Breed Name]\nMark\n"), kErrNone);
    std::stringstream good;
    z.StreamOutCache(good);
    const std::string bytes = good.str();
    ASSERT_GE(bytes.size(), 5u);
    EXPECT_EQ(bytes.substr(bytes.size() - 4), mark);
    EXPECT_EQ(bytes[bytes.size() - 5], '\0');

    // The three damaged records lack the last byte of the mark, carry another mark, or have no
    // zero byte. Each one fails the stream, and no half-read text is kept.
    for (const std::string& bad : {bytes.substr(0, bytes.size() - 1), bytes.substr(0, bytes.size() - 4) + "ABCD",
                                   std::string("no zero byte at all")}) {
        std::stringstream in(bad);
        Zavev r;
        r.StreamInCache(in);
        EXPECT_TRUE(in.fail());
        EXPECT_TRUE(r.GetCachedText().empty());
    }
}

TEST_F(ZavevTest, AverageAtNoneAndAllGivesEachParent)
{
    const std::string a = Fixture("Critter.lnz");
    // The edits for the second parent change only values and leave the lists of added balls, moves
    // and paint balls at the same length, so that the entries can be mixed pair by pair.
    std::string b = Replace(a, "[Default Scales]\n80\n110", "[Default Scales]\n120\n150");
    b = Replace(b, "[Body Extension]\n5", "[Body Extension]\n25");
    b = Replace(b, "0 -3 4", "0 -9 10");
    b = Replace(b, "2 1 0 0", "2 11 0 0");
    b = Replace(b, "4 0 -6 0", "4 10 -6 0");
    b = Replace(b, "0 30  0 -1 0", "0 70  1 -1 0");
    b = Replace(b, "0 1 50", "0 1 90");
    b = Replace(b, "[Fuzz Override]\n1 3", "[Fuzz Override]\n1 7");
    b = Replace(b, "Hat 0 -2 1 0.9", "Hat 4 -2 1 0.9");
    Zavev first, second;
    ASSERT_EQ(Load(first, a, 5, "First.lnz"), kErrNone);
    ASSERT_EQ(Load(second, b, 5, "Second.lnz"), kErrNone);

    Zavev none, all, half;
    // The percentage is the share of the second parent: 0 gives the first one and 100 the second.
    none.Average(first, second, 0);
    all.Average(first, second, 100);
    half.Average(first, second, 50);
    {
        SCOPED_TRACE("0 percent");
        ExpectSameTables(none, first);
    }
    {
        SCOPED_TRACE("100 percent");
        // The head-shot pose is not mixed: it stays the first's.
        EXPECT_EQ(all.mHeadShot.commonScale, first.mHeadShot.commonScale);
        all.mHeadShot = second.mHeadShot;
        ExpectSameTables(all, second);
    }
    // Each value lies halfway between its parents: the scale is 80 + (120 - 80) * 50 / 100 = 100,
    // and the move from 1 and 11 gives 6. Values below zero mix alike, -3 and -9 giving -6.
    EXPECT_EQ(half.mDefaultScales[0], 100);
    EXPECT_EQ(half.mBodyExtension, 15);
    EXPECT_EQ(half.mThin[0], -6);
    EXPECT_EQ(half.mMoves[0].dx, 6);
    EXPECT_EQ(half.mAddBalls[0].x, 5);
    EXPECT_EQ(half.mProjections[0].percent, 70);
    EXPECT_EQ(half.mFuzz[1], 5);
    EXPECT_EQ(half.mTextureInfo[0].paintBalls[0].mDiameter, 50);
    EXPECT_EQ(half.GetClothingAdjustment()->mRecords[kClothHat].x, 2);
    EXPECT_TRUE(mWarnings.empty());

    // Different added-ball lists: the first's stands, with a diagnostic.
    const std::string withoutTip = Replace(a, "5 4 0 -2   11 -1 0   0 -1 -1 -4   0 0\n", "");
    Zavev fewer, mixed;
    ASSERT_EQ(Load(fewer, withoutTip, 5, "Fewer.lnz"), kErrDataCorruption) << "whisker and projection name the ball";
    ASSERT_EQ(Load(fewer, Replace(Replace(withoutTip, "\n5 12", "\n5 10"), "\n5 12", "\n5 10"), 5, "Fewer.lnz"),
              kErrNone);
    // At 100 percent the offsets would come from the second parent, but lists of three and two
    // added balls are not paired, so the first's stays unmixed.
    mixed.Average(first, fewer, 100);
    EXPECT_TRUE(Warned("Add ball lists are different"));
    EXPECT_EQ(mixed.mNumAddBalls, 3);
    EXPECT_EQ(mixed.mAddBalls[0].x, 0);
}

TEST_F(ZavevTest, CopyLeavesTheShapeUnlessFull)
{
    Zavev source;
    ASSERT_EQ(Load(source, Fixture("Critter.lnz")), kErrNone);
    Zavev shallow, full;
    // Without the full flag, breed name, colours, file name and seed are taken, while scales,
    // extensions and moves stay at the defaults of a new object, such as 100 for a scale.
    shallow.Copy(source, false);
    full.Copy(source, true);
    ExpectSameTables(full, source);
    EXPECT_STREQ(shallow.mBreedName, "Critter");
    EXPECT_EQ(shallow.mColor[6], 245);
    EXPECT_EQ(shallow.mBodyExtension, 0);
    EXPECT_EQ(shallow.mDefaultScales[0], 100);
    EXPECT_EQ(shallow.mNumMoves, 0);
    EXPECT_STREQ(shallow.GetFileName(), source.GetFileName());
    EXPECT_EQ(shallow.GetRandSeed(), source.GetRandSeed());
}

TEST_F(ZavevTest, CatFilesBelowVersionTwoKeepTheSpeciesAreas)
{
    const struct {
        int species, version, expectedArea;
    } cases[] = {{1, 1, 3}, {1, 2, kAreaHead}, {2, 1, 3}, {0, 1, kAreaHead}, {0, 2, kAreaHead}};
    // Ball 0 is named in [Head Balls]. With species 1 or 2 and version 1 that section is passed
    // over and the species' own area, 3, stays; with species 1 at version 2, or without a species
    // at either version, the section decides.
    for (const auto& c : cases) {
        SCOPED_TRACE("species " + std::to_string(c.species) + " version " + std::to_string(c.version));
        Zavev z;
        ASSERT_EQ(Load(z, "[Num Glomz]\n67\n[Species]\n" + std::to_string(c.species) + "\n[Lnz Version]\n" +
                              std::to_string(c.version) + "\n[Head Balls]\n0\n"),
                  kErrNone);
        EXPECT_EQ(z.GetBodyArea(0), c.expectedArea);
    }
}

TEST_F(ZavevTest, OutOfRangeNumbersAreDataCorruption)
{
    std::string manyLines = "[Zavev]\n", crowded = "[Zavev]\n", manyMoves = "[Move]\n", manyAdded = "[Add Ball]\n";
    for (int i = 0; i < 257; ++i) manyLines += std::to_string(i % 10) + " " + std::to_string((i + 1) % 10) + "\n";
    for (int i = 0; i < 33; ++i) crowded += "0 " + std::to_string(1 + i % 9) + "\n";
    for (int i = 0; i < 513; ++i) manyMoves += "1 1 1 1\n";
    // Together with the ten base balls these make 513 balls, so the last would be number 512,
    // which [No Texture Rotate] below refuses too.
    for (int i = 0; i < 503; ++i) manyAdded += "0 1 1 1\n";
    std::string whiskers = "[Whiskers]\n", crowdedWhiskers = "[Whiskers]\n";
    for (int i = 0; i < 17; ++i) whiskers += "0 " + std::to_string(1 + i % 9) + "\n";
    for (int i = 0; i < 9; ++i) crowdedWhiskers += "0 " + std::to_string(1 + i) + "\n";
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"base balls", "[Num Glomz]\n600\n"},
        {"species", "[Species]\n7\n"},
        {"colour", "[Glomz Info]\n300\n"},
        {"negative colour", "[Glomz Info]\n-1\n"},
        {"outline colour", "[Glomz Info]\n40 256\n"},
        {"colour group", "[Glomz Info]\n40 0 0 1 2 0 15\n"},
        {"eyelid colour", "[256 Eyelid Color]\n999 0\n"},
        {"line end", "[Zavev]\n0 600\n"},
        {"line end not a ball", "[Zavev]\n0 11\n"},
        {"too many lines", manyLines},
        {"too many lines at one ball", crowded},
        {"too many whiskers", whiskers},
        {"too many whiskers at one ball", crowdedWhiskers},
        {"too many moves", manyMoves},
        {"too many added balls", manyAdded},
        {"added ball on a later one", "[Add Ball]\n11 0 0 0\n0 0 0 0\n"},
        {"body area", "[Add Ball]\n0 0 0 0 40 0 0 0 -1 -1 0 21\n"},
        {"add group", "[Add Ball]\n0 0 0 0 40 0 0 0 -1 -1 0 0 16\n"},
        {"key ball", "[Key Balls]\n4\n99\n"},
        {"eye", "[Eyes]\n520 1\n"},
        {"paint ball", "[Paint Glomz]\n700 30 0 0 -1\n"},
        {"omission", "[Omissions]\n-3\n"},
        {"no texture rotate", "[No Texture Rotate]\n2\n512\n"},
        {"glue ball", "[Default Glue Ball]\n4000\n"},
        {"texture size", "[Texture List]\nfur.bmp 1 100000 64\n"},
        {"variation", "[Zavev]\n# 0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Zavev z;
        // The base ball count can come last, since the order of sections does not matter. The
        // first of two equal keys wins, so the first case keeps its 600. With ten base balls, a
        // line end at 11 names no ball, and added ball 10 cannot hang on 11, which comes after it.
        EXPECT_EQ(Load(z, c.text + "[Num Glomz]\n10\n"), kErrDataCorruption);
        EXPECT_FALSE(z.IsValid());
    }
}

TEST_F(ZavevTest, TexturesThatDoNotLoadKeepTheirNumber)
{
    Zavev z;
    // The list stops at the line that begins with END, so two textures are counted.
    ASSERT_EQ(Load(z, "[Num Glomz]\n2\n"
                      "[Texture List]\nfur.bmp 35 64 64\n..\\..\\secret.bmp 1\nEND of the list\nnot read 3\n"
                      "[Glomz Info]\n40 0 0 1 2 0 0 0\n40 0 0 1 2 0 0 1\n"
                      "[Paint Glomz]\n0 30 0 0 -1 40 -1 0 -1 -1 1 1\n"),
              kErrNone);
    EXPECT_TRUE(Warned("texture 'fur.bmp' did not load"));
    EXPECT_TRUE(Warned("texture '..\\..\\secret.bmp' did not load"));
    ASSERT_EQ(z.GetNumTextures(), 2);
    // A texture that did not load keeps its place with a null pointer, while the balls and paint
    // balls that refer to it get -1 for no texture.
    EXPECT_EQ(z.GetTexture(0).texture, nullptr);
    EXPECT_EQ(z.mTextureInfo[0].texture, -1);
    EXPECT_EQ(z.mTextureInfo[1].texture, -1);
    EXPECT_EQ(z.mTextureInfo[0].paintBalls[0].mTexture, -1);
    // Both names are written back, so the numbers of later textures stay.
    const std::string written = Written(z);
    // The sizes left out for the second texture come back as 256, and the first one's 35 is
    // written as 30.
    EXPECT_NE(written.find("[Texture List]\nfur.bmp 30 64 64\n..\\..\\secret.bmp 1 256 256\n"), std::string::npos);
}

TEST_F(ZavevTest, YoungPetFileLiesBesideTheDescription)
{
    const struct {
        const char* file;
        const char* littleOne;
        const char* expected;
    } cases[] = {
        {"\\KviFiles\\Cat\\Tabby\\Tabby.lnz", "Kit.lnz", "\\KviFiles\\Cat\\Tabby\\Kit.lnz"},
        {"\\KviFiles\\Cat\\Tabby\\Tabby.lnz", "X", ""},
        {"Plain.lnz", "Kit.lnz", "Kit.lnz"},
        {"\\KviFiles\\Cat\\Tabby\\Tabby.lnz", "..\\..\\..\\outside.lnz", ""},
        {"\\KviFiles\\Cat\\Tabby\\Tabby.lnz", "/etc/passwd", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.littleOne);
        Put(c.file, std::string("[Little one]\n") + c.littleOne + "\n");
        Zavev z;
        ASSERT_NO_THROW(z.LoadZavevFile(c.file, nullptr, 3));
        char young[260] = "junk";
        // An empty expected name stands for a refusal, where the answer is false and the buffer,
        // filled with junk beforehand, must end up empty. A plain name is taken from the
        // description's own folder, while a climbing name and a host path are refused.
        EXPECT_EQ(z.GetKittenLnzFileName(young, sizeof young), *c.expected != 0);
        EXPECT_STREQ(young, c.expected);
    }
}

TEST_F(ZavevTest, SexVariantIsTakenWhenItExists)
{
    Put("\\KviFiles\\Dog\\Rex\\Rex.lnz", "[Breed Name]\nplain\n");
    Zavev z;
    // The variant carries raw_ in front of the file's own name. While it is missing,
    // LoadSexZavevFileIfExists answers false and LoadSexZavevFile falls back to the plain file;
    // once it is there it wins, and GetFileName names the file really loaded.
    EXPECT_FALSE(z.LoadSexZavevFileIfExists("\\KviFiles\\Dog\\Rex\\Rex.lnz", 3, nullptr));
    z.LoadSexZavevFile("\\KviFiles\\Dog\\Rex\\Rex.lnz", 3, nullptr);
    EXPECT_STREQ(z.mBreedName, "plain");
    Put("\\KviFiles\\Dog\\Rex\\raw_Rex.lnz", "[Breed Name]\nraw\n");
    z.LoadSexZavevFile("\\KviFiles\\Dog\\Rex\\Rex.lnz", 3, nullptr);
    EXPECT_STREQ(z.mBreedName, "raw");
    EXPECT_STREQ(z.GetFileName(), "\\KviFiles\\Dog\\Rex\\raw_Rex.lnz");
}

TEST_F(ZavevTest, ReloadingStartsFromTheDefaults)
{
    Zavev z;
    // The full critter is loaded first so that anything a reload failed to clear would show.
    ASSERT_EQ(Load(z, Fixture("Critter.lnz")), kErrNone);
    ASSERT_EQ(Load(z, "[Num Glomz]\n3\n", 7, "Small.lnz"), kErrNone);
    EXPECT_EQ(z.mNumAddBalls, 0);
    EXPECT_EQ(z.mNumLines, 0);
    // Ball 6 had 245 from the critter; 248 is the colour that untouched entries start with.
    EXPECT_EQ(z.mColor[6], 248);
    EXPECT_EQ(z.mTextureInfo[4].paintBalls.GetCount(), 0);
    EXPECT_EQ(z.mBreedName[0], 0);
    EXPECT_EQ(z.GetClothingAdjustment(), nullptr);
    EXPECT_EQ(z.mNumUnusedGroups, 15);
}

} // namespace
