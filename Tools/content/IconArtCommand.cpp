// kovi5-content icon-art OUTDIR: draws the program's icon, a pet's face built of balls like the pets themselves
// (a round head, two hanging ears, a muzzle, eyes and a nose, each ball outlined), as 100.png with a manifest
// 100.txt for the spr command; 100 is the icon's resource number.
#include "ArtPng.h"
#include "ContentCommand.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kSide = 32;
constexpr int kIconNumber = 100;
// Samples per pixel along each axis: the balls' edges are smoothed, then made solid or see-through.
constexpr int kSamples = 4;

struct Ball {
    double x, y, rx, ry;
    uint8_t r, g, b;
};

// Back to front: later balls cover earlier ones.
constexpr Ball kFace[] = {
    {7.5, 14, 4.5, 9, 120, 72, 40},      // left ear
    {24.5, 14, 4.5, 9, 120, 72, 40},     // right ear
    {16, 16.5, 11, 11, 214, 164, 100},   // head
    {16, 22, 6.5, 5, 246, 226, 190},     // muzzle
    {11.5, 14, 2.4, 2.8, 24, 20, 20},    // left eye
    {20.5, 14, 2.4, 2.8, 24, 20, 20},    // right eye
    {12.3, 13, 0.8, 0.8, 255, 255, 255}, // eye shine
    {21.3, 13, 0.8, 0.8, 255, 255, 255},
    {16, 19.5, 2.6, 1.9, 30, 22, 22},    // nose
};
constexpr double kOutline = 1.0;

// The colour at a point: the front ball holding it, dark within kOutline of that ball's edge; -1 when outside.
int BallAt(double x, double y, bool& edge)
{
    int found = -1;
    for (int i = 0; i < static_cast<int>(std::size(kFace)); ++i) {
        const Ball& b = kFace[i];
        const double dx = (x - b.x) / b.rx, dy = (y - b.y) / b.ry;
        const double d = std::sqrt(dx * dx + dy * dy);
        if (d > 1) continue;
        found = i;
        // Small balls (eyes, shine) are drawn without an outline of their own.
        edge = b.rx > 3 && (1 - d) * std::min(b.rx, b.ry) < kOutline;
    }
    return found;
}

std::vector<uint8_t> Draw()
{
    std::vector<uint8_t> rgba(size_t(kSide) * kSide * 4, 0);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            int covered = 0, sum[3] = {};
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    bool edge = false;
                    const int i = BallAt(x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples, edge);
                    if (i < 0) continue;
                    ++covered;
                    const Ball& b = kFace[i];
                    sum[0] += edge ? 40 : b.r, sum[1] += edge ? 26 : b.g, sum[2] += edge ? 18 : b.b;
                }
            if (covered * 2 < kSamples * kSamples) continue;
            uint8_t* out = &rgba[(size_t(y) * kSide + x) * 4];
            for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>(sum[c] / covered);
            out[3] = 255;
        }
    return rgba;
}

int Run(const std::vector<std::string>& args)
{
    if (args.size() != 1) return 2;
    const fs::path out = args[0];
    std::error_code ec;
    fs::create_directories(out, ec);
    const std::string base = std::to_string(kIconNumber);
    if (!WriteRgbaPng(out / (base + ".png"), Draw(), kSide, kSide)) {
        std::fprintf(stderr, "icon-art: cannot write %s\n", (out / (base + ".png")).c_str());
        return 1;
    }
    std::ofstream manifest(out / (base + ".txt"));
    manifest << "# the program's icon\ngroup\nframe " << base << ".png 0 0\n";
    if (!manifest.flush()) {
        std::fprintf(stderr, "icon-art: cannot write %s.txt\n", base.c_str());
        return 1;
    }
    return 0;
}

const ContentCommand kIconArt("icon-art", "OUTDIR  draw the program's icon as a PNG with an spr manifest", Run);

} // namespace
