// The pet module as the program starts it: the mice, the carrying case with its door, and the frames it counts.
#include "ShellFixture.h"

#include "Kovi/pet/MouseSprite.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/toys/Sprite_Door.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Match.h"
#include "Kovi/world/Oberon.h"
#include "Kovi/world/PetModule.h"

namespace shelltest {
namespace {

TEST_F(ShellTest, StartUpMakesFiveMiceAndPutsTheCaseWithItsDoorInTheScene)
{
    StartAndRunClock();
    Area* crib = g_Oberon.GetArea("Crib");
    ASSERT_NE(crib, nullptr);
    ASSERT_EQ(g_MouseSprite.GetCount(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        MouseSprite* mouse = g_MouseSprite[i];
        ASSERT_NE(mouse, nullptr);
        // Asked for 1000 + 10 i; the fixed sprites made before may hold one of these.
        EXPECT_GE(mouse->GetSessionID(), 1000 + 10 * i);
        EXPECT_LT(mouse->GetSessionID(), 1010 + 10 * i);
        EXPECT_EQ(mouse->GetIsCockroach(), i >= 2);
        EXPECT_EQ(mouse->GetGlobalStateMachine()->GetState(), 1) << "waiting in its hole";
        EXPECT_EQ(mouse->GetInHost(), crib);
    }

    Sprite_Case* carryingCase = Get_g_Case();
    ASSERT_NE(carryingCase, nullptr);
    EXPECT_EQ(carryingCase->GetInHost(), g_Oberon.GetCurrentArea());
    tlvector<VrelSprite*> doors;
    ASSERT_EQ(GetHostListInCurrentArea(doors, DoorMatch(eMatchAll), kHostAll), 1);
    EXPECT_EQ(doors[0], carryingCase->GetDoor());

    // Once the start-up scene is entered, every frame drawn in it counts once.
    Tick();
    Tick();
    const uint32_t frames = Get_ShlGlobals()->mFrameCount;
    const long drawn = m_app.GetFramesDrawn();
    for (int i = 0; i < 5; ++i) Tick();
    EXPECT_GT(m_app.GetFramesDrawn(), drawn);
    EXPECT_EQ(Get_ShlGlobals()->mFrameCount - frames, uint32_t(m_app.GetFramesDrawn() - drawn));

    // The module's end takes the mice with the world.
    delete m_app.mPetModule;
    m_app.mPetModule = nullptr;
    EXPECT_EQ(g_MouseSprite.GetCount(), 0);
    EXPECT_EQ(MiceMatch(eMatchAll).CountMatch(g_Oberon.GetAllSprites()), 0);
}

} // namespace
} // namespace shelltest
