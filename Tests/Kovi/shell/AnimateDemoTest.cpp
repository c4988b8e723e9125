// The animation demo: our dog on the lawn playing a walk assembled from a fixture, headless, one PNG per frame.
#include "Kovi/shell/AnimateDemo.h"
#include "Kovi/shell/ProgramOptions.h"
#include "Model/script/ScriptSprite.h"
#include "Platform/HeadlessWindows.h"
#include "Platform/PathResolver.h"
#include "Platform/WindowPresenter.h"
#include "Support/RenderTestSupport.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs the animation demo with no real display or waiting, against a throwaway content root that
// holds a copy of the built dog and a walk script assembled on the spot. Set-up points the
// process-wide path resolver and current presenter at this fixture, and tear-down puts the
// resolver's roots back and clears the presenter. The tests then drive the demo frame by frame or
// through its one-call entry point, and judge it by the pet's state, the return codes and the PNG
// files. Option parsing is checked at the end without the fixture.
class AnimateDemoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        rendertest::LoadBuiltPalette();
        // The dog of the built root, with the fixture's walk as its scripts.
        fs::create_directories(root / "KviFiles");
        fs::copy(fs::path(KOVI_BUILD_ROOT) / "KviFiles" / "Dog", root / "KviFiles" / "Dog",
                 fs::copy_options::recursive);
        // A fatal assertion here ends the set-up and keeps the test body from running, so no test
        // plays a script that failed to assemble.
        ASSERT_EQ(testfiles::RunProgram({KOVI_CONTENT_TOOL, "scp-asm",
                                         std::string(KOVI_TEST_FIXTURES) + "/Kovi/AnimateFixtures/walk.txt",
                                         (root / "Walk.scp").string()}),
                  0);
        platform::PathResolver& resolver = platform::ThePathResolver();
        // The resolver is shared by the whole process, so its roots are kept before they are
        // replaced; tear-down needs them for whatever test runs next.
        savedContent = resolver.ContentRoot();
        savedUser = resolver.UserRoot();
        resolver.SetRoots(root.Path(), root / "user");
        // Idle time jumps straight to the next timer instead of waiting for it. With no timer left
        // nothing could wake the loop again, so a quit message ends it.
        windows.SetIdleHandler([this] {
            if (!windows.AdvanceToNextTimer()) windows.PostQuitMessage(0);
        });
        platform::SetCurrentPresenter(&presenter);
    }
    void TearDown() override
    {
        // The presenter is a member and dies with the fixture, so the global pointer must be
        // dropped first.
        platform::SetCurrentPresenter(nullptr);
        platform::ThePathResolver().SetRoots(savedContent, savedUser);
    }

    testfiles::TempFolder root;
    testfiles::TempFolder dumps;
    fs::path savedContent, savedUser;
    // Declared before the presenter, which is built on it: members are constructed in this order
    // and destroyed in reverse.
    platform::HeadlessWindowSystem windows;
    platform::WindowPresenter presenter{windows};
};

TEST_F(AnimateDemoTest, HeadlessRunWritesNumberedFramesOfAPetThatMoves)
{
    const AnimateDemo::Breed* dog = AnimateDemo::FindBreed("dog");
    ASSERT_NE(dog, nullptr);
    AnimateDemo demo(windows, presenter, *dog, 1, "\\Walk.scp");
    ASSERT_TRUE(demo.HasAction());
    const fs::path out = dumps / "frames";
    std::string error;
    ASSERT_TRUE(demo.DumpFramesTo(out.string(), &error)) << error;
    // Taken before the first frame, as the baseline for the distance walked.
    const XRect start = demo.Pet().GetDrawRect();
    std::vector<int32_t> shown;
    // One frame per call lets the shown ball frame be read after each; the demo's own count runs
    // on across calls and reaches 10.
    for (int i = 0; i < 10; ++i) {
        demo.Run(1);
        shown.push_back(demo.Pet().GetShownBallState().frame);
    }
    EXPECT_EQ(demo.FramesDrawn(), 10);
    EXPECT_TRUE(demo.DumpError().empty()) << demo.DumpError();
    // The walk cycle, then again: its first frame is lined up with the last one inside the step that shows 7.
    EXPECT_EQ(shown, (std::vector<int32_t>{6, 7, 8, 9, 10, 11, 12, 13, 7, 8}));
    // The walk goes left, so the edge must drop by more than 40: from 200, say, to below 160.
    EXPECT_LT(demo.Pet().GetDrawRect().left, start.left - 40);

    for (const char* name : {"frame-0001.png", "frame-0005.png", "frame-0010.png"})
        EXPECT_TRUE(fs::is_regular_file(out / name)) << name;
    EXPECT_FALSE(fs::exists(out / "frame-0011.png"));
    // Differing bytes show that the picture itself changes, not just that files get written.
    EXPECT_NE(testfiles::ReadFile(out / "frame-0001.png"), testfiles::ReadFile(out / "frame-0005.png"));
}

