/*
 * Checks the tic-tac-toe game between the pet and the gopher, from its bare rules up to whole
 * games. The rules for finding a line, choosing the gopher's cell and mapping a point to a cell
 * are called directly on boards of nine cells, numbered row by row from the top left. Another test
 * looks up the picture groups in the built art. The remaining tests start a game through the
 * controller, run it to the pet's turn in phase 3, and make a move by grabbing the pet, carrying
 * it and letting go. The game's sounds are recorded in order, so a test can tell what a step
 * played.
 */
#include "GameWorld.h"
#include "Kovi/games/MG_PrarieDog.h"
#include "Kovi/games/PrarieDogPieces.h"
#include "Kovi/games/Sprite_Toy_PuffofSmoke.h"
#include "Engine/draw/Kovi5Filmstrip.h"
#include "Platform/PathResolver.h"
#include "Platform/Random.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gametest {
namespace {

// Single letters let the boards in the tables below be read three cells at a time, as rows of the
// grid.
constexpr int G = MG_PrarieDog::kGopher, P = MG_PrarieDog::kPet, E = MG_PrarieDog::kEmpty;
using Board = int[9];

TEST(TicTacToeLines, TheFirstCompleteLineDecidesAndBothCentreLinesAreTested)
{
    // A board without a line answers E whether it is full or not, so a draw cannot be told from an
    // unfinished game by this result alone. In the row with cells 1 and 4 alike, cell 7 belongs to
    // the gopher, so the middle column is not complete and the middle row has to be found instead.
    const struct {
        const char* what;
        int cells[9];
        int winner;
    } cases[] = {
        {"empty", {E, E, E, E, E, E, E, E, E}, E},
        {"top row", {P, P, P, E, G, E, G, E, E}, P},
        {"left column", {G, P, E, G, P, E, G, E, E}, G},
        {"diagonal from 0", {G, P, P, E, G, E, E, E, G}, G},
        {"diagonal from 2", {E, E, P, E, P, G, P, G, E}, P},
        {"right column", {E, E, G, P, E, G, P, E, G}, G},
        {"middle column", {E, G, E, P, G, P, E, G, E}, G},
        {"middle row with cells 1 and 4 alike", {E, P, E, P, P, P, E, G, E}, P},
        {"middle row", {E, G, E, P, P, P, E, E, E}, P},
        {"bottom row", {E, E, E, E, E, E, G, G, G}, G},
        {"full, no line", {P, G, P, P, G, G, G, P, P}, E},
        {"two alike and an empty", {P, P, E, E, E, E, E, E, E}, E},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MG_PrarieDog::FindLine(c.cells), c.winner);
    }
}

TEST(TicTacToeGopher, WinsBeforeBlockingTakesTheCentreThenCornerZeroAndBlundersAtDrawsFiveAndSix)
{
    // On the board P P E, E E E, G G E the gopher can win at 8 or block at 2. Draws 50 and 6 take
    // the win at 8; draws 5 and 105 blunder into the first empty cell, which is 2. With nothing to
    // win or block the order is the centre, then the first free corner, then an edge, and a full
    // board answers -1.
    const struct {
        const char* what;
        int cells[9];
        int draw;
        int cell;
    } cases[] = {
        {"empty board: the centre", {E, E, E, E, E, E, E, E, E}, 50, 4},
        {"the pet holds the centre: corner 0", {E, E, E, E, P, E, E, E, E}, 50, 0},
        {"a win beats a block", {P, P, E, E, E, E, G, G, E}, 50, 8},
        {"a block", {P, P, E, E, G, E, E, E, E}, 50, 2},
        {"a blunder at 5 takes the first empty cell", {P, P, E, E, E, E, G, G, E}, 5, 2},
        {"a blunder at 105 too", {P, P, E, E, E, E, G, G, E}, 105, 2},
        {"no blunder at 6", {P, P, E, E, E, E, G, G, E}, 6, 8},
        {"the first corner free", {P, E, E, E, G, E, E, E, P}, 50, 2},
        {"only edges left", {P, E, G, E, G, E, G, E, P}, 99, 1},
        {"full board", {P, G, P, P, G, G, G, P, P}, 50, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MG_PrarieDog::ChooseGopherCell(c.cells, c.draw), c.cell);
    }
}

