/*
 * Checks how the shape settings of a breed change stored balls as their frame group loads. A
 * typical test puts a few balls at chosen places in a scattered frame, writes that frame as a
 * one-group set, loads it under a settings text and compares the loaded balls with the written
 * ones. The fixture hands back a copy of the loaded balls, while the model stays in mModel for
 * questions about alignment and sizes. That model belongs to the latest load, so such questions
 * must come before the next one.
 */
#include "Support/BallTestSupport.h"

using namespace balltest;

namespace {

// The added text goes in after the ball count, so it must bring its own section header and end
// with a blank line as the other sections do.
std::string TwinLnz(int species, const std::string& more = "")
{
    return "[Lnz Version]\n2\n\n[Species]\n" + std::to_string(species) + "\n\n[Num Glomz]\n67\n\n" + more;
}

// 67 balls each at its own place, away from every other.
Frame Scattered()
{
    // Column i % 7 and row i / 7 together identify i, so no two balls coincide, although i % 5
    // repeats.
    Frame f;
    for (int i = 0; i < 67; ++i) f.balls.push_back(At((i % 7) * 9 - 27, (i % 5) * 11 - 22, (i / 7) * 8 - 36));
    return f;
}

Set OneFrame(const Frame& f)
{
    Set set;
    // Every stored size is 20, so a size percentage reads directly: 140 % gives 28.
    set.sizes.assign(67, 20);
    set.frames = {f};
    set.groupEnds = {1};
    return set;
}

class ShapeTest : public BallTest {
protected:
    // The model's frame 0 as its group loaded.
    std::vector<XPointRot3_16> Loaded(const Frame& f, const std::string& lnz)
    {
        PutSet(Write(OneFrame(f)));
        XGlomz& model = MakeModel(lnz);
        const XPointRot3_16* b = model.GetRawFramePtr(0)->Balls();
        // The balls are copied out while the frame is held, because the pointer belongs to the
        // model and the frame is released on the next line.
        std::vector<XPointRot3_16> balls(b, b + 67);
        model.ReleaseRawFramePtr(0);
        return balls;
    }
};

Vec Moved(const std::vector<XPointRot3_16>& after, const Frame& before, int ball)
{
    // Stored positions are subtracted from loaded ones, so a positive part means the setting moved
    // the ball up that axis.
    return Pos(after[size_t(ball)]) - Pos(before.balls[size_t(ball)]);
}

TEST_F(ShapeTest, ANeutralCatGroupLoadsUnchangedButForItsAlignment)
{
    Frame f = Scattered();
    // Balls 3 and 36 differ by (20, 10) in x and z, an angle of about 26.6 degrees. With 256 units
    // to the turn that is 18.9, rounded to 19.
    f.balls[3] = At(20, 0, 10);
    f.balls[36] = At(0, 5, 0);
    const std::vector<XPointRot3_16> after = Loaded(f, TwinLnz(1));
    EXPECT_EQ(std::memcmp(after.data(), f.balls.data(), 67 * sizeof(XPointRot3_16)), 0);
    EXPECT_EQ(mModel->GetAlignment(0), 19);
}

TEST_F(ShapeTest, AlignmentComesFromTheTwoAlignmentBalls)
{
    struct Case {
        int species, a, b, dx, dz, alignment;
    };
    // 20 and 10 apart align; 10 and 10 (squares summing to 200) and balls on one spot do not.
    for (const Case& c : {Case{1, 3, 36, 20, 10, 19}, Case{1, 3, 36, 10, 10, 0}, Case{1, 3, 36, 0, 0, 0},
                          Case{1, 3, 36, -30, 0, 128}, Case{2, 49, 54, 0, 30, 64}, Case{2, 49, 54, 0, -30, -64}}) {
        Frame f = Scattered();
        // Both balls share the offset (1, 2) in x and z, which must cancel out. Their heights
        // differ by 14, which must not count: the spot case has dx and dz of 0 and still gives no
        // alignment.
        f.balls[size_t(c.a)] = At(c.dx + 1, 7, c.dz + 2);
        f.balls[size_t(c.b)] = At(1, -7, 2);
        Loaded(f, TwinLnz(c.species));
        EXPECT_EQ(mModel->GetAlignment(0), c.alignment) << c.species << ": " << c.dx << ", " << c.dz;
    }
}

TEST_F(ShapeTest, BodyExtensionMovesTheHindPartAndHalfTheMiddle)
{
    struct Case {
        int species, moved, anchor, half, listed;
    };
    // The anchor lies at z -30 and the moved ball at 30, so the body axis points along +z and an
    // extension of 10 shows up as plain z. The species differ in ball numbers but not in the rule.
    for (const Case& c : {Case{1, 3, 6, 2, 43}, Case{2, 49, 50, 48, 57}}) {
        Frame f = Scattered();
        f.balls[size_t(c.anchor)] = At(0, 0, -30);
        f.balls[size_t(c.moved)] = At(0, 0, 30);
        const std::vector<XPointRot3_16> after = Loaded(f, TwinLnz(c.species, "[Body Extension]\n10\n\n"));
        EXPECT_EQ(Moved(after, f, c.moved), Vec(0, 0, 10)) << c.species;
        EXPECT_EQ(Moved(after, f, c.listed), Vec(0, 0, 10)) << c.species;
        EXPECT_EQ(Moved(after, f, c.half), Vec(0, 0, 5)) << c.species;
        EXPECT_EQ(Moved(after, f, c.anchor), Vec()) << c.species;
    }
}

TEST_F(ShapeTest, FaceExtensionMovesTheFaceAndBall65Twice)
{
    Frame f = Scattered();
    // Ball 37 lies 12 in front of ball 29 along -z, so the extension of 6 pushes the face to lower
    // z, away from ball 29, which stays put.
    f.balls[29] = At(0, 0, -40);
    f.balls[37] = At(0, 0, -52);
    const std::vector<XPointRot3_16> after = Loaded(f, TwinLnz(1, "[Face Extension]\n6\n\n"));
    EXPECT_EQ(Moved(after, f, 37), Vec(0, 0, -6));
    EXPECT_EQ(Moved(after, f, 40), Vec(0, 0, -6));
    EXPECT_EQ(Moved(after, f, 65), Vec(0, 0, -12));
    EXPECT_EQ(Moved(after, f, 29), Vec());
}

TEST_F(ShapeTest, EarExtensionScalesEachEarBallAboutItsCentreInTurn)
{
    Frame f = Scattered();
    f.balls[52] = At(0, 0, 0);
    f.balls[5] = At(10, 4, 0);
    f.balls[6] = At(14, 10, 2);
    const std::vector<XPointRot3_16> after = Loaded(f, TwinLnz(2, "[Ear Extension]\n200\n\n"));
    // Ball 5 doubles its distance from ball 52 at the origin. Ball 6 is then (-6, 2, 2) from the
    // new ball 5, and doubling that gives (20 - 12, 8 + 4, 0 + 4). Measured from the old place of
    // ball 5 it would end at (18, 16, 4), so the order of the two steps matters.
    EXPECT_EQ(Pos(after[5]), Vec(20, 8, 0));
    // Ball 6 turns about ball 5 where ball 5 now is.
    EXPECT_EQ(Pos(after[6]), Vec(8, 12, 4));
}

TEST_F(ShapeTest, HeadBalanceMovesPositionsOneWayAndSizesTheOther)
{
    Frame f = Scattered();
    f.balls[24] = At(0, -40, -60);
    // The second value is taken from the position percentage and added to the size percentage: 120
    // - 20 = 100 leaves positions alone, while 120 + 20 = 140 enlarges the balls.
    const std::vector<XPointRot3_16> same = Loaded(f, TwinLnz(1, "[Head Enlargement]\n120\n20\n\n"));
    EXPECT_EQ(std::memcmp(same.data(), f.balls.data(), 67 * sizeof(XPointRot3_16)), 0);
    EXPECT_EQ(mModel->GetBaseBallSize(24), 28); // head: 20 x 140 %
    EXPECT_EQ(mModel->GetBaseBallSize(2), 20);  // body

    const std::vector<XPointRot3_16> larger = Loaded(f, TwinLnz(1, "[Head Enlargement]\n150\n0\n\n"));
    const Vec c = Pos(f.balls[24]);
    const Vec d = Pos(f.balls[14]) - c;
    // The expected offset multiplies before it divides, in integers, so odd distances lose their
    // half toward zero.
    EXPECT_EQ(Pos(larger[14]), Vec(c.x + d.x * 3 / 2, c.y + d.y * 3 / 2, c.z + d.z * 3 / 2));
    EXPECT_EQ(Moved(larger, f, 2), Vec());
}

TEST_F(ShapeTest, FeetEnlargementScalesToesAboutTheirPaws)
{
    Frame f = Scattered();
    f.balls[23] = At(10, 50, -30);
    f.balls[19] = At(14, 54, -34);
    const std::vector<XPointRot3_16> after = Loaded(f, TwinLnz(1, "[Feet Enlargement]\n150\n10\n\n"));
    // Positions use 150 - 10 = 140 %, so an offset of 4 becomes 5.6 and truncates to 5, giving
    // (15, 55, -35).
    EXPECT_EQ(Pos(after[19]), Vec(10 + 4 * 140 / 100, 50 + 4 * 140 / 100, -30 - 4 * 140 / 100));
    EXPECT_EQ(mModel->GetBaseBallSize(19), 32); // a hand ball: 20 x 160 %
    EXPECT_EQ(mModel->GetBaseBallSize(24), 20);
}

TEST_F(ShapeTest, LegExtensionLengthensEachChainFromItsFoot)
{
    Frame f = Scattered();
    // Two upright hind-leg chains, foot first.
    const int chains[2][4] = {{42, 1, 33, 26}, {41, 0, 32, 25}};
    const int heights[4] = {50, 40, 20, 0};
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 4; ++i) f.balls[size_t(chains[c][i])] = At(c ? -5 : 5, heights[i], 30);
    const std::vector<XPointRot3_16> after = Loaded(f, TwinLnz(1, "[Leg Extension]\n0\n10\n\n"));
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(after[size_t(chains[c][0])].y, 50);
        EXPECT_EQ(after[size_t(chains[c][1])].y, 38); // the first segment grows by a fifth
        // The upper two segments each grow from 20 to 30. Working up from the fixed foot at 50,
        // the joints land at 38, 38 - 30 = 8 and 8 - 30 = -22.
        EXPECT_EQ(after[size_t(chains[c][2])].y, 8);
        EXPECT_EQ(after[size_t(chains[c][3])].y, -22);
    }
    // The top of the chain rose by 2 + 10 + 10 = 22, and the hind body must rise by the same
    // amount to stay joined to the legs.
    EXPECT_EQ(Moved(after, f, 3), Vec(0, -22, 0));
    EXPECT_EQ(Moved(after, f, 48), Vec(0, -22, 0));
    EXPECT_EQ(Moved(after, f, 2), Vec(0, -11, 0)); // the mean of this change and the front legs' none
    EXPECT_EQ(Moved(after, f, 24), Vec());
}

