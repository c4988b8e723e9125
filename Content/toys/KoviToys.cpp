// Our own toy module: a ball and a block. Its items are plain toys; the module keeps the art of both in its one
// toy folder (its string 1002), each under the item's own name.
#include "Engine/files/ModuleExports.h"
#include "Kovi/toys/ToySprite.h"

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

KOVI_MODULE_VERSION_AND_PACK(kPack)

KOVI_MODULE_STOCK_LOAD_INFO

KOVI_MODULE_EXPORT XDownload* GetSprite(LoadInfo const& info, XLibraryList* list)
{
    auto* toy = new KoviToy;
    toy->InitDownload(info, list);
    return toy;
}
