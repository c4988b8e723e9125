// Our collar module: one flat clothing item, the red collar with a gold tag, which the Salon's closet offers. Its
// pack holds the clothing file "KoviCollar.clz" (the collar for dogs and for cats), its pictures and its sounds.
#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/files/ModuleExports.h"
#include "Kovi/toys/Sprite_Clot.h"

#include <cstdint>

namespace {

alignas(8) const uint8_t kPack[] = {
#include "KoviCollar.inc"
};

} // namespace

KOVI_MODULE_VERSION_AND_PACK(kPack)

KOVI_MODULE_STOCK_LOAD_INFO

KOVI_MODULE_EXPORT XDownload* GetSprite(LoadInfo const& info, XLibraryList* list)
{
    auto* item = new Sprite_Clot_Flat;
    item->InitDownload(info, list);
    return item;
}

KOVI_MODULE_EXPORT XDownload* GetFilmstrip(LoadInfo const&, XLibraryList* list)
{
    return XDownload::GetFilmstripFromDLL("Sprite_KoviCollar", list);
}
