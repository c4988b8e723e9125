// The exports our own content modules share: the version answer and the embedded pack, and the stock item list
// read from the pack's strings and item table.
#pragma once
#include "Engine/files/XLibraryList.h"
#include "Engine/files/xdownload.h"
#include "Platform/Module.h"

#include <cstdint>

// Use it once in a module, at file scope, because it defines two exported functions. `pack` must
// be the array itself: sizeof on a pointer would report the pointer's size instead of the pack's.
// The version is fixed when the module is built, so it tells the loader which interface the module
// was compiled against.
#define KOVI_MODULE_VERSION_AND_PACK(pack)                                                                   \
    KOVI_MODULE_EXPORT uint32_t GetDLLVersion() { return platform::kModuleInterfaceVersion; }                \
    KOVI_MODULE_EXPORT const uint8_t* GetKoviResourcePack(uint32_t* size)                                    \
    {                                                                                                        \
        *size = sizeof pack;                                                                                 \
        return pack;                                                                                         \
    }

// The export takes ownership of `list`: it is deleted here once the records have been read, so the
// caller must pass a list made with new and not touch it afterwards.
#define KOVI_MODULE_STOCK_LOAD_INFO                                                                          \
    KOVI_MODULE_EXPORT int GetLoadInfo(tlvector<LoadInfo>& records, ELoadType type, const char* path,       \
                                       XLibraryList* list)                                                   \
    {                                                                                                        \
        const bool added = XDownload::GetDefaultLoadInfoFromDLL(records, type, path, list);                  \
        delete list;                                                                                         \
        return added;                                                                                        \
    }
