// The settings file reader on untrusted text: whatever parses must write back to text that reads the same.
#include "Platform/SettingsStore.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    platform::SettingsTree tree;
    std::string error;
    if (!platform::ParseSettingsText(text, tree, error)) {
        if (error.rfind("line ", 0) != 0) std::abort();
        return 0;
    }
    std::string written = platform::FormatSettingsText(tree);
    platform::SettingsTree again;
    if (!platform::ParseSettingsText(written, again, error) || !(again == tree)) std::abort();
    if (platform::FormatSettingsText(again) != written) std::abort();
    return 0;
}
