/*
 * Converts between three colour channels and one integer, whose sign separates direct colours from
 * palette indices.
 */
#include "Engine/draw/CXRGBColor.h"

#include "Engine/draw/XAbstractDraw.h"

CXRGBColor::CXRGBColor(int value)
{
    if (value < 0) {
        const auto bits = static_cast<uint32_t>(value);
        red = static_cast<uint8_t>(bits >> 16);
        green = static_cast<uint8_t>(bits >> 8);
        blue = static_cast<uint8_t>(bits);
    } else if (value <= 255) {
        const XRGBQuad& q = XAbstractDraw::theirIdealBitmap.colors[value];
        red = q.red;
        green = q.green;
        blue = q.blue;
    }
}

CXRGBColor::operator int() const
{
    // Red 255, green 128 and blue 0 give 0x80FF8000; the top bit keeps the result negative.
    return static_cast<int>(0x80000000u | (uint32_t{red} << 16) | (uint32_t{green} << 8) | blue);
}
