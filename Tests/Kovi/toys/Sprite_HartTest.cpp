/*
 * Takes the heart through its round: it waits in the crib, Start puts it in the scene with a
 * caption, a countdown runs while its button does nothing, and then a click or Return sends it
 * home. The fixture builds that world from the build's content and supplies key presses through a
 * headless window system. The shortening of names works on two plain strings, so it is tested
 * without a world.
 */
#include "Kovi/toys/Sprite_Hart.h"

#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/draw/XPalette.h"
#include "Kovi/world/HandWorld.h"
#include "Platform/HeadlessWindows.h"
#include "Platform/PathResolver.h"
#include "Support/AudioBackendChoice.h"
#include "Support/GoldenPicture.h"
#include "Support/PalettePng.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// Our heart from the build's content, in a world with a crib and a hand.
class HeartTest : public worldtest::HandWorldTest {
protected:
    void SetUp() override
    {
        platform::PathResolver& r = platform::ThePathResolver();
        m_content = r.ContentRoot();
        m_user = r.UserRoot();
        r.SetRoots(KOVI_BUILD_ROOT, m_temp / "user");
        HandWorldTest::SetUp();
        // The crib is made before the heart, which is expected to be in it as soon as InitHart has
        // run.
        m_crib = &MakeArea("Crib");
        m_heart = &MakeSprite<Sprite_Hart>("Heart", 600);
        m_heart->InitHart(600);
    }
    void TearDown() override
    {
        HandWorldTest::TearDown();
        platform::ThePathResolver().SetRoots(m_content, m_user);
    }

    // Worked out afresh on each call, so it stays right if the heart moves or changes size between
    // frames.
    XPoint ButtonMiddle() const { return m_heart->GetButtonRect().GetCenter(); }
    // Being held by the scene's area is what counts as shown; a heart at home is held by the crib
    // instead.
    bool Shown() const { return m_heart->GetInHost() == static_cast<Host*>(m_area); }

    // Our sounds play into memory: no sound device, no warning box.
    AudioBackendChoice m_audio;
    testfiles::TempFolder m_temp;
    fs::path m_content, m_user;
    // A pressed key stays down until ReleaseKey, so each press in a test is paired with a release.
    platform::HeadlessWindowSystem m_windows;
    worldtest::TestArea* m_crib = nullptr;
    Sprite_Hart* m_heart = nullptr;
};

TEST(HeartNames, TwoNamesTooLongTogetherAreCutLongerFirst)
{
    struct Row {
        const char* first;
        const char* second;
        const char* shownFirst;
        const char* shownSecond;
    };
    // Up to 24 letters together are kept. Above that the longer name is cut to 12 letters, and the
    // dots are not counted. In the last row 23 and 2 make 25, so only the first name is cut,
    // though the second is very short.
    const Row rows[] = {
        {"Abcdefghijklm", "Nopqrstuvwxy", "Abcdefghijkl...", "Nopqrstuvwxy"},  // 13 and 12
        {"Nopqrstuvwxy", "Abcdefghijklm", "Nopqrstuvwxy", "Abcdefghijkl..."},  // 12 and 13
        {"Abcdefghijkl", "Nopqrstuvwxy", "Abcdefghijkl", "Nopqrstuvwxy"},      // 24 in all: kept
        {"Abcdefghijklm", "Nopqrstuvwxyz", "Abcdefghijkl...", "Nopqrstuvwxy..."}, // equal: both
        {"Abcdefghijklmnopqrstuvw", "Bo", "Abcdefghijkl...", "Bo"},
    };
    for (const Row& row : rows) {
        // CutNames changes its arguments in place, so it works on copies of the row's names.
        std::string first = row.first, second = row.second;
        Sprite_Hart::CutNames(first, second);
        EXPECT_EQ(first, row.shownFirst);
        EXPECT_EQ(second, row.shownSecond);
    }
}

