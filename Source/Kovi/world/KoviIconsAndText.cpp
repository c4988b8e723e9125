#include "Kovi/world/KoviIconsAndText.h"

#include "Engine/core/XApex.h"
#include "Engine/core/XStrings.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/files/LoadInfo.h"
#include "Engine/files/ResourcePack.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/pictures/Xdib.h"
#include "Engine/ui/XMenu.h"
#include "Kovi/world/DownloadInfo.h"
#include "Platform/Trace.h"

#include <cstring>
#include <deque>
#include <string>

KoviIcons KoviIcons::s_Self;
KoviText KoviText::s_Self;

namespace {

constexpr uint32_t kStockItemFlag = 0x1;
// Either of these gives a stock item its own icon and texts after all.
constexpr uint32_t kStockButOwnFlags = 0x8 | 0x10;

// One item's own icon and texts; the bitmap is null and the texts empty where its module has none.
struct ItemResources {
    int16_t classID = -1;
    std::unique_ptr<XDrawPort> bitmap;
    mystring text[2];
};

// In order of first use. A deque keeps its entries in place as it grows: callers hold on to their bitmaps
// and texts.
std::deque<ItemResources>& Cache()
{
    static std::deque<ItemResources> cache;
    return cache;
}

bool ShowsDefaults(const LoadInfo& item)
{
    return (item.flags & kStockItemFlag) && !(item.flags & kStockButOwnFlags);
}

bool IsEmpty(const mystring& text)
{
    const char* s = text;
    return !s || !*s;
}

// The module's icon and texts, read once per class ID; the module is opened only for that and freed again.
const ItemResources& CacheEntry(const LoadInfo& item)
{
    const std::string name(item.BName, strnlen(item.BName, sizeof item.BName));
    const LoadInfo& listed = DownloadInfo::GetClassLoadInfo(item.loadType, name.c_str());
    for (const ItemResources& entry : Cache())
        if (entry.classID == listed.id) return entry;

    // The entry is made first, so a module that fails is not asked again.
    ItemResources& entry = Cache().emplace_back();
    entry.classID = listed.id;
    const std::string path(listed.DName, strnlen(listed.DName, sizeof listed.DName));
    HINSTANCE module = nullptr;
    try {
        module = CShlGlobals::LoadAndCheckLibrary(path.c_str(), false, -1, -1);
    } catch (ErrorType error) {
        XApex::ClearError();
        platform::Trace(platform::kTraceWarning, "#### WARNING: %s refused for its icon and texts (error %d)",
                        path.c_str(), int(error));
    }
    if (!module) return entry;
    if (module->FindResource(uint32_t(KoviIcons::kItemIconId), kResourceTypeBitmap)) {
        try {
            entry.bitmap = KoviIcons::LoadAnIcon(module, KoviIcons::kItemIconId);
        } catch (ErrorType) {
            // A damaged icon is the module's fault: the item shows the default.
            XApex::ClearError();
            platform::Trace(platform::kTraceWarning, "#### WARNING: damaged icon in %s", path.c_str());
        }
    }
    char text[256];
    if (module->LoadString(uint32_t(KoviText::kItemTextIds[0]), text, sizeof text)) entry.text[0] = text;
    if (module->LoadString(uint32_t(KoviText::kItemTextIds[1]), text, sizeof text))
        entry.text[1] = text;
    else
        entry.text[1] = entry.text[0];
    LoadedModule::Free(module);
    return entry;
}

// The edition's resource module ("Kovi 5 Rez"), loaded with the shell's settings.
HINSTANCE EditionResources()
{
    const CShlGlobals* shl = Get_ShlGlobals();
    return shl && shl->mResourceModules.GetCount() > 0 ? shl->mResourceModules[0] : nullptr;
}

} // namespace

void KoviIcons::Init()
{
    Clear();
    HINSTANCE module = EditionResources();
    for (int i = 0; i < 3; ++i) mDefaults[i] = LoadAnIcon(module, kDefaultIconIds[i]);
    // An edition without the mouse shows the item as text alone.
    if (module && module->FindResource(uint32_t(kMouseIconId), kResourceTypeBitmap))
        mMouse = LoadAnIcon(module, kMouseIconId);
}

void KoviIcons::Clear()
{
    for (std::unique_ptr<XDrawPort>& icon : mDefaults) icon.reset();
    mMouse.reset();
}

void KoviIcons::Kill()
{
    Clear();
    Cache().clear();
}

std::unique_ptr<XDrawPort> KoviIcons::LoadAnIcon(HINSTANCE module, int id, bool)
{
    std::unique_ptr<XDrawPort> source = id >= 0 ? LoadBitmapWithPalette(module, uint32_t(id)) : nullptr;
    if (!source) KoviRaiseNumber(kErrResourceDidntLoad, id);
    auto icon = std::make_unique<XDrawPort>();
    const XRect size(0, 0, kMenuCheckWidth, kMenuCheckHeight);
    icon->XInitPort(&size, source->GetDepth(), false, true, false);
    if (!StretchBitmap(icon.get(), 0, 0, kMenuCheckWidth, kMenuCheckHeight, source.get()))
        KoviRaiseNumber(kErrResourceDidntLoad, id);
    return icon;
}

XDrawPort* KoviIcons::GetIcon(const LoadInfo& item) const
{
    XDrawPort* byDefault = mDefaults[item.loadType == kLoadTypeCat ? 1 : 0].get();
    if (ShowsDefaults(item)) return byDefault;
    XDrawPort* own = CacheEntry(item).bitmap.get();
    return own ? own : byDefault;
}

XDrawPort* KoviIcons::GetDefault(int index) const { return index >= 0 && index < 3 ? mDefaults[index].get() : nullptr; }

void KoviText::Init()
{
    char text[256];
    const int ids[2] = {7157, 7158};
    for (int kind = 0; kind < 2; ++kind) {
        GetKoviString(ids[kind], text, sizeof text);
        mDefaults[kind][0] = text;
        mDefaults[kind][1] = text;
    }
}

const char* KoviText::GetText(EKoviTextType type, const LoadInfo& item) const
{
    const int which = type == eKoviTextOther ? 1 : 0;
    const mystring& byDefault = mDefaults[item.loadType == kLoadTypeCat ? 1 : 0][which];
    const char* fallback = IsEmpty(byDefault) ? "" : static_cast<const char*>(byDefault);
    if (ShowsDefaults(item)) return fallback;
    const mystring& own = CacheEntry(item).text[which];
    return IsEmpty(own) ? fallback : static_cast<const char*>(own);
}
