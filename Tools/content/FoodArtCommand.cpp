// kovi5-content food-art OUTDIR: draws the art of our food toys as PNG frames with a manifest for the spr
// command for each art file. The food and water bowls show six steps from full ("A") to empty ("F") in the groups
// "Resting", "Grabbed", "Dropped" and "Used" of each step, and "FrontA", the front of the bowl that is drawn over a
// muzzle in it; the cheese has "RestingA", "GrabbedA" and "DroppedA", its crumbs three pictures ("A" to "C").
// Each item also gets NAME_Away.txt ("AwayA"), and so do our ball-model tug toy and milk bottle, whose own
// pictures come from their ball models. Frames are drawn around their bottom centre; an item's own art is moved so
// that the hand holds it by its middle.
#include "ArtPng.h"
#include "ContentCommand.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using artpng::Canvas;
using artpng::Frame;
using artpng::HeldAt;
using artpng::Rgb;
using artpng::Shade;

// A picture drawn into a canvas of a given size.
struct Picture {
    int width, height;
    std::function<void(Canvas&)> draw;
};

struct Group {
    std::string name;
    std::vector<Picture> frames;
};

// The pictures drawn, each standing on its bottom centre.
std::vector<artpng::Group<Frame>> Drawn(const std::vector<Group>& groups)
{
    std::vector<artpng::Group<Frame>> drawn;
    for (const Group& group : groups) {
        artpng::Group<Frame> pictures{group.name, {}};
        for (const Picture& picture : group.frames) {
            Canvas canvas(picture.width, picture.height);
            picture.draw(canvas);
            pictures.frames.push_back({std::move(canvas), -(picture.width / 2), -picture.height});
        }
        drawn.push_back(std::move(pictures));
    }
    return drawn;
}

// The art of an item the hand picks up: held by its middle.
bool WriteHeld(const fs::path& out, const std::string& art, const std::vector<Group>& groups)
{
    return artpng::WriteArt(out, art, HeldAt(Drawn(groups)), "food-art", true);
}

bool WriteAway(const fs::path& out, const std::string& art, const std::vector<Group>& groups)
{
    return artpng::WriteArt(out, art, Drawn(groups), "food-art", true);
}

constexpr Rgb kBowlBlue{70, 110, 200}, kBowlRed{200, 60, 50}, kKibble{150, 95, 45}, kWater{110, 170, 235},
    kCheese{240, 200, 60};

// A bowl seen a little from above, `scale` times our size, lifted and squashed. `level` is how full it is (0 to
// 1); only the front of the bowl (the band below the rim's middle) when `frontOnly`.
void DrawBowl(Canvas& c, double scale, Rgb bowl, Rgb food, bool kibble, double level, int lift, double squash,
              bool frontOnly)
{
    const double cx = c.width / 2.0, bottom = c.height - 1 - lift;
    const double rimY = bottom - 16 * scale * squash, rx = 21 * scale, ry = 5 * scale * squash;
    const double baseHalf = 15 * scale;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            const double u = (px - cx) / rx, v = (py - rimY) / ry;
            const bool inRim = u * u + v * v <= 1;
            const bool inInside = (u * u) / 0.8 + (v * v) / 0.55 <= 1;
            // The body: between the rim's middle and the bottom, narrowing towards the bottom.
            const double t = (py - rimY) / (bottom - rimY);
            const double half = rx + (baseHalf - rx) * t;
            const bool inBody = t >= 0 && t <= 1 && std::fabs(px - cx) <= half;
            if (frontOnly) {
                if (inBody && !(inInside && py < rimY + ry * 0.4))
                    c.Put(x, y, Shade(bowl, 0.75 + 0.25 * (1 - std::fabs(px - cx) / half)));
                continue;
            }
            if (inInside) {
                // What is in it: its surface drops as it empties; the bowl's floor shows when empty.
                const double surface = -0.55 + 1.1 * (1 - level);
                if (level > 0 && v >= surface) {
                    const bool bit = kibble && ((x * 7 + y * 13) % 5 == 0);
                    c.Put(x, y, Shade(food, bit ? 0.7 : 1.0 - 0.15 * v));
                } else {
                    c.Put(x, y, Shade(bowl, 0.45));
                }
            } else if (inRim) {
                c.Put(x, y, Shade(bowl, 1.15));
            } else if (inBody) {
                c.Put(x, y, Shade(bowl, 0.75 + 0.25 * (1 - std::fabs(px - cx) / half)));
            }
        }
}

