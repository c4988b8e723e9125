/*
 * Checks how the shell, screen-saver and dialog settings objects load, save and describe
 * themselves, and how the shell finds packs, modules, menus and translation kits, fills its
 * start-up gauge and records the pets left out. Most tests share one fixture, which builds a
 * temporary content folder, settings store and clock and points process-wide hooks at them. Tests
 * usually store values or change packs first, then make the globals, then load, because loading is
 * what reads them. A second run is imitated by deleting and remaking the globals over the same
 * store. Version text and translation parsing are tested on the shell class alone.
 */
#include "Engine/core/XApex.h"
#include "Engine/files/CDataFile.h"
#include "Engine/files/InitGaugeHost.h"
#include "Engine/files/Kovifopen.h"
#include "Engine/files/XMemory.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/sound/MMouseDevice.h"
#include "Engine/ui/XMenu.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/shell/KoviApp.h"
#include "Kovi/shell/KoviMenus.h"
#include "Kovi/world/Oberon.h"
#include "Platform/Clock.h"
#include "Platform/PathResolver.h"
#include "Platform/Random.h"
#include "Platform/SettingsStore.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "Support/TestBreed.h"

namespace fs = std::filesystem;

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SettingDescription and not move into the unnamed one below. With it, a failed comparison of two
// settings lists shows names and values.
void PrintTo(const SettingDescription& d, std::ostream* os) { *os << d.name << " = " << d.value; }

namespace {

// The order matters to the tests that index this array: entry 0 is the pack the program can't
// start without, entries 1 and 2 are the two species packs, of which one is enough. The program
// asks for these files by a ".dll" name, and its errors report that name.
constexpr const char* kRez[3] = {"Kovi 5 Rez.pack", "Ruvo 5 Rez.pack", "Mauk 5 Rez.pack"};
// Same edition order as kRez. Sound packs are optional, so removing one shortens the module list
// and raises no error.
constexpr const char* kSnd[3] = {"Kovi 5 Snd.pack", "Ruvo 5 Snd.pack", "Mauk 5 Snd.pack"};
// Noon is chosen so that twelve hours back is exactly midnight of the same day, which the
// local-day test relies on. The value also fits the 32-bit integer in which launch times are
// stored.
constexpr int64_t kNow = 1705752000; // 2024-01-20 12:00:00 UTC

// A content root with the build's edition packs and intro module, a user root, and a settings store of its own.
class GlobalsTest : public ::testing::Test {
protected:
    // Runs before any globals exist. Roots, store, keys folder and clock must be in place first,
    // since the settings objects go through them as soon as they are made or loaded.
    void SetUp() override
    {
        // The path resolver is shared by the whole test program, so its roots are kept here and
        // put back in TearDown. Otherwise later tests would look in a deleted folder.
        m_savedContent = platform::ThePathResolver().ContentRoot();
        m_savedUser = platform::ThePathResolver().UserRoot();
        m_content = m_temp / "content";
        m_user = m_temp / "user";
        fs::create_directories(m_content / "Resource");
        platform::ThePathResolver().SetRoots(m_content, m_user);
        m_store = std::make_unique<platform::SettingsStore>(m_temp / "settings");
        CDataFile::SetStore(m_store.get());
        CDataFile::SetKeysFolder(m_user / "Resource" / "Keys");
        platform::SetClockSource(&m_clock);
        for (const char* pack : kRez) CopyFromBuild(pack);
        for (const char* pack : kSnd) CopyFromBuild(pack);
        CopyFromBuild("Intro Retail.so");
    }
    // Undoes SetUp while the fixture's members are still alive. The globals go first, while the
    // store, clock and roots they work with are still set. The hooks are then cleared so that none
    // keeps pointing at a member about to be destroyed.
    void TearDown() override
    {
        DeleteGlobals();
        // Gauge hosts are local variables of a test body, so the registered pointer must not
        // outlast the test.
        SetInitGaugeHost(nullptr);
        platform::SetClockSource(nullptr);
        CDataFile::SetStore(nullptr);
        CDataFile::SetKeysFolder({});
        platform::ThePathResolver().SetRoots(m_savedContent, m_savedUser);
        XApex::ClearError();
    }

    // Overwriting lets a test call this again to restore a pack that it removed or replaced with
    // MakePack.
    void CopyFromBuild(const char* name)
    {
        fs::copy_file(fs::path(KOVI_BUILD_ROOT) / "Resource" / name, m_content / "Resource" / name,
                      fs::copy_options::overwrite_existing);
    }
    // Removing a file that isn't there is no error for fs::remove, so loops may call this whatever
    // the previous case left behind.
    void Remove(const char* name) { fs::remove(m_content / "Resource" / name); }

    // Packs a folder holding the given files (name, bytes) with our content tool.
    void MakePack(const char* packName, const std::vector<std::pair<std::string, std::string>>& files)
    {
        // The source folder is emptied first, so a second pack of the same name holds just the
        // files given this time. An empty list makes an empty pack.
        fs::path folder = m_temp / "packsrc" / packName;
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (const auto& [name, bytes] : files) testfiles::WriteFile(folder / name, bytes);
        // A fatal assertion in a helper leaves the helper alone. The calling test carries on after
        // a failed pack, so look for this failure first when later checks fail too.
        ASSERT_EQ(testfiles::RunProgram({KOVI_CONTENT_TOOL, "pack", folder.string(),
                                         (m_content / "Resource" / packName).string()}),
                  0);
    }

    // Makes a fresh set of globals without loading any settings. A test that already has a set
    // calls DeleteGlobals first, and references from the earlier set are dead from then on.
    CShlGlobals& Shl()
    {
        NewGlobals();
        return *Get_ShlGlobals();
    }

    // Makes new settings objects that read what the last ones saved.
    void Restart()
    {
        // The store is left untouched, so whatever the new objects know after LoadGlobals must
        // have been written to it. References taken before this call no longer point at live
        // objects.
        DeleteGlobals();
        NewGlobals();
    }

    // Gives the raw bytes, for checks on the stored format. The query's status is dropped, so an
    // absent value looks like a fresh SettingValue; use IsStored to tell the two apart.
    platform::SettingValue Stored(const char* name)
    {
        platform::SettingValue v;
        m_store->QueryValue(g_DataFile.GetFullKey(), name, v);
        return v;
    }
    // Asks the store directly, because the g_DataFile getters answer a missing value with the
    // caller's default and so can't show that nothing was written.
    bool IsStored(const char* name)
    {
        platform::SettingValue v;
        return m_store->QueryValue(g_DataFile.GetFullKey(), name, v) == platform::SettingsStatus::kOk;
    }

    // Takes the list by value so the caller's copy keeps its entry. Used to compare two runs apart
    // from a setting that is bound to differ between them.
    static std::vector<SettingDescription> Without(std::vector<SettingDescription> all, const char* name)
    {
        std::erase_if(all, [&](const SettingDescription& d) { return d.name == name; });
        return all;
    }

