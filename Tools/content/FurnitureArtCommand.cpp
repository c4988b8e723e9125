// kovi5-content furniture-art OUTDIR: draws the program's own stage furniture as PNG frames with a manifest for the
// spr command for each art file: Hart.txt (group "HartA", a heart that swells and beats, with a clear band above it
// for its caption; group "ButtA", the button under it: idle, pressed, released). Frames stand on their bottom
// centre; CaseDoor.txt and AdptDoor.txt (the pet doors of the carrying case and of the adoption centre: "DoorA"
// shut, "OpenForwA" then "OpenA" and "OpenBackA" then "BackA" as the flap swings forwards or back and stands open,
// "ShutForwA" and "ShutBackA" as it swings shut, and "LockA", the lock on the door from open to locked).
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

using artpng::Canvas;
using artpng::Frame;
using artpng::Rgb;
using artpng::Shade;
using artpng::WritePng;

using Group = artpng::Group<Frame>;

bool WriteArt(const fs::path& out, const std::string& art, const std::vector<Group>& groups)
{
    return artpng::WriteArt(out, art, groups, "furniture-art");
}

// The heart's picture: 300 x 170, a band of 60 rows for the caption, the heart below it and room for the button.
constexpr int kHeartW = 300, kHeartH = 170, kBand = 60, kHeartRows = 86;

Canvas Heart(double size)
{
    Canvas c(kHeartW, kHeartH);
    const Rgb red{226, 52, 70};
    const double cx = kHeartW / 2.0, cy = kBand + kHeartRows / 2.0, scale = 34.0 * size;
    for (int y = kBand; y < kBand + kHeartRows; ++y)
        for (int x = 0; x < kHeartW; ++x) {
            // The heart curve (x^2 + y^2 - 1)^3 - x^2 y^3 <= 0, y upwards.
            const double u = (x + 0.5 - cx) / scale, v = -(y + 0.5 - cy) / scale + 0.1;
            const double a = u * u + v * v - 1;
            const double f = a * a * a - u * u * v * v * v;
            if (f > 0) continue;
            // Lit from the upper left, a dark rim.
            const double light = f > -0.02 ? 0.55 : 1.0 + 0.25 * (-u - v) / 2;
            c.Put(x, y, Shade(red, light));
        }
    return c;
}

Canvas Button(int state)
{
    Canvas c(48, 18);
    const Rgb face = state == 1 ? Rgb{200, 176, 150} : Rgb{240, 222, 196};
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            const bool edge = x == 0 || y == 0 || x == c.width - 1 || y == c.height - 1;
            const bool corner = (x == 0 || x == c.width - 1) && (y == 0 || y == c.height - 1);
            if (corner) continue;
            c.Put(x, y, edge ? Rgb{90, 60, 50} : face);
        }
    // A small heart on the face, red once the button was let go over it.
    const Rgb mark = state == 2 ? Rgb{226, 52, 70} : Rgb{150, 90, 90};
    const int shift = state == 1 ? 1 : 0;
    for (int y = 4; y < 14; ++y)
        for (int x = 18; x < 30; ++x) {
            const double u = (x + 0.5 - 24) / 5.0, v = -(y + 0.5 - 9) / 5.0 + 0.1;
            const double a = u * u + v * v - 1;
            if (a * a * a - u * u * v * v * v <= 0) c.Put(x + shift, y + shift, mark);
        }
    return c;
}

std::vector<Group> HeartArt()
{
    Group heart{"HartA", {}};
    for (double size : {0.3, 0.45, 0.6, 0.75, 0.9, 1.05, 1.0, 1.08, 1.0})
        heart.frames.push_back({Heart(size), -kHeartW / 2, -kHeartH});
    Group button{"ButtA", {}};
    for (int state = 0; state < 3; ++state) button.frames.push_back({Button(state), -24, -20});
    return {heart, button};
}

// A pet door: a frame round an opening and a flap hinged at the top. `flap` is how much of the opening the flap
// still covers seen from the front (1 shut, near 0 swung up), `light` how it is lit (above 1 towards the viewer).
constexpr int kDoorW = 44, kDoorH = 64, kRim = 4;

