/*
 * Drives an XCursor against a headless window system and compares what it queues, plays and shows
 * with expected lists of type numbers. The fixture gives each test fresh globals, the program's
 * art pack and one window. A test then jumps the cursor to a type, pushes poses or actions and
 * steps it with Update, often through Play. Three things are told apart: the types still queued,
 * the current type the animation has reached, and the type counted as shown, which stays behind
 * while an override, an inactive program or a pointer off the stage holds it.
 */
#include "Engine/files/LoadedModule.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/stage/XCursor.h"
#include "Platform/HeadlessWindows.h"
#include "Platform/Trace.h"
#include "Support/RenderTestSupport.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using Types = std::vector<CursorType>;

// The program's pack as the build made it, with the cursor's art.
const std::vector<uint8_t>& BuiltProgramPack()
{
    // The static reads the pack once and keeps the bytes for the whole run, so the reference given
    // to OpenEmbedded outlasts each test's module.
    static const std::vector<uint8_t> bytes =
        testfiles::ReadFile(std::filesystem::path(KOVI_BUILD_ROOT).parent_path() / "Content/program/Program.pak");
    return bytes;
}

class CursorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        rendertest::LoadBuiltPalette();
        // The globals must exist before Get_ShlGlobals is used below; module, window and active
        // flag are all in place before InitCursor runs.
        NewGlobals();
        CShlGlobals& g = *Get_ShlGlobals();
        g.mActive = true;
        m_module = LoadedModule::OpenEmbedded(BuiltProgramPack(), "program pack");
        ASSERT_NE(m_module, nullptr);
        g.mInstance = m_module;
        platform::WindowDesc desc;
        // The corner at (100, 50) matters later: the expected pointer position in
        // HotSpotsAndPointerMoves is built on it.
        desc.rect = XRect(100, 50, 1124, 818);
        g.mHwndCurrent = windows.CreateWindow(desc);
        cursor.InitCursor();
    }
    void TearDown() override
    {
        // The globals go first because mInstance still points to the module freed next. The empty
        // sink replaces one a test may have set, whose lambda refers to a vector local to that
        // test.
        DeleteGlobals();
        LoadedModule::Free(m_module);
        platform::SetTraceSink({});
    }

    // Runs updates until the queue and any repeats are done; what was shown, in order.
    Types Play(int maxUpdates = 500)
    {
        Types shown;
        for (int i = 0; i < maxUpdates; ++i) {
            // The queue is read before the update, so an image counts only when something was
            // waiting for it. An update that starts with an empty queue may refill it for a held
            // action; hence the loop ends only if the queue is still empty afterwards and no hold
            // is left. maxUpdates bounds a cursor that would not come to rest.
            const Types before = cursor.QueuedTypes();
            cursor.Update();
            if (!before.empty()) shown.push_back(cursor.GetCurrentType());
            if (before.empty() && cursor.IsCursorStackEmpty() && cursor.GetHoldCount() == 0) break;
        }
        return shown;
    }

    platform::HeadlessWindowSystem windows;
    LoadedModule* m_module = nullptr;
    XCursor cursor;
};

TEST_F(CursorTest, RoutesBetweenPoses)
{
    struct Case {
        CursorType from, to;
        Types queued;
    };
    // Routes run through pose 0: from 5 to 4 the cursor plays 60, 61, 62 back to 0, then 80, 81,
    // 82 and 4. Pose 3 is reached by way of 2. Asking for the pose already shown, or for 9, which
    // has no route, queues nothing.
    const Case cases[] = {
        {0, 5, {40, 41, 42, 43, 44, 5}},
        {5, 4, {60, 61, 62, 0, 80, 81, 82, 4}},
        {1, 7, {180, 181, 182, 0, 380, 381, 382, 383, 384, 385, 7}},
        {5, 3, {60, 61, 62, 0, 120, 121, 122, 123, 2, 240, 241, 242, 243, 3}},
        {3, 3, {}},
        {0, 9, {}},
    };
    for (const Case& c : cases) {
        cursor.JumpCutToCursor(c.from);
        cursor.PushTransitionToNeutral(c.to);
        EXPECT_EQ(cursor.QueuedTypes(), c.queued) << c.from << " to " << c.to;
        EXPECT_EQ(cursor.GetEndType(), c.to) << "the queue ends at the target even without a way there";
        EXPECT_EQ(Play(), c.queued);
    }

    // With nothing queued yet the pose shows at once.
    cursor.ResetStack(0);
    // After the reset there is no end type, which reads as -1, so the next push has no pose to
    // start a route from.
    EXPECT_EQ(cursor.GetEndType(), -1);
    cursor.PushTransitionToNeutral(2);
    EXPECT_TRUE(cursor.IsCursorStackEmpty());
    EXPECT_EQ(cursor.GetCurrentType(), 2);
    EXPECT_EQ(cursor.GetShownType(), 2);
}

