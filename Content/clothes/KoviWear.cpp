// Our own clothes module: no code of its own, only the version answer and the pack that holds the clothing files.
#include "Engine/files/ModuleExports.h"

#include <cstdint>

namespace {

alignas(8) const uint8_t kPack[] = {
#include "KoviWear.inc"
};

} // namespace

KOVI_MODULE_VERSION_AND_PACK(kPack)
