/*
 * Drives doors made from the build's own content through opening, shutting, locking, taking the
 * pointer, holding a pet and drawing. MakeDoor stands a door in the scene; a test then steps it
 * directly with RunAlways and RunUpdate, or through Frame with a pointer position and button
 * state, and reads back its state, frames and recorded sounds. The wish to lock is one global
 * setting, so changing it affects all the doors in the scene.
 */
#include "Kovi/toys/Sprite_Door.h"

#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/draw/XPalette.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/world/HandWorld.h"
#include "Platform/PathResolver.h"
#include "Support/AudioBackendChoice.h"
#include "Support/GoldenPicture.h"
#include "Support/PalettePng.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A door whose sounds are recorded instead of played.
class RecordingDoor : public Sprite_Door {
public:
    // The volume check runs on every sound, so any test that makes a door play one also checks
    // that it is played at 100. Nothing is started, so the handle returned is a default one.
    DxSHandle PlaySoundIndex(int index, bool, int volume, int, int) const override
    {
        sounds.push_back(index);
        EXPECT_EQ(volume, 100);
        return DxSHandle();
    }
    // Mutable because PlaySoundIndex is const. The list keeps growing until a test clears it, so
    // the counts below are totals since the last clear.
    mutable std::vector<int> sounds;
};

// Our doors from the build's content, standing in the current scene.
class DoorTest : public worldtest::HandWorldTest {
protected:
    void SetUp() override
    {
        platform::PathResolver& r = platform::ThePathResolver();
        m_content = r.ContentRoot();
        m_user = r.UserRoot();
        // The roots change before the base SetUp, so anything the world loads there already comes
        // from the build.
        r.SetRoots(KOVI_BUILD_ROOT, m_temp / "user");
        HandWorldTest::SetUp();
    }
    void TearDown() override
    {
        // The world is taken down first, while the build's roots still apply. The resolver is
        // shared, so without the restore later tests would keep these roots.
        HandWorldTest::TearDown();
        platform::ThePathResolver().SetRoots(m_content, m_user);
    }

    // Shifts the door's own rectangle so that its top left lands on `at` with its size unchanged:
    // with a left of 30 and an `at.x` of 100 it moves 70 to the right. The door then goes into the
    // scene's area.
    RecordingDoor& MakeDoor(const char* name, XPoint at, int16_t id = 700)
    {
        auto& door = MakeSprite<RecordingDoor>(name, id);
        door.InitDoor(id, name);
        XRect r = door.GetDrawRect();
        r.Offset(at.x - r.left, at.y - r.top);
        door.SetDrawRect(r);
        g_Oberon.MoveVrelToHost(door, *m_area, -1);
        return door;
    }
    // Updates until the door's swing has played and it stands still, at most `most`.
    static int UpdatesUntilShut(Sprite_Door& door, int most = 40)
    {
        // A door that never shuts gives exactly `most`, so callers read a smaller result as shut
        // in time and an equal one as still open.
        int n = 0;
        while (door.GetOpen() != eDoorClosed && n < most) {
            door.RunAlways();
            door.RunUpdate();
            ++n;
        }
        return n;
    }
    // Counts the sounds from `first` to `last`, both ends included. Ranges are used because one
    // event may play any of several indices.
    static int Count(const std::vector<int>& sounds, int first, int last)
    {
        int n = 0;
        for (int s : sounds) n += s >= first && s <= last;
        return n;
    }

    // Our sounds play into memory: no sound device, no warning box.
    AudioBackendChoice m_audio;
    testfiles::TempFolder m_temp;
    fs::path m_content, m_user;
};

TEST_F(DoorTest, OurDoorsHaveEveryGroupAndALockOnTheDoor)
{
    for (const char* name : {"Case", "Adpt"}) {
        SCOPED_TRACE(name);
        RecordingDoor& door = MakeDoor(name, XPoint(100, 100));
        EXPECT_EQ(door.GetClassID(), 204);
        ASSERT_NE(door.GetFilmstrip(), nullptr);
        for (const char* group : {"DoorA", "OpenForwA", "OpenA", "OpenBackA", "BackA", "ShutForwA", "ShutBackA", "LockA"})
            EXPECT_GE(door.GetFilmstrip()->GetCommentIndex(group), 0) << group;
        // The lock's frames start at LockA in the door's own strip, and the first and last lock
        // frame bound its travel.
        EXPECT_EQ(door.GetFirstLockFrame(), door.GetFilmstrip()->GetCommentIndex("LockA"));
        EXPECT_GT(door.GetLastLockFrame(), door.GetFirstLockFrame());
        door.FixRects(true);
        XRect on;
        // The overlap equals the lock's rectangle only when the whole lock lies within the door.
        // The check for an empty rectangle is needed too, since an empty lock could pass the
        // comparison without proving anything.
        on.Intersect(door.GetLockRect(), door.GetDrawRect());
        EXPECT_FALSE(door.GetLockRect().IsEmpty());
        EXPECT_EQ(on, door.GetLockRect()) << "the lock is on the door";
    }
}

