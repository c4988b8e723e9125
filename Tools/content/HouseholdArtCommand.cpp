// kovi5-content household-art OUTDIR: draws our furniture module's items and the kitchen's cabinet as PNG frames
// with a manifest for the spr command for each art file. Toys stand on their bottom centre. The paint can and
// brush draw their paint with the ten shades of palette entries 80 to 89, which the toys remap to the colour
// chosen; the basket follows each group with its front rim; the clock keeps its face area 14 frames after its
// hanging picture.
#include "ArtPng.h"
#include "ContentCommand.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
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
using artpng::WritePng;

using Group = artpng::Group<Frame>;

bool WriteArt(const fs::path& out, const std::string& art, const std::vector<Group>& groups)
{
    return artpng::WriteArt(out, art, groups, "household-art", true);
}

// The shades of palette entries 80 to 89, lightest first: the paint of the can and the brush.
Rgb Paint(int shade)
{
    const int s = std::clamp(shade, 0, 9);
    return {152.0 + (34 - 152) * s / 9, 108.0 + (20 - 108) * s / 9, 84.0 + (14 - 84) * s / 9};
}

// A canvas standing on its bottom centre.
Frame Standing(Canvas c) { return {c, -c.width / 2, -c.height}; }

// Fills the pixels for which `shade` answers a colour (alpha 0 skips).
void Fill(Canvas& c, const std::function<bool(double u, double v, Rgb& out)>& shade)
{
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            Rgb out{};
            if (shade(x + 0.5, y + 0.5, out)) c.Put(x, y, out);
        }
}

// ---- the basket: a wicker oval with a handle; `rim` draws only its front wall, `lift` raises it ----

constexpr int kBasketW = 120, kBasketH = 100;

Canvas Basket(bool rim, double squash = 1.0)
{
    Canvas c(kBasketW, kBasketH);
    const Rgb wicker{196, 146, 80}, dark{120, 80, 38}, inside{84, 56, 30};
    const double cx = kBasketW / 2.0, top = kBasketH - 48 * squash;
    Fill(c, [&](double x, double y, Rgb& out) {
        const double u = (x - cx) / 56.0;
        if (std::fabs(u) > 1) return false;
        const double rimY = top + 10 * std::sqrt(1 - u * u); // front edge of the opening
        const double backY = top - 10 * std::sqrt(1 - u * u);
        const double bottom = kBasketH - 2 - 6 * (1 - std::sqrt(1 - u * u));
        // The handle arches over the opening.
        const double arch = std::hypot((x - cx) / 46.0, (y - top) / (top - 4));
        if (!rim && y < top && std::fabs(arch - 1) < 0.05 && y > 2) {
            out = Shade(wicker, 0.85);
            return true;
        }
        if (y >= rimY && y <= bottom) {
            const bool weave = (int(x / 6) + int(y / 5)) % 2 == 0;
            out = Shade(weave ? wicker : dark, y < rimY + 3 ? 1.15 : 1.0);
            return true;
        }
        if (rim) return false;
        if (y >= backY && y < rimY) {
            out = y < backY + 3 ? wicker : inside;
            return true;
        }
        return false;
    });
    return c;
}

std::vector<Group> BasketArt()
{
    auto pair = [](const char* name, const char* rimName, double squash) {
        return std::vector<Group>{{name, {Standing(Basket(false, squash))}}, {rimName, {Standing(Basket(true, squash))}}};
    };
    std::vector<Group> groups{{"TakeOutA", {Standing(Basket(false, 0.9))}}};
    for (const auto& [name, rimName, squash] :
         {std::tuple{"RestingA", "RestingRimA", 1.0}, {"GrabbedA", "GrabbedRimA", 1.05}, {"DroppedA", "DroppedRimA", 0.92}})
        for (Group& g : pair(name, rimName, squash)) groups.push_back(g);
    return groups;
}

// ---- the cabinet of the kitchen: a wooden body, its inside, doors shut and doors swung open ----

constexpr int kCabW = 180, kCabH = 130;

