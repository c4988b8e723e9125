// The application-wide settings objects (shell, screen saver, dialogs), reached through Get_ShlGlobals and kin,
// loaded from and saved to the settings store g_DataFile.
#pragma once
#include "Engine/core/XDLink.h"
#include "Engine/core/XStruct.h"
#include "Engine/files/LoadedModule.h"
#include "Platform/XGeometry.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MMouseDevice;
class VrelSprite;
class XMemory;

// The window mode of the current area.
enum EShlMode : int32_t {
    eShlAdoption = 0,
    eShlAddOn = 1,
    eShlNormal = 2,
    eShlFullscreen = 3,
    eShlScreenSaver = 4,
    eShlBackground = 5,
};

// Thrown to end a screen-saver start at once when the user touches a key or the mouse.
enum ESSEarlyAbortError : int32_t { eSSEarlyAbort = 1 };

// What loading and saving the settings asks of the game above them: its icons and texts, the content catalogue,
// the adopted pets and which of them are out. The game installs its answers; without them there is none to load.
class XGameContent {
public:
    virtual ~XGameContent() = default;
    virtual void LoadIconsAndTexts() = 0;
    virtual void LoadCatalogue() = 0;
    virtual void LoadAdoptedPets() = 0;
    // The session ids of the pets out in the world that stay out at exit, in the world's order, at most `max`.
    virtual int ListPetsLeftOut(int16_t* ids, int max) = 0;
    // Adopted pets of one's own that are at home (not dependants, not away).
    virtual int CountAdoptedPetsPresent() = 0;

    static XGameContent* Get() { return theirContent; }
    static void Install(XGameContent* content) { theirContent = content; }

private:
    static inline XGameContent* theirContent = nullptr;
};

// One stored setting as text, for showing the effective settings.
struct SettingDescription {
    std::string name;
    std::string value;
    bool operator==(const SettingDescription&) const = default;
};

class CShlGlobals {
public:
    // Run modes: the editions the resource modules allow.
    static constexpr int kRunModeMauk = 0;
    static constexpr int kRunModeRuvo = 1;
    static constexpr int kRunModeKovi = 2;

    explicit CShlGlobals(HINSTANCE instance = nullptr);
    ~CShlGlobals();
    CShlGlobals(const CShlGlobals&) = delete;
    CShlGlobals& operator=(const CShlGlobals&) = delete;

    void LoadGlobals();
    void SaveGlobals();
    void SavePetsLeftOut();
    void LoadGlobalsNeededForSSV();
    // Reads every stored value into its field, defaults where a value is missing; writes nothing.
    void ReadStoredSettings();
    std::vector<SettingDescription> DescribeSettings() const;

    // Unless exactly one search switch is on, the default order is taken; files first = "Search Files First".
    void UpdateSearchOrder();
    // Loads the edition resource and sound modules and sets the run mode; error 6 when the Kovi module or both
    // species modules are missing.
    void LoadResourcesAndInitMode();

    // Loads a module named by its system path ("\Resource\Kovi 5 Rez.dll"). A data module is the resource pack
    // of the same name with the extension ".pack"; a code module is the shared library with the extension ".so".
    // Other extensions are kept. Only the module folder "\Resource" of the content root is searched. A code
    // module without the right version export raises error 10. Null when the module is missing or refused.
    static HINSTANCE LoadAndCheckLibrary(const char* relativePath, bool asData, long = 0, long = 0);
    // Root path + the path: ".x" -> root + "x", "\x" -> root + "\x", "C:x" unchanged, "x" -> root + "\x".
    // Writes at most outSize bytes (a shared buffer when out is null); a path that does not fit gives "".
    // What it makes is opened through the path resolver, which refuses drive names and "..".
    static char* MakeFullPath(const char* path, char* out = nullptr, size_t outSize = kPathSize);
    // "%d.%02d.%02d" of bits 24-27, 16-23 and 8-15; when the top four bits are set, a letter and the low byte.
    // At most 15 characters.
    static void MakeVersionString(char* out, int version);

    void SetShlRect(const XRect& rect);
    // Loads menu `id` as the popup menu (replacing the one loaded before) and answers its first submenu; 0 when
    // there is no such menu.
    uint32_t LoadPopupMenu(int id);
    // A message box through the dialogs' string message box.
    int DoMessageBox2(uint32_t owner, int stringId, const char* text, unsigned style);

