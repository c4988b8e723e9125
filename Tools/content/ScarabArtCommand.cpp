// kovi5-content scarab-art OUTDIR: draws the scarab game's art as PNG frames with a manifest for the spr command,
// each frame at its place on the 1024 x 768 stage: the scarabs ("Scarab"), the cobra by its basket ("Cobra"), each
// vase's lid popping off ("Vase1" to "Vase4"), the vases with their lids on ("VaseLids", for the vase scene's
// folder), the counter panel ("ScarabCrunch_UI_Background") and its icons ("ScarabCrunch_UI_Button"), and the
// vase scene's start spot ("ScarabSpot").
#include "ArtPng.h"
#include "ContentCommand.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using artpng::Canvas;
using artpng::Rgb;
using artpng::Shade;

constexpr double kPi = 3.14159265358979;

// A picture that remembers where it lies on the stage. All drawing takes stage coordinates and
// goes through Put, which takes off the corner; the helpers do no clipping of their own, so the
// rectangle must be chosen to hold the whole drawing.
struct Frame {
    Canvas canvas;
    int left, top;
    Frame(int l, int t, int w, int h) : canvas(w, h), left(l), top(t) {}
    // In a frame whose left is 330, stage x 405 lands in canvas column 75.
    void Put(int x, int y, Rgb c) { canvas.Put(x - left, y - top, c); }
    // `light` sets how strongly the shape is lit from the upper left; 0 gives a flat colour,
    // though the darker rim remains.
    void Ellipse(double cx, double cy, double rx, double ry, Rgb c, double light = 0.25)
    {
        // One pixel more on each side than the radius, because the casts cut off fractions; the
        // test on `d` decides what is really painted.
        for (int y = int(cy - ry) - 1; y <= int(cy + ry) + 1; ++y)
            for (int x = int(cx - rx) - 1; x <= int(cx + rx) + 1; ++x) {
                const double u = (x + 0.5 - cx) / rx, v = (y + 0.5 - cy) / ry, d = u * u + v * v;
                // At u = v = -0.5 with light 0.25 the factor is 1 + 0.25 x 0.6 = 1.15. Beyond d =
                // 0.8 another 0.3 comes off, which draws the outline.
                if (d <= 1) Put(x, y, Shade(c, 1.0 + light * (-0.5 * u - 0.7 * v) - (d > 0.8 ? 0.3 : 0)));
            }
    }
    // `r` and `b` are one past the last column and row. The light edges are tested first, so the
    // top right and bottom left corners come out light.
    void Box(int l, int t, int r, int b, Rgb c)
    {
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x)
                Put(x, y, Shade(c, (y == t || x == l) ? 1.2 : (y == b - 1 || x == r - 1) ? 0.6 : 1));
    }
    void Line(double x0, double y0, double x1, double y1, double width, Rgb c)
    {
        // At least 1, so a line whose ends coincide doesn't divide by zero.
        const double len = std::max(1.0, std::hypot(x1 - x0, y1 - y0));
        // Half-pixel steps leave no gaps at any slope. Each step stamps a disc of radius width /
        // 2: width 1 is a single pixel, width 2 a plus of five.
        for (double s = 0; s <= len; s += 0.5) {
            const double x = x0 + (x1 - x0) * s / len, y = y0 + (y1 - y0) * s / len;
            for (int dy = -int(width); dy <= int(width); ++dy)
                for (int dx = -int(width); dx <= int(width); ++dx)
                    if (dx * dx + dy * dy <= width * width / 4) Put(int(x) + dx, int(y) + dy, c);
        }
    }
};

using Group = artpng::Group<Frame>;

// Draws `count` frames over the same stage rectangle, handing `draw` the time from 0 in the first
// to 1 in the last. Ten frames step by 1/9, so movements that should end at rest must do so at
// exactly t = 1.
Group Anim(const std::string& name, int count, int l, int t, int w, int h,
           const std::function<void(Frame&, double)>& draw)
{
    Group g{name, {}};
    for (int i = 0; i < count; ++i) {
        Frame f(l, t, w, h);
        // A lone frame gets time 1, which also avoids dividing zero by zero.
        draw(f, count == 1 ? 1.0 : double(i) / (count - 1));
        g.frames.push_back(std::move(f));
    }
    return g;
}

