/*
 * Checks the memory game from its sequence maker and tile hit test up to whole games played frame
 * by frame. A subclass of the game records sound indices in place of playing them, and the fixture
 * swaps in a virtual clock, so time moves just when a test says so. A played round first lets the
 * tiles light until the phase is kPhaseSteps, then puts the pet on tiles and runs frames. The
 * controller owns the running game and deletes it when it ends, so loops ask the controller for
 * the game before they read the reference again.
 */
#include "GameWorld.h"
#include "Kovi/games/MG_MrBonez.h"
#include "Kovi/games/MrBonezPieces.h"
#include "Kovi/games/Sprite_Toy_PuffofSmoke.h"
#include "Platform/Clock.h"
#include "Platform/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace gametest {
namespace {

// These values index Sprite_SimonTile::kTable and GetTile as well as naming the colours. Yellow
// must stay the highest, because the sequence test takes "below kYellow" to mean the other five.
constexpr int kBlue = 0, kOrange = 1, kRed = 2, kPurple = 3, kGreen = 4, kYellow = 5;
// The game's phases a test waits for.
constexpr int kPhaseSteps = 3, kPhaseEnd = 9;

// Reseeding the global generator on each call makes a sequence depend on its seed alone, so a seed
// printed by a failing assertion can be run again by itself.
std::vector<int> Sequence(int seed, int count)
{
    platform::GlobalRandom().Seed(uint32_t(seed));
    tlvector<int> made;
    MG_MrBonez::MakeSequence(made, count);
    return std::vector<int>(made.begin(), made.end());
}

TEST(MemorySequence, TenThousandSeededSequencesAskOnlyForTheFirstFiveColoursAndNeverOneTwiceInARow)
{
    std::set<int> seen;
    for (int seed = 1; seed <= 10000; ++seed) {
        // Gives the lengths 1 to 4, the same as the four rounds of a game: seed 1 asks for 2
        // colours, seed 3 for 4 and seed 4 for 1.
        const int count = 1 + seed % 4;
        const std::vector<int> sequence = Sequence(seed, count);
        ASSERT_EQ(int(sequence.size()), count) << "seed " << seed;
        for (size_t i = 0; i < sequence.size(); ++i) {
            ASSERT_GE(sequence[i], 0) << "seed " << seed;
            ASSERT_LT(sequence[i], kYellow) << "seed " << seed << ": the yellow tile is never asked for";
            if (i > 0) {
                ASSERT_NE(sequence[i], sequence[i - 1]) << "seed " << seed << " at " << i;
            }
            seen.insert(sequence[i]);
        }
    }
    // The range checks above would pass if some colour never came up. Comparing the whole set
    // shows that each of the five is drawn at least once over the 10,000 seeds.
    EXPECT_EQ(seen, std::set<int>({kBlue, kOrange, kRed, kPurple, kGreen}));
}

TEST(MemoryTiles, APointIsOnATileFromItsLeftTopToBeforeItsRightBottom)
{
    // Points come in pairs around an edge: (453, 441) is on blue, while x = 454 or y = 442 is off
    // it, so right and bottom are exclusive. Likewise x = 979 is on yellow and 980 is not. The
    // answer off the tiles is -1.
    const struct {
        XPoint at;
        int colour;
    } cases[] = {
        {XPoint(356, 400), kBlue},   {XPoint(453, 441), kBlue},    {XPoint(454, 420), -1},   {XPoint(400, 442), -1},
        {XPoint(590, 645), kOrange}, {XPoint(765, 744), kOrange},  {XPoint(275, 700), kRed}, {XPoint(60, 500), kPurple},
        {XPoint(563, 400), kGreen},  {XPoint(979, 559), kYellow},  {XPoint(980, 530), -1},   {XPoint(500, 300), -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
        EXPECT_EQ(Sprite_SimonTile::ColourAt(c.at), c.colour);
    }
}

// The game with its sounds recorded.
class MemoryGameHeardGame : public MG_MrBonez {
public:
    using MG_MrBonez::MG_MrBonez;
    // Replaces the base call, so nothing is played and the caller gets a default handle. The
    // method is const, which is why the list it appends to has to be mutable.
    DxSHandle PlaySoundIndex(int index, bool, int, int, int) const override
    {
        heard.push_back(index);
        return DxSHandle();
    }
    mutable std::vector<int> heard;
};

class MemoryGameTest : public GameWorldTest {
protected:
    void SetUp() override
    {
        GameWorldTest::SetUp();
        // The virtual clock goes in before the scene is entered and a game is made, so the times a
        // game reads come from m_clock. The previous source is kept for TearDown.
        m_previousClock = platform::SetClockSource(&m_clock);
        EnterWithGame(3);
    }
    // The base goes first, because it deletes a game still running while the virtual clock is in
    // place. The old source must then come back: m_clock dies with the fixture, and the global
    // source would otherwise point at a destroyed object.
    void TearDown() override
    {
        GameWorldTest::TearDown();
        platform::SetClockSource(m_previousClock);
    }
    // The reference stays good until the controller deletes the game, by its own end or by
    // DeleteMiniGame. The check is an EXPECT since an ASSERT can't be used in a function that
    // returns a value.
    MemoryGameHeardGame& Start()
    {
        auto* game = new MemoryGameHeardGame(&Controller(), m_scene.get());
        EXPECT_TRUE(Controller().StartGame(game, eMiniGameMemory));
        return *game;
    }
    // The lit tile, or -1.
    static int LitTile(const MG_MrBonez& game)
    {
        // Goes through all the tiles rather than stopping at the first lit one, so that a second
        // lit tile is reported too.
        int lit = -1;
        for (int colour = 0; colour < MG_MrBonez::kTiles; ++colour)
            if (game.GetTile(colour)->GetLit()) {
                EXPECT_EQ(lit, -1) << "two tiles lit at once";
                lit = colour;
            }
        return lit;
    }
    // Frames 50 ms apart until the pet is to step; answers the colours as they lit, in order.
    std::vector<int> WatchTheShow(MemoryGameHeardGame& game)
    {
        // A colour is noted on the frame where the lit tile changes. A dark frame sets before to
        // -1, so the same tile lit again after a gap would count again, while a tile that stays
        // lit over many 50 ms frames counts once. The test for a missing game comes first because
        // game may be deleted by then.
        std::vector<int> shown;
        int before = -1;
        RunUntil(
            [&] {
                if (!Controller().GetGame() || game.GetPhase() == kPhaseSteps) return true;
                const int lit = LitTile(game);
                if (lit >= 0 && lit != before) shown.push_back(lit);
                before = lit;
                m_clock.Advance(50);
                return false;
            },
            2000);
        return shown;
    }
    // The pet walks onto the tile of each colour in turn, a frame on the bare floor between them.
    void Step(PetSprite& pet, const std::vector<int>& colours)
    {
        // Frames are run directly and m_clock is not advanced, so just the pet's place changes
        // between them. An empty list runs no frame.
        for (int colour : colours) {
            pet.SetDrawPoint(Sprite_SimonTile::kTable[colour].floor.GetCenter());
            Controller().RunGame();
            pet.SetDrawPoint(XPoint(500, 600));
            Controller().RunGame();
        }
    }
    bool RunToEnd()
    {
        return RunUntil([&] { return !Controller().GetGame(); });
    }

    platform::VirtualClock m_clock{5000, 1'700'000'000};
    platform::ClockSource* m_previousClock = nullptr;
};

// Plays back in each round what was seen to light, so the show, the stored sequence and the
// judging have to agree for the game to reach its prize.
TEST_F(MemoryGameTest, FourRightRoundsOfOneToFourColoursWinThePrizeAndCountAWonGame)
{
    GamePet& pet = AddPet();
    MemoryGameHeardGame& game = Start();
    EXPECT_EQ(game.heard, std::vector<int>({23})) << "the start sound";
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        const std::vector<int> shown = WatchTheShow(game);
        ASSERT_EQ(game.GetPhase(), kPhaseSteps);
        EXPECT_EQ(game.GetLevel(), round);
        EXPECT_EQ(int(shown.size()), round + 1);
        EXPECT_EQ(shown, std::vector<int>(game.GetSequence().begin(), game.GetSequence().end()));
        // Drops the sounds made during the show, so that the list starts with those of the steps.
        game.heard.clear();
        Step(pet, shown);
        std::vector<int> sounds;
        for (int colour : shown) sounds.push_back(Sprite_SimonTile::kTable[colour].sound);
        // Compares just the first sounds, since the last step may already have been judged and
        // added a sound of its own. If too few were heard, the shorter prefix differs in length
        // from sounds and the check still fails.
        EXPECT_EQ(std::vector<int>(game.heard.begin(), game.heard.begin() + std::min(game.heard.size(), sounds.size())),
                  sounds);
    }
    bool prize = false;
    std::vector<int> heard;
    // The prize flag and the sounds are copied on each pass while the game exists, because the
    // game is gone once the loop ends and can't be asked any more.
    ASSERT_TRUE(RunUntil([&] {
        if (!Controller().GetGame()) return true;
        prize = game.GetPrizeGiven();
        heard = game.heard;
        return false;
    }));
    EXPECT_TRUE(prize);
    EXPECT_NE(std::find(heard.begin(), heard.end(), 24), heard.end()) << "the won sound";
    // miniGameResults holds a pair for each result kind: games won at 2 * kind and games played at
    // 2 * kind + 1. A win raises both, a loss just the second. Below, i / 2 gives the kind an
    // entry belongs to, so the other four pairs are checked to be untouched.
    EXPECT_EQ(pet.record.miniGameResults[2 * eResultMemory], 1);
    EXPECT_EQ(pet.record.miniGameResults[2 * eResultMemory + 1], 1);
    for (int i = 0; i < 10; ++i) {
        if (i / 2 != eResultMemory) {
            EXPECT_EQ(pet.record.miniGameResults[i], 0) << i;
        }
    }
    EXPECT_FALSE(Controller().GetIsRunning());
}

// Each row lets the game show a sequence of its own and the pet step on the colours of the row.
TEST_F(MemoryGameTest, AWrongColourAnywhereLosesTheRoundOnceAsManyStepsAreTakenAndCountsAPlayedGame)
{
    const struct {
        const char* what;
        std::vector<int> sequence;
        std::vector<int> steps;
    } cases[] = {
        {"the yellow tile in a round of one", {kBlue}, {kYellow}},
        {"the yellow tile last", {kRed, kGreen}, {kRed, kYellow}},
        {"the right colours in the wrong order", {kRed, kGreen}, {kGreen, kRed}},
        {"one wrong colour in the middle", {kPurple, kOrange, kBlue}, {kPurple, kRed, kBlue}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new pet for each row starts with its counts at 0, so the expected 0 won and 1 played
        // hold for the row alone.
        m_pets.clear();
        m_scene->prizes.clear();
        GamePet& pet = AddPet();
        MemoryGameHeardGame& game = Start();
        WatchTheShow(game);
        tlvector<int> sequence;
        for (int colour : c.sequence) sequence.Append(colour);
        // Put in after the show, when the pet is to step, so the row knows what the right answer
        // is. The round then waits for as many steps as this sequence has, though the first round
        // showed one colour.
        game.SetSequence(sequence);
        // All but the last step leave the game waiting for more.
        std::vector<int> first(c.steps.begin(), c.steps.end() - 1);
        // In the last row this steps on purple and red. Red is already wrong, but the phase must
        // stay at kPhaseSteps until the third step, as the round is judged when it is complete. In
        // a row of one step, first is empty and nothing happens here.
        Step(pet, first);
        EXPECT_EQ(game.GetPhase(), kPhaseSteps);
        Step(pet, {c.steps.back()});
        // Starts as true so that the check below can't pass unless the loop has read the flag from
        // a living game.
        bool prize = true;
        std::vector<int> heard;
        ASSERT_TRUE(RunUntil([&] {
            if (!Controller().GetGame()) return true;
            prize = game.GetPrizeGiven();
            heard = game.heard;
            return false;
        }));
        EXPECT_FALSE(prize);
        EXPECT_TRUE(m_scene->prizes.empty());
        EXPECT_NE(std::find(heard.begin(), heard.end(), 40), heard.end()) << "the lost sound";
        EXPECT_EQ(pet.record.miniGameResults[2 * eResultMemory], 0);
        EXPECT_EQ(pet.record.miniGameResults[2 * eResultMemory + 1], 1);
    }
}

TEST_F(MemoryGameTest, ATileStaysLitTwoSecondsOfTheMonotonicClockAndGoesOutAfterAJumpInOneFrame)
{
    const struct {
        const char* what;
        std::vector<uint32_t> frames; // ms the clock moves before each frame after the one that lit the tile
        // Frames are counted from 1. With 50 ms frames the tile goes out at frame 40, as 40 * 50 =
        // 2000; with 1999 ms and then 1 ms it is still lit after the first frame and out after the
        // second. A long jump puts it out in the one frame that follows.
        int outAfter;                 // the frame (1-based) that puts it out
    } cases[] = {
        {"50 ms frames", std::vector<uint32_t>(45, 50), 40},
        {"1999 ms, then 1", {1999, 1}, 2},
        {"exactly 2000 ms", {2000}, 1},
        {"a 5 s jump", {5000}, 1},
        {"a minute without a frame", {60000}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_pets.clear();
        AddPet();
        MemoryGameHeardGame& game = Start();
        ASSERT_TRUE(RunUntil([&] { return game.GetPhase() == 2 && LitTile(game) >= 0; }));
        const int lit = LitTile(game);
        // Stays -1 if the tile outlasts the row's frames, which then fails against outAfter.
        int outAt = -1;
        for (size_t i = 0; i < c.frames.size() && outAt < 0; ++i) {
            m_clock.Advance(c.frames[i]);
            Controller().RunGame();
            if (!game.GetTile(lit)->GetLit()) outAt = int(i) + 1;
        }
        EXPECT_EQ(outAt, c.outAfter);
        // A round of one colour is shown once its tile is out.
        Controller().RunGame();
        EXPECT_EQ(game.GetPhase(), kPhaseSteps);
        Controller().DeleteMiniGame();
    }
}

TEST_F(MemoryGameTest, TheClockWrappingWhileATileIsLitStillGivesItTwoSeconds)
{
    // Starts 1000 ms before the 32-bit millisecond count wraps. A tile lit at 4294966295 sees the
    // clock at 499 after 1500 ms, and the unsigned difference is still 1500, so it stays lit.
    // After 500 more the difference is 2000 and it goes out. Comparing with a stored end time of
    // 999 would go wrong here, since the time of lighting is already the larger number.
    m_clock.Set(0xFFFFFFFFu - 1000, 1'700'000'000);
    AddPet();
    MemoryGameHeardGame& game = Start();
    ASSERT_TRUE(RunUntil([&] { return LitTile(game) >= 0; }));
    const int lit = LitTile(game);
    m_clock.Advance(1500);
    Controller().RunGame();
    EXPECT_TRUE(game.GetTile(lit)->GetLit());
    m_clock.Advance(500);
    Controller().RunGame();
    EXPECT_FALSE(game.GetTile(lit)->GetLit());
}

TEST_F(MemoryGameTest, StandingOnATileOrComingBackToItFromTheFloorCountsOneStep)
{
    GamePet& pet = AddPet();
    MemoryGameHeardGame& game = Start();
    // Two rounds right, so that the third asks for three colours.
    for (int round = 0; round < 2; ++round) Step(pet, WatchTheShow(game));
    // The show of the third round has to finish before SetSequence, so that the pet's turn has
    // begun and the sequence put in is the one judged.
    WatchTheShow(game);
    ASSERT_EQ(game.GetLevel(), 2);
    tlvector<int> sequence;
    for (int colour : {kRed, kBlue, kRed}) sequence.Append(colour);
    game.SetSequence(sequence);
    game.heard.clear();
    pet.SetDrawPoint(Sprite_SimonTile::kTable[kRed].floor.GetCenter());
    // Five frames on red count as one step. The floor and red again add nothing either, so the
    // entered list is still a single red.
    for (int i = 0; i < 5; ++i) Controller().RunGame();
    // Off onto the floor and back onto the same tile.
    Step(pet, {kRed});
    EXPECT_EQ(std::vector<int>(game.GetEntered().begin(), game.GetEntered().end()), std::vector<int>({kRed}));
    EXPECT_EQ(game.heard, std::vector<int>({28})) << "the red tile's sound, once";
    // Another tile, then red again: each counts.
    Step(pet, {kBlue, kRed});
    // Blue and red bring the entered colours to three, the length of the sequence. The round is
    // judged at once and the list emptied for the next one.
    EXPECT_TRUE(game.GetEntered().GetCount() == 0) << "judged";
    // Also stops if the game is gone, so that a round wrongly judged as lost ends the wait.
    ASSERT_TRUE(RunUntil([&] { return game.GetLevel() == 3 || !Controller().GetGame(); }));
    EXPECT_EQ(game.GetLevel(), 3) << "the round was right";
}

TEST_F(MemoryGameTest, APetOnATileAsItsTurnBeginsOrCarriedOverTilesStepsOnNoneUntilSetDown)
{
    GamePet& pet = AddPet();
    VrelSprite& hand = MakeSprite("Cursor", 950);
    MemoryGameHeardGame& game = Start();
    // The pet wanders onto the yellow tile, which no round asks for, while the tiles light.
    pet.SetDrawPoint(Sprite_SimonTile::kTable[kYellow].floor.GetCenter());
    const std::vector<int> shown = WatchTheShow(game);
    ASSERT_EQ(shown.size(), 1u);
    // Had the place where the pet stood counted as a step, yellow would have filled this round of
    // one colour and lost it. The game still being there shows that it did not.
    for (int i = 0; i < 5; ++i) Controller().RunGame();
    EXPECT_EQ(game.GetEntered().GetCount(), 0) << "where it stood as its turn began is no step";
    ASSERT_NE(Controller().GetGame(), nullptr);

    // Carried across the yellow tile and another wrong one, it steps on neither.
    const int wrong = shown[0] == kBlue ? kGreen : kBlue;
    pet.SetGrabbing(&hand, nullptr);
    // The wrong colour differs from the one shown and from yellow, so the pet passes over two
    // losing tiles. The right tile comes last, which leaves the pet above it when it is let go.
    for (int colour : {kYellow, wrong, shown[0]}) {
        pet.SetDrawPoint(Sprite_SimonTile::kTable[colour].floor.GetCenter());
        Controller().RunGame();
    }
    EXPECT_EQ(game.GetEntered().GetCount(), 0) << "a carried pet steps on nothing";
    // Set down on the lit tile: the round is right.
    pet.SetGrabbing(nullptr, nullptr);
    ASSERT_TRUE(RunUntil([&] { return game.GetLevel() == 1 || !Controller().GetGame(); }));
    EXPECT_EQ(game.GetLevel(), 1);
}

TEST_F(MemoryGameTest, APetLiftedOffTheTileItStoodOnAsItsTurnBeganStepsOnItWhenSetBackDown)
{
    GamePet& pet = AddPet();
    VrelSprite& hand = MakeSprite("Cursor", 950);
    MemoryGameHeardGame& game = Start();
    pet.SetDrawPoint(Sprite_SimonTile::kTable[kYellow].floor.GetCenter());
    WatchTheShow(game);
    Controller().RunGame();
    ASSERT_EQ(game.GetEntered().GetCount(), 0);
    game.heard.clear();
    // Lifted and set down where it stood: the user chose yellow, which no round asks for.
    pet.SetGrabbing(&hand, nullptr);
    // The game needs a frame with the pet in the hand to notice the lift. Without it the pet would
    // seem to have stood on yellow all along, which counts no step.
    Controller().RunGame();
    pet.SetGrabbing(nullptr, nullptr);
    Controller().RunGame();
    // One frame after being set down the yellow sound has played once, so the tile that was passed
    // over at the start of the turn now counts.
    EXPECT_EQ(game.heard, std::vector<int>({Sprite_SimonTile::kTable[kYellow].sound}));
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(pet.record.miniGameResults[2 * eResultMemory], 0) << "the wrong colour lost the game";
    EXPECT_EQ(pet.record.miniGameResults[2 * eResultMemory + 1], 1);
}

TEST_F(MemoryGameTest, EachTileShowsItsOwnNoteAndPlaysItsOwnSound)
{
    // Notes and sounds don't follow the order of the colours: red is colour 2 but shows note 4 and
    // plays sound 28. The table is written out here rather than read from kTable, so a wrong entry
    // there is caught.
    const struct {
        int colour;
        int note;
        int sound;
    } cases[] = {{kBlue, 0, 25}, {kOrange, 2, 29}, {kRed, 4, 28}, {kPurple, 5, 30}, {kGreen, 1, 26}, {kYellow, 3, 27}};
    GamePet& pet = AddPet();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colour);
        MemoryGameHeardGame& game = Start();
        WatchTheShow(game);
        game.heard.clear();
        pet.SetDrawPoint(Sprite_SimonTile::kTable[c.colour].floor.GetCenter());
        // Just one frame is run, so the list holds the tile's own sound and not yet one for the
        // outcome of the round.
        Controller().RunGame();
        EXPECT_EQ(game.heard, std::vector<int>({c.sound}));
        EXPECT_EQ(game.GetNote()->GetNoteColor(), c.note);
        EXPECT_TRUE(game.GetNote()->GetVisible());
        Controller().DeleteMiniGame();
    }
}

TEST_F(MemoryGameTest, WithoutExactlyOnePetWhileItIsToStepTheGameEndsCountingNothing)
{
    for (int pets : {0, 2}) {
        SCOPED_TRACE(pets);
        m_pets.clear();
        m_scene->prizes.clear();
        GamePet& pet = AddPet();
        MemoryGameHeardGame& game = Start();
        WatchTheShow(game);
        ASSERT_EQ(game.GetPhase(), kPhaseSteps);
        // RemVrel takes the pet out of the world while m_pets still holds it, so its record can be
        // read in the loop below. Clearing m_pets would leave no record to check.
        if (pets == 0)
            g_Oberon.RemVrel(pet);
        else
            AddPet("Tip");
        Controller().RunGame();
        // The game may be deleted within this frame or still be in its end phase, and both are
        // right. The controller is asked first, so a deleted game is not read.
        EXPECT_TRUE(!Controller().GetGame() || game.GetPhase() == kPhaseEnd);
        ASSERT_TRUE(RunToEnd());
        for (const auto& p : m_pets)
            for (int i = 0; i < 10; ++i) EXPECT_EQ(p->record.miniGameResults[i], 0) << i;
        EXPECT_TRUE(m_scene->prizes.empty());
        EXPECT_FALSE(Controller().GetIsRunning());
    }
}

TEST_F(MemoryGameTest, TheGameBuildsSixDarkTilesTheNoteAndTheHostAndTheBaseSoundTableIsItsOwn)
{
    AddPet();
    MemoryGameHeardGame& game = Start();
    for (int colour = 0; colour < MG_MrBonez::kTiles; ++colour) {
        ASSERT_NE(game.GetTile(colour), nullptr);
        EXPECT_EQ(game.GetTile(colour)->GetColour(), colour);
        EXPECT_FALSE(game.GetTile(colour)->GetLit());
        EXPECT_EQ(game.GetTile(colour)->GetTileRect(), Sprite_SimonTile::kTable[colour].floor);
    }
    EXPECT_NE(game.GetHost(), nullptr);
    ASSERT_NE(game.GetNote(), nullptr);
    EXPECT_EQ(game.GetNote()->GetNoteColor(), Sprite_MusicNote::kNoColour);
    // Index 0 is the start sound, 3 the won one and 4 the lost one, as heard in the tests above.
    // Index 1 is silent in this game, and indices outside 0 to 5 play nothing.
    const struct {
        int index;
        std::vector<int> sounds;
    } cases[] = {{0, {23}}, {1, {}}, {2, {10}}, {3, {24}}, {4, {40}}, {5, {2}}, {6, {}}, {-1, {}}};
    for (const auto& c : cases) {
        game.heard.clear();
        game.PlayGameSound(c.index);
        EXPECT_EQ(game.heard, c.sounds) << c.index;
    }
}

} // namespace
} // namespace gametest