std::vector<Group> CabinetArt()
{
    const Rgb wood{176, 118, 64}, edge{104, 64, 30}, inside{70, 46, 28}, door{200, 146, 86};
    Canvas body(kCabW, kCabH);
    Fill(body, [&](double x, double y, Rgb& out) {
        const bool border = x < 6 || x > kCabW - 6 || y < 8 || y > kCabH - 8;
        out = border ? (x < 2 || x > kCabW - 2 || y < 2 || y > kCabH - 2 ? edge : wood) : inside;
        // Two shelves inside.
        if (!border && std::fabs(y - kCabH / 2.0) < 2.5) out = wood;
        return true;
    });
    Canvas inner(kCabW - 12, kCabH - 16);
    Fill(inner, [&](double, double y, Rgb& out) {
        out = std::fabs(y - inner.height / 2.0) < 2.5 ? wood : Shade(inside, 0.9 + 0.1 * y / inner.height);
        return true;
    });
    Canvas shut(kCabW - 12, kCabH - 16);
    Fill(shut, [&](double x, double y, Rgb& out) {
        const double half = shut.width / 2.0;
        const bool seam = std::fabs(x - half) < 1.5 || x < 2 || x > shut.width - 2 || y < 2 || y > shut.height - 2;
        const bool knob = std::hypot(x - half + (x < half ? 8 : -8), y - shut.height / 2.0) < 3.5;
        const bool panel = std::fabs(std::fmod(x, half) - half / 2) < half / 2 - 10 && y > 10 && y < shut.height - 10;
        out = seam ? edge : knob ? Rgb{232, 210, 120} : Shade(door, panel ? 1.08 : 0.95);
        return true;
    });
    // Open: each door seen edge-on beside the body.
    Canvas open(kCabW + 40, kCabH - 16);
    Fill(open, [&](double x, double y, Rgb& out) {
        const bool left = x < 20, right = x >= open.width - 20;
        if (!left && !right) return false;
        out = Shade(door, left ? 0.8 : 0.7);
        if (y < 2 || y > open.height - 2 || x < 1 || x > open.width - 1) out = edge;
        return true;
    });
    return {{"DoorA", {{body, 0, 0}}}, {"OpenA", {{open, -20, 8}}}, {"ShutA", {{shut, 6, 8}}}, {"ToyzA", {{inner, 6, 8}}}};
}

// ---- the clock: a round school clock; frame 14 is the face area of the hanging picture ----

Canvas ClockFace(int side, double tilt)
{
    Canvas c(side, side);
    const Rgb rim{40, 60, 120}, face{250, 248, 236}, mark{30, 30, 30};
    const double r = side / 2.0 - 1;
    Fill(c, [&](double x, double y, Rgb& out) {
        const double dx = x - side / 2.0, dy = (y - side / 2.0) / tilt, d = std::hypot(dx, dy);
        if (d > r) return false;
        if (d > r - 5) {
            out = Shade(rim, 1.1 - 0.3 * (dy / r));
            return true;
        }
        out = face;
        // Hour marks.
        const double a = std::atan2(dy, dx) / (2 * 3.14159265358979) * 12;
        if (d > r - 11 && std::fabs(a - std::round(a)) < 0.06) out = mark;
        return true;
    });
    return c;
}

std::vector<Group> ClockArt()
{
    constexpr int side = 64;
    auto clock = [&](double tilt, int lift) {
        Canvas c(side, side + lift);
        const Canvas face = ClockFace(side, tilt);
        for (int y = 0; y < face.height; ++y)
            for (int x = 0; x < face.width; ++x) {
                const uint8_t* p = &face.rgba[(size_t(y) * face.width + x) * 4];
                if (p[3]) c.Put(x, y, {double(p[0]), double(p[1]), double(p[2])});
            }
        return Standing(c);
    };
    std::vector<Group> groups = {
        {"HangingA", {clock(1.0, 0)}},
        {"MountedA", {clock(1.0, 0)}},
        {"RestingA", {clock(1.0, 0)}},
        {"GrabbedA", {clock(1.0, 4)}},
        {"DroppedA", {clock(0.9, 0), clock(1.0, 3), clock(1.0, 0)}},
    };
    // Spare frames so that the face area lies 14 frames after the hanging picture.
    Group spare{"SpareA", {}};
    for (int i = 0; i < 7; ++i) spare.frames.push_back(clock(1.0, 0));
    groups.push_back(spare);
    Canvas faceArea(side - 16, side - 16);
    Fill(faceArea, [](double, double, Rgb& out) {
        out = {250, 248, 236};
        return true;
    });
    groups.push_back({"FaceA", {{faceArea, -(side - 16) / 2, -side + 8}}});
    return groups;
}