    // Declared first and therefore destroyed last, so the folder outlives the store that keeps its
    // file inside it.
    testfiles::TempFolder m_temp;
    fs::path m_content, m_user, m_savedContent, m_savedUser;
    std::unique_ptr<platform::SettingsStore> m_store;
    platform::VirtualClock m_clock{0, kNow};
};

// Fixes the default, the name and the position of each described setting. The lists are compared
// as wholes, so adding, renaming or moving a setting means changing the table here too.
TEST_F(GlobalsTest, NothingStoredGivesEveryDefault)
{
    CShlGlobals& shl = Shl();
    shl.LoadGlobals();
    Get_SSvGlobals()->LoadGlobals();
    Get_DlgGlobals()->LoadGlobals();

    // Text values are described inside double quotes, while numbers and true or false stand bare.
    const std::string root = "\"" + m_content.string() + "\"";
    // The program name is the running test binary, read from /proc, which ties this test to Linux.
    // "Time Last Launched" is 0 although loading writes the present time to the store: the object
    // keeps the earlier launch it read. "Num Inits" is 578, the gauge's default total for mode 2.
    const std::vector<SettingDescription> shell = {
        {"Kovi Root Path", root},
        {"Kovi Full Program Name", "\"" + fs::read_symlink("/proc/self/exe").string() + "\""},
        {"Playpen Wallpaper", "\"Logo\""},
        {"First Time Run", "true"},
        {"Number Conceptions", "0"},
        {"Time First Launched", std::to_string(kNow)},
        {"Number Times Run", "0"},
        {"Auto Save Photos", "false"},
        {"Photo Has Background", "false"},
        {"Camera Movie Mode", "false"},
        {"Max Number Movies", "300"},
        {"Play Sound Effects", "true"},
        {"Play Area Sounds", "true"},
        {"Only Sound in Front", "false"},
        {"Cover Mouse Hole", "false"},
        {"No Hosts in Scene", "false"},
        {"Want Banner Help", "true"},
        {"Want Door Locked", "false"},
        {"Start in Fullscreen", "false"},
        {"Keep Off Bottom", "true"},
        {"Last User Name Entered", "\"unknown\""},
        {"Pets in Playpen", "0 0 0 0 0 0 0 0"},
        {"Run Mode", "2"},
        {"Last Run Mode", "-1"},
        {"Time Last Launched", "0"},
        {"Num Inits", "578"},
        {"Debug To Mono", "true"},
        {"Keypress Debug Stuff", "false"},
        {"Fast Render", "false"},
        {"Very Fast Render", "false"},
        {"VRec Test Data", "false"},
        {"Profile Info", "false"},
        {"Debug Screen Saver", "false"},
        {"Test Exceptions", "false"},
        {"Hyper Mode", "false"},
        {"Show Slider Brain", "false"},
        {"Show Goals", "false"},
        {"Show Emotions", "false"},
        {"Show Palette Ramp", "false"},
        {"Longevity", "false"},
        {"No Pets in SSV", "false"},
        {"No XCursor", "false"},
        {"Search Files First", "false"},
        {"Search Resources First", "false"},
        {"Search Default", "true"},
        {"Cprintf Channels", "-1"},
    };
    // The adopted count is computed from the list of adopted pets, which is empty here, and is not
    // just a default.
    const std::vector<SettingDescription> screenSaver = {
        {"SSV Mode", "0"},           {"SSV Slide Delay", "20"}, {"SSV Play Sound", "true"},
        {"SSV Showcase Msg", "true"}, {"SSV Num Adopted", "0"},
    };
    // Rectangles are described as left, top, right, bottom. The family tree window alone has a
    // default that isn't empty.
    const std::vector<SettingDescription> dialogs = {
        {"Family Tree Position", "100, 100, 600, 600"},
        {"Photo Dialog Position", "0, 0, 0, 0"},
        {"Make Starter Position", "0, 0, 0, 0"},
        {"Max Auto Save Photos", "256"},
        {"Confirm Web Launch", "true"},
        {"Warn Used Nametag", "true"},
        {"Warn About Monitor", "true"},
        {"Warn About Sound Init", "true"},
        {"Warn About No ACM", "true"},
        {"Warn About Bad ACM", "true"},
        {"Warn About 8Bit Sound", "true"},
        {"Warn About Making Pet", "true"},
        {"Warn About Performance", "true"},
        {"Warn About Workspace", "true"},
        {"Warn About No Breed", "true"},
        {"Warn About No Family Model", "true"},
    };
    EXPECT_EQ(shl.DescribeSettings(), shell);
    EXPECT_EQ(Get_SSvGlobals()->DescribeSettings(), screenSaver);
    EXPECT_EQ(Get_DlgGlobals()->DescribeSettings(), dialogs);

    EXPECT_TRUE(shl.mActive);
    EXPECT_EQ(shl.mShlMode, eShlNormal);
    EXPECT_EQ(shl.mInterval, 20) << "a first run lets a pet come out soon";
    EXPECT_FALSE(shl.mFilesFirst);
    // This is the text MakeVersionString gives for 0x44000004, the first case of the version test
    // below.
    EXPECT_STREQ(shl.mVersionText, "4.00.00g4");
    // The program's own backslashes are appended to the host's root path as they are, so the
    // result mixes both kinds of separator.
    EXPECT_EQ(std::string(Get_DlgGlobals()->mPhotoFolder), m_content.string() + "\\KoviPix\\");
}

// Loading also writes: after a single LoadGlobals, with no save, the root, the run mode and the
// launch time are in the store.
TEST_F(GlobalsTest, LoadWritesRootRunModeAndLaunchTimeButNoSystemRegistration)
{
    Shl().LoadGlobals();
    // Integers are stored as four bytes, lowest first, so mode 2 is 02 00 00 00.
    EXPECT_EQ(Stored("Run Mode").bytes, (std::vector<uint8_t>{2, 0, 0, 0}));
    EXPECT_EQ(g_DataFile.GetInstTLInt("Time Last Launched", 0), int32_t(kNow));
    char root[260] = {};
    ASSERT_TRUE(g_DataFile.GetInstCString("Kovi Root Path", root, sizeof root));
    EXPECT_EQ(root, m_content.string());
    // Only the program's own key is written.
    std::vector<uint8_t> bytes = testfiles::ReadFile(m_temp / "settings");
    // The store's file is searched as raw bytes, so the key name would be noticed wherever in the
    // file it was written.
    std::string file(bytes.begin(), bytes.end());
    EXPECT_EQ(file.find("App Paths"), std::string::npos) << file;
}

// The plain settings are moved away from their defaults, so one that is missing from the save or
// the load comes back as its default and breaks the comparison.
TEST_F(GlobalsTest, ShellSettingsSurviveSaveAndLoad)
{
    CShlGlobals& shl = Shl();
    shl.LoadGlobals();
    std::strcpy(shl.mPlaypenWallpaper, "Garden");
    std::strcpy(shl.mLastUserName, "Ada Quill");
    shl.mNumberConceptions = 3;
    shl.mNumberTimesRun = 41;
    shl.mAutoSavePhotos = shl.mPhotoHasBackground = shl.mCameraMovieMode = true;
    shl.mMaxNumberMovies = 12;
    shl.mPlaySoundEffects = shl.mPlayAreaSounds = false;
    shl.mOnlySoundInFront = shl.mCoverMouseHole = shl.mNoHostsInScene = true;
    shl.mWantBannerHelp = shl.mKeepOffBottom = false;
    shl.mWantDoorLocked = shl.mStartInFullscreen = true;
    // Without this flag SaveGlobals writes little more than the run counters, as the next test
    // shows, and the values set above would be lost.
    shl.mStartupComplete = true;
    shl.SaveGlobals();
    // Saving changes the object as well: it ends the first run and copies the run mode to the last
    // run mode. The description must therefore be taken after the save, or it would not match what
    // the next run reads.
    EXPECT_FALSE(shl.mFirstTimeRun);
    EXPECT_EQ(shl.mLastRunMode, shl.mRunMode);
    std::vector<SettingDescription> saved = shl.DescribeSettings();

    Restart();
    CShlGlobals& again = *Get_ShlGlobals();
    again.LoadGlobals();
    // The launch time read back is the one the first load wrote.
    EXPECT_EQ(again.mLastLaunch, int32_t(kNow));
    // The launch time is left out because the first object read 0 from an empty store, while the
    // second reads the kNow that the first load wrote.
    EXPECT_EQ(Without(again.DescribeSettings(), "Time Last Launched"), Without(saved, "Time Last Launched"));
    EXPECT_NE(again.mInterval, 20) << "only a first run shortens the wait";
}

// Covers a start that stops half way. Run counters must still be kept, but settings that may not
// be fully set up must not replace stored ones.
TEST_F(GlobalsTest, BeforeStartUpCompletesOnlyTheCountersAreSaved)
{
    CShlGlobals& shl = Shl();
    shl.LoadGlobals();
    std::strcpy(shl.mPlaypenWallpaper, "Garden");
    shl.mNumberTimesRun = 5;
    shl.SaveGlobals();
    // The default passed is true, so a false answer proves that the value was written and not
    // merely missing.
    EXPECT_FALSE(g_DataFile.GetInstTLBool("First Time Run", true));
    EXPECT_EQ(g_DataFile.GetInstTLInt("Number Times Run", 0), 5);
    EXPECT_TRUE(IsStored("Time First Launched"));
    for (const char* name : {"Playpen Wallpaper", "Last Run Mode", "Pets in Playpen", "Want Banner Help"})
        EXPECT_FALSE(IsStored(name)) << name;
}

// A debug switch is set by editing the store by hand. Loading honours it, and saving must not
// write one that changed during the run.
TEST_F(GlobalsTest, DebugSwitchesAreReadButNeverSaved)
{
    g_DataFile.SetInstTLBool("Hyper Mode", true);
    g_DataFile.SetInstTLBool("Debug To Mono", false);
    g_DataFile.SetInstTLInt("Cprintf Channels", 5);
    CShlGlobals& shl = Shl();
    // Set before the load to show that loading clears it.
    shl.mDebugSpare = true;
    shl.LoadGlobals();
    EXPECT_TRUE(shl.mHyperMode);
    EXPECT_FALSE(shl.mDebugToMono);
    EXPECT_EQ(shl.mCprintfChannels, 5);
    EXPECT_FALSE(shl.mDebugSpare);

    shl.mShowGoals = true;
    // With start-up complete the full save runs, so the missing "Show Goals" comes from the rule
    // and not from the shortened save.
    shl.mStartupComplete = true;
    shl.SaveGlobals();
    EXPECT_FALSE(IsStored("Show Goals"));
}

// The comparison is of calendar days, not of elapsed hours: twelve hours ago is still today, and
// one second more is yesterday. The case a year back shows that the year counts as well as the day
// within it.
TEST_F(GlobalsTest, FirstLaunchTodayComparesTheLocalDay)
{
    const char* oldTz = std::getenv("TZ");
    // Copied because the text getenv points at may change once setenv runs.
    std::string savedTz = oldTz ? oldTz : "";
    // Local days depend on the time zone, and the cases are worked out for UTC. The call to tzset
    // makes the C library take up the new zone.
    setenv("TZ", "UTC", 1);
    tzset();
    struct Case {
        int64_t lastLaunch;
        bool firstToday;
    };
    const Case cases[] = {
        {kNow - 3600, false},           // this morning
        {kNow - 12 * 3600, false},      // at midnight
        {kNow - 12 * 3600 - 1, true},   // just before midnight
        {kNow - 24 * 3600, true},       // yesterday
        {kNow - 365 * 24 * 3600, true}, // the same day of the year, a year ago
        {0, true},                      // never launched
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastLaunch);
        // Stored anew for each case, since every LoadGlobals replaces it with the present time.
        g_DataFile.SetInstTLInt("Time Last Launched", int32_t(c.lastLaunch));
        DeleteGlobals();
        CShlGlobals& shl = Shl();
        shl.LoadGlobals();
        EXPECT_EQ(shl.mFirstLaunchToday, c.firstToday);
    }
    // A variable that was unset must be unset again, because an empty TZ is not the same as none.
    if (oldTz)
        setenv("TZ", savedTz.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST_F(GlobalsTest, DialogSettingsSurviveSaveAndLoad)
{
    NewGlobals();
    CDlgGlobals& dlg = *Get_DlgGlobals();
    dlg.LoadGlobals();
    // A negative and a seven-digit coordinate show that sign and size survive being stored.
    dlg.mFamilyTreePosition = XRect(-5, 7, 305, 2000000);
    dlg.mPhotoDialogPosition = XRect(1, 2, 3, 4);
    dlg.mMakeStarterPosition = XRect(10, 20, 30, 40);
    dlg.mMaxAutoSavePhotos = 17;
    dlg.mConfirmWebLaunch = dlg.mWarnAboutMonitor = dlg.mWarnAboutWorkspace = false;
    dlg.mWarnAboutNoFamilyModel = false;
    dlg.mAdoptedFolderWarningPending = true;
    dlg.SaveGlobals();
    std::vector<SettingDescription> saved = dlg.DescribeSettings();

    Restart();
    CDlgGlobals& again = *Get_DlgGlobals();
    again.LoadGlobals();
    EXPECT_EQ(again.DescribeSettings(), saved);
    EXPECT_EQ(again.mFamilyTreePosition, XRect(-5, 7, 305, 2000000));
    EXPECT_FALSE(again.mAdoptedFolderWarningPending) << "pending warnings are not saved";
}

// Two members are backed by one stored value. Loading fills both from it, and on saving the second
// one decides, so changing just the first has no lasting effect.
TEST_F(GlobalsTest, TheTwoNoBreedSwitchesShareOneValue)
{
    g_DataFile.SetInstTLBool("Warn About No Breed", false);
    NewGlobals();
    CDlgGlobals& dlg = *Get_DlgGlobals();
    dlg.LoadGlobals();
    EXPECT_FALSE(dlg.mWarnAboutNoBreed);
    EXPECT_FALSE(dlg.mWarnAboutNoBreed2);

    struct Case {
        bool first, second;
    };
    for (Case c : {Case{false, true}, Case{true, false}}) {
        dlg.mWarnAboutNoBreed = c.first;
        dlg.mWarnAboutNoBreed2 = c.second;
        dlg.SaveGlobals();
        // The default given is the opposite of the expected answer, so a value that was never
        // written fails the check.
        EXPECT_EQ(g_DataFile.GetInstTLBool("Warn About No Breed", !c.second), c.second) << "the second is kept";
    }
}

// The adopted count is derived at load and written back, so the stored 99 must not survive. A
// record counts when it isn't dependent and both presence words are 0.
TEST_F(GlobalsTest, ScreenSaverCountsAdoptedPetsAtHomeThatAreNotYoung)
{
    g_DataFile.SetInstTLInt("SSV Mode", 2);
    g_DataFile.SetInstTLInt("SSV Slide Delay", 5);
    g_DataFile.SetInstTLBool("SSV Play Sound", false);
    g_DataFile.SetInstTLBool("SSV Showcase Msg", false);
    g_DataFile.SetInstTLInt("SSV Num Adopted", 99);

    // The records are owned here, while the adopted list refers to them. They must stay alive
    // until that list is freed at the end of the test.
    std::vector<std::unique_ptr<KoviInfo>> records;
    auto add = [&](bool dependent, int32_t word0, int32_t word1) {
        records.push_back(std::make_unique<KoviInfo>());
        records.back()->isDependent = dependent;
        records.back()->presenceWords[0] = word0;
        records.back()->presenceWords[1] = word1;
        KoviInfo::s_AdoptedPetKoviInfo.Append(records.back().get());
    };
    // Of these five, the second is dependent and the third and fourth each have a nonzero presence
    // word, which leaves the first and the fifth: a count of 2.
    add(false, 0, 0);
    add(true, 0, 0);
    add(false, 1, 0);
    add(false, 0, 7);
    add(false, 0, 0);

    NewGlobals();
    CSSvGlobals& ssv = *Get_SSvGlobals();
    ssv.LoadGlobals();
    EXPECT_EQ(ssv.mSSVMode, 2);
    EXPECT_EQ(ssv.mSlideDelay, 5);
    EXPECT_FALSE(ssv.mPlaySound);
    EXPECT_FALSE(ssv.mShowcaseMsg);
    EXPECT_EQ(ssv.mNumAdopted, 2);
    EXPECT_EQ(g_DataFile.GetInstTLInt("SSV Num Adopted", -1), 2);

    // A record that died leaves a null entry, which is not counted.
    records[0].reset();
    ssv.SetNumAdoptedKovi();
    EXPECT_EQ(ssv.mNumAdopted, 1);

    ssv.mSSVMode = 3;
    ssv.mShowcaseMsg = true;
    ssv.SaveGlobals();
    EXPECT_TRUE(g_DataFile.GetInstTLBool("SSV Showcase Msg", false));
    EXPECT_EQ(g_DataFile.GetInstTLInt("SSV Mode", 0), 2) << "the mode is not saved";
    // The list is static and would otherwise carry its entries into later tests. It is freed while
    // the remaining records still exist.
    KoviInfo::s_AdoptedPetKoviInfo.Free();
}

// The Kovi pack is required. With it, both species packs give mode 2, Ruvo alone 1 and Mauk alone
// 0. Kovi with neither species is left to a separate test, because a random number then picks the
// name in the error.
TEST_F(GlobalsTest, RunModeFollowsTheEditionPacksPresent)
{
    struct Case {
        bool kovi, ruvo, mauk;
        int runMode; // -1: error 6
        const char* missing;
    };
    const Case cases[] = {
        {true, true, true, 2, nullptr},
        {true, true, false, 1, nullptr},
        {true, false, true, 0, nullptr},
        {false, true, true, -1, "\\Resource\\Kovi 5 Rez.dll"},
        {false, false, false, -1, "\\Resource\\Kovi 5 Rez.dll"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kovi << c.ruvo << c.mauk);
        const bool present[3] = {c.kovi, c.ruvo, c.mauk};
        // Puts all three packs into the state of this case, whatever the case before left in the
        // folder.
        for (int i = 0; i < 3; ++i) present[i] ? CopyFromBuild(kRez[i]) : Remove(kRez[i]);
        DeleteGlobals();
        CShlGlobals& shl = Shl();
        // An error is a thrown ErrorType, with the missing file's name left in a static string as
        // the program spells it: backslashes and ".dll", not the pack's name on disk.
        if (c.runMode < 0) {
            try {
                shl.LoadResourcesAndInitMode();
                ADD_FAILURE() << "no error";
            } catch (ErrorType e) {
                EXPECT_EQ(e, kErrFileNotFound);
                EXPECT_STREQ(XApex::theirErrorParamString1, c.missing);
            }
            continue;
        }
        shl.LoadResourcesAndInitMode();
        EXPECT_EQ(shl.mRunMode, c.runMode);
        EXPECT_EQ(shl.mResourceModules.GetCount(), int(c.kovi) + int(c.ruvo) + int(c.mauk));
        // Capacity equals count, so a list of two modules must not keep room for a third.
        EXPECT_EQ(shl.mResourceModules.GetCapacity(), shl.mResourceModules.GetCount());
        EXPECT_EQ(shl.mSoundModules.GetCount(), 3);
    }
}

// Missing sound packs leave no gap: the one remaining pack sits at index 0.
TEST_F(GlobalsTest, MissingSoundPacksAreSkipped)
{
    Remove(kSnd[0]);
    Remove(kSnd[2]);
    CShlGlobals& shl = Shl();
    shl.LoadResourcesAndInitMode();
    ASSERT_EQ(shl.mSoundModules.GetCount(), 1);
    EXPECT_EQ(shl.mSoundModules[0]->Path().filename(), kSnd[1]);
}

// With neither species pack the load fails, and a draw from the global random generator picks
// which one the error names.
TEST_F(GlobalsTest, WithoutBothSpeciesPacksTheRandomNumberNamesOne)
{
    Remove(kRez[1]);
    Remove(kRez[2]);
    bool named[2] = {};
    for (uint32_t seed = 1; seed <= 16; ++seed) {
        DeleteGlobals();
        CShlGlobals& shl = Shl();
        // Seeded after the globals are made, so the draw taken by the load is the first one after
        // the seed.
        platform::GlobalRandom().Seed(seed);
        // A second generator with the same seed foretells that draw. If the bit of value 4 is set
        // the error names Ruvo, otherwise Mauk.
        bool ruvo = platform::Random(seed).Next() & 4;
        try {
            shl.LoadResourcesAndInitMode();
            ADD_FAILURE() << "no error";
        } catch (ErrorType e) {
            EXPECT_EQ(e, kErrFileNotFound);
            EXPECT_STREQ(XApex::theirErrorParamString1,
                         ruvo ? "\\Resource\\Ruvo 5 Rez.dll" : "\\Resource\\Mauk 5 Rez.dll");
        }
        named[ruvo] = true;
    }
    // Guards the test itself: if all sixteen seeds led to the same name, the other branch would go
    // unchecked.
    EXPECT_TRUE(named[0] && named[1]) << "the seeds tried should name both";
}

// A pack that opens isn't enough; a species pack must also contain its logo. This one holds
// neither file the loader wants, so the result is the same as with Ruvo absent: mode 0 and two
// modules.
TEST_F(GlobalsTest, ASpeciesPackWithoutItsLogoCountsAsMissing)
{
    MakePack(kRez[1], {{"logo.txt", "not a bitmap"}, {"banner.bmp", "BM"}});
    CShlGlobals& shl = Shl();
    shl.LoadResourcesAndInitMode();
    EXPECT_EQ(shl.mRunMode, 0);
    EXPECT_EQ(shl.mResourceModules.GetCount(), 2);

    // The Kovi pack needs no logo.
    MakePack(kRez[0], {});
    // Now both species packs lack a logo, so the load fails. The file name in the error isn't
    // checked because it depends on the random draw.
    MakePack(kRez[2], {{"readme.txt", "x"}});
    DeleteGlobals();
    try {
        Shl().LoadResourcesAndInitMode();
        ADD_FAILURE() << "no error";
    } catch (ErrorType e) {
        EXPECT_EQ(e, kErrFileNotFound);
    }
}

// Loading the dialog settings also loads the intro module. A module that gives no version or the
// wrong one is refused, and that error is distinct from a missing file.
TEST_F(GlobalsTest, TheIntroModuleMustAnswerTheVersion)
{
    struct Case {
        const char* module; // copied as "Intro Retail.so"; null: none
        ErrorType error;
    };
    const Case cases[] = {
        {"TestBall.toy", kErrNone},
        {"NoVersion.toy", kErrIncompatibleVersion},
        {"WrongVersion.toy", kErrIncompatibleVersion},
        {nullptr, kErrFileNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module ? c.module : "none");
        // Needed before the copy below, which has no overwrite option and would throw if the last
        // case's module were still there.
        Remove("Intro Retail.so");
        if (c.module)
            fs::copy_file(fs::path(KOVI_TEST_MODULES) / c.module, m_content / "Resource" / "Intro Retail.so");
        DeleteGlobals();
        NewGlobals();
        ErrorType got = kErrNone;
        try {
            Get_DlgGlobals()->LoadGlobals();
        } catch (ErrorType e) {
            got = e;
            EXPECT_STREQ(XApex::theirErrorParamString1, "\\Resource\\Intro Retail.dll");
        }
        EXPECT_EQ(got, c.error);
        // The module pointer stays null after any failure, so it can be used to tell whether the
        // intro is available.
        EXPECT_EQ(Get_DlgGlobals()->mIntroModule != nullptr, c.error == kErrNone);
    }
}

TEST_F(GlobalsTest, ModulesAreFoundOnlyInTheResourceFolder)
{
    // A real pack is placed outside the resource folder, so the "Art" cases are refused for where
    // they point and not because the file is missing.
    testfiles::WriteFile(m_content / "Art" / "Kovi 5 Rez.pack",
                         testfiles::ReadFile(m_content / "Resource" / kRez[0]));
    struct Case {
        const char* path;
        bool asData;
        bool loads;
    };
    // Case is ignored, the leading backslash is optional, and ".dll" stands for a pack or a code
    // module depending on the data flag. A path that climbs with ".." is refused even where it
    // would end in the resource folder again.
    const Case cases[] = {
        {"\\Resource\\Kovi 5 Rez.dll", true, true},
        {"\\RESOURCE\\kovi 5 rez.DLL", true, true},
        {"Resource\\Kovi 5 Rez.dll", true, true},
        {"\\Resource\\Kovi 5 Rez.pack", true, true},
        {"\\Resource\\Kovi 5 Rez.dll", false, false}, // a pack is no code module
        {"\\Resource\\Intro Retail.dll", false, true},
        {"\\Art\\Kovi 5 Rez.dll", true, false},
        {"\\Resource\\..\\Art\\Kovi 5 Rez.dll", true, false},
        {"..\\content\\Resource\\Kovi 5 Rez.dll", true, false},
        {"C:\\Resource\\Kovi 5 Rez.dll", true, false},
        {"\\Resource\\Nothing.dll", true, false},
    };
    NewGlobals();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        HINSTANCE module = CShlGlobals::LoadAndCheckLibrary(c.path, c.asData, 0, 0);
        EXPECT_EQ(module != nullptr, c.loads);
        // Also reached with null for the refused paths.
        LoadedModule::Free(module);
    }
}

// The top four bits pick the stage letter: 1 d, 2 a, 3 b, 4 g, and any higher value "?". With 0
// both the letter and the build number are left out. The next four bits are the major number, then
// come three bytes. So 0x2A0B0C0D gives a, 10, 11, 12 and 13, or "10.11.12a13".
TEST(ShlGlobalsText, VersionStrings)
{
    struct Case {
        uint32_t version;
        const char* text;
    };
    const Case cases[] = {
        {0x44000004, "4.00.00g4"}, {0x04000004, "4.00.00"},    {0x14000107, "4.00.01d7"},
        {0x2A0B0C0D, "10.11.12a13"}, {0x3F0000FF, "15.00.00b255"}, {0x54000004, "4.00.00?4"},
        {0xF4000004, "4.00.00?4"}, {0x00000000, "0.00.00"},
    };
    for (const Case& c : cases) {
        // Large enough for the longest form, such as "15.255.255b255": 14 characters and the
        // terminator.
        char text[16];
        // The version is passed as a signed int, so 0xF4000004 arrives negative and must still
        // give "?" for its top four bits.
        CShlGlobals::MakeVersionString(text, int(c.version));
        EXPECT_STREQ(text, c.text) << std::hex << c.version;
    }
}

// A leading ".\" or "\" is dropped, and the rest is joined to the root with one backslash. A path
// with a drive letter is returned unchanged, and an empty path gives the root with a backslash
// after it.
TEST_F(GlobalsTest, FullPathForms)
{
    CShlGlobals& shl = Shl();
    std::strcpy(shl.mRootPath, "/r/root");
    struct Case {
        const char* path;
        const char* full;
    };
    const Case cases[] = {
        {".\\Art\\a.bmp", "/r/root\\Art\\a.bmp"},
        {"\\Art\\a.bmp", "/r/root\\Art\\a.bmp"},
        {"Art\\a.bmp", "/r/root\\Art\\a.bmp"},
        {"C:\\Art\\a.bmp", "C:\\Art\\a.bmp"},
        {"", "/r/root\\"},
    };
    for (const Case& c : cases) {
        char out[260];
        EXPECT_STREQ(CShlGlobals::MakeFullPath(c.path, out), c.full) << c.path;
    }
    // Without a buffer argument the result lives in one shared buffer, so the next such call
    // overwrites it.
    EXPECT_STREQ(CShlGlobals::MakeFullPath("a"), "/r/root\\a") << "the shared buffer";

    // The full path needs 17 characters and a terminator. In 12 bytes the result is an empty
    // string, because a cut path could name a different file.
    char small[12];
    EXPECT_STREQ(CShlGlobals::MakeFullPath("\\Art\\a.bmp", small, sizeof small), "") << "cut paths are not made";
    shl.mRootPath[0] = 0;
    char out[260];
    EXPECT_STREQ(CShlGlobals::MakeFullPath("Art", out), ".\\Art");
    // The function is static and works with no globals at all, using "." as it does for an empty
    // root. The reference shl must not be used from here on.
    DeleteGlobals();
    EXPECT_STREQ(CShlGlobals::MakeFullPath("\\Art", out), ".\\Art");
}

// MakeFullPath merely joins text and lets ".." through. The refusal comes later, when Kovifopen
// and the path resolver are handed the result.
TEST_F(GlobalsTest, FullPathsThatLeaveTheRootsAreNotOpened)
{
    // The file exists just above the content root, so the climbing paths fail because they leave
    // the root and not because there is nothing to open.
    testfiles::WriteFile(m_temp / "secret", "s");
    testfiles::WriteFile(m_content / "Art" / "a.bmp", "a");
    Shl();
    char out[260];
    // Shows that a path built the same way does open when it stays inside, so the null results
    // below mean something.
    FILE* inside = Kovifopen(CShlGlobals::MakeFullPath("\\Art\\a.bmp", out), "rb", false);
    EXPECT_NE(inside, nullptr);
    if (inside) std::fclose(inside);
    for (const char* path : {"\\..\\secret", "..\\secret", "C:\\secret", ".\\..\\secret"}) {
        SCOPED_TRACE(path);
        CShlGlobals::MakeFullPath(path, out);
        EXPECT_EQ(Kovifopen(out, "rb", false), nullptr) << out;
        EXPECT_FALSE(platform::ThePathResolver().ResolveForReading(out).Ok());
    }
}

// A choice stands when exactly one of the three switches is on. None, or more than one, falls back
// to the default order. The table holds all eight combinations.
TEST_F(GlobalsTest, SearchOrder)
{
    struct Case {
        bool files, resources, fallback;
        bool outFiles, outResources, outFallback;
    };
    const Case cases[] = {
        {false, false, true, false, false, true},  {true, false, false, true, false, false},
        {false, true, false, false, true, false},  {false, false, false, false, false, true},
        {true, true, false, false, false, true},   {true, false, true, false, false, true},
        {false, true, true, false, false, true},   {true, true, true, false, false, true},
    };
    CShlGlobals& shl = Shl();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.files << c.resources << c.fallback);
        shl.mSearchFilesFirst = c.files;
        shl.mSearchResourcesFirst = c.resources;
        shl.mSearchDefault = c.fallback;
        shl.UpdateSearchOrder();
        EXPECT_EQ(shl.mSearchFilesFirst, c.outFiles);
        EXPECT_EQ(shl.mSearchResourcesFirst, c.outResources);
        EXPECT_EQ(shl.mSearchDefault, c.outFallback);
        EXPECT_EQ(shl.mFilesFirst, c.outFiles);
    }

    // The stored switches decide at load.
    g_DataFile.SetInstTLBool("Search Files First", true);
    // Needed because "Search Default" is true when nothing is stored. Together with "Search Files
    // First" that would be two switches on, and the default order would win.
    g_DataFile.SetInstTLBool("Search Default", false);
    Restart();
    Get_ShlGlobals()->LoadGlobals();
    EXPECT_TRUE(Get_ShlGlobals()->mFilesFirst);
}

