// The scarab game on our built art: scarabs walk, are crunched by the one pet or the hand, get away off the stage;
// the vases, the counter panel and the game's phases from the first lid to the prize or the loss.
#include "GameWorld.h"
#include "Engine/draw/Kovi5Filmstrip.h"
#include "Kovi/games/MG_ScarabCrunchy.h"
#include "Kovi/games/ScarabPieces.h"
#include "Kovi/games/Sprite_Toy_PuffofSmoke.h"
#include "Platform/PathResolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

namespace gametest {
namespace {

// Sound indices as the game passes them to PlaySoundIndex. A crunch may play either 36 or 37, so
// the tests accept both.
constexpr int kCrunch1 = 36, kCrunch2 = 37, kOut = 38, kStart = 34, kWon = 35, kLost = 40;

// Stands in for the real game and writes down the sounds it asks for, in order, instead of playing
// them. Tests clear the list before the step they care about, so that what remains belongs to that
// step.
class HeardScarabs : public MG_ScarabCrunchy {
public:
    using MG_ScarabCrunchy::MG_ScarabCrunchy;
    // Also checks that the game asks for its sounds unlooped and at volume 100. The checks are
    // EXPECTs because an ASSERT returns without a value and so cannot stand in a function that
    // returns one.
    DxSHandle PlaySoundIndex(int index, bool loop, int volume, int, int) const override
    {
        EXPECT_FALSE(loop);
        EXPECT_EQ(volume, 100);
        heard.push_back(index);
        return DxSHandle();
    }
    // Mutable because PlaySoundIndex is const in the base class and still has to record.
    mutable std::vector<int> heard;
};

// Runs the game on the built art inside the test world, with a sprite the test moves playing the
// user's hand.
class ScarabTest : public GameWorldTest {
protected:
    // The old roots are saved before they are replaced, and the new ones are in place before the
    // world is entered and a game is made, so that what these look up through the resolver comes
    // from the build root.
    void SetUp() override
    {
        GameWorldTest::SetUp();
        platform::PathResolver& resolver = platform::ThePathResolver();
        mSavedContent = resolver.ContentRoot();
        mSavedUser = resolver.UserRoot();
        std::filesystem::create_directories(m_temp / "user");
        resolver.SetRoots(KOVI_BUILD_ROOT, m_temp / "user");
        EnterWithGame(4);
        mHand = &MakeSprite("Hand", 990, XRect(0, 0, 2, 2));
        // The cursor is a static pointer shared by all sprites, so every test has to point it at
        // its own hand.
        VrelSprite::s_CursorSprite = mHand;
    }
    // The world is torn down while the test's roots still hold. The resolver is shared by the
    // whole process, so without the restore later tests would go on using this test's folders.
    void TearDown() override
    {
        GameWorldTest::TearDown();
        platform::ThePathResolver().SetRoots(mSavedContent, mSavedUser);
    }
    // Hands a new game to the controller; no test deletes it. The reference is good only while
    // Controller().GetGame() is not null, which is why the waiting conditions ask the controller
    // before they ask the game for its phase.
    HeardScarabs& Start()
    {
        auto* game = new HeardScarabs(&Controller(), m_scene.get());
        EXPECT_TRUE(Controller().StartGame(game, eMiniGameScarab));
        return *game;
    }
    // The hand far from every scarab's road.
    void HandAway() { mHand->SetDrawRect(XRect(0, 0, 2, 2)); }
    void HandOn(const XRect& r) { mHand->SetDrawRect(r); }
    // One frame as the scene runs it: its sprites, then the game.
    void Frame()
    {
        m_scene->RunAlways();
        m_scene->RunUpdate();
    }
    // The condition is tested before each frame, so one that already holds runs no frame at all.
    // After `limit` frames it is tested once more: with 400 frames there are up to 401 tests, and
    // the result of the last frame still counts.
    bool FramesUntil(const std::function<bool()>& done, int limit = 400)
    {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    // The scarab now out of its vase, or null.
    Sprite_Scarab* Out(HeardScarabs& game)
    {
        // The controller is asked first because the game may already be gone. Phase 3 is the one
        // in which a scarab is out, so the chosen vase is read in that phase alone.
        if (!Controller().GetGame() || game.GetPhase() != 3) return nullptr;
        Sprite_Scarab* scarab = game.GetScarab(game.GetChosenVase());
        return scarab->GetVisible() ? scarab : nullptr;
    }
    // Waits for the next scarab to come out and crunches it with the hand; answers the sounds of the crunch's frame.
    std::vector<int> CrunchNext(HeardScarabs& game)
    {
        // The hand leaves first, so that the scarab is not crunched before the wait can see it.
        HandAway();
        EXPECT_TRUE(FramesUntil([&] { return Out(game) != nullptr; }));
        Sprite_Scarab* scarab = Out(game);
        if (!scarab) return {};
        // A hand as large as the stage touches the scarab wherever its next step takes it. The
        // sounds are cleared just before that single frame, so the answer leaves out the sounds of
        // the scarab coming out.
        HandOn(XRect(0, 0, 1024, 768));
        game.heard.clear();
        Frame();
        HandAway();
        EXPECT_FALSE(scarab->GetVisible());
        return game.heard;
    }
    // Counts the game itself as well as its pieces, so zero after the end means that neither was
    // left behind in the scene.
    int PiecesInScene() const
    {
        int pieces = 0;
        for (VrelSprite* sprite : m_scene->GetHostSprites())
            if (sprite && (dynamic_cast<MiniGamePiece*>(sprite) || dynamic_cast<MiniGame*>(sprite))) ++pieces;
        return pieces;
    }
    int SmokesInScene() const
    {
        int smokes = 0;
        // A cast of a null pointer gives null and adds 0, so empty entries need no check of their
        // own here.
        for (VrelSprite* sprite : m_scene->GetHostSprites())
            smokes += dynamic_cast<Sprite_ScarabSmoke*>(sprite) != nullptr;
        return smokes;
    }

    VrelSprite* mHand = nullptr;
    std::filesystem::path mSavedContent, mSavedUser;
};

TEST_F(ScarabTest, TheVasesLidsPopWithTheFirstTwoNumbersSwappedAndTheirArtIsFoundWhateverItsCase)
{
    HeardScarabs& game = Start();
    // The number each lid pops with, by vase index: lid 0 starts on scarabpop01anim but plays
    // scarabpop02anim, lid 1 plays 01, and lids 2 and 3 keep their own 3 and 4. The static lids
    // keep their own number throughout.
    const int pops[4] = {2, 1, 3, 4};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        Sprite_VaseLid& lid = *game.GetVaseLid(i);
        ASSERT_NE(lid.GetFilmstrip(), nullptr) << "the lower-case path finds the vase";
        EXPECT_EQ(std::string(lid.GetPlayedGroup()), "scarabpop0" + std::to_string(i + 1) + "anim");
        EXPECT_FALSE(lid.GetVisible());
        lid.PlayAnim();
        EXPECT_EQ(std::string(lid.GetPlayedGroup()), "scarabpop0" + std::to_string(pops[i]) + "anim");
        EXPECT_NE(game.GetStaticLid(i)->GetFilmstrip(), nullptr);
        EXPECT_EQ(std::string(game.GetStaticLid(i)->GetPlayedGroup()), "vase0" + std::to_string(i + 1) + "lidpopanim");
        EXPECT_TRUE(game.GetStaticLid(i)->GetVisible());
    }
    // Popping the four lids by hand has added no sound, so the start sound is still the only one.
    EXPECT_EQ(game.heard, std::vector<int>({kStart}));
    EXPECT_EQ(std::string(game.GetCobra()->GetPlayedGroup()), "cobraenter");
}

// Both the pet and the hand cover the whole stage, so being hidden is the one thing that can keep
// this scarab from a crunch. After thirty updates it still stands at its vase.
TEST_F(ScarabTest, AHiddenScarabNeitherMovesNorCrunches)
{
    HeardScarabs& game = Start();
    Sprite_Scarab& scarab = *game.GetScarab(2);
    AddPet().SetDrawRect(XRect(0, 0, 1024, 768));
    HandOn(XRect(0, 0, 1024, 768));
    for (int i = 0; i < 30; ++i) scarab.RunUpdate();
    EXPECT_EQ(scarab.GetPoint(), XPoint(806, 475));
    EXPECT_EQ(game.GetDisplay()->GetCount(), 0);
    EXPECT_EQ(game.GetEscaped(), 0);
    EXPECT_EQ(scarab.GetSmoke(), nullptr);
}

TEST_F(ScarabTest, AScarabWalksDownAndSidewaysOnly)
{
    HeardScarabs& game = Start();
    Sprite_Scarab& scarab = *game.GetScarab(0);
    scarab.SetVisible(true);
    int left = 0, right = 0;
    // The steps are random, so many are taken: each may go up to 7 sideways and 0 to 15 down.
    // Putting the scarab back once it passes y 600 or leaves x 200 to 800 keeps the next step on
    // the stage; from y 600 it reaches 615 at most, far from 768.
    for (int i = 0; i < 500; ++i) {
        // Kept on the stage, away from the hand.
        if (scarab.GetPoint().y > 600 || std::abs(scarab.GetPoint().x - 500) > 300) scarab.SetPoint(XPoint(500, 300));
        const XPoint before = scarab.GetPoint();
        scarab.RunUpdate();
        ASSERT_TRUE(scarab.GetVisible());
        const XPoint after = scarab.GetPoint();
        ASSERT_LE(std::abs(after.x - before.x), 7);
        ASSERT_GE(after.y - before.y, 0);
        ASSERT_LE(after.y - before.y, 15);
        left += after.x < before.x;
        right += after.x > before.x;
        // The drawn rectangle has to follow the point: it is the bounds of the still picture moved
        // by the point's position.
        XRect expected = scarab.GetFilmstrip()->GetBounds("scarabpop01still");
        expected.Offset(after.x, after.y);
        ASSERT_EQ(scarab.GetDrawRect(), expected);
    }
    // Steps straight down count for neither side. More than 100 of 500 each way shows that the
    // scarab does not drift to one side.
    EXPECT_GT(left, 100);
    EXPECT_GT(right, 100);
}

// The carrying case keeps clear of what the user reaches for: each scarab's road from its vase down the court.
TEST_F(ScarabTest, EachScarabReachesFromItsVaseDownToTheStagesBottomWhereverItIsNow)
{
    HeardScarabs& game = Start();
    for (int vase = 0; vase < 4; ++vase) {
        SCOPED_TRACE(vase);
        Sprite_Scarab& scarab = *game.GetScarab(vase);
        scarab.SetPoint(Sprite_Scarab::StartPoint(vase));
        XRect atVase = scarab.GetFilmstrip()->GetBounds("scarabpop01still");
        atVase.Offset(Sprite_Scarab::StartPoint(vase).x, Sprite_Scarab::StartPoint(vase).y);
        // The reach has to be more than 40 wider than the scarab on both sides, to leave room for
        // its sideways steps, and runs from the top of the scarab at its vase to the stage's
        // bottom at 768.
        const XRect reach = scarab.ReachRect();
        EXPECT_LT(reach.left, atVase.left - 40);
        EXPECT_GT(reach.right, atVase.right + 40);
        EXPECT_EQ(reach.top, atVase.top);
        EXPECT_EQ(reach.bottom, 768);
        // Halfway down the court the road is the same.
        scarab.SetPoint(XPoint(Sprite_Scarab::StartPoint(vase).x + 20, 600));
        // The reach is reckoned from the vase and not from the current point, so a scarab 20 to
        // the right at y 600 must give the very same rectangle.
        EXPECT_EQ(scarab.ReachRect(), reach);
    }
}

// Each row puts the scarab's corner somewhere and takes one step with nothing to crunch it.
TEST_F(ScarabTest, AScarabGetsAwayOnlyWhenItsRectangleLiesWhollyOffTheStage)
{
    HeardScarabs& game = Start();
    Sprite_Scarab& scarab = *game.GetScarab(1);
    const XRect art = scarab.GetFilmstrip()->GetBounds("scarabpop02still");
    ASSERT_FALSE(art.IsEmpty());
    // The art's corner may lie off the scarab's point: each edge is reckoned from the rectangle.
    const int w = art.right, dx = art.left, dy = art.top;
    // The margins come from the largest step, 7 sideways and 15 down, so the random step cannot
    // change a row's outcome. A top edge at 752 gets to 767 at most and stays on the stage. A left
    // edge at 1031 comes back to 1024 at best and stays off, while one at 1016 gets to 1023 at
    // most. A right edge at -7 reaches 0 at best and stays off, while one at 8 drops to 1 at
    // least.
    const struct {
        const char* where;
        XPoint at;
        bool away;
    } cases[] = {
        {"below the bottom edge", XPoint(500, 768 - dy), true},
        {"a step above the bottom edge", XPoint(500, 768 - 16 - dy), false},
        {"past the right edge", XPoint(1024 + 7 - dx, 500), true},
        {"a step inside the right edge", XPoint(1024 - 8 - dx, 500), false},
        {"past the left edge", XPoint(-w - 7, 500), true},
        {"a step inside the left edge", XPoint(-w + 8, 500), false},
        {"in the middle", XPoint(500, 500), false},
    };
    // The game adds up escapes over all rows, so the expected number is a running total. The
    // scarab is shown again in every row because an escape hides it.
    int escaped = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        scarab.SetVisible(true);
        scarab.SetPoint(c.at);
        scarab.RunUpdate();
        EXPECT_EQ(scarab.GetVisible(), !c.away);
        escaped += c.away;
        EXPECT_EQ(game.GetEscaped(), escaped);
        if (c.away) {
            EXPECT_EQ(scarab.GetPoint(), XPoint(632, 450)) << "back at its vase";
        }
    }
    EXPECT_EQ(game.GetDisplay()->GetCount(), 0);
}

// Each row sets the pets and the hand, then the scarab takes one step in the middle of the stage.
TEST_F(ScarabTest, TheOnePetOrTheHandCrunchesAScarabThatTouchesIt)
{
    HeardScarabs& game = Start();
    Sprite_Scarab& scarab = *game.GetScarab(3);
    const XRect everywhere(0, 0, 1024, 768), nowhere(0, 0, 2, 2);
    GamePet& rex = AddPet("Rex");
    // With exactly one pet, that pet crunches what it touches; with two, neither does, while the
    // hand crunches however many pets there are. A hand rectangle without width or height still
    // counts as touching.
    const struct {
        const char* what;
        int pets;
        XRect petRect, hand;
        bool crunched;
    } cases[] = {
        {"the one pet over it, the hand elsewhere", 1, everywhere, nowhere, true},
        {"the one pet elsewhere, the hand over it", 1, nowhere, everywhere, true},
        {"the one pet and the hand elsewhere", 1, nowhere, nowhere, false},
        {"the one pet elsewhere, the program's hand (a point) over it", 1, nowhere, XRect(518, 320, 518, 320), true},
        {"two pets over it, the hand elsewhere", 2, everywhere, nowhere, false},
        {"two pets over it and the hand too", 2, everywhere, everywhere, true},
    };
    GamePet* other = nullptr;
    int count = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The second pet is added once and stays, so the rows with two pets have to come after
        // those with one.
        if (c.pets == 2 && !other) other = &AddPet("Tip");
        rex.SetDrawRect(c.petRect);
        if (other) other->SetDrawRect(c.petRect);
        HandOn(c.hand);
        scarab.SetVisible(true);
        EXPECT_EQ(scarab.GetSmoke(), nullptr) << "showing the scarab drops its smoke";
        scarab.SetPoint(XPoint(500, 300));
        game.heard.clear();
        scarab.RunUpdate();
        EXPECT_EQ(scarab.GetVisible(), !c.crunched);
        count += c.crunched;
        EXPECT_EQ(game.GetDisplay()->GetCount(), count);
        EXPECT_EQ(game.GetEscaped(), 0);
        if (!c.crunched) continue;
        ASSERT_EQ(game.heard.size(), 1u);
        EXPECT_TRUE(game.heard[0] == kCrunch1 || game.heard[0] == kCrunch2) << game.heard[0];
        // The crunched scarab's point is back at its vase at once, while its drawn rectangle still
        // shows where it was crunched.
        EXPECT_EQ(scarab.GetPoint(), XPoint(905, 477));
        ASSERT_NE(scarab.GetSmoke(), nullptr);
        // Where the scarab stood when it was crunched: its point and the middle of its rectangle's size.
        const XRect walked = scarab.GetDrawRect();
        const XRect art = scarab.GetFilmstrip()->GetBounds("scarabpop04still");
        // Taking the picture's own offset from the drawn rectangle gives back the point where the
        // scarab was crunched. The smoke lies half the rectangle's size beyond it: a 40 by 30
        // rectangle at point (503, 310) would put the smoke at (523, 325).
        const XPoint point(walked.left - art.left, walked.top - art.top);
        EXPECT_EQ(scarab.GetSmoke()->GetDrawPoint(),
                  XPoint(point.x + walked.Width() / 2, point.y + walked.Height() / 2));
    }
}