// ---- the balloon: a red balloon on a string, swelling on the machine's nozzle and bursting ----

// The balloon is held by the end of its string, lower than other toys.
constexpr int kBalloonHoldY = 172;

Canvas Balloon(double size, double burst = 0)
{
    const int w = 70, h = 110;
    Canvas c(w, h);
    const Rgb red{214, 40, 48};
    const double cx = w / 2.0, rx = 30 * size, ry = 36 * size, cy = 8 + 36;
    Fill(c, [&](double x, double y, Rgb& out) {
        const double u = (x - cx) / std::max(rx, 1.0), v = (y - cy - (36 - ry)) / std::max(ry, 1.0);
        const double d = u * u + v * v;
        if (burst > 0) {
            // Shreds flying apart.
            const double a = std::atan2(y - cy, x - cx), r = std::hypot(x - cx, y - cy);
            if (std::fabs(r - 34 * burst) < 4 && std::sin(a * 7) > 0.3) {
                out = red;
                return true;
            }
            return false;
        }
        if (d <= 1) {
            const double light = 0.7 + 0.5 * std::max(0.0, -0.6 * u - 0.6 * v);
            out = Shade(red, light);
            return true;
        }
        // The string below.
        if (std::fabs(x - cx - 3 * std::sin(y / 7)) < 0.8 && y > cy + ry && y < h - 1) {
            out = {90, 90, 90};
            return true;
        }
        return false;
    });
    return c;
}

std::vector<Group> BalloonArt()
{
    Group inflate{"InflateA", {}};
    for (double s = 0.25; s <= 1.0; s += 0.075) inflate.frames.push_back(Standing(Balloon(s)));
    Group fl{"FloatA", {}};
    for (int i = 0; i < 4; ++i) fl.frames.push_back(Standing(Balloon(1.0)));
    Group burst{"BurstA", {}};
    for (double b : {0.6, 0.9, 1.2}) burst.frames.push_back(Standing(Balloon(1.0, b)));
    return {{"RestingB", {Standing(Balloon(0.25))}}, inflate, {"RestingA", {Standing(Balloon(1.0))}},
            {"GrabbedA", {Standing(Balloon(1.0))}},  {"GrabbedB", {Standing(Balloon(1.0))}},
            fl,   {"DroppedA", {Standing(Balloon(1.0))}}, burst};
}

// ---- the paint can and brush ----

Canvas Can(bool withBrush, double scale = 1.0)
{
    const int w = int(44 * scale), h = int(62 * scale);
    Canvas c(w, h);
    const Rgb tin{188, 192, 200};
    const double top = h - 40 * scale;
    Fill(c, [&](double x, double y, Rgb& out) {
        if (withBrush && std::fabs(x - w * 0.62) < 3 * scale && y < top + 4 && y > 1) {
            out = {150, 100, 50};
            return true;
        }
        if (y < top) return false;
        const double u = (x - w / 2.0) / (w / 2.0 - 1);
        if (std::fabs(u) > 1) return false;
        // The paint inside the rim, and a band of paint running down the label.
        if (y < top + 5) {
            out = Paint(int(3 + 3 * std::fabs(u)));
            return true;
        }
        if (y > top + 14 && y < top + 26) {
            out = Paint(int(2 + 5 * (y - top - 14) / 12));
            return true;
        }
        out = Shade(tin, 1.1 - 0.35 * u * u);
        return true;
    });
    return c;
}

// The bristles' tip lies 18 px left of and 10 px above the picture's middle, where the brush paints.
Canvas Brush(double dip)
{
    const int w = 40, h = 40;
    const double tipX = 2, tipY = 10, endX = 38, endY = 37;
    const double len = std::hypot(endX - tipX, endY - tipY);
    Canvas c(w, h);
    Fill(c, [&](double x, double y, Rgb& out) {
        // A handle from the lower right up to the bristles at the left; t runs from the tip (0) to the handle's end.
        const double t = ((x - tipX) * (endX - tipX) + (y - tipY) * (endY - tipY)) / (len * len);
        const double across = std::fabs((x - tipX) * (endY - tipY) - (y - tipY) * (endX - tipX)) / len;
        if (t < -0.04 || t > 1) return false;
        if (t > 0.45) {
            if (across > 2.5) return false;
            out = {150, 100, 50};
            return true;
        }
        if (across > 4.5) return false;
        if (t > 0.36) {
            out = {170, 170, 180};
            return true;
        }
        out = Paint(int(2 + 6 * (0.36 - t) / 0.36 + dip));
        return true;
    });
    return c;
}

