// The intro module: a code module that so far offers only its version, so the program knows it is present.
#include "Platform/Module.h"

#include <cstdint>

KOVI_MODULE_EXPORT uint32_t GetDLLVersion() { return platform::kModuleInterfaceVersion; }