const Rgb kShell{40, 110, 90}, kLeg{30, 30, 35}, kGold{225, 185, 60}, kSand{220, 190, 130}, kDarkSand{160, 125, 75},
    kWicker{190, 140, 70}, kSnake{110, 150, 60}, kBelly{220, 210, 120}, kBlack{25, 25, 30}, kRed{200, 50, 50},
    kMouth{40, 25, 20};

// Where each vase's scarab comes out; the vase stands just above it.
constexpr int kStart[4][2] = {{499, 447}, {632, 450}, {806, 475}, {905, 477}};
const Rgb kVaseColour[4] = {{190, 95, 55}, {60, 110, 170}, {170, 140, 80}, {120, 70, 130}};

// ---- scarabs: each 36 x 28 with its corner at (0, 0), placed by the game

void Beetle(Frame& f, Rgb shell)
{
    // Legs and head go down before the shell, so the shell laps over the lower half of the head
    // and the legs seem to come out from under it.
    for (int k = 0; k < 3; ++k) {
        const double y = 10 + k * 6;
        f.Line(9, y, 2, y + 3, 2, kLeg);
        f.Line(27, y, 34, y + 3, 2, kLeg);
    }
    f.Ellipse(18, 7, 6, 5, kLeg);
    f.Ellipse(18, 17, 11, 10, shell, 0.5);
    f.Line(18, 9, 18, 26, 1, Shade(shell, 0.5));
    f.Ellipse(14, 13, 2.5, 2, Shade(shell, 1.6), 0);
}

// A scarab's picture with its corner at (x, y) of the stage.
void StampBeetle(Frame& f, int x0, int y0)
{
    // Beetle draws at fixed coordinates from (0, 0), so it gets a frame of its own first and is
    // then copied. The 36 and 28 in the loops and the index must match this frame's size.
    Frame beetle(0, 0, 36, 28);
    Beetle(beetle, kShell);
    for (int y = 0; y < 28; ++y)
        for (int x = 0; x < 36; ++x) {
            const uint8_t* p = &beetle.canvas.rgba[(size_t(y) * 36 + x) * 4];
            // Only painted pixels are copied, so what already lies in `f` shows round the beetle.
            if (p[3]) f.Put(x0 + x, y0 + y, Rgb{double(p[0]), double(p[1]), double(p[2])});
        }
}

std::vector<Group> Scarabs()
{
    std::vector<Group> groups;
    // The four differ only in brightness: 0.85, 0.95, 1.05 and 1.15 times the shell colour.
    for (int i = 0; i < 4; ++i)
        groups.push_back(Anim("scarabpop0" + std::to_string(i + 1) + "still", 1, 0, 0, 36, 28,
                              [i](Frame& f, double) { Beetle(f, Shade(kShell, 0.85 + 0.1 * i)); }));
    return groups;
}

// ---- vases

struct Vase {
    // `cx` is the vase's middle and `foot` its stage row at the bottom; the body, rim and lid are
    // all measured up from `foot`.
    double cx, foot;
    Rgb colour;
};

// Adds half a scarab's width to the start corner, so scarab and vase share one middle line: the
// first start, (499, 447), gives cx 517 and foot 453. `i` must be 0 to 3.
Vase VaseOf(int i) { return {kStart[i][0] + 18.0, kStart[i][1] + 6.0, kVaseColour[i]}; }