// ---- the spray bottle and its mist ----

Canvas Bottle(Rgb colour)
{
    const int w = 30, h = 64;
    Canvas c(w, h);
    Fill(c, [&](double x, double y, Rgb& out) {
        if (y < 14) {
            // The trigger head and nozzle.
            if (x > 8 && x < 26 && y > 4) out = {60, 60, 70};
            else return false;
            return true;
        }
        if (y < 20) {
            if (std::fabs(x - 15) > 5) return false;
            out = {230, 230, 230};
            return true;
        }
        const double u = (x - 15) / 13.0;
        if (std::fabs(u) > 1) return false;
        out = Shade(colour, 1.1 - 0.4 * u * u);
        return true;
    });
    return c;
}

Canvas Mist(double spread)
{
    const int w = 130, h = 80;
    Canvas c(w, h);
    Fill(c, [&](double x, double y, Rgb& out) {
        const double u = (x - w / 2.0) / (w / 2.0 * spread), v = (y - h / 2.0) / (h / 2.0 * spread);
        if (u * u + v * v > 1) return false;
        // Droplets, sparse towards the edge.
        const int cell = (int(x / 3) * 7 + int(y / 3) * 13) % 5;
        if (cell != 0) return false;
        out = {190, 220, 250};
        return true;
    });
    return c;
}

// ---- plain kitchen stock ----

Canvas Plate()
{
    Canvas c(56, 26);
    Fill(c, [&](double x, double y, Rgb& out) {
        const double u = (x - 28) / 27, v = (y - 16) / 9;
        if (u * u + v * v > 1) return false;
        out = {246, 246, 240};
        if (u * u + (v + 0.5) * (v + 0.5) * 2 < 0.45 && y < 18) out = (int(x) + int(y)) % 3 ? Rgb{186, 120, 60} : Rgb{120, 160, 60};
        return true;
    });
    return c;
}

Canvas Bone()
{
    Canvas c(56, 22);
    Fill(c, [&](double x, double y, Rgb& out) {
        const bool shaft = x > 8 && x < 48 && std::fabs(y - 12) < 4;
        const bool knob = std::hypot(x - 7, y - 8) < 5.5 || std::hypot(x - 7, y - 16) < 5.5 ||
                          std::hypot(x - 49, y - 8) < 5.5 || std::hypot(x - 49, y - 16) < 5.5;
        if (!shaft && !knob) return false;
        out = {240, 232, 210};
        return true;
    });
    return c;
}

// A bare twig with one short side branch and a knot, the bark darker along its lower edge.
Canvas Stick()
{
    Canvas c(64, 20);
    Fill(c, [&](double x, double y, Rgb& out) {
        const double centre = 12 - 0.06 * x;
        const bool shaft = x > 2 && x < 62 && std::fabs(y - centre) < 2.6;
        const bool branch = x > 36 && x < 48 && std::fabs(y - (centre - (x - 36) * 0.7)) < 1.6;
        if (!shaft && !branch) return false;
        const Rgb bark{130, 88, 50};
        out = Shade(bark, y > centre + 1 ? 0.75 : 1.0);
        if (shaft && std::hypot(x - 20, y - centre) < 1.4) out = Shade(bark, 0.6);
        return true;
    });
    return c;
}

// An upright hoop on a post and a foot, striped red and white around its rim. Its ring stands as high above
// the floor as a leap carries a pet's body: it has the course's hoop's size.
Canvas Hoop()
{
    Canvas c(94, 124);
    constexpr double cx = 47, cy = 54, rx = 38, ry = 46, band = 8;
    Fill(c, [&](double x, double y, Rgb& out) {
        const double u = (x - cx) / rx, v = (y - cy) / ry, d = std::sqrt(u * u + v * v);
        const bool rim = std::fabs(d - 1) * std::min(rx, ry) <= band / 2;
        const bool post = y > cy + ry && y < 116 && std::fabs(x - cx) < 3;
        const bool foot = y >= 116 && y < 123 && std::fabs(x - cx) < 22;
        if (!rim && !post && !foot) return false;
        const double turn = std::atan2(y - cy, x - cx);
        out = (post || foot) ? Rgb{120, 120, 130}
                             : (int(std::floor(turn * 4 / 3.14159265)) % 2 ? Rgb{220, 50, 40} : Rgb{245, 245, 240});
        return true;
    });
    return c;
}