TEST_F(HeartTest, TheButtonIsInertWhileTheHeartCountsDownThenReturnOrAClickOnItSendsTheHeartHome)
{
    ASSERT_NE(m_heart->GetFilmstrip(), nullptr);
    EXPECT_EQ(m_heart->GetClassID(), 206);
    EXPECT_EQ(m_heart->GetInHost(), static_cast<Host*>(m_crib)) << "kept in the crib until shown";
    m_heart->Start(XPoint(400, 300), "Hazel", "Bramble", "kitten");
    ASSERT_TRUE(Shown());
    EXPECT_EQ(m_heart->GetCaption(), "Hazel and Bramble");
    ASSERT_FALSE(m_heart->GetButtonRect().IsEmpty());
    XRect within;
    within.Intersect(m_heart->GetButtonRect(), m_heart->GetDrawRect());
    EXPECT_EQ(within, m_heart->GetButtonRect()) << "the button is part of the heart's picture";

    // Clicks on the button and Return while it counts down do nothing.
    m_windows.PressKey(platform::kKeyReturn);
    // The button is down on even frames and up on odd ones, which makes repeated full clicks while
    // Return is also held. One frame of the countdown is left over.
    for (int frame = 0; frame < Sprite_Hart::kCountdown - 1; ++frame) Frame(ButtonMiddle(), frame % 2 == 0);
    m_windows.ReleaseKey(platform::kKeyReturn);
    // The last frame of the countdown runs with key and button both up, so nothing is pressed when
    // the button comes to life.
    Frame(ButtonMiddle());
    EXPECT_TRUE(Shown());
    EXPECT_EQ(m_heart->GetCountdown(), 0);
    int swells = 0;
    // Only sounds that belong to the hand's sprite are counted; those of other sprites are passed
    // over.
    for (const auto& [sprite, entry] : m_foley) swells += sprite == m_cursor;
    EXPECT_EQ(swells, 1) << "the hand's one sound as the heart swells";

    // Pressed on the button and let go off it: nothing.
    Frame(ButtonMiddle(), true);
    EXPECT_EQ(m_heart->GetButtonState(), 1);
    // Same x as the button but 5 below the heart's top, so the pointer leaves the button while
    // staying within the heart's rectangle.
    Frame(XPoint(ButtonMiddle().x, m_heart->GetDrawRect().top + 5), true);
    Frame(XPoint(ButtonMiddle().x, m_heart->GetDrawRect().top + 5), false);
    EXPECT_EQ(m_heart->GetButtonState(), 0);
    EXPECT_TRUE(Shown());

    // Pressed and let go on it: home to the crib.
    Frame(ButtonMiddle(), true);
    Frame(ButtonMiddle(), false);
    EXPECT_EQ(m_heart->GetInHost(), static_cast<Host*>(m_crib));

    // The heart can be started again after it has gone home.
    m_heart->Start(XPoint(400, 300), "Hazel", "Bramble", "kitten");
    // The pointer stays far from the heart, so it must remain shown when the countdown ends and
    // only Return can send it home.
    for (int frame = 0; frame < Sprite_Hart::kCountdown; ++frame) Frame(XPoint(10, 10));
    EXPECT_TRUE(Shown());
    m_windows.PressKey(platform::kKeyReturn);
    Frame(XPoint(10, 10));
    m_windows.ReleaseKey(platform::kKeyReturn);
    EXPECT_EQ(m_heart->GetInHost(), static_cast<Host*>(m_crib)) << "Return sends it home";
}

// Two hearts at the end of their swell: a caption that fits in the large size and one that needs the smaller.
TEST_F(HeartTest, TheCaptionTakesTheLargeSizeWhenItFitsAndMatchesItsGoldenPicture)
{
    XRGBQuad savedPalette[256];
    // The palette is static, so the old colors are kept and put back after the capture.
    std::memcpy(savedPalette, XAbstractDraw::theirIdealBitmap.colors, sizeof savedPalette);
    const std::vector<uint8_t> paletteFile = testfiles::ReadFile(fs::path(KOVI_BUILD_ROOT) / "Art" / "palette.bmp");
    ReadPaletteBmp(paletteFile.data(), paletteFile.size(), XAbstractDraw::theirIdealBitmap.colors);
    EXPECT_EQ(m_heart->GetCaptionSize("Al and Bo"), 3);
    EXPECT_EQ(m_heart->GetCaptionSize("Hazel and Bramble"), 3);
    // Both names here are already cut: 15 characters each with their dots, and 5 for the " and "
    // between, make 35, which needs the smaller size.
    EXPECT_EQ(m_heart->GetCaptionSize("Abcdefghijkl... and Nopqrstuvwxy..."), 2);

    const int width = m_heart->GetDrawRect().Width(), height = m_heart->GetDrawRect().Height();
    XDrawPort port;
    const XRect all(0, 0, width * 2, height);
    port.XInitPort(&all, 24, false, true, false);
    port.XFillRect(all, 36);
    const char* names[2][3] = {{"Al", "Bo", "puppy"}, {"Abcdefghijklm", "Nopqrstuvwxy", "kitten"}};
    for (int i = 0; i < 2; ++i) {
        // One heart serves for both pictures. It is started again centred in the next half of the
        // sheet: with a width of 100 the centres would be at 50 and 150.
        m_heart->Start(XPoint(width / 2 + i * width, height / 2), names[i][0], names[i][1], names[i][2]);
        // A full countdown brings the heart to the end of its swell, so its rectangle is read only
        // afterwards.
        for (int frame = 0; frame < Sprite_Hart::kCountdown; ++frame) Frame(XPoint(1000, 10));
        XRect where = m_heart->GetDrawRect(), clip = all;
        m_heart->Draw(&clip, &where, &port, EStackDraw(0));
    }
    palettepng::ExpectGolden(std::string(KOVI_TEST_FIXTURES) + "/Kovi/golden/heart_caption.png",
                             palettepng::Capture(port));
    std::memcpy(XAbstractDraw::theirIdealBitmap.colors, savedPalette, sizeof savedPalette);
}

} // namespace
