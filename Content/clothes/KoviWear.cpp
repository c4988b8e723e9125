// Our own clothes module: no code of its own, only the version answer and the pack that holds the clothing files.
#include "Platform/Module.h"

#include <cstdint>

namespace {

alignas(8) const uint8_t kPack[] = {
#include "KoviWear.inc"
};

} // namespace

KOVI_MODULE_EXPORT uint32_t GetDLLVersion() { return platform::kModuleInterfaceVersion; }

KOVI_MODULE_EXPORT const uint8_t* GetKoviResourcePack(uint32_t* size)
{
    *size = sizeof kPack;
    return kPack;
}
