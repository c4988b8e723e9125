// A direct colour value; as an integer it is 0x80RRGGBB, while 0 to 255 name fixed-palette entries.
#pragma once
#include <cstdint>

class CXRGBColor {
public:
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;

    CXRGBColor() = default;
    CXRGBColor(uint8_t r, uint8_t g, uint8_t b) : red(r), green(g), blue(b) {}
    // Negative: the colour bits of 0x80RRGGBB; 0 to 255: that palette entry; larger: black.
    explicit CXRGBColor(int value);

    operator int() const;
    bool operator==(const CXRGBColor&) const = default;
};
