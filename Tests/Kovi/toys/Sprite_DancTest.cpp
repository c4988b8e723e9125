/*
 * Checks a dancer toy and the pom-pom it holds on a spring. The dancer makes the pom-pom through
 * MakePPom, which is overridden here to supply one that the tests can drive. Most tests place the
 * pom-pom, call Swing by hand and compare positions and velocity with worked values. A held
 * pom-pom pulls the dancer along once it passes an ellipse around the anchor, while a free one is
 * kept inside it and drawn toward a target. The rest cover pet events, deletion order and the used
 * flag.
 */
#include "Kovi/toys/Sprite_Danc.h"

#include "FurnitureFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using namespace furnituretest;

// A global because the pom-pom loads its own art in InitToyResources, which takes no arguments. It
// must be set before the first dancer is made.
std::string g_pomArt;

class TestPom : public Sprite_PPom {
public:
    void InitToyResources() override
    {
        auto* art = new Kovi5Filmstrip(nullptr);
        art->LoadFilmstrip(g_pomArt.c_str());
        art->JumpCut(0);
        SetFilmstrip(art);
    }
    void SetShouldIBeDeleted(bool on) override
    {
        // Records whether the dancer was already marked when the mark reached the pom-pom; false
        // means the pom-pom came first. With no owner set, nothing is recorded.
        if (on && owner) ownerMarkedFirst = owner->GetShouldIBeDeleted();
        Sprite_PPom::SetShouldIBeDeleted(on);
    }
    // Let go by `hand` this frame.
    void LetGoBy(VrelSprite* hand)
    {
        mGrabbing = nullptr;
        mPreviousGrabber = hand;
    }
    VrelSprite* owner = nullptr;
    bool ownerMarkedFirst = false;
};

class TestDancer : public Sprite_Danc {
public:
    // The pom-pom is taken off g_Oberon before it is deleted, so no pointer to it stays behind
    // there. This runs ahead of the base destructor, while GetPPom still works.
    ~TestDancer() override
    {
        if (VrelSprite* pom = GetPPom()) {
            g_Oberon.RemVrel(*pom);
            delete pom;
        }
    }
    VrelSprite* MakePPom() override
    {
        auto* pom = new TestPom;
        // The owner is set before the dancer receives the pom-pom, so a later deletion mark can be
        // compared with the dancer's own.
        pom->owner = this;
        return pom;
    }
};

class DancerTest : public FurnitureTest {
protected:
    void SetUp() override
    {
        FurnitureTest::SetUp();
        g_pomArt = WriteArt("PomPom", {{"RestingA", -8, -8, 16, 16}, {"UsedA", -8, -8, 16, 16, 2}});
        m_art = WriteArt("Dancer", {{"RestingA", -20, -60, 40, 60},
                                    {"GrabbedA", -20, -60, 40, 60},
                                    {"DroppedA", -20, -60, 40, 60}});
    }
    // A dancer standing on the floor at x 400: its draw point (400, 470), its anchor (400, 380).
    TestDancer& PutDancer()
    {
        TestDancer& dancer = Put<TestDancer>(XRect(380, 440, 420, 500), "Yellow Cat Dancer");
        dancer.SetFilmstrip(LoadArt(m_art));
        dancer.SetPhysical(false);
        dancer.InitToyHostStuff();
        return dancer;
    }
    // The cast holds because MakePPom creates nothing but TestPom. The dancer must already have
    // its pom-pom, as it does after PutDancer.
    TestPom& Pom(TestDancer& dancer) { return *static_cast<TestPom*>(dancer.GetPPom()); }

    std::string m_art;
};

TEST_F(DancerTest, TheDancerMakesItsPomPomOnceAndHoldsItInItsOwnHost)
{
    TestDancer& dancer = PutDancer();
    ASSERT_NE(dancer.GetPPom(), nullptr);
    EXPECT_EQ(Pom(dancer).GetInHost(), static_cast<Host*>(&dancer));
    EXPECT_FALSE(Pom(dancer).GetClipable());
    EXPECT_EQ(dancer.GetOpenMode(), eOpenAll);
}

