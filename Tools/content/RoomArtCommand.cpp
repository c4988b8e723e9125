// kovi5-content room-art OUTDIR: draws the rest of our furniture module (the carpet, the dancer and its
// pom-pom, the stool, the boomerang) and the kitchen's props as PNG frames with a manifest for the spr command
// each. Toys stand on their bottom centre; the carpet unrolls to the left and right of where it lay rolled.
#include "ArtPng.h"
#include "ContentCommand.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using artpng::Canvas;
using artpng::Frame;
using artpng::HeldAt;
using artpng::Rgb;
using artpng::Shade;

using Group = artpng::Group<Frame>;

// Fixes the command name and the last flag for each art, so the calls in Run differ only in name
// and groups. Its result feeds the chain in Run that stops at the first failure.
bool WriteArt(const fs::path& out, const std::string& art, const std::vector<Group>& groups)
{
    return artpng::WriteArt(out, art, groups, "room-art", true);
}

// Puts the frame's origin at the middle of the picture's bottom edge: a 50 x 72 picture gets the
// offset (-25, -72). Pictures of different heights therefore keep their feet on the same line.
Frame Standing(Canvas c) { return {c, -c.width / 2, -c.height}; }

// Asks `shade` about the centre of each pixel, hence the + 0.5, and paints only where it returns
// true. A false answer leaves the pixel as it was, so a second Fill on the same canvas lays a new
// shape over the first, as Flat does with its roll.
void Fill(Canvas& c, const std::function<bool(double u, double v, Rgb& out)>& shade)
{
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            Rgb out{};
            if (shade(x + 0.5, y + 0.5, out)) c.Put(x, y, out);
        }
}

// Halves a picture by keeping the upper left pixel of each 2 x 2 block, with no blending, so edges
// stay hard: 60 x 22 becomes 30 x 11. An odd last row or column is dropped.
Canvas Half(const Canvas& c)
{
    // At least one pixel each way, so a picture one pixel wide or high doesn't shrink to nothing.
    Canvas h(std::max(c.width / 2, 1), std::max(c.height / 2, 1));
    for (int y = 0; y < h.height; ++y)
        for (int x = 0; x < h.width; ++x) {
            // Four bytes a pixel, the fourth being alpha; pixels with zero alpha are skipped and
            // stay unpainted in the small picture.
            const uint8_t* p = &c.rgba[(size_t(y * 2) * c.width + x * 2) * 4];
            if (p[3]) h.Put(x, y, {double(p[0]), double(p[1]), double(p[2])});
        }
    return h;
}

// The one-frame art for the "_Away" names in Run: the toy at half size, standing on its own bottom
// centre.
std::vector<Group> Away(const Canvas& c) { return {{"AwayA", {Standing(Half(c))}}}; }

// ---- the carpet: a blue roll with a fringe; unrolled a flat rug seen from the side, 200 x 40 ----

const Rgb kCarpetBlue{52, 86, 178}, kCarpetLight{96, 140, 222}, kFringe{236, 224, 180};

Canvas Rolled()
{
    Canvas c(60, 22);
    Fill(c, [](double x, double y, Rgb& out) {
        // Runs from about -1 at the top row to 1 at the bottom one. The shading below falls with
        // its square, from 1.1 in the middle to about 0.78 at the edges, which makes the flat
        // strip look round.
        const double v = (y - 11) / 11;
        if (std::fabs(v) > 1) return false;
        // The outer 3 pixels at each end are fringe. Each third row is left empty there, which
        // parts the strands.
        if (x < 3 || x > 57) {
            out = kFringe;
            return (int(y) % 3) != 0;
        }
        // Bands 9 pixels wide in turn: x 0 to 8 is blue, 9 to 17 light, and so on.
        const bool stripe = int(x / 9) % 2 == 0;
        out = Shade(stripe ? kCarpetBlue : kCarpetLight, 1.1 - 0.35 * v * v);
        // The rolled end shows its spiral.
        if (x > 50 && std::fabs(std::hypot(x - 54, y - 11) - 6) < 1) out = kFringe;
        return true;
    });
    return c;
}