// Records what the gauge asks of the window layer.
class RecordingGaugeHost : public InitGaugeHost {
public:
    // Calls are recorded or answered from plain fields, and answering doesn't use up the waiting
    // input. A test can therefore set a flag once and it holds for later gauge steps.
    void RemoveWaitingInput() override { ++removed; }
    bool KeyOrButtonWaiting() override { return keyWaiting; }
    bool MouseMoveWaiting() override { return moveWaiting; }
    XPoint CursorPosition() override { return cursor; }
    XRect GaugeRect() override { return gauge; }
    void ShowGauge(int right, const XRect& invalid) override { shown.push_back({right, invalid}); }

    int removed = 0;
    bool keyWaiting = false;
    bool moveWaiting = false;
    XPoint cursor{500, 400};
    // The bar is 100 wide, so the right edge for a step can be worked out in the head: 10 plus the
    // percentage done.
    XRect gauge{10, 20, 110, 30};
    std::vector<std::pair<int, XRect>> shown;
};

// With a total of 4 each step adds a quarter of the width, giving right edges 35, 60, 85 and 110.
// The rectangle to redraw reaches from the bar's left end to the new edge, one pixel larger on all
// sides, so step one gives 9, 19, 36, 31.
TEST_F(GlobalsTest, GaugeFillsTheBarOverTheStoredTotal)
{
    RecordingGaugeHost host;
    SetInitGaugeHost(&host);
    g_DataFile.SetInstTLInt("Num Inits", 4);
    CShlGlobals& shl = Shl();
    shl.UpdateInitGasGuage();
    EXPECT_EQ(shl.mGaugeCount, 0) << "the gauge counts only while it is on";

    shl.BeginInitGasGuage();
    EXPECT_EQ(shl.mGaugeTotal, 4);
    // Two more steps than the total. They are counted but not drawn.
    for (int i = 0; i < 6; ++i) shl.UpdateInitGasGuage();
    const std::vector<std::pair<int, XRect>> expected = {
        {35, XRect(9, 19, 36, 31)},
        {60, XRect(9, 19, 61, 31)},
        {85, XRect(9, 19, 86, 31)},
        {110, XRect(9, 19, 111, 31)},
    };
    EXPECT_EQ(host.shown, expected) << "steps past the total leave the bar full";
    EXPECT_EQ(host.removed, 0) << "only a screen-saver start drops waiting input";
    shl.EndInitGasGuage();
    EXPECT_FALSE(shl.mGaugeOn);
    // The number of steps really taken, 6, replaces the stored 4, so the next start scales its bar
    // by this run.
    EXPECT_EQ(g_DataFile.GetInstTLInt("Num Inits", 0), 6);
}

