// Our scene module, built once for each scene with that scene's pack (its pictures, surface map, sound list,
// captions, icon, About list, strings and item table). The scene's switches come from its build definitions.
#include "Engine/files/XLibraryList.h"
#include "Engine/files/xdownload.h"
#include "Kovi/world/DownloadArea.h"
#include "Platform/Module.h"

#include <cstdint>

#ifndef KOVI_SCENE_DAY_NIGHT
#define KOVI_SCENE_DAY_NIGHT 0
#endif

namespace {

alignas(8) const uint8_t kPack[] = {
#include KOVI_SCENE_PACK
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
    auto* area = new DownloadArea;
    area->SetDayNightEnabled(KOVI_SCENE_DAY_NIGHT != 0);
    area->InitDownload(info, list);
    return area;
}
