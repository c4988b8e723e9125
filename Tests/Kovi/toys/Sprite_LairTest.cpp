/*
 * Checks a lair sprite set up with and without art. Without a library or art it keeps the
 * rectangle given to InitLair and FixFrame changes nothing; with art its bounds come from the
 * picture shown. The first test also puts a toy inside and follows its draw point as the lair
 * moves.
 */
#include "Kovi/toys/Sprite_Lair.h"

#include "Engine/files/XLibraryList.h"
#include "FurnitureFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace furnituretest;

using LairTest = FurnitureTest;

TEST_F(LairTest, ALairWithoutArtIsItsRectangleAndKeepsWhatItHoldsAtItsDrawPoint)
{
    Sprite_Lair& lair = MakeSprite<Sprite_Lair>("Lair", 4601, XRect());
    lair.InitLair(4601, nullptr, nullptr, XRect(100, 400, 160, 440));
    g_Oberon.MoveVrelToHost(lair, *m_area, -1);
    EXPECT_EQ(lair.GetClassID(), 208);
    EXPECT_EQ(lair.GetDrawRect(), XRect(100, 400, 160, 440));
    EXPECT_FALSE(lair.GetGrabable());
    EXPECT_FALSE(lair.GetPhysical());
    EXPECT_EQ(lair.GetDepth(), -50000);
    lair.FixFrame(true);
    EXPECT_EQ(lair.GetDrawRect(), XRect(100, 400, 160, 440)) << "no art: nothing to switch";

    SmallToy& toy = Put<SmallToy>(XRect(500, 100, 520, 110), "Toy");
    lair.MoveVrelInside(toy, nullptr);
    EXPECT_EQ(toy.GetInHost(), static_cast<Host*>(&lair));
    EXPECT_EQ(toy.GetDrawPoint(), XPoint(130, 420));
    lair.SetDrawRect(XRect(300, 380, 360, 420));
    // The toy's place is read after this update: the moved rectangle's centre is ((300 + 360) / 2,
    // (380 + 420) / 2), which is (330, 400).
    lair.RunUpdate();
    EXPECT_EQ(toy.GetDrawPoint(), XPoint(330, 400));
}

TEST_F(LairTest, ALairWithArtShowsItsFirstOrSecondPicture)
{
    const std::string art = WriteArt("Lair", {{"LairA", 10, 20, 50, 30}, {"LairB", 12, 18, 46, 34}});
    Sprite_Lair& lair = MakeSprite<Sprite_Lair>("Lair", 4602, XRect());
    XLibraryListSmall libs(nullptr);
    // The art wins over the small rectangle passed here: LairA starts at (10, 20) and is 50 by 30,
    // so its right and bottom are 60 and 50.
    lair.InitLair(4602, &libs, art.c_str(), XRect(0, 0, 5, 5));
    EXPECT_EQ(lair.GetDrawRect(), XRect(10, 20, 60, 50)) << "LairA's bounds";
    lair.FixFrame(true);
    EXPECT_EQ(lair.GetDrawRect(), XRect(12, 18, 58, 52));
    EXPECT_TRUE(lair.GetCovered());
    lair.FixFrame(false);
    EXPECT_EQ(lair.GetDrawRect(), XRect(10, 20, 60, 50));
}

} // namespace