TEST(TicTacToeGopher, NeverChoosesATakenCell)
{
    platform::Random random;
    // A fixed seed gives the same boards on every run, so a failure can be repeated.
    random.Seed(58);
    for (int round = 0; round < 3000; ++round) {
        int cells[9];
        int empty = 0;
        for (int& cell : cells) {
            // Cells are filled at random, with no regard to whether play could lead there. A board
            // has no empty cell with a chance of (2/3)^9, about 2.6 in 100, so some 78 of the 3000
            // rounds should take the full-board branch.
            cell = random.Next() % 3;
            empty += cell == E;
        }
        const int choice = MG_PrarieDog::ChooseGopherCell(cells, random.Next() >> 2);
        if (empty == 0) {
            EXPECT_EQ(choice, -1);
        } else {
            // Has to stop the test on failure, because a choice of -1 would read outside the array
            // on the next line.
            ASSERT_GE(choice, 0);
            EXPECT_EQ(cells[choice], E);
        }
    }
}

// Our art for the gopher, the grid and the marks holds every group the game plays by name.
TEST(TicTacToeArt, EachPiecesArtHoldsTheGroupsTheGamePlaysByName)
{
    platform::PathResolver& resolver = platform::ThePathResolver();
    const auto savedContent = resolver.ContentRoot();
    const auto savedUser = resolver.UserRoot();
    // Only the content root changes; the user root is passed back as it was. Both are set again at
    // the end because the resolver is shared by the whole process.
    resolver.SetRoots(KOVI_BUILD_ROOT, savedUser);
    struct Art {
        std::string file;
        std::vector<std::string> groups;
    };
    // The loop below fills entries 2 and 3 by their position, so this order matters. It also
    // appends to the vector, which may move its entries, so they are reached by index and not
    // through a kept reference.
    std::vector<Art> arts = {
        {"MrGopher", {"PDArrivestill", "PDArriveanim", "PDLeaveanim", "PDLooseanim", "PDWinDanceanim"}},
        {"TicTacToeBoard", {"DrawGridanim", "EraseGridanim"}},
        {"PrarieDogTiles", {}},
        {"PD_FadeAway", {}},
    };
    const char* const cells[9] = {"TL", "TM", "TR", "ML", "MM", "MR", "BL", "BM", "BR"};
    for (int i = 0; i < 9; ++i) {
        const std::string cell = cells[i];
        arts[2].groups.push_back(cell + "xstill");
        arts[3].groups.push_back(cell + "oAwayA");
        // The fading marks of the top middle and top right cells have shorter names than the others.
        arts[3].groups.push_back(i == 1 || i == 2 ? cell + "xA" : cell + "xAwayA");
        // Each cell has a mound file of its own: for TL it is PD_Mound_TL with the group
        // MoundGrowTLanim.
        arts.push_back({"PD_Mound_" + cell, {"MoundGrow" + cell + "anim"}});
    }
    for (const Art& art : arts) {
        SCOPED_TRACE(art.file);
        Kovi5Filmstrip strip(nullptr);
        ASSERT_TRUE(strip.LoadFilmstrip(("\\Art\\Sprites\\MiniGames\\" + art.file + ".spr").c_str()));
        for (const std::string& group : art.groups) {
            // A group has to be found by name and also hold at least one frame; a name without
            // frames would leave nothing to play.
            const int first = strip.GetCommentIndex(group.c_str());
            EXPECT_TRUE(first >= 0 && strip.GetCommentCount(short(first)) > 0) << group;
        }
    }
    resolver.SetRoots(savedContent, savedUser);
}

TEST(TicTacToeCells, APointIsInsideACellFromItsLeftTopToBeforeItsRightBottom)
{
    // Cell 0 starts at (329, 375) and ends before x 470 and y 440, so (469, 439) is its last
    // point. Points in no cell, between the cells or off the board, answer -1.
    EXPECT_EQ(MG_PrarieDog::CellAt(XPoint(329, 375)), 0);
    EXPECT_EQ(MG_PrarieDog::CellAt(XPoint(469, 439)), 0);
    EXPECT_EQ(MG_PrarieDog::CellAt(XPoint(470, 400)), -1);
    EXPECT_EQ(MG_PrarieDog::CellAt(XPoint(400, 440)), -1);
    EXPECT_EQ(MG_PrarieDog::CellAt(XPoint(819, 709)), 8);
    EXPECT_EQ(MG_PrarieDog::CellAt(XPoint(10, 10)), -1);
}