// A wedge of cheese (a triangle with holes) or, smaller, a crumb of it.
void DrawCheese(Canvas& c, double scale, int shape, int lift, double squash)
{
    const double cx = c.width / 2.0, bottom = c.height - 1 - lift;
    const double w = 30 * scale, h = 18 * scale * squash;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            const double u = (x + 0.5 - cx) / (w / 2), v = (bottom - (y + 0.5)) / h;
            if (v < 0 || v > 1 || u < -1 || u > 1) continue;
            bool inside;
            if (shape == 0)
                inside = v <= (u + 1) / 2 + 0.1; // a wedge rising to the right
            else if (shape == 1)
                inside = u * u + (v - 0.5) * (v - 0.5) * 4 <= 1;
            else if (shape == 2)
                inside = std::fabs(u) + std::fabs(v - 0.5) * 2 <= 1;
            else
                inside = std::fabs(u) <= 0.8 && v <= 0.7;
            if (!inside) continue;
            const bool hole = scale > 0.6 && (std::hypot(u - 0.3, v - 0.45) < 0.14 || std::hypot(u + 0.2, v - 0.2) < 0.1);
            c.Put(x, y, hole ? Shade(kCheese, 0.6) : Shade(kCheese, 0.8 + 0.3 * v));
        }
}

// A knotted rope lying along the bottom, red and cream in turns, for the tug toy's away picture.
void DrawRope(Canvas& c)
{
    const int y0 = c.height - 5;
    for (int x = 2; x < c.width - 2; ++x)
        for (int dy = -2; dy <= 2; ++dy) {
            const bool knot = x < 7 || x >= c.width - 7;
            if (!knot && std::abs(dy) == 2) continue;
            const Rgb red{200, 50, 45}, cream{245, 235, 210};
            c.Put(x, y0 + dy, ((x / 3) % 2 == 0 || knot) ? red : cream);
        }
}

// A bottle standing up: a cream body, a blue cap ring and a pink teat, for the milk bottle's away picture.
void DrawBottle(Canvas& c)
{
    const double cx = c.width / 2.0;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            const double dx = std::fabs(x + 0.5 - cx);
            if (y >= 8 && dx <= 5) c.Put(x, y, Rgb{250, 242, 222});
            else if (y >= 5 && y < 8 && dx <= 3) c.Put(x, y, Rgb{80, 120, 220});
            else if (y >= 1 && y < 5 && dx <= 1.5) c.Put(x, y, Rgb{240, 170, 180});
        }
}

std::vector<Group> BowlGroups(const std::string& item, Rgb bowl, Rgb food, bool kibble)
{
    std::vector<Group> groups;
    constexpr int kW = 48, kH = 26;
    for (int step = 0; step <= 5; ++step) {
        const char letter = char('A' + step);
        const double level = 1 - step / 5.0;
        auto frame = [&](const std::string& name, int lift, double squash, int shift) {
            return Picture{kW, kH, [=](Canvas& c) {
                               Canvas plain(kW, kH);
                               DrawBowl(plain, 1.0, bowl, food, kibble, level, lift, squash, false);
                               for (int y = 0; y < kH; ++y)
                                   for (int x = 0; x < kW; ++x)
                                       if (plain.rgba[(size_t(y) * kW + x) * 4 + 3])
                                           c.Put(x + shift, y,
                                                 {double(plain.rgba[(size_t(y) * kW + x) * 4]),
                                                  double(plain.rgba[(size_t(y) * kW + x) * 4 + 1]),
                                                  double(plain.rgba[(size_t(y) * kW + x) * 4 + 2])});
                           }};
        };
        groups.push_back({std::string("Grabbed") + letter, {frame("grab", 3, 1.0, 0)}});
        groups.push_back({std::string("Dropped") + letter, {frame("land", 0, 0.85, 0), frame("rest", 0, 1.0, 0)}});
        groups.push_back({std::string("Resting") + letter, {frame("rest", 0, 1.0, 0)}});
        groups.push_back({std::string("Used") + letter, {frame("nudgeL", 0, 1.0, -1), frame("nudgeR", 0, 1.0, 1)}});
    }
    groups.push_back({"FrontA", {Picture{kW, kH, [=](Canvas& c) {
                                             DrawBowl(c, 1.0, bowl, food, kibble, 1.0, 0, 1.0, true);
                                         }}}});
    return groups;
}