void VaseBody(Frame& f, const Vase& v, bool open)
{
    // Painted from foot to rim, each part over the one before. The neck reaches 10 rows into the
    // belly, which closes the joint, and the dark mouth lies on the rim, so it has to follow it.
    f.Ellipse(v.cx, v.foot - 4, 22, 6, Shade(v.colour, 0.6), 0);
    f.Ellipse(v.cx, v.foot - 50, 34, 44, v.colour, 0.45);
    f.Box(int(v.cx - 14), int(v.foot - 112), int(v.cx + 14), int(v.foot - 84), Shade(v.colour, 0.9));
    f.Ellipse(v.cx, v.foot - 112, 19, 6, Shade(v.colour, 1.1), 0);
    if (open) f.Ellipse(v.cx, v.foot - 112, 14, 4, kMouth, 0);
    // A band of gold round the belly.
    for (double a = -0.9; a <= 0.9; a += 0.02) f.Put(int(v.cx + 33 * std::sin(a)), int(v.foot - 56), kGold);
}

// (cx, y) is the middle of the lid's bar, and `tilt` is in radians; a positive one lowers the
// right end and moves the knob to the right.
void Lid(Frame& f, double cx, double y, double tilt, Rgb colour)
{
    f.Line(cx - 18 * std::cos(tilt), y - 18 * std::sin(tilt), cx + 18 * std::cos(tilt), y + 18 * std::sin(tilt), 8,
           Shade(colour, 1.15));
    f.Ellipse(cx + 6 * std::sin(tilt), y - 7, 5, 5, kGold);
}

// The lid jumps once and settles on the vase.
Group ClosedPop(int i)
{
    const Vase v = VaseOf(i);
    return Anim("vase0" + std::to_string(i + 1) + "lidpopanim", 8, int(v.cx - 50), int(v.foot - 160), 100, 166,
                [v](Frame& f, double t) {
                    VaseBody(f, v, false);
                    // Both the hop and the tilt are zero at t = 0 and t = 1, so the first and last
                    // frames show the lid at rest, 116 above the foot. The factor (1 - t) makes
                    // the later wobble weaker.
                    const double hop = 14 * std::sin(t * kPi) * (1 - t);
                    Lid(f, v.cx, v.foot - 116 - hop, 0.15 * std::sin(t * 3 * kPi) * (1 - t), v.colour);
                });
}

// The lid flies off to the side and lands by the vase's foot.
Group OpenPop(int i, int number)
{
    const Vase v = VaseOf(i);
    // The first and third lids fly to the right, the second and fourth to the left.
    const double side = i % 2 ? -1 : 1;
    return Anim("scarabpop0" + std::to_string(number) + "anim", 10, int(v.cx - 75), int(v.foot - 170), 150, 180,
                [v, side](Frame& f, double t) {
                    // The mouth shows from the second frame on: t is 0 in the first and 1/9 in the
                    // next.
                    VaseBody(f, v, t > 0.1);
                    // The sine lifts the lid while the square term pulls it down: 116 above the
                    // foot at the start, 130 halfway and 12 at the end, 52 pixels to the side.
                    // With the bar's 18 that still fits the 75 pixels between the middle and the
                    // frame's edge.
                    const double x = v.cx + side * 52 * t, y = v.foot - 116 - 40 * std::sin(t * kPi) + 104 * t * t;
                    Lid(f, x, y, side * t * 0.5, v.colour);
                });
}

std::vector<Group> VaseLids()
{
    std::vector<Group> groups;
    for (int i = 0; i < 4; ++i) groups.push_back(ClosedPop(i));
    return groups;
}

std::vector<Group> VaseArt(int i)
{
    // The first two vases also carry each other's pop number, which their pop plays.
    std::vector<Group> groups = {OpenPop(i, i + 1)};
    // `i` picks the place and colour, the second argument only the number in the name. So "Vase1"
    // holds "scarabpop01anim" and "scarabpop02anim" with the same pictures; the last two vases
    // have one group each.
    if (i == 0) groups.push_back(OpenPop(i, 2));
    if (i == 1) groups.push_back(OpenPop(i, 1));
    return groups;
}

// ---- the cobra in its basket, left of the vases

constexpr int kCobraLeft = 330, kCobraTop = 250, kCobraW = 150, kCobraH = 230;
constexpr double kBasketX = 405, kBasketY = 440;

