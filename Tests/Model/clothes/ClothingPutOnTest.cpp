// One flat item on a small model of our own frames: which balls it repaints, and that taking it off gives back
// exactly what was there.
#include "Model/clothes/Clothing.h"
#include "Model/clothes/ClothingInfo.h"
#include "Support/BallTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace balltest;

// Builds a small pet from description text, puts one hand-made flat item on it and takes it off
// again, checking the tables after each half. Pet() leaves the parsed description in mZavev, and
// the clothing set is reached through that same description, so the set and the tables under test
// belong together. The colour and size noted before AddTo are the values the take-off checks
// compare with, so they have to be read before the item goes on.
class ClothingPutOnTest : public BallTest {
protected:
    // 20 base balls and 12 added balls; added balls 3 and 10 hang on ball 5, 11 on ball 6.
    XGlomz& Pet()
    {
        PutSet(Write(Row(20, 1, {1})));
        std::string added = "[Add Ball]\n";
        for (int k = 0; k < 12; ++k) {
            // Added ball k has number 20 + k in the whole model, so 3, 10 and 11 become balls 23,
            // 30 and 31.
            const int base = k == 3 || k == 10 ? 5 : (k == 11 ? 6 : 1);
            added += std::to_string(base) + " 1 2 3 60 0 0 1 -1 2 -2\n";
        }
        XGlomz& model = MakeModel(PlainLnz(20, added + "[Zavev]\n5 6\n6 7\n"));
        // A flat item is refused on a model that is not marked as a pet, so without this flag
        // nothing would be repainted.
        mZavev->mIsPet = true;
        return model;
    }
};

TEST_F(ClothingPutOnTest, BallsHangingOnARepaintedBallFromTheTenthOnAreRepaintedToo)
{
    XGlomz& model = Pet();
    Zavev& z = *mZavev;
    const int body = z.GetBaseBallCount();
    ASSERT_EQ(body, 20);
    ASSERT_EQ(z.mNumAddBalls2, 12);

    FlatClothingInfo item;
    item.type = kClothShirt;
    FlatBallRecord r;
    r.ball = 5;
    r.color = r.savedColor = 103;
    r.sizeChange = 4;
    item.mBalls.Append(r);
    // A ball past the description's own is never repainted.
    r.ball = body + 12;
    // Ball numbers end at 31 here (20 base and 12 added), so 32 is the first one outside. The
    // record still counts in mParsedBalls below, though it paints nothing.
    item.mBalls.Append(r);
    FlatLineRecord line;
    line.line.startBall = 6;
    line.line.endBall = 5;
    line.line.color = 53;
    item.mLines.Append(line);

    const int ownColor = z.mColor[body + 3], sizeBefore = z.mBallSize[5];
    Clothing& set = *z.GetClothing();
    set.AddTo(item, &model);
    const FlatClothingInfo& worn = set.GetFlat(0);
    EXPECT_EQ(worn.mParsedBalls, 2);
    // Two records came with the item; the third, at index 2, is made while putting it on, because
    // ball 30 hangs on ball 5.
    ASSERT_EQ(worn.mBalls.GetCount(), 3) << "one record for added ball 10";
    EXPECT_EQ(worn.mBalls[2].ball, body + 10);
    EXPECT_EQ(z.mColor[5], 103);
    EXPECT_EQ(z.mColor[body + 10], 103);
    EXPECT_EQ(z.mColor[body + 3], ownColor) << "added balls below 10 keep their colour";
    EXPECT_EQ(z.mColor[body + 11], ownColor) << "hung on a ball that is not repainted";
    EXPECT_EQ(z.mColor[body + 12], 248) << "not a ball of the description";
    EXPECT_EQ(z.mBallSize[5], sizeBefore + 4) << "the size change adds";
    EXPECT_TRUE(set.IsBallClothed(5));
    EXPECT_TRUE(set.IsBallClothed(body + 10));
    EXPECT_FALSE(set.IsBallClothed(body + 12));
    EXPECT_EQ(worn.mLines[0].replaced, 0) << "the line 5-6 matched with its ends swapped";
    EXPECT_EQ(z.mLines[0].color, 53);
    EXPECT_EQ(z.mLines[0].startBall, 6);

    EXPECT_EQ(set.TakeOffAll(), &model);
    EXPECT_EQ(z.mColor[5], 248);
    EXPECT_EQ(z.mColor[body + 10], ownColor);
    EXPECT_EQ(z.mBallSize[5], sizeBefore) << "restored, not subtracted";
    EXPECT_EQ(z.mLines[0].startBall, 5);
    EXPECT_EQ(z.mLines[0].color, -1);
    EXPECT_EQ(set.GetFlat(0).mBalls.GetCount(), 2) << "back to the records of the file";
    EXPECT_EQ(set.GetFlat(0).mLines[0].replaced, -1);
    EXPECT_FALSE(set.IsBallClothed(5));
}

} // namespace
