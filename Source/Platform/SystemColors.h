// The desktop's fixed colours as the drawing code asks for them: the twenty static entries of the
// system palette and the numbered interface colours of our own theme.
#pragma once
#include <cstdint>

namespace platform {

struct Rgb {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    constexpr bool operator==(const Rgb&) const = default;
};

// Entry of the 256-entry system palette: the static colours sit at 0-9 and 246-255, the rest is black.
Rgb SystemPaletteEntry(int index);

// Interface colour number n (0 to 20); other numbers give black.
Rgb SystemColor(int n);
constexpr int kSysColorMenu = 4;
constexpr int kSysColorHighlight = 13;

// How the display shares its palette: 0 unknown (error), 1 with static entries, 2 without.
int SystemPaletteUse();
// Number of palette entries the display keeps for itself under static use.
int SystemReservedEntries();

} // namespace platform