// The rug partly unrolled: `spread` from 0 (rolled) to 1 (flat).
Canvas Flat(double spread, int lift = 0)
{
    // `lift` adds its rows below the rug. `top` comes out as 24 whatever the lift, so the rug
    // keeps its rows in the canvas, and an offset of -height then raises it by `lift` above the
    // floor.
    const int w = 200, h = 40 + lift;
    Canvas c(w, h);
    // Width and left edge move together so that the middle stays at x = 100: spread 0 covers 70 to
    // 130, 0.5 covers 35 to 165, and 1 covers 0 to 200.
    const double reach = 60 + 140 * spread;
    const double left = 70 - 70 * spread; // unrolls toward both sides from the rolled place
    Fill(c, [&](double x, double y, Rgb& out) {
        const double u = x - left;
        if (u < 0 || u > reach) return false;
        const double top = h - 16 - lift, depth = 14;
        // With the 0.2 below this trims 0.08 pixels for each row above the canvas bottom, so the
        // far edge is slightly shorter than the near one, about 1.3 pixels a side at row 24
        // without lift.
        const double skew = (h - y) * 0.4;
        if (y < top - 2 || y > top + depth) return false;
        if (u < skew * 0.2 || u > reach - skew * 0.2) return false;
        if (u < 3 || u > reach - 3) {
            out = kFringe;
            return int(y) % 2 == 0;
        }
        const bool border = y < top + 2 || y > top + depth - 2;
        // A diamond each 24 pixels, 8 to either side of its centre and 5 up or down, since the
        // height counts 1.6 times. `u` starts at the rug's left edge, so the pattern travels with
        // that edge as the rug opens.
        const bool diamond = std::fabs(std::fmod(u, 24) - 12) + std::fabs(y - top - depth / 2) * 1.6 < 8;
        out = border ? kFringe : diamond ? kCarpetLight : kCarpetBlue;
        return true;
    });
    // What is not yet unrolled is still a roll at the right end.
    if (spread < 1) {
        // Painted after the rug so that it covers the rug's end. Its radius shrinks as the cloth
        // is used up: 9.5 at spread 0.25, 7 at 0.5 and 4.5 at 0.75.
        const double cx = left + reach - 8, cy = h - 10 - lift;
        Fill(c, [&](double x, double y, Rgb& out) {
            const double d = std::hypot(x - cx, y - cy);
            if (d > 10 * (1.2 - spread)) return false;
            out = Shade(kCarpetBlue, 1.1 - d / 30);
            return true;
        });
    }
    return c;
}

// The carpet is held by its own point of the frame space.
constexpr int kCarpetHoldX = 151, kCarpetHoldY = 93;

std::vector<Group> CarpetArt()
{
    // The flat frames share the rolled frame's bottom centre plus the offset that puts the rug 70 to its left.
    auto place = [](Canvas c) { return Frame{c, -100, -c.height}; };
    // The -100 in `place` is half the rug's 200, and the rug is centred on x = 100 at any spread.
    // That matches the rolled frames, which stand on their own middle, so the carpet doesn't jump
    // sideways when one kind of frame follows the other.
    Group unroll{"Unroll", {}}, roll{"Roll", {}}, flt{"Float", {}};
    // Ends fully open, the same picture as "RestingB".
    for (double s : {0.25, 0.5, 0.75, 1.0}) unroll.frames.push_back(place(Flat(s)));
    for (double s : {0.75, 0.5, 0.25}) roll.frames.push_back(place(Flat(s)));
    // The way back ends on the true rolled picture, the one "RestingA" shows, instead of a Flat
    // with spread 0.
    roll.frames.push_back(Standing(Rolled()));
    // Up to 16 pixels and down again, with a last frame at lift 0 that equals the resting rug.
    for (int lift : {4, 10, 16, 10, 4, 0}) flt.frames.push_back(place(Flat(1.0, lift)));
    return {{"RestingA", {Standing(Rolled())}}, {"GrabbedA", {Standing(Rolled())}},
            {"DroppedA", {Standing(Rolled())}}, unroll, {"RestingB", {place(Flat(1.0))}}, roll, flt};
}

// ---- the dancer: a yellow cat on a spring stand, its paw raised to the cord ----