// The scarab is below the stage's bottom and under the hand in the same step. The crunch wins: it
// is counted, and no escape is counted beside it.
TEST_F(ScarabTest, AScarabCrunchedOffTheStageByTheHandHasNotGotAway)
{
    HeardScarabs& game = Start();
    Sprite_Scarab& scarab = *game.GetScarab(0);
    scarab.SetVisible(true);
    scarab.SetPoint(XPoint(500, 780));
    HandOn(XRect(400, 700, 700, 900));
    scarab.RunUpdate();
    EXPECT_EQ(game.GetDisplay()->GetCount(), 1);
    EXPECT_EQ(game.GetEscaped(), 0);
}

TEST_F(ScarabTest, ThePanelShowsOneIconPerCrunchOnlyWhileShown)
{
    HeardScarabs& game = Start();
    Sprite_ScarabCrunchDisplay& panel = *game.GetDisplay();
    // Visible icons are counted by adding up their flags, since the panel has six icons however
    // few crunches there are.
    const auto icons = [&] {
        int shown = 0;
        for (int i = 0; i < 6; ++i) shown += panel.GetIcon(i)->GetVisible();
        return shown;
    };
    EXPECT_FALSE(panel.GetBackground()->GetVisible());
    EXPECT_EQ(icons(), 0);
    // A new count reaches the icons through RunUpdate or Show, and then only while the panel is
    // shown; SetCount alone leaves them as they were.
    panel.SetCount(2);
    panel.RunUpdate();
    EXPECT_EQ(icons(), 0) << "not shown yet";
    panel.Show(true);
    EXPECT_TRUE(panel.GetBackground()->GetVisible());
    EXPECT_EQ(icons(), 2);
    panel.SetCount(3);
    EXPECT_EQ(icons(), 2) << "the count alone shows nothing";
    panel.RunUpdate();
    EXPECT_EQ(icons(), 3);
    panel.Show(false);
    EXPECT_FALSE(panel.GetBackground()->GetVisible());
    EXPECT_EQ(icons(), 0);
}

