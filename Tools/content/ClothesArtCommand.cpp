// kovi5-content clothes-art OUTDIR: draws the Salon's clothes closet and our clothing items' pictures as PNG frames
// with a manifest for the spr command for each art file:
//   ClosetButtons.txt: "SizeA" the closet with its three shelves, "ToysA" the shelves' back (its bounds are where
//   the items stand), "ButtA" and "ButtB" the scroll buttons (idle, pressed). These frames carry their places on
//   the stage.
//   NAME.txt: "RestingA", "GrabbedA", "DroppedA" of an item lying in the scene (drawn around its bottom centre,
//   placed so that the hand holds it by its middle);
//   NAME_Away.txt: "AwayA", one picture per shelf row, as the closet shows it (the hat, a ball-model item, has
//   only these: lying in the scene it is drawn from its balls).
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
using artpng::HeldAt;
using artpng::Rgb;
using artpng::Shade;
using artpng::WritePng;

using Group = artpng::Group<Frame>;

bool WriteArt(const fs::path& out, const std::string& art, const std::vector<Group>& groups)
{
    return artpng::WriteArt(out, art, groups, "clothes-art");
}

// The closet on the stage: its body, the shelves' area inside it (whose left and right edges are the centres of
// the first and last columns) and the two buttons under the shelves.
constexpr int kClosetX = 600, kClosetY = 110, kClosetW = 380, kClosetH = 340;
constexpr int kShelfX = 656, kShelfY = 140, kShelfW = 268, kShelfH = 240;
constexpr int kButtonW = 56, kButtonH = 26, kButtonY = 408;
constexpr int kButtonAX = 640, kButtonBX = 884;
const Rgb kWood{150, 96, 60}, kBack{236, 214, 226}, kBoard{120, 74, 44};

void Fill(Canvas& c, int x0, int y0, int x1, int y1, Rgb colour)
{
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) c.Put(x, y, colour);
}

Canvas Closet()
{
    Canvas c(kClosetW, kClosetH);
    Fill(c, 0, 0, kClosetW, kClosetH, kWood);
    // A crown moulding on top and a darker plinth.
    Fill(c, 0, 0, kClosetW, 10, Shade(kWood, 1.2));
    Fill(c, 0, kClosetH - 14, kClosetW, kClosetH, Shade(kWood, 0.7));
    // The open back of the shelves, then the three boards the items stand on.
    const int backL = 16, backR = kClosetW - 16, backT = kShelfY - kClosetY - 10, backB = kButtonY - kClosetY - 12;
    Fill(c, backL, backT, backR, backB, kBack);
    const int rowH = kShelfH / 3 + 1;
    for (int r = 0; r < 3; ++r) {
        const int board = kShelfY - kClosetY + (r + 1) * rowH - 10;
        Fill(c, backL, board, backR, board + 6, kBoard);
        Fill(c, backL, board + 6, backR, board + 8, Shade(kBoard, 0.6));
    }
    // The sides' edges.
    for (int y = 0; y < kClosetH; ++y) {
        c.Put(0, y, Shade(kWood, 0.5));
        c.Put(kClosetW - 1, y, Shade(kWood, 0.5));
    }
    return c;
}

Canvas ShelfBack()
{
    Canvas c(kShelfW, kShelfH);
    Fill(c, 0, 0, kShelfW, kShelfH, kBack);
    return c;
}

// A scroll button: a raised plate with an arrow, sunk while pressed.
Canvas Button(bool right, bool pressed)
{
    Canvas c(kButtonW, kButtonH);
    const Rgb face = pressed ? Rgb{196, 160, 190} : Rgb{232, 196, 226};
    for (int y = 0; y < kButtonH; ++y)
        for (int x = 0; x < kButtonW; ++x) {
            const bool edge = x == 0 || y == 0 || x == kButtonW - 1 || y == kButtonH - 1;
            c.Put(x, y, edge ? Rgb{90, 50, 80} : face);
        }
    const int shift = pressed ? 1 : 0, cx = kButtonW / 2 + shift, cy = kButtonH / 2 + shift;
    for (int dy = -7; dy <= 7; ++dy) {
        const int reach = 10 - std::abs(dy) * 10 / 7;
        for (int dx = 0; dx <= reach; ++dx) c.Put(right ? cx - 5 + dx : cx + 5 - dx, cy + dy, {110, 40, 96});
    }
    return c;
}

