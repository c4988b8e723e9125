// The obstacle course on our built art, its time on a virtual clock: the selector's start guard and click gap, the
// quit spot, the four pieces and their tests of where the pet is, the win and the counts. A frame here runs the
// game's own sprites (clicks, then updates) and then the game's phase, as the scene would.
#include "GameWorld.h"
#include "Kovi/behaviour/goals/ToyGameGoals.h"
#include "Kovi/behaviour/plans/HoopPlans.h"
#include "Kovi/games/CoursePieces.h"
#include "Kovi/games/MG_ObstacleCourse.h"
#include "Kovi/games/Sprite_Toy_PuffofSmoke.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/toys/ToySprite.h"
#include "Kovi/world/DownloadInfo.h"
#include "Engine/files/xdownload.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/world/Ledge.h"
#include "Platform/Clock.h"
#include "Platform/PathResolver.h"

#include <gtest/gtest.h>

namespace gametest {
namespace {

// A pet the test puts onto a ledge by hand.
class CoursePet : public GamePet {
public:
    void StandOn(Ledge* ledge) { mCurrentLedge = ledge; }
    // Its draw point (the centre) at `at`.
    void PutAt(XPoint at) { SetDrawRect(XRect(at.x - 20, at.y - 15, at.x + 20, at.y + 15)); }
};

class ObstacleCourseTest : public GameWorldTest {
protected:
    void SetUp() override
    {
        GameWorldTest::SetUp();
        platform::PathResolver& resolver = platform::ThePathResolver();
        mSavedContent = resolver.ContentRoot();
        mSavedUser = resolver.UserRoot();
        resolver.SetRoots(KOVI_BUILD_ROOT, mSavedUser);
        mPreviousClock = platform::SetClockSource(&mClock);
        Sprite_SelectorButton::s_FirstClickTaken = false;
        Mouse(XPoint(900, 700), false, false);
    }
    void TearDown() override
    {
        if (m_scene->GetMiniGame()) m_scene->GetMiniGame()->DeleteMiniGame();
        mCoursePets.clear();
        platform::SetClockSource(mPreviousClock);
        platform::ThePathResolver().SetRoots(mSavedContent, mSavedUser);
        GameWorldTest::TearDown();
    }
    CoursePet& AddCoursePet(const char* name = "Rex")
    {
        mCoursePets.push_back(std::make_unique<CoursePet>());
        CoursePet& pet = *mCoursePets.back();
        std::snprintf(pet.GetLoadInfo().name, sizeof pet.GetLoadInfo().name, "%s", name);
        pet.SetSessionID(int16_t(800 + mCoursePets.size()));
        pet.PutAt(XPoint(100, 650));
        g_Oberon.AddVrel(pet);
        g_Oberon.MoveVrelToHere(pet, -1);
        return pet;
    }
    // Enters the yard with one pet and starts a game; the clock then stands at the buttons' making.
    MG_ObstacleCourse& Start()
    {
        EnterWithGame(eMiniGameObstacleCourse);
        if (mCoursePets.empty()) AddCoursePet();
        Controller().StartMiniGame(eMiniGameObstacleCourse);
        return *Game();
    }
    MG_ObstacleCourse* Game() { return dynamic_cast<MG_ObstacleCourse*>(Controller().GetGame()); }
    // One frame: the game's sprites take clicks, then update, then the game runs its phase.
    void Frame()
    {
        if (MG_ObstacleCourse* game = Game()) {
            Sprite_ObstacleCourseSelector* selector = game->GetSelector();
            // The frame's tick, which lets every filmstrip move on.
            selector->RunAlways();
            for (int i = 0; i < 4; ++i)
                if (Sprite_SelectorButton* button = selector->GetButton(i)) button->RunAlways();
            game->GetMonkey()->RunAlways();
            if (CoursePiece* piece = game->GetCurrentPiece()) piece->RunAlways();
            if (game->GetPuff()) game->GetPuff()->RunAlways();
            selector->RunClicks();
            for (int i = 0; i < 4; ++i)
                if (Sprite_SelectorButton* button = selector->GetButton(i)) button->RunClicks();
            selector->RunUpdate();
            for (int i = 0; i < 4; ++i)
                if (Sprite_SelectorButton* button = selector->GetButton(i)) button->RunUpdate();
            game->GetMonkey()->RunUpdate();
            if (CoursePiece* piece = game->GetCurrentPiece()) piece->RunUpdate();
            if (game->GetPuff()) game->GetPuff()->RunUpdate();
        }
        Controller().RunGame();
        // A press lasts the one frame.
        CShlGlobals& g = *Get_ShlGlobals();
        g.mLeftButtonHistory[1] = g.mLeftButtonHistory[0];
        g.mLeftButtonHistory[0] = false;
    }
    // Frames until the game waits for a piece (phase 1) with the selector shown, the clock still.
    void ToChoice()
    {
        for (int i = 0; i < 100 && Game() && Game()->GetPhase() != 1; ++i) Frame();
        Frame();
        ASSERT_TRUE(Game());
        ASSERT_EQ(Game()->GetPhase(), 1);
        ASSERT_TRUE(Game()->GetSelector()->GetEnabled());
    }
    // A left click on button `index`'s middle, in one frame.
    void ClickButton(int index)
    {
        const XPoint at = Game()->GetSelector()->GetButton(index)->GetDrawRect().GetCenter();
        Mouse(at, true, false);
        Frame();
    }
    // Frames until the course is clear again after a crossed piece, or the limit.
    void RunFrames(int count)
    {
        for (int i = 0; i < count && Game(); ++i) Frame();
    }
    int Won() const { return mCoursePets.front()->record.miniGameResults[0]; }
    int Played() const { return mCoursePets.front()->record.miniGameResults[1]; }

