#include "Kovi/dialogs/DeveloperDialogs.h"

#include "Engine/files/CDataFile.h"

#include <cstdint>
#include <string>

namespace {

const char* const kDriveNames[kSliderRows] = {"Energy", "Fullness", "Fatness", "Sickness", "Catnip",
                                              "Fleas",  "Romance",  "Neglect", "Age"};

XDialogTemplate SliderTemplate()
{
    XDialogTemplate t;
    t.id = kSliderDialogTemplate;
    t.title = "Sliders";
    t.width = 300;
    t.height = 10 + kSliderRows * 22;
    t.origin = XPoint(8, 340);
    for (int i = 0; i < kSliderRows; ++i) {
        const int y = 8 + i * 22;
        t.controls.push_back({300 + i, XControlKind::kStatic, {8, y + 1, 78, y + 17}, kDriveNames[i]});
        t.controls.push_back({kSliderBarBase + i, XControlKind::kScrollBar, {80, y, 250, y + 16}, ""});
        t.controls.push_back({kSliderFieldBase + i, XControlKind::kStatic, {258, y + 1, 296, y + 17}, "-1"});
    }
    return t;
}

XDialogTemplate WatchTemplate()
{
    XDialogTemplate t;
    t.id = kWatchDialogTemplate;
    t.title = "Watch";
    t.width = 320;
    t.height = 8 + kWatchLines * 15;
    t.origin = XPoint(8, 8);
    for (int i = 0; i < kWatchLines; ++i) {
        const int y = 4 + i * 15;
        t.controls.push_back({kWatchLineBase + i, XControlKind::kStatic, {6, y, 314, y + 15}, ""});
    }
    return t;
}

int32_t Int32At(const uint8_t* p)
{
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

} // namespace

bool GetDeveloperDialogTemplate(int id, XDialogTemplate& out)
{
    if (id == kSliderDialogTemplate) out = SliderTemplate();
    else if (id == kWatchDialogTemplate) out = WatchTemplate();
    else return false;
    return true;
}

XRect LoadDeveloperWindowRect(const char* locationKey)
{
    uint8_t bytes[16];
    if (!g_DataFile.GetInstData(locationKey, bytes, sizeof bytes, CDataFile::kTypeBinary)) return XRect();
    return XRect(Int32At(bytes), Int32At(bytes + 4), Int32At(bytes + 8), Int32At(bytes + 12));
}

bool LoadDeveloperWindowMinimised(const char* minimisedKey) { return g_DataFile.GetInstTLInt(minimisedKey, 0) > 0; }

void SaveDeveloperWindowPlacement(const XDialog& dialog, const char* locationKey, const char* minimisedKey)
{
    const XRect r = dialog.ScreenRect();
    uint8_t bytes[16];
    const int32_t sides[4] = {r.left, r.top, r.right, r.bottom};
    for (int i = 0; i < 4; ++i)
        for (int b = 0; b < 4; ++b) bytes[i * 4 + b] = uint8_t(uint32_t(sides[i]) >> (8 * b));
    g_DataFile.SetInstData(locationKey, bytes, sizeof bytes, CDataFile::kTypeBinary);
    g_DataFile.SetInstTLInt(minimisedKey, dialog.IsMinimised() ? 1 : 0);
}
