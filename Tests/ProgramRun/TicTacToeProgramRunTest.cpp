// Tic-tac-toe in the Gopher Field as a user plays it: the program's own loop in this process, the hand driven
// through the headless event queue, each cell chosen from the board as it stands. The user plays for a win (the
// prize comes up where the game puts its prize), then for a loss, then for a draw; the saved pet file keeps the
// counts.
#include "Kovi/games/MG_PrarieDog.h"
#include "Kovi/games/Sprite_Toy_PuffofSmoke.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/shell/KoviApp.h"
#include "Kovi/shell/ProgramMain.h"
#include "Kovi/toys/ToySprite.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Oberon.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/games/MiniGameController.h"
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
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using headlesshand::CarryingHand;
using headlesshand::Screen;
using headlesshand::Windows;

// Cells as the game keeps them.
constexpr int kGopher = 0, kPet = 1, kEmpty = 2;
// The game's phases the player watches: the pet's turn, and the three ends.
constexpr int kPetTurn = 3, kGopherWon = 6, kPetWon = 7, kDraw = 8;

constexpr int kLines[8][3] = {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}, {0, 3, 6}, {1, 4, 7}, {2, 5, 8}, {0, 4, 8}, {2, 4, 6}};

using Board = int[9];

// The side that holds a full line, or kEmpty.
int LineOwner(const Board& b)
{
    for (const auto& l : kLines)
        if (b[l[0]] != kEmpty && b[l[0]] == b[l[1]] && b[l[0]] == b[l[2]]) return b[l[0]];
    return kEmpty;
}

bool Completes(const Board& b, int cell, int side)
{
    if (b[cell] != kEmpty) return false;
    Board t;
    std::copy(std::begin(b), std::end(b), t);
    t[cell] = side;
    return LineOwner(t) == side;
}

// Lines where `side` would hold two and the third is free, after `side` takes `cell`.
int ThreatsAfter(const Board& b, int cell, int side)
{
    Board t;
    std::copy(std::begin(b), std::end(b), t);
    t[cell] = side;
    int threats = 0;
    for (const auto& l : kLines) {
        int mine = 0, free = 0;
        for (int c : l) mine += t[c] == side, free += t[c] == kEmpty;
        threats += mine == 2 && free == 1;
    }
    return threats;
}

enum class Aim { kWin, kLose, kDraw };

const char* AimName(Aim aim) { return aim == Aim::kWin ? "win" : aim == Aim::kLose ? "lose" : "draw"; }

// The user's choice of cell for the pet, from the board alone.
int ChooseCell(const Board& b, Aim aim)
{
    std::vector<int> open;
    for (int i = 0; i < 9; ++i)
        if (b[i] == kEmpty) open.push_back(i);
    if (open.empty()) return -1;
    const auto first = [&](auto good) {
        for (int c : open)
            if (good(c)) return c;
        return -1;
    };
    const auto isCorner = [](int c) { return c == 0 || c == 2 || c == 6 || c == 8; };
    int cell = -1;
    switch (aim) {
    case Aim::kWin:
        if ((cell = first([&](int c) { return Completes(b, c, kPet); })) >= 0) return cell;
        if ((cell = first([&](int c) { return Completes(b, c, kGopher); })) >= 0) return cell;
        if ((cell = first([&](int c) { return ThreatsAfter(b, c, kPet) >= 2; })) >= 0) return cell;
        // The corner facing one of the pet's own, then any corner, the centre, an edge.
        if ((cell = first([&](int c) { return isCorner(c) && b[8 - c] == kPet; })) >= 0) return cell;
        if ((cell = first(isCorner)) >= 0) return cell;
        return b[4] == kEmpty ? 4 : open.front();
    case Aim::kLose:
        // Never a line of its own nor in the gopher's way; edges make the fewest lines.
        if ((cell = first([&](int c) { return !isCorner(c) && c != 4 && !Completes(b, c, kPet) && !Completes(b, c, kGopher); })) >= 0)
            return cell;
        if ((cell = first([&](int c) { return !Completes(b, c, kPet) && !Completes(b, c, kGopher); })) >= 0)
            return cell;
        if ((cell = first([&](int c) { return !Completes(b, c, kPet); })) >= 0) return cell;
        return open.front();
    case Aim::kDraw:
        // Blocks the gopher but never finishes a line of its own.
        if ((cell = first([&](int c) { return Completes(b, c, kGopher) && !Completes(b, c, kPet); })) >= 0) return cell;
        if (b[4] == kEmpty) return 4;
        if ((cell = first([&](int c) { return !Completes(b, c, kPet) && ThreatsAfter(b, c, kPet) == 0; })) >= 0)
            return cell;
        if ((cell = first([&](int c) { return !Completes(b, c, kPet); })) >= 0) return cell;
        return open.front();
    }
    return open.front();
}

const char* OutcomeName(int owner, bool full)
{
    return owner == kPet ? "won" : owner == kGopher ? "lost" : full ? "drawn" : "unfinished";
}

