// The hand's toy module as the program loads it from its toy folder: a ball, a box and a shelf.
#include "Engine/files/ModuleExports.h"
#include "HandToyClasses.h"

#include <cstdint>

namespace {

alignas(8) const uint8_t kPack[] = {
#include "HandToys.inc"
};

} // namespace

KOVI_MODULE_VERSION_AND_PACK(kPack)

KOVI_MODULE_STOCK_LOAD_INFO

KOVI_MODULE_EXPORT XDownload* GetSprite(LoadInfo const& info, XLibraryList* list)
{
    return handtoys::NewHandToy(info, list);
}
