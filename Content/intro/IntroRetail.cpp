// The intro module: its version, and a pack with the start-up screens the Help menu shows again.
#include "Engine/files/ModuleExports.h"

#include <cstdint>

namespace {

alignas(8) const uint8_t kPack[] = {
#include "Intro.inc"
};

} // namespace

KOVI_MODULE_VERSION_AND_PACK(kPack)
