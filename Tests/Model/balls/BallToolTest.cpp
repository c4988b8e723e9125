// The content tool's ball frames: the same bytes on every run, read back by the engine; and its pictures.
#include "Model/balls/XGlomzData.h"
#include "Platform/PathResolver.h"
#include "Support/PalettePng.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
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
    EXPECT_EQ(files, 29); // the cat, the dog (a file per group of frames each) and the mice

    platform::PathResolver& resolver = platform::ThePathResolver();
    const fs::path savedContent = resolver.ContentRoot(), savedUser = resolver.UserRoot();
    resolver.SetRoots(temp / "a", savedUser);
    for (const char* species : {"Cat", "Dog"}) {
        XGlomzData frames;
        frames.InitGlomzData((std::string("\\KviFiles\\") + species + "\\").c_str(), species, nullptr);
        frames._LoadGlomzHeader();
        EXPECT_EQ(frames.GetNumBalls(), 67) << species;
        EXPECT_EQ(frames.GetNumGroups(), 12) << species;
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
        int jaw, tongueTip, earTip, rightEarTip, tailTip, hindLeftPaw;
    };
    for (const Species& s : {Species{"Cat", 6, 2, 3, 24, 22, 23, 52, 7, 56, 9, 11, 48, 34},
                             Species{"Dog", 50, 48, 49, 52, 13, 37, 59, 51, 64, 5, 29, 62, 12}}) {
        SCOPED_TRACE(s.name);
        XGlomzData frames;
        frames.InitGlomzData((std::string("\\KviFiles\\") + s.name + "\\").c_str(), s.name, nullptr);
        frames._LoadGlomzHeader();
        ASSERT_EQ(frames.GetNumFrames(), 96);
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

        // The vocabulary the actions are made of. The mouth: how far the jaw lies from the head's centre, however the
        // head is turned.
        auto gape = [&](int frame) {
            const int x = at(frame, s.jaw).x - at(frame, s.head).x, y = at(frame, s.jaw).y - at(frame, s.head).y,
                      z = at(frame, s.jaw).z - at(frame, s.head).z;
            return int(std::sqrt(double(x * x + y * y + z * z)));
        };
        // At the bowl (42-45) the head is down below the belly; chewing (43), barking (46) and yawning (56) open the
        // jaw, the yawn at its widest more than as it opens (55); lapping (44, 45) puts the tongue out below the jaw.
        for (int frame : {42, 43, 44, 45}) EXPECT_GT(at(frame, s.head).y, at(0, s.belly).y) << frame;
        EXPECT_GE(gape(43) - gape(42), 4);
        EXPECT_GE(gape(46) - gape(0), 6);
        EXPECT_GT(gape(56), gape(55));
        EXPECT_GE(gape(56) - gape(0), 4);
        for (int frame : {44, 45}) EXPECT_GT(at(frame, s.tongueTip).y, at(frame, s.jaw).y) << frame;
        // Ears laid back (51) swing their tips back; pricked forward (52), ahead of where they stand.
        EXPECT_GE(at(51, s.earTip).z - at(0, s.earTip).z, 6);
        EXPECT_LT(at(52, s.earTip).z, at(0, s.earTip).z);
        // Licking the flank (57, 58): the head turned round beside the body, well back from where it is held.
        for (int frame : {57, 58}) {
            EXPECT_GT(std::abs(at(frame, s.head).x), 10) << frame;
            EXPECT_GT(at(frame, s.head).z - at(0, s.head).z, 20) << frame;
        }
        // Licking a forepaw (59, 60): the paw held up at the mouth.
        for (int frame : {59, 60}) {
            EXPECT_LT(at(frame, s.leftPaw).y, at(frame, s.belly).y) << frame;
            EXPECT_LT(std::abs(at(frame, s.leftPaw).y - at(frame, s.jaw).y), 16) << frame;
        }
        // Scratching the ear (61, 62): the hind paw up by the head, moving between the two.
        for (int frame : {61, 62}) EXPECT_LT(at(frame, s.hindLeftPaw).y, at(0, s.belly).y) << frame;
        EXPECT_NE(at(61, s.hindLeftPaw).y, at(62, s.hindLeftPaw).y);
        // Begging (66, 67): sitting up, the chest above the seated chest and the forepaws off the floor.
        for (int frame : {66, 67}) {
            EXPECT_LT(at(frame, s.chest).y, at(17, s.chest).y - 5) << frame;
            EXPECT_LT(at(frame, s.leftPaw).y, s.pawY - legHeight / 2) << frame;
        }
        // A jump's flight (71): every paw off the floor.
        for (int paw : {s.leftPaw, s.rightPaw, s.hindLeftPaw}) EXPECT_LT(at(71, paw).y, s.pawY - 10) << paw;
        // Carrying (75) and looking up (83): the head held higher than standing.
        for (int frame : {75, 83}) EXPECT_LT(at(frame, s.head).y, at(0, s.head).y - 3) << frame;
        // Pulling back on a tug (76, 77): the weight back, the forepaws braced out ahead.
        for (int frame : {76, 77}) {
            EXPECT_GT(at(frame, s.belly).z - at(0, s.belly).z, 5) << frame;
            EXPECT_LT(at(frame, s.leftPaw).z, at(0, s.leftPaw).z) << frame;
        }
        // Boxing (78, 79): reared, the striking paw out ahead of the other.
        EXPECT_LT(at(78, s.chest).y, at(0, s.chest).y);
        EXPECT_LT(at(78, s.leftPaw).z, at(78, s.rightPaw).z);
        EXPECT_LT(at(79, s.rightPaw).z, at(79, s.leftPaw).z);
        // The head tilted (84, 85) one way and the other: the ears' tips change places in height.
        EXPECT_NE(at(84, s.earTip).y < at(84, s.rightEarTip).y, at(85, s.earTip).y < at(85, s.rightEarTip).y);
        // Cowering (86): lower than the stalking crouch.
        EXPECT_GT(at(86, s.belly).y, at(29, s.belly).y);
        // The arched back (87, 88): the middle of the back pushed up, the tail straight up above the rump.
        for (int frame : {87, 88}) {
            EXPECT_LT(at(frame, s.belly).y, at(0, s.belly).y - 10) << frame;
            EXPECT_LT(at(frame, s.tailTip).y, at(frame, s.rump).y - 30) << frame;
        }
        // A newborn suckling (89, 90): lying, the head lower than when lying awake, the jaw working.
        for (int frame : {89, 90}) EXPECT_GT(at(frame, s.head).y, at(23, s.head).y) << frame;
        EXPECT_NE(gape(89), gape(90));
        // On the side to nurse (91): the legs out to one side of the body, not under it.
        EXPECT_GT(std::abs(at(91, s.leftPaw).x - at(91, s.belly).x), 12);
        EXPECT_LT(at(91, s.leftPaw).y, at(91, s.belly).y + legHeight / 2);
        // On the other side (93): the same pose mirrored, so a mother can turn her belly to the young either way.
        for (int ball : {s.belly, s.chest, s.rump, s.head}) {
            EXPECT_NEAR(at(93, ball).x, -at(91, ball).x, 1) << ball;
            EXPECT_NEAR(at(93, ball).y, at(91, ball).y, 1) << ball;
        }
        EXPECT_GT(std::abs(at(93, s.rightPaw).x - at(93, s.belly).x), 12);
        // A wrestler holds the other pet by its mouth (ball 66) in its pinning frames, low and well ahead of its
        // own middle, so the two do not stand on one spot.
        for (int frame : {94, 95}) {
            EXPECT_EQ(at(frame, 66).x, at(frame, s.jaw).x) << frame;
            EXPECT_EQ(at(frame, 66).y, at(frame, s.jaw).y) << frame;
            EXPECT_EQ(at(frame, 66).z, at(frame, s.jaw).z) << frame;
            EXPECT_LT(at(frame, 66).z, at(frame, s.belly).z - 40) << frame;
            EXPECT_GT(at(frame, 66).y, at(frame, s.belly).y) << frame;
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
