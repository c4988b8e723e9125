// The memory game in the Bone Tiles as a user plays it: the program's own loop in this process, the sign clicked
// through the headless event queue, and the dog carried with the hand onto the tiles the game asks for, read from
// the game as it stands. The dog plays one game onto the yellow tile and one right to its prize; the saved pet
// file keeps the counts.
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/games/MG_MrBonez.h"
#include "Kovi/games/MiniGameController.h"
#include "Kovi/games/MrBonezPieces.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/shell/KoviApp.h"
#include "Kovi/shell/ProgramMain.h"
#include "Kovi/toys/ToySprite.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Oberon.h"
#include "Platform/HeadlessWindows.h"
#include "Platform/WindowSystem.h"
#include "Support/AdoptedDogs.h"
#include "Support/CarryingHand.h"
#include "Support/HeadlessHand.h"
#include "Support/ProgramRun.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using headlesshand::CarryingHand;
using headlesshand::Screen;
using headlesshand::Windows;

constexpr int kYellow = 5;
constexpr int kPhaseSteps = 3, kPhaseEnd = 9;

// The user: goes in by the sign, carries the dog onto the tiles the game asks for, and notes each game's end.
class TilesPlayer : public ShellCallback {
public:
    void OnFrameDrawn() override
    {
        mNow = GetKoviApp().GetFramesDrawn();
        if (mDone) return;
        Area* area = g_Oberon.GetCurrentArea();
        if (!area || std::strcmp(area->GetName(), "Bone Tiles") != 0) return;
        MiniGameController* controller = area->GetMiniGame();
        auto* game = controller ? dynamic_cast<MG_MrBonez*>(controller->GetGame()) : nullptr;
        if (mLeftDown) Release();
        PetSprite* pet = nullptr;
        const int pets = MiniGame::CountPets(&pet);
        if (pets != 1) pet = nullptr;
        if (mHand.Frame(pet, mNow) == CarryingHand::Outcome::kSetDown) mWaitUntil = mNow + 10;
        if (!game) {
            mHand.LetGo();
            NoGame();
            return;
        }
        mStarting = false;
        if (!pet) return;
        mPet = pet;
        const int phase = game->GetPhase();
        if (phase == kPhaseEnd) {
            mHand.LetGo();
            if (!mEndSeen) {
                mEndSeen = true;
                const bool won = game->GetPrizeGiven();
                report.push_back("game " + std::to_string(++mGames) + " aim " + (mAim == 0 ? "lose" : "win") +
                                 " level " + std::to_string(game->GetLevel()) + (won ? " won" : " lost") + " steps " +
                                 mSteps);
                debug.push_back(mDebug);
                mDebug.clear();
                ++played;
                won_ += won;
                if ((mAim == 1) == won) ++mAim;
            }
            return;
        }
        mEndSeen = false;
        SyncSteps(*game);
        if (phase != kPhaseSteps || mHand.Busy() || mNow < mWaitUntil) return;
        const tlvector<int>& sequence = game->GetSequence();
        const int done = game->GetEntered().GetCount();
        if (done >= sequence.GetCount()) return;
        const int colour = mAim == 0 ? kYellow : sequence[done];
        mHand.PickUp(*pet, Sprite_SimonTile::kTable[colour].floor, mNow);
    }

    std::vector<std::string> report;
    std::vector<std::string> debug;
    int won_ = 0, played = 0;

private:
    // Notes the steps the game took since the last frame, and a comma where it emptied them at a round's end.
    void SyncSteps(const MG_MrBonez& game)
    {
        const tlvector<int>& entered = game.GetEntered();
        if (entered.GetCount() < mEnteredSeen) {
            mSteps += ",";
            mEnteredSeen = 0;
        }
        for (int i = mEnteredSeen; i < entered.GetCount(); ++i) {
            mSteps += std::to_string(entered[i]);
            std::string seq;
            for (int c : game.GetSequence()) seq += std::to_string(c);
            const XPoint at = mPet ? mPet->GetDrawPoint() : XPoint();
            mDebug += " [" + std::to_string(mNow) + " seq " + seq + " step " + std::to_string(entered[i]) + " at " +
                      std::to_string(at.x) + "," + std::to_string(at.y) + "]";
        }
        mEnteredSeen = entered.GetCount();
    }

    void NoGame()
    {
        if (mStarting && mNow - mStartAt < 60) return;
        mStarting = false;
        if (mAim > 1 || mGames >= kMostGames) {
            mDone = true;
            GetKoviApp().SetWantToQuit();
            return;
        }
        PetSprite* pet = nullptr;
        if (MiniGame::CountPets(&pet) != 1 || !pet || mNow < mWaitUntil) return;
        mSteps.clear();
        mEnteredSeen = 0;
        MoveTo(XPoint(927, 315));
        Press();
        mStarting = true;
        mStartAt = mNow;
        mWaitUntil = mNow + 40;
    }

