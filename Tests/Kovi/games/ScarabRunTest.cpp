// The scarab game in the program as a user starts it, headless: one adopted pet comes out, the user goes to the
// Vase Court, clicks its sign and sweeps the hand across the vases' roads through the headless event queue. The
// game runs to its end and the saved pet file counts it; the board in the middle of the game matches its picture.
#include "Support/GoldenPicture.h"
#include "Support/PalettePng.h"
#include "Support/ProgramRun.h"
#include "Support/TempFolder.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

class ScarabRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(m_temp / "user" / "Adopted Kovi");
        fs::create_directories(m_temp / "run");
        fs::permissions(m_temp / "run", fs::perms::owner_all, fs::perm_options::replace);
        const fs::path pet = m_temp / "user" / "Adopted Kovi" / "Rex.pet";
        const programrun::Finished made = programrun::Run(
            {KOVI_CONTENT_TOOL, "pet", "make", "adult", pet.string(), "--name", "Rex"}, Environment(),
            m_temp / "make.txt");
        ASSERT_EQ(made.status, 0) << made.output;
    }
    std::vector<std::string> Environment() const
    {
        return programrun::Environment({"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "KOVI_ROOT", "KOVI_USER"},
                                       {"XDG_RUNTIME_DIR=" + (m_temp / "run").string(),
                                        "XDG_CONFIG_HOME=" + (m_temp / "config").string()});
    }
    programrun::Finished Run(int frames, const fs::path& picture)
    {
        return programrun::Run({KOVI_PROGRAM, "--headless", "--user", (m_temp / "user").string(), "--seed", "9",
                                "--frames", std::to_string(frames), "--root", KOVI_BUILD_ROOT, "--input",
                                std::string(KOVI_TEST_FIXTURES) + "/Kovi/games/scarab.txt", "--dump", picture.string()},
                               Environment(), m_temp / "run.txt");
    }
    // The pet file's (won, played) pairs; empty when the tool cannot read it.
    std::vector<std::pair<int, int>> Games()
    {
        return programrun::GamePairs(m_temp / "user" / "Adopted Kovi" / "Rex.pet", Environment(), m_temp.Path());
    }
    testfiles::TempFolder m_temp;
};

TEST_F(ScarabRun, AGameStartedFromTheSignRunsToItsEndAndIsCountedOnce)
{
    const std::vector<std::pair<int, int>> before = Games();
    ASSERT_EQ(before.size(), 5u);
    const programrun::Finished run = Run(3000, m_temp / "scarab.png");
    ASSERT_EQ(run.status, 0) << run.output;
    const std::vector<std::pair<int, int>> after = Games();
    ASSERT_EQ(after.size(), 5u);
    // Only the scarab pair, the fifth, changes: one game played, won or not.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(after[i], before[i]) << i;
    EXPECT_EQ(after[4].second, before[4].second + 1);
    EXPECT_GE(after[4].first, before[4].first);
    EXPECT_LE(after[4].first, before[4].first + 1);
}

TEST_F(ScarabRun, TheBoardInTheMiddleOfAGameMatchesItsPicture)
{
    // The cobra risen out of its basket, the blue vase open and its scarab already crunched by the sweeping hand
    // (the first marker on the board), the pet by the vases; the pet came out by the case, so the game has moved the
    // case aside to the top.
    const programrun::Finished run = Run(160, m_temp / "scarab.png");
    ASSERT_EQ(run.status, 0) << run.output;
    palettepng::Image shown;
    ASSERT_TRUE(palettepng::Read((m_temp / "scarab.png").string(), shown));
    palettepng::ExpectGolden(std::string(KOVI_TEST_FIXTURES) + "/Kovi/golden/game_scarab.png", shown);
}

} // namespace
