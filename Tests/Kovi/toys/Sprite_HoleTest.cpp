/*
 * Covers holes, the earth thrown from them and the toys buried in them. Dig(true) deepens a hole
 * and Dig(false) fills it, and the resulting depth chooses the picture and decides whether a toy
 * stays buried. Earth is sent flying by a dig or fill call and then carried along by RunUpdate for
 * a fixed number of frames. The seed's rush count is tested on a bare object without a world.
 */
#include "Kovi/toys/Sprite_Hole.h"
#include "Kovi/toys/Sprite_Seed.h"

#include "Engine/draw/Kovi5Filmstrip.h"
#include "Kovi/world/HandWorld.h"
#include "Kovi/world/Match.h"
#include "Model/balls/XGlomz.h"
#include "Platform/PathResolver.h"
#include "Support/AudioBackendChoice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

// A world whose content is the build's own: our holes and our earth.
class HoleTest : public worldtest::HandWorldTest {
protected:
    void SetUp() override
    {
        platform::PathResolver& r = platform::ThePathResolver();
        m_content = r.ContentRoot();
        m_user = r.UserRoot();
        // Set before the base SetUp, so the world starts with the build's content, and undone only
        // after the base TearDown.
        r.SetRoots(KOVI_BUILD_ROOT, m_temp / "user");
        HandWorldTest::SetUp();
    }
    void TearDown() override
    {
        HandWorldTest::TearDown();
        platform::ThePathResolver().SetRoots(m_content, m_user);
    }

    // Makes a further hole on each call and puts it in the scene. Tests that loop over several
    // grounds leave the earlier holes standing.
    Sprite_Hole& MakeHole(const char* kind, XPoint at = XPoint(300, 400))
    {
        auto& hole = MakeSprite<Sprite_Hole>("", 500);
        hole.InitHole(500, at, kind);
        g_Oberon.MoveVrelToHost(hole, *m_area, -1);
        return hole;
    }

    // Our sounds play into memory: no sound device, no warning box.
    AudioBackendChoice m_audio;
    testfiles::TempFolder m_temp;
    std::filesystem::path m_content, m_user;
};

TEST_F(HoleTest, AHoleDeepensWithEachDigToItsDeepestPictureAndIsGoneOnceFilled)
{
    for (const char* kind : {"D1", "G1", "S1"}) {
        SCOPED_TRACE(kind);
        Sprite_Hole& hole = MakeHole(kind);
        EXPECT_EQ(hole.GetClassID(), 207);
        EXPECT_EQ(hole.GetAdjValue(eAdjToyz), Sprite_Hole::kToyzHole) << "what the digging pets look for";
        ASSERT_NE(hole.GetFilmstrip(), nullptr);
        const int first = hole.GetFilmstrip()->GetCommentIndex("HoleA");
        ASSERT_GE(first, 0);
        // The pictures follow one another from HoleA, one for each depth, so their number is also
        // the greatest depth.
        const int most = hole.GetFilmstrip()->GetCommentCount(short(first));
        ASSERT_EQ(hole.GetMostDepth(), most);
        ASSERT_GE(most, 2);
        EXPECT_EQ(hole.GetFilmstrip()->GetCurrentFrame(), first) << "a new hole is the shallowest";
        int lastWidth = hole.GetDrawRect().Width();
        // A new hole has depth 1, so the first dig should give 2. With three pictures the loop
        // runs to 5 and the depths are 2, 3, 3 and 3, which shows that digging stops at the
        // deepest.
        for (int dig = 2; dig <= most + 2; ++dig) {
            hole.Dig(true);
            EXPECT_EQ(hole.GetDepth(), std::min(dig, most));
            EXPECT_EQ(hole.GetFilmstrip()->GetCurrentFrame(), first + hole.GetDepth() - 1);
            // A deeper picture may be as wide as the one before but not narrower.
            EXPECT_GE(hole.GetDrawRect().Width(), lastWidth);
            lastWidth = hole.GetDrawRect().Width();
        }
        // Goes one fill beyond empty. With three pictures the depths are 2, 1, 0 and 0, so the
        // depth must not fall below zero.
        for (int fill = most - 1; fill >= -1; --fill) {
            hole.Dig(false);
            EXPECT_EQ(hole.GetDepth(), std::max(fill, 0));
        }
        EXPECT_TRUE(hole.GetDrawRect().IsEmpty()) << "a filled hole covers nothing";
    }
}

TEST_F(HoleTest, AGroundWithoutHoleArtOrAnUnsafeNameMakesAHoleThatIsNeverSeen)
{
    for (const char* kind : {"Q7", "..\\Foot\\Foot_D1", ""}) {
        SCOPED_TRACE(kind);
        Sprite_Hole& hole = MakeHole(kind);
        EXPECT_EQ(hole.GetFilmstrip(), nullptr);
        EXPECT_NO_THROW(hole.Dig(true));
        // Without art there is no depth to reach, so digging leaves the hole at zero.
        EXPECT_EQ(hole.GetDepth(), 0);
        EXPECT_TRUE(hole.GetDrawRect().IsEmpty());
    }
}