    void BeginInitGasGuage();
    // Counts one start-up step and moves the splash screen's bar; throws ESSEarlyAbortError when input arrives
    // during a screen-saver start.
    void UpdateInitGasGuage();
    void EndInitGasGuage();

    // Loads "\Resource\translationkit.txt" (a loose file or a module resource; error 14 when there is none) and
    // parses it; with the Unicode twin also loads "\Resource\translationkitunicode.txt", unparsed.
    void LoadTranslationKit(bool withUnicode);
    // Parses a translation kit in place: lines "source<TAB>translation<LF>" up to a zero or 0xFF byte; the tab
    // and the line feed become string ends. Lines without a tab are skipped. The lists point into the text,
    // which must outlive them. Answers the number of pairs.
    int ParseTranslationKit(char* text, size_t size);
    // Replaces the text (in a buffer of `size` bytes) by its translation, or its translation by the source text;
    // letter case is ignored. A replacement that does not fit the buffer is not made. Answers whether it was.
    bool TranslateANSIString(char* text, size_t size) const;
    bool InverseTranslateANSIString(char* text, size_t size) const;

    static constexpr size_t kPathSize = 260;

    // Debug switches, read only and never saved.
    bool mDebugToMono = true;
    bool mFastRender = false;     // the ball model draws no textures
    bool mVeryFastRender = false; // the ball model draws no lines
    bool mKeypressDebugStuff = false;
    bool mVRecTestData = false;
    bool mProfileInfo = false;
    bool mDebugScreenSaver = false;
    bool mTestExceptions = false;
    bool mHyperMode = false; // frames follow each other at once
    bool mShowSliderBrain = false;
    bool mShowGoals = false;
    bool mShowEmotions = false;
    bool mShowPaletteRamp = false;
    bool mLongevity = false;
    bool mNoPetsInSSV = false;
    bool mDebugSpare = false; // forced off after loading
    bool mNoXCursor = false;
    int mCprintfChannels = -1;

    // The effective search order: loose files before module resources.
    bool mFilesFirst = false;
    bool mSearchFilesFirst = false;
    bool mSearchResourcesFirst = false;
    bool mSearchDefault = true;

    bool mFirstTimeRun = true;
    int mNumberConceptions = 0;
    int32_t mTimeFirstLaunched = 0;
    bool mActive = false;
    bool mMinimised = false;
    bool mScreenSaverRunning = false;
    bool mStartupComplete = false;
    bool mShuttingDown = false;
    int32_t mVersionNumber = 0x44000004;
    char mRootPath[kPathSize] = {};
    char mFullProgramName[kPathSize] = {};
    char mLastUserName[50] = {};
    EShlMode mShlMode = eShlNormal;
    int mRunMode = kRunModeKovi;
    int mLastRunMode = -1;
    // Set by the splash screen to 0, 1 or 2; chooses the gauge's default total.
    int mInitialMode = 2;

    // The whole screen; dirty-region merging and the stage's ports are sized by it.
    XRect mScreenRect{0, 0, 1024, 768};
    // The display's depth, recorded when the palette is made.
    int mBitsPerPixel = 32;
    XRect mWorkArea{0, 0, 1024, 768};
    // The play rectangle (left and top 0): the size of the screen draw port.
    XRect mShlRect{0, 0, 1024, 768};
    // Where the stage sits in its window; the screen draw port's origin.
    XPoint mStageOrigin{0, 0};
    // Asks the pet module to move the drawn hand to the pointer at once, at the end of the frame.
    bool mCursorJumpCutRequest = false;
    // Used by the clothes closet and the pet-door states.
    int mPetModuleWord = 0;
    // The tactile mouse's driver connection: always made, opened by start-up, closed while there is no driver.
    std::unique_ptr<MMouseDevice> mTactileMouse;

    // Frames drawn since start, raised by the pet module at the start of each drawn frame (the first is 1); a
    // tick that changes the area or finds the window minimised does not count.
    uint32_t mFrameCount = 0;
    // Input history, entry 0 the newest.
    bool mRightButtonHistory[10] = {};
    bool mLeftButtonHistory[10] = {};
    bool mRightDoubleClickHistory[10] = {};
    bool mLeftDoubleClickHistory[10] = {};
    XPoint mCursorHistory[10] = {};