TEST_F(CursorTest, StoredActionsPlayTheirPassesAndSurviveLaterPushes)
{
    const Types walk = {80, 81, 82, 4};
    // A pass leaves out the first entry of its sequence, while GetSequenceLength counts it: the 16
    // images here mean a length of 17.
    const Types pass(XCursor::kSequences[17] + 1, XCursor::kSequences[17] + cursor.GetSequenceLength(17));
    ASSERT_EQ(pass.size(), 16u);
    ASSERT_EQ(pass.front(), 82);

    // The cursor first walks to pose 4, where the action starts, and the walk is played once while
    // the pass is played three times.
    cursor.PushStoredAction(17, 3);
    Types want = walk;
    for (int i = 0; i < 3; ++i) want.insert(want.end(), pass.begin(), pass.end());
    EXPECT_EQ(Play(), want);
    EXPECT_EQ(cursor.GetCurrentType(), 4);
    EXPECT_EQ(cursor.GetEndType(), 4);

    // A push in the middle of the first pass keeps the passes to come; its images follow the action's.
    cursor.JumpCutToCursor(4);
    cursor.PushStoredAction(18, 2);
    for (int i = 0; i < 5; ++i) cursor.Update();
    cursor.Push(21);
    // Five images of the first pass are gone, so it resumes at index 5, followed by the images of
    // 21. The second pass then runs in full, and 21 follows it again, because the pushed images
    // are repeated along with the held action.
    const Types action18(XCursor::kSequences[18] + 1, XCursor::kSequences[18] + cursor.GetSequenceLength(18));
    Types rest(action18.begin() + 5, action18.end());
    rest.insert(rest.end(), XCursor::kSequences[21] + 1, XCursor::kSequences[21] + cursor.GetSequenceLength(21));
    rest.insert(rest.end(), action18.begin(), action18.end());
    rest.insert(rest.end(), XCursor::kSequences[21] + 1, XCursor::kSequences[21] + cursor.GetSequenceLength(21));
    EXPECT_EQ(Play(), rest);

    // Ending the hold lets the current pass finish and no other start.
    cursor.JumpCutToCursor(4);
    // Of five passes asked for, three images have been shown when the hold ends; what remains is
    // the first pass from index 3, and the other four are dropped.
    cursor.PushStoredAction(20, 5);
    for (int i = 0; i < 3; ++i) cursor.Update();
    cursor.ResetStack(1);
    const Types action20(XCursor::kSequences[20] + 1, XCursor::kSequences[20] + cursor.GetSequenceLength(20));
    EXPECT_EQ(Play(), Types(action20.begin() + 3, action20.end()));
}

TEST_F(CursorTest, RateAndQueueLimit)
{
    cursor.SetRate(3);
    cursor.JumpCutToCursor(0);
    cursor.PushTransitionToNeutral(1);
    Types seen;
    for (int i = 0; i < 9; ++i) {
        cursor.Update();
        seen.push_back(cursor.GetCurrentType());
    }
    // The first image at once, then one every three updates.
    EXPECT_EQ(seen, (Types{160, 160, 160, 160, 160, 160, 161, 161, 161}));

    std::vector<std::string> lines;
    // Set only now, so the lines hold just what the pushes trace. The 300 pushes overrun the
    // queue, which must stay within kQueueSize and report it.
    platform::SetTraceSink([&](unsigned, const char* line) { lines.emplace_back(line); });
    for (int i = 0; i < 300; ++i) cursor.Push(19);
    EXPECT_LE(cursor.QueuedTypes().size(), size_t(XCursor::kQueueSize));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "###WARNING:  Exceeding cursor push stack size");
}

