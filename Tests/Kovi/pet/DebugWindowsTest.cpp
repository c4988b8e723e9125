// The developer companions of a pet: its drama variables, the goal lists of its debug manager, and the watch and
// slider windows on a headless screen with a settings store of the test's own.
#include "../behaviour/GoalTestSupport.h"

#include "Engine/files/CDataFile.h"
#include "Engine/ui/XDialog.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/SBehaviorRegistry.h"
#include "Kovi/behaviour/engine/XBrain.h"
#include "Kovi/dialogs/DeveloperDialogs.h"
#include "Kovi/pet/CharacterDebugManager.h"
#include "Kovi/pet/KoviInternals.h"
#include "Kovi/pet/SliderWindow.h"
#include "Kovi/pet/WatchWindow.h"
#include "Platform/Beep.h"
#include "Platform/HeadlessWindows.h"
#include "Platform/SettingsStore.h"
#include "Support/EditionResources.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace behaviourtest {
namespace {

// Gives each test its own temporary settings store, headless window system and beep counter. The
// store and the beep recorder are installed in process-wide state, so TearDown has to take them
// out again before the members they refer to are destroyed.
class DebugWindowsTest : public GoalTest {
protected:
    void SetUp() override
    {
        GoalTest::SetUp();
        store = std::make_unique<platform::SettingsStore>(temp.Path() / "settings");
        CDataFile::SetStore(store.get());
        platform::SetBeepRecorder([this] { ++beeps; });
        // A fatal failure here makes gtest skip the test body. The slider and watch layouts come
        // from the edition's resource module, so without it no window in these tests could open.
        ASSERT_TRUE(GiveBuiltEditionModule());
    }
    void TearDown() override
    {
        // The recorder captures `this` and CDataFile holds a bare pointer to `store`, so both are
        // detached while the fixture still exists. The base class goes last, in reverse of SetUp.
        platform::SetBeepRecorder({});
        CDataFile::SetStore(nullptr);
        GoalTest::TearDown();
    }

    // Returns a reference into the pet's own biorhythms, so a SetVal through it changes the pet
    // that the sliders read.
    XBrain& Drive(GoalPet& pet, int i) { return (*pet.GetBiorhythms())[i]; }
    // Writes a window placement straight into the settings, as four 32-bit sides (16 bytes) in the
    // order left, top, right, bottom. A test can so stage a saved position without opening and
    // closing a window first.
    static void SaveRect(const char* key, int l, int t, int r, int b)
    {
        const int32_t sides[4] = {l, t, r, b};
        g_DataFile.SetInstData(key, sides, sizeof sides, CDataFile::kTypeBinary);
    }
    // Uses EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
    // A layout without an origin yields (-1, -1).
    XPoint LayoutOrigin(int id)
    {
        XDialogTemplate layout;
        EXPECT_TRUE(GetDeveloperDialogTemplate(id, layout));
        return layout.origin.value_or(XPoint(-1, -1));
    }

    // Declared before `store`, so it is destroyed after it: the settings folder outlives the store
    // that works in it.
    testfiles::TempFolder temp;
    std::unique_ptr<platform::SettingsStore> store;
    platform::HeadlessWindowSystem windows;
    int beeps = 0;
};

TEST_F(DebugWindowsTest, EveryPetStartsWithItsThreeDramaVariables)
{
    GoalPet pet;
    pet.InitDramaManager();
    const auto& tokens = pet.GetDramaManager();
    ASSERT_EQ(tokens.GetCount(), 3);
    // Each row is mID, mValue, mFirst, mSecond. Rows are matched by index, so the order in which
    // the variables are created is checked as well as their numbers.
    const int expected[3][4] = {{0, 30, 1, 4}, {1, 240, 5, 8}, {2, 60, 0, 1}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tokens[i].mID, expected[i][0]);
        EXPECT_EQ(tokens[i].mValue, expected[i][1]);
        EXPECT_EQ(tokens[i].mFirst, expected[i][2]);
        EXPECT_EQ(tokens[i].mSecond, expected[i][3]);
        EXPECT_EQ(tokens[i].mList.GetCount(), 0);
    }
}