    platform::VirtualClock mClock{5000, 1700000000};
    platform::ClockSource* mPreviousClock = nullptr;
    std::filesystem::path mSavedContent, mSavedUser;
    std::vector<std::unique_ptr<CoursePet>> mCoursePets;
};

TEST_F(ObstacleCourseTest, TheArtIsOursAndThePiecesStandWhereTheGamePutsThem)
{
    MG_ObstacleCourse& game = Start();
    ASSERT_TRUE(game.GetSelector()->GetFilmstrip()) << "the course's art did not load from the build's root";
    ToChoice();
    EXPECT_EQ(game.GetSelector()->GetDrawRect().left, 0);
    EXPECT_EQ(game.GetSelector()->GetDrawRect().top, 0);
    mClock.Advance(1000);
    ClickButton(MG_ObstacleCourse::kBridge);
    auto* bridge = dynamic_cast<Sprite_Bridge*>(game.GetCurrentPiece());
    ASSERT_TRUE(bridge);
    const XRect r = bridge->GetDrawRect();
    // Centred on x = 512, its top at 500, its ledge the same rectangle.
    EXPECT_EQ(r.top, 500);
    EXPECT_LE(std::abs((r.left + r.right) / 2 - 512), 1);
    ASSERT_TRUE(bridge->GetCourseLedge());
    EXPECT_EQ(bridge->GetCourseLedge()->GetBounds(), r);
}

TEST_F(ObstacleCourseTest, AButtonWaitsASecondAfterItWasMadeThenTakesOneClickASecond)
{
    const struct {
        const char* what;
        uint32_t firstAfter;  // ms after the buttons were made
        uint32_t secondAfter; // ms after the first click; 0: none
        bool firstTaken;
        bool secondTaken;
    } cases[] = {
        {"at 999 ms the starting click presses nothing", 999, 0, false, false},
        {"at 1000 ms a click does", 1000, 0, true, false},
        {"a second click 500 ms later counts once", 1000, 500, true, false},
        {"a second click 999 ms later counts once", 1000, 999, true, false},
        {"a second click 61 s later counts again", 1000, 61000, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Sprite_SelectorButton::s_FirstClickTaken = false;
        MG_ObstacleCourse& game = Start();
        ToChoice();
        mClock.Advance(c.firstAfter);
        // The slalom: its first click places it; a taken second click moves on to the table (the course is
        // clear again after the slalom is taken off by hand below).
        ClickButton(MG_ObstacleCourse::kSlalom);
        EXPECT_EQ(game.GetCurrentPiece() != nullptr, c.firstTaken);
        if (c.secondAfter) {
            game.SetCoursePiece(99);
            ASSERT_TRUE(game.CourseIsClear());
            mClock.Advance(c.secondAfter);
            ClickButton(MG_ObstacleCourse::kPauseTable);
            EXPECT_EQ(dynamic_cast<Sprite_Pause_Table*>(game.GetCurrentPiece()) != nullptr, c.secondTaken);
        }
        Controller().DeleteMiniGame();
        Controller().EndMiniGame();
    }
}

TEST_F(ObstacleCourseTest, OnceAClickWasTakenNewButtonsTakeClicksAtOnce)
{
    Start();
    ToChoice();
    mClock.Advance(1000);
    ClickButton(MG_ObstacleCourse::kSlalom);
    ASSERT_TRUE(Game()->GetCurrentPiece());
    Controller().DeleteMiniGame();
    Controller().EndMiniGame();
    MG_ObstacleCourse& again = Start();
    ToChoice();
    mClock.Advance(1);
    ClickButton(MG_ObstacleCourse::kSlalom);
    EXPECT_TRUE(again.GetCurrentPiece());
}

TEST_F(ObstacleCourseTest, TheQuitSpotLosesEvenWhileTheSelectorIsHidden)
{
    const struct {
        XPoint at;
        bool quits;
    } cases[] = {{XPoint(8, 10), true}, {XPoint(74, 99), true}, {XPoint(41, 50), true},
                 {XPoint(7, 50), false}, {XPoint(75, 50), false}, {XPoint(41, 100), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
        MG_ObstacleCourse& game = Start();
        ASSERT_FALSE(game.GetSelector()->GetEnabled()) << "the monkey is still waking";
        ASSERT_EQ(game.GetPhase(), 0);
        Mouse(c.at, true, false);
        Frame();
        if (c.quits) {
            ASSERT_TRUE(Game());
            EXPECT_EQ(game.GetPhase(), 7);
            RunFrames(100);
            EXPECT_FALSE(Game()) << "ended once the monkey had frowned";
        } else {
            ASSERT_TRUE(Game());
            EXPECT_NE(game.GetPhase(), 7);
            Controller().DeleteMiniGame();
            Controller().EndMiniGame();
        }
    }
    EXPECT_EQ(Won(), 0);
    EXPECT_EQ(Played(), 3 + 3);
}

TEST_F(ObstacleCourseTest, ASecondPetOrNoPetLosesWhileTheGameWaitsForAChoice)
{
    for (bool second : {true, false}) {
        SCOPED_TRACE(second ? "two pets" : "no pet");
        MG_ObstacleCourse& game = Start();
        ToChoice();
        CoursePet* extra = nullptr;
        if (second) {
            extra = &AddCoursePet("Bess");
        } else {
            g_Oberon.RemVrel(*mCoursePets.front());
        }
        Frame();
        ASSERT_TRUE(Game());
        EXPECT_EQ(game.GetPhase(), 7);
        RunFrames(100);
        EXPECT_FALSE(Game());
        if (extra) {
            g_Oberon.RemVrel(*extra);
            mCoursePets.pop_back();
        } else {
            g_Oberon.AddVrel(*mCoursePets.front());
            g_Oberon.MoveVrelToHere(*mCoursePets.front(), -1);
        }
    }
    EXPECT_EQ(Won(), 0);
    EXPECT_EQ(Played(), 2) << "each start counts as played for the first pet";
}

// ---- the pieces, each placed by its button and crossed (or not) by the pet moved by hand

class CoursePieceTest : public ObstacleCourseTest {
protected:
    // A game waiting for a choice, with piece `index` placed.
    CoursePiece* Place(int index)
    {
        Start();
        ToChoice();
        mClock.Advance(1000);
        ClickButton(index);
        return Game() ? Game()->GetCurrentPiece() : nullptr;
    }
    CoursePet& Pet() { return *mCoursePets.front(); }
    // One frame with the pet at `at`, on `ledge` or on the floor.
    void Step(XPoint at, Ledge* ledge)
    {
        Pet().PutAt(at);
        Pet().StandOn(ledge);
        Frame();
    }
};

TEST_F(CoursePieceTest, TheBridgeIsCrossedOnlyAfterEveryCheckpointOnItsSurfaceAndAStepOff)
{
    auto* bridge = dynamic_cast<Sprite_Bridge*>(Place(MG_ObstacleCourse::kBridge));
    ASSERT_TRUE(bridge);
    Ledge* ledge = bridge->GetCourseLedge();
    const XRect r = ledge->GetBounds();
    const int quarter = (r.Width() + r.Width() % 4) / 4;
    const auto over = [&](int i) { return XPoint(r.left + i * quarter + quarter / 2, r.top - 10); };
    // Jumped on in the middle, off at the right end: the first two are missed.
    Step(over(2), ledge);
    Step(over(3), ledge);
    Step(XPoint(r.right + 40, r.top + 60), nullptr);
    EXPECT_EQ(Game()->GetCurrentPiece(), bridge) << "missed checkpoints";
    EXPECT_EQ(Game()->GetPiecesDone(), 0);
    // Walking the first half over the floor counts for nothing either.
    Step(over(0), nullptr);
    Step(over(1), nullptr);
    EXPECT_EQ(Game()->GetPiecesDone(), 0);
    // Back on the bridge, the rest, then off it: crossed.
    Step(over(1), ledge);
    Step(over(0), ledge);
    EXPECT_EQ(Game()->GetPiecesDone(), 0) << "still on the bridge";
    Step(XPoint(r.left - 40, r.top + 60), nullptr);
    EXPECT_EQ(Game()->GetPiecesDone(), 1);
    EXPECT_TRUE(Game()->CourseIsClear());
    EXPECT_EQ(Game()->GetPhase(), 5);
}

TEST_F(CoursePieceTest, TheSlalomNeedsBothInnerGapsAndAnOuterPoleStartsItAgain)
{
    auto* slalom = dynamic_cast<Sprite_Slalom*>(Place(MG_ObstacleCourse::kSlalom));
    ASSERT_TRUE(slalom);
    const XRect zone0 = slalom->GetZone(0), zone1 = slalom->GetZone(1), zone2 = slalom->GetZone(2);
    ASSERT_GT(zone1.Width(), 0);
    const int y = zone1.top + 25;
    // Into the first gap, then round the outside of the first pole: progress is cleared.
    Step(XPoint(zone1.left + 10, y), nullptr);
    Step(XPoint(zone0.right - 10, y), nullptr);
    EXPECT_FALSE(slalom->GetZoneVisited(0));
    EXPECT_FALSE(slalom->GetZoneVisited(1));
    // Above the foot line the pet is in no zone.
    Step(XPoint(zone2.left + 10, zone2.top - 30), nullptr);
    EXPECT_FALSE(slalom->GetZoneVisited(2));
    // Gap one, then gap two: through.
    Step(XPoint(zone1.left + 10, y), nullptr);
    EXPECT_EQ(Game()->GetPiecesDone(), 0);
    Step(XPoint(zone2.right - 10, y), nullptr);
    EXPECT_EQ(Game()->GetPiecesDone(), 1);
}

TEST(SlalomZones, LieAlongThePolesFootLineWithFivePixelsClearOfEachPole)
{
    const XRect poles[3] = {XRect(250, 400, 266, 550), XRect(500, 400, 516, 550), XRect(750, 400, 766, 550)};
    XRect zones[4];
    Sprite_Slalom::MakeZones(poles, zones);
    EXPECT_EQ(zones[0], XRect(0, 500, 245, 550));
    EXPECT_EQ(zones[1], XRect(255, 500, 495, 550));
    EXPECT_EQ(zones[2], XRect(505, 500, 745, 550));
    EXPECT_EQ(zones[3], XRect(755, 500, 1024, 550));
}

TEST(BridgeCheckpoints, SplitTheBridgeInFourAcrossThe200PixelsAboveIt)
{
    const struct {
        XRect bridge;
        int step;
    } cases[] = {{XRect(332, 500, 692, 544), 90}, {XRect(0, 500, 102, 540), 26}, {XRect(10, 300, 13, 310), 1}};
    for (const auto& c : cases) {
        XRect points[4];
        Sprite_Bridge::MakeCheckpoints(c.bridge, points);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(points[i], XRect(c.bridge.left + i * c.step, c.bridge.top - 200, c.bridge.left + (i + 1) * c.step,
                                       c.bridge.top));
        }
    }
}

TEST_F(CoursePieceTest, ThePauseTableCountsWholeSecondsOnTheMonotonicClock)
{
    const struct {
        const char* what;
        uint32_t stayMs;
        int64_t wallAtEnter; // wall-clock seconds at the climb, to put a minute or hour turn inside the stay
        bool crossed;
    } cases[] = {
        {"14.9 s", 14900, 1700000000, false},
        {"15 s", 15000, 1700000000, true},
        {"15 s across the turn of the hour", 15000, 1700006395, true},
        {"15 s across the turn of a minute", 15000, 1700000050, true},
        {"14 s across the turn of the hour", 14000, 1700006395, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        mClock.Set(4000000000u, c.wallAtEnter);
        Sprite_SelectorButton::s_FirstClickTaken = false;
        auto* table = dynamic_cast<Sprite_Pause_Table*>(Place(MG_ObstacleCourse::kPauseTable));
        ASSERT_TRUE(table);
        Ledge* top = table->GetCourseLedge();
        const XPoint on(top->GetBounds().GetCenter().x, top->GetBounds().top - 10);
        Step(on, top);
        EXPECT_TRUE(table->GetOnTable());
        mClock.Advance(c.stayMs);
        Step(on, top);
        Step(XPoint(on.x, 700), nullptr);
        EXPECT_EQ(Game()->GetPiecesDone(), c.crossed ? 1 : 0);
        if (!c.crossed) {
            // A short stay does no harm: on again for long enough, and off.
            EXPECT_EQ(Game()->GetCurrentPiece(), table);
            Step(on, top);
            mClock.Advance(15000);
            Step(XPoint(on.x, 700), nullptr);
            EXPECT_EQ(Game()->GetPiecesDone(), 1);
        }
        Controller().DeleteMiniGame();
        Controller().EndMiniGame();
    }
}

TEST_F(CoursePieceTest, TheHoopIsDoneOnceThePetHasJumpedThroughWithOrWithoutItsToy)
{
    auto* hoop = dynamic_cast<Sprite_OC_Hoop*>(Place(MG_ObstacleCourse::kHoop));
    ASSERT_TRUE(hoop);
    Pet().Perception().action = 12;
    RunFrames(3);
    EXPECT_EQ(Game()->GetPiecesDone(), 0) << "no jump seen";
    Pet().Perception().action = Sprite_OC_Hoop::kJumpThroughAction;
    RunFrames(3);
    EXPECT_EQ(Game()->GetPiecesDone(), 0) << "still jumping";
    Pet().Perception().action = 12;
    Frame();
    EXPECT_EQ(Game()->GetPiecesDone(), 1);
}

// The pet leaps through the hoop on its own: the hoop it goes for is the course's toy, never the piece that watches
// (which shares the household hoop's name), and the leap is the action the piece waits for.
TEST_F(CoursePieceTest, ThePetGoesForTheHoopsToyAndItsLeapIsTheActionTheHoopWatchesFor)
{
    // The hoop's module listed in the catalogue, as the program's start lists it.
    std::snprintf(Get_ShlGlobals()->mRootPath, sizeof Get_ShlGlobals()->mRootPath, "%s", KOVI_BUILD_ROOT);
    XDownload::GetLoadInfoFromDLL(DownloadInfo::s_DownloadedToyz, kLoadTypeToy, "\\Resource\\Toyz\\Gold Hoop.toy");
    auto* hoop = dynamic_cast<Sprite_OC_Hoop*>(Place(MG_ObstacleCourse::kHoop));
    ASSERT_TRUE(hoop);
    EXPECT_TRUE(hoop->GetHoopToy()) << "the course's hoop toy is built from its module";
    EXPECT_EQ(GoalJumpThroughHoop::FindHoop(Pet()), hoop->GetHoopToy());
    EXPECT_EQ(PlanJumpThroughHoop::kLeap, Sprite_OC_Hoop::kJumpThroughAction);
    if (m_scene->GetMiniGame()) m_scene->GetMiniGame()->DeleteMiniGame();
    DownloadInfo::s_DownloadedToyz.Clear();
}

// The hoop the pet carried or bumped in behind the case is out of the user's reach: the case steps aside from it as
// it does from the pet, and a hoop in the pet's mouth or lying in the open leaves the case where it is.
TEST_F(CoursePieceTest, TheCaseStepsAsideFromAHoopLyingBehindIt)
{
    std::snprintf(Get_ShlGlobals()->mRootPath, sizeof Get_ShlGlobals()->mRootPath, "%s", KOVI_BUILD_ROOT);
    XDownload::GetLoadInfoFromDLL(DownloadInfo::s_DownloadedToyz, kLoadTypeToy, "\\Resource\\Toyz\\Gold Hoop.toy");
    Sprite_Case carryingCase;
    const XRect lowerLeft(0, 536, 307, 768);
    carryingCase.SetDrawRect(lowerLeft);
    Set_g_Case(&carryingCase);
    auto* hoop = dynamic_cast<Sprite_OC_Hoop*>(Place(MG_ObstacleCourse::kHoop));
    ASSERT_TRUE(hoop);
    ToySprite* toy = hoop->GetHoopToy();
    ASSERT_TRUE(toy);
    Pet().PutAt(XPoint(700, 650));
    // The hoop lying on its side, about as big as its art.
    const auto lay = [&](XPoint at) { toy->SetDrawRect(XRect(at.x - 40, at.y - 15, at.x + 40, at.y + 15)); };
    const struct {
        const char* what;
        XPoint at;
        bool heldByThePet;
        bool moves;
    } cases[] = {
        {"lying in the open", XPoint(512, 600), false, false},
        {"in the pet's mouth behind the case", XPoint(198, 612), true, false},
        {"lying behind the case", XPoint(198, 612), false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        carryingCase.SetDrawRect(lowerLeft);
        lay(c.at);
        toy->SetGrabbing(c.heldByThePet ? &Pet() : nullptr, nullptr);
        Frame();
        ASSERT_TRUE(Game());
        const XRect now = carryingCase.GetDrawRect();
        EXPECT_EQ(now != lowerLeft, c.moves);
        if (c.moves) {
            EXPECT_FALSE(now.Contains(toy->GetDrawRect().GetCenter())) << "the hoop is in sight again";
            EXPECT_FALSE(now.Contains(Pet().GetDrawRect().GetCenter())) << "and not the pet hidden instead";
        }
    }
    toy->SetGrabbing(nullptr, nullptr);
    if (m_scene->GetMiniGame()) m_scene->GetMiniGame()->DeleteMiniGame();
    Set_g_Case(nullptr);
    DownloadInfo::s_DownloadedToyz.Clear();
}

TEST_F(CoursePieceTest, APieceFailsWhenThePetIsPutAwayAndTheLostGameStaysLost)
{
    for (int index : {MG_ObstacleCourse::kBridge, MG_ObstacleCourse::kSlalom, MG_ObstacleCourse::kPauseTable,
                      MG_ObstacleCourse::kHoop}) {
        SCOPED_TRACE(index);
        Sprite_SelectorButton::s_FirstClickTaken = false;
        CoursePiece* piece = Place(index);
        ASSERT_TRUE(piece);
        g_Oberon.RemVrel(Pet());
        Frame();
        ASSERT_TRUE(Game());
        EXPECT_EQ(Game()->GetPhase(), 7);
        // The pet back and the piece crossed while the monkey frowns: the game is lost all the same.
        g_Oberon.AddVrel(Pet());
        g_Oberon.MoveVrelToHere(Pet(), -1);
        Game()->CoursePieceDone(index);
        EXPECT_EQ(Game()->GetPhase(), 7);
        RunFrames(100);
        EXPECT_FALSE(Game());
    }
    EXPECT_EQ(Won(), 0);
    EXPECT_EQ(Played(), 4);
}

TEST_F(CoursePieceTest, FourCrossedPiecesWinEachButtonGoneAfterItsPiece)
{
    MG_ObstacleCourse& game = Start();
    ToChoice();
    mClock.Advance(1000);
    Sprite_ObstacleCourseSelector* selector = game.GetSelector();
    for (int index = 0; index < 4; ++index) {
        SCOPED_TRACE(index);
        ClickButton(index);
        CoursePiece* piece = game.GetCurrentPiece();
        ASSERT_TRUE(piece);
        // A click on another button while the piece is on the course places nothing.
        mClock.Advance(1000);
        ClickButton((index + 1) % 4);
        ASSERT_EQ(game.GetCurrentPiece(), piece);
        game.CoursePieceDone(index);
        EXPECT_TRUE(piece->GetOffCourse());
        EXPECT_EQ(game.GetPiecesDone(), index + 1);
        if (index == 3) break;
        RunFrames(30);
        ASSERT_EQ(Game(), &game);
        EXPECT_EQ(game.GetPhase(), 4) << "back to waiting for a piece";
        for (int b = 0; b < 4; ++b) EXPECT_EQ(selector->GetButton(b)->GetEnabled(), b > index) << b;
        // A crossed piece's button takes no click.
        mClock.Advance(1000);
        ClickButton(index);
        EXPECT_TRUE(game.CourseIsClear());
        mClock.Advance(1000);
    }
    // Two grins of the monkey, then the win.
    bool won = false;
    for (int i = 0; i < 200 && Game(); ++i) {
        won = won || game.GetPhase() == 6;
        Frame();
    }
    EXPECT_TRUE(won);
    EXPECT_FALSE(Game());
    EXPECT_EQ(Won(), 1);
    EXPECT_EQ(Played(), 1);
}

TEST_F(CoursePieceTest, TheJumpsStandOnTheCourseAndNeverReport)
{
    MG_ObstacleCourse& game = Start();
    ToChoice();
    for (int index : {MG_ObstacleCourse::kJump, MG_ObstacleCourse::kLongJump}) {
        SCOPED_TRACE(index);
        game.SetPhase(1);
        game.SetCoursePiece(index);
        ASSERT_TRUE(game.GetCurrentPiece());
        EXPECT_EQ(game.GetPhase(), 3);
        const int ledges = m_scene->GetLedges().GetCount();
        EXPECT_GE(ledges, index == MG_ObstacleCourse::kJump ? 3 : 2);
        RunFrames(30);
        EXPECT_EQ(game.GetPiecesDone(), 0);
        EXPECT_EQ(game.GetPhase(), 4);
    }
    if (auto* jump = dynamic_cast<Sprite_LongJump*>(game.GetCurrentPiece())) {
        EXPECT_EQ(jump->GetStart()->GetDrawRect().left, 322);
        EXPECT_EQ(jump->GetEnd()->GetDrawRect().left, 612);
    }
    // Leaving the scene takes every ledge of the course away with the game.
    Controller().DeleteMiniGame();
    EXPECT_EQ(m_scene->GetLedges().GetCount(), 0);
}

} // namespace
} // namespace gametest