// A zero total can't be divided by, so the step just counts. The look for waiting input is passed
// over as well: a key is waiting in a running screen saver, yet nothing is thrown.
TEST_F(GlobalsTest, GaugeWithATotalOfZeroCountsButDrawsNothing)
{
    RecordingGaugeHost host;
    SetInitGaugeHost(&host);
    g_DataFile.SetInstTLInt("Num Inits", 0);
    CShlGlobals& shl = Shl();
    Get_SSvGlobals()->mRunning = true;
    host.keyWaiting = true;
    shl.BeginInitGasGuage();
    for (int i = 0; i < 3; ++i) EXPECT_NO_THROW(shl.UpdateInitGasGuage());
    EXPECT_TRUE(host.shown.empty());
    shl.EndInitGasGuage();
    EXPECT_EQ(g_DataFile.GetInstTLInt("Num Inits", -1), 3);
}

// Applies when no total is stored. The gauge is never ended here, since ending it would store a
// count that takes the place of the default in the next round.
TEST_F(GlobalsTest, GaugeDefaultTotalFollowsTheInitialMode)
{
    CShlGlobals& shl = Shl();
    for (auto [mode, total] : {std::pair{2, 578}, std::pair{0, 506}, std::pair{1, 506}}) {
        shl.mInitialMode = mode;
        shl.BeginInitGasGuage();
        EXPECT_EQ(shl.mGaugeTotal, total) << mode;
    }
}

