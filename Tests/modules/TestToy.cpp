// A small add-on module for the tests: the version export and an embedded resource pack.
// Built in variants (see CMakeLists.txt): no version export, a wrong version, a damaged item table.
#include "Platform/Module.h"

#include <cstdint>

namespace {

alignas(8) const uint8_t kPack[] = {
#include KOVI_TOY_PACK
};

} // namespace

#ifndef KOVI_TOY_NO_VERSION
KOVI_MODULE_EXPORT uint32_t GetDLLVersion() { return platform::kModuleInterfaceVersion + KOVI_TOY_VERSION_SHIFT; }
#endif

KOVI_MODULE_EXPORT const uint8_t* GetKoviResourcePack(uint32_t* size)
{
    *size = sizeof kPack;
    return kPack;
}
