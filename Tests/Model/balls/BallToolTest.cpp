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
    EXPECT_EQ(files, 19); // the cat, the dog (a file per group of frames each) and the mice

    platform::PathResolver& resolver = platform::ThePathResolver();
    const fs::path savedContent = resolver.ContentRoot(), savedUser = resolver.UserRoot();
    resolver.SetRoots(temp / "a", savedUser);
    for (const char* species : {"Cat", "Dog"}) {
        XGlomzData frames;
        frames.InitGlomzData((std::string("\\KviFiles\\") + species + "\\").c_str(), species, nullptr);
        frames._LoadGlomzHeader();
        EXPECT_EQ(frames.GetNumBalls(), 67) << species;
        EXPECT_EQ(frames.GetNumGroups(), 7) << species;
        EXPECT_EQ(frames.GetStandFrameIndex(), 0) << species;
        for (int frame = 0; frame < frames.GetNumFrames(); ++frame) {
            EXPECT_NO_THROW(frames.GetRawFramePtr(frame)) << species << " " << frame;
            frames.ReleaseRawFramePtr(frame);
        }
    }
    resolver.SetRoots(savedContent, savedUser);
}

// The everyday poses, read back from the written files: each must look like what it is called, for both species.
TEST(BallToolTest, TheRestingAndPlayPosesPutTheBodyWhereTheyShould)
{
    testfiles::TempFolder temp;
    ASSERT_EQ(testfiles::RunProgram({KOVI_CONTENT_TOOL, "ballframes", temp.Path().string()}), 0);
    platform::PathResolver& resolver = platform::ThePathResolver();
    const fs::path savedContent = resolver.ContentRoot(), savedUser = resolver.UserRoot();
    resolver.SetRoots(temp.Path(), savedUser);
    struct Species {
        const char* name;
        int chest, belly, rump, head, leftPaw, rightPaw, pawY;
    };
    for (const Species& s : {Species{"Cat", 6, 2, 3, 24, 22, 23, 52}, Species{"Dog", 50, 48, 49, 52, 13, 37, 59}}) {
        SCOPED_TRACE(s.name);
        XGlomzData frames;
        frames.InitGlomzData((std::string("\\KviFiles\\") + s.name + "\\").c_str(), s.name, nullptr);
        frames._LoadGlomzHeader();
        ASSERT_EQ(frames.GetNumFrames(), 42);
        auto at = [&](int frame, int ball) {
            const XPointRot3_16 p = frames.GetRawFramePtr(frame)->Balls()[ball];
            frames.ReleaseRawFramePtr(frame);
            return p;
        };
        const int legHeight = s.pawY - at(0, s.belly).y;
        // Lying (23) and curled asleep (26, 27): the belly sinks most of the way to the floor; the forepaws lie
        // on the floor ahead of the chest.
        for (int frame : {23, 26, 27}) {
            EXPECT_GT(at(frame, s.belly).y - at(0, s.belly).y, legHeight / 2) << frame;
            EXPECT_GE(at(frame, s.leftPaw).y, s.pawY - 2) << frame;
            EXPECT_LT(at(frame, s.leftPaw).z, at(frame, s.chest).z) << frame;
        }
        // Asleep the head is down on the paws, well below where it is held when lying awake.
        EXPECT_GT(at(26, s.head).y - at(23, s.head).y, 10);
        // The lying-down frames sink steadily from standing.
        for (int frame = 20; frame < 23; ++frame) EXPECT_LT(at(frame, s.belly).y, at(frame + 1, s.belly).y) << frame;
        // Crouched (29): lower than standing but not lying, the paws still planted where they stand.
        EXPECT_GT(at(29, s.belly).y - at(0, s.belly).y, legHeight / 5);
        EXPECT_LT(at(29, s.belly).y, at(23, s.belly).y);
        EXPECT_EQ(at(29, s.rightPaw).y, at(0, s.rightPaw).y);
        // Play bow (31): the chest clearly below the rump (level when standing).
        EXPECT_GT(at(31, s.chest).y - at(31, s.rump).y, legHeight / 3);
        EXPECT_GE(at(31, s.leftPaw).y, s.pawY - 2);
        // Sniffing (33): the head down near the floor.
        EXPECT_GT(at(33, s.head).y, at(0, s.belly).y);
        // A raised forepaw (34) and a strike (35): the left paw well off the floor, the right one planted.
        for (int frame : {34, 35}) {
            EXPECT_LT(at(frame, s.leftPaw).y, s.pawY - legHeight / 2) << frame;
            EXPECT_EQ(at(frame, s.rightPaw).y, at(0, s.rightPaw).y) << frame;
        }
        EXPECT_LT(at(35, s.leftPaw).z, at(34, s.leftPaw).z);
        // Rolled onto the back (38): the forepaws up in the air, above the belly.
        EXPECT_LT(at(38, s.leftPaw).y, at(38, s.belly).y);
        EXPECT_LT(at(38, s.rightPaw).y, at(38, s.belly).y);
        // Reared up to scratch (40, 41): the chest raised, both forepaws well off the floor, one higher than the other.
        for (int frame : {40, 41}) {
            EXPECT_LT(at(frame, s.chest).y, at(0, s.chest).y) << frame;
            EXPECT_LT(at(frame, s.leftPaw).y, s.pawY - legHeight / 2) << frame;
            EXPECT_LT(at(frame, s.rightPaw).y, s.pawY - legHeight / 2) << frame;
        }
        EXPECT_LT(at(40, s.leftPaw).y, at(40, s.rightPaw).y);
        EXPECT_LT(at(41, s.rightPaw).y, at(41, s.leftPaw).y);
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