Canvas Dancer(double sway)
{
    Canvas c(50, 72);
    const Rgb fur{240, 200, 60}, dark{170, 120, 30}, base{120, 80, 50};
    Fill(c, [&](double x, double y, Rgb& out) {
        // Below row 64 only the base is considered: this branch returns either way, so the body
        // can't spill into the stand.
        if (y > 64) {
            out = Shade(base, y > 69 ? 0.8 : 1.0);
            return std::fabs(x - 25) < 22;
        }
        // The spring is a strip 4 pixels wide whose middle swings 2 pixels either way with the
        // row. It ignores `sway`, so the stand stays still while the cat moves.
        if (y > 50 && std::fabs(x - 25 - std::sin(y / 3) * 2) < 2) {
            out = {160, 160, 170};
            return true;
        }
        // Leans the cat about row 50: a pixel shifts more the higher it is. With sway 4 the head's
        // centre at row 18 moves 32/50 of that, 2.56 pixels, and row 50 doesn't move.
        const double bx = 25 + sway * (50 - y) / 50;
        const bool body = std::hypot((x - bx) / 11, (y - 38) / 13) < 1;
        const bool head = std::hypot(x - bx, y - 18) < 10;
        // Two triangles with their tips at row 3, 6 pixels either side of the head's middle,
        // widening by half a pixel per side for each row down.
        const bool ear = (y < 12 && y > 3) && (std::fabs(x - bx + 6) < (y - 3) * 0.5 || std::fabs(x - bx - 6) < (y - 3) * 0.5);
        const bool paw = std::fabs(x - bx - 12) < 3 && y > 14 && y < 32;
        if (!(body || head || ear || paw)) return false;
        out = fur;
        if (head && (std::hypot(x - bx - 4, y - 16) < 1.6 || std::hypot(x - bx + 4, y - 16) < 1.6)) out = {30, 30, 30};
        // Comes after the eyes and the fur colour, so the stripes, one row in six, win where the
        // body overlaps another part.
        if (body && int(y) % 6 == 0) out = dark;
        return true;
    });
    return c;
}

// A disc whose edge waves seven times round, giving tufts. At puff 1 the radius runs from 5.5 to
// 8.5; at 1.15, the largest used, it peaks at 9.55 and still fits the 10 pixels from centre to
// border.
Canvas PomPom(double puff)
{
    Canvas c(20, 20);
    Fill(c, [&](double x, double y, Rgb& out) {
        const double a = std::atan2(y - 10, x - 10);
        const double r = 7 * puff + 1.5 * std::sin(a * 7);
        const double d = std::hypot(x - 10, y - 10);
        if (d > r) return false;
        out = Shade({230, 60, 120}, 1.15 - d / 20);
        return true;
    });
    return c;
}

// ---- the stool: a round wooden seat on three legs, 70 x 110 ----

Canvas Stool(double squash = 1.0)
{
    // Only the legs give way; the seat keeps its 14 rows. At 0.96 the canvas is 105 high, and
    // since Standing pins the feet to the floor, the seat drops 5 pixels.
    const int h = int(110 * squash);
    Canvas c(70, h);
    const Rgb seat{186, 120, 60}, leg{140, 88, 44};
    Fill(c, [&](double x, double y, Rgb& out) {
        if (y < 14) {
            const double v = (y - 7) / 7;
            // Rounds the seat's ends: 34 pixels from the middle at its centre row, about 28 at its
            // top and bottom.
            if (std::fabs(x - 35) > 34 * std::sqrt(std::max(0.0, 1 - v * v * 0.3))) return false;
            out = Shade(seat, y < 4 ? 1.2 : 1.0);
            return true;
        }
        // 0 just under the seat, 1 at the floor. The three legs start together at x = 35 and
        // spread to 6, 35 and 64, so the outer ones slant.
        const double t = (y - 14) / (h - 14);
        for (const double foot : {6.0, 35.0, 64.0}) {
            const double lx = 35 + (foot - 35) * t;
            if (std::fabs(x - lx) < 3.5) {
                out = Shade(leg, 0.9 + 0.2 * (foot == 35.0));
                return true;
            }
        }
        // The crossbar is tested after the legs, so they pass in front of it. At 70 percent of the
        // height the outer legs are about 19 pixels from the middle, and the bar's 17.5 ends
        // inside their thickness.
        if (std::fabs(y - h * 0.7) < 2 && std::fabs(x - 35) < 25 * 0.7) {
            out = leg;
            return true;
        }
        return false;
    });
    return c;
}

// ---- the boomerang: a red bent bar, turning through four angles while it flies ----