    int16_t mPetsInPlaypen[8] = {};
    int mNumberTimesRun = 0;
    int32_t mThisLaunch = 0;
    int32_t mLastLaunch = 0;
    // This launch falls on another day than the last one.
    bool mFirstLaunchToday = false;
    // The frame at which the adoption centre or the carrying case last brought a pet out.
    uint32_t mLastPetOutFrame = 0;
    // The countdown to the pet module's check for a pet to come out.
    int mInterval = 0;

    // Source texts and their translations (the third list is not used by the shell).
    tlvector<char*> mTranslateFrom;
    tlvector<char*> mTranslateTo;
    tlvector<char*> mTranslateSpare;
    // The kit, locked while the lists point into it, and its Unicode twin.
    XMemory* mTranslationKit = nullptr;
    XMemory* mTranslationKitUnicode = nullptr;

    bool mGaugeOn = false;
    int mGaugeTotal = 0;
    int mGaugeCount = 0;

    bool mAutoSavePhotos = false;
    // The saving switch: a pet is saved without force only while it is set.
    bool mSavePets = true;
    bool mPhotoHasBackground = false;
    bool mCameraMovieMode = false;
    int mMaxNumberMovies = 300;
    bool mPlaySoundEffects = true;
    bool mPlayAreaSounds = true;
    bool mOnlySoundInFront = false;
    bool mCoverMouseHole = false;
    bool mNoHostsInScene = false;
    // "Keep Off Bottom": falling objects come to rest a little above the bottom edge of the play area.
    bool mKeepOffBottom = true;
    bool mWantBannerHelp = true;
    bool mWantDoorLocked = false;
    bool mStartInFullscreen = false;
    // Captions are drawn in black, for scenes with a light floor.
    bool mDarkCaptions = false;

    char mPlaypenWallpaper[kPathSize] = {};
    // "Day-Night Mode" as the scenes' day and night clock last read it (0 day, 1 cycle, 2 real time, 3 night).
    int mDayNightMode = 1;
    // "Weather Enabled": scenes with weather may start spells of snow and rain.
    bool mWeatherEnabled = true;
    // The string a notice asked for during a frame shows (kMsgPendingNotice and its shell request).
    int mPendingMessage = 0;
    // Used by the areas and the carrying case.
    bool mAreaFlag = true;
    int mAreaWord = -1;
    bool mCaseFlag = false;

    XPoint mPopupPosition{0, 0};
    bool mOwnerDrawnPopup = false;
    VrelSprite* mPopupTarget = nullptr;
    // The pet the user petted last.
    XTSmartPtr<VrelSprite> mLastPettedPet;
    // The pet the hand or a pet door treats as held.
    XTSmartPtr<VrelSprite> mHeldPet;
    // 0 lets a pet that went out through a pet door into the backyard.
    int mBackyardWord = 0;
    // Set to 10 when a sprite takes a click, counted down by the cursor sprite.
    int mClickCountdown = 0;
    // The pet the dialogs and menus act on; null for none.
    VrelSprite* mCurrentPet = nullptr;
    // A mother has been in the nursery long enough for her young to be born there.
    bool mNurserySettled = false;

    // The program's own module: string tables, menus, icons.
    HINSTANCE mInstance = nullptr;
    tlvector<HINSTANCE> mResourceModules;
    tlvector<HINSTANCE> mSoundModules;

    // Handles of the window layer; 0 is none.
    uint32_t mClassIcon = 0;
    uint32_t mMainMenu = 0;
    uint32_t mCurrentCursor = 0;
    // The window the stage is drawn into: the main window, or the screen-saver area's own window.
    uint32_t mHwndCurrent = 0;
    uint32_t mMainWindow = 0;
    // Raised while a modal box is up: mouse buttons are ignored and no pet comes out.
    int mModalBoxCount = 0;
    bool mPopupMenuUp = false;
    char mVersionText[512] = {};
    // The program realised the system palette itself.
    bool mPaletteIsOurs = false;
    int mMiniGameWord = 0;
    // Tested by a pet's answer to a cursor left still: 0 lets an adoption-centre pet go for the pet door.
    int mWiggleWord = 0;
    uint32_t mPopupMenu = 0;

private:
    // The right edge of the bar last shown, and the cursor when the gauge first counted.
    int mGaugeRight = 0;
    bool mGaugeCursorKept = false;
    XPoint mGaugeCursor{0, 0};
};