TEST_F(ScarabTest, SixCrunchesWinThePrizeTheWinSoundComingAFrameAfterTheLastCrunch)
{
    GamePet& pet = AddPet();
    // The pet stays small in the top left corner, away from the scarabs' roads, so that the
    // crunches are the hand's alone. It has to be there because the game goes on only with exactly
    // one pet.
    pet.SetDrawRect(XRect(0, 0, 40, 30));
    Sprite_MiniGameStart& sign = MakeSprite<Sprite_MiniGameStart>("Sign", 980);
    g_Oberon.AddVrel(sign);
    g_Oberon.MoveVrelToHere(sign, -1);
    // The sign is hidden here so that finding it visible at the end proves the game brought it
    // back.
    sign.SetVisible(false);
    HeardScarabs& game = Start();
    ASSERT_TRUE(FramesUntil([&] { return game.GetPhase() == 1; }));
    EXPECT_TRUE(game.GetDisplay()->GetShown());
    int outSounds = 0;
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        game.heard.clear();
        HandAway();
        ASSERT_TRUE(FramesUntil([&] { return Out(game) != nullptr; }));
        // The sounds are counted before CrunchNext, which clears the list. CrunchNext then finds
        // the same scarab still out and crunches it without waiting for another.
        outSounds += std::count(game.heard.begin(), game.heard.end(), kOut);
        const std::vector<int> heard = CrunchNext(game);
        ASSERT_FALSE(heard.empty());
        EXPECT_TRUE(heard[0] == kCrunch1 || heard[0] == kCrunch2);
        EXPECT_EQ(game.GetDisplay()->GetCount(), n);
        EXPECT_EQ(game.GetPhase(), 4) << "seen in the frame of the crunch";
        // After the sixth crunch no frame is run here, because the next frame brings the win sound
        // and phase 6, which are checked below.
        if (n < 6) {
            EXPECT_EQ(heard.size(), 1u);
            Frame();
            EXPECT_EQ(game.GetPhase(), 5);
        }
    }
    EXPECT_EQ(outSounds, 5) << "every scarab but the first comes out with its sound";
    game.heard.clear();
    Frame();
    EXPECT_EQ(game.heard, std::vector<int>({kWon}));
    EXPECT_EQ(game.GetPhase(), 6);
    EXPECT_EQ(std::string(game.GetCobra()->GetPlayedGroup()), "cobrahappy");
    ASSERT_TRUE(FramesUntil([&] { return !Controller().GetGame() || game.GetPhase() == 9; }));
    EXPECT_TRUE(game.GetPrizeGiven());
    EXPECT_EQ(std::string(game.GetCobra()->GetPlayedGroup()), "cobraexit");
    EXPECT_FALSE(game.GetDisplay()->GetShown());
    // Results are stored in pairs, won at 2 * r and played at 2 * r + 1, so a win raises both.
    EXPECT_EQ(pet.record.miniGameResults[2 * eResultScarab], 1);
    EXPECT_EQ(pet.record.miniGameResults[2 * eResultScarab + 1], 1);
    ASSERT_TRUE(FramesUntil([&] { return !Controller().GetGame(); }));
    EXPECT_FALSE(Controller().GetIsRunning());
    EXPECT_TRUE(sign.GetVisible()) << "the start spot comes back";
    EXPECT_EQ(SmokesInScene(), 0);
    EXPECT_EQ(PiecesInScene(), 0);
}