// In a screen-saver start a waiting key or a real mouse movement throws ESSEarlyAbortError out of
// the gauge step. Movement needs a waiting move message and a shift of at least two pixels on one
// axis: from 500, 400 the point 501, 401 is let pass, while 502, 400 and 500, 398 abort.
TEST_F(GlobalsTest, InputDuringAScreenSaverStartEndsTheRun)
{
    struct Case {
        bool screenSaver;
        bool key;
        bool move;
        XPoint movedTo;
        bool aborts;
    };
    const Case cases[] = {
        {true, true, false, {500, 400}, true},
        {true, false, true, {501, 401}, false},
        {true, false, true, {502, 400}, true},
        {true, false, true, {500, 398}, true},
        {true, false, false, {600, 600}, false}, // the cursor moved but no move message waits
        {false, true, true, {600, 600}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screenSaver << c.key << c.move << " " << c.movedTo.x << "," << c.movedTo.y);
        RecordingGaugeHost host;
        // Set before the old globals are deleted, because the host from the previous round has
        // already gone out of scope.
        SetInitGaugeHost(&host);
        DeleteGlobals();
        CShlGlobals& shl = Shl();
        Get_SSvGlobals()->mRunning = c.screenSaver;
        shl.BeginInitGasGuage();
        // Input that was waiting before the gauge began is dropped in a screen-saver start, so it
        // can't end the run.
        EXPECT_EQ(host.removed, c.screenSaver ? 1 : 0);
        shl.UpdateInitGasGuage(); // remembers the cursor
        host.keyWaiting = c.key;
        host.moveWaiting = c.move;
        host.cursor = c.movedTo;
        bool aborted = false;
        try {
            shl.UpdateInitGasGuage();
        } catch (ESSEarlyAbortError) {
            aborted = true;
        }
        EXPECT_EQ(aborted, c.aborts);
    }
}

