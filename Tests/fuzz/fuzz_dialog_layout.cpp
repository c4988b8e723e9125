// A dialog layout resource as the edition module holds it: whatever the text, the layout read stays in bounds.
#include "Engine/ui/XDialogLayout.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    XDialogTemplate layout;
    std::string error;
    if (!ParseDialogLayout(std::string_view(reinterpret_cast<const char*>(data), size), layout, error)) {
        if (error.rfind("line ", 0) != 0) std::abort();
        return 0;
    }
    if (layout.width < 1 || layout.height < 1 || layout.controls.size() > 256 || layout.title.size() > 255) std::abort();
    for (const XControlTemplate& c : layout.controls)
        if (c.rect.right < c.rect.left || c.rect.bottom < c.rect.top || c.caption.size() > 255) std::abort();
    return 0;
}