// rise: 0 in the basket, 1 fully up; sway: sideways lean; tongue: shows the tongue.
void Cobra(Frame& f, double rise, double sway, bool tongue, double hood = 1.0)
{
    const int segments = 18;
    const double height = 150 * rise;
    // The body is 19 overlapping ellipses from the basket upwards, narrowing from 11 to 8. At full
    // height they lie about 8 pixels apart and are 18 high, so no gaps show. With almost no rise
    // they are left out and only the basket is drawn.
    for (int k = 0; k <= segments && rise > 0.02; ++k) {
        const double s = double(k) / segments;
        // The lean starts from nothing at the basket and builds up along the body; the second term
        // adds the S bend.
        const double x = kBasketX + sway * 22 * std::sin(s * kPi * 0.9) + 8 * std::sin(s * kPi * 2 + sway);
        const double y = kBasketY - 10 - height * s;
        f.Ellipse(x, y, 11 - 3 * s, 9, kSnake, 0.3);
        f.Ellipse(x + 2, y + 1, 5 - s * 2, 6, kBelly, 0);
    }
    if (rise > 0.3) {
        // The same curve as in the loop with s = 1, so the head sits on the last segment. Change
        // both together, or the head comes off the neck.
        const double hx = kBasketX + sway * 22 * std::sin(kPi * 0.9) + 8 * std::sin(kPi * 2 + sway);
        const double hy = kBasketY - 10 - height;
        f.Ellipse(hx, hy + 10, 18 * hood, 22, Shade(kSnake, 0.85), 0.3);
        f.Ellipse(hx, hy + 12, 8 * hood, 16, kBelly, 0);
        f.Ellipse(hx, hy - 6, 12, 10, kSnake, 0.4);
        f.Ellipse(hx - 5, hy - 8, 2.5, 2.5, kBlack, 0);
        f.Ellipse(hx + 5, hy - 8, 2.5, 2.5, kBlack, 0);
        if (tongue) {
            f.Line(hx, hy + 2, hx, hy + 12, 2, kRed);
            f.Line(hx, hy + 12, hx - 3, hy + 16, 1, kRed);
            f.Line(hx, hy + 12, hx + 3, hy + 16, 1, kRed);
        }
    }
    // The basket in front of the coils.
    f.Ellipse(kBasketX, kBasketY + 4, 42, 30, kWicker, 0.3);
    for (int k = -3; k <= 3; ++k)
        f.Line(kBasketX + k * 11, kBasketY - 18, kBasketX + k * 12, kBasketY + 28, 1, Shade(kWicker, 0.7));
    f.Ellipse(kBasketX, kBasketY - 20, 40, 8, Shade(kWicker, 0.8), 0);
    f.Ellipse(kBasketX, kBasketY - 20, 30, 5, kMouth, 0);
}

std::vector<Group> CobraArt()
{
    // Each cobra animation uses one rectangle, which keeps the basket on the same spot when the
    // game changes from one to another.
    const auto anim = [](const char* name, int count, std::function<void(Frame&, double)> draw) {
        return Anim(name, count, kCobraLeft, kCobraTop, kCobraW, kCobraH, draw);
    };
    // The exit is the entrance run backwards, hood included. Both idles start and end upright with
    // no lean, so they follow the entrance smoothly; the second shows the tongue in frames 1, 4
    // and 7, counted from 0.
    return {anim("cobraenter", 10, [](Frame& f, double t) { Cobra(f, t, 0, false, 0.6 + 0.4 * t); }),
            anim("cobraexit", 10, [](Frame& f, double t) { Cobra(f, 1 - t, 0, false, 1 - 0.4 * t); }),
            anim("cobrahappy", 12, [](Frame& f, double t) { Cobra(f, 1, 0.9 * std::sin(t * 4 * kPi), true, 1.2); }),
            anim("cobraidle1", 10, [](Frame& f, double t) { Cobra(f, 1, 0.5 * std::sin(t * 2 * kPi), false); }),
            anim("cobraidle2", 10, [](Frame& f, double t) {
                Cobra(f, 0.92 + 0.08 * std::cos(t * 2 * kPi), 0, int(t * 9) % 3 == 1);
            })};
}