std::vector<Group> BowlAway(const std::string& item, Rgb bowl, Rgb food, bool kibble)
{
    return {{"AwayA", {Picture{30, 16, [=](Canvas& c) {
                                   DrawBowl(c, 0.62, bowl, food, kibble, 1.0, 0, 1.0, false);
                               }}}}};
}

int Run(const std::vector<std::string>& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: kovi5-content food-art OUTDIR\n");
        return 1;
    }
    const fs::path out = args[0];
    std::error_code ec;
    fs::create_directories(out, ec);
    const std::vector<Group> cheese = {
        {"RestingA", {Picture{34, 24, [](Canvas& c) { DrawCheese(c, 1.0, 0, 0, 1.0); }}}},
        {"GrabbedA", {Picture{34, 24, [](Canvas& c) { DrawCheese(c, 1.0, 0, 3, 1.0); }}}},
        {"DroppedA",
         {Picture{34, 24, [](Canvas& c) { DrawCheese(c, 1.0, 0, 0, 0.8); }},
          Picture{34, 24, [](Canvas& c) { DrawCheese(c, 1.0, 0, 0, 1.0); }}}},
    };
    std::vector<Group> crumbs;
    for (int shape = 1; shape <= 3; ++shape) {
        const char letter = char('A' + shape - 1);
        auto crumb = [shape](int lift) {
            return [shape, lift](Canvas& c) { DrawCheese(c, 0.25, shape, lift, 1.0); };
        };
        const std::string base = "Crumb" + std::string(1, letter);
        crumbs.push_back({std::string("Grabbed") + letter, {Picture{10, 9, crumb(2)}}});
        crumbs.push_back({std::string("Dropped") + letter, {Picture{10, 9, crumb(0)}}});
        crumbs.push_back({std::string("Resting") + letter, {Picture{10, 9, crumb(0)}}});
    }
    const bool ok =
        WriteHeld(out, "Food Bowl", BowlGroups("FoodBowl", kBowlRed, kKibble, true)) &&
        WriteAway(out, "Food Bowl_Away", BowlAway("FoodBowl", kBowlRed, kKibble, true)) &&
        WriteHeld(out, "Water Bowl", BowlGroups("WaterBowl", kBowlBlue, kWater, false)) &&
        WriteAway(out, "Water Bowl_Away", BowlAway("WaterBowl", kBowlBlue, kWater, false)) &&
        WriteHeld(out, "Cheese", cheese) &&
        WriteAway(out, "Cheese_Away",
                 {{"AwayA", {Picture{20, 14, [](Canvas& c) { DrawCheese(c, 0.6, 0, 0, 1.0); }}}}}) &&
        WriteHeld(out, "Crumb", crumbs) &&
        WriteAway(out, "Tug Toy_Away", {{"AwayA", {Picture{30, 10, DrawRope}}}}) &&
        WriteAway(out, "Milk Bottle_Away", {{"AwayA", {Picture{12, 24, DrawBottle}}}}) &&
        WriteAway(out, "Crumb_Away",
                 {{"AwayA", {Picture{10, 9, [](Canvas& c) { DrawCheese(c, 0.25, 1, 0, 1.0); }}}}});
    return ok ? 0 : 1;
}

const ContentCommand kFoodArt("food-art", "OUTDIR  draw our food toys (two bowls, cheese, crumbs) as PNGs with spr manifests",
                              Run);

} // namespace
