#include "Model/clothes/XFurInfo.h"

#include "Support/ZavevTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// Six base balls with their colours and groups, one added ball; the fur sections are appended.
std::string Creature(const std::string& fur)
{
    return "[Species]\n0\n[Num Glomz]\n6\n"
           "[Glomz Info]\n"
           "21 -1 0 0 -1 0 0 -1\n" // 0: colour ball of area 1 (group 0)
           "27 -1 0 0 -1 0 0 -1\n" // 1: same ramp as ball 0
           "35 -1 0 0 -1 0 0 -1\n" // 2: another ramp
           "50 -1 0 0 -1 0 3 -1\n" // 3: group 3, area 2
           "52 -1 0 0 -1 0 -1 -1\n" // 4: no group
           "35 -1 0 0 -1 0 3 -1\n" // 5: group 3
           "[Add Ball]\n0 1 1 1 30 -1 0 0 -1 -1 4\n"
           "[Paint Glomz]\n1 20 0 0 1 25 -1 0 0 0 -1\n1 20 0 0 1 36 -1 0 0 0 -1\n" +
           fur;
}

TEST_F(LnzTest, FurAreasReadAndWriteBack)
{
    Zavev z;
    ASSERT_EQ(Load(z, Creature("[Fur Color Areas]\n1 0 rampbase: 3 0\n2 40 3 7 -55\n9 1 4\n"
                               "[Fur Pattern Balls]\naddballs: 6 2\nother: 6\n")),
              kErrNone);
    const XFurInfo* fur = z.GetFurInfo();
    ASSERT_NE(fur, nullptr);
    EXPECT_EQ(fur->mAreas[0].colorBall, 0);
    EXPECT_EQ(fur->mAreas[0].rampBase, 2) << "stored one less than written";
    EXPECT_EQ(fur->mAreas[1].colorBall, 40);
    EXPECT_EQ(fur->mGroupArea[3], 1);
    EXPECT_EQ(fur->mGroupArea[7], 1);
    EXPECT_EQ(fur->mGroupArea[4], -1) << "area 9 is outside 1 to 5";
    ASSERT_EQ(fur->mBalls.GetCount(), 1);
    EXPECT_EQ(fur->mBalls[0].area, 1);
    EXPECT_EQ(fur->mBalls[0].ball, 55);
    EXPECT_TRUE(fur->IsFurPatternBall(6));
    EXPECT_FALSE(fur->IsFurPatternBall(2)) << "a base ball carries no pattern";

    std::ostringstream out;
    fur->StreamOut(out);
    EXPECT_EQ(out.str(), "[Fur Color Areas]\n1 0 rampbase: 3 0\n2 40 3 7 -55\n[Fur Pattern Balls]\naddballs: 6\n");

    // Per-ball areas: by group, else area 0 for a grouped ball, none for an ungrouped one.
    EXPECT_EQ(std::vector<int>(fur->mBallArea.begin(), fur->mBallArea.end()),
              std::vector<int>({14, 14, 14, 15, 13, 15, 13}));
}

TEST_F(LnzTest, MarkingsTakeOnlyBallsThatDifferFromTheirFur)
{
    Zavev z;
    ASSERT_EQ(Load(z, Creature("[Fur Color Areas]\n1 0 0\n"
                               "[Fur Markings]\n0 1 2 1:0 1:1 1:7\n1 1 1:1\n[Marking Factor]\n250\n")),
              kErrNone);
    const XFurInfo* fur = z.GetFurInfo();
    ASSERT_NE(fur, nullptr);
    ASSERT_EQ(fur->mMarkings.GetCount(), 2);
    const XFurInfo::FurGroup& spot = fur->mMarkings[0];
    // Ball 1 (27) shares the ramp of the fur (21); ball 2 (35) does not, and gives the marking colour 30.
    EXPECT_EQ(std::vector<int>(spot.markingBalls.begin(), spot.markingBalls.end()), std::vector<int>({2}));
    EXPECT_EQ(spot.markingColor, 30);
    EXPECT_EQ(fur->mBallMarking[1], -1) << "a ball like its fur is in no marking";
    EXPECT_EQ(fur->mBallMarking[2], 0);
    // Paint ball 7 of ball 1 does not exist; of the two that do, the one in the marking's ramp does not differ.
    ASSERT_EQ(spot.markingPaintBalls.GetCount(), 2);
    EXPECT_TRUE(spot.markingPaintBalls[0].differs);
    EXPECT_FALSE(spot.markingPaintBalls[1].differs);
    EXPECT_TRUE(fur->IsMarkingPaintBall({1, 1, false}));
    EXPECT_FALSE(fur->IsMarkingPaintBall({2, 0, false}));

    // A kind-1 marking whose balls all match the fur keeps no paint balls.
    EXPECT_EQ(fur->mMarkings[1].markingBalls.GetCount(), 0);
    EXPECT_EQ(fur->mMarkings[1].markingPaintBalls.GetCount(), 0);

    EXPECT_EQ(fur->mMarkingFactor, 100);
    EXPECT_EQ(fur->mSpotFactor, 100) << "the default without the section";
}