// The user at the mouse: goes in by the sign, plays each game to its aim, reports what the board and the game
// showed, and ends the run when every aim was reached (or the run is out of games).
class GopherPlayer : public ShellCallback {
public:
    void OnFrameDrawn() override
    {
        mNow = GetKoviApp().GetFramesDrawn();
        if (mDone) return;
        Area* area = g_Oberon.GetCurrentArea();
        if (!area || std::strcmp(area->GetName(), "Gopher Field") != 0) return;
        MiniGameController* controller = area->GetMiniGame();
        auto* game = controller ? dynamic_cast<MG_PrarieDog*>(controller->GetGame()) : nullptr;
        PetSprite* pet = nullptr;
        if (MiniGame::CountPets(&pet) != 1) pet = nullptr;
        switch (mHand.Frame(pet, mNow)) {
        case CarryingHand::Outcome::kSetDown:
            // The game takes the drop in the frames after the hand lets go.
            mWaitUntil = mNow + 15;
            break;
        case CarryingHand::Outcome::kMissed:
            mWaitUntil = mNow + 10;
            break;
        default:
            break;
        }
        if (!game) {
            NoGame();
            return;
        }
        if (mStep == Step::kStarting || mStep == Step::kIdle) {
            if (mLeftDown) Release(platform::MouseButton::kLeft);
            mStep = Step::kPlaying;
            mEndSeen = false;
            mPrizeSeen = false;
            mToysBefore = Toys(*area);
        }
        const int phase = game->GetPhase();
        if (phase == kGopherWon || phase == kPetWon || phase == kDraw) {
            GameOver(*area, *game, phase);
            return;
        }
        if (mStep == Step::kPlaying && !mHand.Busy() && phase == kPetTurn && mNow >= mWaitUntil) TakeTurn(*game);
    }

    std::vector<std::string> report;
    int won = 0, played = 0;

private:
    enum class Step { kIdle, kStarting, kPlaying };

    void NoGame()
    {
        if (mStep == Step::kStarting && mNow - mStepAt < 60) {
            if (mLeftDown) Release(platform::MouseButton::kLeft);
            return;
        }
        mHand.LetGo();
        mStep = Step::kIdle;
        if (mAim > 2 || mGames >= kMostGames) {
            mDone = true;
            GetKoviApp().SetWantToQuit();
            return;
        }
        if (mNow < mWaitUntil) return;
        PetSprite* pet = nullptr;
        if (MiniGame::CountPets(&pet) != 1) return;
        // The gopher's sign.
        MoveTo(XPoint(917, 505));
        Press(platform::MouseButton::kLeft);
        mStep = Step::kStarting;
        mStepAt = mNow;
    }

    void GameOver(Area& area, MG_PrarieDog& game, int phase)
    {
        mHand.LetGo();
        if (!mEndSeen) {
            mEndSeen = true;
            Board b;
            std::copy(std::begin(game.GetCells()), std::end(game.GetCells()), b);
            const bool full = std::none_of(std::begin(b), std::end(b), [](int c) { return c == kEmpty; });
            const int owner = LineOwner(b);
            std::string cells;
            for (int c : b) cells += c == kPet ? 'X' : c == kGopher ? 'O' : '.';
            const Aim aim = Aim(mAim);
            report.push_back(std::string("game ") + std::to_string(++mGames) + " aim " + AimName(aim) + " board " +
                             cells + " " + OutcomeName(owner, full) + " phase " + std::to_string(phase));
            ++played;
            won += owner == kPet;
            const bool reached = (aim == Aim::kWin && owner == kPet) || (aim == Aim::kLose && owner == kGopher) ||
                                 (aim == Aim::kDraw && owner == kEmpty && full);
            if (reached) ++mAim;
        }
        if (phase == kPetWon && !mPrizeSeen) {
            for (VrelSprite* sprite : Toys(area)) {
                if (mToysBefore.count(sprite)) continue;
                const XPoint at = sprite->GetDrawPoint();
                report.push_back("prize at " + std::to_string(at.x) + " " + std::to_string(at.y));
                mPrizeSeen = true;
            }
            if (Sprite_Toy_PuffofSmoke* puff = game.GetPuff(); puff && mPrizeSeen) {
                const XPoint at = puff->GetDrawPoint();
                report.push_back("puff at " + std::to_string(at.x) + " " + std::to_string(at.y));
            }
        }
        mWaitUntil = mNow + 20;
    }

    void TakeTurn(MG_PrarieDog& game)
    {
        PetSprite* pet = nullptr;
        if (MiniGame::CountPets(&pet) != 1 || !pet) return;
        Board b;
        std::copy(std::begin(game.GetCells()), std::end(game.GetCells()), b);
        const int cell = ChooseCell(b, Aim(std::min(mAim, 2)));
        if (cell < 0) return;
        mHand.PickUp(*pet, MG_PrarieDog::kCellRects[cell], mNow);
    }