namespace buttonhistory {
// A button's history holds this frame first: a press went down this frame, a release came up this frame.
inline bool NewPress(const bool history[]) { return history[0] && !history[1]; }
inline bool NewRelease(const bool history[]) { return !history[0] && history[1]; }
// The left button's.
inline bool NewPress(const CShlGlobals& g) { return NewPress(g.mLeftButtonHistory); }
inline bool NewRelease(const CShlGlobals& g) { return NewRelease(g.mLeftButtonHistory); }
} // namespace buttonhistory

class CSSvGlobals {
public:
    void LoadGlobals();
    void SaveGlobals();
    // Counts the adopted pets at home that are not young ones and writes "SSV Num Adopted".
    void SetNumAdoptedKovi();
    void ReadStoredSettings();
    std::vector<SettingDescription> DescribeSettings() const;

    int mSSVMode = 0;
    int mSlideDelay = 20;
    bool mPlaySound = true;
    bool mPreview = false;
    int mPreviewParent = 0;
    // This run is a screen-saver run.
    bool mRunning = false;
    bool mShowcaseMsg = true;
    // The main window was minimised when the screen saver started.
    bool mWasMinimised = false;
    int mNumAdopted = 0;
};

class CDlgGlobals {
public:
    CDlgGlobals() = default;
    ~CDlgGlobals();
    CDlgGlobals(const CDlgGlobals&) = delete;
    CDlgGlobals& operator=(const CDlgGlobals&) = delete;

    // Reads the values and loads the intro module: error 6 when it is missing, 10 when it has no version export.
    void LoadGlobals();
    void SaveGlobals();
    void ReadStoredSettings();
    std::vector<SettingDescription> DescribeSettings() const;

    uint32_t mSplashWindow = 0;
    // Left and top are the offset by which the start-up gauge is moved in a screen-saver start.
    XRect mSplashRect;
    XRect mFamilyTreePosition{100, 100, 600, 600};
    uint32_t mPhotoDialog = 0;
    bool mPhotoDialogUp = false;
    bool mPhotoRequest = false;
    int mMaxAutoSavePhotos = 256;
    // Set while a transition area is shown; an ordinary area then shows the photo dialog again.
    bool mPhotoLock = false;
    // While not 0 no frame is drawn.
    int m_SkipTimerMsg = 0;
    int mPhotoType = 0;
    XRect mPhotoDialogPosition;
    XRect mMakeStarterPosition;
    HINSTANCE mIntroModule = nullptr;
    char mPhotoFolder[CShlGlobals::kPathSize] = {};

    // The adopted indices of the pets the birth and growing-up dialogs show; -1 for none.
    int32_t mDialogPets[5] = {-1, -1, -1, -1, -1};

    // "Adopt Now" asked for away from the counter: the adoption centre's counter takes it as a click on its
    // button at its next frame.
    bool mAdoptNowPending = false;
    bool mConfirmWebLaunch = true;
    bool mWarnUsedNametag = true;
    // Pending warnings, not saved.
    bool mAdoptedFolderWarningPending = false;
    bool mImportDamagedWarningPending = false;
    bool mImportMissingBreedWarningPending = false;
    // The warning about two mothers with young out at once was shown in this run.
    bool mTwoMothersWarned = false;
    bool mWarnAboutMonitor = true;
    bool mWarnAboutSoundInit = true;
    bool mWarnAboutNoACM = true;
    bool mWarnAboutBadACM = true;
    bool mWarnAbout8BitSound = true;
    bool mWarnAboutMakingPet = true;
    bool mWarnAboutPerformance = true;
    bool mWarnAboutWorkspace = true;
    // Both stored under "Warn About No Breed": the second one's state is what is saved.
    bool mWarnAboutNoBreed = true;
    bool mWarnAboutNoBreed2 = true;
    bool mWarnAboutNoFamilyModel = true;
};

// Null before NewGlobals and after DeleteGlobals.
CShlGlobals* Get_ShlGlobals();

namespace shellstate {
// The stage's play rectangle; `beforeStage` until there is a stage.
inline XRect PlayAreaOr(const XRect& beforeStage)
{
    const CShlGlobals* g = Get_ShlGlobals();
    return g ? g->mShlRect : beforeStage;
}
inline XRect PlayArea() { return PlayAreaOr(XRect()); }
inline bool ScreenSaverRunning()
{
    const CShlGlobals* g = Get_ShlGlobals();
    return g && g->mScreenSaverRunning;
}
} // namespace shellstate
CSSvGlobals* Get_SSvGlobals();
CDlgGlobals* Get_DlgGlobals();
void NewGlobals(HINSTANCE instance = nullptr);
void DeleteGlobals();
