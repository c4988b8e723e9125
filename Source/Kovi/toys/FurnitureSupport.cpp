/*
 * Builds text keys for per-instance values and reads, writes or deletes those values as raw bytes
 * in g_DataFile. The accessors check no permission themselves; MayTouchInstanceData is the
 * separate test to make before a write or delete.
 */
#include "Kovi/toys/FurnitureSupport.h"

#include "Engine/core/Stack.h"
#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/files/CDataFile.h"
#include "Engine/files/XPlatGlobals.h"
#include "Platform/Random.h"

#include <cstdio>

namespace furniture {

std::string InstanceKey(const VrelSprite& sprite, const char* what)
{
    char key[512];
    // Name "Bowl", session 12 and what "Fill" give "Bowl 12's Fill"; anything past 511 characters
    // is cut.
    std::snprintf(key, sizeof key, "%s %d's %s", sprite.GetLoadInfo().name, int(sprite.GetSessionID()), what);
    return key;
}

bool PlayedOut(Kovi5Filmstrip* art)
{
    Stack* queue = art ? art->GetQueue() : nullptr;
    return !queue || queue->GetRemaining() <= 0;
}

bool MayTouchInstanceData(const VrelSprite& sprite)
{
    const CShlGlobals* g = Get_ShlGlobals();
    if (!g || !g->mStartupComplete) return false;
    // Absent shell globals refuse, but absent screen-saver globals do not.
    if (const CSSvGlobals* ssv = Get_SSvGlobals(); ssv && ssv->mRunning) return false;
    return const_cast<VrelSprite&>(sprite).GetSaveable();
}

// A range of zero or less gives 0 without a draw, leaving the generator where it was.
int Pick(int range) { return range > 0 ? platform::GameDraw() % range : 0; }

bool ReadInt(const std::string& key, int32_t& out)
{
    // Reading into a local keeps the caller's default intact when the read fails.
    int32_t value = 0;
    if (!g_DataFile.GetInstData(key.c_str(), &value, sizeof value, CDataFile::kTypeBinary)) return false;
    out = value;
    return true;
}

bool ReadByte(const std::string& key, uint8_t& out)
{
    uint8_t value = 0;
    if (!g_DataFile.GetInstData(key.c_str(), &value, sizeof value, CDataFile::kTypeBinary)) return false;
    out = value;
    return true;
}

void WriteInt(const std::string& key, int32_t value)
{
    g_DataFile.SetInstData(key.c_str(), &value, sizeof value, CDataFile::kTypeBinary);
}

void WriteByte(const std::string& key, uint8_t value)
{
    g_DataFile.SetInstData(key.c_str(), &value, sizeof value, CDataFile::kTypeBinary);
}

void Delete(const std::string& key) { g_DataFile.DelInstData(key.c_str()); }

bool ScreenSaverShown()
{
    const CShlGlobals* g = Get_ShlGlobals();
    return g && g->mShlMode == eShlScreenSaver;
}

} // namespace furniture