constexpr int kBoxOpening = 14;

Canvas Box(Rgb colour)
{
    Canvas c(40, 48);
    Fill(c, [&](double x, double y, Rgb& out) {
        // Open at the top, so the treat it holds shows there and the hand reaches it.
        if (y < kBoxOpening && x >= 2 && x <= 38) return false;
        const bool edge = x < 2 || x > 38 || y < 2 || y > 46;
        out = edge ? Shade(colour, 0.5) : Shade(colour, y < 12 ? 1.15 : 1.0);
        if (!edge && y > 20 && y < 30 && x > 8 && x < 32) out = {250, 245, 230};
        return true;
    });
    return c;
}

// A treat: a small round biscuit of the box's colour with a paler rim and three crumbs baked in.
Canvas Treat(Rgb colour)
{
    Canvas c(16, 12);
    Fill(c, [&](double x, double y, Rgb& out) {
        const double r = std::hypot((x - 8) / 7.5, (y - 6) / 5.5);
        if (r > 1) return false;
        out = r > 0.75 ? Shade(colour, 1.2) : Shade(colour, 0.85);
        if (std::hypot(x - 5, y - 5) < 1 || std::hypot(x - 10, y - 4) < 1 || std::hypot(x - 8, y - 8) < 1)
            out = Shade(colour, 0.55);
        return true;
    });
    return c;
}

// ---- beds, a car to ride and a dispenser ----

// A round pet bed seen from the front: a plump fleece rim round a soft hollow, `w` wide.
Canvas PetBed(int w, Rgb colour)
{
    const int h = w * 2 / 5;
    Canvas c(w, h);
    const double cx = w / 2.0, rx = w / 2.0 - 1;
    Fill(c, [&](double x, double y, Rgb& out) {
        const double u = (x - cx) / rx;
        if (std::fabs(u) > 1) return false;
        const double round = std::sqrt(1 - u * u);
        const double top = h * 0.42 - h * 0.3 * round, bottom = h - 1 - h * 0.12 * (1 - round);
        if (y < top || y > bottom) return false;
        // The hollow: an oval inside the rim, darker and plainer.
        const double hu = (x - cx) / (rx * 0.72), hv = (y - h * 0.36) / (h * 0.17);
        const bool hollow = hu * hu + hv * hv < 1;
        const double tuft = 0.92 + 0.16 * ((int(x / 3) * 7 + int(y / 3) * 13) % 5) / 4.0;
        out = hollow ? Shade(colour, 0.72 + 0.1 * hv) : Shade(colour, tuft * (1.08 - 0.35 * (y - top) / h));
        return true;
    });
    return c;
}

// A square cushion lying on the floor, its seams puffed and four buttons in its middle.
Canvas Cushion(Rgb colour)
{
    constexpr int w = 110, h = 44;
    Canvas c(w, h);
    Fill(c, [&](double x, double y, Rgb& out) {
        const double u = (x - w / 2.0) / (w / 2.0 - 1), v = (y - h / 2.0) / (h / 2.0 - 1);
        if (std::pow(std::fabs(u), 4) + std::pow(std::fabs(v), 3) > 1) return false;
        const double puff = 1.1 - 0.25 * v - 0.2 * u * u;
        out = Shade(colour, puff);
        if (std::fabs(std::fabs(x - w / 2.0) - 14) < 2.5 && std::fabs(y - h / 2.0) < 2.5) out = Shade(colour, 0.55);
        return true;
    });
    return c;
}

