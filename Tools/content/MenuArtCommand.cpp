// The pictures of our menus' fixed items, as 24-bit BMP resources named "#N.BITMAP": the mouse that the pet menu's
// "Mouse" and "Both Mice" items show (508), at the menus' check-mark size.
#include "Bmp24.h"
#include "ContentCommand.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

using bmp24::Picture;

// A grey mouse facing left on white, 13 x 13: a round body, a pink ear, a black eye and a curled tail.
Picture MouseIcon()
{
    constexpr int kSide = 13;
    constexpr uint32_t kBody = 0x8A8580, kEar = 0xE8A0B0, kEye = 0x101010, kTail = 0x6E6A66;
    Picture p(kSide, kSide);
    auto inside = [](int x, int y, double cx, double cy, double rx, double ry) {
        const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
        return dx * dx + dy * dy <= 1.0;
    };
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            if (inside(x, y, 7.0, 8.0, 4.5, 3.2) || inside(x, y, 3.5, 7.5, 2.5, 2.0)) p.Set(x, y, kBody);
            if (inside(x, y, 5.5, 4.8, 1.6, 1.6)) p.Set(x, y, kEar);
        }
    p.Set(3, 7, kEye);
    p.Set(1, 8, kBody); // the nose
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{11, 9}, {12, 10}, {12, 11}, {11, 12}, {10, 12}})
        p.Set(x, y, kTail);
    return p;
}

int RunMenuArt(const std::vector<std::string>& args)
{
    return bmp24::WriteResources("menu-art", args, {{508, MouseIcon}});
}

} // namespace

ContentCommand menuArtCommand("menu-art", "OUTDIR  write the pictures of the menus' fixed items (the mouse)", RunMenuArt);
