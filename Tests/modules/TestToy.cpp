// A small add-on module for the tests: the version export, an embedded resource pack and the item exports,
// which build on the program's own classes. Built in variants (see CMakeLists.txt): no version export, a wrong
// version, a damaged item table, a damaged pack, no item exports.
#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/files/xdownload.h"
#include "Engine/files/XLibraryList.h"
#include "Platform/Module.h"

#include <cstdint>

namespace {

alignas(8) const uint8_t kPack[] = {
#include KOVI_TOY_PACK
};

// The module's one kind of object: it only keeps its record's identifier, as every item does.
class TestToySprite : public XDownload {
public:
    void DoInitDownload(LoadInfo const& info, XLibraryList* list) override
    {
        XDownload::DoInitDownload(info, list);
        mId = info.id;
    }
    int16_t mId = -1;
};

} // namespace

#ifndef KOVI_TOY_NO_VERSION
KOVI_MODULE_EXPORT uint32_t GetDLLVersion() { return platform::kModuleInterfaceVersion + KOVI_TOY_VERSION_SHIFT; }
#endif

KOVI_MODULE_EXPORT const uint8_t* GetKoviResourcePack(uint32_t* size)
{
    *size = sizeof kPack;
    return kPack;
}

#ifndef KOVI_TOY_NO_ITEMS
KOVI_MODULE_EXPORT int GetLoadInfo(tlvector<LoadInfo>& records, ELoadType type, const char* path, XLibraryList* list)
{
    bool added = XDownload::GetDefaultLoadInfoFromDLL(records, type, path, list);
    delete list;
    return added;
}

KOVI_MODULE_EXPORT XDownload* GetSprite(LoadInfo const& info, XLibraryList* list)
{
    auto* sprite = new TestToySprite;
    sprite->InitDownload(info, list);
    return sprite;
}

KOVI_MODULE_EXPORT XDownload* GetFilmstrip(LoadInfo const&, XLibraryList* list)
{
    return XDownload::GetFilmstripFromDLL("Sprite_Ball", list);
}
#endif
