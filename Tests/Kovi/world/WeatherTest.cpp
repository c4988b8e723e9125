/*
 * Drives falling weather and the pressable snow sprite with the clock, random seed and mouse
 * history set by hand, so outcomes can be worked out in advance. The fixture installs a virtual
 * clock, writes tiny art and moves time to the minute a controller has drawn; ticking there may
 * start a spell, which the area's updates then turn into falling particles. The particle tests
 * need no scene and create the shell globals themselves. Clock, generator and globals are shared
 * state, so a test must set them before it builds the controller or particle that reads them.
 */
#include "Engine/draw/Kovi5Filmstrip.h"
#include "Kovi/world/Sprite_Snow.h"
#include "Kovi/world/Sprite_WeatherMaker.h"
#include "Kovi/world/WeatherController.h"
#include "Platform/Clock.h"
#include "Support/SprTestSupport.h"
#include "WorldFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>

namespace {

using worldtest::TestArea;

// A scene that allows rain and snow.
class WeatherArea : public TestArea {
public:
    // The flags are set during construction, before InitHost and the transition run. Index 0
    // allows rain and index 1 snow: an area built with true, false ends up with a rain maker and a
    // null snow maker.
    WeatherArea(const char* name, bool rain, bool snow) : TestArea(name)
    {
        mWeatherFlags[0] = rain;
        mWeatherFlags[1] = snow;
    }
};

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // art can be read straight afterwards.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The weather art, one small frame per group.
void WriteWeatherArt(const sprtest::ContentRoot& root)
{
    WriteFile(root / "Art/Sprites/Weather/MedRain.spr",
              sprtest::Build({{"MedRainFall", 8, {sprtest::Literal(0, 0, 2, 6, 10)}}}));
    std::vector<sprtest::GroupSpec> snow;
    // The names come from the maker's own list, so a group added there gets a frame here too.
    for (const char* group : Sprite_SnowMaker::kGroups) snow.push_back({group, 8, {sprtest::Literal(0, 0, 3, 3, 20)}});
    WriteFile(root / "Art/Sprites/Weather/Snow.spr", sprtest::Build(snow));
}

// Local time set by hand: minute `m` of a fixed hour, plus whole hours.
class WeatherTest : public worldtest::WorldTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because it creates the globals and seeds the generator. The
        // virtual clock must be installed before LocalTime is read, or m_hourStart would be taken
        // from the machine's time.
        WorldTest::SetUp();
        m_previousClock = platform::SetClockSource(&m_clock);
        const platform::LocalTimeValue now = platform::LocalTime();
        // Stripping local minutes and seconds, rather than rounding the raw count, also works in
        // zones offset by part of an hour. The start value is a whole hour in UTC; in a zone 30
        // minutes off, tm_min is 30 and the start moves back 1800 seconds, so SetMinute(0) is
        // still local minute 0.
        m_hourStart = now.seconds - now.local.tm_min * 60 - now.local.tm_sec;
        WriteWeatherArt(m_root);
    }
    void TearDown() override
    {
        // The global clock source points at a member of this fixture, so it must be put back
        // before the fixture is destroyed.
        platform::SetClockSource(m_previousClock);
        WorldTest::TearDown();
    }
    // Minutes counted from the start of the fixed hour; 60 and more run into the next hours.
    void SetMinute(int64_t minutes) { m_clock.Set(0, m_hourStart + minutes * 60 + 5); }
    // Registers a scene and makes it the current one. m_areas owns it, which lets the base
    // TearDown take it out of g_Oberon; the cast back is valid because the object was created as a
    // WeatherArea.
    WeatherArea& EnterWeatherArea(bool rain, bool snow)
    {
        m_areas.push_back(std::make_unique<WeatherArea>("Garden", rain, snow));
        TestArea& area = *m_areas.back();
        g_Oberon.AddArea(area);
        area.InitHost(eOpenAll, false, 0);
        g_Oberon.SetNextArea("Garden");
        g_Oberon.RunTransitions();
        return static_cast<WeatherArea&>(area);
    }
    // Ticks at each drawn change minute until a spell starts; false when none starts within `tries` minutes.
    static bool TickUntilSpell(WeatherController& weather, WeatherTest& test, int tries = 200)
    {
        // GetNextChange is a minute within the hour, so the clock may jump backwards, say from 50
        // to 15. The loop stops before moving the clock again once a spell is active, which leaves
        // the time at the minute the spell began.
        for (int i = 0; i < tries && !weather.GetActive(); ++i) {
            test.SetMinute(weather.GetNextChange());
            weather.Tick();
        }
        return weather.GetActive();
    }

    platform::VirtualClock m_clock{0, 1'800'000'000};
    platform::ClockSource* m_previousClock = nullptr;
    int64_t m_hourStart = 0;
    sprtest::ContentRoot m_root;
};

