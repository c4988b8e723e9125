// The cursor sprite: double clicks on empty ground, a still hand, and the wiggle that calls the pets.
#include "HandWorld.h"

#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Support/TestBreed.h"

namespace worldtest {
namespace {

using CursorSpriteTest = HandWorldTest;

TEST_F(CursorSpriteTest, TheCursorSpriteIsClassOneHundredAndMovesAloneWhenAsked)
{
    EXPECT_EQ(m_cursor->GetClassID(), 100);
    EXPECT_EQ(Get_g_CursorSprite(), m_cursor);
    EXPECT_EQ(m_cursor->GetAdjValue(eAdjType), 4);
    // Only the drawing point is set here, without running a frame; the later tests use this to
    // steer the hand step by step.
    m_cursor->SetDrawPointForSpriteOnly(XPoint(40, 60));
    EXPECT_EQ(m_cursor->GetDrawPoint(), XPoint(40, 60));
}

TEST_F(CursorSpriteTest, ASteadyMoveNeverWigglesAndAShakeDoes)
{
    // Diagonal, then a slow curve: long runs of one direction.
    for (int i = 0; i < 60; ++i) Frame(XPoint(100 + 3 * i, 100 + (i < 30 ? 2 * i : 60 - i)));
    EXPECT_EQ(Count(4), 0);
    EXPECT_GE(m_cursor->GetMotionCount(), 15) << "the newest 15 directions are kept after each look";
    Idle(1, XPoint(300, 300));
    // Left and right every frame or two.
    for (int i = 0; i < 25; ++i) Frame(XPoint(i % 3 == 0 ? 300 : (i % 3 == 1 ? 330 : 290), 300 + i % 2));
    EXPECT_EQ(Count(4), 1);
    for (const SeenEvent& e : m_events)
        if (e.event == 4) {
            EXPECT_EQ(e.a, m_cursor);
            EXPECT_EQ(e.b, m_cursor);
        }
}

TEST_F(CursorSpriteTest, ADoubleClickOnEmptyGroundCallsThePetsUnlessASpriteJustTookAClick)
{
    // The flags after the point are left button, right button and double click.
    Frame(XPoint(500, 500), true, false, true);
    EXPECT_EQ(Count(47), 1);
    ASSERT_EQ(m_cursor->sounds.size(), 1u);
    // The sound is one of several, so only its range from 2 to 4 is checked.
    EXPECT_GE(m_cursor->sounds[0], 2);
    EXPECT_LE(m_cursor->sounds[0], 4);
    for (const SeenEvent& e : m_events)
        if (e.event == 47) {
            // The empty sprite stands for the ground as the event's first party.
            EXPECT_EQ(e.a, Get_EmptySprite());
            EXPECT_EQ(e.b, m_cursor);
        }

    Idle(3);
    m_cursor->sounds.clear();
    VrelSprite& toy = Put(XRect(100, 100, 140, 140));
    toy.SetPhysical(false);
    Frame(XPoint(120, 120), true);
    Frame(XPoint(120, 120), false);
    Frame(XPoint(120, 120), true, false, true);
    EXPECT_EQ(Count(47), 1) << "the click cooldown of the grab silences it";
    EXPECT_TRUE(m_cursor->sounds.empty());
    // The right button down also keeps it silent.
    Idle(12);
    Frame(XPoint(600, 600), true, true, true);
    EXPECT_EQ(Count(47), 1);
}

TEST_F(CursorSpriteTest, AStillHandIsNoticedEveryMinute)
{
    Get_ShlGlobals()->mShlMode = eShlNormal;
    m_cursor->SetDrawPointForSpriteOnly(XPoint(50, 50));
    // This first call takes in the new position, so the loop below starts counting from a hand at
    // rest.
    m_cursor->HandleCursorWiggling();
    std::vector<int> noticed;
    for (int frame = 1; frame <= 2400; ++frame) {
        const size_t before = m_events.size();
        m_cursor->HandleCursorWiggling();
        if (m_events.size() > before && m_events.back().event == 49) noticed.push_back(frame);
    }
    // At 20 frames a second a minute is 1200 frames, and the second notice at 2400 shows that the
    // count starts anew after the first.
    EXPECT_EQ(noticed, (std::vector<int>{1200, 2400}));
    m_cursor->SetDrawPointForSpriteOnly(XPoint(51, 50));
    m_cursor->HandleCursorWiggling();
    EXPECT_EQ(m_cursor->GetStillFrames(), 0);

    // Five minutes in the adoption centre.
    Get_ShlGlobals()->mShlMode = eShlAdoption;
    m_events.clear();
    // The still count is 0 from the move above. Five minutes are 6000 frames, so one event shows
    // that the one-minute limit does not apply in this mode.
    for (int frame = 1; frame <= 6000; ++frame) m_cursor->HandleCursorWiggling();
    EXPECT_EQ(Count(49), 1);
}

// A pet that takes anything held as a treat and is shown gesture 2.
class TrainablePet : public TestBreed<PetSprite> {
public:
    bool IsThisATrainableTreat(VrelSprite* sprite) override { return sprite != nullptr; }
    GestureType GetCurrentGesture() override { return 2; }
};

TEST_F(CursorSpriteTest, AGestureIsNotRestartedWhileTheHandStillPlaysIt)
{
    // A real cursor is installed because its animation stack tells whether a gesture is still
    // being played.
    XCursor hand;
    hand.InitCursor();
    XCursor::theirCursor = &hand;
    TrainablePet& pet = Put<TrainablePet>(XRect(600, 400, 700, 500), "Pet");
    pet.SetPhysical(false);
    VrelSprite& treat = Put(XRect(0, 0, 10, 10), "Treat");
    // Marking the treat as held by the user is what turns a shake into a gesture for the pet
    // instead of a call.
    VrelSprite::s_UserGrab = &treat;
    const auto shake = [&] {
        // Twenty steps, and the look at them on the next frame.
        for (int i = 0; i < 21; ++i) {
            m_cursor->SetDrawPointForSpriteOnly(XPoint(i % 2 ? 330 : 300, 300 + i % 3));
            m_cursor->HandleCursorWiggling();
        }
    };
    shake();
    // The pet's gesture 2 becomes the hand's reaction, with sound 9 and an animation on the stack;
    // no event 4 is sent.
    EXPECT_EQ(m_cursor->GetReaction(), 2);
    EXPECT_EQ(m_cursor->sounds, std::vector<int>{9});
    EXPECT_FALSE(hand.IsCursorStackEmpty());
    EXPECT_EQ(Count(4), 0);

    shake();
    EXPECT_EQ(m_cursor->sounds.size(), 1u) << "still playing: no second gesture";
    EXPECT_EQ(Count(4), 1) << "the pets are called instead";

    // Emptying the stack ends the animation, and the next look at the hand sees this and sets the
    // reaction back to -1.
    hand.ResetStack(0);
    m_cursor->HandleCursorWiggling();
    EXPECT_EQ(m_cursor->GetReaction(), -1);
    // Both globals point at objects local to this test and are cleared before those go away.
    XCursor::theirCursor = nullptr;
    VrelSprite::s_UserGrab = nullptr;
}

} // namespace
} // namespace worldtest
