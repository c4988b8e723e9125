/*
 * Checks a toy made of balls: how it is stretched and turned between two points, how a drop or a
 * toss sets it spinning, and how it follows the hand or a pet that holds it. The model is a
 * two-ball rope written to a temporary content root and loaded once per test, then shared by the
 * ropes that test makes. Tests call the align, drop and tug methods directly and read back ball
 * positions, the scale adjustment, or the fudgers, which hold the toy's target angles.
 */
#include "Kovi/toys/ToySprite3D.h"

#include "Kovi/pet/PetSprite.h"

#include "Kovi/world/HandWorld.h"
#include "Support/BallTestSupport.h"
#include "Support/SprTestSupport.h"
#include "Support/TestBreed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

// A rope of two balls 10 apart along x: ball 0 goes to the pet's mouth, ball 1 to the hand.
class Rope : public ToySprite3D {
public:
    void GiveModel(XGlomz* model)
    {
        mMouthBall = 0;
        mHandBall = 1;
        // The model has to be attached before the scale is applied, and the ball state is filled
        // last so that it has positions to read before the first alignment.
        InitScriptSprite(model, 0, eScriptSpriteLight);
        SetAdjValue(EAdj(5), 100);
        ApplyScale();
        model->GetCartesianCoordinates(GetNextBallState());
    }
};

class ToySprite3DTest : public worldtest::HandWorldTest {
protected:
    void SetUp() override
    {
        HandWorldTest::SetUp();
        const balltest::Files files = balltest::Write(balltest::Row(2, 1, {1}));
        auto put = [this](const std::string& name, const std::vector<uint8_t>& bytes) {
            testfiles::WriteFile(m_root / "Frames" / name, std::string(bytes.begin(), bytes.end()));
        };
        put("Rope.bhd", files.header);
        // One data file per group, numbered from 0 after the model's name.
        for (size_t g = 0; g < files.groups.size(); ++g) put("Rope" + std::to_string(g) + ".bdt", files.groups[g]);
        testfiles::WriteFile(m_root / "Frames" / "Rope.lnz", balltest::PlainLnz(2));
        m_model = new XGlomz();
        m_zavev = std::make_unique<Zavev>();
        // The Zavev is loaded first because InitGlomz takes it; the fixture keeps it for as long
        // as the model.
        m_zavev->LoadZavevFile("\\Frames\\Rope.lnz", m_model, 1);
        m_model->InitGlomz("\\Frames\\", m_zavev.get(), "Rope");
    }
    void TearDown() override
    {
        // The toys go first, then this reference to their model, and last the Zavev the model was
        // set up with.
        HandWorldTest::TearDown();
        m_model = nullptr;
        m_zavev.reset();
    }

    Rope& MakeRope(XRect at = XRect(200, 200, 260, 240))
    {
        auto& rope = MakeSprite<Rope>("Rope", 400, at);
        rope.GiveModel(m_model);
        return rope;
    }

    static int Length(Rope& rope)
    {
        // Measured on the screen from the balls' points, so it shows the stretch as drawn, rounded
        // to whole pixels.
        const XPoint a = rope.GetBallPoint(0), b = rope.GetBallPoint(1);
        return int(std::lround(std::hypot(double(a.x) - b.x, double(a.y) - b.y)));
    }

    sprtest::ContentRoot m_root;
    XTRefCountSmartPtr<XGlomz> m_model;
    std::unique_ptr<Zavev> m_zavev;
};

TEST_F(ToySprite3DTest, TwoPointsThatCoincideLeaveTheToyAsItIs)
{
    Rope& rope = MakeRope();
    const XRect before = rope.GetDrawRect();
    AlignToyPoints record;
    // Growing and shrinking are both allowed, so only the coinciding points can be what holds the
    // toy still. Two equal points give no direction to turn to and no length to reach.
    record.mayGrow = record.mayShrink = true;
    rope.AlignToPoints(nullptr, XPoint(50, 60), XPoint(50, 60), &record);
    EXPECT_EQ(rope.GetDrawRect(), before);
    EXPECT_EQ(rope.GetScaleAdjust(), 0);
}

