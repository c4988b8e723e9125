// The content tool's ball frames: the same bytes on every run, read back by the engine; and its pictures.
#include "Model/balls/XGlomzData.h"
#include "Platform/PathResolver.h"
#include "Support/PalettePng.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

TEST(BallToolTest, TwoRunsWriteTheSameFramesAndTheEngineReadsThem)
{
    testfiles::TempFolder temp;
    ASSERT_EQ(testfiles::RunProgram({KOVI_CONTENT_TOOL, "ballframes", (temp / "a").string()}), 0);
    ASSERT_EQ(testfiles::RunProgram({KOVI_CONTENT_TOOL, "ballframes", (temp / "b").string()}), 0);
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(temp / "a")) {
        if (!entry.is_regular_file()) continue;
        const fs::path other = temp / "b" / fs::relative(entry.path(), temp / "a");
        EXPECT_EQ(testfiles::ReadFile(entry.path()), testfiles::ReadFile(other)) << entry.path();
        ++files;
    }
    EXPECT_EQ(files, 13); // the cat, the dog (a file per group of frames each) and the mice

    platform::PathResolver& resolver = platform::ThePathResolver();
    const fs::path savedContent = resolver.ContentRoot(), savedUser = resolver.UserRoot();
    resolver.SetRoots(temp / "a", savedUser);
    for (const char* species : {"Cat", "Dog"}) {
        XGlomzData frames;
        frames.InitGlomzData((std::string("\\KviFiles\\") + species + "\\").c_str(), species, nullptr);
        frames._LoadGlomzHeader();
        EXPECT_EQ(frames.GetNumBalls(), 67) << species;
        EXPECT_EQ(frames.GetNumGroups(), 4) << species;
        EXPECT_EQ(frames.GetStandFrameIndex(), 0) << species;
        for (int frame = 0; frame < frames.GetNumFrames(); ++frame) {
            EXPECT_NO_THROW(frames.GetRawFramePtr(frame)) << species << " " << frame;
            frames.ReleaseRawFramePtr(frame);
        }
    }
    resolver.SetRoots(savedContent, savedUser);
}

TEST(BallToolTest, ShotDrawsAPetOrSaysWhyNot)
{
    testfiles::TempFolder temp;
    const std::string out = (temp / "dog.png").string();
    ASSERT_EQ(testfiles::RunProgram({KOVI_CONTENT_TOOL, "shot", "--breed", "dog", "--frame", "9", "--rotate", "32",
                                     "--root", KOVI_BUILD_ROOT, out}),
              0);
    palettepng::Image image;
    ASSERT_TRUE(palettepng::Read(out, image));
    EXPECT_GT(image.width, 80);
    EXPECT_GT(image.height, 60);
    EXPECT_EQ(testfiles::RunProgram({KOVI_CONTENT_TOOL, "shot", "--breed", "fox", out}), 2);
    EXPECT_EQ(testfiles::RunProgram({KOVI_CONTENT_TOOL, "shot", "--breed", "cat", "--frame", "500", "--root",
                                     KOVI_BUILD_ROOT, out}),
              1);
}

} // namespace