// The redraw rectangle is moved by the splash window's left and top, but the right edge handed to
// the host is not. Half of the bar is 60, and 9, 19, 61, 31 moved by 300, 200 gives 309, 219, 361,
// 231.
TEST_F(GlobalsTest, ScreenSaverGaugeIsMovedByTheSplashOffset)
{
    RecordingGaugeHost host;
    SetInitGaugeHost(&host);
    g_DataFile.SetInstTLInt("Num Inits", 2);
    CShlGlobals& shl = Shl();
    Get_SSvGlobals()->mRunning = true;
    Get_DlgGlobals()->mSplashRect = XRect(300, 200, 700, 500);
    shl.BeginInitGasGuage();
    shl.UpdateInitGasGuage();
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0].first, 60);
    EXPECT_EQ(host.shown[0].second, XRect(309, 219, 361, 231));
}

TEST_F(GlobalsTest, EveryModuleLoadAdvancesTheGauge)
{
    CShlGlobals& shl = Shl();
    shl.BeginInitGasGuage();
    shl.LoadResourcesAndInitMode();
    // Three resource packs and three sound packs, one step each.
    EXPECT_EQ(shl.mGaugeCount, 6);
}

// A pet whose answers the test sets.
class TestPet : public TestBreed<> {
public:
    // The session number is set before the pet enters the world. The two flags stand for the
    // reasons a pet is left out of the saved list: it is dependent, or it is behind the pet door.
    TestPet(int16_t id, bool dependent = false, bool behindDoor = false) : m_dependent(dependent), m_behindDoor(behindDoor)
    {
        SetSessionID(id);
        g_Oberon.AddVrel(*this);
    }
    // Leaving the world on destruction lets the blocks of a test each start without the pets of
    // the block before.
    ~TestPet() override { g_Oberon.RemVrel(*this); }
    bool GetIsDependent() const override { return m_dependent; }
    bool GetIsBehindPetDoor() const override { return m_behindDoor; }

private:
    bool m_dependent, m_behindDoor;
};

