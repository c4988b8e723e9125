// The abstract drawing surface (bits, bounds, row length, origin, depth, rectangle fill) and the
// program's fixed 256-colour palette that every surface draws with.
#pragma once
#include "Engine/pictures/XBitmapHeader.h"
#include "Platform/XGeometry.h"

#include <cstdint>
#include <memory>

// One entry of the logical palette handed to the display: red, green, blue and a flag (1 = ours).
struct XPaletteEntry {
    uint8_t peRed = 0;
    uint8_t peGreen = 0;
    uint8_t peBlue = 0;
    uint8_t peFlags = 0;
};

struct XLogPalette {
    uint16_t palVersion = 0x300;
    uint16_t palNumEntries = 256;
    XPaletteEntry palPalEntry[256];
};

class XAbstractDraw {
public:
    virtual ~XAbstractDraw();
    virtual uint8_t* GetBits() = 0;
    virtual void CloseBits() = 0;
    virtual XRect GetBounds() = 0;
    virtual int GetRowBytes() const = 0;
    virtual XPoint GetOrigin();
    // Fills with a palette colour after the colour-argument rule; 8- and 24-bit surfaces.
    virtual void XFillRect(const XRect& r, int colour);
    virtual int GetDepth() const = 0;

    // Builds the game palette from "\Art\palette.bmp" (else "\Art\pal.out"), patches the system's
    // entries and returns the logical palette, or null when the display shares no palette.
    static std::unique_ptr<XLogPalette> CreateKoviPalette();

    // The shared bitmap header whose colour table is the game palette.
    static tagBIGBITMAPHEADER theirIdealBitmap;
    static tagBIGBITMAPHEADER theirIdealBitmapCopy;
    // Raised whenever the palette is rebuilt, so colour caches know to refresh.
    static uint32_t theirPaletteSerial;
};
