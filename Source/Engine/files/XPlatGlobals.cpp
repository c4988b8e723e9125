/*
 * Creates, loads, saves and deletes the three global objects that hold the program's settings,
 * modules and start-up state. Settings are described by tables of SettingRef entries, which one
 * set of helpers reads, writes or prints, so a table's stored names and fields stay together.
 * NewGlobals must run first. The shell's LoadGlobals then reads the store, loads the resource and
 * sound modules, derives the run mode from those found, and only then loads game content. Module
 * loads also advance the start-up gauge, which can throw to abandon a screen saver start. Saving
 * holds user settings back until start-up has completed.
 */
#include "Engine/files/XPlatGlobals.h"

#include "Engine/core/XApex.h"
#include "Engine/core/XStrings.h"
#include "Engine/core/XUserMessages.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/files/CDataFile.h"
#include "Engine/files/InitGaugeHost.h"
#include "Engine/files/ProgramModule.h"
#include "Engine/files/XMemory.h"
#include "Engine/sound/MMouseDevice.h"
#include "Engine/ui/XMenu.h"
#include "Platform/Clock.h"
#include "Platform/Module.h"
#include "Platform/PathResolver.h"
#include "Platform/Random.h"
#include "Platform/Trace.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <set>

namespace {

// These three are filled by NewGlobals and emptied by DeleteGlobals. Before the first and after
// the second the getters answer null, which is why callers in this code test the pointer.
CShlGlobals* g_ShlGlobals = nullptr;
CSSvGlobals* g_SSvGlobals = nullptr;
CDlgGlobals* g_DlgGlobals = nullptr;
// Borrowed from whoever calls SetInitGaugeHost and not deleted here. It may be null; the gauge
// then counts its steps without drawing or looking at input.
InitGaugeHost* g_InitGaugeHost = nullptr;

// The order matters to LoadResourcesAndInitMode: entry 0 must be present, while entries 1 and 2
// are the species modules, of which at least one must load. The position in this array decides the
// run mode.
constexpr const char* kResourceModules[3] = {"\\Resource\\Kovi 5 Rez.dll", "\\Resource\\Ruvo 5 Rez.dll",
                                             "\\Resource\\Mauk 5 Rez.dll"};
constexpr const char* kSoundModules[3] = {"\\Resource\\Kovi 5 Snd.dll", "\\Resource\\Ruvo 5 Snd.dll",
                                          "\\Resource\\Mauk 5 Snd.dll"};
constexpr const char* kIntroModule = "\\Resource\\Intro Retail.dll";

// One stored value and the field that holds it.
struct SettingRef {
    // The kind decides which type the untyped field pointer is cast back to, so the two must
    // agree. Building entries through the helpers below guarantees that, because each helper takes
    // a typed reference.
    enum Kind { kBool, kInt, kText, kRect, kShorts };
    const char* name;
    Kind kind;
    // Points straight into a live globals object, so a table must not outlive the object it was
    // built from.
    void* field;
    // Only reading a text uses this, as the capacity of the buffer; the other kinds have a fixed
    // layout.
    size_t size;
};

SettingRef Bool(const char* name, bool& field) { return {name, SettingRef::kBool, &field, 1}; }
SettingRef Int(const char* name, int32_t& field) { return {name, SettingRef::kInt, &field, 4}; }
template <size_t N>
SettingRef Text(const char* name, char (&field)[N])
{
    // The array's length is deduced from its type, so the capacity cannot drift from the
    // declaration. A plain char pointer does not compile here.
    return {name, SettingRef::kText, field, N};
}
SettingRef Rect(const char* name, XRect& field) { return {name, SettingRef::kRect, &field, 16}; }
SettingRef Shorts(const char* name, int16_t (&field)[8]) { return {name, SettingRef::kShorts, field, 16}; }

int32_t GetLE32(const uint8_t* b)
{
    // The top byte is widened to unsigned before the shift, so a value of 128 or more is not
    // shifted into the sign bit of an int. The bytes 10 27 00 00 (hex) give 0x2710, which is
    // 10000.
    return static_cast<int32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24));
}

