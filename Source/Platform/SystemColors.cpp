#include "Platform/SystemColors.h"

namespace platform {

namespace {

// Sixteen basic colours plus four soft tints of our own.
constexpr Rgb kStaticLow[10] = {
    {0, 0, 0},       {128, 0, 0},   {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
    {128, 0, 128},   {0, 128, 128}, {192, 192, 192}, {196, 212, 196}, {170, 196, 232},
};
constexpr Rgb kStaticHigh[10] = {
    {250, 248, 236}, {152, 152, 156}, {128, 128, 128}, {255, 0, 0},   {0, 255, 0},
    {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255}, {255, 255, 255},
};

// Our theme: warm light greys with a blue selection.
constexpr Rgb kThemeColors[21] = {
    {200, 200, 196}, // 0 scroll bars
    {58, 94, 120},   // 1 desktop
    {40, 84, 150},   // 2 active title
    {128, 136, 148}, // 3 inactive title
    {236, 233, 226}, // 4 menus
    {255, 255, 255}, // 5 window background
    {20, 20, 20},    // 6 window frame
    {16, 16, 16},    // 7 menu text
    {16, 16, 16},    // 8 window text
    {255, 255, 255}, // 9 title text
    {212, 208, 200}, // 10 active border
    {212, 208, 200}, // 11 inactive border
    {150, 150, 150}, // 12 workspace
    {52, 106, 196},  // 13 selection
    {255, 255, 255}, // 14 selection text
    {224, 221, 214}, // 15 button face
    {140, 137, 130}, // 16 button shadow
    {120, 120, 120}, // 17 disabled text
    {16, 16, 16},    // 18 button text
    {210, 214, 222}, // 19 inactive title text
    {252, 252, 250}, // 20 button light
};

} // namespace

Rgb SystemPaletteEntry(int index)
{
    if (index >= 0 && index < 10) return kStaticLow[index];
    if (index >= 246 && index < 256) return kStaticHigh[index - 246];
    return {};
}

Rgb SystemColor(int n)
{
    if (n < 0 || n > 20) return {};
    return kThemeColors[n];
}

int SystemPaletteUse() { return 1; }
int SystemReservedEntries() { return 20; }

} // namespace platform