// A wind-up toy car: a round blue body with a cabin and windows on two black wheels, its key on the roof.
Canvas ToyCar()
{
    constexpr int w = 120, h = 64;
    Canvas c(w, h);
    const Rgb body{60, 110, 210}, glass{200, 228, 240}, tyre{40, 40, 46}, hub{220, 220, 226}, key{230, 190, 60};
    Fill(c, [&](double x, double y, Rgb& out) {
        for (double wx : {28.0, 92.0}) {
            const double r = std::hypot(x - wx, y - 50);
            if (r < 13) {
                out = r < 5 ? hub : tyre;
                return true;
            }
        }
        // The key: a post and a bow on the roof.
        if ((std::fabs(x - 60) < 2 && y > 4 && y < 14) || std::hypot((x - 60) / 9, (y - 5) / 4) < 1) {
            out = Shade(key, y < 5 ? 1.15 : 0.9);
            return true;
        }
        const double lower = std::pow(std::fabs(x - 60) / 58, 3) + std::pow(std::fabs(y - 40) / 14, 2);
        const double cabin = std::pow(std::fabs(x - 58) / 32, 2) + std::pow(std::fabs(y - 30) / 17, 2);
        if (lower > 1 && (cabin > 1 || y > 34)) return false;
        const bool window = cabin < 0.6 && y < 30 && std::fabs(x - 58) > 2;
        out = window ? Shade(glass, 1.05 - 0.01 * (y - 16)) : Shade(body, 1.2 - 0.02 * (y - 14));
        return true;
    });
    return c;
}

// A ball dispenser: a red column with a window on a wide foot, open at the top where the next ball waits.
Canvas Dispenser()
{
    constexpr int w = 48, h = 72, opening = 20;
    Canvas c(w, h);
    const Rgb red{210, 60, 50}, glass{190, 220, 235};
    Fill(c, [&](double x, double y, Rgb& out) {
        if (y < opening && x > 6 && x < w - 6) return false;
        const bool foot = y > h - 12;
        if (!foot && (x < 4 || x > w - 4)) return false;
        out = Shade(red, x < w / 2 ? 1.1 : 0.85);
        if (foot) out = Shade(red, 0.7);
        if (!foot && y > opening + 8 && y < h - 20 && std::fabs(x - w / 2.0) < 10) out = Shade(glass, 1.0 - 0.01 * (x - w / 2.0));
        return true;
    });
    return c;
}

// The dispenser's little ball, yellow with a white shine.
Canvas LittleBall()
{
    Canvas c(16, 16);
    Fill(c, [&](double x, double y, Rgb& out) {
        const double r = std::hypot(x - 8, y - 8);
        if (r > 7.5) return false;
        out = std::hypot(x - 5.5, y - 5.5) < 2 ? Rgb{255, 255, 240} : Shade(Rgb{240, 200, 40}, 1.1 - r / 20);
        return true;
    });
    return c;
}

// The plain groups of a flat toy from one picture: resting, held a little higher, dropped with a bounce.
std::vector<Group> Plain(const Canvas& c)
{
    Canvas lifted(c.width, c.height + 3);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            const uint8_t* p = &c.rgba[(size_t(y) * c.width + x) * 4];
            if (p[3]) lifted.Put(x, y, {double(p[0]), double(p[1]), double(p[2])});
        }
    return {{"RestingA", {Standing(c)}}, {"GrabbedA", {Standing(lifted)}}, {"DroppedA", {Standing(lifted), Standing(c)}}};
}

// The away picture: the toy at about half size.
Canvas Half(const Canvas& c)
{
    Canvas h(std::max(c.width / 2, 1), std::max(c.height / 2, 1));
    for (int y = 0; y < h.height; ++y)
        for (int x = 0; x < h.width; ++x) {
            const uint8_t* p = &c.rgba[(size_t(y * 2) * c.width + x * 2) * 4];
            if (p[3]) h.Put(x, y, {double(p[0]), double(p[1]), double(p[2])});
        }
    return h;
}

// ---- the picture frame: a moulded wooden frame round a cream mat; the toy draws the picture on the mat ----

constexpr int kFrameW = 128, kFrameH = 98, kMoulding = 10;

Canvas PictureFrame()
{
    Canvas c(kFrameW, kFrameH);
    const Rgb wood{150, 98, 52}, grain{126, 80, 40}, mat{238, 230, 206};
    Fill(c, [&](double x, double y, Rgb& out) {
        const double fromEdge = std::min(std::min(x, kFrameW - x), std::min(y, kFrameH - y));
        if (fromEdge >= kMoulding) {
            // The mat, a shade darker along the moulding's inner edge.
            out = Shade(mat, fromEdge < kMoulding + 2 ? 0.86 : 1.0);
            return true;
        }
        // Light falls from the top left: those sides of the moulding are lighter, the others darker, and each
        // side rounds from its outer edge to its inner one.
        const bool lit = fromEdge == x || fromEdge == y;
        const double round = 0.8 + 0.35 * std::sin(3.14159 * fromEdge / kMoulding);
        const bool stripe = int((x + y) / 3) % 5 == 0;
        out = Shade(stripe ? grain : wood, round * (lit ? 1.12 : 0.82));
        return true;
    });
    return c;
}