// Something in the world that is not a pet, used to show that the saved list skips it.
class TestToy : public VrelSprite {
public:
    explicit TestToy(int16_t id)
    {
        SetSessionID(id);
        g_Oberon.AddVrel(*this);
    }
    ~TestToy() override { g_Oberon.RemVrel(*this); }
};

// Builds the stored form of the pet list: eight 16-bit numbers, low byte first, with unused places
// left 0. For example 203 becomes CB 00 and -2 becomes FE FF. It has room for eight ids at most.
std::vector<uint8_t> PetsBytes(std::initializer_list<int16_t> ids)
{
    std::vector<uint8_t> bytes(16, 0);
    size_t i = 0;
    for (int16_t id : ids) {
        bytes[i++] = uint8_t(id), bytes[i++] = uint8_t(uint16_t(id) >> 8);
    }
    return bytes;
}

// The list holds up to eight pets in the order they entered the world. Toys, dependent pets and
// pets behind the door are skipped without leaving a gap.
TEST_F(GlobalsTest, PetsInPlaypenHoldsThePetsOutInWorldOrder)
{
    CShlGlobals& shl = Shl();
    shl.mStartupComplete = true;
    {
        TestToy toy(300);
        TestPet pet(123);
        shl.SavePetsLeftOut();
        EXPECT_EQ(Stored("Pets in Playpen").bytes, PetsBytes({123}));
    }
    {
        TestPet young(201, true);
        TestPet away(202, false, true);
        TestPet a(203), b(-2);
        shl.SavePetsLeftOut();
        EXPECT_EQ(Stored("Pets in Playpen").bytes, PetsBytes({203, -2}));
    }
    {
        std::vector<std::unique_ptr<TestPet>> pets;
        // Ten pets for eight places: 9 and 10 are dropped, and the earlier ones stay.
        for (int16_t id = 1; id <= 10; ++id) pets.push_back(std::make_unique<TestPet>(id));
        shl.SavePetsLeftOut();
        EXPECT_EQ(Stored("Pets in Playpen").bytes, PetsBytes({1, 2, 3, 4, 5, 6, 7, 8}));
    }
    // This pet would change the list if a save went through, so the unchanged bytes below prove
    // that both calls did nothing. The first is stopped by the shutdown flag, the second by
    // start-up not being complete.
    TestPet late(77);
    shl.mShuttingDown = true;
    shl.SavePetsLeftOut();
    shl.mShuttingDown = false;
    shl.mStartupComplete = false;
    shl.SavePetsLeftOut();
    EXPECT_EQ(Stored("Pets in Playpen").bytes, PetsBytes({1, 2, 3, 4, 5, 6, 7, 8})) << "left as it was";

    // Read back at the next load.
    Restart();
    Get_ShlGlobals()->LoadGlobals();
    EXPECT_EQ(Get_ShlGlobals()->mPetsInPlaypen[7], 8);
}

// Only the size is kept: 830 - 30 is 800 and 640 - 40 is 600.
TEST_F(GlobalsTest, ShellRectangleStartsAtTheOrigin)
{
    CShlGlobals& shl = Shl();
    shl.SetShlRect(XRect(30, 40, 830, 640));
    EXPECT_EQ(shl.mShlRect, XRect(0, 0, 800, 600));
}

TEST_F(GlobalsTest, PopupMenusLoadByNumberAndTheTactileMouseIsThereButNotPresent)
{
    CShlGlobals& shl = Shl();
    // The number returned is that of the first submenu, which is what pops up. The shell holds the
    // menu around it in mPopupMenu.
    const uint32_t scenes = shl.LoadPopupMenu(kGotoMenuResource);
    const XMenu* popup = XMenu::Find(scenes);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->ItemAt(0)->caption, "Adoption Center");
    EXPECT_EQ(XMenu::Find(shl.mPopupMenu)->GetSubMenu(0), scenes);
    // A second load replaces the first; an unknown number loads nothing.
    const uint32_t first = shl.mPopupMenu;
    EXPECT_NE(shl.LoadPopupMenu(kMainMenuResource), 0u);
    EXPECT_EQ(XMenu::Find(first), nullptr);
    EXPECT_EQ(shl.LoadPopupMenu(4321), 0u);
    EXPECT_EQ(shl.mPopupMenu, 0u);

    // The object exists even without the device, so callers needn't test for null. While it isn't
    // open, SetForce answers 0.
    ASSERT_NE(shl.mTactileMouse, nullptr);
    EXPECT_FALSE(shl.mTactileMouse->IsOpen());
    EXPECT_EQ(shl.mTactileMouse->SetForce(0.5f), 0);
}