// Predicts the first value the shared generator yields after the same seed, using a separate
// generator so the shared one is not advanced. The wrap test depends on the controller's
// constructor drawing in this same way.
int FirstDraw(uint32_t seed)
{
    platform::Random r(seed);
    return r.Next() >> 2;
}

TEST(WeatherArtTest, TheProgramsArtHoldsEveryGroupTheMakersStart)
{
    platform::PathResolver& r = platform::ThePathResolver();
    const std::filesystem::path content = r.ContentRoot(), user = r.UserRoot();
    testfiles::TempFolder temp;
    // The content root becomes the build output, so the groups are looked up in the program's own
    // art and not in the small frames WriteWeatherArt makes.
    r.SetRoots(KOVI_BUILD_ROOT, temp.Path());
    Kovi5Filmstrip rain(nullptr), snow(nullptr);
    ASSERT_TRUE(rain.LoadFilmstrip(Sprite_RainDrop::kArt));
    ASSERT_TRUE(snow.LoadFilmstrip(Sprite_SnowFlake::kArt));
    r.SetRoots(content, user);
    EXPECT_GE(rain.GetCommentIndex(Sprite_RainMaker::kGroup), 0);
    for (const char* group : Sprite_SnowMaker::kGroups) {
        EXPECT_GE(snow.GetCommentIndex(group), 0) << group;
        EXPECT_GT(snow.GetCommentCount(short(snow.GetCommentIndex(group))), 1) << group << " is animated";
    }
}

TEST(WeatherParticleTest, RespawnStaysInsideTheRangeAndFallsBackToThePlayWidth)
{
    NewGlobals();
    struct Case {
        int32_t width;
        XRect play;
        int32_t limit; // x lies in [0, limit), or is 0 when the limit is 0
    } const cases[] = {
        {100, XRect(0, 0, 1024, 768), 100}, {1, XRect(0, 0, 1024, 768), 1},
        {0, XRect(0, 0, 640, 480), 640},    {-7, XRect(0, 0, 640, 480), 640},
        {0, XRect(0, 0, 0, 0), 0},          {-1, XRect(10, 10, 10, 10), 0},
    };
    for (const Case& c : cases) {
        // A width of zero or less makes the drop use the play rectangle's width: -7 with a 640
        // wide play area gives x from 0 to 639. An empty rectangle leaves no range at all, and x
        // must then be 0.
        Get_ShlGlobals()->mShlRect = c.play;
        Sprite_RainDrop drop(c.width, 50);
        for (int i = 0; i < 200; ++i) {
            drop.Respawn();
            const XPoint at = drop.GetPosition();
            EXPECT_EQ(at.y, 0);
            if (c.limit == 0)
                EXPECT_EQ(at.x, 0) << c.width;
            else
                EXPECT_TRUE(at.x >= 0 && at.x < c.limit) << c.width << " " << at.x;
        }
    }
    DeleteGlobals();
}

TEST(WeatherParticleTest, AFallEndsTenPixelsBelowTheRangeAndOnlyARepeatingParticleGoesOn)
{
    NewGlobals();
    for (const bool repeating : {false, true}) {
        Sprite_RainDrop drop(30, 40);
        drop.Respawn();
        drop.SetActive(true);
        drop.SetRepeating(repeating);
        int frames = 0, lowest = 0;
        // Respawn leaves y at 0, so the frames == 0 test is what lets the loop begin. Twelve
        // updates reach 48, still within 50; the thirteenth would reach 52, so the particle
        // returns to 0 and the loop ends with 48 as the lowest point seen.
        while (drop.GetPosition().y != 0 || frames == 0) {
            drop.RunUpdate();
            lowest = std::max(lowest, drop.GetPosition().y);
            ASSERT_LT(++frames, 100);
        }
        EXPECT_EQ(frames, 13); // 4 pixels a frame to 40 + 10
        EXPECT_EQ(lowest, 48);
        EXPECT_EQ(drop.GetActive(), repeating);
    }
    DeleteGlobals();
}