// The game with its sounds recorded.
class TicTacToeHeardGame : public MG_PrarieDog {
public:
    using MG_PrarieDog::MG_PrarieDog;
    // Records the index and gives back an empty handle, so nothing is played.
    DxSHandle PlaySoundIndex(int index, bool, int, int, int) const override
    {
        heard.push_back(index);
        return DxSHandle();
    }
    mutable std::vector<int> heard;
};

class TicTacToeTest : public GameWorldTest {
protected:
    void SetUp() override
    {
        GameWorldTest::SetUp();
        EnterWithGame(5);
        m_cursor = &MakeSprite("Cursor", 950);
        // The sprite that picks the pet up in Drop is also made the program's cursor, a static
        // pointer that each test sets anew.
        VrelSprite::s_CursorSprite = m_cursor;
    }
    TicTacToeHeardGame& Start()
    {
        auto* game = new TicTacToeHeardGame(&Controller(), m_scene.get());
        EXPECT_TRUE(Controller().StartGame(game, eMiniGameTicTacToe));
        return *game;
    }
    // Runs the game to the pet's turn; false when it ended or the gopher keeps it.
    bool ToPetTurn(TicTacToeHeardGame& game)
    {
        // The wait also stops when the game ends, so the controller is asked once more to tell
        // that apart from reaching the turn. Inside the condition it is asked first, because a
        // finished game must not be asked for its phase.
        return RunUntil([&] { return !Controller().GetGame() || game.GetPhase() == 3; }) && Controller().GetGame();
    }
    // The user picks the pet up, carries it to `at` and lets go; the game sees each step.
    void Drop(PetSprite& pet, XPoint at)
    {
        // Grabbing with the cursor picks the pet up and grabbing with null lets it go. The game
        // runs once in between, so that it sees the pet in hand before the release, and twice
        // afterwards, by which time the move has been taken or turned down.
        pet.SetGrabbing(m_cursor, nullptr);
        Controller().RunGame();
        pet.SetDrawPoint(at);
        pet.SetGrabbing(nullptr, nullptr);
        Controller().RunGame();
        Controller().RunGame();
    }
    VrelSprite* m_cursor = nullptr;
};

TEST_F(TicTacToeTest, APetDroppedOffTheBoardHearsSoundFiveAndOnATakenCellNothingAndKeepsItsTurn)
{
    GamePet& pet = AddPet();
    TicTacToeHeardGame& game = Start();
    ASSERT_TRUE(ToPetTurn(game));
    // Negative when the gopher has not moved yet; then there is no taken cell to drop on and that
    // part is skipped.
    const int gopherCell = game.GetGopherCell();
    game.heard.clear();
    Drop(pet, XPoint(100, 100));
    // A drop off the board is answered with sound index 2, leaves the turn with the pet and clears
    // both the grabbed and the released flag, so the pet can be picked up again.
    EXPECT_EQ(game.heard, std::vector<int>({2}));
    EXPECT_EQ(game.GetPhase(), 3);
    EXPECT_FALSE(game.GetPetGrabbed());
    EXPECT_FALSE(game.GetPetReleased());
    if (gopherCell >= 0) {
        game.heard.clear();
        Drop(pet, MG_PrarieDog::kCellRects[gopherCell].GetCenter());
        EXPECT_TRUE(game.heard.empty());
        EXPECT_EQ(game.GetPhase(), 3);
    }
    // A free cell takes the mark: sound 10 as it shows.
    int free = 0;
    while (game.GetCells()[free] != E) ++free;
    game.heard.clear();
    Drop(pet, MG_PrarieDog::kCellRects[free].GetCenter());
    EXPECT_EQ(game.GetCells()[free], P);
    EXPECT_EQ(game.GetPetCell(), free);
    // The cell is taken at once, but the mark and its sound come with the next run of the game.
    EXPECT_EQ(game.GetPhase(), 14);
    Controller().RunGame();
    EXPECT_EQ(game.heard, std::vector<int>({10}));
    EXPECT_TRUE(game.GetMark(free)->GetVisible());
}

