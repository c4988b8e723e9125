/*
 * Finds the developer boxes' layouts in the first resource module and keeps each box's rectangle
 * and minimised flag in the settings store. The rectangle is 16 bytes, left, top, right and
 * bottom, each with its lowest byte first, so loading and saving must keep the same order.
 */
#include "Kovi/dialogs/DeveloperDialogs.h"

#include "Engine/files/CDataFile.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/ui/XDialogLayout.h"

#include <cstdint>
#include <string>

namespace {

int32_t Int32At(const uint8_t* p)
{
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

} // namespace

bool GetDeveloperDialogTemplate(int id, XDialogTemplate& out)
{
    const CShlGlobals* g = Get_ShlGlobals();
    return g && g->mResourceModules.GetCount() > 0 && LoadDialogLayout(g->mResourceModules[0], id, out);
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
    // A left side of 258 (0x102) is stored as the bytes 2, 1, 0, 0; a negative side keeps its
    // two's complement bits.
    for (int i = 0; i < 4; ++i)
        for (int b = 0; b < 4; ++b) bytes[i * 4 + b] = uint8_t(uint32_t(sides[i]) >> (8 * b));
    g_DataFile.SetInstData(locationKey, bytes, sizeof bytes, CDataFile::kTypeBinary);
    g_DataFile.SetInstTLInt(minimisedKey, dialog.IsMinimised() ? 1 : 0);
}