TEST_F(ScarabTest, OneEscapeAfterFiveCrunchesLosesWaitingOnlyForTheCobra)
{
    GamePet& pet = AddPet();
    pet.SetDrawRect(XRect(0, 0, 40, 30));
    HeardScarabs& game = Start();
    // Five crunches are one short of the win, so this shows that a single escape loses however
    // close the prize was.
    for (int n = 1; n <= 5; ++n) CrunchNext(game);
    EXPECT_EQ(game.GetDisplay()->GetCount(), 5);
    EXPECT_GE(SmokesInScene(), 1);
    HandAway();
    game.heard.clear();
    ASSERT_TRUE(FramesUntil([&] { return game.GetEscaped() == 1; }));
    // The escape puts the game in phase 4, just as a crunch does; the loss and its sound follow
    // one frame later.
    EXPECT_EQ(game.GetPhase(), 4);
    Frame();
    EXPECT_EQ(game.GetPhase(), 7);
    EXPECT_EQ(std::count(game.heard.begin(), game.heard.end(), kLost), 1);
    const std::string cobraBefore = game.GetCobra()->GetPlayedGroup();
    EXPECT_NE(cobraBefore, "cobrahappy");
    // The cobra finishes what it plays, then leaves.
    ASSERT_TRUE(FramesUntil([&] { return game.GetPhase() == 9; }));
    EXPECT_EQ(std::string(game.GetCobra()->GetPlayedGroup()), "cobraexit");
    EXPECT_FALSE(game.GetPrizeGiven());
    EXPECT_FALSE(game.GetPuff()->GetVisible());
    EXPECT_EQ(pet.record.miniGameResults[2 * eResultScarab], 0);
    EXPECT_EQ(pet.record.miniGameResults[2 * eResultScarab + 1], 1);
    ASSERT_TRUE(FramesUntil([&] { return !Controller().GetGame(); }));
    EXPECT_EQ(SmokesInScene(), 0) << "the smokes go with their scarabs";
    EXPECT_EQ(PiecesInScene(), 0);
}

