// Names from data (pet names, the toy names of modules) through the file-name check: a reduced name is one
// component the check accepts, and a name the check accepts is kept as it is.
#include "Engine/files/SafeFileName.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string name(reinterpret_cast<const char*>(data), size);
    const std::string reduced = MakeSafeFileName(name);
    if (!reduced.empty() && !IsSafeFileName(reduced)) std::abort();
    if (reduced.size() > kMaxSafeFileName) std::abort();
    if (reduced == "." || reduced == ".." || reduced.find_first_of(std::string("/\\:\0", 4)) != std::string::npos)
        std::abort();
    if (IsSafeFileName(name) && reduced != name) std::abort();
    return 0;
}