void PutLE32(uint8_t* b, int32_t value)
{
    // Shifting the unsigned form keeps the stored bytes the same on any host and for negative
    // values: -2 is written as FE FF FF FF.
    uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Rectangles are stored as left, top, right, bottom; the playpen's pets as eight 16-bit numbers.
void ReadSetting(const SettingRef& s, bool readOnly)
{
    // Large enough for both binary kinds: four 32-bit numbers or eight 16-bit ones. A new binary
    // kind of another size needs its own buffer, since sizeof bytes is also the length asked of
    // the store.
    uint8_t bytes[16];
    switch (s.kind) {
    case SettingRef::kBool: {
        bool& b = *static_cast<bool*>(s.field);
        // The field's present value is handed over along with the name, so the field must be
        // initialised before it is read from the store. The integer case works the same way.
        b = g_DataFile.GetInstTLBool(s.name, b, readOnly);
        break;
    }
    case SettingRef::kInt: {
        int32_t& i = *static_cast<int32_t*>(s.field);
        i = g_DataFile.GetInstTLInt(s.name, i, readOnly);
        break;
    }
    case SettingRef::kText:
        g_DataFile.GetInstCString(s.name, static_cast<char*>(s.field), s.size, readOnly);
        break;
    case SettingRef::kRect:
        // The field changes only when the store delivers the data; otherwise the rectangle keeps
        // what it held before. The 16-bit numbers below follow the same rule.
        if (g_DataFile.GetInstData(s.name, bytes, sizeof bytes, CDataFile::kTypeBinary, readOnly)) {
            XRect& r = *static_cast<XRect*>(s.field);
            r.Set(GetLE32(bytes), GetLE32(bytes + 4), GetLE32(bytes + 8), GetLE32(bytes + 12));
        }
        break;
    case SettingRef::kShorts:
        if (g_DataFile.GetInstData(s.name, bytes, sizeof bytes, CDataFile::kTypeBinary, readOnly)) {
            int16_t* ids = static_cast<int16_t*>(s.field);
            for (int i = 0; i < 8; ++i) ids[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        }
        break;
    }
}

void WriteSetting(const SettingRef& s)
{
    // Must produce the byte layout that ReadSetting takes apart. Changing the order or the width
    // on one side alone would garble values already stored.
    uint8_t bytes[16];
    switch (s.kind) {
    case SettingRef::kBool:
        g_DataFile.SetInstTLBool(s.name, *static_cast<const bool*>(s.field));
        break;
    case SettingRef::kInt:
        g_DataFile.SetInstTLInt(s.name, *static_cast<const int32_t*>(s.field));
        break;
    case SettingRef::kText:
        g_DataFile.SetInstCString(s.name, static_cast<const char*>(s.field));
        break;
    case SettingRef::kRect: {
        const XRect& r = *static_cast<const XRect*>(s.field);
        PutLE32(bytes, r.left), PutLE32(bytes + 4, r.top), PutLE32(bytes + 8, r.right), PutLE32(bytes + 12, r.bottom);
        g_DataFile.SetInstData(s.name, bytes, sizeof bytes, CDataFile::kTypeBinary);
        break;
    }
    case SettingRef::kShorts: {
        const int16_t* ids = static_cast<const int16_t*>(s.field);
        for (int i = 0; i < 8; ++i) {
            uint16_t v = static_cast<uint16_t>(ids[i]);
            bytes[2 * i] = static_cast<uint8_t>(v), bytes[2 * i + 1] = static_cast<uint8_t>(v >> 8);
        }
        g_DataFile.SetInstData(s.name, bytes, sizeof bytes, CDataFile::kTypeBinary);
        break;
    }
    }
}

std::string DescribeSetting(const SettingRef& s)
{
    char text[64];
    switch (s.kind) {
    case SettingRef::kBool:
        return *static_cast<const bool*>(s.field) ? "true" : "false";
    case SettingRef::kInt:
        return std::to_string(*static_cast<const int32_t*>(s.field));
    case SettingRef::kText:
        return std::string("\"") + static_cast<const char*>(s.field) + "\"";
    case SettingRef::kRect: {
        const XRect& r = *static_cast<const XRect*>(s.field);
        // Four 32-bit numbers take at most 11 characters each and the separators 6 more, so the
        // longest text is 50 characters plus the terminator and fits the 64 bytes.
        std::snprintf(text, sizeof text, "%d, %d, %d, %d", r.left, r.top, r.right, r.bottom);
        return text;
    }
    case SettingRef::kShorts: {
        std::string all;
        const int16_t* ids = static_cast<const int16_t*>(s.field);
        for (int i = 0; i < 8; ++i) {
            if (i) all += ' ';
            all += std::to_string(ids[i]);
        }
        return all;
    }
    }
    return {};
}

template <class List>
std::vector<SettingDescription> Describe(const List& settings)
{
    std::vector<SettingDescription> out;
    for (const SettingRef& s : settings) {
        // A name may stand in a table more than once; the first entry wins and later ones are left
        // out. The search is linear for each entry, which is fine for tables of this length.
        bool seen = false;
        for (const SettingDescription& d : out) seen = seen || d.name == s.name;
        if (!seen) out.push_back({s.name, DescribeSetting(s)});
    }
    return out;
}

// Saved by SaveGlobals once start-up completed, in this order; "Last Run Mode" follows.
std::vector<SettingRef> ShlUserSettings(CShlGlobals& g)
{
    return {Text("Playpen Wallpaper", g.mPlaypenWallpaper), Bool("Auto Save Photos", g.mAutoSavePhotos),
            Bool("Photo Has Background", g.mPhotoHasBackground), Bool("Camera Movie Mode", g.mCameraMovieMode),
            Int("Max Number Movies", g.mMaxNumberMovies), Bool("Play Sound Effects", g.mPlaySoundEffects),
            Bool("Play Area Sounds", g.mPlayAreaSounds), Bool("Only Sound in Front", g.mOnlySoundInFront),
            Bool("Cover Mouse Hole", g.mCoverMouseHole), Bool("No Hosts in Scene", g.mNoHostsInScene),
            Bool("Want Banner Help", g.mWantBannerHelp), Bool("Want Door Locked", g.mWantDoorLocked),
            Bool("Start in Fullscreen", g.mStartInFullscreen), Bool("Keep Off Bottom", g.mKeepOffBottom),
            Text("Last User Name Entered", g.mLastUserName)};
}

std::vector<SettingRef> ShlCounters(CShlGlobals& g)
{
    // SaveGlobals writes these even when start-up did not complete, unlike the user settings. It
    // leaves the first-run flag out of that loop because it has already dealt with it.
    return {Bool("First Time Run", g.mFirstTimeRun), Int("Number Conceptions", g.mNumberConceptions),
            Int("Time First Launched", g.mTimeFirstLaunched), Int("Number Times Run", g.mNumberTimesRun)};
}

std::vector<SettingRef> ShlDebugSwitches(CShlGlobals& g)
{
    // These are read with the read-only argument set, and no code here writes them back. What
    // UpdateSearchOrder changes in the three search switches therefore lasts only for the run.
    return {Bool("Debug To Mono", g.mDebugToMono),
            Bool("Keypress Debug Stuff", g.mKeypressDebugStuff),
            Bool("Fast Render", g.mFastRender),
            Bool("Very Fast Render", g.mVeryFastRender),
            Bool("VRec Test Data", g.mVRecTestData),
            Bool("Profile Info", g.mProfileInfo),
            Bool("Debug Screen Saver", g.mDebugScreenSaver),
            Bool("Test Exceptions", g.mTestExceptions),
            Bool("Hyper Mode", g.mHyperMode),
            Bool("Show Slider Brain", g.mShowSliderBrain),
            Bool("Show Goals", g.mShowGoals),
            Bool("Show Emotions", g.mShowEmotions),
            Bool("Show Palette Ramp", g.mShowPaletteRamp),
            Bool("Longevity", g.mLongevity),
            Bool("No Pets in SSV", g.mNoPetsInSSV),
            Bool("No XCursor", g.mNoXCursor),
            Bool("Search Files First", g.mSearchFilesFirst),
            Bool("Search Resources First", g.mSearchResourcesFirst),
            Bool("Search Default", g.mSearchDefault),
            Int("Cprintf Channels", g.mCprintfChannels)};
}

std::vector<SettingRef> SSvSettings(CSSvGlobals& g)
{
    // LoadGlobals of the screen saver reads the first four one by one and replaces the last with a
    // fresh count, whereas ReadStoredSettings takes all five from the store.
    return {Int("SSV Mode", g.mSSVMode), Int("SSV Slide Delay", g.mSlideDelay), Bool("SSV Play Sound", g.mPlaySound),
            Bool("SSV Showcase Msg", g.mShowcaseMsg), Int("SSV Num Adopted", g.mNumAdopted)};
}

std::vector<SettingRef> DlgSettings(CDlgGlobals& g)
{
    return {Rect("Family Tree Position", g.mFamilyTreePosition),
            Rect("Photo Dialog Position", g.mPhotoDialogPosition),
            Rect("Make Starter Position", g.mMakeStarterPosition),
            Int("Max Auto Save Photos", g.mMaxAutoSavePhotos),
            Bool("Confirm Web Launch", g.mConfirmWebLaunch),
            Bool("Warn Used Nametag", g.mWarnUsedNametag),
            Bool("Warn About Monitor", g.mWarnAboutMonitor),
            Bool("Warn About Sound Init", g.mWarnAboutSoundInit),
            Bool("Warn About No ACM", g.mWarnAboutNoACM),
            Bool("Warn About Bad ACM", g.mWarnAboutBadACM),
            Bool("Warn About 8Bit Sound", g.mWarnAbout8BitSound),
            Bool("Warn About Making Pet", g.mWarnAboutMakingPet),
            Bool("Warn About Performance", g.mWarnAboutPerformance),
            Bool("Warn About Workspace", g.mWarnAboutWorkspace),
            Bool("Warn About No Breed", g.mWarnAboutNoBreed),
            Bool("Warn About No Breed", g.mWarnAboutNoBreed2),
            Bool("Warn About No Family Model", g.mWarnAboutNoFamilyModel)};
}

bool ScreenSaverStart()
{
    // False as well while the screen saver globals do not exist, so the gauge can ask at any time.
    const CSSvGlobals* ssv = Get_SSvGlobals();
    return ssv && ssv->mRunning;
}

// A new day when the day of the year or the year differs (local time).
bool OnAnotherDay(int32_t now, int32_t last)
{
    // Stored times are 32 bits; read them as unsigned so they last past 2038.
    time_t a = static_cast<time_t>(static_cast<uint32_t>(now));
    time_t b = static_cast<time_t>(static_cast<uint32_t>(last));
    std::tm ta{}, tb{};
    localtime_r(&a, &ta);
    localtime_r(&b, &tb);
    // The year is compared too, because two launches a year apart can share the same day of the
    // year.
    return ta.tm_yday != tb.tm_yday || ta.tm_year != tb.tm_year;
}

// Finds `text` among `keys` and copies the paired entry of `values` over it when it fits.
bool ReplaceFromList(char* text, size_t size, const tlvector<char*>& keys, const tlvector<char*>& values)
{
    if (!text || size == 0) return false;
    // The bound on both lists keeps a key without a partner from being used. The first match ends
    // the search, even when its value turns out not to fit.
    for (int i = 0; i < keys.GetCount() && i < values.GetCount(); ++i) {
        if (!platform::SameNameIgnoringCase(text, keys[i])) continue;
        size_t length = std::strlen(values[i]);
        // The comparison leaves room for the terminator: a value of 7 characters needs a buffer of
        // 8. When it does not fit, the text stays as it was rather than being cut.
        if (length >= size) {
            platform::Trace(platform::kTraceWarning, "#### WARNING: translation of \"%s\" does not fit in %zu bytes",
                            keys[i], size);
            return false;
        }
        std::memmove(text, values[i], length + 1);
        return true;
    }
    return false;
}

void CopyPath(char* out, const std::string& path, const char* what)
{
    // Emptied first, so a path that is too long leaves an empty string and never a cut one that
    // could name some other place. The buffer must hold kPathSize bytes.
    out[0] = 0;
    if (path.size() >= CShlGlobals::kPathSize) {
        platform::Trace(platform::kTraceError, "###ERROR: the %s is too long: %s", what, path.c_str());
        return;
    }
    std::memcpy(out, path.c_str(), path.size() + 1);
}

} // namespace

void SetInitGaugeHost(InitGaugeHost* host) { g_InitGaugeHost = host; }

InitGaugeHost* GetInitGaugeHost() { return g_InitGaugeHost; }

// Without an instance of its own the shell stands on the program's module, so its resources are found.
CShlGlobals::CShlGlobals(HINSTANCE instance)
    : mTactileMouse(std::make_unique<MMouseDevice>()), mInstance(instance ? instance : GetProgramModule())
{
    // The current time goes into both launch fields. ReadStoredSettings later reads the
    // first-launch time from the store into its field, while mThisLaunch keeps the time of this
    // start.
    platform::LocalTimeValue now = platform::LocalTime();
    mTimeFirstLaunched = mThisLaunch = static_cast<int32_t>(now.seconds);
    // Gives 14 times a number from 15 to 24, so 210 to 336 in steps of 14. LoadGlobals replaces it
    // with 20 on a first run.
    mInterval = 14 * (15 + platform::GlobalRandom().Next() % 10);
    CopyPath(mRootPath, platform::ThePathResolver().ContentRoot().string(), "program root");
    std::error_code ec;
    // The call with an error code does not throw when the link cannot be read; the path is then
    // empty and so is the program name.
    CopyPath(mFullProgramName, std::filesystem::read_symlink("/proc/self/exe", ec).string(), "program path");
    GetKoviString(7170, mLastUserName, sizeof mLastUserName);
    GetKoviString(7002, mPlaypenWallpaper, sizeof mPlaypenWallpaper);
    MakeVersionString(mVersionText, mVersionNumber);
}

CShlGlobals::~CShlGlobals()
{
    mTactileMouse.reset();
    if (mPopupMenu) XMenu::Destroy(mPopupMenu);
    // The program's own module may stand in the list, and it is not this object's to free; the
    // test leaves it loaded.
    for (HINSTANCE module : mResourceModules)
        if (module != mInstance) LoadedModule::Free(module);
    for (HINSTANCE module : mSoundModules) LoadedModule::Free(module);
    // The translation lists point into this block, so they must not be used once it is gone.
    delete mTranslationKit;
    delete mTranslationKitUnicode;
}

void CShlGlobals::ReadStoredSettings()
{
    // Puts the default wallpaper text in place before the store is asked, so a value left from
    // earlier in the run is not carried along.
    GetKoviString(7002, mPlaypenWallpaper, sizeof mPlaypenWallpaper);
    ReadSetting(Text("Playpen Wallpaper", mPlaypenWallpaper), false);
    for (const SettingRef& s : ShlCounters(*this)) ReadSetting(s, false);
    for (const SettingRef& s : ShlUserSettings(*this)) ReadSetting(s, false);
    ReadSetting(Shorts("Pets in Playpen", mPetsInPlaypen), false);
    ReadSetting(Int("Last Run Mode", mLastRunMode), false);
    for (const SettingRef& s : ShlDebugSwitches(*this)) ReadSetting(s, true);
    mDebugSpare = false;
    ReadSetting(Int("Time Last Launched", mLastLaunch), false);
    // A running gauge keeps its total, since a change halfway would make the bar jump. Otherwise
    // the count saved by the last start is taken, with the same fallback numbers as in
    // BeginInitGasGuage.
    if (!mGaugeOn) mGaugeTotal = g_DataFile.GetInstTLInt("Num Inits", (mInitialMode == 0 || mInitialMode == 1) ? 506 : 578);
}

std::vector<SettingDescription> CShlGlobals::DescribeSettings() const
{
    // The cast is needed only because SettingRef holds writable pointers. Describe merely reads
    // through them, so the method stays const in effect.
    CShlGlobals& g = const_cast<CShlGlobals&>(*this);
    // In the order of the store's table; Describe lists the wallpaper only once.
    std::vector<SettingRef> all = {Text("Kovi Root Path", g.mRootPath),
                                   Text("Kovi Full Program Name", g.mFullProgramName),
                                   Text("Playpen Wallpaper", g.mPlaypenWallpaper)};
    for (const SettingRef& s : ShlCounters(g)) all.push_back(s);
    for (const SettingRef& s : ShlUserSettings(g)) all.push_back(s);
    all.push_back(Shorts("Pets in Playpen", g.mPetsInPlaypen));
    all.push_back(Int("Run Mode", g.mRunMode));
    all.push_back(Int("Last Run Mode", g.mLastRunMode));
    all.push_back(Int("Time Last Launched", g.mLastLaunch));
    all.push_back(Int("Num Inits", g.mGaugeTotal));
    for (const SettingRef& s : ShlDebugSwitches(g)) all.push_back(s);
    return Describe(all);
}

void CShlGlobals::LoadGlobalsNeededForSSV()
{
    // The part of loading that needs neither modules nor game content. LoadGlobals runs it first,
    // so both paths are in the store before anything that can raise an error.
    MakeVersionString(mVersionText, mVersionNumber);
    GetKoviString(7002, mPlaypenWallpaper, sizeof mPlaypenWallpaper);
    ReadSetting(Text("Playpen Wallpaper", mPlaypenWallpaper), false);
    WriteSetting(Text("Kovi Root Path", mRootPath));
    WriteSetting(Text("Kovi Full Program Name", mFullProgramName));
}

void CShlGlobals::LoadGlobals()
{
    LoadGlobalsNeededForSSV();
    ReadStoredSettings();
    mActive = true;
    mShlMode = eShlNormal;

    // Can raise an error, and it sets mRunMode. It has to come before the \"Run Mode\" entry is
    // written and before the game content is asked for anything.
    LoadResourcesAndInitMode();
    XGameContent* game = XGameContent::Get();
    if (game) game->LoadIconsAndTexts();

    if (mFirstTimeRun) mInterval = 20;
    g_DataFile.SetInstTLInt("Run Mode", mRunMode);

    if (game) game->LoadCatalogue();

    // Must stay ahead of the write of \"Time Last Launched\" below. The field keeps the previous
    // launch for the whole run; only the stored value moves on to this one.
    mFirstLaunchToday = OnAnotherDay(mThisLaunch, mLastLaunch);
    if (game) game->LoadAdoptedPets();
    g_DataFile.SetInstTLInt("Time Last Launched", mThisLaunch);

    // The search switches read from the store take effect here, after the loads above have been
    // done.
    UpdateSearchOrder();
}

void CShlGlobals::SaveGlobals()
{
    WriteSetting(Text("Kovi Root Path", mRootPath));
    WriteSetting(Text("Kovi Full Program Name", mFullProgramName));
    // The flag is written only on the run that clears it; the loop below skips it by comparing
    // field addresses, not names.
    if (mFirstTimeRun) {
        mFirstTimeRun = false;
        g_DataFile.SetInstTLBool("First Time Run", false);
    }
    for (const SettingRef& s : ShlCounters(*this))
        if (s.field != &mFirstTimeRun) WriteSetting(s);
    // A start that was abandoned or failed stops here, so settings from an incomplete start do not
    // overwrite the user's stored ones.
    if (!mStartupComplete) return;
    for (const SettingRef& s : ShlUserSettings(*this)) WriteSetting(s);
    // The mode of this run becomes the last one only after a completed start, so the next run
    // compares with a session that really took place.
    mLastRunMode = mRunMode;
    WriteSetting(Int("Last Run Mode", mLastRunMode));
    SavePetsLeftOut();
}

void CShlGlobals::SavePetsLeftOut()
{
    // Outside normal running the list of pets out would not be meaningful, so the stored one is
    // left alone.
    if (mShuttingDown || !mStartupComplete) return;
    // Starts as zeros, so slots the game does not fill are stored as 0, and without game content
    // all eight are.
    int16_t ids[8] = {};
    if (XGameContent* game = XGameContent::Get()) game->ListPetsLeftOut(ids, 8);
    std::memcpy(mPetsInPlaypen, ids, sizeof ids);
    WriteSetting(Shorts("Pets in Playpen", mPetsInPlaypen));
}

void CShlGlobals::UpdateSearchOrder()
{
    // Exactly one switch may be on. With files first and default both on the sum is 2, with none
    // on it is 0, and either way only the default remains. Files come first only when that switch
    // stands alone.
    int on = int(mSearchFilesFirst) + int(mSearchResourcesFirst) + int(mSearchDefault);
    if (on != 1) {
        mSearchFilesFirst = false;
        mSearchResourcesFirst = false;
        mSearchDefault = true;
    }
    mFilesFirst = mSearchFilesFirst;
}

void CShlGlobals::LoadResourcesAndInitMode()
{
    // Keeps the position of each module, which the run mode needs. The list itself closes up over
    // missing modules, so an index into mResourceModules does not tell the species.
    HINSTANCE found[3] = {};
    for (int i = 0; i < 3; ++i) {
        found[i] = LoadAndCheckLibrary(kResourceModules[i], true, 0, 0);
        // A species module is known by its logo.
        if (i > 0 && found[i] && !found[i]->FindResource("logo", "bmp")) {
            platform::Trace(platform::kTraceWarning, "#### WARNING: %s has no logo: not used", kResourceModules[i]);
            LoadedModule::Free(found[i]);
            found[i] = nullptr;
        }
        // Appended at once, so if an error is raised below, the destructor still frees the modules
        // that did load.
        if (found[i]) mResourceModules.Append(found[i]);
    }
    // Without the first module nothing can run, whatever species modules are present.
    if (!found[0]) KoviRaiseText(kErrFileNotFound, kResourceModules[0]);
    if (!found[1] && !found[2])
        KoviRaiseText(kErrFileNotFound, (platform::GlobalRandom().Next() & 4) ? kResourceModules[1] : kResourceModules[2]);
    // Both species give kRunModeKovi, only the second entry kRunModeRuvo, and only the third
    // kRunModeMauk. The last branch is right only because the case with neither was raised above.
    mRunMode = found[1] && found[2] ? kRunModeKovi : found[1] ? kRunModeRuvo : kRunModeMauk;

    // Sound is optional: a module that does not load is passed over and the start goes on with the
    // rest.
    for (const char* path : kSoundModules)
        if (HINSTANCE sound = LoadAndCheckLibrary(path, true, 0, 0)) mSoundModules.Append(sound);

    // Both lists are complete now, so their capacity is brought down to what they hold.
    mResourceModules.SetCapacity(mResourceModules.GetCount());
    mSoundModules.SetCapacity(mSoundModules.GetCount());
}

namespace {

// A module the system's loader would have ended the program on is named in a box once a run; the program goes on
// without it.
void TellStoppedModuleOnce(const std::filesystem::path& path)
{
    static std::set<std::string> told;
    // Insertion fails for a path already in the set, which silences repeats for the rest of the
    // run. The path counts as told even when there is no message object to show the box.
    if (!told.insert(path.string()).second) return;
    constexpr int kErrorTitle = 5500, kErrorHead = 5513;
    constexpr uint32_t kExclamation = 0x30;
    // The reason comes from the last refusal on record, so this has to be called straight after
    // the failed load, before another module is tried.
    const std::string text = platform::RefusalText(platform::LastModuleRefusal(), path);
    if (XUserMessages* messages = XUserMessages::Get())
        messages->ErrorMessageStr(kErrDataCorruption, text.c_str(), kErrorTitle, kErrorHead, kExclamation, true);
}

} // namespace

// The system names its modules "X.dll". Here a data module is the resource pack "X.pack" and a code module the
// shared library "X.so"; both are looked up like every other file of the program (letter case ignored).
HINSTANCE CShlGlobals::LoadAndCheckLibrary(const char* relativePath, bool asData, long, long)
{
    // Each call counts as one step of the start-up gauge, even one with a null path. In a screen
    // saver start this can throw eSSEarlyAbort before anything is loaded.
    if (CShlGlobals* g = Get_ShlGlobals()) g->UpdateInitGasGuage();
    if (!relativePath) return nullptr;

    std::string name = relativePath;
    // The length test keeps the subtraction from wrapping on short names. \"\\Resource\\Intro
    // Retail.dll\" becomes \"\\Resource\\Intro Retail.so\" when loaded as code; a name with
    // another ending passes unchanged.
    if (name.size() >= 4 && platform::SameNameIgnoringCase(std::string_view(name).substr(name.size() - 4), ".dll"))
        name.replace(name.size() - 4, 4, asData ? ".pack" : ".so");
    char full[kPathSize];
    MakeFullPath(name.c_str(), full, sizeof full);

    const platform::PathResolver& resolver = platform::ThePathResolver();
    platform::ResolvedPath where = resolver.ResolveForReading(full);
    // A code module missing on disk may be built into the program: the module loader looks for it first.
    const bool maybeBuiltIn = !asData && where.status == platform::PathStatus::Missing;
    // Only a code module that is plainly missing goes on to the loader. A refused name stops here
    // for both sorts, so it cannot slip through as a built-in module.
    if (!where.Ok() && !maybeBuiltIn) {
        platform::Trace(platform::kTraceWarning, "#### WARNING: module %s %s", relativePath,
                        where.Refused() ? "refused: its name leaves the program's folders" : "not found");
        return nullptr;
    }
    // When the folder cannot be resolved the loader gets an empty list of folders rather than an
    // early failure, which still leaves built-in modules a chance.
    platform::ResolvedPath folder = resolver.ResolveForReading("\\Resource");
    platform::ModuleFolders folders(folder.Ok() ? std::vector<std::filesystem::path>{folder.path}
                                                : std::vector<std::filesystem::path>{});

    platform::ModuleStatus status = platform::ModuleStatus::kNotFound;
    HINSTANCE module = asData ? LoadedModule::LoadData(folders, where.path, &status)
                              : LoadedModule::LoadCode(folders, where.path, platform::kModuleInterfaceVersion, &status);
    if (!asData && status == platform::ModuleStatus::kStopsTheLoader) TellStoppedModuleOnce(where.path);
    // Unlike the other failures, a code module of the wrong version raises an error instead of
    // answering null, so callers that treat null as optional are still stopped. Data modules are
    // not checked for this.
    if (!asData && (status == platform::ModuleStatus::kMissingVersion || status == platform::ModuleStatus::kWrongVersion))
        KoviRaiseText(kErrIncompatibleVersion, relativePath);
    return module;
}

char* CShlGlobals::MakeFullPath(const char* path, char* out, size_t outSize)
{
    // Used when the caller passes no buffer. The next such call overwrites it, so the result must
    // be used or copied before then.
    static char shared[kPathSize];
    if (!out) {
        out = shared;
        outSize = sizeof shared;
    }
    if (outSize == 0) return out;
    if (!path) path = "";
    const CShlGlobals* g = Get_ShlGlobals();
    // Until the globals exist, and when the root did not fit its buffer, paths are taken relative
    // to the current folder.
    std::string full = g && g->mRootPath[0] ? g->mRootPath : ".";
    // With root R, \".\\a.txt\" and \"\\a.txt\" both become \"R\\a.txt\", and so does a bare
    // \"a.txt\". A path with a colon in second place, such as \"C:\\a.txt\", is kept whole without
    // the root.
    if (path[0] == '.')
        full += path + 1;
    else if (path[0] == '\\')
        full += path;
    else if (path[0] && path[1] == ':')
        full = path;
    else
        full = full + "\\" + path;
    // A path that does not fit yields an empty string, not a null pointer, so callers have to look
    // at the first character to notice it.
    if (full.size() >= outSize) {
        platform::Trace(platform::kTraceError, "###ERROR: path too long: %s", full.c_str());
        out[0] = 0;
        return out;
    }
    std::memcpy(out, full.c_str(), full.size() + 1);
    return out;
}

void CShlGlobals::MakeVersionString(char* out, int version)
{
    // Top four bits are the kind, the next four the major number, then three bytes. 0x35021A07
    // gives kind 3, then 5, 02 and 26, and the final 7, so \"5.02.26b7\".
    uint32_t v = static_cast<uint32_t>(version);
    // The buffer must hold 16 bytes. The longest result, such as \"15.255.255b255\", is 14
    // characters and a terminator.
    int n = std::snprintf(out, 16, "%u.%02u.%02u", (v >> 24) & 0xF, (v >> 16) & 0xFF, (v >> 8) & 0xFF);
    uint32_t kind = v >> 28;
    // Kind 0 carries no suffix, so the lowest byte is then not shown at all: 0x05021A07 reads
    // \"5.02.26\".
    if (kind == 0 || n < 0) return;
    char letter = kind == 1 ? 'd' : kind == 2 ? 'a' : kind == 3 ? 'b' : kind == 4 ? 'g' : '?';
    std::snprintf(out + n, 16 - static_cast<size_t>(n), "%c%u", letter, v & 0xFF);
}

void CShlGlobals::SetShlRect(const XRect& rect)
{
    // Only the size is kept: a rectangle from (100, 50) to (740, 530) becomes 640 by 480 at the
    // origin. The screen port, if there is one, is resized to match.
    mShlRect = XRect(0, 0, rect.Width(), rect.Height());
    if (XDrawPort::theirScreenDrawPort) XDrawPort::theirScreenDrawPort->ResizeScreenPort(rect.Width(), rect.Height());
}

uint32_t CShlGlobals::LoadPopupMenu(int id)
{
    // The object owns one popup menu at a time, so the previous one goes before the new one is
    // loaded, and handles from an earlier call must not be used afterwards.
    if (mPopupMenu) XMenu::Destroy(mPopupMenu);
    mPopupMenu = XMenu::Load(id);
    const XMenu* menu = XMenu::Find(mPopupMenu);
    // Answers the first submenu, or 0 when the load failed. The whole menu stays in mPopupMenu and
    // is destroyed from here, so callers must not destroy what they get.
    return menu ? menu->GetSubMenu(0) : 0;
}

int CShlGlobals::DoMessageBox2(uint32_t owner, int stringId, const char* text, unsigned style)
{
    XUserMessages* messages = XUserMessages::Get();
    return messages ? messages->StringMessageBox(owner, stringId, text, style) : 0;
}

void CShlGlobals::BeginInitGasGuage()
{
    mGaugeOn = true;
    mGaugeCount = 0;
    // No real edge has this value, so the first bar position computed counts as a change and is
    // drawn.
    mGaugeRight = INT_MIN;
    mGaugeCursorKept = false;
    mGaugeTotal = g_DataFile.GetInstTLInt("Num Inits", (mInitialMode == 0 || mInitialMode == 1) ? 506 : 578);
    // Input already waiting when the start begins is dropped, so the key or click that set the
    // screen saver off does not end it at the first step.
    if (ScreenSaverStart())
        if (InitGaugeHost* host = GetInitGaugeHost()) host->RemoveWaitingInput();
}

void CShlGlobals::UpdateInitGasGuage()
{
    if (!mGaugeOn) return;
    InitGaugeHost* host = GetInitGaugeHost();
    // The resting position is taken at the first step that has a host; later mouse moves are
    // measured against it and not against each other, so slow drift adds up.
    if (host && !mGaugeCursorKept) {
        mGaugeCursor = host->CursorPosition();
        mGaugeCursorKept = true;
    }
    // Counted before the tests for total and host, so EndInitGasGuage saves the true number of
    // steps even when nothing was drawn. The total test also guards the division below.
    ++mGaugeCount;
    if (mGaugeTotal <= 0 || !host) return;

    if (ScreenSaverStart()) {
        if (host->KeyOrButtonWaiting()) {
            platform::Trace(platform::kTraceShell, "### Early abort: from key or mouse down");
            // Passes through whatever was loading at the time, so code between BeginInitGasGuage
            // and EndInitGasGuage has to hold its resources in owners that clean up after
            // themselves.
            throw eSSEarlyAbort;
        }
        if (host->MouseMoveWaiting()) {
            XPoint p = host->CursorPosition();
            // Small jitter is forgiven: from (100, 100) a move to (101, 99) goes on, a move to
            // (102, 100) ends the start. Mouse messages can arrive without real movement, so the
            // message alone is not enough.
            if (std::abs(p.x - mGaugeCursor.x) >= 2 || std::abs(p.y - mGaugeCursor.y) >= 2) {
                platform::Trace(platform::kTraceShell, "### Early abort: from WM_MOUSEMOVE");
                throw eSSEarlyAbort;
            }
        }
    }

    XRect gauge = host->GaugeRect();
    if (gauge.IsEmpty()) return;
    // A start with more steps than the last one keeps the bar inside its frame.
    int64_t filled = int64_t(gauge.right - gauge.left) * std::min(mGaugeCount, mGaugeTotal) / mGaugeTotal;
    // For a frame from 10 to 210 with 50 of 200 steps done, 200 * 50 / 200 is 50, so the bar ends
    // at 60. The product is taken in 64 bits so it cannot overflow.
    int right = gauge.left + static_cast<int>(filled);
    // Many steps do not move the edge by a whole pixel; those cause no redraw.
    if (right == mGaugeRight) return;
    mGaugeRight = right;
    XRect invalid(gauge.left - 1, gauge.top - 1, right + 1, gauge.bottom + 1);
    // In a screen saver start the gauge sits within the splash picture, so the area to redraw is
    // shifted by that picture's corner. The bar's right edge is passed on unshifted.
    if (ScreenSaverStart())
        if (const CDlgGlobals* dlg = Get_DlgGlobals()) invalid.Offset(dlg->mSplashRect.left, dlg->mSplashRect.top);
    host->ShowGauge(right, invalid);
}

void CShlGlobals::EndInitGasGuage()
{
    // The steps counted now become the total for the next start, so the bar adjusts itself when
    // the amount of loading changes.
    g_DataFile.SetInstTLInt("Num Inits", mGaugeCount);
    mGaugeOn = false;
}

void CShlGlobals::LoadTranslationKit(bool withUnicode)
{
    // The lists hold pointers into the old kit's text, so they are emptied before that block is
    // deleted.
    mTranslateFrom.Clear();
    mTranslateTo.Clear();
    delete mTranslationKit;
    mTranslationKit = nullptr;
    delete mTranslationKitUnicode;
    mTranslationKitUnicode = nullptr;

    auto kit = std::make_unique<XMemory>();
    kit->XLoadFromFile("\\Resource\\translationkit.txt", "r", kXMemTrailingZero, true);
    // The lock is kept on purpose: the lists point into these bytes, and unlocking would let the
    // block move. It ends only when the kit is deleted.
    char* text = static_cast<char*>(kit->XLock());
    if (text) ParseTranslationKit(text, static_cast<size_t>(kit->size));
    mTranslationKit = kit.release();

    if (withUnicode) {
        // Read as it stands: dropping carriage-return bytes would break its two-byte characters.
        auto twin = std::make_unique<XMemory>();
        twin->XLoadFromFile("\\Resource\\translationkitunicode.txt", "rb", kXMemTrailingZero, true);
        mTranslationKitUnicode = twin.release();
    }
}

// Splits the text in place into pairs of source, tab, translation and line feed, and answers the
// number of pairs. The lists keep pointers into the text, which must therefore stay writable,
// alive and at the same address as long as they are used.
int CShlGlobals::ParseTranslationKit(char* text, size_t size)
{
    mTranslateFrom.Clear();
    mTranslateTo.Clear();
    if (!text) return 0;
    char* p = text;
    char* end = text + size;
    // A zero or 0xFF byte ends the kit wherever it stands; the text after it is not read.
    auto stop = [](char c) { return c == 0 || static_cast<unsigned char>(c) == 0xFF; };
    while (p < end && !stop(*p)) {
        char* source = p;
        while (p < end && !stop(*p) && *p != '\t' && *p != '\n') ++p;
        if (p == end || stop(*p)) break;
        if (*p == '\n') {
            platform::Trace(platform::kTraceWarning, "#### WARNING: translation kit line without a tab skipped");
            ++p;
            continue;
        }
        *p++ = 0;
        // For \"Yes\\tOui\\r\\n\" the tab, the carriage return and the line feed each become zero,
        // leaving \"Yes\" and \"Oui\". A second tab on the line belongs to the translation.
        char* translation = p;
        while (p < end && !stop(*p) && *p != '\n') ++p;
        // The last translation must end within the text; one that runs off its end is dropped.
        if (p == end) break;
        bool last = *p != '\n';
        // The first test keeps an empty translation from looking at the byte before it, which
        // belongs to the source.
        if (p > translation && p[-1] == '\r') p[-1] = 0;
        *p++ = 0;
        // A line without a source is dropped because it would match empty texts. An empty
        // translation is kept and turns its source into an empty string.
        if (*source) {
            mTranslateFrom.Append(source);
            mTranslateTo.Append(translation);
        }
        if (last) break;
    }
    return mTranslateFrom.GetCount();
}

bool CShlGlobals::TranslateANSIString(char* text, size_t size) const
{
    return ReplaceFromList(text, size, mTranslateFrom, mTranslateTo);
}

bool CShlGlobals::InverseTranslateANSIString(char* text, size_t size) const
{
    // The same search with the lists exchanged. When several sources share one translation, the
    // first of them in the kit is the one that comes back.
    return ReplaceFromList(text, size, mTranslateTo, mTranslateFrom);
}

void CSSvGlobals::ReadStoredSettings()
{
    for (const SettingRef& s : SSvSettings(*this)) ReadSetting(s, false);
}

std::vector<SettingDescription> CSSvGlobals::DescribeSettings() const
{
    return Describe(SSvSettings(const_cast<CSSvGlobals&>(*this)));
}

void CSSvGlobals::LoadGlobals()
{
    ReadSetting(Int("SSV Mode", mSSVMode), false);
    ReadSetting(Int("SSV Slide Delay", mSlideDelay), false);
    ReadSetting(Bool("SSV Play Sound", mPlaySound), false);
    ReadSetting(Bool("SSV Showcase Msg", mShowcaseMsg), false);
    // The stored number is not read but counted afresh, so pets added or removed since the last
    // run are taken into account.
    SetNumAdoptedKovi();
}

void CSSvGlobals::SaveGlobals()
{
    // Only these two go back to the store here; the mode, the slide delay and the sound switch are
    // left as they stand there.
    WriteSetting(Int("SSV Num Adopted", mNumAdopted));
    WriteSetting(Bool("SSV Showcase Msg", mShowcaseMsg));
}

void CSSvGlobals::SetNumAdoptedKovi()
{
    XGameContent* game = XGameContent::Get();
    // Without game content the count is 0, and that 0 is written to the store too.
    mNumAdopted = game ? game->CountAdoptedPetsPresent() : 0;
    WriteSetting(Int("SSV Num Adopted", mNumAdopted));
}

CDlgGlobals::~CDlgGlobals() { LoadedModule::Free(mIntroModule); }

void CDlgGlobals::ReadStoredSettings()
{
    for (const SettingRef& s : DlgSettings(*this)) ReadSetting(s, false);
}

std::vector<SettingDescription> CDlgGlobals::DescribeSettings() const
{
    return Describe(DlgSettings(const_cast<CDlgGlobals&>(*this)));
}

void CDlgGlobals::LoadGlobals()
{
    ReadStoredSettings();
    LoadedModule::Free(mIntroModule);
    mIntroModule = CShlGlobals::LoadAndCheckLibrary(kIntroModule, false, 0, 0);
    // The intro module is required and is loaded as code, so its absence is an error and not just
    // a null pointer.
    if (!mIntroModule) KoviRaiseText(kErrFileNotFound, kIntroModule);
    // The closing backslash is part of the folder's text, so a file name can be appended directly.
    CShlGlobals::MakeFullPath("\\KoviPix\\", mPhotoFolder, sizeof mPhotoFolder);
}

void CDlgGlobals::SaveGlobals()
{
    for (const SettingRef& s : DlgSettings(*this)) WriteSetting(s);
}

CShlGlobals* Get_ShlGlobals() { return g_ShlGlobals; }

CSSvGlobals* Get_SSvGlobals() { return g_SSvGlobals; }

CDlgGlobals* Get_DlgGlobals() { return g_DlgGlobals; }

void NewGlobals(HINSTANCE instance)
{
    // Objects that already exist are kept, so a second call does nothing and its instance is
    // ignored. While the shell's constructor runs, Get_ShlGlobals still answers null, because the
    // pointer is set only afterwards.
    if (!g_ShlGlobals) g_ShlGlobals = new CShlGlobals(instance);
    if (!g_SSvGlobals) g_SSvGlobals = new CSSvGlobals();
    if (!g_DlgGlobals) g_DlgGlobals = new CDlgGlobals();
}

void DeleteGlobals()
{
    // The reverse of the order of creation, with the shell last because it owns the shared
    // modules. Each pointer is cleared after its destructor has run, and a further call is
    // harmless since deleting null does nothing.
    delete g_DlgGlobals;
    g_DlgGlobals = nullptr;
    delete g_SSvGlobals;
    g_SSvGlobals = nullptr;
    delete g_ShlGlobals;
    g_ShlGlobals = nullptr;
}
