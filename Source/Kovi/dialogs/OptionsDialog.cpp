/*
 * Shows the general settings in a box and writes them back when the user presses OK.
 * OptionsProcedure makes one state per box; the start event fills the items from the shell
 * settings, scrolling moves through the wallpapers, and Accept copies the items back, saves them
 * and reloads the playpen's background if its picture changed. Cancel and closing drop what was
 * set in the items, but the reset button takes effect at once. The list of wallpapers ends with
 * the built-in logo, and the index tests throughout rely on that place.
 */
#include "Kovi/dialogs/OptionsDialog.h"

#include "Engine/draw/XDrawPort.h"
#include "Engine/files/SafeFileName.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/files/CDataFile.h"
#include "Engine/pictures/Xdib.h"
#include "Kovi/dialogs/DialogProtocol.h"
#include "Kovi/dialogs/PetBoxSupport.h"
#include "Kovi/dialogs/Wintrfce.h"
#include "Kovi/shell/WarnErr.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Oberon.h"
#include "Kovi/world/WallpaperPath.h"
#include "Platform/Autostart.h"
#include "Platform/PathResolver.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

using namespace petbox;
namespace fs = std::filesystem;

namespace {

constexpr int kOptionsTemplate = 128;
constexpr int kSoundsOn = 1016, kAreaSounds = 1025, kFrontOnly = 1027;
constexpr int kMouseHoles = 1019, kPlayScenes = 1030;
constexpr int kAutostart = 1023;
constexpr int kWeather = 1035, kWeatherGroup = 1319, kDayNightGroup = 1320;
constexpr int kCompressed = 1272, kRealTime = 1273, kNight = 1274, kOff = 1275;
constexpr int kWallpaperBar = 1020, kWallpaperPreview = 1029, kWallpaperName = 1022;
constexpr int kReset = 1139, kHelp = 9;
constexpr int kBmpTitle = 5514;
using dialogtext::kSorryHead;
constexpr char kWallpaperFolder[] = "\\Resource\\Wallpaper";
// The most pictures a wallpaper folder lists.
constexpr size_t kMostWallpapers = 4096;

// Ties a check box to the setting it shows, so one loop can fill the boxes and another can read
// them back. A new plain switch needs just a row in the table below.
struct Switch {
    int id;
    bool CShlGlobals::*setting;
};
constexpr Switch kSwitches[] = {
    {1028, &CShlGlobals::mWantDoorLocked},  {1019, &CShlGlobals::mCoverMouseHole},
    {1017, &CShlGlobals::mNoHostsInScene},  {1021, &CShlGlobals::mWantBannerHelp},
    {1016, &CShlGlobals::mPlaySoundEffects}, {1025, &CShlGlobals::mPlayAreaSounds},
    {1027, &CShlGlobals::mOnlySoundInFront}, {1018, &CShlGlobals::mAutoSavePhotos},
    {1026, &CShlGlobals::mPhotoHasBackground}, {1024, &CShlGlobals::mStartInFullscreen},
};
// The position in this table is the stored mode: 0 is off, 1 compressed time, 2 real time and 3
// night. Reordering it would change the meaning of saved settings.
constexpr int kDayNightButtons[] = {kOff, kCompressed, kRealTime, kNight}; // by mode 0-3

// The flags that Reset turns on again; a warning missing from this list would stay silent after a
// reset.
bool CDlgGlobals::*const kWarnings[] = {
    &CDlgGlobals::mConfirmWebLaunch,   &CDlgGlobals::mWarnUsedNametag,  &CDlgGlobals::mWarnAboutMonitor,
    &CDlgGlobals::mWarnAboutSoundInit, &CDlgGlobals::mWarnAboutNoACM,   &CDlgGlobals::mWarnAboutBadACM,
    &CDlgGlobals::mWarnAbout8BitSound, &CDlgGlobals::mWarnAboutMakingPet,
};

// Reads two bytes with the low one first, whatever the machine's own order: 0x18 followed by 0x00
// gives 24.
uint16_t Word(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// A file that cannot be opened gives an empty string, so callers learn of the failure when the
// bytes do not read as a picture.
std::string ReadFileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Gives an empty path when the name makes no wallpaper path or the resolver does not find it;
// reading that path then yields no bytes.
fs::path WallpaperFile(const std::string& name)
{
    char path[CShlGlobals::kPathSize];
    if (!MakeWallpaperPath(name.c_str(), path, sizeof path)) return {};
    const platform::ResolvedPath where = platform::ThePathResolver().ResolveForReading(path);
    return where.Ok() ? where.path : fs::path();
}

struct OptionsState {
    std::vector<std::string> wallpapers;
    int wallpaper = 0;
    int startWallpaper = 0;
    // The box's picture item is given a bare pointer to this, so the state has to live as long as
    // the box.
    std::unique_ptr<XDrawPort> preview;
};

void ShowWallpaper(XDialog& d, OptionsState& s)
{
    // The list is empty when the box started without shell settings; without this test the clamp
    // below would get an upper bound of -1.
    if (s.wallpapers.empty()) return;
    s.wallpaper = std::clamp(s.wallpaper, 0, int(s.wallpapers.size()) - 1);
    d.SetItemText(kWallpaperName, s.wallpapers[size_t(s.wallpaper)]);
    s.preview.reset();
    DibBlock dib;
    // The last entry is the logo and has no file to read. With three files the list has four
    // entries: 0 to 2 are read from disk and 3 goes straight to the program's bitmap.
    if (s.wallpaper + 1 < int(s.wallpapers.size())) {
        const std::string bytes = ReadFileBytes(WallpaperFile(s.wallpapers[size_t(s.wallpaper)]));
        if (ReadBmpBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), dib) != kErrNone) dib.clear();
    }
    // The program's own bitmap stands in both for the logo entry and for a file that does not read
    // as a BMP, so a broken file still leaves something to look at.
    if (dib.empty()) dib = LoadProgramBitmap(2);
    if (!dib.empty()) s.preview = BitmapFromDib(dib);
    d.SetItemPicture(kWallpaperPreview, s.preview.get(), eStretchKeepShape);
}

