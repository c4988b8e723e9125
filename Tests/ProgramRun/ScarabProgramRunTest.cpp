// The scarab game in the Vase Court as a user plays it: the program's own loop in this process, the hand driven
// through the headless event queue. For a win the hand goes after every scarab that comes out; for a loss it
// stays up on the wall and lets one get away. The saved pet file keeps the counts.
#include "Kovi/games/MG_ScarabCrunchy.h"
#include "Kovi/games/MiniGameController.h"
#include "Kovi/games/ScarabPieces.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/shell/KoviApp.h"
#include "Kovi/shell/ProgramMain.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Oberon.h"
#include "Engine/files/XPlatGlobals.h"
#include "Platform/HeadlessWindows.h"
#include "Platform/WindowSystem.h"
#include "Support/AdoptedDogs.h"
#include "Support/HeadlessHand.h"
#include "Support/ProgramRun.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using headlesshand::Screen;
using headlesshand::Windows;

// Phase numbers compared with what MG_ScarabCrunchy::GetPhase returns. They are plain copies that
// nothing checks at compile time, so a renumbering of the game's phases has to be repeated here.
constexpr int kJudged = 4, kWon = 6, kLost = 7, kLast = 9;

// Plays by looking at the world once per drawn frame and queueing mouse events for the program to
// handle afterwards. Without a scarab game in the area NoGame clicks the sign or quits; during
// play the hand follows mAim; at an end phase GameOver records the result and may move the aim on.
class ScarabPlayer : public ShellCallback {
public:
    void OnFrameDrawn() override
    {
        mNow = GetKoviApp().GetFramesDrawn();
        if (mDone) return;
        Area* area = g_Oberon.GetCurrentArea();
        if (!area || std::strcmp(area->GetName(), "Vase Court") != 0) return;
        MiniGameController* controller = area->GetMiniGame();
        auto* game = controller ? dynamic_cast<MG_ScarabCrunchy*>(controller->GetGame()) : nullptr;
        if (!game) {
            NoGame();
            return;
        }
        // The press on the sign was made in an earlier frame, so the click spans a frame. Letting
        // go before any MoveTo keeps the release on the sign.
        if (mLeftDown) Release();
        // The first frame of a new game clears mEndSeen, without which only the first game would
        // be recorded.
        if (!mInGame) {
            mInGame = true;
            mEndSeen = false;
        }
        const int phase = game->GetPhase();
        if (phase == kWon || phase == kLost || phase == kLast) {
            GameOver(*game, phase);
            return;
        }
        if (phase == kJudged && game->GetEscaped() > 0) ++mEscapes;
        if (mAim == 1) {
            // Up on the wall, out of every scarab's way.
            MoveTo(XPoint(150, 120));
            return;
        }
        // A negative vase means none is chosen, so GetScarab is asked only for an index from 0 up.
        const int vase = game->GetChosenVase();
        Sprite_Scarab* scarab = vase >= 0 ? game->GetScarab(vase) : nullptr;
        if (!scarab || !scarab->GetVisible()) {
            MoveTo(XPoint(150, 120));
            return;
        }
        // Onto the scarab, a step ahead of it.
        const XRect r = scarab->GetDrawRect();
        // Stage y grows downward: a rectangle from 100,200 to 140,240 has its centre at 120,220,
        // and the hand goes to 120,228.
        MoveTo(XPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2 + 8));
    }

    std::vector<std::string> report;
    int won = 0, played = 0;

private:
    // The order matters: the button is let go before quitting is considered, and quitting comes
    // before the waits, so a finished player does not sit out the 30 frames.
    void NoGame()
    {
        if (mInGame) {
            mInGame = false;
            mWaitUntil = mNow + 30;
        }
        if (mLeftDown) {
            Release();
            return;
        }
        // Reached only once the last game has left the area. The cap on games ends the run even
        // when the wanted results never come.
        if (mAim > 1 || mGames >= kMostGames) {
            mDone = true;
            GetKoviApp().SetWantToQuit();
            return;
        }
        if (mNow < mWaitUntil) return;
        // No new wait is set here, so the count is tried again on the next frame.
        if (MiniGame::CountPets() != 1) return;
        // The sign at the lower right.
        MoveTo(XPoint(917, 655));
        Press();
        // Gives the click time to bring up the game. Pressed at frame 100, the button is released
        // at the next call, and the sign is not pressed again before frame 160.
        mWaitUntil = mNow + 60;
    }

    void GameOver(MG_ScarabCrunchy& game, int phase)
    {
        // An end phase can last several frames, and mEndSeen lets only the first one count. kLast
        // by itself says neither won nor lost, so it adds nothing to the report.
        if (mEndSeen || phase == kLast) return;
        mEndSeen = true;
        const bool win = phase == kWon;
        // The test searches for this exact wording, as in "game 1 aim win crunched 6 escaped 0
        // won". The aim is written before it moves on below.
        report.push_back(std::string("game ") + std::to_string(++mGames) + " aim " + (mAim == 0 ? "win" : "lose") +
                         " crunched " + std::to_string(game.GetDisplay()->GetCount()) + " escaped " +
                         std::to_string(game.GetEscaped()) + (win ? " won" : " lost"));
        ++played;
        won += win;
        // A game that misses its aim is played again with the same aim. Results lost, won, lost
        // take mAim through 0, 1, 2 and leave 1 won of 3 played.
        if ((mAim == 0 && win) || (mAim == 1 && !win)) ++mAim;
    }

    void MoveTo(XPoint stage)
    {
        // Kept in stage coordinates, because Press and Release act wherever the hand was last
        // moved.
        mCursor = stage;
        Windows().MoveMouse(Screen(stage));
    }
    void Press()
    {
        Windows().PressButton(platform::MouseButton::kLeft, Screen(mCursor));
        mLeftDown = true;
    }
    void Release()
    {
        Windows().ReleaseButton(platform::MouseButton::kLeft, Screen(mCursor));
        mLeftDown = false;
    }

    static constexpr int kMostGames = 8;
    long mNow = 0;
    long mWaitUntil = 0;
    int mAim = 0; // 0 win, 1 lose, 2 both reached
    int mGames = 0;
    int mEscapes = 0;
    bool mInGame = false;
    bool mEndSeen = false;
    bool mLeftDown = false;
    bool mDone = false;
    XPoint mCursor;
};

