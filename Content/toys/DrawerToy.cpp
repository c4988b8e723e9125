// One of the carrying case's drawer toys: a module of one plain toy whose art, sounds and name (its string 1002,
// also its art folder) come from its own pack, and whose drawer icon is its away picture.
#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/files/ModuleExports.h"
#include "Kovi/toys/ToySprite.h"

#include <cstdint>
#include <string>

namespace {

alignas(8) const uint8_t kPack[] = {
#include "DrawerToy.inc"
};

class DrawerToy : public ToySprite {
public:
    void InitToyResources() override { LoadToyResources(GetToyName().c_str(), mLoadInfo.name); }
};

} // namespace

KOVI_MODULE_VERSION_AND_PACK(kPack)

KOVI_MODULE_STOCK_LOAD_INFO

KOVI_MODULE_EXPORT XDownload* GetSprite(LoadInfo const& info, XLibraryList* list)
{
    auto* toy = new DrawerToy;
    toy->InitDownload(info, list);
    return toy;
}

KOVI_MODULE_EXPORT XDownload* GetFilmstrip(LoadInfo const& info, XLibraryList* list)
{
    return XDownload::GetFilmstripFromDLL((std::string("Sprite_") + info.name).c_str(), list);
}
