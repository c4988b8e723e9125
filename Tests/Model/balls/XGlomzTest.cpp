/*
 * Checks how a model turns stored frames into a posed frame and what it writes back into the pose
 * state. A test writes a small set, builds a model from a settings text, fills a BallState and
 * calls GetCartesianCoordinates, which returns the positions and radii and also fills the state's
 * rectangle, depths and tilt. Later tests depend on those written fields, since the moving of a
 * screen rectangle works from two states. The cases cover caching, scaling, blending, added balls,
 * head turning, tilt and the comparison of frames.
 */
#include "Support/BallTestSupport.h"

#include <filesystem>

using namespace balltest;
namespace fs = std::filesystem;

namespace {

// Unscaled and untilted: posed positions equal stored ones.
BallState XGlomzPlain(int frame = 0)
{
    BallState s;
    s.frame = frame;
    // A scale of 256 means unchanged size, and keepTilt stops posing from working out a tilt of
    // its own, which would move balls that have depth.
    s.commonScale = s.sizeScale = 256;
    s.keepTilt = 1;
    return s;
}

class PoseTest : public BallTest {};

TEST_F(PoseTest, APoseIsBuiltOnceAndThenServedWithoutTheFiles)
{
    PutSet(Write(Row(5, 2, {1, 2})));
    XGlomz& model = MakeModel(PlainLnz(5));
    BallState state = XGlomzPlain(1);
    const BallFrameEx* first = &model.GetCartesianCoordinates(state);
    // With the frame files gone and the loaded groups purged, a pose can come from nowhere but the
    // cache. The equal address proves that the same entry was returned, not an equal copy.
    for (int g = 0; g < 2; ++g) fs::remove(HostPath("\\Frames\\Test" + std::to_string(g) + ".bdt"));
    model.PurgeAllBallData();
    EXPECT_EQ(&model.GetCartesianCoordinates(state), first);
    // A later step of the same pose is served too: the step count only twitches whiskers as the pose is drawn.
    BallState later = state;
    later.stepCount += 3;
    EXPECT_EQ(&model.GetCartesianCoordinates(later), first);
    // Any other pose needs the frames again.
    state.changeCount++;
    EXPECT_EQ(Raised([&] { model.GetCartesianCoordinates(state); }), kErrFileNotFound2);
}

TEST_F(PoseTest, BallsAreScaledTurnedAndBoundedWithAMarginOf5)
{
    Set set = Row(3, 1, {1});
    set.sizes = {10, 20, 30};
    PutSet(Write(set));
    XGlomz& model = MakeModel(PlainLnz(3));
    BallState state = XGlomzPlain();
    const BallFrameEx& f = model.GetCartesianCoordinates(state);
    // Stored sizes are diameters: 10 * 256 >> 9 gives a radius of 5.
    EXPECT_EQ(f.radius[0], 5);
    EXPECT_EQ(f.radius[2], 15);
    // Balls at x 0, 10 and 20 with radii 5, 10 and 15.
    EXPECT_EQ(state.frameRect, XRect(-5 - 5, -15 - 5, 35 + 5, 15 + 5));
    // Depth takes the radius but not the margin of 5: the largest ball reaches from -15 to 15.
    EXPECT_EQ(state.nearDepth, -15);
    EXPECT_EQ(state.depthRange, 30);

    BallState turned = XGlomzPlain();
    turned.rotationY = 64;
    turned.commonScale = 512;
    turned.sizeScale = 128;
    const BallFrameEx& t = model.GetCartesianCoordinates(turned);
    // The common scale of 512 doubles x 20 to 40, and a quarter turn about y carries +x to -z.
    EXPECT_EQ(Pos(t.balls[2]), Vec(0, 0, -40));
    // Half size scale turns 30 into a diameter of 15. The radius 30 * 128 >> 9 is 7.5 and drops to
    // 7, while GetBallSize reports the whole diameter.
    EXPECT_EQ(t.radius[2], 7);
    EXPECT_EQ(model.GetBallSize(turned, 2), 15);
}

TEST_F(PoseTest, RadiiTakeTheFrameSizeChangesTheEyesAndStayWithin64)
{
    Set set = Row(4, 1, {1});
    set.frames[0].changes = {{0, 200}, {1, -100}, {3, 4}};
    PutSet(Write(set));
    XGlomz& model = MakeModel(PlainLnz(4, "[Eyes]\n2 3\n-1 -1\n\n"));
    BallState state = XGlomzPlain();
    // The two eye entries are crossed against the order of the settings line, so swapping them
    // would exchange the results for balls 2 and 3.
    state.eyeSizeAdd[0] = 2; // the second eye
    state.eyeSizeAdd[1] = 1; // the first eye
    const BallFrameEx& f = model.GetCartesianCoordinates(state);
    // Size changes apply before halving: (10 + 200) / 2 = 105 is cut to 64, and (10 - 100) / 2 is
    // raised to 0.
    EXPECT_EQ(f.radius[0], 64);
    EXPECT_EQ(f.radius[1], 0);
    // The eye amount is added to the finished radius, not to the diameter: 10 / 2 + 1 = 6, and (10
    // + 4) / 2 + 2 = 9.
    EXPECT_EQ(f.radius[2], 5 + 1);
    EXPECT_EQ(f.radius[3], 7 + 2);
}

TEST_F(PoseTest, FatnessAppliesTheThinOrFatChangeInProportion)
{
    PutSet(Write(Row(2, 1, {1})));
    XGlomz& model = MakeModel(PlainLnz(2, "[Thin/Fat]\n1, -6, 10\n\n"));
    // Fatness 50 is neutral. Below it the thin change fades in and above it the fat one, so 25
    // gives half of -6 and 75 gives half of 10.
    for (auto [fatness, change] : {std::pair{0, -6}, {25, -3}, {50, 0}, {75, 5}, {100, 10}}) {
        // The same frame is posed at five fatness values, so a changed fatness must not be
        // answered with a pose built for the earlier one.
        model.SetFatness(fatness, false);
        EXPECT_EQ(model.GetSizeChange(1), change) << fatness;
        BallState state = XGlomzPlain();
        EXPECT_EQ(model.GetCartesianCoordinates(state).radius[1], (10 + change) * 256 >> 9) << fatness;
    }
    EXPECT_EQ(model.GetSizeChange(0), 0);
}

TEST_F(PoseTest, ABlendMixesTheSecondFrameWithTheFirst)
{
    Set set = Row(2, 2, {2});
    set.frames[1].balls = {At(40, 60, -20), At(0, 0, 100)};
    PutSet(Write(set));
    XGlomz& model = MakeModel(PlainLnz(2));
    struct Case {
        int percent;
        Vec ball0;
    };
    // The first frame has ball 0 at the origin; the second at (40, 60, -20), here moved by (2, 0, 0).
    for (const Case& c : {Case{0, {0, 0, 0}}, Case{100, {0, 0, 0}}, Case{50, {21, 30, -10}}, Case{25, {31, 45, -15}}}) {
        // The percentage is the weight of the first frame. At 25 the second counts for three
        // quarters: x is 42 * 0.75 = 31.5, truncated to 31. At 0 the blend is off, so the first
        // frame shows unmixed instead of the second.
        BallState state = XGlomzPlain(0);
        state.blendFrame = 1;
        state.blendPercent = c.percent;
        state.blendOffsetX = c.percent ? 2 : 0;
        EXPECT_EQ(Pos(model.GetCartesianCoordinates(state).balls[0]), c.ball0) << c.percent;
    }
}

TEST_F(PoseTest, ABlendTurnsTheSecondFrameToFaceAsTheFirst)
{
    // Two cat frames, the second turned an eighth about the vertical axis: each has its own alignment.
    Frame f;
    for (int i = 0; i < 67; ++i) f.balls.push_back(At((i % 7) * 9 - 27, (i % 5) * 11 - 22, (i / 7) * 8 - 36));
    f.balls[3] = At(0, 0, 40);
    f.balls[36] = At(0, -10, -40);
    Frame turned = f;
    for (XPointRot3_16& b : turned.balls) {
        Vec p = Pos(b);
        // 32 of 256 units is an eighth of a turn. The positions are rounded back to whole numbers,
        // which is one source of the small error allowed below.
        XGlomz::sRotatePoint(p, 32, 0, 0, 0);
        b = At(p.x, p.y, p.z);
    }
    Set set;
    set.sizes.assign(67, 20);
    set.frames = {f, turned};
    set.groupEnds = {2};
    PutSet(Write(set));
    XGlomz& model = MakeModel("[Lnz Version]\n2\n\n[Species]\n1\n\n[Num Glomz]\n67\n\n");
    // If both frames had the same alignment the blend would have nothing to turn back, and the
    // comparison below would prove nothing.
    ASSERT_NE(model.CheckAlignment(0, 1), 0);
    BallState state = XGlomzPlain(0);
    state.blendFrame = 1;
    state.blendPercent = 50;
    const BallFrameEx& e = model.GetCartesianCoordinates(state);
    for (int ball = 0; ball < 67; ++ball) {
        const Vec d = Pos(e.balls[ball]) - Pos(f.balls[size_t(ball)]);
        // Mixed without turning, ball 3 would land halfway between (0, 0, 40) and a point 45
        // degrees away, roughly 20 off by this sum. A limit of 3 leaves room for rounding alone.
        EXPECT_LE(std::abs(d.x) + std::abs(d.y) + std::abs(d.z), 3) << ball;
    }
}

TEST_F(PoseTest, AddedBallsHangOnTheirBaseBallAndMorphWithTheirGroup)
{
    Set set = Row(2, 1, {1});
    set.frames[0].balls[1] = At(10, 0, 0, 0, 64, 0);
    PutSet(Write(set));
    // Ball 2 hangs 20 along x from ball 1 (which is turned a quarter about y) and is 4 larger; ball 3 is in
    // group 1, which is absent.
    XGlomz& model = MakeModel(PlainLnz(2, "[Add Ball]\n1 20 0 0 40 -1 0 0 -1 -1 4 0 0\n0 5 5 5 40 -1 0 0 -1 -1 0 0 1\n\n"));
    BallState state = XGlomzPlain();
    const BallFrameEx& f = model.GetCartesianCoordinates(state);
    // The offset turns with the base ball: (20, 0, 0) becomes (0, 0, -20), counted from ball 1 at
    // x 10. The size 10 + 4 gives the radius 7.
    EXPECT_EQ(Pos(f.balls[2]), Vec(10, 0, -20));
    EXPECT_EQ(f.radius[2], 7);
    EXPECT_EQ(model.GetNumActiveAddedBalls(), 1);

    model.MorphAddedGlomz(0, 50, false);
    BallState half = XGlomzPlain();
    const BallFrameEx& h = model.GetCartesianCoordinates(half);
    // At 50 % both the offset and the diameter are halved: 20 becomes 10, and 14 becomes 7 with a
    // radius of 3.
    EXPECT_EQ(Pos(h.balls[2]), Vec(10, 0, -10));
    EXPECT_EQ(h.radius[2], 7 * 256 >> 9);

    model.MorphAddedGlomz(0, 0, false);
    BallState none = XGlomzPlain();
    model.GetCartesianCoordinates(none);
    EXPECT_EQ(model.GetNumActiveAddedBalls(), 0);
    // A group morphed to 0 must not widen the rectangle either. What remains spans the two stored
    // balls at x 0 and 10, with radius 5 and the margin.
    EXPECT_EQ(none.frameRect, XRect(-5 - 5, -5 - 5, 15 + 5, 5 + 5));
}

TEST_F(PoseTest, HeadTrackingTurnsTheHeadBallsAboutTheHeadCentre)
{
    PutSet(Write(Row(3, 1, {1})));
    XGlomz& model = MakeModel(PlainLnz(3, "[Key Balls]\n-1\n-1\n1\n\n[Head Balls]\n1\n2\n\n"));
    BallState state = XGlomzPlain();
    state.headYaw = 64;
    const BallFrameEx& f = model.GetCartesianCoordinates(state);
    // The third key ball is the head centre, here ball 1. Ball 2 lies (10, 0, 0) from it and
    // swings to (0, 0, -10). The centre is a listed head ball too but has no offset to turn, and
    // ball 0 is not listed.
    EXPECT_EQ(Pos(f.balls[2]), Vec(10, 0, -10));
    EXPECT_EQ(Pos(f.balls[1]), Vec(10, 0, 0));
    EXPECT_EQ(Pos(f.balls[0]), Vec(0, 0, 0));

    // Without a head centre nothing turns.
    PutSet(Write(Row(3, 1, {1})), "Other");
    XGlomz& loose = MakeModel(PlainLnz(3, "[Head Balls]\n1\n2\n\n"), "Other");
    BallState again = XGlomzPlain();
    again.headYaw = 64;
    EXPECT_EQ(Pos(loose.GetCartesianCoordinates(again).balls[2]), Vec(20, 0, 0));
}

TEST_F(PoseTest, TheViewTiltsMoreFromTheFrontThanFromTheSide)
{
    PutSet(Write(Row(3, 1, {1})));
    XGlomz& model = MakeModel(PlainLnz(3, "[Key Balls]\n-1\n1\n\n"));
    // A quarter turn either way gives -7 and facing front or back gives -13. An eighth lies
    // halfway at -10, so the tilt changes gradually as the model turns.
    for (auto [turn, tilt] : {std::pair{64, -7}, {-64, -7}, {0, -13}, {128, -13}, {32, -10}}) {
        BallState state = XGlomzPlain();
        state.keepTilt = 0;
        state.rotationY = turn;
        model.GetCartesianCoordinates(state);
        EXPECT_EQ(state.tilt, tilt) << turn;
    }
    BallState kept = XGlomzPlain();
    kept.tilt = 3;
    model.GetCartesianCoordinates(kept);
    EXPECT_EQ(kept.tilt, 3);
}

TEST_F(PoseTest, ADifferenceFrameAddsTheChangeBetweenTwoFrames)
{
    Set set = Row(3, 3, {3});
    set.frames[1].changes = {{1, 2}};
    // Row puts each later frame 1 lower in y, so ball 2 is at (20, 1, 0) in frame 1 and at (20, 7,
    // 3) here.
    set.frames[2].balls[2] = At(20, 2 + 5, 3);
    set.frames[2].changes = {{1, 6}, {2, 4}};
    set.frames[0].changes = {{2, 1}};
    PutSet(Write(set));
    XGlomz& model = MakeModel(PlainLnz(3));
    BallState state = XGlomzPlain(0);
    state.diffFrom[0] = 1;
    state.diffTo[0] = 2;
    const BallFrameEx& f = model.GetCartesianCoordinates(state);
    // Frame 2 less frame 1 is (0, 1, 0) for every ball, and (0, 6, 3) for ball 2.
    EXPECT_EQ(Pos(f.balls[0]), Vec(0, 1, 0));
    // The difference is added to frame 0, where ball 2 is at (20, 0, 0), so the two source frames
    // themselves do not show.
    EXPECT_EQ(Pos(f.balls[2]), Vec(20, 6, 3));
    // Size changes: ball 1 grows by 6 - 2, ball 2 by 4 plus its own 1.
    EXPECT_EQ(f.radius[1], (10 + 4) * 256 >> 9);
    EXPECT_EQ(f.radius[2], (10 + 5) * 256 >> 9);
}

TEST_F(PoseTest, AFollowedBallKeepsItsPlaceOnScreenWhenThePoseChanges)
{
    Set set = Row(3, 2, {2});
    set.frames[1].balls = {At(-30, 0, 0), At(0, 40, 0), At(50, 0, 0)};
    PutSet(Write(set));
    XGlomz& model = MakeModel(PlainLnz(3));
    BallState before = XGlomzPlain(0), after = XGlomzPlain(1);
    after.followBall = 1;
    XRect rect(100, 100, 130, 120);
    model.GetCartesianCoordinates(before);
    const XPoint was = model.GetBallPoint(before, rect, 1);
    // The rectangle comes in at 30 x 20 and must leave with the size of the new pose, 100 x 60,
    // placed so that ball 1 stays on its point.
    model.MoveFrameRect(rect, after, before);
    EXPECT_EQ(model.GetBallPoint(after, rect, 1), was);
    EXPECT_EQ(rect.Width(), after.frameRect.Width());
    EXPECT_EQ(rect.Height(), after.frameRect.Height());
}

TEST_F(PoseTest, APoseServedFromTheCacheLeavesTheStateAsPosingItDid)
{
    Set set = Row(3, 3, {3});
    set.frames[2].balls = {At(-30, 0, 20), At(0, 40, 0), At(50, 0, -10)};
    PutSet(Write(set));
    XGlomz& model = MakeModel(PlainLnz(3));
    BallState first = XGlomzPlain(2);
    model.GetCartesianCoordinates(first);
    // Other poses in between, then the first asked for by a state whose written fields are stale.
    for (int frame : {0, 1}) {
        BallState other = XGlomzPlain(frame);
        model.GetCartesianCoordinates(other);
    }
    BallState again = XGlomzPlain(2);
    // These values cannot come from posing. If a cache hit returned the frame without filling the
    // state, they would survive and the comparisons would fail.
    again.frameRect = XRect(1, 2, 3, 4);
    again.nearDepth = again.farDepth = again.depthRange = 99;
    model.GetCartesianCoordinates(again);
    EXPECT_EQ(again.frameRect, first.frameRect);
    EXPECT_EQ(again.nearDepth, first.nearDepth);
    EXPECT_EQ(again.farDepth, first.farDepth);
    EXPECT_EQ(again.depthRange, first.depthRange);
}

TEST_F(PoseTest, TheFrameMovesByThePoseChangeSeenUnderTheNewTurn)
{
    Set set = Row(3, 2, {2});
    // Depth in both frames, so that a tilt moves the balls up or down.
    set.frames[0].balls = {At(0, 0, 30), At(10, 0, 0), At(20, 0, -30)};
    set.frames[1].balls = {At(-30, 0, 20), At(0, 40, 0), At(50, 0, -10)};
    PutSet(Write(set));
    XGlomz& model = MakeModel(PlainLnz(3, "[Key Balls]\n-1\n1\n\n"));
    // A kept tilt is carried to the new pose; a stale one is an old tilt other than posing gives it.
    struct Case {
        int oldTurn, newTurn, keepTilt;
        bool staleTilt;
    };
    for (const Case& c : {Case{0, 0, 0, false}, Case{0, 0, 1, false}, Case{0, 0, 0, true}, Case{0, 32, 0, false},
                          Case{32, 0, 1, false}, Case{64, 64, 0, true}}) {
        BallState before = XGlomzPlain(0), after = XGlomzPlain(1);
        before.keepTilt = c.keepTilt;
        before.rotationY = c.oldTurn;
        model.GetCartesianCoordinates(before);
        // The tilt is changed after posing, so the state's rectangle no longer matches its tilt.
        // MoveFrameRect must not rely on the stored rectangle here.
        if (c.staleTilt) before.tilt += 20;
        after.keepTilt = c.keepTilt || c.staleTilt;
        after.rotationY = c.newTurn;
        if (after.keepTilt) after.tilt = before.tilt;
        // The new pose comes first because it may work out its own tilt, which the turned copy of
        // the old pose then borrows.
        model.GetCartesianCoordinates(after);
        const BallState kept = before;
        // This is the old pose seen under the new turn and tilt. Comparing it with the new pose
        // leaves just the movement between the frames, without the shift that turning alone would
        // cause.
        BallState turned = before;
        turned.rotationY = after.rotationY;
        turned.tilt = after.tilt;
        turned.keepTilt = 1;
        model.GetCartesianCoordinates(turned);
        const XRect start(100, 100, 130, 120);
        XRect rect = start;
        model.MoveFrameRect(rect, after, before);
        const int left = start.left + after.frameRect.left - turned.frameRect.left,
                  top = start.top + after.frameRect.top - turned.frameRect.top;
        const std::string which = std::to_string(c.oldTurn) + " to " + std::to_string(c.newTurn);
        EXPECT_EQ(rect, XRect(left, top, left + after.frameRect.Width(), top + after.frameRect.Height())) << which;
        // MoveFrameRect may pose the old state under the new view, but its turn and tilt must be
        // back afterwards. keepTilt is not restored: it ends as 0 even where it began as 1.
        EXPECT_EQ(before.rotationY, kept.rotationY) << which;
        EXPECT_EQ(before.tilt, kept.tilt) << which;
        EXPECT_EQ(before.keepTilt, 0) << which;
    }
}

TEST_F(PoseTest, FramesAreEquivalentWhenOnlyTheirPlaceDiffers)
{
    Set set = Row(3, 3, {3});
    // Every ball of frame 1 moves by the same amount, so distances within the frame are unchanged
    // and even a tolerance of 0 accepts it. Frame 2 moves a single ball, which is a real change of
    // shape.
    for (XPointRot3_16& b : set.frames[1].balls) b.x += 7;
    set.frames[2].balls[2].y += 4;
    PutSet(Write(set));
    XGlomz& model = MakeModel(PlainLnz(3, "[Key Balls]\n-1\n0\n\n"));
    EXPECT_TRUE(model.AreRawFramesEquivalent(0, 1, 0));
    EXPECT_FALSE(model.AreRawFramesEquivalent(0, 2, 3));
    // The tolerance is inclusive: a difference of 4 fails at 3 and passes at 4.
    EXPECT_TRUE(model.AreRawFramesEquivalent(0, 2, 4));
}

} // namespace