TEST_F(DoorTest, AnOpenedDoorShutsByItselfOnceItsSwingHasPlayedUnlessHeldOpen)
{
    RecordingDoor& door = MakeDoor("Case", XPoint(100, 100));
    struct Row {
        EDoorOpen open;
        const char* standing;
    };
    for (const Row& row : {Row{eDoorOpenOut, "OpenA"}, Row{eDoorOpenIn, "BackA"}}) {
        SCOPED_TRACE(row.standing);
        // Each row counts its own sounds from zero, though both rows use the same door.
        door.sounds.clear();
        EXPECT_EQ(door.SetOpen(row.open, false), row.open);
        // Counted before any update has run, so SetOpen itself must play the swing sound.
        EXPECT_EQ(Count(door.sounds, 8, 15), 1) << "a swing sound";
        const int updates = UpdatesUntilShut(door);
        EXPECT_GT(updates, 1) << "open while its swing plays";
        EXPECT_LT(updates, 40);
        EXPECT_EQ(Count(door.sounds, 8, 15), 2) << "and one as it shuts";
        // GetOpen may say closed while the shutting frames still play, so ten more steps run
        // before the resting frame is checked.
        for (int i = 0; i < 10; ++i) door.RunAlways(), door.RunUpdate();
        EXPECT_EQ(door.GetFilmstrip()->GetCurrentFrame(), door.GetFilmstrip()->GetCommentIndex("DoorA"));
    }
    // Held open: it stands open until the hold is let go.
    door.SetOpen(eDoorOpenOut, true);
    // A result equal to the limit means the loop ran out with the door still open. The limit is
    // above the 40 that an unheld door stays under.
    EXPECT_EQ(UpdatesUntilShut(door, 60), 60);
    EXPECT_EQ(door.GetOpen(), eDoorOpenOut);
    // The answer is the state the door is still in, not the one asked for. Only the hold ends
    // here, and the door shuts by itself in the updates that follow.
    EXPECT_EQ(door.SetOpen(eDoorClosed, true), eDoorOpenOut) << "0 only lets go";
    EXPECT_LT(UpdatesUntilShut(door), 40);
}

TEST_F(DoorTest, AnOpenDoorUnderAHeldDownPointerStaysOpenUntilThePointerLeavesOrLetsGo)
{
    RecordingDoor& door = MakeDoor("Case", XPoint(100, 100));
    const XPoint on = door.GetDrawRect().GetCenter(), off(900, 50);
    // The pointer starts away from the door, so it is not already over it when the door opens.
    Frame(off);
    door.SetOpen(eDoorOpenIn, false);
    // SetOpen was called without a hold, so only the pressed pointer keeps the door open through
    // these thirty frames.
    for (int i = 0; i < 30; ++i) Frame(on, true);
    EXPECT_EQ(door.GetOpen(), eDoorOpenIn) << "held down over it";
    // The button stays down and only the position changes, so leaving the door is enough to shut
    // it, within one frame.
    Frame(off, true);
    EXPECT_EQ(door.GetOpen(), eDoorClosed) << "the pointer left";

    door.SetOpen(eDoorOpenIn, false);
    for (int i = 0; i < 30; ++i) Frame(on, true);
    EXPECT_EQ(door.GetOpen(), eDoorOpenIn);
    // The other half of the rule: the pointer stays put and only the button changes.
    Frame(on, false);
    EXPECT_EQ(door.GetOpen(), eDoorClosed) << "the button let go";
}