TEST(WeatherControllerTest, TheNextChangeMinuteWrapsAtTheHour)
{
    NewGlobals();
    platform::VirtualClock clock(0, 1'800'000'000);
    platform::ClockSource* previous = platform::SetClockSource(&clock);
    const platform::LocalTimeValue now = platform::LocalTime();
    const int64_t hourStart = now.seconds - now.local.tm_min * 60 - now.local.tm_sec;
    struct Case {
        int minute, draw, expected;
    } const cases[] = {{50, 25, 15}, {59, 28, 27}, {10, 0, 10}, {31, 28, 59}, {32, 28, 0}};
    // The expected minute is (minute + draw) % 60, with draws from 0 to 28: 31 + 28 stays at 59,
    // while 32 + 28 is 60 and becomes 0. A seed giving the wanted draw is searched for, and both
    // clock and seed are set before the controller is built, since its constructor picks the
    // minute.
    for (const Case& c : cases) {
        clock.Set(0, hourStart + c.minute * 60);
        uint32_t seed = 1;
        while (FirstDraw(seed) % 29 != c.draw) ++seed;
        platform::GlobalRandom().Seed(seed);
        WeatherController weather;
        EXPECT_EQ(weather.GetNextChange(), c.expected) << c.minute << " + " << c.draw;
    }
    platform::SetClockSource(previous);
    DeleteGlobals();
}

TEST_F(WeatherTest, ASpellLastsItsWholeLengthAcrossTheHour)
{
    // Paused makers build no particles: only the timing is under test.
    for (uint32_t seed = 1; seed < 2000; ++seed) {
        platform::GlobalRandom().Seed(seed);
        SetMinute(45);
        WeatherController weather;
        weather.Start(true, true, true);
        // One try means one draw; seeds whose draw fails are passed over.
        if (!TickUntilSpell(weather, *this, 1)) continue;
        const int start = weather.GetNextChange();
        const int length = weather.GetSpellLength();
        // Keeps spells whose last minute lies beyond the hour. A start of 50 with a length of 12
        // would run to 62, minute 2 of the next hour: active from 50 to 62 inclusive, and over at
        // 63.
        if (start + length < 61) continue;
        for (int m = start; m <= start + length; ++m) {
            SetMinute(m);
            weather.Tick();
            ASSERT_TRUE(weather.GetActive()) << "minute " << m << " of a spell " << start << "+" << length;
        }
        SetMinute(start + length + 1);
        weather.Tick();
        EXPECT_FALSE(weather.GetActive());
        EXPECT_EQ(weather.GetChoice(), WeatherController::eNone);
        return;
    }
    FAIL() << "no spell crossed the hour";
}

TEST_F(WeatherTest, NoSpellStartsWhileTheOptionIsOffOrNothingIsAllowed)
{
    Get_ShlGlobals()->mWeatherEnabled = false;
    SetMinute(0);
    WeatherController off;
    off.Start(true, true, true);
    // Two hundred change minutes at a 25 % chance would almost surely start a spell, so staying
    // inactive shows that the option blocks it and not bad luck.
    EXPECT_FALSE(TickUntilSpell(off, *this));

    Get_ShlGlobals()->mWeatherEnabled = true;
    WeatherController none;
    none.Start(false, false, true);
    EXPECT_FALSE(TickUntilSpell(none, *this));
    EXPECT_FALSE(none.IsTimeToChange());
}

TEST_F(WeatherTest, EachChangeMinuteDrawsOnceSoAFailedDrawWaitsForAnotherMinute)
{
    int started = 0, minutes = 0;
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        platform::GlobalRandom().Seed(seed);
        SetMinute(0);
        WeatherController weather;
        weather.Start(true, false, true);
        SetMinute(weather.GetNextChange());
        for (int frame = 0; frame < 1200; ++frame) weather.Tick(); // a minute of frames
        started += weather.GetActive();
        ++minutes;
    }
    // One draw of 25 % per change minute, not one per frame.
    EXPECT_GT(started, minutes / 10);
    // With 200 seeds about 50 starts are expected, and the bounds accept 21 to 99. A draw on every
    // one of the 1200 ticks would start a spell for practically every seed and break the upper
    // bound.
    EXPECT_LT(started, minutes / 2);
}

