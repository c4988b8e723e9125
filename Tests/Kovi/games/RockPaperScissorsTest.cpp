/*
 * Plays rock-paper-scissors matches against the knight without a user, and checks the rules,
 * sounds, records and button clicks. The first tests call the static rules directly. The others
 * start a game through the controller, run it to phase 3, where it waits for the user, and then
 * set a choice or simulate a press. The knight's throw can already be read in that phase, so a
 * test can pick the answer that gives the outcome it wants. Phase 5 follows a judged round that
 * leaves the match open, and phase 9 a finished match.
 */
#include "GameWorld.h"
#include "Kovi/games/MG_MrKnight.h"
#include "Kovi/games/MrKnightPieces.h"

#include <gtest/gtest.h>

namespace gametest {
namespace {

constexpr int R = MG_MrKnight::kRock, Pa = MG_MrKnight::kPaper, S = MG_MrKnight::kScissors;

TEST(RockPaperScissorsRounds, TheNinePairs)
{
    // Winner codes: 0 for a tie, 1 for the user, 2 for the knight.
    const struct {
        int user, knight, winner;
    } cases[] = {
        {R, R, 0},  {Pa, Pa, 0}, {S, S, 0},  {R, Pa, 2}, {S, R, 2},
        {Pa, S, 2}, {Pa, R, 1},  {R, S, 1},  {S, Pa, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.user << " against " << c.knight);
        EXPECT_EQ(MG_MrKnight::RoundWinner(c.user, c.knight), c.winner);
    }
}

TEST(RockPaperScissorsRounds, TheKnightThrowsByThirds)
{
    // The draw is taken modulo 300 and each hundred is one throw: 8191 leaves 91, so rock, and
    // 8291 leaves 191, so paper.
    const int draws[][2] = {{0, R}, {99, R}, {100, Pa}, {199, Pa}, {200, S}, {299, S}, {300, R}, {8191, R}, {8291, Pa}};
    for (const auto& d : draws) EXPECT_EQ(MG_MrKnight::KnightThrow(d[0]), d[1]) << d[0];
}

class HeardKnight : public MG_MrKnight {
public:
    using MG_MrKnight::MG_MrKnight;
    DxSHandle PlaySoundIndex(int index, bool, int, int, int) const override
    {
        heard.push_back(index);
        return DxSHandle();
    }
    // Mutable because the overridden sound call is const yet has to record the index.
    mutable std::vector<int> heard;
};

class RockPaperScissorsTest : public GameWorldTest {
protected:
    void SetUp() override
    {
        GameWorldTest::SetUp();
        EnterWithGame(7);
    }
    HeardKnight& Start()
    {
        auto* game = new HeardKnight(&Controller(), m_scene.get());
        // EXPECT, not ASSERT: a fatal assertion returns void, which a function returning a
        // reference can't do.
        EXPECT_TRUE(Controller().StartGame(game, eMiniGameRockPaperScissors));
        return *game;
    }
    bool ToChoice(HeardKnight& game)
    {
        // The controller is asked first, so the phase isn't read from a game that has ended. An
        // ended game also stops the run, but answers false.
        return RunUntil([&] { return !Controller().GetGame() || game.GetPhase() == 3; }) && Controller().GetGame();
    }
    // The user's throw that gives the round `outcome` (0 tie, 1 the user's, 2 the knight's).
    static int ThrowFor(int knight, int outcome)
    {
        // Each outcome has exactly one matching throw: against paper, outcome 1 skips rock (2) and
        // paper (0) and returns scissors. The fallback below is reached only for an outcome
        // outside 0 to 2.
        for (int user : {R, Pa, S})
            if (MG_MrKnight::RoundWinner(user, knight) == outcome) return user;
        return R;
    }
    // Plays one round to the given outcome; answers the phase after it is judged.
    int PlayRound(HeardKnight& game, int outcome)
    {
        EXPECT_TRUE(ToChoice(game));
        game.SetChoice(ThrowFor(game.GetKnightChoice(), outcome));
        RunUntil([&] { return game.GetPhase() == 5 || game.GetPhase() == 9; });
        return game.GetPhase();
    }
};

TEST_F(RockPaperScissorsTest, TiesArePlayedAgainAndTwoUserWinsEndTheMatchAfterAKnightsWin)
{
    GamePet& pet = AddPet();
    HeardKnight& game = Start();
    EXPECT_EQ(game.heard, std::vector<int>({15}));
    EXPECT_EQ(PlayRound(game, 0), 5);
    EXPECT_EQ(game.GetRound(), 0) << "a tie is no round";
    EXPECT_EQ(PlayRound(game, 2), 5);
    EXPECT_EQ(PlayRound(game, 0), 5);
    EXPECT_EQ(PlayRound(game, 1), 5);
    EXPECT_EQ(game.GetRound(), 2);
    // The last round stopped at phase 5, before the next round's opening sound, so that sound
    // still lands in the emptied list.
    game.heard.clear();
    EXPECT_EQ(PlayRound(game, 1), 9) << "the user's second win ends the match";
    EXPECT_EQ(game.heard, std::vector<int>({22, 16})) << "a new round, then the user's match";
    EXPECT_EQ(game.GetRound(), 3);
    EXPECT_EQ(game.GetRoundResult(0), 2);
    EXPECT_EQ(game.GetRoundResult(1), 1);
    EXPECT_EQ(game.GetRoundResult(2), 1);
    EXPECT_TRUE(game.GetRed(0)->GetVisible());
    EXPECT_FALSE(game.GetBlue(0)->GetVisible());
    EXPECT_TRUE(game.GetBlue(1)->GetVisible());
    EXPECT_TRUE(game.GetBlue(2)->GetVisible());
    EXPECT_FALSE(game.GetArm()->GetVisible());
    EXPECT_FALSE(game.GetHead()->GetVisible());
    // The flag is set by the win itself, even though no prize sprite appears in the scene.
    EXPECT_TRUE(game.GetPrizeGiven());
    EXPECT_EQ(m_scene->prizes.size(), 0u) << "no prize module is installed in this world";
    // The even slot counts wins and the odd one after it games played.
    EXPECT_EQ(pet.record.miniGameResults[2 * eResultRockPaperScissors], 1);
    EXPECT_EQ(pet.record.miniGameResults[2 * eResultRockPaperScissors + 1], 1);
    // From here the game is gone, so everything read through its reference has to come before this
    // line.
    ASSERT_TRUE(RunUntil([&] { return !Controller().GetGame(); }));
    EXPECT_FALSE(Controller().GetIsRunning());
}

TEST_F(RockPaperScissorsTest, TwoKnightWinsLoseTheMatchCountingOnlyAGamePlayed)
{
    GamePet& pet = AddPet();
    HeardKnight& game = Start();
    EXPECT_EQ(PlayRound(game, 2), 5);
    game.heard.clear();
    EXPECT_EQ(PlayRound(game, 2), 9);
    EXPECT_EQ(game.heard, std::vector<int>({22, 40})) << "a new round, then the knight's match";
    EXPECT_FALSE(game.GetPrizeGiven());
    EXPECT_EQ(pet.record.miniGameResults[4], 0);
    EXPECT_EQ(pet.record.miniGameResults[5], 1);
}

TEST_F(RockPaperScissorsTest, WithNoPetTheKnightWinsAtOnceAndNothingCounts)
{
    HeardKnight& game = Start();
    ASSERT_TRUE(ToChoice(game));
    // No choice is set: the missing pet alone ends the wait for the user.
    Controller().RunGame();
    EXPECT_EQ(game.GetPhase(), 6) << "the knight wins";
    Controller().RunGame();
    EXPECT_EQ(game.GetPhase(), 9);
    EXPECT_FALSE(game.GetPrizeGiven());
    ASSERT_TRUE(RunUntil([&] { return !Controller().GetGame(); }));
}

TEST_F(RockPaperScissorsTest, AChoiceMadeBeforeTheUsersTurnIsForgotten)
{
    AddPet();
    HeardKnight& game = Start();
    game.SetChoice(R);
    ASSERT_TRUE(ToChoice(game));
    EXPECT_FALSE(game.GetChoiceMade());
    // The pet added above matters here, since without one these frames would end the match instead
    // of waiting.
    for (int i = 0; i < 20; ++i) Controller().RunGame();
    EXPECT_EQ(game.GetPhase(), 3) << "the knight waits for the user";
}

// Each row clicks the rock button (at (150,560)-(260,660)) in one way.
TEST_F(RockPaperScissorsTest, AButtonChoosesOnlyOnANewLeftPressInsideItWithNothingInTheHand)
{
    AddPet();
    HeardKnight& game = Start();
    ASSERT_TRUE(ToChoice(game));
    Sprite_MrKnightRock& rock = *game.GetRockButton();
    rock.SetDrawRect(XRect(150, 560, 260, 660));
    VrelSprite& toy = MakeSprite("Ball", 900);
    const struct {
        const char* what;
        XPoint at;
        bool now, before, toyInHand;
        bool chooses;
    } cases[] = {
        {"a new press", XPoint(200, 600), true, false, false, true},
        {"held since the last frame", XPoint(200, 600), true, true, false, false},
        {"no press", XPoint(200, 600), false, false, false, false},
        {"a toy in the hand", XPoint(200, 600), true, false, true, false},
        {"left top corner", XPoint(150, 560), true, false, false, true},
        {"right edge", XPoint(260, 600), true, false, false, false},
        {"bottom edge", XPoint(200, 660), true, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts on a fresh turn, with no choice made.
        game.SetPhase(2);
        // Running phase 2 clears the choice left by the row before.
        Controller().RunGame();
        ASSERT_FALSE(game.GetChoiceMade());
        VrelSprite::s_UserGrab = c.toyInHand ? &toy : nullptr;
        Mouse(c.at, c.now, c.before);
        // Only the button's click handler runs, so the game can't act on the choice before it is
        // checked. The corner (150,560) counts as inside, while x = 260 and y = 660 are already
        // outside.
        rock.RunClicks();
        EXPECT_EQ(game.GetChoiceMade(), c.chooses);
        if (c.chooses) { EXPECT_EQ(game.GetPlayerChoice(), R); }
    }
    // The grab is static and would outlive this test, still pointing at its toy.
    VrelSprite::s_UserGrab = nullptr;
}

} // namespace
} // namespace gametest