TEST_F(DancerTest, AHeldPomPomPulledPastTheEllipseDragsTheDancerByTheExcess)
{
    // The reach is 120 to either side and 40 up and down of the anchor.
    EXPECT_DOUBLE_EQ(Sprite_Danc::Reach(0), 120);
    EXPECT_NEAR(Sprite_Danc::Reach(std::numbers::pi / 2), 40, 1e-9);
    EXPECT_NEAR(Sprite_Danc::Reach(-std::numbers::pi), 120, 1e-9);
    struct Row {
        const char* what;
        XPoint pom;   // where the hand holds the pom-pom, from the anchor
        XPoint moved; // how far the dancer is pulled
    };
    // The pull is the distance beyond the reach, along the same direction: 200 - 120 = 80 to the
    // right, 150 - 120 = 30 to the left, 100 - 40 = 60 upward. At 30 below and 110 to the right
    // the pom-pom is inside, so nothing moves.
    const Row rows[] = {
        {"right, 80 past the reach", XPoint(200, 0), XPoint(80, 0)},
        {"left, 30 past", XPoint(-150, 0), XPoint(-30, 0)},
        {"above, 60 past", XPoint(0, -100), XPoint(0, -60)},
        {"below, inside", XPoint(0, 30), XPoint(0, 0)},
        {"right, inside", XPoint(110, 0), XPoint(0, 0)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TestDancer& dancer = PutDancer();
        TestPom& pom = Pom(dancer);
        const XPoint start = dancer.GetDrawPoint();
        pom.SetGrabbing(m_cursor, m_cursor);
        // The anchor is 90 above the dancer's draw point, so the row's offset is added to start.y
        // - 90.
        pom.SetDrawPoint(XPoint(start.x + row.pom.x, start.y - 90 + row.pom.y));
        dancer.Swing(pom);
        EXPECT_EQ(dancer.GetDrawPoint(), XPoint(start.x + row.moved.x, start.y + row.moved.y));
        EXPECT_EQ(pom.GetDrawPoint(), XPoint(start.x + row.pom.x, start.y - 90 + row.pom.y)) << "it stays in hand";
        // Both the current and the previous grabber are cleared; with only the first gone, the
        // pom-pom would count as just dropped.
        pom.SetGrabbing(nullptr, nullptr);
        pom.SetGrabbingOldNull();
        dancer.SetDrawRect(XRect(-900, -900, -860, -840));
        dancer.SetGrabable(false);
    }
}

TEST_F(DancerTest, AFreePomPomIsHeldAtTheEllipseWithoutMovingTheDancer)
{
    TestDancer& dancer = PutDancer();
    const Sprite_Danc::Vec a = dancer.GetAnchor();
    // 300 is well past the reach of 120, and nobody holds the pom-pom, so it is the pom-pom that
    // gives way.
    dancer.SetPPomPosition({a.x + 300, a.y});
    dancer.SetPPomVelocity(0, 0);
    const XPoint start = dancer.GetDrawPoint();
    dancer.Swing(Pom(dancer));
    EXPECT_EQ(dancer.GetDrawPoint(), start);
    // Placed at the rim (a.x + 120), then sprung a third of the way toward the target.
    const Sprite_Danc::Vec t = dancer.GetTarget();
    const double vx = (t.x - (a.x + 120)) / 3, vy = (t.y - a.y) / 3;
    EXPECT_NEAR(dancer.GetPPomMagnitude(), std::hypot(vx, vy) * 0.9, 1e-9);
    // The sprite is drawn at the rim itself: the new velocity does not move it until the next
    // step.
    EXPECT_EQ(Pom(dancer).GetDrawPoint(), XPoint(int(a.x + 120), int(a.y)));
}

TEST_F(DancerTest, TheSpringDampsBy09AndStopsBelowAQuarter)
{
    TestDancer& dancer = PutDancer();
    const Sprite_Danc::Vec a = dancer.GetAnchor();
    dancer.SetPhase(0); // the target is 60 to the right of the anchor
    struct Row {
        double offset;    // from the target, to the right
        double magnitude; // after one step
    };
    // An offset of 3 gives a pull of 3 / 3 = 1, damped to 0.9, and 30 gives 10, damped to 9. An
    // offset of 0.6 gives 0.2, which is under a quarter and becomes 0.
    for (const Row row : {Row{3, 0.9}, Row{0.6, 0}, Row{30, 9}}) {
        SCOPED_TRACE(row.offset);
        dancer.SetPPomPosition({a.x + 60 + row.offset, a.y});
        dancer.SetPPomVelocity(0, 0);
        dancer.Swing(Pom(dancer));
        EXPECT_NEAR(dancer.GetPPomMagnitude(), row.magnitude, 1e-9);
        if (row.magnitude > 0) {
            // The pull points left, an angle that may come out as pi or -pi, hence the absolute
            // value.
            EXPECT_NEAR(std::fabs(dancer.GetPPomDirection()), std::numbers::pi, 1e-9);
        }
    }
    // A released swing settles by the target and stays there.
    dancer.SetPPomPosition({a.x + 60, a.y});
    dancer.SetPPomVelocity(8, 0);
    for (int step = 0; step < 300; ++step) dancer.Swing(Pom(dancer));
    EXPECT_EQ(dancer.GetPPomMagnitude(), 0);
    const Sprite_Danc::Vec rest = dancer.GetPPomPosition(), t = dancer.GetTarget();
    // The swing may stop slightly off the target, because a pull under a quarter is dropped with a
    // little distance still to go.
    EXPECT_LT(std::hypot(rest.x - t.x, rest.y - t.y), 1.0);
    dancer.Swing(Pom(dancer));
    EXPECT_EQ(dancer.GetPPomMagnitude(), 0) << "at rest it stays";
}

TEST_F(DancerTest, ALetGoPomPomKeepsItsSpeedAndAngle)
{
    TestDancer& dancer = PutDancer();
    TestPom& pom = Pom(dancer);
    const Sprite_Danc::Vec a = dancer.GetAnchor();
    dancer.SetPhase(0);
    pom.SetDrawPoint(XPoint(int(a.x + 60), int(a.y)));
    pom.LetGoBy(m_cursor);
    // Speed and angle are set on the pom-pom, not through SetPPomVelocity: on a drop, Swing takes
    // its velocity from the sprite.
    pom.SetSpeed(6);
    pom.SetAngle(0);
    dancer.SetPPomPosition({a.x + 60, a.y});
    ASSERT_TRUE(pom.GetDropped());
    dancer.Swing(pom);
    // Moved 6 right, then sprung back by 2: 4 right, damped.
    EXPECT_NEAR(dancer.GetPPomPosition().x, a.x + 66, 1e-9);
    EXPECT_NEAR(dancer.GetPPomMagnitude(), 4 * 0.9, 1e-9);
    EXPECT_NEAR(dancer.GetPPomDirection(), 0, 1e-9);
    pom.SetGrabbingOldNull();
}

TEST_F(DancerTest, GrabbingAndDroppingTheDancerTellThePetsWithThePomPom)
{
    struct Row {
        int lastMove;
        int event;
    };
    // A release with no last movement reports event 3, and one with a movement of 60 reports event
    // 5. Event 2 is the grab in both rows.
    for (const Row row : {Row{0, 3}, Row{60, 5}}) {
        SCOPED_TRACE(row.lastMove);
        TestDancer& dancer = PutDancer();
        VrelSprite* pom = dancer.GetPPom();
        const int grabbed = Count(2, pom), dropped = Count(row.event, pom);
        PickUpAndRelease(XPoint(400, 470), XPoint(300, 470), row.lastMove);
        EXPECT_EQ(Count(2, pom) - grabbed, 1);
        EXPECT_EQ(Count(row.event, pom) - dropped, 1);
        // The other drop event is checked as a plain total, which works because each row has a new
        // dancer and so a new pom-pom.
        EXPECT_EQ(Count(row.event == 3 ? 5 : 3, pom), 0);
        // The next row picks up at the same point, so this dancer has to be out of the way.
        dancer.SetDrawRect(XRect(-900, -900, -860, -840));
        dancer.SetGrabable(false);
    }
}

TEST_F(DancerTest, DeletingTheDancerMarksItsPomPomFirst)
{
    TestDancer& dancer = PutDancer();
    TestPom& pom = Pom(dancer);
    dancer.SetShouldIBeDeleted(true);
    EXPECT_TRUE(pom.GetShouldIBeDeleted());
    EXPECT_FALSE(pom.ownerMarkedFirst) << "the pom-pom goes before its dancer";
    EXPECT_TRUE(dancer.GetShouldIBeDeleted());
    dancer.SetShouldIBeDeleted(false);
}

TEST_F(DancerTest, AUsedPomPomPlaysItsUsedGroupOnceAtTheEndOfItsCurrentOne)
{
    TestDancer& dancer = PutDancer();
    TestPom& pom = Pom(dancer);
    EXPECT_TRUE(pom.GetUsedFlag()) << "new pom-poms start used";
    // One update uses up the flag and enters UsedA; the flag then stays clear until SetUsed raises
    // it again, which a null user does too.
    pom.RunUpdate();
    EXPECT_FALSE(pom.GetUsedFlag());
    EXPECT_STREQ(pom.GetFilmstrip()->GetGroupEntered(), "UsedA");
    pom.SetUsed(nullptr);
    EXPECT_TRUE(pom.GetUsedFlag());
}

} // namespace