// A goal an add-on registers under its own owner tag.
class OwnedGoal : public Goal {
public:
    OwnedGoal(int16_t classID, uint32_t owner, const char* name)
    {
        mClassID = classID;
        mOwnerTag = owner;
        mName = name;
    }
    // Copies the whole OwnedGoal, so the clone keeps its class id, owner tag and name. The caller
    // gets a new object to own.
    Goal* Clone() const override { return new OwnedGoal(*this); }
};

TEST_F(DebugWindowsTest, TheDebugManagerListsAllGoalsOrTheOwnersAndTheBuiltInOnes)
{
    // Taken before the two registrations, so the expectations hold for however many goals are
    // built in. The added goals then raise the full count to builtIn + 2.
    const int builtIn = SBehaviorRegistry::GetGoalCount();
    const uint32_t mine = 0x4D494E45, theirs = 0x54484952;
    SBehaviorRegistry::RegisterGoal(OwnedGoal(30001, theirs, "theirs"), nullptr);
    SBehaviorRegistry::RegisterGoal(OwnedGoal(30002, mine, "mine"), nullptr);

    GoalPet pet;
    CharacterDebugManager manager;
    manager.InitCharacterDebugManager(&pet);
    tlvector<const char*> all, own;
    EXPECT_EQ(manager.GetAllGoalStrings(all), builtIn + 2);
    ASSERT_EQ(all.GetCount(), builtIn + 2);
    for (int i = 0; i < builtIn + 2; ++i) EXPECT_STREQ(all[i], SBehaviorRegistry::GetGoalStringName(i));

    // With the built-in tag the pet sees the built-in goals only; with its own, its own as well.
    EXPECT_EQ(manager.GetMyGoalStrings(own), builtIn);
    // Only the first owner tag changes. The built-in goals stay listed and the goal tagged `mine`
    // joins them behind the last built-in one, at index builtIn. The goal tagged `theirs` stays
    // out, which is why the count is builtIn + 1 and not builtIn + 2.
    pet.GetInternals().ownerTags[0] = mine;
    own.SetSize(0);
    EXPECT_EQ(manager.GetMyGoalStrings(own), builtIn + 1);
    EXPECT_STREQ(own[builtIn], "mine");

    pet.Goals().AddGoal(MakeGoal(eGoalIdle, 90));
    pet.Goals().AddGoal(MakeGoal(eGoalSleep, 70));
    // Deletes by slot. The idle goal was added first and sits in slot 0; once it is gone the sleep
    // goal moves up from slot 1, and the emptied slot reads as kind -1.
    manager.DeleteGoal(0);
    EXPECT_EQ(pet.Goals().GetGoal(0).kind, eGoalSleep);
    EXPECT_EQ(pet.Goals().GetGoal(1).kind, -1);
}

TEST_F(DebugWindowsTest, SlidersMoveByLineAndPageTakeTheThumbAndRefuseToLeaveTheRange)
{
    struct Case {
        int from;
        XScrollCode code;
        int thumb;
        int to;
        bool beep;
    };
    // A page moves by 10 and a line by 1, within 0 to 100. A step that would leave the range is
    // refused with a beep, not cut to the limit: 95 plus a page would be 105, so the drive stays
    // at 95. Landing exactly on the limit is allowed, as in 99 to 100. A thumb drag takes the
    // given position as it is, and one that changes nothing (20 to 20) does not beep.
    const Case cases[] = {
        {50, XScrollCode::kPageRight, 0, 60, false}, {95, XScrollCode::kPageRight, 0, 95, true},
        {50, XScrollCode::kPageLeft, 0, 40, false},  {5, XScrollCode::kPageLeft, 0, 5, true},
        {99, XScrollCode::kLineRight, 0, 100, false}, {100, XScrollCode::kLineRight, 0, 100, true},
        {1, XScrollCode::kLineLeft, 0, 0, false},    {0, XScrollCode::kLineLeft, 0, 0, true},
        {20, XScrollCode::kThumbTrack, 73, 73, false}, {20, XScrollCode::kThumbTrack, 20, 20, false},
    };
    GoalPet pet;
    SliderWindow sliders;
    sliders.InitSliderWindow(kSliderDialogTemplate, &pet, "Biorhythm Sliders");
    XDialog* box = sliders.GetDialog();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Title(), "Biorhythm Sliders");
    const int drive = eBioFleas, bar = kSliderBarBase + drive, field = kSliderFieldBase + drive;
    EXPECT_EQ(box->ScrollPos(bar), 50);
    EXPECT_EQ(box->ItemText(field), "-1") << "nothing is shown before the first frame";
    for (const Case& c : cases) {
        Drive(pet, drive).SetVal(c.from);
        // Brings field and bar in line with the value set behind the window's back; the two
        // asserts below confirm the starting point before the scroll.
        sliders.UpdateSliders();
        ASSERT_EQ(box->ItemText(field), std::to_string(c.from));
        ASSERT_EQ(box->ScrollPos(bar), c.from);
        beeps = 0;
        // A refused scroll still counts as handled, so the result is true in every row. The field
        // shows the new value at once.
        EXPECT_TRUE(box->Scroll(bar, c.code, c.thumb));
        EXPECT_EQ(Drive(pet, drive).GetVal(), c.to) << c.from << " " << int(c.code);
        EXPECT_EQ(box->ItemText(field), std::to_string(c.to)) << c.from << " " << int(c.code);
        EXPECT_EQ(beeps, c.beep ? 1 : 0) << c.from << " " << int(c.code);
        // The bar follows on the next frame.
        sliders.UpdateSliders();
        EXPECT_EQ(box->ScrollPos(bar), c.to);
    }
    const int other = Drive(pet, eBioAge).GetVal();
    box->Scroll(kSliderBarBase + eBioFullness, XScrollCode::kThumbTrack, 12);
    EXPECT_EQ(Drive(pet, eBioFullness).GetVal(), 12);
    EXPECT_EQ(Drive(pet, eBioAge).GetVal(), other) << "each bar sets only its own drive";
}

