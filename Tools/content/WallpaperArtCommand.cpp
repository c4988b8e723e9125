// Our playpen wallpapers, one 24-bit BMP per pattern named as the options box lists it ("NAME.bmp"). Each is a tile
// that repeats without a seam, and each is read back as the options box checks a chosen wallpaper.
#include "Bmp24.h"
#include "ContentCommand.h"

#include "Kovi/dialogs/OptionsDialog.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

using bmp24::Picture;

constexpr int kTile = 128;

uint32_t Mix(uint32_t a, uint32_t b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    auto channel = [&](int shift) {
        const double x = double((a >> shift) & 255), y = double((b >> shift) & 255);
        return uint32_t(std::lround(x + (y - x) * t)) << shift;
    };
    return channel(16) | channel(8) | channel(0);
}

// The distance from (x, y) to (cx, cy) on the tile, measured the short way round its edges, so shapes near an
// edge carry on across it.
double TileDistance(double x, double y, double cx, double cy, double sy = 1.0)
{
    double dx = std::fabs(x - cx), dy = std::fabs(y - cy);
    dx = std::min(dx, kTile - dx);
    dy = std::min(dy, kTile - dy);
    return std::hypot(dx, dy * sy);
}

// Red and white checks woven over each other: where two red bands cross the colour is deepest.
Picture Gingham()
{
    Picture p(kTile, kTile);
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x) {
            const bool across = (y / 16) % 2 == 0, down = (x / 16) % 2 == 0;
            uint32_t c = 0xFBF6EE;
            if (across != down) c = 0xE8A0A0;
            if (across && down) c = 0xC8404A;
            // A fine thread line at the middle of every band.
            if ((x % 16 == 8 && down) || (y % 16 == 8 && across)) c = Mix(c, 0xFFFFFF, 0.18);
            p.Set(x, y, c);
        }
    return p;
}

// White daisies with yellow hearts on a meadow green, in two sizes.
Picture Daisies()
{
    Picture p(kTile, kTile);
    struct Daisy {
        double x, y, r;
    };
    static const Daisy kDaisies[] = {{24, 28, 13}, {88, 20, 9}, {64, 76, 15}, {116, 96, 10}, {18, 108, 9}};
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            uint32_t c = Mix(0x7DB95A, 0x5E9E44, 0.5 + 0.5 * std::sin((px + py) * 2 * M_PI / kTile));
            for (const Daisy& d : kDaisies) {
                const double dist = TileDistance(px, py, d.x, d.y);
                double dx = px - d.x, dy = py - d.y;
                dx -= kTile * std::round(dx / kTile);
                dy -= kTile * std::round(dy / kTile);
                // Eight petals: the flower's edge swells eight times round.
                const double edge = d.r * (0.72 + 0.28 * std::fabs(std::cos(4 * std::atan2(dy, dx))));
                if (dist < edge) c = dist > edge - 1.2 ? 0xE4E4DA : 0xFFFFFF;
                if (dist < d.r * 0.32) c = dist < d.r * 0.18 ? 0xF2B416 : 0xF9D03A;
            }
            p.Set(x, y, c);
        }
    return p;
}

// Pale stars and a thin moon on a deep night blue that lightens a little towards the bottom of the tile's middle.
Picture StarryNight()
{
    Picture p(kTile, kTile);
    static const double kStars[][3] = {{14, 18, 4}, {70, 10, 3}, {110, 40, 5}, {40, 64, 3},
                                       {94, 88, 4}, {20, 104, 5}, {60, 118, 3}};
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            uint32_t c = Mix(0x14204A, 0x24386E, 0.5 - 0.5 * std::cos(py * 2 * M_PI / kTile));
            for (const auto& s : kStars) {
                double dx = std::fabs(px - s[0]), dy = std::fabs(py - s[1]);
                dx = std::min(dx, kTile - dx);
                dy = std::min(dy, kTile - dy);
                // A four-pointed star: thin where both offsets are large.
                if (dx * dy < s[2] * 0.5 && dx < s[2] && dy < s[2]) c = 0xFFF4C8;
            }
            const double moon = TileDistance(px, py, 76, 52), bite = TileDistance(px, py, 81, 48);
            if (moon < 11 && bite >= 10) c = 0xF8E9A8;
            p.Set(x, y, c);
        }
    return p;
}

// Biscuit bones lying crosswise on a warm sand colour, with a faint diamond weave underneath.
Picture Bones()
{
    Picture p(kTile, kTile);
    struct Bone {
        double x, y;
        bool turned;
    };
    static const Bone kBones[] = {{32, 32, false}, {96, 96, false}, {96, 32, true}, {32, 96, true}};
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            uint32_t c = ((x + y) / 8 + (x - y + kTile) / 8) % 2 ? 0xEAD7B0 : 0xE2CDA2;
            for (const Bone& b : kBones) {
                double dx = px - b.x, dy = py - b.y;
                if (b.turned) std::swap(dx, dy);
                // A bar with two knobs at each end, the knobs a shade darker at their rims.
                const bool bar = std::fabs(dx) < 13 && std::fabs(dy) < 4;
                double knob = 1e9;
                for (double kx : {-14.0, 14.0})
                    for (double ky : {-4.0, 4.0}) knob = std::min(knob, std::hypot(dx - kx, dy - ky));
                if (bar || knob < 5) c = knob < 5 && knob > 3.8 ? 0xD9C49A : 0xFAF3E2;
            }
            p.Set(x, y, c);
        }
    return p;
}

int RunWallpaperArt(const std::vector<std::string>& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: kovi5-content wallpaper-art OUTDIR\n");
        return 1;
    }
    const std::filesystem::path folder = args[0];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::vector<std::pair<const char*, std::function<Picture()>>> wallpapers = {
        {"Bones", Bones}, {"Daisies", Daisies}, {"Gingham", Gingham}, {"Starry Night", StarryNight}};
    for (const auto& [name, paint] : wallpapers) {
        const std::filesystem::path file = folder / (std::string(name) + ".bmp");
        if (!bmp24::WriteBmp(file, paint())) {
            std::fprintf(stderr, "kovi5-content wallpaper-art: cannot write %s\n", file.c_str());
            return 1;
        }
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!WallpaperBytesUsable(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) {
            std::fprintf(stderr, "kovi5-content wallpaper-art: %s does not read back as a wallpaper\n", file.c_str());
            return 1;
        }
    }
    return 0;
}

} // namespace

ContentCommand wallpaperArtCommand("wallpaper-art", "OUTDIR  write our playpen wallpapers as NAME.bmp",
                                   RunWallpaperArt);
