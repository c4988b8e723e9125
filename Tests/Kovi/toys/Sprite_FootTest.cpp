/*
 * Checks footprints, utility sprites and the shared placeholder pointer. A footprint gets its art
 * by the name of its ground, from a strip that the test builds and writes itself, and is stepped
 * until it asks to be deleted. Utility sprites are set up through InitUtil and then looked up in
 * the world.
 */
#include "Kovi/toys/Sprite_Foot.h"
#include "Kovi/toys/Sprite_Util.h"
#include "Kovi/toys/EmptySprite.h"

#include "Engine/draw/Kovi5Filmstrip.h"
#include "Kovi/world/HandWorld.h"
#include "Kovi/world/Oberon.h"
#include "Support/SprTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using sprtest::Literal;

class FootprintTest : public worldtest::HandWorldTest {
protected:
    sprtest::ContentRoot m_root;
};

TEST_F(FootprintTest, APrintPlaysItsGroundsArtOnceAtThePointAndThenRemovesItself)
{
    // Three frames standing on their bottom centre, 12 x 8.
    const std::vector<uint8_t> art = sprtest::Build(
        {{"FootA", 8, {Literal(-6, -8, 12, 8, 1), Literal(-6, -8, 12, 8, 2), Literal(-6, -8, 12, 8, 3)}}});
    // The file name is "Foot_" and the ground's name, so it must agree with the "D1" given to
    // InitFoot below.
    testfiles::WriteFile(m_root / "Art" / "Sprites" / "Foot" / "Foot_D1.spr", std::string(art.begin(), art.end()));
    auto& print = MakeSprite<Sprite_Foot>("Foot", 300);
    print.InitFoot(300, XPoint(200, 400), "D1");
    ASSERT_NE(print.GetFilmstrip(), nullptr);
    // The literals start at (-6, -8) from the point and measure 12 by 8, so (200, 400) gives 194
    // to 206 across and 392 to 400 down.
    EXPECT_EQ(print.GetDrawRect(), XRect(194, 392, 206, 400)) << "standing on the point";
    EXPECT_EQ(print.GetDepth(), Sprite_Foot::kLayer);
    // Frame 0 is noted before any update. The first two updates then add 1 and 2, and the third
    // marks the print for deletion and adds nothing.
    std::vector<int> shown{print.GetFilmstrip()->GetCurrentFrame()};
    int updates = 0;
    // The limit of ten ends the loop even if the print never asks to go.
    while (!print.GetShouldIBeDeleted() && updates < 10) {
        print.RunAlways();
        print.RunUpdate();
        ++updates;
        if (!print.GetShouldIBeDeleted()) shown.push_back(print.GetFilmstrip()->GetCurrentFrame());
    }
    EXPECT_TRUE(print.GetShouldIBeDeleted());
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2})) << "each frame once";
}

TEST_F(FootprintTest, AGroundWithoutArtOrWithAnUnsafeNameLeavesNoPrint)
{
    for (const char* kind : {"X9", "..\\..\\Art\\Sprites\\Foot\\Foot_D1", ""}) {
        SCOPED_TRACE(kind);
        auto& print = MakeSprite<Sprite_Foot>("Foot", 301);
        EXPECT_NO_THROW(print.InitFoot(301, XPoint(50, 60), kind));
        EXPECT_EQ(print.GetFilmstrip(), nullptr);
        // InitFoot does not throw when it finds no art. The strip stays null, and the next update
        // marks the print for deletion.
        print.RunUpdate();
        EXPECT_TRUE(print.GetShouldIBeDeleted());
    }
}

TEST_F(FootprintTest, AUtilitySpriteMadeWithoutANameIsCalledUtility)
{
    auto& unnamed = MakeSprite<Sprite_Util>("", 302);
    unnamed.InitUtil(302, nullptr);
    EXPECT_STREQ(unnamed.GetLoadInfo().name, "Utility");
    auto& named = MakeSprite<Sprite_Util>("", 303);
    named.InitUtil(303, "Focus");
    EXPECT_STREQ(named.GetLoadInfo().name, "Focus");
}

TEST_F(FootprintTest, AUtilitySpriteIsOfItsOwnClassAndJoinsTheWorldHeldByNoHost)
{
    MakeArea("Crib");
    auto& util = MakeSprite<Sprite_Util>("", 304);
    util.InitUtil(304, nullptr);
    EXPECT_EQ(util.GetClassID(), 211);
    bool listed = false;
    // The whole list is searched because the sprite has no host through which it could be found.
    for (VrelSprite* s : g_Oberon.GetAllSprites()) listed = listed || s == &util;
    EXPECT_TRUE(listed);
    EXPECT_EQ(util.GetInHost(), nullptr) << "its maker keeps it";
}

TEST_F(FootprintTest, ThePlaceholderPointerFollowsTheSprite)
{
    // Made with new rather than MakeSprite, because the test must delete it itself at a chosen
    // moment.
    auto* empty = new Sprite_Util;
    empty->InitUtil(306, "Empty");
    Set_EmptySprite(empty);
    EXPECT_EQ(Get_EmptySprite(), empty);
    delete empty;
    // Nobody called Set_EmptySprite again, so deleting the sprite must itself clear the pointer,
    // or it would be left dangling.
    EXPECT_EQ(Get_EmptySprite(), nullptr);
}

} // namespace
