// Our hat module: one ball-model clothing item, the blue pointed hat with a red bobble, which the Salon's closet
// offers. Worn, its balls sit on the pet's head; lying in the scene it shows itself on the small model in
// \KviFiles\Clothes\. Its pack holds the clothing file "KoviHat.clz" (the hat for dogs and for cats), its shelf
// pictures and its sounds.
#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/files/ModuleExports.h"
#include "Kovi/toys/Sprite_Clot.h"

#include <cstdint>

namespace {

alignas(8) const uint8_t kPack[] = {
#include "KoviHat.inc"
};

} // namespace

KOVI_MODULE_VERSION_AND_PACK(kPack)

KOVI_MODULE_STOCK_LOAD_INFO

KOVI_MODULE_EXPORT XDownload* GetSprite(LoadInfo const& info, XLibraryList* list)
{
    auto* item = new Sprite_Clot_More;
    item->InitDownload(info, list);
    return item;
}

KOVI_MODULE_EXPORT XDownload* GetFilmstrip(LoadInfo const&, XLibraryList* list)
{
    return XDownload::GetFilmstripFromDLL("Sprite_KoviHat", list);
}
