/*
 * Drives areas through the global g_Oberon and checks what entering, leaving and running frames
 * does to fades, pets, mice, help messages, mini-games, window places and wallpaper. The fixture
 * swaps in a virtual clock, so day and night depend on the hour a test sets. A typical test makes
 * its scenes, sets their switches and stored settings, enters one by name, then runs updates and
 * reads the result. Settings and input pass through shared globals (Get_ShlGlobals, g_DataFile,
 * g_KoviApp), so the order of writes matters and some tests put values back at their end.
 */
#include "Kovi/games/MiniGameController.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/shell/KoviApp.h"
#include "Kovi/toys/Sprite_Lair.h"
#include "Kovi/world/AreaDayNight.h"
#include "Kovi/world/Ledge.h"
#include "Kovi/world/WallpaperPath.h"
#include "Platform/Clock.h"
#include "WorldFixture.h"

#include <string>
#include "Support/TestBreed.h"

namespace worldtest {
namespace {

// An area whose switches a test sets, as a scene module would.
class SceneArea : public TestArea {
public:
    using TestArea::TestArea;
    // Set before Enter in these tests, because the night picture is expected as soon as the area
    // is entered, before any update has run.
    void SetDayNight(bool on) { mDayNightEnabled = on; }
    // Flag and kind are set together ahead of Enter; the mini-game test expects the game object to
    // exist once the area has been entered.
    void SetMiniGame(int kind)
    {
        mMiniGameEnabled = true;
        mMiniGameKind = kind;
    }
};

// Counts the two hooks that an area change runs on a pet. The overrides do not call the base
// class, so the counters are their whole effect.
class AreaPet : public TestBreed<> {
public:
    void ResetPet() override { ++resets; }
    void SwitchToNewEnvironment() override { ++switches; }
    int resets = 0;
    int switches = 0;
};

// Differs from a plain VrelSprite only in answering true here, which lets the lair test supply
// mice without a real mouse class.
class AreaMouse : public VrelSprite {
public:
    bool GetIsMice() const override { return true; }
};

// A lair that records the mice put into it.
class Lair : public Sprite_Lair {
public:
    bool MoveVrelInside(VrelSprite& sprite, VrelSprite*) override
    {
        // Counts calls, not distinct mice, so a total equal to the number of mice also shows that
        // none was put inside twice.
        ++mice;
        g_Oberon.MoveVrelToHost(sprite, *this, -1);
        return true;
    }
    int mice = 0;
};

class AreaTest : public WorldTest {
protected:
    // The clock is swapped after the base set-up and starts at noon, which the real-clock mode
    // counts as day. The previous source is kept so that TearDown can put it back.
    void SetUp() override
    {
        WorldTest::SetUp();
        m_previousClock = platform::SetClockSource(&m_clock);
        SetLocalTime(12, 0);
    }
    // Undoes SetUp in reverse. Scenes leave g_Oberon before clear() destroys them, so it is not
    // left with pointers to dead areas, and the base tear-down comes last.
    void TearDown() override
    {
        platform::SetClockSource(m_previousClock);
        for (auto& area : m_scenes) g_Oberon.RemoveArea(*area);
        m_scenes.clear();
        WorldTest::TearDown();
    }
    // Moves the injected clock to the given local hour and minute of one day.
    void SetLocalTime(int hour, int minute)
    {
        // Going back to the same base instant first makes the shift independent of earlier calls.
        // The shift is then measured from whatever local time that instant has, so the result
        // holds in different time zones. If the base reads 09:20:15 and 12:00 is wanted, the shift
        // is 10800 - 1200 - 15 = 9585 seconds, and the seconds land on zero.
        m_clock.Set(0, 1'800'000'000);
        const std::tm now = platform::LocalTime().local;
        const int64_t shift = int64_t(hour - now.tm_hour) * 3600 + int64_t(minute - now.tm_min) * 60 - now.tm_sec;
        m_clock.Set(0, 1'800'000'000 + shift);
    }
    // The scene is held by unique_ptr, so the returned reference stays valid when later calls make
    // the vector grow.
    SceneArea& MakeScene(const char* name)
    {
        m_scenes.push_back(std::make_unique<SceneArea>(name));
        SceneArea& area = *m_scenes.back();
        g_Oberon.AddArea(area);
        area.InitHost(eOpenAll, false, 0);
        return area;
    }
    // SetNextArea only names the destination; RunTransitions carries out the change. Areas are
    // found by name, so scenes within a test need different names.
    void Enter(Area& area)
    {
        g_Oberon.SetNextArea(area.GetName());
        g_Oberon.RunTransitions();
    }
    // Writes the setting as the four raw bytes of an int32_t. Callers store it before the area or
    // clock that should follow it is created.
    void SetDayNightMode(int32_t mode)
    {
        g_DataFile.SetInstData("Day-Night Mode", &mode, sizeof mode, CDataFile::kTypeBinary);
    }
    // Frames until the area's fade has ended, at most `limit`.
    int FramesOfFade(Area& area, int limit = 40)
    {
        // A result equal to `limit` means the fade was still running; the cap keeps a fade that
        // does not end from hanging the test.
        int frames = 0;
        while ((area.GetFadingIn() || area.GetFadingOut()) && frames < limit) {
            area.RunUpdate();
            ++frames;
        }
        return frames;
    }

    platform::VirtualClock m_clock;
    platform::ClockSource* m_previousClock = nullptr;
    std::vector<std::unique_ptr<SceneArea>> m_scenes;
};

TEST_F(AreaTest, NightEntryShowsTheNightPictureFadingInFromBlack)
{
    SetDayNightMode(AreaDayNight::kModeRealTime);
    SetLocalTime(21, 30);
    SceneArea& den = MakeScene("Den");
    den.SetDayNight(true);
    Enter(den);
    EXPECT_TRUE(den.GetNight());
    EXPECT_EQ(den.GetVariant(), Area::eVariantNight);
    EXPECT_FLOAT_EQ(den.GetFadeLevel(), 0.0f);
    EXPECT_TRUE(den.GetFadingIn());
    // Eight updates take the level from 0 to 1, an eighth at a time.
    EXPECT_EQ(FramesOfFade(den), 8);
    EXPECT_FLOAT_EQ(den.GetFadeLevel(), 1.0f);
    EXPECT_EQ(den.GetVariant(), Area::eVariantNight);
}

TEST_F(AreaTest, DayToNightFadesOutOverEightFramesSwitchesAndFadesInOverEight)
{
    SetDayNightMode(AreaDayNight::kModeRealTime);
    // One minute before the 18:00 change, so the area is entered by day and its opening fade can
    // finish before the clock moves.
    SetLocalTime(17, 59);
    SceneArea& den = MakeScene("Den");
    den.SetDayNight(true);
    Enter(den);
    EXPECT_FALSE(den.GetNight());
    FramesOfFade(den);
    ASSERT_FLOAT_EQ(den.GetFadeLevel(), 1.0f);

    SetLocalTime(18, 0);
    // levels[n] holds the level after frame n + 1, so the switch at frame 8 goes with levels[7],
    // the black one. Eight steps down from 1 give 0.875 to 0, and eight up give 0.125 to 1,
    // sixteen in all; the loop's limit of 20 leaves room for an overlong fade to show in the size
    // check.
    std::vector<float> levels;
    int frameOfSwitch = 0;
    for (int frame = 1; frame <= 20; ++frame) {
        den.RunUpdate();
        levels.push_back(den.GetFadeLevel());
        if (!frameOfSwitch && den.GetVariant() == Area::eVariantNight) frameOfSwitch = frame;
        if (!den.GetFadingIn() && !den.GetFadingOut()) break;
    }
    EXPECT_EQ(frameOfSwitch, 8) << "black after eight frames, then the night picture";
    ASSERT_EQ(levels.size(), 16u);
    EXPECT_FLOAT_EQ(levels[0], 0.875f);
    EXPECT_FLOAT_EQ(levels[7], 0.0f);
    EXPECT_FLOAT_EQ(levels[8], 0.125f);
    EXPECT_FLOAT_EQ(levels[15], 1.0f);
    EXPECT_TRUE(den.GetNight());
}

TEST_F(AreaTest, TheDayNightSettingPicksTheClock)
{
    struct Case {
        int32_t stored;
        AreaDayNight::EState state;
        int hour;
        bool night;
    };
    // Each case runs at ten to the hour. Under the real clock 05:50 is night, 06:50 day and 18:50
    // night, so night runs from 18:00 to 06:00. The stored 7 matches no mode and falls back to the
    // cycle, which is in its day phase at minute 50 whatever the hour.
    for (const Case& c : {Case{0, AreaDayNight::eAlwaysDay, 23, false}, Case{3, AreaDayNight::eAlwaysNight, 12, true},
                          Case{2, AreaDayNight::eRealClock, 5, true}, Case{2, AreaDayNight::eRealClock, 6, false},
                          Case{2, AreaDayNight::eRealClock, 18, true}, Case{7, AreaDayNight::eCycle, 23, false},
                          Case{1, AreaDayNight::eCycle, 12, false}}) {
        SCOPED_TRACE(std::to_string(c.stored) + " at " + std::to_string(c.hour));
        SetDayNightMode(c.stored);
        SetLocalTime(c.hour, 50);
        AreaDayNight clock;
        clock.Tick();
        EXPECT_EQ(clock.GetState(), c.state);
        EXPECT_EQ(clock.GetNight(), c.night);
    }

    // The cycle turns every twenty minutes, wrapping within the hour.
    SetDayNightMode(1);
    SetLocalTime(12, 50);
    AreaDayNight cycle;
    // Known before any tick: 50 + 20 = 70, which wraps to minute 10 of the next hour. Reaching it
    // turns day to night and moves the next turn on to 30.
    EXPECT_EQ(cycle.GetNextToggleMinute(), 10);
    SetLocalTime(13, 10);
    cycle.Tick();
    EXPECT_TRUE(cycle.GetNight());
    EXPECT_EQ(cycle.GetNextToggleMinute(), 30);

    // A changed setting is followed on the next tick.
    Get_ShlGlobals()->mDayNightMode = 3;
    cycle.Tick();
    EXPECT_EQ(cycle.GetState(), AreaDayNight::eAlwaysNight);
}

TEST_F(AreaTest, LeavingAndReenteringCarriesThePetsAndDeletesThoseLeftWaiting)
{
    SceneArea& yard = MakeScene("Yard");
    SceneArea& porch = MakeScene("Porch");
    SceneArea& hall = MakeScene("Hall");
    Enter(yard);
    // Allocated with plain new because the area change is expected to delete this pet itself.
    auto* rex = new AreaPet;
    rex->SetLoadInfo(LoadInfo(500, "Rex"));
    g_Oberon.AddVrel(*rex);
    g_Oberon.MoveVrelToHere(*rex, -1);

    Enter(porch);
    EXPECT_EQ(rex->GetInHost(), static_cast<Host*>(&porch));
    // One change of area runs each hook once, and the empty waiting list shows that the pet was
    // handed on to the porch.
    EXPECT_EQ(rex->resets, 1);
    EXPECT_EQ(rex->switches, 1);
    EXPECT_EQ(Area::s_KoviList.GetCount(), 0);

    // An area that keeps pets out leaves them waiting; the next change with pets deletes those.
    struct NoPets : SceneArea {
        using SceneArea::SceneArea;
        bool GetMoveKovi() const override { return false; }
    } gate("Gate");
    g_Oberon.AddArea(gate);
    gate.InitHost(eOpenAll, false, 0);
    Enter(gate);
    ASSERT_EQ(Area::s_KoviList.GetCount(), 1);
    // Becomes null when the sprite is deleted. After Enter(hall) the raw `rex` dangles, so only
    // this pointer may be looked at.
    XTSmartPtr<VrelSprite> waiting(rex);
    // A second pet is needed because the list is cleared of old entries only by a change that
    // carries pets. Tip goes along to the hall while Rex, still waiting from the previous change,
    // is deleted.
    auto* tip = new AreaPet;
    tip->SetLoadInfo(LoadInfo(501, "Tip"));
    g_Oberon.AddVrel(*tip);
    g_Oberon.MoveVrelToHere(*tip, -1);
    Enter(hall);
    EXPECT_EQ(waiting.get(), nullptr) << "the pet left waiting was deleted";
    EXPECT_EQ(tip->GetInHost(), static_cast<Host*>(&hall));
    // The gate is a local and not in m_scenes, so TearDown would not take it out of g_Oberon. Tip
    // also has no owner here, so it is marked and then swept away by FixShouldIBeDeleted.
    g_Oberon.RemoveArea(gate);
    tip->SetShouldIBeDeleted(true);
    g_Oberon.FixShouldIBeDeleted();
}

TEST_F(AreaTest, MiceGoIntoRandomLairsWhenAnAreaWithLairsIsEntered)
{
    SceneArea& cellar = MakeScene("Cellar");
    Lair& left = MakeSprite<Lair>("Left", 600);
    Lair& right = MakeSprite<Lair>("Right", 601);
    cellar.AddLair(&left);
    cellar.AddLair(&right);
    // The mice join g_Oberon without being given a host; entering the cellar is what places them.
    for (int i = 0; i < 6; ++i) g_Oberon.AddVrel(MakeSprite<AreaMouse>("Mouse", int16_t(610 + i)));
    Enter(cellar);
    EXPECT_EQ(left.mice + right.mice, 6);
    EXPECT_GT(left.mice, 0);
    EXPECT_GT(right.mice, 0);

    // The cover setting reaches every lair once it changes.
    Get_ShlGlobals()->mCoverMouseHole = true;
    cellar.RunUpdate();
    EXPECT_TRUE(left.GetCovered());
    EXPECT_TRUE(right.GetCovered());
}

TEST_F(AreaTest, FirstVisitHelpShowsOncePerInstallationAndSetsItsKeyFirst)
{
    SceneArea& west = MakeScene("wild west");
    SceneArea& den = MakeScene("Den");
    g_KoviApp.mInFrame = true;
    Enter(west);
    west.RunUpdate();
    EXPECT_EQ(Get_ShlGlobals()->mPendingMessage, 8371);
    // The stored value is a 32-bit 1, low byte first. It is there after the same update that
    // posted the message.
    EXPECT_EQ(Stored("WildWest Help"), std::vector<uint8_t>({1, 0, 0, 0}));
    // Cleared by hand, since a leftover 8371 would look the same as the help being shown a second
    // time.
    Get_ShlGlobals()->mPendingMessage = 0;
    west.RunUpdate();
    EXPECT_EQ(Get_ShlGlobals()->mPendingMessage, 0);
    Enter(den);
    den.RunUpdate();
    EXPECT_EQ(Get_ShlGlobals()->mPendingMessage, 0);
    g_KoviApp.mCommandList.Clear();
    g_KoviApp.mInFrame = false;
}

TEST_F(AreaTest, TheMiniGameStartsOnANewLeftPressWithExactlyOnePetOut)
{
    SceneArea& castle = MakeScene("Castle");
    castle.SetMiniGame(7);
    Enter(castle);
    ASSERT_NE(castle.GetMiniGame(), nullptr);
    EXPECT_FALSE(castle.GetMiniGame()->GetIsRunning());
    CShlGlobals& shl = *Get_ShlGlobals();
    const XRect knight(100, 100, 200, 200);
    // Index 0 is the current sample and index 1 the one before. Down now and up before makes a new
    // press, and (150, 150) lies inside the knight's rectangle.
    shl.mCursorHistory[0] = XPoint(150, 150);
    shl.mLeftButtonHistory[0] = true;
    shl.mLeftButtonHistory[1] = false;
    g_KoviApp.mInFrame = true;

    EXPECT_FALSE(castle.CheckForMiniGameStart(knight));
    EXPECT_EQ(shl.mPendingMessage, 8361) << "a pet is required";

    AreaPet& rex = MakeSprite<AreaPet>("Rex", 700);
    AreaPet& tip = MakeSprite<AreaPet>("Tip", 701);
    g_Oberon.AddVrel(rex);
    g_Oberon.AddVrel(tip);
    g_Oberon.MoveVrelToHere(rex, -1);
    g_Oberon.MoveVrelToHere(tip, -1);
    EXPECT_FALSE(castle.CheckForMiniGameStart(knight));
    EXPECT_EQ(shl.mPendingMessage, 8362) << "only one pet";

    // With Rex alone the pet count is right, so each refusal below comes from one changed
    // condition, put back before the next. The message is cleared first, and the final check for 0
    // shows that neither the refusals nor the start posted one.
    castle.RemVrel(tip);
    shl.mPendingMessage = 0;
    shl.mLeftButtonHistory[1] = true;
    EXPECT_FALSE(castle.CheckForMiniGameStart(knight)) << "the button was down already";
    shl.mLeftButtonHistory[1] = false;
    shl.mCursorHistory[0] = XPoint(50, 50);
    EXPECT_FALSE(castle.CheckForMiniGameStart(knight)) << "outside the rectangle";
    shl.mCursorHistory[0] = XPoint(150, 150);
    EXPECT_TRUE(castle.CheckForMiniGameStart(knight));
    EXPECT_TRUE(castle.GetMiniGame()->GetIsRunning());
    EXPECT_EQ(shl.mPendingMessage, 0);
    // Ends the running game before the shared command list and frame flag are reset for later
    // tests.
    castle.GetMiniGame()->DeleteMiniGame();
    g_KoviApp.mCommandList.Clear();
    g_KoviApp.mInFrame = false;
}

TEST_F(AreaTest, LedgeListsLeaveOutLedgesPetsMayNotUseUnlessAllAreAsked)
{
    SceneArea& den = MakeScene("Den");
    // The last argument says whether pets may use the ledge: true for the shelf, false for the
    // mantel.
    Ledge shelf(XRect(0, 0, 50, 10), false, true);
    Ledge mantel(XRect(0, 20, 50, 30), false, false);
    den.AddLedge(&shelf);
    // A null ledge is ignored and takes no slot: the full list counts 2, and removing the shelf
    // leaves 1.
    den.AddLedge(nullptr);
    den.AddLedge(&mantel);
    tlvector<XTSmartPtr<Ledge>> some, all;
    den.GetLedgeList(some, false, false);
    den.GetLedgeList(all, false, true);
    ASSERT_EQ(some.GetCount(), 1);
    EXPECT_EQ(some[0].get(), &shelf);
    EXPECT_EQ(all.GetCount(), 2);
    den.RemoveLedge(&shelf);
    EXPECT_EQ(den.GetLedges().GetCount(), 1);
}

TEST_F(AreaTest, SavedWindowPlacesAreClampedAndCentredInTheWorkArea)
{
    SceneArea& den = MakeScene("Den");
    CShlGlobals& shl = *Get_ShlGlobals();
    shl.mWorkArea = XRect(0, 0, 1200, 900);
    struct Case {
        const char* what;
        bool stored;
        XRect saved;
        XRect expected;
    };
    // Sizes are held between 560 x 440 and 1024 x 768, keeping the top left corner: 10 + 560 = 570
    // and 20 + 440 = 460. A place that juts out of the work area keeps its size but is centred:
    // 600 x 500 in 1200 x 900 starts at (300, 200). The default centres at (1200 - 1024) / 2 = 88
    // and (900 - 768) / 2 = 66.
    for (const Case& c : {Case{"fits", true, {10, 20, 810, 620}, {10, 20, 810, 620}},
                          Case{"too small grows to the minimum", true, {10, 20, 110, 120}, {10, 20, 570, 460}},
                          Case{"too large shrinks to the maximum", true, {0, 0, 2000, 2000}, {0, 0, 1024, 768}},
                          Case{"outside is centred", true, {900, 700, 1500, 1200}, {300, 200, 900, 700}},
                          Case{"nothing saved centres the default", false, {}, {88, 66, 1112, 834}}}) {
        SCOPED_TRACE(c.what);
        if (c.stored) {
            AreaLocationData saved;
            saved.rect = c.saved;
            saved.maximised = true;
            uint8_t bytes[AreaLocationData::kSize];
            saved.Write(bytes);
            g_DataFile.SetInstData("Den's Place", bytes, sizeof bytes, CDataFile::kTypeBinary);
        } else {
            // The cases share one key, so the record of the case before has to go or it would be
            // loaded here.
            g_DataFile.DelInstData("Den's Place");
        }
        AreaLocationData loc;
        // Preloaded as the default; it is the size used when no record is found, and `maximised`
        // then stays false.
        loc.rect = XRect(0, 0, 1024, 768);
        den.LoadAreaLoc("Den's Place", loc);
        EXPECT_EQ(loc.rect, c.expected);
        EXPECT_EQ(loc.maximised, c.stored);
    }
    // A record of another length is not a place.
    const uint8_t shortRecord[12] = {};
    AreaLocationData loc;
    EXPECT_FALSE(loc.Read(shortRecord, sizeof shortRecord));
}

TEST_F(AreaTest, ProjectionsAndTheWorldBoundaryFollowThePlayRectangle)
{
    SceneArea& den = MakeScene("Den");
    Get_ShlGlobals()->mShlRect = XRect(0, 0, 800, 600);
    // At a first argument of 200 the ground lies at 500, so a height of 500 gives 0 and 300 gives
    // 200.
    EXPECT_EQ(den.YProjectionToGround(200, 500), 0);
    EXPECT_EQ(den.YProjectionToGround(200, 300), 200);
    EXPECT_EQ(den.ZProjectionToGround(300, 300), 500);
    EXPECT_EQ(den.ZProjectionToGround(300, 595), 120);
    EXPECT_EQ(den.ZProjectionToGround(200, 400), 300);
    XRect bounds;
    den.GetWorldBoundary(bounds);
    // The boundary reaches 200 past each side of the 800 x 600 play rectangle.
    EXPECT_EQ(bounds, XRect(-200, -200, 1000, 800));
}

TEST_F(AreaTest, WallpaperNamesStayInsideTheWallpaperFolder)
{
    char path[260];
    EXPECT_TRUE(MakeWallpaperPath("Logo", path, sizeof path));
    EXPECT_STREQ(path, "\\Resource\\Wallpaper\\Logo.bmp");
    // Refused are the empty name, the parent folder, both kinds of slash, a drive colon and a
    // control character. A refusal also empties the buffer, so the path from the earlier success
    // cannot be used by mistake.
    for (const char* bad : {"", "..", "..\\Keys\\x", "a/b", "C:x", "a\\b", "\x01"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(MakeWallpaperPath(bad, path, sizeof path));
        EXPECT_STREQ(path, "");
    }
    // A name too long for the 260-byte buffer is refused, not cut short.
    EXPECT_FALSE(MakeWallpaperPath(std::string(300, 'a').c_str(), path, sizeof path));

    // A wallpaper setting that names no picture inside the folder gives way to the logo.
    struct Papered : SceneArea {
        using SceneArea::SceneArea;
        bool UsesBackground() const override { return true; }
    } room("Room");
    // The first name is refused for its form; the second is well formed but has no picture. The
    // setting is written anew each round because LoadBackground replaces it with "Logo".
    for (const char* bad : {"..\\..\\Keys\\secret", "Missing Paper"}) {
        SCOPED_TRACE(bad);
        std::snprintf(Get_ShlGlobals()->mPlaypenWallpaper, CShlGlobals::kPathSize, "%s", bad);
        room.LoadBackground();
        EXPECT_STREQ(Get_ShlGlobals()->mPlaypenWallpaper, "Logo");
    }
}

} // namespace
} // namespace worldtest