TEST_F(LnzTest, FurFactorsClampAndMarkingsAloneMakeNoFur)
{
    Zavev z;
    ASSERT_EQ(Load(z, Creature("[Fur Markings]\n0 1\n[Spot Factor]\n-5\n")), kErrNone);
    EXPECT_EQ(z.GetFurInfo(), nullptr);

    ASSERT_EQ(Load(z, Creature("[Fur Color Areas]\n1 0\n[Spot Factor]\n-5\n")), kErrNone);
    ASSERT_NE(z.GetFurInfo(), nullptr);
    EXPECT_EQ(z.GetFurInfo()->mSpotFactor, 0);
}

TEST_F(LnzTest, FurEditsAndCopiesFollowTheirDescription)
{
    Zavev z;
    ASSERT_EQ(Load(z, Creature("[Fur Color Areas]\n1 0 0\n")), kErrNone);
    XFurInfo fur(*z.GetFurInfo());
    fur.SetFurColor(2, 5);
    EXPECT_EQ(fur.mAreas[2].colorBall, 5);
    EXPECT_EQ(fur.mGroupArea[2], 2);
    fur.SetRampBaseIndex(2, 7);
    EXPECT_EQ(fur.mAreas[2].rampBase, 7);
    fur.SetFurPatternAddball(9);
    EXPECT_EQ(fur.mPattern.GetCount(), 4);
    EXPECT_TRUE(fur.IsFurPatternBall(9));
    EXPECT_FALSE(fur.IsFurPatternBall(8));
    fur.ChangeFurColorArea(1, 99);
    ASSERT_NE(fur.GetBallFurInfo(1), nullptr);
    EXPECT_EQ(fur.GetBallFurInfo(1)->area, 0);
    fur.ChangeFurColorArea(4, 0);
    EXPECT_EQ(fur.GetBallFurInfo(4), nullptr) << "a ball without an area gets no entry";

    Zavev copy;
    copy.Copy(z, true);
    ASSERT_NE(copy.GetFurInfo(), nullptr);
    EXPECT_EQ(copy.GetFurInfo()->mOwner, &copy);
}

} // namespace

namespace {

std::string BreedText(const char* relative)
{
    std::ifstream in(std::string(KOVI_TEST_FIXTURES) + "/../Content/Breeds/" + relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(LnzTest, DefaultBreedsCarryTheirMarkings)
{
    Zavev cat;
    ASSERT_EQ(Load(cat, BreedText("Cat/Tansy/Tansy.lnz"), 7, "Tansy.lnz"), kErrNone);
    const XFurInfo* fur = cat.GetFurInfo();
    ASSERT_NE(fur, nullptr);
    ASSERT_EQ(fur->mMarkings.GetCount(), 2);
    // The pale chin and paws stand apart from the orange fur of their area.
    EXPECT_EQ(fur->mMarkings[0].markingColor, 30);
    EXPECT_EQ(fur->mMarkings[0].markingBalls.GetCount(), 4);
    EXPECT_EQ(fur->mMarkings[1].markingBalls.GetCount(), 10);
    EXPECT_EQ(fur->mMarkingFactor, 80);
    EXPECT_EQ(fur->mSpotFactor, 60);
    EXPECT_EQ(fur->mBallMarking[7], 0);
    EXPECT_EQ(fur->mBallMarking[2], -1);

    Zavev dog;
    ASSERT_EQ(Load(dog, BreedText("Dog/Dapple/Dapple.lnz"), 7, "Dapple.lnz"), kErrNone);
    ASSERT_NE(dog.GetFurInfo(), nullptr);
    const XFurInfo::FurGroup& spots = dog.GetFurInfo()->mMarkings[0];
    // Whichever variation was chosen, two dark spots are painted and both count.
    EXPECT_EQ(spots.markingPaintBalls.GetCount(), 2);
    EXPECT_EQ(spots.markingColor, 80);
    for (const XFurInfo::PaintBallSpec& p : spots.markingPaintBalls) EXPECT_FALSE(p.differs);
    EXPECT_EQ(dog.GetFurInfo()->mSpotFactor, 70);
}

} // namespace