TEST_F(DebugWindowsTest, ASliderWindowOpensWhereItWasLeftAndNeverInTheScreenSaver)
{
    GoalPet pet;
    const XPoint origin = LayoutOrigin(kSliderDialogTemplate);
    {
        // The inner scope closes both windows, and closing is what saves a placement. Locals are
        // destroyed in reverse order, so `second` writes first and `first` overwrites it with the
        // position given below.
        SliderWindow first;
        first.InitSliderWindow(kSliderDialogTemplate, &pet, nullptr);
        ASSERT_NE(first.GetDialog(), nullptr);
        EXPECT_EQ(first.GetDialog()->ScreenRect().left, origin.x) << "nothing saved: where the layout puts it";
        EXPECT_EQ(first.GetDialog()->ScreenRect().top, origin.y);
        EXPECT_EQ(SliderWindow::GetOpenCount(), 1);
        SliderWindow second;
        second.InitSliderWindow(kSliderDialogTemplate, &pet, nullptr);
        EXPECT_EQ(second.GetIndex(), 1);
        EXPECT_EQ(SliderWindow::GetOpenCount(), 2);
        first.GetDialog()->MoveTo({300, 120});
        first.GetDialog()->Show(true);
    }
    EXPECT_EQ(SliderWindow::GetOpenCount(), 0);
    const XRect saved = LoadDeveloperWindowRect("Slider Window 111 Location");
    EXPECT_EQ(saved.left, 300) << "the one closed last wrote last";
    EXPECT_EQ(saved.top, 120);
    EXPECT_TRUE(LoadDeveloperWindowMinimised("Slider Window 111 Minimized"));

    SliderWindow again;
    again.InitSliderWindow(kSliderDialogTemplate, &pet, nullptr);
    ASSERT_NE(again.GetDialog(), nullptr);
    EXPECT_EQ(again.GetDialog()->ScreenRect().left, 300);
    EXPECT_TRUE(again.GetDialog()->IsMinimised());

    // With the flag set no dialog is made, and UpdateSliders has to cope with having none.
    Get_ShlGlobals()->mScreenSaverRunning = true;
    SliderWindow saver;
    saver.InitSliderWindow(kSliderDialogTemplate, &pet, nullptr);
    saver.UpdateSliders();
    EXPECT_EQ(saver.GetDialog(), nullptr);
    SliderWindow unknown;
    // Cleared before the next window opens, so that its missing dialog is due to the layout id 999
    // alone.
    Get_ShlGlobals()->mScreenSaverRunning = false;
    unknown.InitSliderWindow(999, &pet, nullptr);
    EXPECT_EQ(unknown.GetDialog(), nullptr) << "a layout the edition does not have opens nothing";
    // Counts just `again`: the windows that got no dialog are not counted as open.
    EXPECT_EQ(SliderWindow::GetOpenCount(), 1);
    // The handle is kept aside because clearing the list loses it, and the test still has to free
    // the module at the end.
    HINSTANCE edition = Get_ShlGlobals()->mResourceModules[0];
    Get_ShlGlobals()->mResourceModules.Clear();
    SliderWindow noEdition;
    noEdition.InitSliderWindow(kSliderDialogTemplate, &pet, nullptr);
    EXPECT_EQ(noEdition.GetDialog(), nullptr);
    LoadedModule::Free(edition);
}