int Run(const std::vector<std::string>& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: kovi5-content household-art OUTDIR\n");
        return 1;
    }
    const fs::path out = args[0];
    std::error_code ec;
    fs::create_directories(out, ec);
    auto away = [](const Canvas& c) { return std::vector<Group>{{"AwayA", {Standing(Half(c))}}}; };
    bool ok = true;
    ok = ok && WriteArt(out, "Basket", HeldAt(BasketArt())) && WriteArt(out, "Basket_Away", away(Basket(false)));
    ok = ok && WriteArt(out, "Cabinet", CabinetArt());
    ok = ok && WriteArt(out, "School Clock", HeldAt(ClockArt())) && WriteArt(out, "School Clock_Away", away(ClockFace(64, 1)));
    ok = ok && WriteArt(out, "Balloon", HeldAt(BalloonArt(), 0.5, 1.0, artpng::kHoldX, kBalloonHoldY));
    ok = ok && WriteArt(out, "Picture Frame", HeldAt(Plain(PictureFrame()))) &&
         WriteArt(out, "Picture Frame_Away", away(PictureFrame()));

    std::vector<Group> can = {{"RestingA", {Standing(Can(false))}}, {"RestingB", {Standing(Can(true))}},
                              {"GrabbedA", {Standing(Can(false))}}, {"GrabbedB", {Standing(Can(true))}},
                              {"DroppedA", {Standing(Can(false))}}, {"DroppedB", {Standing(Can(true))}},
                              {"UsedA", {Standing(Can(true, 1.05)), Standing(Can(true))}}};
    ok = ok && WriteArt(out, "Paint Can", HeldAt(can)) &&
         WriteArt(out, "Paint Can_Away", {{"AwayA", {Standing(Half(Can(true)))}}, {"AwayB", {Standing(Half(Can(false)))}}});
    std::vector<Group> brush = Plain(Brush(0));
    brush.push_back({"UsedA", {Standing(Brush(1)), Standing(Brush(2)), Standing(Brush(0))}});
    ok = ok && WriteArt(out, "Paint Brush", HeldAt(brush)) && WriteArt(out, "Paint Brush_Away", away(Brush(0)));

    for (const auto& [name, colour] : {std::pair{"Water Spray Bottle", Rgb{80, 150, 220}}, {"Flea Spray Bottle", Rgb{90, 170, 90}}}) {
        ok = ok && WriteArt(out, name, HeldAt(Plain(Bottle(colour)))) && WriteArt(out, std::string(name) + "_Away", away(Bottle(colour)));
    }
    Group mist{"UsedA", {}};
    for (double s : {0.3, 0.6, 1.0, 1.0, 0.9, 0.7}) mist.frames.push_back({Mist(s), -65, -40});
    ok = ok && WriteArt(out, "Mist", {mist});

    const std::vector<std::pair<std::string, Canvas>> stock = {{"Plate of Leftovers", Plate()},
                                                               {"Bone", Bone()},
                                                               {"Fish Treat Box", Box({80, 130, 200})},
                                                               {"Chicken Treat Box", Box({220, 150, 50})},
                                                               {"Fish Treat", Treat({150, 170, 200})},
                                                               {"Chicken Treat", Treat({200, 150, 90})},
                                                               {"Stick", Stick()},
                                                               {"Hoop", Hoop()},
                                                               {"Pet Bed", PetBed(150, {150, 120, 200})},
                                                               {"Cushion", Cushion({220, 90, 110})},
                                                               {"Toy Car", ToyCar()},
                                                               {"Ball Dispenser", Dispenser()},
                                                               {"Little Ball", LittleBall()}};
    for (const auto& [name, picture] : stock)
        ok = ok && WriteArt(out, name, HeldAt(Plain(picture))) && WriteArt(out, name + "_Away", away(picture));
    return ok ? 0 : 1;
}

const ContentCommand kHouseholdArt("household-art", "OUTDIR  draw our furniture module's items and the kitchen cabinet",
                                   Run);

} // namespace