// ---- the counter panel, top middle of the stage

constexpr int kPanelL = 332, kPanelT = 18, kPanelR = 692, kPanelB = 92;

std::vector<Group> BackgroundArt()
{
    return {Anim("backgroundstill", 1, kPanelL, kPanelT, kPanelR - kPanelL, kPanelB - kPanelT, [](Frame& f, double) {
        f.Box(kPanelL, kPanelT, kPanelR, kPanelB, kDarkSand);
        f.Box(kPanelL + 5, kPanelT + 5, kPanelR - 5, kPanelB - 5, kSand);
        // Six round hollows with their centres from x = 372 to 652, 56 apart, all at row 55.
        // ButtonArt works out the same centres for its icons.
        for (int i = 0; i < 6; ++i)
            f.Ellipse(kPanelL + 40 + i * 56, (kPanelT + kPanelB) / 2.0, 22, 22, Shade(kSand, 0.8), 0);
    })};
}

std::vector<Group> ButtonArt()
{
    std::vector<Group> groups;
    for (int i = 0; i < 6; ++i) {
        // Must stay in step with the hollows in BackgroundArt, or the icons no longer sit in them.
        const int cx = kPanelL + 40 + i * 56, cy = (kPanelT + kPanelB) / 2;
        groups.push_back(Anim("RenderdButtn" + std::to_string(i + 1) + "still", 1, cx - 24, cy - 24, 48, 48,
                              [cx, cy](Frame& f, double) {
                                  f.Ellipse(cx, cy, 22, 22, kGold, 0.4);
                                  // Half of the beetle's 36 x 28 is taken off, which centres it on
                                  // the gold disc.
                                  StampBeetle(f, cx - 18, cy - 14);
                              }));
    }
    return groups;
}

// ---- the vase scene's start spot: a sign with a scarab on it

std::vector<Group> SpotArt()
{
    constexpr int l = 860, t = 580, w = 114, h = 150;
    return {Anim("ScarabSpotA", 1, l, t, w, h, [](Frame& f, double) {
        // The post goes first and starts at t + 70, so the board, which reaches t + 84, hides its
        // top end. Post, board and beetle share the middle line l + 57.
        f.Box(l + 52, t + 70, l + 62, t + h, kDarkSand);
        f.Box(l + 4, t + 4, l + w - 4, t + 84, kDarkSand);
        f.Box(l + 10, t + 10, l + w - 10, t + 78, kSand);
        StampBeetle(f, l + 39, t + 30);
    })};
}

int Run(const std::vector<std::string>& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: kovi5-content scarab-art OUTDIR\n");
        return 1;
    }
    const fs::path out = args[0];
    std::error_code ec;
    fs::create_directories(out, ec);
    // All pictures but the vases' are drawn while this list is built, and the vases' just below,
    // so nothing is written until every drawing is done.
    std::vector<std::pair<std::string, std::vector<Group>>> arts = {
        {"Scarab", Scarabs()},
        {"Cobra", CobraArt()},
        {"VaseLids", VaseLids()},
        {"ScarabCrunch_UI_Background", BackgroundArt()},
        {"ScarabCrunch_UI_Button", ButtonArt()},
        {"ScarabSpot", SpotArt()},
    };
    for (int i = 0; i < 4; ++i) arts.push_back({"Vase" + std::to_string(i + 1), VaseArt(i)});
    // Stops at the first art that fails, with exit code 1; those before it in the list have
    // already been written.
    for (const auto& [name, groups] : arts)
        if (!artpng::WriteArt(out, name, groups, "scarab-art")) return 1;
    return 0;
}

const ContentCommand kScarabArt("scarab-art", "OUTDIR  draw the scarab game's art as PNGs with spr manifests", Run);

} // namespace
