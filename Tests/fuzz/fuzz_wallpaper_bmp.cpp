// A wallpaper picture as the options box takes it: a picture that passes as a wallpaper reads as an 8- or
// 24-bit picture and makes a preview of its own size.
#include "Engine/draw/XDrawPort.h"
#include "Engine/pictures/Xdib.h"
#include "Kovi/dialogs/OptionsDialog.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    if (!WallpaperBytesUsable(data, size)) return 0;
    DibBlock dib;
    if (ReadBmpBytes(data, size, dib) != kErrNone || dib.size() < 16) std::abort();
    const int bits = dib[14] | dib[15] << 8;
    if (bits != 8 && bits != 24) std::abort();
    const std::unique_ptr<XDrawPort> preview = BitmapFromDib(dib);
    if (preview && (preview->GetSize().x <= 0 || preview->GetSize().y <= 0)) std::abort();
    return 0;
}