// The two dependent boxes are only greyed, their ticks stay. Accept reads them all the same, so
// turning sound off and on again loses no choice.
void FollowSound(XDialog& d)
{
    const bool on = d.IsItemChecked(kSoundsOn);
    d.EnableItem(kAreaSounds, on);
    d.EnableItem(kFrontOnly, on);
}

// Works at once and saves both groups of settings itself, so a later Cancel does not take it back.
void Reset()
{
    if (CSSvGlobals* ssv = Get_SSvGlobals()) {
        ssv->mShowcaseMsg = true;
        ssv->SaveGlobals();
    }
    if (CDlgGlobals* dlg = Get_DlgGlobals()) {
        for (auto warning : kWarnings) dlg->*warning = true;
        dlg->SaveGlobals();
    }
}

void Accept(XDialog& d, OptionsState& s)
{
    CShlGlobals* shl = Get_ShlGlobals();
    if (!shl) return;
    for (const Switch& sw : kSwitches) shl->*sw.setting = d.IsItemChecked(sw.id);
    shl->mWeatherEnabled = d.IsItemChecked(kWeather);
    // If none of the four buttons is marked, the mode keeps its former value.
    for (int mode = 0; mode < 4; ++mode)
        if (d.IsItemChecked(kDayNightButtons[mode])) shl->mDayNightMode = mode;
    // These two are also written to the data file, as one byte and four bytes; the fixed-size
    // copies keep the stored length independent of the types of the settings.
    const uint8_t weather = shl->mWeatherEnabled;
    const int32_t dayNight = shl->mDayNightMode;
    g_DataFile.SetInstData("Weather Enabled", &weather, sizeof weather, CDataFile::kTypeBinary);
    g_DataFile.SetInstData("Day-Night Mode", &dayNight, sizeof dayNight, CDataFile::kTypeBinary);

    const bool wanted = d.IsItemChecked(kAutostart);
    // The entry is touched only when its presence differs from the tick, so an OK without a change
    // there writes nothing.
    if (platform::AutostartEntryExists() && !wanted) platform::RemoveAutostartEntry();
    if (!platform::AutostartEntryExists() && wanted) platform::WriteAutostartEntry(shl->mFullProgramName);

    bool wallpaperChanged = false;
    if (!s.wallpapers.empty()) {
        const std::string before = shl->mPlaypenWallpaper;
        std::string chosen = MakeSafeFileName(s.wallpapers[size_t(s.wallpaper)], CShlGlobals::kPathSize - 1);
        // The file is checked only for an entry other than the starting one, and never for the
        // logo. If its bytes are not usable, the user is told and the starting entry is taken
        // instead, while the other settings are still saved.
        if (s.wallpaper != s.startWallpaper && s.wallpaper + 1 < int(s.wallpapers.size())) {
            const std::string bytes = ReadFileBytes(WallpaperFile(chosen));
            if (!WallpaperBytesUsable(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) {
                WarnErr::ErrorMessageStr(kErrWallpaperNot8Bit, chosen.c_str(), kBmpTitle, kSorryHead);
                chosen = s.wallpapers[size_t(s.startWallpaper)];
            }
        }
        std::snprintf(shl->mPlaypenWallpaper, sizeof shl->mPlaypenWallpaper, "%s", chosen.c_str());
        wallpaperChanged = before != shl->mPlaypenWallpaper;
    }
    // The settings are saved before the background is reloaded, and the reload is left out when
    // the name is the same as before.
    shl->SaveGlobals();
    if (wallpaperChanged)
        if (Area* area = g_Oberon.GetCurrentArea()) area->LoadBackground();
}

} // namespace