Canvas Boomerang(double turn)
{
    Canvas c(46, 46);
    Fill(c, [&](double x, double y, Rgb& out) {
        const double cs = std::cos(turn), sn = std::sin(turn);
        // Turns the pixel back into the bar's own axes, so the shape below is written once for any
        // angle. The arms stay within 20 sideways and lie less than 23 from the centre, so no turn
        // cuts them off.
        const double u = (x - 23) * cs + (y - 23) * sn, v = -(x - 23) * sn + (y - 23) * cs;
        // Two arms meeting at the elbow (0, -6).
        const bool inArm = (v > -8 && v < 10) && ((u < 0 && std::fabs(v - (-u * 0.45) + 6) < 4) ||
                                                  (u >= 0 && std::fabs(v - (u * 0.45) + 6) < 4));
        if (!inArm || std::fabs(u) > 20) return false;
        out = Shade({210, 40, 40}, 1.1 - 0.02 * std::fabs(v));
        return true;
    });
    return c;
}

// "UsedA" and "UsedB" each make one revolution in quarter turns, in opposite directions, so the
// last frame leads on to the first by the same step. The drop ends at angle 0, the resting
// picture.
std::vector<Group> BoomerangArt()
{
    const double pi = std::numbers::pi;
    Group a{"UsedA", {}}, b{"UsedB", {}};
    for (int i = 0; i < 4; ++i) a.frames.push_back(Standing(Boomerang(i * pi / 2)));
    for (int i = 0; i < 4; ++i) b.frames.push_back(Standing(Boomerang(-i * pi / 2)));
    return {{"RestingA", {Standing(Boomerang(0))}}, {"GrabbedA", {Standing(Boomerang(0.3))}},
            {"DroppedA", {Standing(Boomerang(0.6)), Standing(Boomerang(0))}}, a, b};
}

// ---- the kitchen's props: steam over the kettle, the curtain swaying, a bird (a moth by night) ----

Canvas Steam(double rise, bool night)
{
    Canvas c(40, 60);
    const Rgb puff = night ? Rgb{150, 160, 190} : Rgb{235, 235, 240};
    Fill(c, [&](double x, double y, Rgb& out) {
        for (int k = 0; k < 3; ++k) {
            // Three puffs 14 pixels apart, the upper ones smaller, that climb 40 pixels in all
            // while drifting sideways.
            const double cy = 55 - rise * 40 - k * 14, cx = 20 + std::sin(rise * 4 + k) * 6;
            // A puff whose centre has left the top is dropped whole. At rise 0.6 the third is at
            // row 3 and still shows; at 0.7 it would be at -1, so the thinning group has two
            // puffs.
            if (cy < 0) continue;
            if (std::hypot(x - cx, y - cy) < 6 - k) {
                out = puff;
                return true;
            }
        }
        return false;
    });
    return c;
}

Canvas Curtain(double sway, bool night)
{
    Canvas c(40, 180);
    const Rgb green = night ? Rgb{30, 80, 50} : Rgb{60, 150, 90};
    Fill(c, [&](double x, double y, Rgb& out) {
        // The sideways swing grows with the row, so the top stays put as if hung from a rail. The
        // furthest edge is 26 + 10 + 2 = 38, inside the 40-pixel canvas.
        const double edge = 26 + sway * (y / 180) * 10 + std::sin(y / 14) * 2;
        if (x > edge) return false;
        out = Shade(green, 0.85 + 0.15 * std::sin(x / 3));
        return true;
    });
    return c;
}

Canvas Flier(int wing, bool night)
{
    Canvas c(24, 16);
    const Rgb body = night ? Rgb{200, 190, 150} : Rgb{90, 70, 50};
    Fill(c, [&](double x, double y, Rgb& out) {
        const bool core = std::hypot((x - 12) / 5, (y - 9) / 3) < 1;
        // Rows count downwards, so -5 raises the wing tips, 0 holds them level and 4 lowers them;
        // the offset grows with the distance from the body.
        const double lift = wing == 0 ? -5 : wing == 1 ? 0 : 4;
        const bool w = std::fabs(x - 12) < 10 && std::fabs(x - 12) > 2 && std::fabs(y - 8 - lift * std::fabs(x - 12) / 10) < 1.5;
        if (!core && !w) return false;
        out = body;
        return true;
    });
    return c;
}

// Each prop is its own art: its groups are "PropA", "PropB" ... with "d" by day and "n" by night.
std::vector<Group> SteamProp()
{
    std::vector<Group> groups;
    for (const bool night : {false, true}) {
        const std::string dn = night ? "n" : "d";
        // A: the kettle's steam rises (repeated), B: it thins out.
        Group a{"PropA" + dn, {}}, b{"PropB" + dn, {}};
        // The puffs climb on through both groups, 0 to 0.6 here and 0.7 to 1 below. All frames
        // share one size and place, so only the steam moves.
        for (double r : {0.0, 0.2, 0.4, 0.6}) a.frames.push_back({Steam(r, night), 230, 230});
        for (double r : {0.7, 0.85, 1.0}) b.frames.push_back({Steam(r, night), 230, 230});
        groups.push_back(a);
        groups.push_back(b);
    }
    return groups;
}