TEST_F(ToySprite3DTest, AStretchReachesTheSecondPointButNeverPassesTheStretchLimit)
{
    struct Row {
        const char* name;
        int span;
        int limit; // -1: the toy's own (1000)
        bool grow, shrink;
        int lengthAtMost, lengthAtLeast;
    };
    // The balls start 10 apart, and the bounds leave a small margin for rounding: 294 to 306 for a
    // span of 300. A span of 2000 stops near the limit in force, 1000 or 500. With growing
    // forbidden, the length stays near 10.
    const Row rows[] = {
        {"grown to 300", 300, -1, true, true, 306, 294},
        {"grown to the limit of 1000", 2000, -1, true, true, 1010, 980},
        {"a record's limit of 500", 2000, 500, true, true, 505, 490},
        {"may only shrink: keeps its length", 300, -1, false, true, 12, 8},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Rope& rope = MakeRope();
        AlignToyPoints record;
        record.mayGrow = row.grow;
        record.mayShrink = row.shrink;
        record.stretchLimit = row.limit;
        const XPoint a(100, 300);
        rope.AlignToPoints(nullptr, a, XPoint(a.x + row.span, a.y), &record);
        EXPECT_LE(Length(rope), row.lengthAtMost);
        EXPECT_GE(Length(rope), row.lengthAtLeast);
        EXPECT_EQ(rope.GetBallPoint(0), a) << "the first ball is pinned on the first point";
        rope.SetShouldIBeDeleted(true);
    }
}