TEST_F(ShapeTest, MovesTurnWithTheirReferenceBallAndProjectionsPullAlongALine)
{
    Set set = Row(4, 1, {1});
    set.frames[0].balls[0] = At(0, 0, 0, 0, 64, 0);
    set.frames[0].balls[2] = At(40, 20, 0);
    PutSet(Write(set));
    XGlomz& model = MakeModel(PlainLnz(4, "[Move]\n1 10 0 0 0\n\n[Project Ball]\n0 2 50\n\n"));
    const XPointRot3_16* b = model.GetRawFramePtr(0)->Balls();
    EXPECT_EQ(Pos(b[1]), Vec(10, 0, -10)); // (10, 0, 0) turned a quarter about y by ball 0
    // Ball 2 is pulled to 50 % of its distance from ball 0 at the origin, so (40, 20, 0) is
    // halved.
    EXPECT_EQ(Pos(b[2]), Vec(20, 10, 0));
    model.ReleaseRawFramePtr(0);
}

TEST_F(ShapeTest, AReloadedGroupIsChangedOnceNotTwice)
{
    Frame f = Scattered();
    f.balls[6] = At(0, 0, -30);
    f.balls[3] = At(0, 0, 30);
    Loaded(f, TwinLnz(1, "[Body Extension]\n10\n\n"));
    for (int round = 0; round < 2; ++round) {
        // Purging forces the group to be read from its file again. The extension must then apply
        // to the stored z of 30 and give 40; applied to data already changed it would give 50.
        mModel->PurgeAllBallData();
        EXPECT_EQ(mModel->GetRawFramePtr(0)->Balls()[3].z, 40);
        mModel->ReleaseRawFramePtr(0);
    }
}

TEST_F(ShapeTest, LegValuesOfAPoseLengthenLegsAsTheBreedsDo)
{
    Frame f = Scattered();
    const std::vector<XPointRot3_16> breed = Loaded(f, TwinLnz(1, "[Leg Extension]\n6\n9\n\n"));
    // The second load replaces the model with a neutral one. The breed's balls are a copy, so they
    // outlive it and serve as the expected result.
    Loaded(f, TwinLnz(1));
    BallState state;
    state.commonScale = state.sizeScale = 256;
    state.keepTilt = 1;
    state.mods.legA = 6;
    state.mods.legB = 9;
    const BallFrameEx& posed = mModel->GetCartesianCoordinates(state);
    for (int ball = 0; ball < 67; ++ball) EXPECT_EQ(Pos(posed.balls[ball]), Pos(breed[size_t(ball)])) << ball;
}

TEST_F(ShapeTest, ACatNeedsTheWholeFixedNumbering)
{
    // The file holds 10 balls while the settings declare 67, so building the model must raise an
    // error instead of reading past the stored balls.
    PutSet(Write(Row(10, 1, {1})));
    EXPECT_EQ(Raised([&] { MakeModel(TwinLnz(1)); }), kErrDataCorruption);
}

} // namespace
