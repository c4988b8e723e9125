// The games in the program as a user plays them, headless: one adopted pet comes out, the user goes to a game
// scene, clicks its sign and plays by the mouse through the headless event queue. The saved pet file keeps the
// counts; pictures of both boards in the middle of a game match their committed pictures.
#include "Support/GoldenPicture.h"
#include "Support/PalettePng.h"
#include "Support/ProgramRun.h"
#include "Support/TempFolder.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// The knight's throws come from the game's random numbers, which the pet's own moves draw from too: this seed gives
// paper, then rock against knight.txt's clicks, so the match is won in two rounds and the third click finds the
// game over.
constexpr int kKnightSeed = 7;

class GameRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(m_temp / "user" / "Adopted Kovi");
        fs::create_directories(m_temp / "run");
        fs::permissions(m_temp / "run", fs::perms::owner_all, fs::perm_options::replace);
        const programrun::Finished made =
            programrun::Run({KOVI_CONTENT_TOOL, "pet", "make", "adult", (m_temp / "user" / "Adopted Kovi" / "Rex.pet").string(),
                             "--name", "Rex"},
                            Environment(), m_temp / "make.txt");
        ASSERT_EQ(made.status, 0) << made.output;
    }
    std::vector<std::string> Environment() const
    {
        return programrun::Environment({"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "KOVI_ROOT", "KOVI_USER"},
                                       {"XDG_RUNTIME_DIR=" + (m_temp / "run").string(),
                                        "XDG_CONFIG_HOME=" + (m_temp / "config").string()});
    }
    // The program on our content with this test's user folder; answers its exit status and output.
    programrun::Finished Run(const std::string& input, int frames, const fs::path& picture, int seed = 21)
    {
        return programrun::Run({KOVI_PROGRAM, "--headless", "--seed", std::to_string(seed), "--frames", std::to_string(frames), "--root",
                                KOVI_BUILD_ROOT, "--user", (m_temp / "user").string(), "--input", input, "--dump",
                                picture.string()},
                               Environment(), m_temp / "run.txt");
    }
    // The "games" line of the pet file's dump: won/played per game.
    std::string Games()
    {
        const programrun::Finished dump = programrun::Run(
            {KOVI_CONTENT_TOOL, "pet", "dump", (m_temp / "user" / "Adopted Kovi" / "Rex.pet").string()}, Environment(),
            m_temp / "dump.txt");
        const size_t at = dump.output.find("games ");
        return at == std::string::npos ? dump.output : dump.output.substr(at, dump.output.find('\n', at) - at);
    }
    void ExpectPicture(const fs::path& picture, const char* golden)
    {
        palettepng::Image shown;
        ASSERT_TRUE(palettepng::Read(picture.string(), shown));
        palettepng::ExpectGolden(std::string(KOVI_TEST_FIXTURES) + "/Kovi/golden/" + golden, shown);
    }
    testfiles::TempFolder m_temp;
};

TEST_F(GameRun, TheKnightIsBeatenByClicksAndThePetFileKeepsTheWin)
{
    const std::string before = Games();
    ASSERT_EQ(before.substr(0, 6), "games ") << before;
    const programrun::Finished run =
        Run(std::string(KOVI_TEST_FIXTURES) + "/Kovi/games/knight.txt", 2000, m_temp / "knight.png", kKnightSeed);
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string after = Games();
    // Only the rock-paper-scissors pair (the third) changes: one won, one played.
    std::string expected = before;
    const size_t third = before.find(' ', before.find(' ', before.find(' ') + 1) + 1) + 1;
    expected.replace(third, 3, "1/1");
    EXPECT_EQ(after, expected);
}

TEST_F(GameRun, TheKnightsBoardInTheMiddleOfAMatchMatchesItsPicture)
{
    // One round won (its blue marker on the scoreboard), the knight's arm looping for the next throw, which the
    // second round's click at frame 340 asks for; the pet stands before the knight, and the game has moved the case
    // aside to the left.
    const programrun::Finished knight =
        Run(std::string(KOVI_TEST_FIXTURES) + "/Kovi/games/knight.txt", 330, m_temp / "knight.png", kKnightSeed);
    ASSERT_EQ(knight.status, 0) << knight.output;
    ExpectPicture(m_temp / "knight.png", "game_knight.png");
}

TEST_F(GameRun, TheGophersBoardInTheMiddleOfAGameMatchesItsPicture)
{
    // The gopher's mounds in the middle cell (it won the toss) and the top right one, the pet's mark in the top left
    // cell between them.
    const programrun::Finished gopher =
        Run(std::string(KOVI_TEST_FIXTURES) + "/Kovi/games/gopher.txt", 460, m_temp / "gopher.png");
    ASSERT_EQ(gopher.status, 0) << gopher.output;
    ExpectPicture(m_temp / "gopher.png", "game_gopher.png");
}

TEST_F(GameRun, TheCourseWithItsBridgePlacedMatchesItsPicture)
{
    // The monkey awake, the selector with its quit spot and four buttons, the bridge on the track; the pet walks
    // towards the hand up at the selector.
    const programrun::Finished course =
        Run(std::string(KOVI_TEST_FIXTURES) + "/Kovi/games/course.txt", 200, m_temp / "course.png");
    ASSERT_EQ(course.status, 0) << course.output;
    ExpectPicture(m_temp / "course.png", "game_course.png");
}

TEST_F(GameRun, AGivenUpCourseCountsAsPlayedInThePetFile)
{
    const std::string before = Games();
    ASSERT_EQ(before.substr(0, 6), "games ") << before;
    const programrun::Finished run =
        Run(std::string(KOVI_TEST_FIXTURES) + "/Kovi/games/course-quit.txt", 420, m_temp / "course.png");
    ASSERT_EQ(run.status, 0) << run.output;
    // Only the obstacle course's pair (the first) changes: played one more, won as it was.
    int won = 0, played = 0;
    ASSERT_EQ(std::sscanf(before.c_str(), "games %d/%d", &won, &played), 2) << before;
    std::string expected = before;
    const std::string was = std::to_string(won) + "/" + std::to_string(played);
    expected.replace(6, was.size(), std::to_string(won) + "/" + std::to_string(played + 1));
    EXPECT_EQ(Games(), expected);
}

} // namespace