// A toy lined up between two points outside its steps (held out, tugged) is drawn in its new pose: the stage's
// rectangle for it, taken just before the frame is drawn, holds the whole of that pose, or the parts outside were
// never erased and trailed behind it. Lining up moves no ball.
TEST_F(ToySprite3DTest, LinedUpAnyWayTheToyIsDrawnInsideItsRectangle)
{
    const struct {
        const char* name;
        XPoint a, b;
    } rows[] = {
        {"across", XPoint(100, 300), XPoint(400, 300)},
        {"hanging down", XPoint(300, 100), XPoint(300, 400)},
        {"slanting up", XPoint(100, 400), XPoint(300, 150)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Rope& rope = MakeRope();
        AlignToyPoints record;
        record.mayGrow = record.mayShrink = true;
        rope.AlignToPoints(nullptr, row.a, row.b, &record);
        // The ball points are noted before MarkIfChanged, which brings the rectangle up to date
        // and must not shift the balls.
        const XPoint first = rope.GetBallPoint(0), second = rope.GetBallPoint(1);
        rope.MarkIfChanged();
        const XRect frame = rope.GetNextBallState().frameRect;
        const XRect at = rope.GetDrawRect();
        EXPECT_EQ(at.Width(), frame.Width());
        EXPECT_EQ(at.Height(), frame.Height());
        EXPECT_EQ(rope.GetBallPoint(0), first);
        EXPECT_EQ(rope.GetBallPoint(1), second);
        for (const XPoint p : {first, second}) EXPECT_TRUE(at.Contains(p)) << p.x << "," << p.y;
        rope.SetShouldIBeDeleted(true);
    }
}

TEST_F(ToySprite3DTest, ADropAtThirtyRestsAndOnlyAFasterOneSpins)
{
    struct Row {
        double speed;
        int adjective10;
    };
    // Adjective 10 reads 40 for a resting toy and 3 for a spinning one. Exactly 30.0 still rests
    // and 30.5 spins, unlike the toss toy, for which 30 is already a throw.
    for (const Row row : {Row{0.0, 40}, Row{29.5, 40}, Row{30.0, 40}, Row{30.5, 3}, Row{90.0, 3}}) {
        SCOPED_TRACE(row.speed);
        Rope& rope = MakeRope();
        rope.SetSpeed(row.speed);
        rope.RunClicksDropped(nullptr, nullptr);
        EXPECT_EQ(rope.GetAdjValue(EAdj(10)), row.adjective10);
        const Fudger& roll = rope.GetFudger(kFudgerRoll);
        if (row.adjective10 == 3) {
            EXPECT_EQ(roll.GetState(), kFudgeDrift);
        } else {
            EXPECT_GE(roll.GetTarget(), -8);
            EXPECT_LE(roll.GetTarget(), 8) << "a resting roll";
        }
        if (row.adjective10 == 40) {
            // A resting toy also aims its three extra angles back to zero, so no holding pose
            // lingers after the drop.
            for (int f : {int(kFudgerPreTilt), int(kFudgerPreRotation), int(kFudgerPreRoll)})
                EXPECT_EQ(rope.GetFudger(f).GetTarget(), 0);
        }
        rope.SetShouldIBeDeleted(true);
    }
}

TEST_F(ToySprite3DTest, TossSpinsSixteenToThirtyOneEitherWay)
{
    Rope& rope = MakeRope();
    bool left = false, right = false;
    // Each toss picks its side and amount anew, so many are made, enough for both directions to
    // turn up.
    for (int i = 0; i < 200; ++i) {
        rope.Toss();
        EXPECT_EQ(rope.GetAdjValue(EAdj(10)), 3);
        Fudger& roll = rope.GetFudger(kFudgerRoll);
        ASSERT_EQ(roll.GetState(), kFudgeDrift);
        // A drift adds its offset to what the frames give.
        const int offset = roll.InternalUpdate(0);
        // The sign gives the side and the size the speed, so the two are checked apart.
        EXPECT_GE(std::abs(offset), 16);
        EXPECT_LE(std::abs(offset), 31);
        left |= offset < 0;
        right |= offset > 0;
    }
    EXPECT_TRUE(left);
    EXPECT_TRUE(right);
}

TEST_F(ToySprite3DTest, HeldByTheHandWithNoPetAboutTheToyOnlySwingsFromTheHandAndStaysInThePlayArea)
{
    Rope& rope = MakeRope();
    g_Oberon.MoveVrelToHost(rope, *m_area, -1);
    // The cursor holds the toy and no pet is given, which leaves the hand as the one thing to
    // swing from.
    rope.SetGrabbing(m_cursor, nullptr);
    const XRect before = rope.GetDrawRect();
    rope.RunUpdateTugging();
    EXPECT_EQ(rope.GetSwingSprite(), m_cursor);
    EXPECT_EQ(rope.GetFudger(kFudgerPreTilt).GetTarget(), 0);
    EXPECT_EQ(rope.GetDrawRect(), before) << "never aligned to anything";
    EXPECT_EQ(rope.GetScaleAdjust(), 0);
    // Lets go before teardown, so the toy does not still name the cursor as its holder while both
    // are being deleted.
    rope.SetGrabbing(nullptr, nullptr);
}

TEST_F(ToySprite3DTest, NothingHoldingTheToyLeavesItsTuggingAlone)
{
    Rope& rope = MakeRope();
    const XRect before = rope.GetDrawRect();
    // 3 is the spinning value; it is planted so that any reset by the tugging code would show.
    rope.SetAdjValue(EAdj(10), 3);
    rope.RunUpdateTugging();
    EXPECT_EQ(rope.GetDrawRect(), before);
    EXPECT_EQ(rope.GetAdjValue(EAdj(10)), 3);
}

TEST_F(ToySprite3DTest, HeldInTheMouthTheToyTakesThePetsTurnsAndKeepsItsOwnTurnWhenAsked)
{
    TestBreed<PetSprite> pet;
    // The order is tilt, rotation, roll, as the targets checked below show: 10, 50 and -20.
    pet.SetXYZRotation(10, 50, -20, true);
    Rope& rope = MakeRope();
    rope.SetTugMode(1);
    struct Row {
        bool keepRotation;
        int rotationTarget;
    };
    for (const Row row : {Row{true, 33}, Row{false, 50}}) {
        SCOPED_TRACE(row.keepRotation);
        // Set again for each row: the first must keep 33, and the second must replace it with the
        // pet's 50. Tilt and roll follow the pet in both.
        rope.GetFudger(kFudgerRotation).SetAimTarget(33);
        rope.AlignToPet(&pet, false, false, row.keepRotation);
        EXPECT_EQ(rope.GetFudger(kFudgerRotation).GetTarget(), row.rotationTarget);
        EXPECT_EQ(rope.GetFudger(kFudgerTilt).GetTarget(), 10);
        EXPECT_EQ(rope.GetFudger(kFudgerRoll).GetTarget(), -20);
        // Attach mode 1 takes the third entry of each holding-angle table.
        EXPECT_EQ(rope.GetFudger(kFudgerPreRotation).GetTarget(), -64);
        EXPECT_EQ(rope.GetFudger(kFudgerPreRoll).GetTarget(), 0);
        EXPECT_EQ(rope.GetFudger(kFudgerPreTilt).GetTarget(), 0);
    }
}

TEST_F(ToySprite3DTest, APetDeletedMidTugCountsAsNoPet)
{
    Rope& rope = MakeRope();
    g_Oberon.MoveVrelToHost(rope, *m_area, -1);
    // Held by a pointer so that the pet can be deleted while the rope still refers to it.
    auto pet = std::make_unique<TestBreed<PetSprite>>();
    rope.SetTuggingPet(pet.get());
    rope.SetTugMode(3);
    // The hand holds on throughout, so once the pet is gone the tugging has one holder left.
    rope.SetGrabbing(m_cursor, nullptr);
    ASSERT_EQ(rope.GetTuggingPet(), pet.get());
    pet.reset();
    // The toy's link clears itself when the pet dies, so the update after it finds no pet rather
    // than a dead one.
    EXPECT_EQ(rope.GetTuggingPet(), nullptr);
    rope.RunUpdateTugging();
    EXPECT_EQ(rope.GetSwingSprite(), m_cursor) << "held by the hand alone";
    rope.SetGrabbing(nullptr, nullptr);
}

} // namespace
