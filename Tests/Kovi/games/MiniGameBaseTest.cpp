/*
 * Checks what the mini games have in common: the prize lists, how the controller starts, runs and
 * deletes a game, the shared sounds, the prize in its puff, and the rules on how many pets are
 * out. Most behaviour is seen through a small probe game that writes into a log kept by the
 * fixture: phase handlers as small numbers, sounds as 1000 plus their index, and its own
 * destruction as -100. The order of the log entries then shows the order of events. Real games are
 * started by type where the pieces, notices or result counts matter.
 */
#include "GameWorld.h"
#include "Kovi/games/PrizeLists.h"
#include "Kovi/shell/ShellRequest.h"
#include "Kovi/games/Sprite_Toy_PuffofSmoke.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

namespace gametest {
namespace {

// A game that records the handlers it runs and the sounds it plays, and can end itself inside its own phase.
class ProbeGame : public MiniGame {
public:
    // The log is held by reference because the destructor still writes to it. It must outlive the
    // game, which the controller may delete in the middle of a frame.
    ProbeGame(MiniGameController* controller, Area* area, std::vector<int>& log) : MiniGame(controller), mLog(log)
    {
        mArea = area;
    }
    ~ProbeGame() override { mLog.push_back(-100); }
    void StartGame() override { Init(); }
    void EndGame() override { EndAndShowStartSprite(); }
    void BuildPieces() override {}
    void PhaseHandler0() override { mLog.push_back(0); }
    void PhaseHandler7() override { mLog.push_back(7); }
    // Logs 10, not 8, because the dispatcher calls this handler for phase 10. Phases 8 and 9 run
    // nothing, so a 9 in the log would mean that PhaseHandler9 was reached by mistake.
    void PhaseHandler8() override { mLog.push_back(10); }
    void PhaseHandler9() override { mLog.push_back(9); }
    // Ends the game and then goes on touching itself, as a handler may.
    void PhaseHandler1() override
    {
        EndGame();
        mLog.push_back(mPhase);
    }
    DxSHandle PlaySoundIndex(int index, bool, int volume, int, int) const override
    {
        // Adding 1000 keeps sounds apart from phase numbers in the one log: sound 1 is 1001, while
        // phase 1 is 1.
        mLog.push_back(1000 + index);
        EXPECT_EQ(volume, 100);
        return DxSHandle();
    }
    // Replaces the whole list, and an empty set of names leaves the game without a prize to give.
    void GivePrizes(std::initializer_list<const char*> names)
    {
        mPrizes.Clear();
        for (const char* name : names) mPrizes.Append(name);
    }
    std::vector<int>& mLog;
};

TEST(PrizeLists, EachEditionHasItsOwnNamesInTheirOrder)
{
    struct Case {
        int runMode;
        int count;
        std::vector<const char*> never;
    };
    // Mode 9 stands for a value with no list of its own and has the 57 names of mode 2. The names
    // in never are ones that an edition must leave out.
    const Case cases[] = {
        {0, 54, {"Blue Dog Food Bowl", "Bone Treat Box", "Rubber Duo Ball", "Yellow Flying Disc"}},
        {1, 53, {"Catnip Plant", "Red Cat Food Bowl", "Mauk Plush", "Yellow Cat Dancer"}},
        {2, 57, {"Beef Treat Box", "Blue Dog Food Bowl"}},
        {9, 57, {"Beef Treat Box"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.runMode);
        EXPECT_EQ(prizes::CountFor(c.runMode), c.count);
        std::set<std::string> names;
        // The set drops repeats, so its size equals count just when no name comes twice. One past
        // the last index has to answer null, not a name of another edition.
        for (int i = 0; i < c.count; ++i) names.insert(prizes::NameAt(c.runMode, i));
        EXPECT_EQ(names.size(), size_t(c.count)) << "no name twice";
        EXPECT_EQ(prizes::NameAt(c.runMode, c.count), nullptr);
        for (const char* name : c.never) EXPECT_EQ(names.count(name), 0u) << name;
        EXPECT_STREQ(prizes::NameAt(c.runMode, 0), "Art Deco Clock");
        EXPECT_STREQ(prizes::NameAt(c.runMode, c.count - 1), c.runMode == 0 ? "Yellow Cat Dancer" : "Yellow Flying Disc");
    }
    EXPECT_STREQ(prizes::NameAt(1, 1), "Beef Treat Box");
    EXPECT_STREQ(prizes::NameAt(2, 1), "Blue Carpet");
}

TEST(PrizeLists, ANameNoModuleSuppliesIsLeftOut)
{
    tlvector<const char*> list;
    // The callback answers whether a name can be supplied. Here just the three names with "Mug" in
    // them pass, out of 57, and they keep the order of the full list.
    prizes::Fill(2, list, [](const char* name) { return std::strstr(name, "Mug") != nullptr; });
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_STREQ(list[0], "Hearts Mug");
    EXPECT_STREQ(list[1], "Stars Mug");
    EXPECT_STREQ(list[2], "Striped Mug");
}

class MiniGameBaseTest : public GameWorldTest {
protected:
    // Outlives the games, which the fixture deletes as it tears down.
    std::vector<int> m_log;
};

TEST_F(MiniGameBaseTest, ATypeThatNamesNoGameStartsNothingAndLeavesTheFlagClear)
{
    EnterWithGame(5);
    // The five games are types 1, 3, 4, 5 and 7. The values between and beyond them must leave no
    // game and no running flag behind.
    for (int type : {0, 2, 6, 8, -1}) {
        SCOPED_TRACE(type);
        EXPECT_FALSE(Controller().StartMiniGame(MiniGameType(type)));
        EXPECT_FALSE(Controller().GetIsRunning());
        EXPECT_EQ(Controller().GetGame(), nullptr);
    }
    for (int type : {1, 3, 4, 5, 7}) {
        SCOPED_TRACE(type);
        ASSERT_TRUE(Controller().StartMiniGame(MiniGameType(type)));
        EXPECT_TRUE(Controller().GetIsRunning());
        ASSERT_NE(Controller().GetGame(), nullptr);
        // The scarab game keeps no started flag.
        EXPECT_EQ(Controller().GetGame()->GetGameStarted(), type != 4);
        EXPECT_EQ(Controller().GetGame()->GetClassID(), 209);
        Controller().DeleteMiniGame();
        EXPECT_TRUE(Controller().GetIsRunning()) << "deleting leaves the flag";
        // DeleteMiniGame removes the game but leaves the flag set, so EndMiniGame is needed to
        // clear it before the next type is started.
        Controller().EndMiniGame();
    }
}

TEST_F(MiniGameBaseTest, TheDispatcherRunsPhasesZeroToSevenAndTenOnly)
{
    EnterWithGame(5);
    std::vector<int>& log = m_log;
    auto* game = new ProbeGame(&Controller(), m_scene.get(), log);
    ASSERT_TRUE(Controller().StartGame(game, eMiniGameTicTacToe));
    // Phase 1 is left out because the probe's handler for it ends the game, which would leave the
    // later rows without one.
    const struct {
        int phase;
        std::vector<int> runs;
    } cases[] = {{0, {0}}, {7, {7}}, {8, {}}, {9, {}}, {10, {10}}, {11, {}}, {-1, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phase);
        // Clears what the previous row logged, so that each row sees the one frame it runs.
        log.clear();
        game->SetPhase(c.phase);
        Controller().RunGame();
        EXPECT_EQ(log, c.runs);
    }
}

// EndGame is called from a handler that is still running, so deleting the game there would leave
// the handler using a destroyed object. The log has to be 1 and then -100: the handler reads its
// phase after the end, and the destructor runs later. The phase is still 1, so ending does not
// change it.
TEST_F(MiniGameBaseTest, AGameThatEndsInsideItsPhaseIsDeletedOnlyAfterThePhaseReturns)
{
    EnterWithGame(5);
    std::vector<int>& log = m_log;
    auto* game = new ProbeGame(&Controller(), m_scene.get(), log);
    ASSERT_TRUE(Controller().StartGame(game, eMiniGameTicTacToe));
    game->SetPhase(1);
    Controller().RunGame();
    // The handler went on after its end (logging its phase), and only then was the game deleted.
    EXPECT_EQ(log, std::vector<int>({1, -100}));
    EXPECT_FALSE(Controller().GetIsRunning());
    EXPECT_EQ(Controller().GetGame(), nullptr);
}

TEST_F(MiniGameBaseTest, GameSoundsZeroToFiveAreTheBaseTableAndOthersPlayNothing)
{
    EnterWithGame(5);
    std::vector<int>& log = m_log;
    // This game lives on the stack and is not handed to the controller, so it is destroyed here
    // and nothing else may delete it.
    ProbeGame game(&Controller(), m_scene.get(), log);
    for (int index : {-1, 0, 1, 2, 3, 4, 5, 6}) game.PlayGameSound(index);
    // Eight calls leave six entries, as -1 and 6 play nothing. Index 0 plays sound 11, logged as
    // 1011, and index 5 plays sound 2.
    EXPECT_EQ(log, std::vector<int>({1011, 1008, 1010, 1001, 1003, 1002}));
}

TEST_F(MiniGameBaseTest, EveryNewGameReadsTheSoundListAgain)
{
    EnterWithGame(5);
    std::vector<int>& log = m_log;
    // The flag is static and shared by all games. Setting it first shows that the constructor
    // alone clears it, as neither StartGame nor Init is called here.
    MiniGame::s_SoundsLoaded = true;
    ProbeGame first(&Controller(), m_scene.get(), log);
    EXPECT_FALSE(MiniGame::s_SoundsLoaded);
    // No list in this world: loading fails and is tried again at the next Init.
    EXPECT_FALSE(first.LoadSounds());
    // With the flag set, LoadSounds answers true without a list, although the same call failed
    // just before.
    MiniGame::s_SoundsLoaded = true;
    EXPECT_TRUE(first.LoadSounds()) << "a loaded list is not read again";
}

TEST_F(MiniGameBaseTest, ThePrizeComesUpAtItsPointInAPuffAndAnEmptyListGivesNone)
{
    EnterWithGame(5);
    std::vector<int>& log = m_log;
    auto* game = new ProbeGame(&Controller(), m_scene.get(), log);
    ASSERT_TRUE(Controller().StartGame(game, eMiniGameTicTacToe));
    ASSERT_NE(game->GetPuff(), nullptr);
    EXPECT_FALSE(game->GetPuff()->GetVisible());

    game->GivePrizes({});
    // Drops what starting the game logged, so that an empty log means the puff made no sound.
    log.clear();
    game->DoPuffOfSmoke();
    EXPECT_TRUE(m_scene->prizes.empty());
    EXPECT_TRUE(log.empty()) << "no sound without a prize";
    EXPECT_FALSE(game->GetPuff()->GetVisible());

    game->GivePrizes({"Soccer Ball", "Tug Toy"});
    game->DoPuffOfSmoke();
    ASSERT_EQ(m_scene->prizes.size(), 1u);
    // The prize is drawn from the list, so either name is right. The point and the sound don't
    // depend on the draw.
    EXPECT_TRUE(m_scene->prizes[0] == "Soccer Ball" || m_scene->prizes[0] == "Tug Toy");
    EXPECT_EQ(m_scene->prizeAt[0], XPoint(500, 550));
    EXPECT_EQ(log, std::vector<int>({1042}));
    EXPECT_TRUE(game->GetPuff()->GetVisible());
    EXPECT_EQ(game->GetPuff()->GetDrawPoint(), XPoint(500, 550));
}

TEST_F(MiniGameBaseTest, LeavingTheSceneMidGameDeletesTheGameItsPiecesAndThePuffAndCountsNothing)
{
    worldtest::TestArea& other = MakeArea("Elsewhere");
    EnterWithGame(5);
    GamePet& pet = AddPet();
    // Counted with the pet already out, so the difference is made up of the game's own sprites: 1
    // + 1 + 9 + 9 + 18 + 1 + 1 = 40. The same number is the mark to return to after leaving.
    const int before = g_Oberon.GetAllSprites().GetCount();
    ASSERT_TRUE(Controller().StartMiniGame(eMiniGameTicTacToe));
    // The game, its puff, 9 marks, 9 mounds, 18 fading marks, the gopher and the board.
    EXPECT_EQ(g_Oberon.GetAllSprites().GetCount(), before + 40);
    // Gets the game well into play before the scene changes, so that pieces in use are deleted too
    // and an unfinished game is shown to count as neither won nor played.
    RunUntil([&] { return Controller().GetGame()->GetPhase() == 3 || Controller().GetGame()->GetPhase() == 12; });
    g_Oberon.SetNextArea(other.GetName());
    g_Oberon.RunTransitions();
    EXPECT_EQ(m_scene->GetMiniGame(), nullptr);
    EXPECT_EQ(g_Oberon.GetAllSprites().GetCount(), before);
    for (int32_t count : pet.record.miniGameResults) EXPECT_EQ(count, 0);
}

// The start check: each row sets the mouse, the cursor and the pets, then clicks the start spot (100,100)-(200,200).
TEST_F(MiniGameBaseTest, TheStartSpotStartsTheGameOnlyOnANewLeftPressWithOnePetOut)
{
    EnterWithGame(7);
    const XRect spot(100, 100, 200, 200);
    struct Case {
        const char* what;
        XPoint at;
        bool now, before;
        int pets;
        bool toyInHand;
        bool starts;
        int notice;
    };
    // A press is new when the button is down now and was not down before. The spot includes its
    // left and top edges but not its right and bottom ones. The wrong number of pets gives a
    // notice, 8361 for none and 8362 for two; the other refusals are silent.
    const Case cases[] = {
        {"a new left press", XPoint(150, 150), true, false, 1, false, true, 0},
        {"no press (a right press)", XPoint(150, 150), false, false, 1, false, false, 0},
        {"held since the last frame", XPoint(150, 150), true, true, 1, false, false, 0},
        {"a toy on the cursor", XPoint(150, 150), true, false, 1, true, false, 0},
        {"left top corner is inside", XPoint(100, 100), true, false, 1, false, true, 0},
        {"right edge is outside", XPoint(200, 150), true, false, 1, false, false, 0},
        {"bottom edge is outside", XPoint(150, 200), true, false, 1, false, false, 0},
        {"no pet", XPoint(150, 150), true, false, 0, false, false, 8361},
        {"two pets", XPoint(150, 150), true, false, 2, false, false, 8362},
    };
    VrelSprite& toy = MakeSprite("Ball", 900);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_pets.clear();
        for (int i = 0; i < c.pets; ++i) AddPet(i == 0 ? "Rex" : "Tip");
        VrelSprite::s_UserGrab = c.toyInHand ? &toy : nullptr;
        // Reset for each row, since a notice left over from an earlier row would be taken for this
        // one's.
        Get_ShlGlobals()->mPendingMessage = 0;
        Mouse(c.at, c.now, c.before);
        EXPECT_EQ(m_scene->CheckForMiniGameStart(spot), c.starts);
        EXPECT_EQ(Controller().GetIsRunning(), c.starts);
        EXPECT_EQ(Get_ShlGlobals()->mPendingMessage, c.notice);
        if (c.starts) {
            // A click while the game runs does nothing.
            EXPECT_FALSE(m_scene->CheckForMiniGameStart(spot));
            Controller().EndMiniGame();
        }
    }
    // The grab is global and points at a sprite made for this test, so it must not be left set for
    // the tests that follow.
    VrelSprite::s_UserGrab = nullptr;
}

TEST(MiniGameCaseSpot, TheCaseStaysWhereItCoversNothingElseGoesToTheFirstSpotThatCoversTheLeast)
{
    const XRect stage(0, 0, 1024, 768);
    const XRect board(329, 375, 820, 710);
    struct Case {
        const char* what;
        XRect caseAt;
        std::vector<XRect> keep;
        XRect expected;
    };
    // The case is 200 by 200 in most rows. In the bottom left corner it starts at y = 768 - 200 =
    // 568, in the bottom right at x = 1024 - 200 = 824, just clear of the board's right edge at
    // 820. The top left spot starts at y = 20. In the last row the case is 400 high: where it
    // stands it covers 400 rows of the area to keep clear, while at the top it covers y = 300 to
    // 420, just 120 rows, so the top wins.
    const Case cases[] = {
        {"clear where it stands", XRect(700, 20, 900, 200), {board}, XRect(700, 20, 900, 200)},
        {"nothing to keep clear of", XRect(300, 400, 500, 600), {}, XRect(300, 400, 500, 600)},
        {"over the board's left column: the bottom left corner is clear", XRect(250, 450, 450, 650), {board},
         XRect(0, 568, 200, 768)},
        {"the bottom left taken: the bottom right", XRect(250, 450, 450, 650), {board, XRect(0, 600, 100, 768)},
         XRect(824, 568, 1024, 768)},
        {"the bottom taken: the top left, under the menu bar", XRect(250, 450, 450, 650),
         {XRect(0, 380, 1024, 768)}, XRect(0, 20, 200, 220)},
        {"every spot covers some: the least", XRect(0, 368, 1024, 768), {XRect(0, 300, 1024, 768)},
         XRect(0, 20, 1024, 420)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MiniGameController::ClearSpotForCase(c.caseAt, stage, c.keep), c.expected);
    }
}

TEST_F(MiniGameBaseTest, AGameThatEndsForWantOfOnePetSaysWhyOnce)
{
    struct Case {
        int type;
        int pets;
        int notice;
    };
    const Case cases[] = {
        {eMiniGameRockPaperScissors, 2, 8362}, {eMiniGameRockPaperScissors, 0, 8361},
        {eMiniGameTicTacToe, 2, 8362},         {eMiniGameObstacleCourse, 2, 8362},
        {eMiniGameObstacleCourse, 0, 8361},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "game " << c.type << " with " << c.pets << " pets");
        EnterWithGame(c.type);
        m_pets.clear();
        AddPet();
        // The game starts with one pet, as it should, and the number is changed afterwards. So it
        // is the running game that has to notice the change, not the check made at the start.
        ASSERT_TRUE(Controller().StartMiniGame(MiniGameType(c.type)));
        if (c.pets == 2) AddPet("Tip");
        else m_pets.clear();
        // Clears requests and messages left by the start or by the row before, so that what is
        // counted below comes from the game's end.
        g_KoviApp.mCommandList.Clear();
        Get_ShlGlobals()->mPendingMessage = 0;
        ASSERT_TRUE(RunUntil([&] { return !Controller().GetGame(); }, 2000));
        EXPECT_EQ(Get_ShlGlobals()->mPendingMessage, c.notice);
        // The pending message holds a single value and would look the same after a repeat, so the
        // requests of the notice kind are counted to show that it was asked for once.
        int notices = 0;
        for (int i = 0; i < g_KoviApp.mCommandList.GetCount(); ++i)
            notices += g_KoviApp.mCommandList[i].kind == eShlReqNotice ? 1 : 0;
        EXPECT_EQ(notices, 1);
    }
}

} // namespace
} // namespace gametest
