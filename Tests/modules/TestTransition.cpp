// A transition scene module for the tests: "LawnTrn" leads to the scene "Lawn" after two frames on its first visit
// and one frame on later ones. Its folder name tries to leave the scenes' folder, so it has none.
#include "Engine/files/ModuleExports.h"
#include "Kovi/world/DownloadArea.h"

#include <cstdint>

namespace {

alignas(8) const uint8_t kPack[] = {
#include "LawnTrn.inc"
};

} // namespace

KOVI_MODULE_VERSION_AND_PACK(kPack)

KOVI_MODULE_STOCK_LOAD_INFO

KOVI_MODULE_EXPORT XDownload* GetSprite(LoadInfo const& info, XLibraryList* list)
{
    auto* area = new TransitionArea;
    area->SetFrameCounts(2, 1);
    area->InitDownload(info, list);
    return area;
}
