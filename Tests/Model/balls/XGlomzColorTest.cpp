/*
 * Recolours the balls of small models built from text and checks the palette index each ball ends
 * up with, then asks the same kind of model which ball or colour group lies under a point. A
 * colour number picks a ramp of ten indices and keeps a shade within it, while a colour index is
 * taken as it is; both can be set for one ball or for its group. Changed colours travel through a
 * PetSavedColorInfo record and its stream onto a second model. The hit tests need ZOrder to have
 * run on the pose first, which their fixture does while building the model.
 */
#include "Engine/files/XPlatGlobals.h"
#include "Model/balls/PetSavedColorInfo.h"
#include "Support/BallTestSupport.h"

#include <sstream>

using namespace balltest;

namespace {

// The pose used by the hit tests. With both scales at 256 the balls keep the size of their set:
// one of size 20 is hit within 10 of its centre.
BallState XGlomzColorPlain()
{
    BallState s;
    s.commonScale = s.sizeScale = 256;
    s.keepTilt = 1;
    return s;
}

// Balls 0-3 in a row 10 apart with colours 47, 200, 15 and 33; balls 0 and 2 in group 4, the eyelid too.
const char* const kColours = "[Glomz Info]\n47 0 0 0 -1 0 4\n200 0 0 0 -1 0 -1\n15 0 0 0 -1 0 4\n33 0 0 0 -1 0 -1\n\n"
                             "[256 Eyelid Color]\n56 4\n\n";

class ColourTest : public BallTest {
protected:
    // Writes a set of four balls in one frame, then builds a model from kColours with any extra
    // sections appended. The tests read mZavev after the latest call, so a second call gives them
    // a model with its base colours again.
    XGlomz& Model(const std::string& more = "")
    {
        PutSet(Write(Row(4, 1, {1})));
        return MakeModel(PlainLnz(4, std::string(kColours) + more));
    }
};

TEST_F(ColourTest, ARampColourKeepsTheBallsOwnShade)
{
    XGlomz& model = Model();
    struct Case {
        int ball, number, index;
    };
    // Number n selects the ramp from 10 * (n + 1), and the last digit of a base colour inside the
    // ramps is its shade: 33 with number 13 gives 140 + 3 = 143. Colour 200 lies outside the ramps
    // and gets shade 2, so number 3 gives 42. Number -1 brings the base colour back.
    for (const Case& c : {Case{0, 3, 47}, Case{1, 3, 42}, Case{2, 0, 15}, Case{3, 13, 143}, Case{0, -1, 47}}) {
        model.SetIndivBallColor(c.ball, c.number);
        EXPECT_EQ(mZavev->mColor[c.ball], c.index) << c.ball << " " << c.number;
        // The mark depends on the number given, not on a visible change: ball 2 with number 0
        // stays at 15 and still counts as recoloured.
        EXPECT_EQ(model.IsRecolored(c.ball), c.number >= 0) << c.ball << " " << c.number;
    }
    // Colour numbers past the ramps change nothing.
    model.SetIndivBallColor(1, 14);
    // 42 is what number 3 left on this ball in the loop above.
    EXPECT_EQ(mZavev->mColor[1], 42);
}

TEST_F(ColourTest, AGroupColourReachesItsBallsAndTheEyelid)
{
    XGlomz& model = Model();
    model.SetGroupColor(4, 0);
    // The group itself has no shade of its own and takes 2, so number 0 is stored as index 12. Its
    // balls still keep theirs: 47 becomes 17 and 15 stays 15.
    EXPECT_EQ(model.GetGroupColor(4), 12);
    EXPECT_EQ(mZavev->mColor[0], 17);
    EXPECT_EQ(mZavev->mColor[2], 15);
    EXPECT_EQ(mZavev->mColor[1], 200);
    // The eyelid takes the group's index unchanged, 12, and not the shade of its own base colour
    // 56.
    EXPECT_EQ(mZavev->mEyelidColor, 12);

    // Ball 2 only names the group here. The index goes to the whole of group 4 without any
    // shading, so ball 0 becomes 99 as well.
    model.SetGroupBallIndex(2, 99);
    EXPECT_EQ(model.GetGroupColor(4), 99);
    EXPECT_EQ(mZavev->mColor[0], 99);
    EXPECT_EQ(mZavev->mEyelidColor, 99);

    // -1 drops the group's colour and the marks of its balls, and the eyelid returns to 56 along
    // with them.
    model.SetGroupColor(4, -1);
    EXPECT_EQ(mZavev->mColor[0], 47);
    EXPECT_EQ(mZavev->mEyelidColor, 56);
    EXPECT_FALSE(model.IsRecolored(0));

    // A ball without a group and a group of -1 change nothing.
    model.SetGroupBallColor(1, 5);
    // -1 is also what balls 1 and 3 carry as their group, so it must not be matched like a real
    // group number, or both would change colour.
    model.SetGroupColor(-1, 5);
    EXPECT_EQ(mZavev->mColor[1], 200);
}

TEST_F(ColourTest, NothingIsRecolouredWhileTheScreenSaverRuns)
{
    XGlomz& model = Model();
    // The flag lives in the globals, which have to exist before it is set; DeleteGlobals at the
    // end keeps it from reaching later tests.
    NewGlobals();
    Get_ShlGlobals()->mScreenSaverRunning = true;
    model.SetIndivBallIndex(3, 80);
    EXPECT_EQ(mZavev->mColor[3], 33);
    Get_ShlGlobals()->mScreenSaverRunning = false;
    // The refused call was dropped, not put off: clearing the flag alone brings no colour, so the
    // index has to be set again.
    model.SetIndivBallIndex(3, 80);
    EXPECT_EQ(mZavev->mColor[3], 80);
    DeleteGlobals();
}

TEST_F(ColourTest, SavedColoursComeBackOnAnotherModel)
{
    XGlomz& model = Model();
    model.SetGroupColor(4, 2);
    model.SetIndivBallIndex(3, 81);
    PetSavedColorInfo record;
    model.SaveChangedColors(record);
    EXPECT_EQ(record.valid, 1);
    EXPECT_EQ(record.groupColors[4], 32);
    // Ball 3 was coloured on its own, so it has a mark and its index 81 in the record. The group's
    // colour is kept separately as index 32, from number 2.
    EXPECT_EQ(record.marks[3], 1);
    EXPECT_EQ(record.ballColors[3], 81);
    EXPECT_EQ(record.eyelidColor, 32);

    std::stringstream stream;
    record.StreamOut(stream);
    PetSavedColorInfo read;
    read.StreamIn(stream);
    EXPECT_TRUE(read == record);

    XGlomz& other = Model();
    other.LoadChangedColors(read);
    // Ball 0 regains 37, its own shade 7 in the ramp at 30, although the group colour in the
    // record is 32.
    EXPECT_EQ(mZavev->mColor[0], 37);
    EXPECT_EQ(mZavev->mColor[3], 81);
    EXPECT_EQ(mZavev->mEyelidColor, 32);
    EXPECT_EQ(other.GetGroupColor(4), 32);
    EXPECT_TRUE(other.IsRecolored(3));

    // A record from an earlier edition only restores the base colours.
    const int32_t old[4] = {-1, 22, -1, 23};
    PetSavedColorInfo imported;
    imported.ImportKoviIColor(44, old, 4);
    EXPECT_EQ(imported.marks[1], 1);
    EXPECT_EQ(imported.marks[0], 0);
    other.LoadChangedColors(imported);
    // Ball 3 still had 81 from the record before. Loading replaces the earlier changes and does
    // not add to them.
    EXPECT_EQ(mZavev->mColor[3], 33);
    EXPECT_EQ(mZavev->mColor[0], 47);
    EXPECT_EQ(mZavev->mEyelidColor, 56);
}

TEST(SavedColours, TheStreamHoldsFixedCountsAndRefusesBrokenOnes)
{
    PetSavedColorInfo record;
    record.valid = 1;
    record.eyelidColor = 7;
    // The last of the 512 entries, so a stream that stopped short of the full array would lose it.
    record.ballColors[511] = 99;
    std::stringstream out;
    record.StreamOut(out);
    const std::string bytes = out.str();
    // Each array follows its own 4-byte count: marks take 512 bytes, group colours 15 * 4 and ball
    // colours 512 * 4. The counts therefore stand at offsets 6, 522 and 586, and the whole is 2638
    // bytes.
    ASSERT_EQ(bytes.size(), size_t(2 + 4 + 4 + 512 + 4 + 15 * 4 + 4 + 512 * 4));
    auto count = [&](size_t at) {
        int32_t v;
        // Copied out byte by byte because offsets such as 6 and 522 are not multiples of 4.
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    EXPECT_EQ(count(6), 512);
    EXPECT_EQ(count(6 + 4 + 512), 15);
    EXPECT_EQ(count(6 + 4 + 512 + 4 + 60), 512);

    std::stringstream in(bytes);
    PetSavedColorInfo read;
    read.StreamIn(in);
    EXPECT_TRUE(read == record);

    // A count other than the record's (even with values to match it), a count no record can have, or a stream
    // that ends early: error 9, the record as it was.
    std::string longer = bytes;
    const int32_t sixteen = 16;
    std::memcpy(longer.data() + 6 + 4 + 512, &sixteen, 4);
    // A sixteenth value goes in right behind the fifteen at offset 586, so the rest of the stream
    // still lines up and only the count itself can give it away. The length 4 is passed because
    // the literal contains zero bytes.
    longer.insert(6 + 4 + 512 + 4 + 60, "\x05\x00\x00\x00", 4);
    // The stream cut at 600 bytes ends inside the ball colours, which begin at 590, so all three
    // counts are read before the data runs out.
    for (std::string broken : {longer, bytes.substr(0, 600), [&] {
                                   std::string b = bytes;
                                   const int32_t bad = -3;
                                   std::memcpy(b.data() + 6, &bad, 4);
                                   return b;
                               }()}) {
        std::stringstream bad(broken);
        PetSavedColorInfo kept;
        kept.eyelidColor = 12;
        // StreamIn throws the ErrorType by value; the lambda turns that into a result, with
        // kErrNone when nothing was thrown.
        EXPECT_EQ(kErrDataCorruption, [&] {
            try {
                kept.StreamIn(bad);
            } catch (ErrorType e) {
                return e;
            }
            return kErrNone;
        }());
        // The broken streams carry eyelid colour 7 and valid 1. Finding 12 and 0 shows that
        // nothing is stored before the whole stream has been accepted.
        EXPECT_EQ(kept.eyelidColor, 12);
        EXPECT_EQ(kept.valid, 0);
    }
}

class HitTestTest : public BallTest {
protected:
    // Ball 0 at the origin, radius 10; ball 1 at (30, 0, -10), radius 10, nearer; drawn into (100, 100).
    XGlomz& Model(const std::string& more = "")
    {
        Set set = Row(2, 1, {1});
        set.sizes = {20, 20};
        set.frames[0].balls[1] = At(30, 0, -10);
        PutSet(Write(set));
        XGlomz& model = MakeModel(PlainLnz(2, more));
        BallState state = XGlomzColorPlain();
        model.ZOrder(model.GetCartesianCoordinates(state), 0);
        // The frame's size is known only after GetCartesianCoordinates has filled in
        // state.frameRect, so the rectangle is made after that call.
        mRect = XRect(100, 100, 100 + state.frameRect.Width(), 100 + state.frameRect.Height());
        // The frame leaves 5 pixels around the balls, so the centre of the leftmost ball lies at 5
        // plus its radius 10.
        mOrigin = XPoint(100 + 15, 100 + 15);
        return model;
    }
    XRect mRect;
    XPoint mOrigin; // where ball 0's centre is drawn
};

TEST_F(HitTestTest, APointStrictlyInsideABallsSquareHitsIt)
{
    XGlomz& model = Model();
    BallState state = XGlomzColorPlain();
    struct Case {
        int dx, dy, ball;
    };
    // (9, -9) is nearly 13 from the centre, outside the circle but inside the square, and hits. An
    // offset of exactly 10 is on the edge and misses. 21 is 9 short of ball 1's centre, while 15
    // falls in the gap between the two.
    for (const Case& c : {Case{0, 0, 0}, Case{9, -9, 0}, Case{10, 0, -1}, Case{0, -10, -1}, Case{-10, 0, -1},
                          Case{30, 0, 1}, Case{21, 0, 1}, Case{15, 0, -1}, Case{-200, 0, -1}}) {
        EXPECT_EQ(model.HitTest(mRect, state, XPoint(mOrigin.x + c.dx, mOrigin.y + c.dy)), c.ball) << c.dx << ", " << c.dy;
    }
    EXPECT_EQ(model.HitTestDistance(1, mRect, state, XPoint(mOrigin.x + 30, mOrigin.y)), 10);
}

TEST_F(HitTestTest, TheNearerOfTwoBallsWins)
{
    Set set = Row(2, 1, {1});
    set.sizes = {40, 40};
    set.frames[0].balls[1] = At(10, 0, -10);
    PutSet(Write(set));
    XGlomz& model = MakeModel(PlainLnz(2));
    BallState state = XGlomzColorPlain();
    model.ZOrder(model.GetCartesianCoordinates(state), 0);
    const XRect rect(0, 0, state.frameRect.Width(), state.frameRect.Height());
    // The point is 5 from both centres, at x 0 and 10, and well inside both squares of half width
    // 20, so only depth can decide. Ball 1 has the smaller z, which is nearer.
    EXPECT_EQ(model.HitTest(rect, state, XPoint(25 + 5, 25)), 1);
}

TEST_F(HitTestTest, ClothesAreFoundWithinTheMarginBeforeANearerBall)
{
    // Ball 0 belongs to the extra balls that clothing adds.
    XGlomz& model = Model("[Extra Balls]\n0\n\n");
    BallState state = XGlomzColorPlain();
    // This point is 9 from the centre of ball 1 and 21 from that of ball 0. A margin of 12 widens
    // ball 0 to 22 and reaches it; a margin of 5 gives 15, and the search falls back to the
    // ordinary hit.
    const XPoint between(mOrigin.x + 21, mOrigin.y);
    EXPECT_EQ(model.HitTest(mRect, state, between), 1);
    EXPECT_EQ(model.HitTestForClothes(mRect, state, between, 12), 0);
    EXPECT_EQ(model.HitTestForClothes(mRect, state, between, 5), 1);
    EXPECT_EQ(model.HitTestForClothes(mRect, state, XPoint(0, 0), 5), -1);
}

TEST_F(HitTestTest, APaintBallAnswersForItsOwnColourGroup)
{
    // A paint ball on the face of ball 0 (toward the viewer) in group 6; the ball itself is in group 2.
    XGlomz& model = Model("[Glomz Info]\n40 0 0 0 -1 0 2\n40 0 0 0 -1 0 -1\n\n[Paint Glomz]\n0 40 0 0 -1 60 -1 0 -1 6 -1 1\n\n");
    BallState state = XGlomzColorPlain();
    EXPECT_EQ(model.HitColorGroupTest(mRect, state, mOrigin), 6);
    // The paint ball is 40 percent of a ball of size 20, so 8 across. An offset of 7 is past it
    // but still within the ball, whose own group answers.
    EXPECT_EQ(model.HitColorGroupTest(mRect, state, XPoint(mOrigin.x + 7, mOrigin.y - 7)), 2);
    // A ball without a group and a point that hits nothing both give -1, so the result alone does
    // not tell them apart.
    EXPECT_EQ(model.HitColorGroupTest(mRect, state, XPoint(mOrigin.x + 30, mOrigin.y)), -1);
    EXPECT_EQ(model.HitColorGroupTest(mRect, state, XPoint(0, 0)), -1);
}

} // namespace
