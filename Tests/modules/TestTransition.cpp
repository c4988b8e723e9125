// A transition scene module for the tests: "LawnTrn" leads to the scene "Lawn" after two frames on its first visit
// and one frame on later ones. Its folder name tries to leave the scenes' folder, so it has none.
#include "Engine/files/xdownload.h"
#include "Engine/files/XLibraryList.h"
#include "Kovi/world/DownloadArea.h"
#include "Platform/Module.h"

#include <cstdint>

namespace {

alignas(8) const uint8_t kPack[] = {
#include "LawnTrn.inc"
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
    auto* area = new TransitionArea;
    area->SetFrameCounts(2, 1);
    area->InitDownload(info, list);
    return area;
}
