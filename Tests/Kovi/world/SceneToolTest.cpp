// The content tool's scene command: the same description gives the same files every run, and a bad description
// writes nothing.
#include "Kovi/world/SurfaceMap.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const kDescription =
    "# a small test room\n"
    "scene Test Room\n"
    "night on\n"
    "horizon 400\n"
    "wall green 0.5 2.0 stripes 40\n"
    "floor boards brown 4.0 2.0 12\n"
    "window 600 100 200 160 red\n"
    "rug pink 500 600 400 120 6\n"
    "sofa blue 40 240 300 200\n"
    "table chocolate 420 480 200 60\n"
    "sign pink 100 40 200 80 ADOPT\n"
    "crib cream 620 300 160 200\n"
    "rug violet 200 660 200 80 7 soft\n"
    "blocks 820 720 40 ABC\n"
    "about 1 2\n"
    "event 3\n";

int Draw(const fs::path& description, const fs::path& out)
{
    return testfiles::RunProgram({KOVI_CONTENT_TOOL, "scene", description.string(),
                                  (fs::path(KOVI_BUILD_ROOT) / "Art" / "palette.bmp").string(), out.string()});
}

TEST(SceneTool, ADescriptionGivesTheSameSceneFilesEveryRun)
{
    testfiles::TempFolder temp;
    testfiles::WriteFile(temp / "scene.txt", kDescription);
    ASSERT_EQ(Draw(temp / "scene.txt", temp / "a"), 0);
    ASSERT_EQ(Draw(temp / "scene.txt", temp / "b"), 0);
    const char* files[] = {"Test Room.bmp", "Test Roomn.bmp", "Test Room.srf", "Icon_Test Room.bmp",
                           "Sounds_Area_Test Room.txt", "BEvent_Test Room.txt", "About_Test Room.txt"};
    for (const char* file : files) {
        SCOPED_TRACE(file);
        const std::vector<uint8_t> a = testfiles::ReadFile(temp / "a" / file);
        ASSERT_FALSE(a.empty());
        EXPECT_EQ(a, testfiles::ReadFile(temp / "b" / file));
    }
    EXPECT_NE(testfiles::ReadFile(temp / "a" / "Test Room.bmp"), testfiles::ReadFile(temp / "a" / "Test Roomn.bmp"));
    const std::vector<uint8_t> about = testfiles::ReadFile(temp / "a" / "About_Test Room.txt");
    EXPECT_EQ(std::string(about.begin(), about.end()), "1\n2\n");

    // The sofa and the crib keep pets in front of them; elsewhere the ground starts at the horizon.
    const std::vector<uint8_t> srf = testfiles::ReadFile(temp / "a" / "Test Room.srf");
    SurfaceMap ground;
    ground.ReadSurfaceData(srf.data(), srf.size(), "Test Room.srf");
    EXPECT_EQ(ground.GetHorizon()[100 / 16], 440);
    EXPECT_EQ(ground.GetHorizon()[700 / 16], 500);
    EXPECT_EQ(ground.GetHorizon()[900 / 16], 400);
    EXPECT_EQ(ground.GetCells()[(600 / 16) * ground.GetColumns() + 500 / 16], 6) << "the rug";
    EXPECT_EQ(ground.GetCells()[(660 / 16) * ground.GetColumns() + 200 / 16], 7) << "the soft rug";
    EXPECT_EQ(ground.GetCells()[(700 / 16) * ground.GetColumns() + 50 / 16], 12) << "the boards";

    // Pets walk behind and under the table (420, 480, 200 x 60): its pieces are drawn again over what stands
    // behind their feet. Its top (from 14 above its y, 22 deep, and a front edge 8 wider each side down to 506)
    // and its near legs stand on the near legs' feet at 480 + 60 + 62 = 602; the far legs, 26 in from each end
    // and 14 further right, end at 546.
    EXPECT_EQ(testfiles::ReadFile(temp / "a" / "Front_Test Room.txt"), testfiles::ReadFile(temp / "b" / "Front_Test Room.txt"));
    const std::vector<uint8_t> front = testfiles::ReadFile(temp / "a" / "Front_Test Room.txt");
    std::vector<std::string> lines;
    std::string line;
    for (const uint8_t c : front) {
        if (c != '\n') {
            line += char(c);
            continue;
        }
        lines.push_back(line);
        line.clear();
    }
    std::sort(lines.begin(), lines.end());
    const std::vector<std::string> expected = {
        "546 460 506 472 546", "546 596 506 608 546", "602 412 488 628 506",
        "602 420 466 620 488", "602 446 506 458 602", "602 582 506 594 602",
    };
    EXPECT_EQ(lines, expected);
}

TEST(SceneTool, ABadDescriptionIsRefusedAndWritesNothing)
{
    testfiles::TempFolder temp;
    const std::string base = "scene Bad\nhorizon 400\nabout 1\nevent 2\n";
    const char* faults[] = {"wall plaid 1 2\n", "floor carpet brown 1 2 12\n", "sofa blue 10 10 5 5\n",
                            "sign pink 10 10 200 80 Q\n", "horizon 5\n", "lamp red 1 2 3 4\n", "rug red 1 2 3\n",
                            "rug red 500 600 200 80 6 shaggy\n", "blocks 10 700 56 AQ\n", "blocks 10 700 4 A\n",
                            "crib cream 10 10 20 300\n"};
    for (const char* fault : faults) {
        SCOPED_TRACE(fault);
        testfiles::WriteFile(temp / "scene.txt", base + fault);
        EXPECT_NE(Draw(temp / "scene.txt", temp / "out"), 0);
        EXPECT_FALSE(fs::exists(temp / "out" / "Bad.bmp"));
    }
}

} // namespace