TEST_F(DebugWindowsTest, AWatchWindowShowsLinesZeroToTenAndKeepsItsPlaceAndHeight)
{
    const XPoint origin = LayoutOrigin(kWatchDialogTemplate);
    int width = 0, height = 0;
    {
        WatchWindow goals, emotions;
        // The first argument is the number that appears in the settings keys. A top of -1 means
        // none is given, so the saved placement or, as here, the layout decides.
        goals.InitWatchWindow(7, -1);
        ASSERT_NE(goals.GetDialog(), nullptr);
        const XRect first = goals.GetRect();
        EXPECT_EQ(XPoint(first.left, first.top), origin);
        width = first.Width();
        height = first.Height();
        // The second opens right below the first, as the pet opens its emotions below its goals.
        emotions.InitWatchWindow(7, first.bottom);
        EXPECT_EQ(emotions.GetRect(), XRect(first.left, first.bottom, first.right, first.bottom + height));

        // Lines run from 0 to 10. Indices outside that are ignored: 11 and -1 neither add a line
        // nor change the count of 11.
        goals.SetLine(10, "%s has %d goals", "Rex", 3);
        goals.SetLine(11, "not shown");
        goals.SetLine(-1, "not shown");
        EXPECT_EQ(goals.GetDialog()->ItemText(kWatchLineBase + 10), "Rex has 3 goals");
        EXPECT_FALSE(goals.GetDialog()->HasItem(kWatchLineBase + 11));
        EXPECT_EQ(goals.GetLineCount(), 11);
        // A formatted line is cut at 4095 characters, so 905 of these 5000 are dropped.
        const std::string longLine(5000, 'x');
        goals.SetLine(0, "%s", longLine.c_str());
        EXPECT_EQ(goals.GetLine(0).size(), 4095u);
        emotions.GetDialog()->MoveTo({40, 500});
    }
    // Both use the pet's keys; the one destroyed last (the first declared) left the placement.
    EXPECT_EQ(LoadDeveloperWindowRect("Watch Window 7 Location"),
              XRect(origin.x, origin.y, origin.x + width, origin.y + height));
    EXPECT_FALSE(LoadDeveloperWindowMinimised("Watch Window 7 Minimized"));

    // A saved placement with a given top keeps its saved height.
    SaveRect("Watch Window 9 Location", 100, 50, 420, 150);
    WatchWindow moved;
    moved.InitWatchWindow(9, 300);
    EXPECT_EQ(moved.GetRect().left, 100);
    EXPECT_EQ(moved.GetRect().top, 300);
    // `moved` is still open at 300, yet this window finds the saved top of 50: opening at a given
    // top does not rewrite the stored placement.
    WatchWindow kept;
    kept.InitWatchWindow(9, -1);
    EXPECT_EQ(kept.GetRect().top, 50);
}

TEST_F(DebugWindowsTest, AWatchWindowKeepsItsLinesWithoutAScreen)
{
    WatchWindow lines;
    // The text is kept in the window object itself, so it can be set and read back with no dialog.
    // Lines never set read as empty.
    lines.SetLine(2, "%d", 42);
    EXPECT_EQ(lines.GetDialog(), nullptr);
    EXPECT_EQ(lines.GetLine(2), "42");
    EXPECT_EQ(lines.GetLine(1), "");
    // Lines set before the window opens show in it.
    lines.InitWatchWindow(3, -1);
    ASSERT_NE(lines.GetDialog(), nullptr);
    EXPECT_EQ(lines.GetDialog()->ItemText(kWatchLineBase + 2), "42");
}

} // namespace
} // namespace behaviourtest
