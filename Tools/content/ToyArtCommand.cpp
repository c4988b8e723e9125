// kovi5-content toy-art OUTDIR: draws our plain toys, a ball and a block of the toy module and the hair ball and
// fish bone a pet coughs up, as PNG frames with a manifest for the spr command for each art file: NAME.txt (groups "RestingA", "GrabbedA" and "DroppedA", a
// squash and a bounce as the toy lands) and NAME_Away.txt (group "AwayA", the small picture a container shows).
// Frames are drawn around their bottom centre and moved together so that the hand holds the toy by its middle.
// Colours are plain ones the spr command maps to the game palette.
#include "ArtPng.h"
#include "ContentCommand.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using artpng::Canvas;
using artpng::Frame;
using artpng::HeldAt;
using artpng::Rgb;
using artpng::Shade;

enum class Shape { kRound, kBlock, kFuzz, kBone };

struct Toy {
    const char* name;
    Shape shape;
    Rgb colour;
};

constexpr Toy kToys[] = {
    {"Ball", Shape::kRound, {220, 40, 40}},
    {"Block", Shape::kBlock, {235, 180, 60}},
    {"Hair Ball", Shape::kFuzz, {150, 120, 95}},
    {"Fish Bone", Shape::kBone, {236, 232, 214}},
};

// A fish skeleton lying along x in the box (-1 to 1 across): a spine, ribs, a head and a forked tail.
bool OnBone(double u, double v)
{
    const double spine = 0.07, rib = 0.045;
    if (u > -0.72 && u < 0.55 && std::fabs(v) < spine) return true;
    for (double x = -0.5; x < 0.45; x += 0.16)
        if (std::fabs(u - x - 0.12 * std::fabs(v)) < rib && std::fabs(v) < 0.42 * (1 - std::fabs(x) * 0.6)) return true;
    // The head: a wedge opening towards the front, its eye left open.
    if (u >= 0.5 && u < 0.95 && std::fabs(v) < 0.45 * (0.95 - u) / 0.45 + 0.05)
        return std::hypot(u - 0.68, v + 0.1) > 0.06;
    // The tail: two fins back from the spine's end.
    if (u <= -0.7 && u > -1 && std::fabs(std::fabs(v) - (-0.7 - u) * 1.2) < 0.09) return true;
    return false;
}

// One picture of a toy: its size in pixels, squashed (height against width) and lifted off its bottom edge.
struct Pose {
    const char* file;
    int side;
    double squash;
    int lift;
};

struct Group {
    const char* name;
    std::vector<Pose> frames;
};

// The toy fills a box of side x side*squash standing on the canvas's bottom edge, `lift` pixels up.
Canvas Draw(const Toy& toy, const Pose& pose)
{
    const int width = pose.side + 2, height = int(std::lround(pose.side * 1.25)) + 2;
    Canvas canvas(width, height);
    const double w = pose.side, h = pose.side * pose.squash;
    const double left = (width - w) / 2, bottom = height - 1 - pose.lift, top = bottom - h;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Position inside the box, -1 to 1 across.
            const double u = (x + 0.5 - left) / w * 2 - 1, v = (y + 0.5 - top) / h * 2 - 1;
            if (toy.shape == Shape::kFuzz) {
                // A tangle of hair: a ball whose edge frays in tufts, its hair in streaks.
                const double d = std::hypot(u, v), a = std::atan2(v, u);
                if (d > 0.82 + 0.16 * std::sin(a * 9 + 1.3) * std::sin(a * 4)) continue;
                const double streak = 0.85 + 0.2 * std::sin((u * 3 + v * 5) * 4.5 + std::sin(v * 9));
                canvas.Put(x, y, Shade(toy.colour, streak * (1.1 - 0.35 * d - 0.2 * v)));
            } else if (toy.shape == Shape::kBone) {
                // Lying flat: drawn in the lower half of the box.
                const double lying = (v + 0.4) * 2.2;
                if (!OnBone(u, lying)) continue;
                canvas.Put(x, y, Shade(toy.colour, 1.0 - 0.25 * std::max(0.0, lying)));
            } else if (toy.shape == Shape::kRound) {
                const double d = u * u + v * v;
                if (d > 1) continue;
                // Lit from the upper left, with a highlight, and a dark rim.
                const double z = std::sqrt(1 - d);
                const double light = 0.35 + 0.65 * std::max(0.0, (-0.5 * u - 0.6 * v + 0.62 * z));
                const double spot = std::pow(std::max(0.0, 1 - std::hypot(u + 0.35, v + 0.4) * 3), 2);
                Rgb c = Shade(toy.colour, light);
                c = {c.r + 255 * spot, c.g + 255 * spot, c.b + 255 * spot};
                canvas.Put(x, y, d > 0.86 ? Shade(toy.colour, 0.3) : c);
            } else {
                if (std::fabs(u) > 1 || std::fabs(v) > 1) continue;
                // A cube seen a little from above: the top face a lighter band, the right side darker.
                const bool edge = std::fabs(u) > 0.9 || std::fabs(v) > 0.9;
                const double light = v < -0.45 ? 1.15 : u > 0.45 ? 0.7 : 0.95;
                const bool grain = (int(std::floor((v + 1) * 6)) % 2 == 0) && v >= -0.45 && u <= 0.45;
                canvas.Put(x, y, edge ? Shade(toy.colour, 0.35) : Shade(toy.colour, light * (grain ? 0.92 : 1)));
            }
        }
    return canvas;
}

// A toy's groups of poses drawn, each picture standing on its bottom centre.
std::vector<artpng::Group<Frame>> Drawn(const Toy& toy, const std::vector<Group>& groups)
{
    std::vector<artpng::Group<Frame>> drawn;
    for (const Group& group : groups) {
        artpng::Group<Frame> pictures{group.name, {}};
        for (const Pose& pose : group.frames) {
            Canvas canvas = Draw(toy, pose);
            const int left = -(canvas.width / 2), top = -canvas.height;
            pictures.frames.push_back({std::move(canvas), left, top});
        }
        drawn.push_back(std::move(pictures));
    }
    return drawn;
}

bool WriteArt(const fs::path& out, const std::string& art, const std::vector<artpng::Group<Frame>>& groups)
{
    return artpng::WriteArt(out, art, groups, "toy-art", true);
}

int Run(const std::vector<std::string>& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: kovi5-content toy-art OUTDIR\n");
        return 1;
    }
    const fs::path out = args[0];
    std::error_code ec;
    fs::create_directories(out, ec);
    constexpr int kSide = 36, kAwaySide = 22;
    const std::vector<Group> main = {
        {"RestingA", {{"rest", kSide, 1.0, 0}}},
        {"GrabbedA", {{"held", kSide, 1.08, 2}}},
        {"DroppedA", {{"land", kSide, 0.8, 0}, {"bounce", kSide, 1.05, 4}, {"settle", kSide, 0.95, 0}}},
    };
    const std::vector<Group> away = {{"AwayA", {{"away", kAwaySide, 1.0, 0}}}};
    for (const Toy& toy : kToys)
        if (!WriteArt(out, toy.name, HeldAt(Drawn(toy, main))) ||
            !WriteArt(out, std::string(toy.name) + "_Away", Drawn(toy, away)))
            return 1;
    return 0;
}

const ContentCommand kToyArt("toy-art", "OUTDIR  draw our toy module's ball and block as PNGs with spr manifests", Run);

} // namespace