TEST_F(AnimateDemoTest, AnActionTheScriptsLackDrawsNothing)
{
    AnimateDemo demo(windows, presenter, *AnimateDemo::FindBreed("dog"), 7, "\\Walk.scp");
    EXPECT_FALSE(demo.HasAction());
    EXPECT_EQ(AnimateDemo::FindBreed("cow"), nullptr);
    // A plain file stands where the folder should go, so the dump must fail and give a reason.
    const fs::path file = dumps / "taken";
    testfiles::WriteFile(file, "not a folder");
    std::string error;
    EXPECT_FALSE(demo.DumpFramesTo(file.string(), &error));
    EXPECT_FALSE(error.empty());
}

TEST_F(AnimateDemoTest, OurDogWalksWithItsOwnScripts)
{
    // The built root's dog with its default scripts; 539 is its walk.
    EXPECT_EQ(RunAnimateDemo(windows, presenter, "dog", 539, 3, (dumps / "walk").string()), 0);
    for (const char* name : {"frame-0001.png", "frame-0002.png", "frame-0003.png"})
        EXPECT_TRUE(fs::is_regular_file(dumps / "walk" / name)) << name;
    EXPECT_NE(testfiles::ReadFile(dumps / "walk" / "frame-0001.png"),
              testfiles::ReadFile(dumps / "walk" / "frame-0003.png"));
    // An action the scripts lack and a breed that isn't known both end with 1, where a completed
    // run gives 0.
    EXPECT_EQ(RunAnimateDemo(windows, presenter, "dog", 99999999, 3, {}), 1);
    EXPECT_EQ(RunAnimateDemo(windows, presenter, "cow", 0, 3, {}), 1);
}

TEST(AnimateDemoOptions, BreedActionAndFolderGoWithTheAnimationDemo)
{
    // Covers both spellings of a value: as the next argument and joined with an equals sign.
    ProgramOptionsResult r =
        ParseProgramOptions({"--demo", "animate", "--breed", "cat", "--action=539", "--headless", "--dump", "out"});
    ASSERT_EQ(r.outcome, ProgramOptionsOutcome::Run) << r.error;
    EXPECT_EQ(r.options.demo, "animate");
    EXPECT_EQ(r.options.breed, "cat");
    EXPECT_EQ(r.options.action, 539);
    EXPECT_EQ(r.options.dump, "out");
    struct Bad {
        std::vector<std::string> arguments;
        const char* error;
    };
    // The first two use an option without its demo. 9999999999 is all digits but exceeds
    // 2147483647, the 32-bit signed limit, and is refused like -1. The last has no value at all,
    // so its message has no "not ..." ending.
    for (const Bad& b : {Bad{{"--demo", "stage", "--breed", "dog"}, "--breed goes with --demo animate"},
                         Bad{{"--action", "1"}, "--action goes with --demo animate"},
                         Bad{{"--demo", "animate", "--breed", "cow"}, "--breed knows only cat and dog, not cow"},
                         Bad{{"--demo", "animate", "--action", "-1"}, "--action needs an action number, not -1"},
                         Bad{{"--demo", "animate", "--action", "9999999999"},
                             "--action needs an action number, not 9999999999"},
                         Bad{{"--demo", "animate", "--action"}, "--action needs an action number"}}) {
        ProgramOptionsResult bad = ParseProgramOptions(b.arguments);
        EXPECT_EQ(bad.outcome, ProgramOptionsOutcome::Error);
        EXPECT_EQ(bad.error, b.error);
    }
}

} // namespace