// A line is a source, a tab and a translation, and a carriage return at its end is dropped. Lines
// without a tab or with an empty source are skipped, which leaves four pairs.
TEST(TranslationKit, PairsAreParsedInPlace)
{
    CShlGlobals shl;
    std::string kit = "Hello\tBonjour\nGood Bye\tAu revoir\r\nno tab on this line\n\tno source\n"
                      "Playpen\tParc\nLast\tDernier";
    // The zero byte ends the kit even though the size passed covers the text after it. It also
    // closes the last translation, so "Last" counts without a newline.
    kit.push_back('\0');
    kit += "After\tthe end\n";
    EXPECT_EQ(shl.ParseTranslationKit(kit.data(), kit.size()), 4);
    const char* from[] = {"Hello", "Good Bye", "Playpen", "Last"};
    const char* to[] = {"Bonjour", "Au revoir", "Parc", "Dernier"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(shl.mTranslateFrom[i], from[i]);
        EXPECT_STREQ(shl.mTranslateTo[i], to[i]);
    }

    struct Case {
        const char* kit;
        int pairs;
    };
    // The literals are split after \xFF because a hexadecimal escape would otherwise take in the B
    // that follows. The same shell parses all of these, and the number returned is for the latest
    // kit, not a running sum.
    const Case cases[] = {
        {"A\ta\n\xFF" "B\tb\n", 1},  // 0xFF ends the kit
        {"A\ta\xFF" "B\tb\n", 1},    // also after a last translation
        {"A\ta\nB\tb", 1},           // a translation running off the end of the text is dropped
        {"A\ta\nB", 1},
        {"", 0},
        {"\n\n\t\n", 0},
    };
    for (const Case& c : cases) {
        std::string text = c.kit;
        EXPECT_EQ(shl.ParseTranslationKit(text.data(), text.size()), c.pairs) << c.kit;
    }
}

// The whole text must match, in either direction. A translation is written when it fits with its
// terminator, and otherwise the text stays as it was and the call returns false. "Bonjour" needs 8
// bytes, so a size of 8 works and 7 doesn't.
TEST(TranslationKit, LookupIgnoresCaseAndNeverWritesPastTheBuffer)
{
    CShlGlobals shl;
    std::string kit = "Hello\tBonjour\nGoodbye\tAu revoir\nhello\tSalut\nCat\tChat\n";
    ASSERT_EQ(shl.ParseTranslationKit(kit.data(), kit.size()), 4);
    struct Case {
        const char* text;
        size_t size;
        bool inverse;
        bool replaced;
        const char* result;
    };
    const Case cases[] = {
        {"HELLO", 16, false, true, "Bonjour"}, // the first match wins
        {"goodbye", 16, false, true, "Au revoir"},
        {"au REVOIR", 16, true, true, "Goodbye"},
        {"Chat", 16, true, true, "Cat"},
        {"Hello there", 16, false, false, "Hello there"},
        {"Hello", 8, false, true, "Bonjour"},  // exactly fits with its terminator
        {"Hello", 7, false, false, "Hello"},   // one byte short: left alone
        {"Cat", 4, false, false, "Cat"},
        {"Chat", 5, true, true, "Cat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " in " << c.size);
        // Four marker bytes follow the size that the function is told about. They are checked at
        // the end to catch a write beyond it.
        std::vector<char> buffer(c.size + 4, '#');
        std::strcpy(buffer.data(), c.text);
        bool replaced = c.inverse ? shl.InverseTranslateANSIString(buffer.data(), c.size)
                                  : shl.TranslateANSIString(buffer.data(), c.size);
        EXPECT_EQ(replaced, c.replaced);
        EXPECT_STREQ(buffer.data(), c.result);
        for (size_t i = c.size; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], '#') << "written past the buffer";
    }
}

} // namespace

namespace {

TEST_F(GlobalsTest, TranslationKitLoadsFromALooseFileOrAnEditionPack)
{
    testfiles::WriteFile(m_content / "Resource" / "translationkit.txt", "Playpen\tParc\r\nFamily Room\tSalon\r\n");
    // The length is given because the text has zero bytes in it, at the first of which a plain C
    // string would end.
    const std::string twin("P\0a\0\r\0\n\0", 8);
    testfiles::WriteFile(m_content / "Resource" / "translationkitunicode.txt", twin);
    CShlGlobals& shl = Shl();
    // The argument asks for the Unicode twin as well as the plain kit.
    shl.LoadTranslationKit(true);
    ASSERT_EQ(shl.mTranslateFrom.GetCount(), 2);
    char text[16] = "family room";
    EXPECT_TRUE(shl.TranslateANSIString(text, sizeof text));
    EXPECT_STREQ(text, "Salon");
    ASSERT_NE(shl.mTranslationKitUnicode, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(shl.mTranslationKitUnicode->XLock()), 8), twin)
        << "the twin is kept byte for byte";
    shl.mTranslationKitUnicode->XUnlock();

    // Without a loose file the kit is found in the edition's resource pack.
    fs::remove(m_content / "Resource" / "translationkit.txt");
    // The pack has to be replaced before LoadResourcesAndInitMode opens it. It can do without
    // other content, since the Kovi pack needs no logo.
    MakePack(kRez[0], {{"translationkit.txt", "Playpen\tEnclos\n"}});
    shl.LoadResourcesAndInitMode();
    shl.LoadTranslationKit(false);
    // The twin's loose file is still in the folder, so the null comes from not asking for it, and
    // the twin of the earlier load has been let go.
    EXPECT_EQ(shl.mTranslationKitUnicode, nullptr);
    char scene[16] = "Playpen";
    EXPECT_TRUE(shl.TranslateANSIString(scene, sizeof scene));
    // "Parc" from the first kit is gone: loading a kit replaces the pairs and doesn't add to them.
    EXPECT_STREQ(scene, "Enclos");
}

// The first round has no plain kit, and the second has the plain kit but no twin. No packs have
// been loaded, so there is no other place to find either. Asking for the twin makes it required.
TEST_F(GlobalsTest, AMissingTranslationKitIsErrorFourteen)
{
    testfiles::WriteFile(m_content / "Resource" / "translationkit.txt", "A\tB\n");
    CShlGlobals& shl = Shl();
    for (bool twinAsked : {false, true}) {
        // The second round moves back the file that the first moved away, so the order of the two
        // rounds matters.
        if (!twinAsked) fs::rename(m_content / "Resource" / "translationkit.txt", m_temp / "kit");
        else fs::rename(m_temp / "kit", m_content / "Resource" / "translationkit.txt");
        try {
            shl.LoadTranslationKit(twinAsked);
            ADD_FAILURE() << "no error";
        } catch (ErrorType e) {
            EXPECT_EQ(e, kErrAssetNotFound);
            EXPECT_NE(std::strstr(XApex::theirErrorParamString1, twinAsked ? "translationkitunicode" : "translationkit"),
                      nullptr);
        }
    }
}

} // namespace