TEST_F(CursorTest, ImagesComeFromTheProgramsArtAndTheSystem)
{
    // Every image the cursor can show is in the program's pack.
    std::vector<CursorType> all;
    for (int pose = 0; pose < XCursor::kPoseCount; ++pose) all.push_back(pose);
    // Each sequence is read from its first entry up to kEndMark. Types that occur in several
    // sequences are simply checked again.
    for (const auto& s : XCursor::kSequences)
        for (int i = 0; s[i] != XCursor::kEndMark; ++i) all.push_back(s[i]);
    for (CursorType t : all) {
        cursor.JumpCutToCursor(t);
        ASSERT_EQ(cursor.GetShownType(), t);
        const platform::CursorPicture* p = windows.FindCursor(windows.ShownCursor());
        ASSERT_NE(p, nullptr);
        EXPECT_FALSE(p->system);
        EXPECT_EQ(p->width, 32);
        EXPECT_EQ(p->hotSpot, XPoint(16, 14));
        EXPECT_EQ(Get_ShlGlobals()->mCurrentCursor, windows.ShownCursor());
    }
    cursor.JumpCutToCursor(XCursor::kWait);
    const platform::CursorPicture* wait = windows.FindCursor(windows.ShownCursor());
    ASSERT_NE(wait, nullptr);
    EXPECT_TRUE(wait->system);
    EXPECT_EQ(wait->shape, platform::SystemCursorShape::kWait);

    // A type without art leaves the image as it is.
    cursor.JumpCutToCursor(500);
    EXPECT_EQ(cursor.GetShownType(), XCursor::kWait);

    // An override holds against the animation until restored.
    cursor.JumpCutToCursor(0);
    // The animation goes on under the override: the current type reaches 2 while the arrow stays
    // shown, and Restore then shows the type reached, not the 0 from before.
    cursor.Override(XCursor::kArrow);
    cursor.PushTransitionToNeutral(2);
    const Types played = Play();
    EXPECT_EQ(played.back(), 2);
    EXPECT_EQ(cursor.GetShownType(), XCursor::kArrow);
    cursor.Restore();
    EXPECT_EQ(cursor.GetShownType(), 2);

    // Not while the program is in the background, and not counted as shown while the pointer is off the stage.
    CShlGlobals& g = *Get_ShlGlobals();
    g.mActive = false;
    cursor.JumpCutToCursor(1);
    EXPECT_EQ(cursor.GetShownType(), 2);
    g.mActive = true;
    g.mCursorHistory[0] = XPoint(-5, 10);
    cursor.JumpCutToCursor(1);
    EXPECT_EQ(cursor.GetShownType(), 2);
    EXPECT_EQ(windows.FindCursor(windows.ShownCursor())->width, 32) << "the window still takes it";
}

TEST_F(CursorTest, HotSpotsAndPointerMoves)
{
    EXPECT_EQ(cursor.OffsetPointALittle(XPoint(50, 60)), XPoint(50, 60)) << "nothing shown yet";
    cursor.JumpCutToCursor(301);
    // Type 301 shifts the point by (-10, 19), while pose 2 leaves it alone.
    EXPECT_EQ(cursor.OffsetPointALittle(XPoint(50, 60)), XPoint(40, 79));
    cursor.JumpCutToCursor(2);
    EXPECT_EQ(cursor.OffsetPointALittle(XPoint(50, 60)), XPoint(50, 60));

    CShlGlobals& g = *Get_ShlGlobals();
    g.mStageOrigin = XPoint(7, 3);
    struct Case {
        bool active, minimised;
        int modal;
        bool moved;
    };
    // An inactive program, a minimised one or an open modal box each refuse the move by
    // themselves, and the pointer stays at (0, 0). Otherwise the window corner, the stage origin
    // and the point add up: 100 + 7 + 20 = 127 and 50 + 3 + 30 = 83.
    for (const Case& c : {Case{false, false, 0, false}, Case{true, true, 0, false}, Case{true, false, 1, false},
                          Case{true, false, 0, true}}) {
        g.mActive = c.active, g.mMinimised = c.minimised, g.mModalBoxCount = c.modal;
        windows.MoveMouse(XPoint(0, 0));
        EXPECT_EQ(cursor.SetCursorPosition(XPoint(20, 30)), c.moved);
        EXPECT_EQ(windows.CursorPosition(), c.moved ? XPoint(127, 83) : XPoint(0, 0));
    }
}

} // namespace
