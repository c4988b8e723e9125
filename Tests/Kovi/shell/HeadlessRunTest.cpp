/*
 * Checks scripted headless input twice: first as text alone, then as played into the running
 * program. The parser tests read a script and look at the resulting event list or at the exact
 * error message. The run tests hand a parsed script to a HeadlessRun, let the program's own pump
 * go, and have a recorder copy the shell's input history at each drawn frame. The recorder and the
 * run both hang on the application's callback list, so they must be appended before the pump
 * starts and cleared before they go out of scope.
 */
#include "ShellFixture.h"

#include "Kovi/shell/HeadlessInput.h"
#include "Kovi/shell/HeadlessRun.h"

#include <string>
#include <vector>

namespace shelltest {
namespace {

TEST(HeadlessInput, ReadsEveryKindOfLineAndNamesTheFirstBadOne)
{
    HeadlessInput input;
    std::string error;
    // The script is out of order on purpose: the frame 3 press stands before the frame 0 move. One
    // line ends in a carriage return, and some carry trailing comments. Of its twelve lines the
    // comment and the blank one give no event, which leaves ten.
    ASSERT_TRUE(input.Parse("# a comment line\n"
                            "\n"
                            "3 press right   # after a comment\r\n"
                            "0 move -5 700\n"
                            "3 release right\n"
                            "4 key Q\n"
                            "4 key escape\n"
                            "12 double-click\n"
                            "14 goto  Adoption Center  # a scene name keeps its inner blanks\n"
                            "20 wait Rex near 300 -4 25 within 600\n"
                            "20 wait 3005 plan tugOnSprite within 40\n"
                            "20 wait rex state 61 within 1\n",
                            &error))
        << error;
    const auto& e = input.Events();
    // Fatal, because the checks below index up to e[9].
    ASSERT_EQ(e.size(), 10u);
    // Sorted by frame, in file order within a frame.
    EXPECT_EQ(e[0].kind, HeadlessInput::Kind::kMove);
    EXPECT_EQ(e[0].point, XPoint(-5, 700));
    EXPECT_EQ(e[1].kind, HeadlessInput::Kind::kPress);
    EXPECT_EQ(e[1].button, platform::MouseButton::kRight);
    EXPECT_EQ(e[2].kind, HeadlessInput::Kind::kRelease);
    EXPECT_EQ(e[3].key, platform::Key('Q'));
    EXPECT_EQ(e[4].key, platform::kKeyEscape);
    EXPECT_EQ(e[5].frame, 12);
    EXPECT_EQ(e[5].kind, HeadlessInput::Kind::kDoubleClick);
    EXPECT_EQ(e[6].kind, HeadlessInput::Kind::kGoTo);
    // The two blanks before the name and those before the # are dropped; only the blank inside the
    // name stays.
    EXPECT_EQ(e[6].scene, "Adoption Center");
    // The waits, in file order within their frame.
    EXPECT_EQ(e[7].kind, HeadlessInput::Kind::kWait);
    EXPECT_EQ(e[7].wait.pet, "Rex");
    EXPECT_EQ(e[7].wait.until, HeadlessInput::Until::kNear);
    // The spot to be near sits in the event's own point, the field a move uses too, while the
    // distance is in the wait.
    EXPECT_EQ(e[7].point, XPoint(300, -4));
    EXPECT_EQ(e[7].wait.distance, 25);
    EXPECT_EQ(e[7].wait.within, 600);
    // A pet given by number stays text, so names and numbers share one field.
    EXPECT_EQ(e[8].wait.pet, "3005");
    EXPECT_EQ(e[8].wait.until, HeadlessInput::Until::kPlan);
    EXPECT_EQ(e[8].wait.what, "tugOnSprite");
    EXPECT_EQ(e[8].wait.within, 40);
    EXPECT_EQ(e[9].wait.until, HeadlessInput::Until::kState);
    EXPECT_EQ(e[9].wait.what, "61");

    struct Case {
        const char* text;
        const char* error;
    };
    constexpr const char* kWaitUsage = "line 1: wait needs PET near X Y N, or PET goal|plan|state WHAT, then within FRAMES";
    const Case cases[] = {
        {"1 move 1 2\nx move 1 2\n", "line 2: the frame must be a number of 0 or more, not \"x\""},
        {"-1 move 1 2\n", "line 1: the frame must be a number of 0 or more, not \"-1\""},
        {"5\n", "line 1: an action must follow the frame"},
        {"5 move 1\n", "line 1: move needs two whole numbers, X and Y"},
        {"5 move 1 2 3\n", "line 1: move needs two whole numbers, X and Y"},
        {"5 move 1 99999\n", "line 1: move needs two whole numbers, X and Y"},
        {"5 press middle\n", "line 1: press needs left or right"},
        {"5 release\n", "line 1: release needs left or right"},
        {"# one\n5 key F13\n",
         "line 2: key needs one key: a letter, a digit or return, shift, control, alt, escape, space, left, up, right, "
         "down, f1, f10"},
        {"5 double-click left\n", "line 1: double-click takes nothing more"},
        {"5 goto \n", "line 1: goto needs the name of a scene"},
        {"5 menu Fetch\n", "line 1: menu needs the command number of an item, 1 to 65535"},
        {"5 menu 0\n", "line 1: menu needs the command number of an item, 1 to 65535"},
        {"5 wait Rex\n", kWaitUsage},
        {"5 wait Rex sleeps within 10\n", kWaitUsage},
        {"5 wait Rex goal 23\n", kWaitUsage},
        {"5 wait Rex goal 23 within\n", kWaitUsage},
        {"5 wait Rex goal 23 within 0\n", kWaitUsage},
        {"5 wait Rex goal 23 for 10\n", kWaitUsage},
        {"5 wait Rex near 1 2 within 10\n", kWaitUsage},
        {"5 wait Rex near 1 2 -3 within 10\n", kWaitUsage},
        {"5 jump\n", "line 1: unknown action \"jump\" (move, press, release, key, double-click, goto, menu, box or wait)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        HeadlessInput bad;
        // One good event is read first. For a text without a good line, such as "5", the single
        // event left after the failure can only be this one.
        ASSERT_TRUE(bad.Parse("1 move 1 1\n", &error));
        EXPECT_FALSE(bad.Parse(c.text, &error));
        // The whole message is compared, so any change of wording in the parser must be made here
        // too.
        EXPECT_EQ(error, c.error);
        // A bad file keeps nothing of itself, nor of what was read before.
        EXPECT_EQ(bad.Events().size(), 1u);
    }
    EXPECT_FALSE(input.Load("/nonexistent/input.txt", &error));
}

// What the shell's input history holds in each frame.
struct FrameInput {
    XPoint cursor;
    bool left;
    bool right;
    bool leftDouble;
};

class HistoryRecorder : public ShellCallback {
public:
    void OnFrameDrawn() override
    {
        const CShlGlobals* shl = Get_ShlGlobals();
        // Slot 0 of each history is read once per drawn frame, so an entry's index in the list can
        // be compared with the script's frame numbers.
        frames.push_back({shl->mCursorHistory[0], shl->mLeftButtonHistory[0], shl->mRightButtonHistory[0],
                          shl->mLeftDoubleClickHistory[0]});
    }
    std::vector<FrameInput> frames;
};

class HeadlessRunTest : public ShellTest {
protected:
    // What a run with an input file showed: the input each frame, how many frames ran and why the input ended it.
    struct Ran {
        std::vector<FrameInput> frames;
        long framesSeen = 0;
        std::string inputFailure;
    };
    // The program's pump with the input, until the run ends (at the latest after `frames` frames).
    Ran RunUntilEnd(const char* text, long frames)
    {
        HeadlessInput input;
        std::string error;
        // Not an ASSERT: those return without a value, and this function has to return a Ran.
        EXPECT_TRUE(input.Parse(text, &error)) << error;
        EXPECT_TRUE(Start());
        HeadlessRun run(m_windows, m_app, frames);
        run.SetInput(std::move(input));
        run.Install();
        HistoryRecorder recorder;
        m_app.mCallbacks.Append(&recorder);
        m_app.mCallbacks.Append(&run);
        m_app.Run();
        // The list holds pointers to two locals, which must be off it before this function
        // returns.
        m_app.mCallbacks.Clear();
        return {recorder.frames, run.FramesSeen(), run.InputFailure()};
    }
    std::vector<FrameInput> RunWith(const char* text, long frames)
    {
        Ran ran = RunUntilEnd(text, frames);
        // Input that ended the run early would show here as too few frames.
        EXPECT_EQ(ran.framesSeen, frames);
        return ran.frames;
    }
};

TEST_F(HeadlessRunTest, AnInputFilesPressesAndMovesAppearInTheInputHistoryAtTheirFrames)
{
    const std::vector<FrameInput> f = RunWith("0 move 100 120\n"
                                              "2 press left\n"
                                              "4 move 300 40\n"
                                              "5 release left\n"
                                              "6 press right\n"
                                              "7 release right\n"
                                              "8 double-click\n",
                                              10);
    ASSERT_EQ(f.size(), 10u);
    const XPoint first(100, 120), second(300, 40);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(f[i].cursor, i < 4 ? first : second);
        // Pressed at 2 and released at 5, the left button is down in frames 2, 3 and 4; the
        // release frame already shows it up. The right one, pressed at 6 and released at 7, is
        // down in frame 6 alone.
        EXPECT_EQ(f[i].left, i >= 2 && i < 5);
        EXPECT_EQ(f[i].right, i == 6);
        EXPECT_EQ(f[i].leftDouble, i == 8);
    }
}

// A wait holds back every line after it; one that is not met in time ends the run and says what it waited for.
TEST_F(HeadlessRunTest, AWaitForAPetThatNeverComesHoldsBackTheLinesAfterItAndEndsTheRun)
{
    const Ran ran = RunUntilEnd("0 move 100 120\n"
                                "2 wait Rex goal eat within 5\n"
                                "3 move 300 40\n",
                                40);
    EXPECT_EQ(ran.inputFailure, "line 2: wait: Rex did not run goal eat within 5 frames (no pet of that name or number "
                                "is out)");
    // Given up in the frame after its last, well before the run's 40.
    EXPECT_LE(ran.framesSeen, 9);
    // With no frames recorded the loop below would pass without checking anything.
    ASSERT_FALSE(ran.frames.empty());
    // The move to (300, 40) is due at frame 3 but stands behind the unmet wait, so the cursor
    // keeps the place frame 0 gave it.
    for (const FrameInput& f : ran.frames) EXPECT_EQ(f.cursor, XPoint(100, 120));
}

} // namespace
} // namespace shelltest