std::vector<Group> CurtainProp()
{
    std::vector<Group> groups;
    for (const bool night : {false, true}) {
        Group c{std::string("PropA") + (night ? "n" : "d"), {}};
        // Neighbouring frames differ by half a sway, and so do the last and the first, so a repeat
        // has no jump.
        for (double s : {0.0, 0.5, 1.0, 0.5, 0.0, -0.5}) c.frames.push_back({Curtain(s, night), 540, 100});
        groups.push_back(c);
    }
    return groups;
}

std::vector<Group> FlierProp()
{
    std::vector<Group> groups;
    for (const bool night : {false, true}) {
        Group d{std::string("PropA") + (night ? "n" : "d"), {}};
        // Sixteen steps of 14 pixels carry it from x = 580 to 790, bobbing by less than 12 pixels
        // about row 150, while the wing goes through its three positions.
        for (int i = 0; i < 16; ++i)
            d.frames.push_back({Flier(i % 3, night), 580 + i * 14, 150 + int(std::sin(i * 0.8) * 12)});
        groups.push_back(d);
    }
    return groups;
}

int Run(const std::vector<std::string>& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: kovi5-content room-art OUTDIR\n");
        return 2;
    }
    const fs::path out = args[0];
    std::error_code ec;
    fs::create_directories(out, ec);
    bool ok = true;
    // Each write is guarded by `ok`: after one failure the later ones are skipped and the command
    // returns 1, with the art already written left in place.
    ok = ok && WriteArt(out, "Blue Carpet", HeldAt(CarpetArt(), 0.5, 0.5, kCarpetHoldX, kCarpetHoldY)) &&
         WriteArt(out, "Blue Carpet_Away", Away(Rolled()));
    std::vector<Group> dancer = {{"RestingA", {Standing(Dancer(0))}},
                                 {"GrabbedA", {Standing(Dancer(3))}},
                                 {"DroppedA", {Standing(Dancer(-3)), Standing(Dancer(0))}},
                                 {"UsedA", {Standing(Dancer(4)), Standing(Dancer(-4)), Standing(Dancer(0))}}};
    ok = ok && WriteArt(out, "Yellow Cat Dancer", dancer) && WriteArt(out, "Yellow Cat Dancer_Away", Away(Dancer(0)));
    // The pom-pom is placed by its middle, not its foot, so puffing up or shrinking spreads evenly
    // about one point.
    auto centred = [](Canvas c) { return Frame{c, -c.width / 2, -c.height / 2}; };
    std::vector<Group> pom = {{"RestingA", {centred(PomPom(1.0))}},
                              {"GrabbedA", {centred(PomPom(0.9))}},
                              {"DroppedA", {centred(PomPom(1.0))}},
                              {"UsedA", {centred(PomPom(1.15)), centred(PomPom(0.9)), centred(PomPom(1.0))}}};
    ok = ok && WriteArt(out, "Pom-Pom", pom) && WriteArt(out, "Pom-Pom_Away", Away(PomPom(1.0)));
    std::vector<Group> stool = {{"RestingA", {Standing(Stool())}},
                                {"GrabbedA", {Standing(Stool())}},
                                {"DroppedA", {Standing(Stool(0.96)), Standing(Stool())}}};
    ok = ok && WriteArt(out, "Tall Stool", HeldAt(stool)) && WriteArt(out, "Tall Stool_Away", Away(Stool()));
    ok = ok && WriteArt(out, "Red Boomerang", HeldAt(BoomerangArt())) &&
         WriteArt(out, "Red Boomerang_Away", Away(Boomerang(0)));
    ok = ok && WriteArt(out, "Kitchen Steam", SteamProp()) && WriteArt(out, "Kitchen Curtain", CurtainProp()) &&
         WriteArt(out, "Kitchen Flier", FlierProp());
    return ok ? 0 : 1;
}

const ContentCommand kRoomArt("room-art",
                                   "OUTDIR  draw the carpet, dancer, stool and boomerang and the kitchen's props", Run);

} // namespace
