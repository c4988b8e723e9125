// A module of one prize toy that a won mini-game gives: a plain toy whose art lies in the module's toy folder
// (its string 1002) under the item's own name.
#include "Engine/files/ModuleExports.h"
#include "Kovi/toys/ToySprite.h"

#include <cstdint>

namespace {

alignas(8) const uint8_t kPack[] = {
#include "Toy.inc"
};

class PrizeToy : public ToySprite {
public:
    void InitToyResources() override { LoadToyResources(GetToyFileName().c_str(), mLoadInfo.name); }
};

} // namespace

KOVI_MODULE_VERSION_AND_PACK(kPack)

KOVI_MODULE_STOCK_LOAD_INFO

KOVI_MODULE_EXPORT XDownload* GetSprite(LoadInfo const& info, XLibraryList* list)
{
    auto* toy = new PrizeToy;
    toy->InitDownload(info, list);
    return toy;
}