// Run only by the test below, in a process of its own.
TEST(ScarabProgramRun, DISABLED_PlaysInThisProcess)
{
    const char* folderText = std::getenv("KOVI_GAME_FOLDER");
    if (!folderText) GTEST_SKIP() << "started by TheUserCrunchesScarabs...";
    const std::filesystem::path folder(folderText);
    ScarabPlayer player;
    GetKoviApp().mCallbacks.Append(&player);
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the program starts.
    std::ofstream(folder / "input.txt") << "60 goto Vase Court\n";
    std::vector<std::string> args = {"kovi5",      "--root", KOVI_BUILD_ROOT, "--user",   (folder / "user").string(),
                                     "--headless", "--seed", "9",             "--frames", "12000",
                                     "--input",    (folder / "input.txt").string()};
    // These pointers reach into the strings of args, which must stay unchanged until RunProgram
    // returns.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int code = RunProgram(int(args.size()), argv.data());
    {
        // The block closes the report before _Exit, which runs no destructors; fflush does not
        // cover C++ file streams.
        std::ofstream out(folder / "report.txt");
        for (const std::string& line : player.report) out << line << "\n";
        out << "counted " << player.won << "/" << player.played << "\n";
    }
    // The world's globals are not made to be torn down twice: the process ends here with the program's status.
    std::fflush(nullptr);
    std::_Exit(code);
}

TEST(ScarabProgramRun, TheUserCrunchesScarabsToAWinThenLetsOneGoForALossAndThePetFileKeepsTheCounts)
{
    TempFolder temp;
    const std::filesystem::path folder = temp.Path();
    AdoptedDogs dogs(folder, std::string(KOVI_TEST_FIXTURES) + "/fuzz/corpus/pet_file/adult");
    ASSERT_TRUE(dogs.ok);
    // Leaves a single dog, since the player clicks the sign only when exactly one pet is counted.
    std::filesystem::remove(dogs.pets[1].first);
    std::filesystem::create_directories(folder / "runtime");
    ::chmod((folder / "runtime").c_str(), 0700);
    const auto environment = programrun::Environment({"XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "KOVI_GAME_FOLDER"},
                                                     {"XDG_CONFIG_HOME=" + (folder / "config").string(),
                                                      "XDG_RUNTIME_DIR=" + (folder / "runtime").string(),
                                                      "KOVI_GAME_FOLDER=" + folder.string()});
    // Read before the run, so the test checks what the games added and not absolute counts.
    const std::vector<std::pair<int, int>> before = programrun::GamePairs(dogs.pets[0].first, environment, folder);
    ASSERT_EQ(before.size(), 5u);
    const programrun::Finished run = programrun::Run(
        {KOVI_TEST_PROGRAM_LINK, "--gtest_filter=ScarabProgramRun.DISABLED_PlaysInThisProcess",
         "--gtest_also_run_disabled_tests"},
        environment, folder / "output.txt");
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string reportText = ReadWholeFile(folder / "report.txt");
    std::vector<std::string> report;
    std::istringstream lines(reportText);
    for (std::string line; std::getline(lines, line);) report.push_back(line);
    ASSERT_FALSE(report.empty()) << run.output;

    // A win of six crunches and no escape, then a loss by one escape.
    bool win = false, loss = false;
    for (const std::string& line : report) {
        if (line.rfind("game ", 0) != 0) continue;
        if (line.find(" crunched 6 escaped 0 won") != std::string::npos) win = true;
        // A loss counts only after a win, which holds the games to the order the player aims for.
        if (win && line.find(" escaped 1 lost") != std::string::npos) loss = true;
        // An early loss by one escape is accepted too, but a game lost with no escape or with two
        // fails here.
        const bool judged = line.find(" crunched 6 escaped 0 won") != std::string::npos ||
                            line.find(" escaped 1 lost") != std::string::npos;
        EXPECT_TRUE(judged) << line;
    }
    EXPECT_TRUE(win) << reportText;
    EXPECT_TRUE(loss) << reportText;

    // Only the scarab pair, the fifth, changes, as the games ended.
    const std::string counted = report.back();
    int won = 0, played = 0;
    ASSERT_EQ(std::sscanf(counted.c_str(), "counted %d/%d", &won, &played), 2) << counted;
    EXPECT_GE(won, 1);
    EXPECT_GE(played, 2);
    const std::vector<std::pair<int, int>> after = programrun::GamePairs(dogs.pets[0].first, environment, folder);
    ASSERT_EQ(after.size(), before.size());
    std::vector<std::pair<int, int>> expected = before;
    // With 3 of 5 before and "counted 1/2" reported, the fifth pair must read 4 and 7.
    expected[4].first += won;
    expected[4].second += played;
    EXPECT_EQ(after, expected) << reportText;
}

} // namespace
