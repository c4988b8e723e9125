/*
 * Checks when a prop may come on stage, what it plays there and when it leaves. Each prop waits in
 * the Crib area; Start moves it to the stage area, and it returns to the crib by Reset or when its
 * groups have played out. Dependencies between props can block a start, send a partner away or
 * bring one along. Being on stage is judged by the prop's host alone.
 */
#include "Kovi/toys/Sprite_Prop.h"

#include "FurnitureFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace furnituretest;

class PropTest : public FurnitureTest {
protected:
    void SetUp() override
    {
        FurnitureTest::SetUp();
        m_crib = &MakeArea("Crib");
        // The fifth number, where given, is the group's count of frames: PropB has 2 and PropD has
        // 3. PropAd and PropAn are the two scene versions of the first group.
        m_art = WriteArt("Props", {{"PropA", 10, 10, 30, 30},
                                   {"PropB", 10, 10, 30, 30, 2},
                                   {"PropC", 10, 10, 30, 30},
                                   {"PropD", 10, 10, 30, 30, 3},
                                   {"PropAd", 10, 10, 30, 30},
                                   {"PropAn", 10, 10, 30, 30}});
    }
    // Builds a prop and leaves it in the crib, off stage, so a test has to call Start. The
    // defaults give an unpaired prop with no extra repeats.
    Sprite_Prop& MakeProp(int groups, bool paired = false, int base = 0, int range = 1, bool dayNight = false)
    {
        Sprite_Prop& prop = MakeSprite<Sprite_Prop>("Prop", 4900, XRect());
        prop.InitProp(4900, nullptr, m_art.c_str(), groups, paired, base, range, dayNight);
        g_Oberon.MoveVrelToHost(prop, *m_crib, -1);
        return prop;
    }
    bool OnStage(const Sprite_Prop& prop) const { return prop.GetInHost() == static_cast<Host*>(m_area); }
    // The groups the prop enters, frame by frame, until it leaves the stage.
    std::vector<std::string> PlayOut(Sprite_Prop& prop)
    {
        std::vector<std::string> seen;
        // Stops after 40 frames, so a prop that never leaves fails the checks instead of hanging
        // the test.
        for (int i = 0; i < 40 && OnStage(prop); ++i) {
            Idle(1);
            const std::string g = prop.GetFilmstrip()->GetGroupEntered();
            // Equal neighbours are merged, so a group that lasts several frames or repeats is
            // listed once.
            if (seen.empty() || seen.back() != g) seen.push_back(g);
        }
        return seen;
    }

    Area* m_crib = nullptr;
    std::string m_art;
};

TEST_F(PropTest, APropNeitherStartsWhileItsBlockerIsOnStageNorWithoutGroupsToDraw)
{
    Sprite_Prop& blocker = MakeProp(1);
    Sprite_Prop& prop = MakeProp(2);
    prop.AddDependency(&blocker, ePropBlockedBy);
    blocker.Start(1);
    ASSERT_TRUE(OnStage(blocker));
    prop.Start(1);
    EXPECT_FALSE(OnStage(prop));
    // Resetting the blocker sends it off stage, and the same Start that was refused before now
    // works.
    blocker.Reset();
    prop.Start(1);
    EXPECT_TRUE(OnStage(prop));

    struct Row {
        const char* what;
        int groups;
        bool paired;
    };
    // A pair needs two groups, an even one and its odd partner, so one group is too few when
    // paired though enough for an unpaired prop.
    for (const Row row : {Row{"no groups", 0, false}, Row{"a pair of one", 1, true}, Row{"a pair of none", 0, true}}) {
        SCOPED_TRACE(row.what);
        Sprite_Prop& empty = MakeProp(row.groups, row.paired);
        empty.Start(1);
        EXPECT_FALSE(OnStage(empty));
        EXPECT_FALSE(empty.GetCanStart());
    }
}

TEST_F(PropTest, StartingSendsAwayAndBringsAlongItsPartners)
{
    Sprite_Prop& away = MakeProp(1);
    Sprite_Prop& along = MakeProp(1);
    Sprite_Prop& prop = MakeProp(1);
    prop.AddDependency(&away, ePropSendsAway);
    prop.AddDependency(&along, ePropBringsAlong);
    prop.AddDependency(&along, ePropBlockedBy); // already listed: ignored
    away.Start(1);
    prop.Start(1);
    EXPECT_TRUE(OnStage(prop));
    EXPECT_FALSE(OnStage(away));
    EXPECT_EQ(away.GetInHost(), static_cast<Host*>(m_crib));
    EXPECT_TRUE(OnStage(along));

    // Removed, a partner no longer goes or comes.
    prop.Reset();
    along.Reset();
    away.Start(1);
    prop.RemDependency(&away);
    prop.RemDependency(&along);
    prop.Start(1);
    EXPECT_TRUE(OnStage(away));
    EXPECT_FALSE(OnStage(along));
}

TEST_F(PropTest, ADeadPartnerIsDroppedFromTheLists)
{
    Sprite_Prop& prop = MakeProp(1);
    {
        Sprite_Prop& gone = MakeProp(1);
        prop.AddDependency(&gone, ePropBlockedBy);
        gone.Start(1);
        // Destroys the blocker while it is on stage. Had the prop kept the dead entry, the Start
        // below would be refused or would read freed memory.
        for (auto& s : m_sprites)
            if (s.get() == &gone) s.reset();
    }
    prop.Start(1);
    EXPECT_TRUE(OnStage(prop));
}

TEST_F(PropTest, APairedPropPlaysItsEvenGroupThenItsPartnerAndLeaves)
{
    struct Row {
        int base, range;
        int repeats; // of the even group after its first play
    };
    // A range of 1 leaves no spread, so the repeats equal the base: 0 in the first row and 2 in
    // the second.
    for (const Row row : {Row{0, 1, 0}, Row{2, 1, 2}}) {
        SCOPED_TRACE(row.base);
        Sprite_Prop& prop = MakeProp(2, true, row.base, row.range);
        prop.Start(1);
        ASSERT_TRUE(OnStage(prop));
        EXPECT_EQ(prop.GetStartGroup(), 0);
        EXPECT_EQ(prop.GetRepeatsLeft(), row.repeats);
        const std::vector<std::string> seen = PlayOut(prop);
        EXPECT_EQ(seen.back(), "PropB") << "the odd partner closes";
        EXPECT_EQ(seen.front(), "PropA");
        EXPECT_EQ(prop.GetInHost(), static_cast<Host*>(m_crib)) << "and it leaves";
        EXPECT_TRUE(prop.GetFinished());
    }
}

TEST_F(PropTest, AnUnpairedPropPlaysItsCountOfGroupsAndLeaves)
{
    Sprite_Prop& prop = MakeProp(4);
    prop.Start(3);
    ASSERT_TRUE(OnStage(prop));
    int frames = 0;
    while (OnStage(prop) && frames < 40) {
        Idle(1);
        ++frames;
    }
    EXPECT_FALSE(OnStage(prop));
    EXPECT_GE(frames, 3) << "three groups of at least one frame";
    // Three groups of at most 3 frames make 9, and one more frame is allowed for the leaving.
    EXPECT_LE(frames, 10) << "three groups of at most three frames";
}

TEST_F(PropTest, DayAndNightPropsNameTheirGroupsByTheScene)
{
    Sprite_Prop& prop = MakeProp(1, false, 0, 1, true);
    EXPECT_EQ(prop.GroupName(0), "PropAd");
    EXPECT_EQ(MakeProp(2).GroupName(1), "PropB");
}

} // namespace
