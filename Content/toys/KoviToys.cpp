// Our own toy module: a ball and a block. Its items are plain toys; the module keeps the art of both in its one
// toy folder (its string 1002), each under the item's own name.
#include "Engine/files/XLibraryList.h"
#include "Engine/files/xdownload.h"
#include "Kovi/toys/ToySprite.h"
#include "Platform/Module.h"

#include <cstdint>

namespace {

alignas(8) const uint8_t kPack[] = {
#include "KoviToys.inc"
};

class KoviToy : public ToySprite {
public:
    void InitToyResources() override { LoadToyResources(GetToyName().c_str(), mLoadInfo.name); }
};

} // namespace

KOVI_MODULE_EXPORT uint32_t GetDLLVersion() { return platform::kModuleInterfaceVersion; }

KOVI_MODULE_EXPORT const uint8_t* GetKoviResourcePack(uint32_t* size)
{
    *size = sizeof kPack;
    return kPack;
}

KOVI_MODULE_EXPORT int GetLoadInfo(tlvector<LoadInfo>& records, ELoadType type, const char* path, XLibraryList* list)
{
    const bool added = XDownload::GetDefaultLoadInfoFromDLL(records, type, path, list);
    delete list;
    return added;
}

KOVI_MODULE_EXPORT XDownload* GetSprite(LoadInfo const& info, XLibraryList* list)
{
    auto* toy = new KoviToy;
    toy->InitDownload(info, list);
    return toy;
}