// The hand covers the stage before any scarab is out. The wait stops in the frame where one
// appears, still visible, and the very next frame crunches it.
TEST_F(ScarabTest, AScarabUnderTheHandAsItComesOutGoesInItsFirstFrame)
{
    AddPet().SetDrawRect(XRect(0, 0, 40, 30));
    HeardScarabs& game = Start();
    HandOn(XRect(0, 0, 1024, 768));
    ASSERT_TRUE(FramesUntil([&] { return Out(game) != nullptr; }));
    Frame();
    EXPECT_EQ(game.GetDisplay()->GetCount(), 1);
    EXPECT_EQ(game.GetPhase(), 4);
}

// The next scarab is due with the wrong number of pets: the game is lost, counted for the first pet if any.
TEST_F(ScarabTest, WithoutExactlyOnePetTheNextScarabLosesTheGame)
{
    for (int pets : {0, 2}) {
        SCOPED_TRACE(pets);
        GamePet& first = AddPet("Rex");
        first.SetDrawRect(XRect(0, 0, 40, 30));
        HeardScarabs& game = Start();
        // The first scarab is crunched while there is still exactly one pet, so the game gets
        // under way and meets the wrong number when the next scarab is due.
        CrunchNext(game);
        if (pets == 0) {
            // From here on `first` is no longer among the pets, so its record is read below only
            // in the round with two.
            m_pets.clear();
        } else {
            AddPet("Tip").SetDrawRect(XRect(60, 0, 100, 30));
        }
        // The wait may stop in phase 2, with the loss still one frame off, or in phase 7 itself;
        // after one more frame both must be in phase 7.
        ASSERT_TRUE(FramesUntil([&] { return game.GetPhase() == 2 || game.GetPhase() == 7; }));
        Frame();
        EXPECT_EQ(game.GetPhase(), 7);
        ASSERT_TRUE(FramesUntil([&] { return !Controller().GetGame(); }));
        if (pets == 2) {
            EXPECT_EQ(first.record.miniGameResults[2 * eResultScarab], 0);
            EXPECT_EQ(first.record.miniGameResults[2 * eResultScarab + 1], 1);
        }
        m_pets.clear();
    }
}

} // namespace
} // namespace gametest