TEST_F(DoorTest, TheLockFollowsTheSettingOneFramePerUpdateAndSoundsOnceAtEachEnd)
{
    RecordingDoor& door = MakeDoor("Case", XPoint(100, 100));
    // The number of moves between the two ends, not the number of frames. With a first frame of 10
    // and a last of 14 there are 4 moves, and the updates must show 11, 12, 13 and 14.
    const int steps = door.GetLastLockFrame() - door.GetFirstLockFrame();
    Get_ShlGlobals()->mWantDoorLocked = true;
    std::vector<int> frames;
    // The three extra updates show that the lock stops on its last frame and does not sound again
    // while it rests there.
    for (int i = 0; i < steps + 3; ++i) {
        door.RunUpdate();
        frames.push_back(door.GetLockFrame());
    }
    EXPECT_TRUE(door.GetLatched());
    for (int i = 0; i < steps; ++i) EXPECT_EQ(frames[size_t(i)], door.GetFirstLockFrame() + i + 1);
    EXPECT_EQ(frames.back(), door.GetLastLockFrame());
    EXPECT_EQ(Count(door.sounds, 20, 22), 1);
    EXPECT_EQ(Count(door.sounds, 23, 25), 0);
    Get_ShlGlobals()->mWantDoorLocked = false;
    for (int i = 0; i < steps + 3; ++i) door.RunUpdate();
    EXPECT_EQ(door.GetLockFrame(), door.GetFirstLockFrame());
    EXPECT_EQ(Count(door.sounds, 23, 25), 1);
    // The list was not cleared after locking, so a count still at one shows that unlocking played
    // no locking sound.
    EXPECT_EQ(Count(door.sounds, 20, 22), 1);
}

TEST_F(DoorTest, OneClickOnTheLockLocksEveryDoorAndALockedDoorDoesNotOpenOnAClick)
{
    RecordingDoor& first = MakeDoor("Case", XPoint(100, 100), 701);
    RecordingDoor& second = MakeDoor("Adpt", XPoint(300, 100), 702);
    first.FixRects(true);
    const XPoint lock = first.GetLockRect().GetCenter();
    // A whole click takes three frames: the pointer arrives, presses and lets go.
    Frame(lock);
    Frame(lock, true);
    Frame(lock);
    EXPECT_TRUE(Get_ShlGlobals()->mWantDoorLocked);
    EXPECT_TRUE(first.GetLatched());
    EXPECT_TRUE(second.GetLatched()) << "every door follows the setting";
    EXPECT_EQ(first.GetOpen(), eDoorClosed) << "a click on the lock opens nothing";

    XPoint body = second.GetDrawRect().GetCenter();
    // A point 4 above the bottom edge, clear of the lock, so the click is one on the door itself.
    // The last step proves the choice, as the same point opens the door once it is unlocked.
    body.y = second.GetDrawRect().bottom - 4;
    Frame(body, true);
    Frame(body);
    EXPECT_EQ(second.GetOpen(), eDoorClosed) << "locked";

    second.FixRects(true);
    // The lock is clicked on the other door this time, and the first door unlocks as well, since
    // both follow one setting.
    Frame(second.GetLockRect().GetCenter(), true);
    Frame(second.GetLockRect().GetCenter());
    EXPECT_FALSE(first.GetLatched());
    Frame(body, true);
    EXPECT_EQ(second.GetOpen(), eDoorOpenIn) << "unlocked, a click swings it back";
}

// The case's door is no direct sprite of the scene, so only its control link makes it the sprite under the pointer,
// which keeps the case's buttons beneath it from taking the press.
TEST_F(DoorTest, ADoorWithASpriteInItsControlTakesThePointerFromWhatLiesUnderIt)
{
    auto& holder = Put<VrelSprite>(XRect(50, 50, 400, 300), "Holder");
    holder.InitHost(eOpenAll, false, 4);
    RecordingDoor& door = MakeDoor("Case", XPoint(100, 100), 703);
    // Moves the door out of the scene's area into the holder, so it is no longer a direct sprite
    // of the scene.
    g_Oberon.MoveVrelToHost(door, holder, -1);
    auto& pet = MakeSprite<VrelSprite>("Pet", 704, XRect(0, 0, 10, 10));
    CShlGlobals* g = Get_ShlGlobals();
    const XPoint inside = door.GetDrawRect().GetCenter();
    // The door takes the pointer only when it has a control sprite and the pointer is inside it.
    // The first row lacks the sprite and the last has the pointer outside.
    struct Row {
        bool control;
        XPoint at;
        bool takes;
    };
    for (const Row& row : {Row{false, inside, false}, Row{true, inside, true}, Row{true, XPoint(10, 10), false}}) {
        SCOPED_TRACE(testing::Message() << row.control << " " << row.at.x);
        door.SetControlSprite(row.control ? &pet : nullptr, EShiftMode(-1), eStackModePlain, -1, -1);
        // This is static, so it is cleared before each row; otherwise a row could read the answer
        // of the one before.
        VrelSprite::s_UserStop = nullptr;
        // The position is written straight into the cursor history because only this door's
        // RunClicks is run, not a whole frame.
        g->mCursorHistory[0] = row.at;
        door.RunClicks();
        EXPECT_EQ(VrelSprite::s_UserStop.get() == &door, row.takes);
    }
    door.SetControlSprite(nullptr, EShiftMode(-1), eStackModePlain, -1, -1);
    VrelSprite::s_UserStop = nullptr;
}