struct DoorLook {
    const char* art;
    Rgb frame, flap;
};

Canvas Door(const DoorLook& look, double flap, double light)
{
    Canvas c(kDoorW, kDoorH);
    const int flapRows = int(std::lround((kDoorH - kRim) * flap));
    for (int y = 0; y < kDoorH; ++y)
        for (int x = 0; x < kDoorW; ++x) {
            const bool rim = x < kRim || x >= kDoorW - kRim || y < kRim;
            if (rim) {
                const bool edge = x == 0 || x == kDoorW - 1 || y == 0;
                c.Put(x, y, Shade(look.frame, edge ? 0.6 : 1.0));
            } else if (y - kRim < flapRows) {
                const bool seam = y - kRim == flapRows - 1 || x == kRim || x == kDoorW - kRim - 1;
                c.Put(x, y, Shade(look.flap, seam ? light * 0.7 : light));
            } else {
                c.Put(x, y, {28, 22, 20});
            }
        }
    return c;
}

// The lock: a small body and a shackle that drops into it as `closed` goes from 0 to 1.
Canvas Lock(double closed)
{
    Canvas c(12, 14);
    const Rgb brass{222, 178, 60};
    const int lift = int(std::lround((1 - closed) * 3));
    for (int y = 7; y < 14; ++y)
        for (int x = 1; x < 11; ++x) c.Put(x, y, Shade(brass, y == 7 || x == 1 ? 1.15 : 0.9));
    c.Put(5, 10, {40, 30, 10});
    c.Put(6, 10, {40, 30, 10});
    c.Put(5, 11, {40, 30, 10});
    for (int y = 1 - lift; y < 8 - lift; ++y)
        for (int x = 2; x < 10; ++x) {
            const double d = std::hypot(x + 0.5 - 6, std::max(0.0, 4.5 - (y + lift)) * 1.0);
            if (y + lift < 5 ? (d >= 2.6 && d <= 4.0) : (x == 2 || x == 3 || x == 8 || x == 9))
                if (y >= 0 && y < 7) c.Put(x, y, Shade({170, 170, 180}, 1.0));
        }
    return c;
}

std::vector<Group> DoorArt(const DoorLook& look)
{
    auto frames = [&](std::initializer_list<std::pair<double, double>> poses) {
        std::vector<Frame> out;
        for (const auto& [flap, light] : poses) out.push_back({Door(look, flap, light), -kDoorW / 2, -kDoorH});
        return out;
    };
    std::vector<Group> groups = {
        {"DoorA", frames({{1.0, 1.0}})},
        {"OpenForwA", frames({{0.7, 1.1}, {0.4, 1.2}})},
        {"OpenA", frames({{0.12, 1.3}})},
        {"OpenBackA", frames({{0.7, 0.85}, {0.4, 0.7}})},
        {"BackA", frames({{0.1, 0.55}})},
        {"ShutForwA", frames({{0.4, 1.2}, {0.7, 1.1}})},
        {"ShutBackA", frames({{0.4, 0.7}, {0.7, 0.85}})},
    };
    Group lock{"LockA", {}};
    for (int i = 0; i < 4; ++i) lock.frames.push_back({Lock(i / 3.0), kDoorW / 2 - kRim - 12, -kDoorH + kRim + 1});
    groups.push_back(lock);
    return groups;
}

int Run(const std::vector<std::string>& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: kovi5-content furniture-art OUTDIR\n");
        return 1;
    }
    const fs::path out = args[0];
    std::error_code ec;
    fs::create_directories(out, ec);
    if (!WriteArt(out, "Hart", HeartArt())) return 1;
    const DoorLook doors[] = {{"CaseDoor", {120, 80, 50}, {206, 164, 112}}, {"AdptDoor", {60, 80, 120}, {156, 184, 222}}};
    for (const DoorLook& look : doors)
        if (!WriteArt(out, look.art, DoorArt(look))) return 1;
    return 0;
}

const ContentCommand kFurnitureArt("furniture-art", "OUTDIR  draw the heart and the pet doors as PNGs with spr manifests",
                                   Run);

} // namespace
