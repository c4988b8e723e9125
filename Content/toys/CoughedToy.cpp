// A module of one toy that a pet coughs up (the hair ball, the fish bone): a plain toy whose art lies in the
// module's toy folder (its string 1002) under the item's own name. Pets know such toys by their Flavor 17.
#include "Engine/files/ModuleExports.h"
#include "Kovi/toys/ToySprite.h"

#include <cstdint>

namespace {

alignas(8) const uint8_t kPack[] = {
#include "Toy.inc"
};

constexpr int kFlavorCoughedUp = 17;

class CoughedToy : public ToySprite {
public:
    CoughedToy() { SetAdjValue(eAdjFlavor, kFlavorCoughedUp); }
    void InitToyResources() override { LoadToyResources(GetToyFileName().c_str(), mLoadInfo.name); }
};

} // namespace

KOVI_MODULE_VERSION_AND_PACK(kPack)

KOVI_MODULE_STOCK_LOAD_INFO

KOVI_MODULE_EXPORT XDownload* GetSprite(LoadInfo const& info, XLibraryList* list)
{
    auto* toy = new CoughedToy;
    toy->InitDownload(info, list);
    return toy;
}