std::vector<std::string> WallpaperChoices()
{
    std::vector<std::string> names;
    const platform::ResolvedPath folder = platform::ThePathResolver().ResolveForReading(kWallpaperFolder);
    std::error_code ec;
    if (folder.Ok())
        for (fs::directory_iterator it(folder.path, ec), end; !ec && it != end && names.size() < kMostWallpapers;
             it.increment(ec)) {
            const fs::path& p = it->path();
            std::string extension = p.extension().string();
            std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
            std::error_code fileEc;
            if (extension != ".bmp" || !it->is_regular_file(fileEc)) continue;
            const std::string stem = p.stem().string();
            // Only a name the setting can carry and the playpen can find again.
            if (!IsSafeFileName(stem, CShlGlobals::kPathSize - 5)) continue;
            names.push_back(stem);
        }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [](char x, char y) { return ::tolower(x) < ::tolower(y); });
    });
    // Added after the sort so that it stays last whatever its name. It also means the list has at
    // least one entry, even when the folder is missing.
    names.emplace_back(kDefaultWallpaper);
    return names;
}

bool WallpaperBytesUsable(const uint8_t* data, size_t size)
{
    DibBlock dib;
    // The reader accepts more kinds of BMP than the playpen does, hence the second look at the
    // header. Sixteen bytes are needed because the two fields read next end at byte 15.
    if (!data || ReadBmpBytes(data, size, dib) != kErrNone || dib.size() < 16) return false;
    const uint16_t planes = Word(&dib[12]), bits = Word(&dib[14]);
    return planes == 1 && (bits == 8 || bits == 24);
}

XDialogProc OptionsProcedure()
{
    // Shared ownership lets copies of the procedure work on the same state; each call of
    // OptionsProcedure starts a new one.
    auto state = std::make_shared<OptionsState>();
    return [state](XDialog& d, XDialogEvent e, int id) -> bool {
        OptionsState& s = *state;
        CShlGlobals* shl = Get_ShlGlobals();
        switch (e) {
        case XDialogEvent::kInit: {
            if (!shl) return true;
            for (const Switch& sw : kSwitches) d.CheckItem(sw.id, shl->*sw.setting);
            d.CheckItem(kWeather, shl->mWeatherEnabled);
            d.SetItemText(kWeatherGroup, Text(8363, "Weather Effects"));
            d.SetItemText(kDayNightGroup, Text(8364, "Day-Night Effects"));
            d.SetItemText(kCompressed, Text(8367, "Compressed Time"));
            d.SetItemText(kRealTime, Text(8368, "Real Time"));
            d.SetItemText(kNight, Text(8365, "Always Night"));
            d.SetItemText(kOff, Text(8366, "Off"));
            // A stored mode outside 0 to 3 would index past the button table; a 7, for example, is
            // shown as 3, the night button.
            const int mode = std::clamp(shl->mDayNightMode, 0, 3);
            d.CheckRadioButton(kCompressed, kOff, kDayNightButtons[mode]);
            d.CheckItem(kAutostart, platform::AutostartEntryExists());
            if (shl->mRunMode == CShlGlobals::kRunModeRuvo) {
                d.EnableItem(kPlayScenes, false);
                d.EnableItem(kMouseHoles, false);
            }
            FollowSound(d);
            s.wallpapers = WallpaperChoices();
            s.wallpaper = s.startWallpaper = int(s.wallpapers.size()) - 1;
            d.SetScrollRange(kWallpaperBar, 0, int(s.wallpapers.size()) - 1);
            d.SetScrollPos(kWallpaperBar, s.wallpaper);
            ShowWallpaper(d, s);
            return true;
        }
        case XDialogEvent::kScroll:
            if (id == kWallpaperBar) {
                HandleScrollBarCode(d, ScrollBarCodeOf(d.ScrollRequest()), kWallpaperBar, 0,
                                    int(s.wallpapers.size()) - 1, 4, &s.wallpaper);
                ShowWallpaper(d, s);
                // The bar is set after ShowWallpaper, which may have clamped the index, so the bar
                // and the picture agree.
                d.SetScrollPos(kWallpaperBar, s.wallpaper);
                return true;
            }
            return false;
        case XDialogEvent::kCommand:
            switch (id) {
            case kSoundsOn: FollowSound(d); return true;
            case kCompressed:
            case kRealTime:
            case kNight:
            case kOff: d.CheckRadioButton(kCompressed, kOff, id); return true;
            case kReset: Reset(); return true;
            case kHelp: DoHelpThing(0); return true;
            case 1:
                // Accept reads the items, so it has to run before the box is ended.
                Accept(d, s);
                CleanEndDialog(d, 1);
                return true;
            case 2: CleanEndDialog(d, 0); return true;
            default: return false;
            }
        case XDialogEvent::kClose: CleanEndDialog(d, 0); return true;
        default: return false;
        }
    };
}

void DoGeneralDialog() { RunKoviDialog(kOptionsTemplate, OptionsProcedure()); }