std::vector<Group> ClosetArt()
{
    return {
        {"SizeA", {{Closet(), kClosetX, kClosetY}}},
        {"ToysA", {{ShelfBack(), kShelfX, kShelfY}}},
        {"ButtA", {{Button(false, false), kButtonAX, kButtonY}, {Button(false, true), kButtonAX, kButtonY}}},
        {"ButtB", {{Button(true, false), kButtonBX, kButtonY}, {Button(true, true), kButtonBX, kButtonY}}},
    };
}

// Our collar lying flat: a red band seen a little from above with a gold tag hanging at the front. `tilt` is how
// round the band looks (1 seen from above, small seen edge on).
Canvas Collar(int width, double tilt)
{
    const int height = int(std::lround(width * (0.25 + 0.45 * tilt))) + 14;
    Canvas c(width, height);
    const Rgb red{208, 36, 44}, gold{236, 196, 64};
    const double cx = width / 2.0, cy = (height - 12) / 2.0, rx = width / 2.0 - 1, ry = (height - 12) / 2.0 - 1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double u = (x + 0.5 - cx) / rx, v = (y + 0.5 - cy) / ry;
            const double d = u * u + v * v;
            if (d > 1 || d < 0.55) continue;
            // The near side of the band is lit, the far side in shade.
            c.Put(x, y, Shade(red, v > 0 ? 1.05 : 0.75));
        }
    // The tag: a small disc under the band's front.
    const double tx = cx, ty = height - 7;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double r = std::hypot(x + 0.5 - tx, y + 0.5 - ty);
            if (r <= 5.5) c.Put(x, y, Shade(gold, r > 4.2 ? 0.7 : 1.1 - 0.04 * (y - ty + 5)));
        }
    return c;
}

// Our hat standing on its brim: a blue cone seen from the side, lit from the left, with a red bobble on its tip.
// `lean` tilts the tip sideways by that many pixels.
Canvas Hat(int height, int lean)
{
    const int width = height * 3 / 4 + 2, bobble = height / 6;
    Canvas c(width + 2 * std::abs(lean), height + bobble);
    const Rgb blue{56, 84, 196}, red{208, 36, 44};
    const double baseY = height + bobble - 1.5, tipY = bobble * 1.6, cx = c.width / 2.0;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            const double along = (baseY - (y + 0.5)) / (baseY - tipY);
            if (along < 0 || along > 1) continue;
            const double middle = cx + lean * along, half = (width / 2.0) * (1 - along);
            const double u = (x + 0.5 - middle) / std::max(half, 0.5);
            if (u < -1 || u > 1) continue;
            c.Put(x, y, Shade(blue, 1.15 - 0.4 * (u + 1) / 2 - (y > baseY - 3 ? 0.2 : 0.0)));
        }
    const double bx = cx + lean, by = bobble;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            const double r = std::hypot(x + 0.5 - bx, y + 0.5 - by);
            if (r <= bobble) c.Put(x, y, Shade(red, r > bobble - 1.2 ? 0.7 : 1.1 - 0.05 * (x - bx)));
        }
    return c;
}

// The hand holds a flat clothing item this much lower in its frame space than other toys.
constexpr int kFlatClothesHoldY = 112;

std::vector<Group> LyingArt(const Canvas& resting, const Canvas& held)
{
    auto at = [](const Canvas& c) { return Frame{c, -(c.width / 2), -c.height}; };
    return {{"RestingA", {at(resting)}}, {"GrabbedA", {at(held)}}, {"DroppedA", {at(resting)}}};
}

std::vector<Group> AwayArt(const std::vector<Canvas>& rows)
{
    Group away{"AwayA", {}};
    for (const Canvas& c : rows) away.frames.push_back({c, -(c.width / 2), -c.height});
    return {away};
}

int Run(const std::vector<std::string>& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: kovi5-content clothes-art OUTDIR\n");
        return 1;
    }
    const fs::path out = args[0];
    std::error_code ec;
    fs::create_directories(out, ec);
    if (!WriteArt(out, "ClosetButtons", ClosetArt())) return 1;
    if (!WriteArt(out, "KoviCollar", HeldAt(LyingArt(Collar(44, 0.5), Collar(40, 1.0)), 0.5, 0.5, artpng::kHoldX,
                                            kFlatClothesHoldY)))
        return 1;
    if (!WriteArt(out, "KoviCollar_Away", AwayArt({Collar(40, 0.6), Collar(40, 0.5), Collar(40, 0.7)}))) return 1;
    if (!WriteArt(out, "KoviHat_Away", AwayArt({Hat(44, 0), Hat(42, 3), Hat(44, -2)}))) return 1;
    return 0;
}

const ContentCommand kClothesArt("clothes-art", "OUTDIR  draw the clothes closet and our clothing items as PNGs "
                                                "with spr manifests",
                                 Run);

} // namespace