    static std::set<VrelSprite*> Toys(Area& area)
    {
        std::set<VrelSprite*> toys;
        for (VrelSprite* sprite : area.GetHostSprites())
            if (sprite && dynamic_cast<ToySprite*>(sprite)) toys.insert(sprite);
        return toys;
    }

    void MoveTo(XPoint stage)
    {
        mCursor = stage;
        Windows().MoveMouse(Screen(stage));
    }
    void Press(platform::MouseButton button)
    {
        Windows().PressButton(button, Screen(mCursor));
        if (button == platform::MouseButton::kLeft) mLeftDown = true;
    }
    void Release(platform::MouseButton button)
    {
        Windows().ReleaseButton(button, Screen(mCursor));
        if (button == platform::MouseButton::kLeft) mLeftDown = false;
    }

    static constexpr int kMostGames = 12;
    long mNow = 0;
    long mWaitUntil = 0;
    long mStepAt = 0;
    Step mStep = Step::kIdle;
    int mAim = 0; // index of Aim; 3 when all are reached
    int mGames = 0;
    bool mLeftDown = false;
    bool mEndSeen = false;
    bool mPrizeSeen = false;
    bool mDone = false;
    XPoint mCursor;
    std::set<VrelSprite*> mToysBefore;
    // The game reads where the pet hangs as the hand lets go.
    CarryingHand mHand{false};
};

// Run only by the test below, in a process of its own.
TEST(TicTacToeProgramRun, DISABLED_PlaysInThisProcess)
{
    const char* folderText = std::getenv("KOVI_GAME_FOLDER");
    if (!folderText) GTEST_SKIP() << "started by TheUserPlaysTheGopher...";
    const std::filesystem::path folder(folderText);
    GopherPlayer player;
    GetKoviApp().mCallbacks.Append(&player);
    std::ofstream(folder / "input.txt") << "60 goto Gopher Field\n";
    std::vector<std::string> args = {"kovi5",    "--root", KOVI_BUILD_ROOT, "--user", (folder / "user").string(),
                                     "--headless", "--seed", "21",          "--frames", "20000",
                                     "--input", (folder / "input.txt").string()};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int code = RunProgram(int(args.size()), argv.data());
    {
        std::ofstream out(folder / "report.txt");
        for (const std::string& line : player.report) out << line << "\n";
        out << "counted " << player.won << "/" << player.played << "\n";
    }
    // The world's globals are not made to be torn down twice: the process ends here with the program's status.
    std::fflush(nullptr);
    std::_Exit(code);
}

std::vector<std::string> TicTacToeProgramRunLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The pet file's (won, played) pairs as the content tool reads them; empty when it cannot.
TEST(TicTacToeProgramRun, TheUserPlaysTheGopherToAWinALossAndADrawAndThePetFileKeepsTheCounts)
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
        {KOVI_TEST_PROGRAM_LINK, "--gtest_filter=TicTacToeProgramRun.DISABLED_PlaysInThisProcess",
         "--gtest_also_run_disabled_tests"},
        environment, folder / "output.txt");
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string reportText = ReadWholeFile(folder / "report.txt");
    const std::vector<std::string> report = TicTacToeProgramRunLines(reportText);
    ASSERT_FALSE(report.empty()) << run.output;

    // Each aim reached in turn, each game's end the one its board shows.
    int reached = 0;
    const char* const kWanted[] = {"aim win", "aim lose", "aim draw"};
    const char* const kOutcome[] = {" won ", " lost ", " drawn "};
    for (const std::string& line : report) {
        if (line.rfind("game ", 0) != 0) continue;
        const bool pet = line.find(" won phase 7") != std::string::npos;
        const bool gopher = line.find(" lost phase 6") != std::string::npos;
        const bool draw = line.find(" drawn phase 8") != std::string::npos;
        EXPECT_TRUE(pet || gopher || draw) << line;
        if (reached < 3 && line.find(kWanted[reached]) != std::string::npos &&
            line.find(kOutcome[reached]) != std::string::npos)
            ++reached;
    }
    EXPECT_EQ(reached, 3) << reportText;

    // The prize came up at its spot in its puff.
    EXPECT_NE(std::find(report.begin(), report.end(), "prize at 500 550"), report.end()) << reportText;
    EXPECT_NE(std::find(report.begin(), report.end(), "puff at 500 550"), report.end()) << reportText;

    // The pet file keeps won and played of tic-tac-toe, the fourth pair, as the games ended; nothing else.
    const std::string counted = report.back();
    ASSERT_EQ(counted.rfind("counted ", 0), 0u) << reportText;
    int won = 0, played = 0;
    ASSERT_EQ(std::sscanf(counted.c_str(), "counted %d/%d", &won, &played), 2) << counted;
    const std::vector<std::pair<int, int>> after = programrun::GamePairs(dogs.pets[0].first, environment, folder);
    ASSERT_EQ(after.size(), before.size());
    std::vector<std::pair<int, int>> expected = before;
    expected[3].first += won;
    expected[3].second += played;
    EXPECT_EQ(after, expected) << reportText;
}

} // namespace