TEST_F(WeatherTest, RainFallsInTheSceneAndTurningTheOptionOffStopsItAtOnce)
{
    SetMinute(0);
    WeatherArea& area = EnterWeatherArea(true, false);
    WeatherController* weather = area.GetWeather();
    ASSERT_NE(weather, nullptr);
    ASSERT_EQ(weather->GetSnowMaker(), nullptr);
    Sprite_RainMaker* maker = weather->GetRainMaker();
    ASSERT_NE(maker, nullptr);
    ASSERT_EQ(maker->GetParticles().GetCount(), Sprite_RainMaker::kParticles);
    for (const auto& drop : maker->GetParticles()) {
        EXPECT_EQ(drop->GetInHost(), static_cast<Host*>(&area));
        EXPECT_FALSE(drop->GetActive());
        EXPECT_EQ(drop->GetClassID(), 209);
    }

    ASSERT_TRUE(TickUntilSpell(*weather, *this));
    EXPECT_TRUE(weather->GetRaining());
    // The clock stands still at the starting minute, so the spell cannot run out however many
    // frames are updated.
    for (int frame = 0; frame < 60; ++frame) area.RunUpdate();
    int falling = 0;
    for (const auto& drop : maker->GetParticles()) falling += drop->GetActive();
    EXPECT_GT(falling, 20);

    Get_ShlGlobals()->mWeatherEnabled = false;
    area.RunUpdate();
    EXPECT_FALSE(weather->GetRaining());
    // Ending the spell does not remove drops in mid-air. They lose their repeat flag, finish the
    // current fall and then become inactive, which the 200 further frames allow for.
    for (const auto& drop : maker->GetParticles()) EXPECT_FALSE(drop->GetRepeating());
    for (int frame = 0; frame < 200; ++frame) area.RunUpdate();
    for (const auto& drop : maker->GetParticles()) EXPECT_FALSE(drop->GetActive());

    MakeArea("Elsewhere", true);
    EXPECT_EQ(area.GetWeather(), nullptr);
    int left = 0;
    for (VrelSprite* sprite : g_Oberon.GetAllSprites()) left += sprite && sprite->GetClassID() == 209;
    EXPECT_EQ(left, 0);
}

TEST_F(WeatherTest, SnowflakesTakeTheSnowGroups)
{
    SetMinute(0);
    WeatherArea& area = EnterWeatherArea(false, true);
    WeatherController* weather = area.GetWeather();
    ASSERT_NE(weather, nullptr);
    ASSERT_TRUE(TickUntilSpell(*weather, *this));
    EXPECT_TRUE(weather->GetSnowing());
    for (int frame = 0; frame < 400; ++frame) area.RunUpdate();
    const auto& flakes = weather->GetSnowMaker()->GetParticles();
    ASSERT_EQ(flakes.GetCount(), Sprite_SnowMaker::kParticles);
    std::set<std::string> groups;
    for (const auto& flake : flakes)
        if (flake->GetActive()) groups.insert(flake->GetFilmstrip()->GetGroupEntered());
    EXPECT_GE(groups.size(), 3u);
    for (const std::string& g : groups)
        EXPECT_NE(std::find_if(std::begin(Sprite_SnowMaker::kGroups), std::end(Sprite_SnowMaker::kGroups),
                               [&](const char* k) { return g == k; }),
                  std::end(Sprite_SnowMaker::kGroups))
            << g;
}