    void MoveTo(XPoint stage)
    {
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
    long mStartAt = 0;
    long mWaitUntil = 0;
    int mAim = 0; // 0 lose, 1 win, 2 both reached
    int mGames = 0;
    int mEnteredSeen = 0;
    bool mStarting = false;
    bool mLeftDown = false;
    bool mEndSeen = false;
    bool mDone = false;
    std::string mSteps;
    std::string mDebug;
    PetSprite* mPet = nullptr;
    XPoint mCursor;
    // The memory game reads where the pet stands once set down.
    CarryingHand mHand{true};
};

// Run only by the test below, in a process of its own.
TEST(MemoryGameProgramRun, DISABLED_PlaysInThisProcess)
{
    const char* folderText = std::getenv("KOVI_GAME_FOLDER");
    if (!folderText) GTEST_SKIP() << "started by TheDogStepsOnYellow...";
    const std::filesystem::path folder(folderText);
    TilesPlayer player;
    GetKoviApp().mCallbacks.Append(&player);
    std::ofstream(folder / "input.txt") << "60 goto Bone Tiles\n";
    std::vector<std::string> args = {"kovi5",    "--root", KOVI_BUILD_ROOT, "--user", (folder / "user").string(),
                                     "--headless", "--seed", "21",          "--frames", "24000",
                                     "--input", (folder / "input.txt").string()};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int code = RunProgram(int(args.size()), argv.data());
    {
        std::ofstream out(folder / "report.txt");
        for (const std::string& line : player.report) out << line << "\n";
        out << "counted " << player.won_ << "/" << player.played << "\n";
        std::ofstream dbg(folder / "debug.txt");
        for (const std::string& line : player.debug) dbg << line << "\n";
    }
    // The world's globals are not made to be torn down twice: the process ends here with the program's status.
    std::fflush(nullptr);
    std::_Exit(code);
}

std::vector<std::string> MemoryGameProgramRunLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Guided onto yellow, the dog loses on its first step; guided through the tiles the game shows, it wins the
// prize. The pet file counts the games won and played.
TEST(MemoryGameProgramRun, TheDogStepsOnYellowToALossThenRepeatsTheTilesToAWinAndThePetFileKeepsTheCounts)
{
    TempFolder temp;
    const std::filesystem::path folder = temp.Path();
    AdoptedDogs dogs(folder, std::string(KOVI_TEST_FIXTURES) + "/fuzz/corpus/pet_file/adult");
    ASSERT_TRUE(dogs.ok);
    std::filesystem::remove(dogs.pets[1].first);
    std::filesystem::create_directories(folder / "runtime");
    ::chmod((folder / "runtime").c_str(), 0700);
    const auto environment = programrun::Environment({"XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "KOVI_GAME_FOLDER"},
                                                     {"XDG_CONFIG_HOME=" + (folder / "config").string(),
                                                      "XDG_RUNTIME_DIR=" + (folder / "runtime").string(),
                                                      "KOVI_GAME_FOLDER=" + folder.string()});
    const std::vector<std::pair<int, int>> before = programrun::GamePairs(dogs.pets[0].first, environment, folder);
    ASSERT_EQ(before.size(), 5u);
    const programrun::Finished run = programrun::Run(
        {KOVI_TEST_PROGRAM_LINK, "--gtest_filter=MemoryGameProgramRun.DISABLED_PlaysInThisProcess",
         "--gtest_also_run_disabled_tests"},
        environment, folder / "output.txt");
    ASSERT_EQ(run.status, 0) << run.output;
    const std::vector<std::string> report = MemoryGameProgramRunLines(ReadWholeFile(folder / "report.txt"));
    // The report, and for each game where the dog stood as each step counted, to read when a line fails.
    const std::string reportText = ReadWholeFile(folder / "report.txt") + ReadWholeFile(folder / "debug.txt");
    ASSERT_GE(report.size(), 3u) << reportText << run.output;

    // A win takes four rounds (the last is level 3) of one to four steps; a loss ends the first round on yellow.
    const auto found = [&](const std::string& start, const std::string& end) {
        return std::any_of(report.begin(), report.end(), [&](const std::string& line) {
            return line.find(start) != std::string::npos && line.find(end) != std::string::npos;
        });
    };
    EXPECT_TRUE(found("aim win level 3 won steps ", "")) << reportText;
    for (const std::string& line : report) {
        if (line.find("aim win level 3 won steps ") == std::string::npos) continue;
        std::string steps = line.substr(line.find("steps ") + 6);
        std::vector<size_t> sizes;
        std::istringstream rounds(steps);
        for (std::string round; std::getline(rounds, round, ',');) sizes.push_back(round.size());
        EXPECT_EQ(sizes, std::vector<size_t>({1, 2, 3, 4})) << line;
        EXPECT_EQ(steps.find('5'), std::string::npos) << line;
    }
    EXPECT_TRUE(found("aim lose level 0 lost steps 5", "")) << reportText;

    // The pet file keeps won and played of the memory game, the second pair, as the games ended; nothing else.
    const std::string counted = report.back();
    ASSERT_EQ(counted.rfind("counted ", 0), 0u) << reportText;
    int won = 0, played = 0;
    ASSERT_EQ(std::sscanf(counted.c_str(), "counted %d/%d", &won, &played), 2) << counted;
    EXPECT_GE(won, 1);
    EXPECT_GE(played, 2);
    const std::vector<std::pair<int, int>> after = programrun::GamePairs(dogs.pets[0].first, environment, folder);
    ASSERT_EQ(after.size(), before.size());
    std::vector<std::pair<int, int>> expected = before;
    expected[1].first += won;
    expected[1].second += played;
    EXPECT_EQ(after, expected) << reportText;
}

} // namespace