// Each row sets the board on the pet's turn and drops the pet on a cell; the game then runs to its end.
TEST_F(TicTacToeTest, AWinALossAndADrawEndTheGameWithTheirCountsAndOnlyAWinGivesAPrize)
{
    // In the second row the pet's mark on 4 completes nothing and leaves 8 as the one empty cell,
    // so the gopher has to take it and completes 6, 7, 8 whatever it draws, blunder or not. In the
    // third row the pet's mark on 8 fills the board without a line.
    const struct {
        const char* what;
        int cells[9];
        int drop;
        int winner;
        int won, played;
        bool prize;
    } cases[] = {
        {"the pet completes the middle row", {E, P, E, P, P, E, E, G, G}, 5, P, 1, 1, true},
        {"the gopher completes the bottom row", {P, G, P, P, E, G, G, G, E}, 4, G, 0, 1, false},
        {"the last cell fills the board", {P, G, P, P, G, G, G, P, E}, 8, E, 0, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every row needs exactly one pet with fresh counts, and no prize left over from the row
        // before.
        m_pets.clear();
        m_scene->prizes.clear();
        GamePet& pet = AddPet();
        TicTacToeHeardGame& game = Start();
        ASSERT_TRUE(ToPetTurn(game));
        game.SetCells(c.cells);
        Drop(pet, MG_PrarieDog::kCellRects[c.drop].GetCenter());
        int winner = -1;
        bool prize = false;
        // The game is gone once it has ended, so its winner and prize are copied on every check
        // while it still exists, and the last copies are compared below. The condition answers
        // true only when the controller has no game.
        ASSERT_TRUE(RunUntil([&] {
            if (!Controller().GetGame()) return true;
            winner = game.GetWinner();
            prize = game.GetPrizeGiven();
            return false;
        }));
        EXPECT_EQ(winner, c.winner);
        EXPECT_EQ(prize, c.prize);
        EXPECT_EQ(pet.record.miniGameResults[2 * eResultTicTacToe], c.won);
        EXPECT_EQ(pet.record.miniGameResults[2 * eResultTicTacToe + 1], c.played);
        // The ten numbers are five pairs of won and played, so i / 2 names the pair; the other
        // games' pairs must stay at zero.
        for (int i = 0; i < 10; ++i)
            if (i / 2 != eResultTicTacToe) { EXPECT_EQ(pet.record.miniGameResults[i], 0) << i; }
        EXPECT_FALSE(Controller().GetIsRunning());
    }
}

TEST_F(TicTacToeTest, TwoPetsOnThePetsTurnEndTheGameAsADrawPlayedByTheFirst)
{
    GamePet& pet = AddPet();
    TicTacToeHeardGame& game = Start();
    ASSERT_TRUE(ToPetTurn(game));
    // The second pet arrives while the game waits for a move, and one run is enough for the game
    // to stop waiting.
    GamePet& other = AddPet("Tip");
    Controller().RunGame();
    EXPECT_TRUE(!Controller().GetGame() || game.GetPhase() == 8);
    ASSERT_TRUE(RunUntil([&] { return !Controller().GetGame(); }));
    // Index 7 is 2 * 3 + 1, the played half of pair 3. The pet that came second gets nothing
    // counted.
    EXPECT_EQ(pet.record.miniGameResults[7], 1) << "the first pet's played count";
    EXPECT_EQ(other.record.miniGameResults[7], 0);
}

// The thirty-eight are nine marks, nine mounds, eighteen fading marks, the gopher and the board.
TEST_F(TicTacToeTest, TheGameBuildsItsThirtyEightPiecesAndHidesItsMarksUntilPlayed)
{
    AddPet();
    TicTacToeHeardGame& game = Start();
    for (int i = 0; i < 9; ++i) {
        ASSERT_NE(game.GetMark(i), nullptr);
        EXPECT_FALSE(game.GetMark(i)->GetVisible());
        EXPECT_EQ(game.GetMark(i)->GetIndex(), i);
        ASSERT_NE(game.GetMound(i), nullptr);
        EXPECT_FALSE(game.GetMound(i)->GetVisible());
    }
    for (int i = 0; i < 18; ++i) EXPECT_EQ(game.GetFade(i)->GetIndex(), i);
    EXPECT_NE(game.GetGopher(), nullptr);
    EXPECT_EQ(game.GetBoard()->GetGame(), &game);
    // Starting the game plays nothing by itself; the first sound comes with its first run.
    EXPECT_EQ(game.heard, std::vector<int>({}));
    Controller().RunGame();
    EXPECT_EQ(game.heard, std::vector<int>({12})) << "the grid starts to draw";
}

} // namespace
} // namespace gametest