TEST_F(DoorTest, AnInactiveDoorTakesNoPetAndComesBackShut)
{
    RecordingDoor& door = MakeDoor("Case", XPoint(100, 100));
    auto& pet = Put<VrelSprite>(XRect(0, 0, 10, 10), "Pet");
    door.SetOpen(eDoorOpenIn, true);
    // The door was opened with a hold, so its coming back shut shows that a hold does not outlast
    // being made inactive.
    door.SetActive(false);
    EXPECT_FALSE(door.MoveVrelInside(pet, nullptr));
    door.SetActive(true);
    EXPECT_EQ(door.GetOpen(), eDoorClosed);
    // No update has run since SetActive, so the shut picture must be in place at once.
    EXPECT_EQ(door.GetFilmstrip()->GetCurrentFrame(), door.GetFilmstrip()->GetCommentIndex("DoorA"));
    EXPECT_TRUE(door.MoveVrelInside(pet, nullptr));
    EXPECT_EQ(pet.GetInHost(), static_cast<Host*>(&door));
}

// Both doors standing open forwards and open back, shut, and shut and locked.
TEST_F(DoorTest, OurDoorsOpenAndLockedMatchTheirGoldenPicture)
{
    XRGBQuad savedPalette[256];
    // The palette is static and shared with other drawing code, so it is saved here and put back
    // at the end.
    std::memcpy(savedPalette, XAbstractDraw::theirIdealBitmap.colors, sizeof savedPalette);
    const std::vector<uint8_t> paletteFile = testfiles::ReadFile(fs::path(KOVI_BUILD_ROOT) / "Art" / "palette.bmp");
    ReadPaletteBmp(paletteFile.data(), paletteFile.size(), XAbstractDraw::theirIdealBitmap.colors);
    constexpr int kCell = 56;
    XDrawPort port;
    // The sheet is 224 by 136: four cells of 56 across, and two rows of 56 with 12 added to each.
    const XRect all(0, 0, kCell * 4, kCell * 2 + 24);
    port.XInitPort(&all, 24, false, true, false);
    port.XFillRect(all, 36);
    const char* names[2] = {"Case", "Adpt"};
    for (int row = 0; row < 2; ++row) {
        RecordingDoor& door = MakeDoor(names[row], XPoint(0, 0), int16_t(710 + row));
        for (int column = 0; column < 4; ++column) {
            // Written for every column, so the lock set for the last column of one row is cleared
            // again at the first column of the next.
            Get_ShlGlobals()->mWantDoorLocked = column == 3;
            // Columns 2 and 3 do not call SetOpen, so their shut pictures rely on SetDone to end
            // the hold left by column 1.
            door.SetDone();
            if (column < 2) door.SetOpen(column == 0 ? eDoorOpenOut : eDoorOpenIn, true);
            for (int i = 0; i < 12; ++i) door.RunAlways(), door.RunUpdate();
            // Only this copy is moved to the cell; the door stays where it is. Row 1, column 2 is
            // drawn with its left at 2 * 56 + 6 = 118 and its top at 68 + 4 = 72.
            XRect where = door.GetDrawRect();
            where.Offset(column * kCell + 6 - where.left, row * (kCell + 12) + 4 - where.top);
            XRect clip = all;
            door.Draw(&clip, &where, &port, eStackDrawPlain);
        }
    }
    palettepng::ExpectGolden(std::string(KOVI_TEST_FIXTURES) + "/Kovi/golden/door_states.png",
                             palettepng::Capture(port));
    // Put back last, so both the drawing and the capture ran with the build's palette.
    std::memcpy(XAbstractDraw::theirIdealBitmap.colors, savedPalette, sizeof savedPalette);
}

} // namespace