TEST_F(HoleTest, AToyDroppedIntoAnOpenHoleIsBuriedUntilTheHoleIsDugAgain)
{
    Sprite_Hole& hole = MakeHole("D1");
    const XRect inside = hole.GetDrawRect();
    auto& bone = Put<Sprite_Seed>(XRect(0, 0, 6, 4), "Bone");
    auto& pebble = Put<VrelSprite>(XRect(0, 0, 6, 4), "Pebble");
    struct Row {
        VrelSprite* dropped;
        XPoint at;
        EDrop expected;
    };
    const XPoint middle = inside.GetCenter();
    // Both place and kind matter: the bone is taken in the middle and refused 20 to the right of
    // the hole, and the pebble is refused even in the middle.
    for (const Row& row : {Row{&bone, middle, eDropTake}, Row{&bone, XPoint(inside.right + 20, middle.y), eDropNo},
                           Row{&pebble, middle, eDropNo}}) {
        row.dropped->SetDrawPoint(row.at);
        EXPECT_EQ(hole.GetDropTest(*row.dropped), row.expected) << row.dropped->GetLoadInfo().name;
    }
    bone.SetDrawPoint(middle);
    ASSERT_TRUE(hole.MoveVrelInside(bone, nullptr));
    EXPECT_EQ(bone.GetInHost(), static_cast<Host*>(&hole));
    // The list asks for what open hosts hold. The bone is inside the hole, yet it must not turn up
    // here.
    tlvector<VrelSprite*> seen;
    m_area->GetHostList(seen, Match(), kHostOpen);
    for (VrelSprite* s : seen) EXPECT_NE(s, &bone) << "buried out of reach";

    while (hole.GetDepth() > 0) hole.Dig(false);
    EXPECT_EQ(hole.GetDropTest(pebble), eDropNo) << "a filled hole takes nothing";
    EXPECT_EQ(bone.GetInHost(), static_cast<Host*>(&hole)) << "filling keeps it buried";
    // The hole was filled to zero, so this one dig opens it again, and that is enough to put the
    // bone back in the scene at the hole's place.
    hole.Dig(true);
    EXPECT_EQ(bone.GetInHost(), static_cast<Host*>(m_area)) << "dug up again";
    EXPECT_EQ(bone.GetDrawPoint(), hole.GetPlace());
}

TEST_F(HoleTest, EarthFliesOutOfADigAndBackIntoAFillAndIsUnseenBetween)
{
    auto& dirt = MakeSprite<Sprite_Dirt>("", 501);
    dirt.InitDirt(501, XPoint(300, 400), "Sand");
    g_Oberon.MoveVrelToHost(dirt, *m_area, -1);
    EXPECT_EQ(dirt.GetClassID(), 203);
    EXPECT_STREQ(dirt.GetLoadInfo().name, "Dirt");
    EXPECT_EQ(dirt.GetDirtType(), "Sand");
    EXPECT_EQ(dirt.GetAdjValue(EAdj(5)), 100) << "a ball-model toy";
    ASSERT_NE(dirt.GetGlomz(), nullptr) << "our earth's body";
    EXPECT_EQ(dirt.GetGlomz()->GetNumBalls(), 5);
    EXPECT_EQ(dirt.GetFlightLeft(), 0);

    const XPoint paw(300, 400);
    dirt.DoDirtDigsAnimation(paw, 64);
    EXPECT_EQ(dirt.GetFlightLeft(), Sprite_Dirt::kFlightFrames);
    int frames = 0;
    // The limit of 20 ends the loop if the flight never does; the count after it must still be
    // exact.
    while (dirt.GetFlightLeft() > 0 && frames < 20) {
        dirt.RunUpdate();
        ++frames;
    }
    EXPECT_EQ(frames, Sprite_Dirt::kFlightFrames);
    const XPoint landed = dirt.GetDrawPoint();
    // The straight distance is used because the earth may land in any direction from the paw.
    EXPECT_GT(std::hypot(double(landed.x - paw.x), double(landed.y - paw.y)), 20.0) << "thrown away from the paw";

    dirt.DoDirtFillAnimation(paw, 64);
    while (dirt.GetFlightLeft() > 0) dirt.RunUpdate();
    const XPoint back = dirt.GetDrawPoint();
    // The fill flight ends where it was aimed, give or take 3 on each axis, so an exact match is
    // not asked for.
    EXPECT_LE(std::abs(back.x - paw.x), 3);
    EXPECT_LE(std::abs(back.y - paw.y), 3) << "thrown back into the hole";
}

TEST_F(HoleTest, ASeedCountsItsRushesWhileItLives)
{
    Sprite_Seed seed;
    struct Step {
        enum { kRush, kDie, kLive } what;
        int n;
        int answer;
    };
    // Each step gives the call, its amount and the count expected after it. Two rushes of 3 make
    // 6, and 0 and -4 leave it at 6. Death clears the count and a rush of 3 is then ignored, so
    // coming alive starts from 0 and a rush of 2 gives 2.
    const Step steps[] = {{Step::kRush, 3, 3}, {Step::kRush, 3, 6}, {Step::kRush, 0, 6}, {Step::kRush, -4, 6},
                          {Step::kDie, 0, 0},  {Step::kRush, 3, 0}, {Step::kLive, 0, 0}, {Step::kRush, 2, 2}};
    for (const Step& s : steps) {
        if (s.what == Step::kDie) seed.SetDead();
        if (s.what == Step::kLive) seed.SetLive();
        if (s.what == Step::kRush) { EXPECT_EQ(seed.SetRush(s.n), s.answer) << s.n; }
        // Read after each step, since SetDead and SetLive give no answer of their own to check
        // here.
        EXPECT_EQ(seed.GetRush(), s.answer);
    }
    EXPECT_TRUE(seed.GetLive());
}

} // namespace
