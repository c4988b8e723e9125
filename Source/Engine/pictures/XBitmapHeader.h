// The stored layout of a device-independent bitmap's info header and colour-table entries
// (little-endian, as in BMP files), and the program's 256-colour header.
#pragma once
#include <cstdint>

// The largest picture the readers decode, far beyond any the program shows: a bigger claim is refused before
// anything is allocated for it.
constexpr uint64_t kMaxPictureSide = 16384;
constexpr uint64_t kMaxPictureBytes = uint64_t{64} << 20;

// Whether a picture of these sides, with rows of rowBytes, passes those limits.
inline bool PictureTooLarge(uint64_t width, uint64_t height, uint64_t rowBytes)
{
    return width > kMaxPictureSide || height > kMaxPictureSide || rowBytes * height > kMaxPictureBytes;
}

struct XBitmapInfoHeader {
    uint32_t biSize = 40;
    int32_t biWidth = 0;
    int32_t biHeight = 0;
    uint16_t biPlanes = 1;
    uint16_t biBitCount = 0;
    uint32_t biCompression = 0;
    uint32_t biSizeImage = 0;
    int32_t biXPelsPerMeter = 0;
    int32_t biYPelsPerMeter = 0;
    uint32_t biClrUsed = 0;
    uint32_t biClrImportant = 0;
};
static_assert(sizeof(XBitmapInfoHeader) == 40);

// One colour-table entry: blue, green, red, reserved.
struct XRGBQuad {
    uint8_t blue = 0;
    uint8_t green = 0;
    uint8_t red = 0;
    uint8_t reserved = 0;
};
static_assert(sizeof(XRGBQuad) == 4);

struct tagBIGBITMAPHEADER {
    XBitmapInfoHeader header;
    XRGBQuad colors[256];
};
static_assert(sizeof(tagBIGBITMAPHEADER) == 40 + 1024);
