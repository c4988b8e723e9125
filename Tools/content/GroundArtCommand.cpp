// kovi5-content ground-art OUTDIR: draws the marks pets leave on the ground as PNG frames with a manifest for the
// spr command for each art file: Foot_KIND.txt (group "FootA", a paw print that fades in four frames) for the
// kinds of ground D1 (dirt), G1 (grass), C1 (carpet), S1 (sand) and W1 (wet), and Hole_KIND.txt (group "HoleA",
// a hole growing in three frames) for D1, G1 and S1. Frames stand on their bottom centre.
#include "ArtPng.h"
#include "ContentCommand.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using artpng::Canvas;
using artpng::Rgb;
using artpng::Shade;
using artpng::WritePng;

struct Ground {
    const char* kind;
    Rgb mark;
    bool holes;
};

constexpr Ground kGrounds[] = {
    {"D1", {90, 60, 35}, true},  {"G1", {40, 80, 30}, true},   {"C1", {120, 90, 110}, false},
    {"S1", {170, 140, 90}, true}, {"W1", {60, 80, 120}, false},
};

// A paw print: a pad and four toes, each a disc; `fade` 0 to 1 shrinks the discs and lightens the mark.
Canvas Print(Rgb mark, double fade)
{
    Canvas c(14, 10);
    struct Disc {
        double x, y, r;
    };
    const Disc discs[] = {{7, 6.5, 3.0}, {2.5, 3, 1.4}, {5.5, 1.8, 1.4}, {8.5, 1.8, 1.4}, {11.5, 3, 1.4}};
    const double shrink = 1 - 0.45 * fade, light = 1 + 0.5 * fade;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            for (const Disc& d : discs)
                if (std::hypot(x + 0.5 - d.x, y + 0.5 - d.y) <= d.r * shrink) {
                    c.Put(x, y, {mark.r * light, mark.g * light, mark.b * light});
                    break;
                }
    return c;
}

// A hole seen from above at a slant: a dark ellipse in a rim of the ground's colour, `size` 0 to 1.
Canvas Hole(Rgb mark, double size)
{
    Canvas c(40, 16);
    const double rx = 19 * size, ry = 7 * size;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            const double u = (x + 0.5 - 20) / rx, v = (y + 0.5 - 8) / ry;
            const double d = u * u + v * v;
            if (d > 1) continue;
            c.Put(x, y, d > 0.6 ? Rgb{mark.r * 1.2, mark.g * 1.2, mark.b * 1.2} : Rgb{20, 14, 10});
        }
    return c;
}

bool WriteArt(const fs::path& out, const std::string& art, const std::string& group, const std::vector<Canvas>& frames)
{
    std::ofstream manifest(out / (art + ".txt"));
    manifest << "# " << art << ", drawn by kovi5-content ground-art\ngroup " << group << '\n';
    for (size_t i = 0; i < frames.size(); ++i) {
        const std::string file = art + "_" + std::to_string(i) + ".png";
        if (!WritePng(out / file, frames[i])) {
            std::fprintf(stderr, "ground-art: cannot write %s\n", (out / file).c_str());
            return false;
        }
        manifest << "frame " << file << ' ' << -(frames[i].width / 2) << ' ' << -frames[i].height << '\n';
    }
    return bool(manifest.flush());
}

int Run(const std::vector<std::string>& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: kovi5-content ground-art OUTDIR\n");
        return 1;
    }
    const fs::path out = args[0];
    std::error_code ec;
    fs::create_directories(out, ec);
    for (const Ground& g : kGrounds) {
        std::vector<Canvas> prints;
        for (int i = 0; i < 4; ++i) prints.push_back(Print(g.mark, i / 3.0));
        if (!WriteArt(out, std::string("Foot_") + g.kind, "FootA", prints)) return 1;
        if (!g.holes) continue;
        std::vector<Canvas> holes;
        for (int i = 1; i <= 3; ++i) holes.push_back(Hole(g.mark, i / 3.0));
        if (!WriteArt(out, std::string("Hole_") + g.kind, "HoleA", holes)) return 1;
    }
    return 0;
}

const ContentCommand kGroundArt("ground-art", "OUTDIR  draw the footprints and holes pets leave as PNGs with spr manifests",
                                Run);

} // namespace