TEST_F(WeatherTest, SnowIsPressedOnlyWhileTheSceneHoldsFewerThanThirtySnowballs)
{
    TestArea& area = MakeArea("Garden", true);
    CShlGlobals& g = *Get_ShlGlobals();
    for (const int snowballs : {29, 30}) {
        Sprite_Snow& snow = MakeSprite<Sprite_Snow>("Snow");
        snow.InitSnow(GetNewSessionID(100));
        g_Oberon.MoveVrelToHere(snow, -1);
        std::vector<VrelSprite*> balls;
        for (int i = 0; i < snowballs; ++i) {
            VrelSprite& ball = MakeSprite("Snowglomz");
            ball.SetAdjValue(eAdjToyz, Sprite_Snow::kSnowballToyz);
            g_Oberon.MoveVrelToHost(ball, area, -1);
            balls.push_back(&ball);
        }
        // Cleared in each round, so the later check sees what this click did and not what the
        // round before left behind.
        VrelSprite::s_UserStop = nullptr;
        g.mLeftButtonHistory[0] = true;
        g.mLeftButtonHistory[1] = false;
        g.mCursorHistory[0] = g.mCursorHistory[1] = XPoint(500, 600);
        snow.RunClicks();
        EXPECT_EQ(snow.GetPressed(), snowballs < 30) << snowballs;
        EXPECT_EQ(VrelSprite::s_UserStop.get() == &snow, snowballs < 30);
        // The balls stay in the area until the fixture is torn down. Changing their toy value
        // takes them out of the count, so the second round meets 30 snowballs and not 59.
        for (VrelSprite* ball : balls) ball->SetAdjValue(eAdjToyz, -1);
    }
}

TEST_F(WeatherTest, APressScoopsOnlyWhenTheHandMovesMoreThanTwentyPixelsInAFrame)
{
    MakeArea("Garden", true);
    CShlGlobals& g = *Get_ShlGlobals();
    Sprite_Snow& snow = MakeSprite<Sprite_Snow>("Snow");
    snow.InitSnow(GetNewSessionID(100));
    g_Oberon.MoveVrelToHere(snow, -1);
    EXPECT_EQ(snow.GetDepth(), -60000);
    EXPECT_EQ(snow.GetDrawRect(), XRect(0, 300, 1024, 768));

    g.mLeftButtonHistory[0] = true;
    g.mLeftButtonHistory[1] = false;
    g.mCursorHistory[0] = g.mCursorHistory[1] = XPoint(400, 500);
    snow.RunClicks();
    ASSERT_TRUE(snow.GetPressed());
    VrelSprite::s_UserStop = nullptr;

    // Held down: moves of 20 pixels or less keep the press; 12 + 16 = 20 exactly.
    g.mLeftButtonHistory[1] = true;
    // Index 0 is the current frame and index 1 the one before, so the old position is shifted down
    // before the new one is written. The move is measured between these two, not from where the
    // press began.
    g.mCursorHistory[1] = g.mCursorHistory[0];
    g.mCursorHistory[0] = XPoint(412, 516);
    snow.RunClicks();
    EXPECT_TRUE(snow.GetPressed());
    // A quick pull scoops; with no snowball module to build from, the hand stays empty.
    g.mCursorHistory[1] = g.mCursorHistory[0];
    // From 412 to 433 is 21 pixels across and none down, just over the limit.
    g.mCursorHistory[0] = XPoint(433, 516);
    snow.RunClicks();
    EXPECT_FALSE(snow.GetPressed());
    EXPECT_EQ(VrelSprite::s_UserGrab.get(), nullptr);

    // Letting go ends a press too.
    g.mLeftButtonHistory[0] = true;
    g.mLeftButtonHistory[1] = false;
    g.mCursorHistory[1] = g.mCursorHistory[0];
    snow.RunClicks();
    ASSERT_TRUE(snow.GetPressed());
    VrelSprite::s_UserStop = nullptr;
    // Up now and down before is a release. The cursor has not moved since the press, so the end of
    // the press cannot come from a scoop.
    g.mLeftButtonHistory[0] = false;
    g.mLeftButtonHistory[1] = true;
    snow.RunClicks();
    EXPECT_FALSE(snow.GetPressed());
}

} // namespace
