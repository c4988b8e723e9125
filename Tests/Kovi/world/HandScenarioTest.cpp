// The hand's scenario on the real world objects, driven by the same input file a headless run reads: a ball of
// our test toy module dropped on its box, a second thrown up over its shelf, and a wiggle; every frame keeps the
// world's invariants.
#include "HandToys.h"
#include "HandWorld.h"
#include "Kovi/shell/HeadlessInput.h"
#include "Platform/PathResolver.h"
#include "Support/InputPlayer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

namespace worldtest {
namespace {

// Plays an input file through the hand frame by frame, checks the world after each frame, then
// checks where the two balls ended. SetUp redirects the path resolver before the base world starts
// and registers the toy module after it; TearDown goes the other way round and restores the saved
// roots last. Toys made through Make are noted in m_toys, which the frame checks and the teardown
// both walk.
class HandScenarioTest : public HandWorldTest {
protected:
    void SetUp() override
    {
        platform::PathResolver& resolver = platform::ThePathResolver();
        m_savedContent = resolver.ContentRoot();
        m_savedUser = resolver.UserRoot();
        resolver.SetRoots(KOVI_BUILD_ROOT, m_temp / "user");
        HandWorldTest::SetUp();
        m_module = std::make_unique<HandToyModule>(m_temp.Path());
    }
    void TearDown() override
    {
        // The toys go while their module is still registered, since resetting m_module clears the
        // toy catalogue and frees the libraries. m_toys is emptied right after the sweep so that
        // no stale pointer stays in it.
        for (VrelSprite* toy : m_toys) toy->SetShouldIBeDeleted(true);
        g_Oberon.FixShouldIBeDeleted();
        m_toys.clear();
        m_module.reset();
        HandWorldTest::TearDown();
        platform::ThePathResolver().SetRoots(m_savedContent, m_savedUser);
    }
    template <class T>
    T& Make(HandToyModule::Item item, const XRect& rect)
    {
        T& toy = HandToyModule::Make<T>(item, *m_area, rect);
        m_toys.push_back(&toy);
        return toy;
    }

    // Plays the input file's events frame by frame through the shell's input history.
    void Play(const HeadlessInput& input, int frames, const std::function<void(int)>& check)
    {
        PlayInput(input, frames, [&](int frame, const InputFrame& now) {
            // The world runs before the check, so the check sees what this frame's input led to.
            Frame(now.at, now.left, now.right, now.doubleClick);
            check(frame);
        });
    }

    std::unique_ptr<HandToyModule> m_module;
    std::vector<VrelSprite*> m_toys;
    std::filesystem::path m_savedContent, m_savedUser;
};

TEST_F(HandScenarioTest, TheBallEndsInTheBoxTheOtherOnTheShelfAndTheWiggleCallsThePets)
{
    // The floor line the balls lie on.
    m_area->horizon = 465;
    HandBox& box = Make<HandBox>(HandToyModule::kBox, XRect(600, 380, 700, 460));
    HandShelf& shelf = Make<HandShelf>(HandToyModule::kShelf, XRect(100, 250, 400, 330));
    // Each ball is 24 pixels high and starts with its bottom on the floor line: 441 + 24 = 465.
    HandBall& dropped = Make<HandBall>(HandToyModule::kBall, XRect(300, 441, 324, 465));
    HandBall& thrown = Make<HandBall>(HandToyModule::kBall, XRect(800, 441, 824, 465));
    ASSERT_EQ(m_area->GetLedges().GetCount(), 1);
    ASSERT_EQ(m_area->GetLedges()[0], shelf.GetLedge());
    EXPECT_EQ(thrown.GetAdjValue(eAdjBounce), 60);
    EXPECT_EQ(thrown.GetAdjValue(eAdjFriction), 10);

    std::ifstream file(std::string(KOVI_TEST_FIXTURES) + "/Kovi/world/hand.txt");
    std::stringstream text;
    text << file.rdbuf();
    HeadlessInput input;
    std::string error;
    ASSERT_TRUE(input.Parse(text.str(), &error)) << error;

    XRect bounds;
    m_area->GetWorldBoundary(bounds);
    // A failed ASSERT inside the lambda leaves only the lambda, not the test body.
    Play(input, 300, [&](int frame) {
        for (VrelSprite* toy : m_toys) {
            ASSERT_LE(toy->GetSpeed(), 200.0) << "frame " << frame;
            const XRect r = toy->GetDrawRect();
            ASSERT_TRUE(r.left >= bounds.left && r.right <= bounds.right && r.top >= bounds.top &&
                        r.bottom <= bounds.bottom)
                << "frame " << frame;
        }
        // Between frames a sprite is either in the cursor's hold or s_UserGrab is empty; a grab
        // left behind by another holder would fail here.
        ASSERT_TRUE(!VrelSprite::s_UserGrab || VrelSprite::s_UserGrab->GetGrabbing() == m_cursor) << frame;
    });

    EXPECT_EQ(dropped.GetInHost(), static_cast<Host*>(&box));
    // A release tells event 3 for a drop or event 5 for a throw, and each pick-up tells event 2,
    // hence two of those for the two balls.
    EXPECT_EQ(Count(3, &dropped), 1);
    EXPECT_EQ(Count(5, &dropped), 0);
    EXPECT_EQ(Count(5, &thrown), 1);
    EXPECT_EQ(thrown.GetPhysicsState(), 2);
    EXPECT_EQ(thrown.GetCurrentLedge(), shelf.GetLedge());
    // The shelf's rectangle starts at 250, so the ball rests 10 pixels below its top edge.
    EXPECT_EQ(thrown.GetDrawRect().bottom, 260) << "standing on the shelf";
    EXPECT_GE(Count(4), 1);
    EXPECT_EQ(Count(2), 2);
    EXPECT_EQ(VrelSprite::s_UserGrab.get(), nullptr);
}

} // namespace
} // namespace worldtest
