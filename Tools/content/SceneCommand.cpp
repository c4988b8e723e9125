// kovi5-content scene DESCRIPTION PALETTE.bmp OUTDIR [--png DIR]: draws a play scene from its text description
// and writes the files of the scene's folder N: N.bmp (day) and, with night on, Nn.bmp, both 8-bit in our palette;
// with weather on, Nr.bmp (the same scene under a grey sky); N.srf (the ground kinds, horizon and wall line);
// Sounds_Area_N.txt (an entry for every footstep the scene can play); BEvent_N.txt (the scene's event caption);
// Icon_N.bmp; About_N.txt. Each file is read back through the engine's reader before it is kept. With --png, PNG
// copies of the pictures go to DIR for looking at.
//
// The description is one item a line, drawn in order ('#' starts a comment; ramps by name, shades 0 light to 9):
//   scene NAME                          the folder name N (the rest of the line)
//   night on|off
//   weather on|off                      also draw the scene under rain clouds
//   horizon Y                           where the floor meets the wall
//   wall RAMP TOP BOTTOM [stripes|panels|stars|plain] [SIZE]
//   sky TOP BOTTOM                      an open sky over far hills, down to the horizon
//   floor boards|tiles|grid|grass RAMP BACK FRONT KIND
//   fence RAMP HEIGHT                   a picket fence standing along the horizon
//   tree RAMP X Y W H                   a tree whose crown fills the box, its trunk standing on the box's bottom
//   flowers RAMP X Y W H                a bed of flowers of the ramp's colour on dark earth
//   window X Y W H [CURTAIN-RAMP]
//   rug RAMP CX CY W H KIND [soft]      an oval rug lying on the floor; a soft one is a fluffy fleece
//   sofa|table|counter|shelves|workbench|toolwall|crib|sign RAMP X Y W H [TEXT]
//   sink RAMP X Y W H                   a sink in a counter top whose surface is at Y, its tap H high
//   blocks X Y SIZE LETTERS             toy blocks standing on the floor, one letter each
//   slab RAMP L T R B KIND              a flat square slab set in the floor over that rectangle
//   planter RAMP L T R B                a low wooden box of loose earth on the floor, where a dog can dig
//   mousehole X Y W H                   the mice's hole at the foot of the wall (the scene's hole rectangle)
//   about STRING...                     the string numbers of the About text, one a line
//   event STRING                        the string number of the event caption
// Furniture with a base on the floor keeps pets in front of it: the horizon of its columns moves down to its base.
// A table stands on legs that pets walk between and behind: its pieces go to Front_N.txt instead, one line each
// ("BASE LEFT TOP RIGHT BOTTOM"), so that the scene draws them again over whatever stands behind that base.
#include "ContentCommand.h"

#include "Engine/core/XApex.h"
#include "Engine/draw/XPalette.h"
#include "Engine/files/XMemory.h"
#include "Engine/pictures/Xdib.h"
#include "Engine/sound/XSound.h"
#include "Kovi/world/SurfaceMap.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

constexpr int kWidth = 1024, kHeight = 768;
constexpr int kCell = 16;
// How much darker everything but the night sky is drawn at night, in shades.
constexpr double kNightShade = 3.2;
// How much darker everything but the sky is drawn under rain clouds.
constexpr double kWeatherShade = 2.2;
constexpr uint8_t kTransparent = 253;

const std::map<std::string, int> kRamps = {
    {"grey", 0},  {"cream", 2}, {"fawn", 3},     {"gold", 4},  {"ginger", 5}, {"brown", 6},  {"chocolate", 7},
    {"pink", 8},  {"red", 9},   {"bluegrey", 10}, {"green", 11}, {"blue", 12},  {"violet", 13},
};

// The palette index of a ramp's shade; the grey ramp spans twenty steps.
uint8_t Index(int ramp, int shade)
{
    shade = std::clamp(shade, 0, 9);
    return ramp < 2 ? uint8_t(10 + shade * 2 + 1) : uint8_t(10 + 10 * ramp + shade);
}

// A fractional shade, dithered between its two neighbours on a 4 x 4 ordered pattern.
uint8_t Dither(int ramp, double shade, int x, int y)
{
    static constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    shade = std::clamp(shade, 0.0, 9.0);
    const int low = int(shade);
    const double part = shade - low;
    return Index(ramp, (kBayer[y & 3][x & 3] + 0.5) / 16.0 < part ? low + 1 : low);
}

// A small repeatable hash, so grain and clutter are the same every run.
double Noise(int a, int b)
{
    uint32_t h = uint32_t(a) * 374761393u + uint32_t(b) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return double((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

// Whether a point at (dx, dy) from a centre lies inside a five-pointed star of that outer radius, turned by `turn`.
bool InStar(double dx, double dy, double radius, double turn)
{
    constexpr double kSpoke = 2 * 3.14159265358979 / 5;
    const double a = std::atan2(dy, dx) + 1.5708 + turn;
    const double t = std::fabs(std::fmod(std::fmod(a, kSpoke) + kSpoke, kSpoke) / kSpoke - 0.5) * 2; // 1 at a tip
    return std::hypot(dx, dy) < radius * (0.42 + 0.58 * t * t);
}
enum class Light { kDay, kNight, kWeather };

struct Canvas {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(size_t(kWidth) * kHeight, 0);
    double night = 0; // added to every shade but the night sky's
    Light light = Light::kDay;

    void Put(int x, int y, uint8_t c)
    {
        if (x >= 0 && y >= 0 && x < kWidth && y < kHeight) pixels[size_t(y) * kWidth + x] = c;
    }
    uint8_t At(int x, int y) const { return pixels[size_t(y) * kWidth + x]; }
    // Fills with a shade that may change across the area.
    void Fill(int x0, int y0, int x1, int y1, int ramp, const std::function<double(int, int)>& shade)
    {
        for (int y = std::max(0, y0); y < std::min(kHeight, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(kWidth, x1); ++x) Put(x, y, Dither(ramp, shade(x, y) + night, x, y));
    }
    void Fill(int x0, int y0, int x1, int y1, int ramp, double shade)
    {
        Fill(x0, y0, x1, y1, ramp, [shade](int, int) { return shade; });
    }
    void Oval(double cx, double cy, double rx, double ry, int ramp, const std::function<double(int, int)>& shade)
    {
        for (int y = int(cy - ry); y <= int(cy + ry) + 1; ++y)
            for (int x = int(cx - rx); x <= int(cx + rx) + 1; ++x) {
                const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
                if (dx * dx + dy * dy <= 1.0) Put(x, y, Dither(ramp, shade(x, y) + night, x, y));
            }
    }
    void Oval(double cx, double cy, double rx, double ry, int ramp, double shade)
    {
        Oval(cx, cy, rx, ry, ramp, [shade](int, int) { return shade; });
    }
    // A soft shadow on the floor: the pixels under the oval move darker along their own ramp.
    void Shadow(double cx, double cy, double rx, double ry, double depth)
    {
        for (int y = int(cy - ry); y <= int(cy + ry) + 1; ++y)
            for (int x = int(cx - rx); x <= int(cx + rx) + 1; ++x) {
                if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) continue;
                const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
                const double d = dx * dx + dy * dy;
                if (d > 1.0) continue;
                const uint8_t c = At(x, y);
                if (c < 30 || c >= 150) continue;
                const int base = (c - 10) / 10 * 10 + 10;
                const double amount = depth * (1.0 - d);
                const int shade = std::min(9, (c - base) + int(amount + Noise(x, y) * 0.999));
                Put(x, y, uint8_t(base + shade));
            }
    }
    // A hard shadow: every pixel of a colour ramp in the rectangle `depth` shades darker.
    void ShadowRect(int x0, int y0, int x1, int y1, int depth)
    {
        for (int y = std::max(0, y0); y < std::min(kHeight, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(kWidth, x1); ++x) {
                const uint8_t c = At(x, y);
                if (c < 30 || c >= 150) continue;
                const int base = (c - 10) / 10 * 10 + 10;
                Put(x, y, uint8_t(base + std::min(9, c - base + depth)));
            }
    }
    void Frame(int x0, int y0, int x1, int y1, int thickness, int ramp, double shade)
    {
        Fill(x0, y0, x1, y0 + thickness, ramp, shade);
        Fill(x0, y1 - thickness, x1, y1, ramp, shade);
        Fill(x0, y0, x0 + thickness, y1, ramp, shade);
        Fill(x1 - thickness, y0, x1, y1, ramp, shade);
    }
};

// Blocky capital letters for signs, 5 x 7 cells each.
const std::map<char, std::vector<const char*>> kLetters = {
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
    {'C', {" ####", "#    ", "#    ", "#    ", "#    ", "#    ", " ####"}},
    {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
    {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
    {'I', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "#####"}},
    {' ', {"     ", "     ", "     ", "     ", "     ", "     ", "     "}},
};

struct Scene {
    std::string name;
    bool night = false;
    bool weather = false;
    int horizon = kHeight / 2;
    std::vector<int> about;
    int event = 0;
    std::vector<uint8_t> kinds = std::vector<uint8_t>(size_t(kWidth / kCell) * (kHeight / kCell), 0);
    std::vector<int32_t> groundLine = std::vector<int32_t>(kWidth / kCell, 0);
    // Rectangles of the picture drawn again over what stands behind their base: base, then the rectangle.
    std::vector<std::array<int, 5>> fronts;
};

struct Item {
    int line = 0;
    std::vector<std::string> words;

    [[noreturn]] void Fail(const std::string& why) const { throw Failure("line " + std::to_string(line) + ": " + why); }
    const std::string& Word(size_t i) const
    {
        if (i >= words.size()) Fail(words[0] + ": too few values");
        return words[i];
    }
    double Number(size_t i) const
    {
        const std::string& w = Word(i);
        char* end = nullptr;
        const double v = std::strtod(w.c_str(), &end);
        if (w.empty() || *end || !std::isfinite(v) || std::fabs(v) > 100000) Fail("'" + w + "' is not a number");
        return v;
    }
    int Int(size_t i) const { return int(std::lround(Number(i))); }
    int Ramp(size_t i) const
    {
        auto found = kRamps.find(Word(i));
        if (found == kRamps.end()) Fail("'" + Word(i) + "' is not a ramp of our palette");
        return found->second;
    }
};

// The floor in perspective: 0 at the horizon, 1 at the bottom edge; `scale` is how large things are there.
struct Floor {
    int horizon;
    double Depth(int y) const { return std::clamp(double(y - horizon) / double(kHeight - horizon), 0.0, 1.0); }
    double Scale(int y) const { return 0.42 + 0.58 * Depth(y); }
    double WorldX(int x, int y) const { return (x - kWidth / 2) / Scale(y); }
    double WorldZ(int y) const { return 1.0 / Scale(y); }
};

void DrawWall(Canvas& c, const Scene& s, const Item& it)
{
    const int ramp = it.Ramp(1);
    const double top = it.Number(2), bottom = it.Number(3);
    const std::string pattern = it.words.size() > 4 ? it.words[4] : "plain";
    const int size = it.words.size() > 5 ? std::max(8, it.Int(5)) : 48;
    c.Fill(0, 0, kWidth, s.horizon, ramp, [&](int x, int y) {
        double shade = top + (bottom - top) * y / double(s.horizon);
        if (pattern == "stripes" && (x / (size / 2)) % 2) shade += 0.45;
        if (pattern == "stars") {
            // Rows of small stars, every other row shifted by half a step.
            const int row = y / size, col = (x + (row % 2) * size / 2) / size;
            const double cx = col * size - (row % 2) * size / 2 + size / 2.0, cy = row * size + size / 2.0;
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            if (InStar(dx, dy, size * 0.14, Noise(row, col) * 1.2)) shade -= 1.3;
        }
        if (pattern == "panels" && y > s.horizon * 0.55) {
            shade += 0.35;
            if (x % size < 3 || std::abs(y - int(s.horizon * 0.55)) < 3) shade += 1.4;
        }
        return shade;
    });
    // The line where the wall meets the ceiling, and the skirting board along the floor.
    c.Fill(0, 0, kWidth, 10, ramp, bottom + 0.6);
    c.Fill(0, 10, kWidth, 13, ramp, bottom + 1.6);
    c.Fill(0, s.horizon - 22, kWidth, s.horizon - 19, 2, 1.0);
    c.Fill(0, s.horizon - 19, kWidth, s.horizon, 2, [&](int, int y) { return 1.6 + (y - s.horizon + 19) * 0.12; });
    c.Fill(0, s.horizon - 1, kWidth, s.horizon, 2, 5.0);
}

void DrawFloor(Canvas& c, Scene& s, const Item& it)
{
    const std::string pattern = it.Word(1);
    const int ramp = it.Ramp(2);
    const double back = it.Number(3), front = it.Number(4);
    const int kind = it.Int(5);
    if (pattern != "boards" && pattern != "tiles" && pattern != "grid" && pattern != "grass")
        it.Fail("floor patterns are boards, tiles, grid and grass");
    if (kind < 0 || kind > 255) it.Fail("a ground kind is 0 to 255");
    const Floor f{s.horizon};
    c.Fill(0, s.horizon, kWidth, kHeight, ramp, [&](int x, int y) {
        const double depth = f.Depth(y);
        double shade = back + (front - back) * depth;
        const double wx = f.WorldX(x, y), wz = f.WorldZ(y) * 9.0;
        const double line = 1.2 / f.Scale(y);
        if (pattern == "boards") {
            const int board = int(std::floor(wx / 72.0));
            const double along = wz + board * 0.61;
            shade += (Noise(board, int(std::floor(along / 2.3))) - 0.5) * 0.9;
            shade += std::sin(wx * 0.21 + along * 1.7) * 0.12; // grain
            if (std::fmod(wx - board * 72.0, 72.0) < line) shade += 2.2;
            if (std::fmod(along, 2.3) < 0.035 + 0.02 * (1 - depth)) shade += 1.8;
        } else if (pattern == "tiles") {
            const int tx = int(std::floor(wx / 96.0)), tz = int(std::floor(wz / 1.4));
            if ((tx + tz) & 1) shade += 1.1;
            if (std::fmod(wx - tx * 96.0, 96.0) < line || std::fmod(wz - tz * 1.4, 1.4) < 0.03) shade = 6.5;
        } else if (pattern == "grass") {
            // Mown stripes across the lawn, with blades as short dark and light streaks.
            if (int(std::floor(wx / 110.0)) & 1) shade += 0.45;
            shade += (Noise(x, y / 3) - 0.5) * 1.3 + (Noise(x / 2, y / 7) - 0.5) * 0.6;
        } else {
            const int tx = int(std::floor(wx / 64.0)), tz = int(std::floor(wz / 0.9));
            if (std::fmod(wx - tx * 64.0, 64.0) < line * 1.5 || std::fmod(wz - tz * 0.9, 0.9) < 0.035) shade -= 1.6;
        }
        return shade;
    });
    for (int row = 0; row < kHeight / kCell; ++row)
        for (int col = 0; col < kWidth / kCell; ++col)
            if ((row + 1) * kCell > s.horizon) s.kinds[size_t(row) * (kWidth / kCell) + col] = uint8_t(kind);
}

void DrawWindow(Canvas& c, const Item& it, bool nightPicture)
{
    const int x = it.Int(1), y = it.Int(2), w = it.Int(3), h = it.Int(4);
    const double night = c.night;
    c.night = 0;
    if (nightPicture) {
        c.Fill(x, y, x + w, y + h, 12, [&](int, int py) { return 8.0 + (py - y) * 1.0 / h; });
        for (int i = 0; i < w * h / 900; ++i) {
            const int sx = x + int(Noise(i, 11) * w), sy = y + int(Noise(i, 12) * h * 0.8);
            c.Put(sx, sy, 245);
        }
        c.Oval(x + w * 0.72, y + h * 0.28, h * 0.11, h * 0.11, 2, 0.0);
        c.Oval(x + w * 0.72 + h * 0.05, y + h * 0.26, h * 0.09, h * 0.09, 12, 8.3);
    } else {
        c.Fill(x, y, x + w, y + h, 12, [&](int, int py) { return 0.2 + 2.2 * (py - y) / double(h); });
        for (int k = 0; k < 3; ++k) {
            const double cx = x + w * (0.2 + 0.3 * k), cy = y + h * (0.22 + 0.12 * (k % 2));
            c.Oval(cx, cy, w * 0.09, h * 0.06, 2, 0.0);
            c.Oval(cx + w * 0.06, cy - h * 0.03, w * 0.07, h * 0.06, 2, 0.0);
        }
        // Far hills outside.
        for (int py = y + h * 2 / 3; py < y + h; ++py)
            for (int px = x; px < x + w; ++px)
                if (py > y + h * 0.72 + std::sin((px - x) * 0.03) * h * 0.05) c.Put(px, py, Dither(11, 3.2 + night, px, py));
    }
    c.night = night;
    const double frame = 0.4;
    c.Frame(x - 14, y - 14, x + w + 14, y + h + 14, 14, 2, frame);
    c.Frame(x - 14, y - 14, x + w + 14, y + h + 14, 2, 2, frame + 3.5);
    c.Fill(x + w / 2 - 5, y, x + w / 2 + 5, y + h, 2, frame + 0.6);
    c.Fill(x, y + h / 2 - 5, x + w, y + h / 2 + 5, 2, frame + 0.6);
    c.Fill(x - 26, y + h + 14, x + w + 26, y + h + 28, 2, frame + 0.3);
    c.Fill(x - 26, y + h + 28, x + w + 26, y + h + 33, 2, frame + 3.0);
    if (it.words.size() > 5) {
        const int ramp = it.Ramp(5);
        for (int side = 0; side < 2; ++side) {
            const int cx0 = side ? x + w - 20 : x - 60, cx1 = side ? x + w + 60 : x + 20;
            c.Fill(cx0, y - 40, cx1, y + h + 60, ramp, [&](int px, int) {
                return 2.0 + 1.4 * (0.5 + 0.5 * std::sin((px - cx0) * 0.45));
            });
        }
        c.Fill(x - 80, y - 48, x + w + 80, y - 38, 7, 3.0);
    }
}

void DrawRug(Canvas& c, Scene& s, const Item& it)
{
    const int ramp = it.Ramp(1);
    const double cx = it.Number(2), cy = it.Number(3), rx = it.Number(4) / 2, ry = it.Number(5) / 2;
    const int kind = it.Int(6);
    if (kind < 0 || kind > 255) it.Fail("a ground kind is 0 to 255");
    const bool soft = it.words.size() > 7 && it.words[7] == "soft";
    if (it.words.size() > 7 && !soft) it.Fail("a rug is plain or soft");
    c.Shadow(cx + 6, cy + 6, rx + 4, ry + 3, 1.4);
    if (soft) {
        // Fleece: tufts of fine noise, lighter towards the back, with a ragged edge.
        for (int y = int(cy - ry) - 8; y <= int(cy + ry) + 8; ++y)
            for (int x = int(cx - rx) - 8; x <= int(cx + rx) + 8; ++x) {
                const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
                const double edge = 1.0 + 0.02 * std::sin(std::atan2(dy, dx) * 37) + 0.03 * (Noise(x / 2, y / 2) - 0.5);
                const double d = std::sqrt(dx * dx + dy * dy);
                if (d > edge) continue;
                const double tuft = Noise(x / 2, y / 2) * 0.8 + Noise(x, y) * 0.5;
                c.Put(x, y, Dither(ramp, 0.6 + 1.6 * d * d + tuft + 0.9 * std::min(dy, 0.0) + c.night, x, y));
            }
    } else {
        c.Oval(cx, cy, rx, ry, ramp, [&](int x, int y) {
            const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
            const double d = std::sqrt(dx * dx + dy * dy);
            double shade = 3.0;
            if (d > 0.86) shade = 5.2;
            else if (d > 0.78) shade = 1.6;
            else if (d < 0.42 && d > 0.34) shade = 5.0;
            else if (d < 0.2) shade = 1.8;
            return shade + (Noise(x / 3, y / 2) - 0.5) * 0.5;
        });
    }
    for (int row = 0; row < kHeight / kCell; ++row)
        for (int col = 0; col < kWidth / kCell; ++col) {
            const double dx = ((col + 0.5) * kCell - cx) / rx, dy = ((row + 0.5) * kCell - cy) / ry;
            if (dx * dx + dy * dy <= 1.0) s.kinds[size_t(row) * (kWidth / kCell) + col] = uint8_t(kind);
        }
}

// The columns behind a piece of furniture are out of the pets' reach: its base becomes their ground line.
void KeepPetsInFront(Scene& s, int x0, int x1, int base)
{
    for (int col = std::max(0, x0 / kCell); col < std::min(kWidth / kCell, (x1 + kCell - 1) / kCell); ++col)
        s.groundLine[col] = std::max(s.groundLine[col], base);
}

void DrawSofa(Canvas& c, Scene& s, int ramp, int x, int y, int w, int h)
{
    const int base = y + h;
    c.Shadow(x + w / 2 + 10, base - 4, w / 2 + 26, 20, 3.0);
    const int arm = w / 8, seatTop = y + h * 45 / 100, seatFront = y + h * 62 / 100;
    // Back cushions, the seat, its front and the arms, lit from the upper right.
    c.Fill(x + arm / 2, y + 12, x + w - arm / 2, seatTop + 10, ramp, [&](int px, int py) {
        const int cushion = (px - x - arm / 2) * 3 / (w - arm);
        const int cx = x + arm / 2 + (2 * cushion + 1) * (w - arm) / 6;
        return 3.3 - 0.9 * std::cos((px - cx) * 3.0 / (w - arm)) + 0.004 * (py - y) -
               0.6 * (py < y + 26 ? (26 - (py - y)) / 26.0 : 0.0);
    });
    c.Oval(x + w / 2, y + 14, w / 2 - arm / 2, 14, ramp, 2.2);
    for (int k = 1; k < 3; ++k) c.Fill(x + arm / 2 + k * (w - arm) / 3 - 1, y + 20, x + arm / 2 + k * (w - arm) / 3 + 2, seatTop, ramp, 5.5);
    c.Fill(x + arm / 2, seatTop, x + w - arm / 2, seatFront, ramp, [&](int, int py) { return 1.8 + 1.2 * (py - seatTop) / double(seatFront - seatTop); });
    c.Fill(x + arm / 2, seatFront, x + w - arm / 2, base - 14, ramp, [&](int, int py) { return 3.8 + 1.3 * (py - seatFront) / double(base - seatFront); });
    for (int k = 1; k < 3; ++k) c.Fill(x + arm / 2 + k * (w - arm) / 3 - 1, seatTop, x + arm / 2 + k * (w - arm) / 3 + 1, seatFront, ramp, 4.6);
    for (int side = 0; side < 2; ++side) {
        const int ax = side ? x + w - arm : x;
        c.Fill(ax, seatTop - 34, ax + arm, base - 12, ramp, [&](int px, int) {
            return (side ? 3.4 : 2.4) + 0.8 * std::fabs((px - ax - arm / 2.0) / arm);
        });
        c.Oval(ax + arm / 2.0, seatTop - 34, arm / 2.0, 18, ramp, side ? 2.4 : 1.4);
    }
    c.Fill(x + 4, base - 14, x + w - 4, base - 4, ramp, 6.5);
    for (int side = 0; side < 2; ++side) c.Fill(side ? x + w - 26 : x + 14, base - 6, side ? x + w - 14 : x + 26, base + 4, 7, 5.0);
    KeepPetsInFront(s, x, x + w, base);
}

void DrawTable(Canvas& c, Scene& s, int ramp, int x, int y, int w, int h)
{
    const int top = 22, inset = 26, farBase = y + h + top + 10, nearBase = y + h + top + 40;
    c.Shadow(x + w / 2 + 8, y + h + top + 36, w / 2 + 10, 26, 2.6);
    // Legs first, the far ones darker, then the top with its lit surface and shaded edge.
    for (int k = 0; k < 4; ++k) {
        const int lx = (k & 1) ? x + w - inset - 12 : x + inset, far = k < 2;
        const int ly0 = y + top, ly1 = far ? farBase : nearBase;
        c.Fill(lx + (far ? 14 : 0), ly0, lx + (far ? 14 : 0) + 12, ly1 - (far ? 26 : 0), ramp, far ? 6.0 : 4.4);
        // The far legs stand in front of what is behind them, the near legs and the top of all under the table.
        if (far) s.fronts.push_back({ly1 - 26, lx + 14, y + top + 4, lx + 26, ly1 - 26});
        else s.fronts.push_back({nearBase, lx, y + top + 4, lx + 12, ly1});
    }
    c.Fill(x, y - 14, x + w, y + top - 14, ramp, [&](int px, int) { return 0.6 + 0.8 * (px - x) / double(w); });
    c.Fill(x - 8, y + top - 14, x + w + 8, y + top + 4, ramp, [&](int, int py) { return 4.2 + 0.08 * (py - y - top + 14); });
    c.Fill(x + 20, y - 10, x + w - 30, y - 8, 2, 0.0);
    s.fronts.push_back({nearBase, x, y - 14, x + w, y + top - 14});
    s.fronts.push_back({nearBase, x - 8, y + top - 14, x + w + 8, y + top + 4});
}

void DrawCounter(Canvas& c, Scene& s, int ramp, int x, int y, int w, int h)
{
    const int base = y + h;
    c.Shadow(x + w / 2 + 10, base - 2, w / 2 + 24, 18, 3.0);
    c.Fill(x, y + 26, x + w, base, ramp, [&](int px, int py) {
        double shade = 3.0 + 1.2 * (py - y) / double(h);
        const int panel = (px - x) % 110;
        if (panel < 8 || panel > 102) shade += 1.0;
        if (py > base - 18) shade += 1.8;
        return shade;
    });
    c.Fill(x - 14, y, x + w + 14, y + 18, ramp, [&](int px, int) { return 0.8 + 0.5 * (px - x) / double(w); });
    c.Fill(x - 14, y + 18, x + w + 14, y + 28, ramp, 5.0);
    // A bell on the counter and a stack of papers.
    c.Oval(x + w * 0.78, y - 12, 18, 14, 4, [&](int px, int) { return px < x + w * 0.78 - 5 ? 1.0 : 3.0; });
    c.Fill(int(x + w * 0.78) - 22, y - 2, int(x + w * 0.78) + 22, y + 1, 0, 6.0);
    c.Fill(x + 40, y - 10, x + 130, y, 0, 0.5);
    c.Fill(x + 44, y - 14, x + 126, y - 10, 0, 1.2);
    KeepPetsInFront(s, x, x + w, base);
}

// A steel sink set into a counter top whose surface starts at y: the basin's well in the top and a tap that rises
// h pixels behind it and bends over its middle.
void DrawSink(Canvas& c, int ramp, int x, int y, int w, int h)
{
    const double cx = x + w / 2.0, rx = w / 2.0 - 4;
    c.Oval(cx, y + 9, rx + 4, 9, ramp, [&](int px, int) { return px < cx ? 0.6 : 1.4; });
    c.Oval(cx, y + 10, rx, 6, ramp, [&](int, int py) { return 4.2 - 0.25 * (py - y - 4); });
    const int pipe = x + w - 18;
    c.Fill(pipe - 4, y - h, pipe + 4, y + 2, ramp, [&](int px, int) { return px < pipe ? 0.7 : 2.2; });
    c.Fill(int(cx) - 2, y - h, pipe + 4, y - h + 7, ramp, [&](int, int py) { return py < y - h + 3 ? 0.6 : 2.0; });
    c.Fill(int(cx) - 3, y - h + 7, int(cx) + 3, y - h + 14, ramp, 2.6);
    // The handle on top of the pipe.
    c.Fill(pipe - 10, y - h - 6, pipe + 10, y - h - 2, ramp, 1.0);
}

void DrawShelves(Canvas& c, Scene& s, int ramp, int x, int y, int w, int h)
{
    const int base = y + h, boards = 4;
    c.Shadow(x + w / 2 + 8, base - 2, w / 2 + 18, 14, 2.6);
    c.Fill(x, y, x + w, base, ramp, 6.8);
    c.Fill(x, y, x + 14, base, ramp, 3.6);
    c.Fill(x + w - 14, y, x + w, base, ramp, 4.6);
    c.Fill(x, y, x + w, y + 14, ramp, 2.8);
    for (int b = 1; b <= boards; ++b) {
        const int by = y + b * (h - 14) / boards;
        // Things on the shelf: boxes and tins in the palette's ramps, from a repeatable draw.
        int px = x + 22;
        for (int k = 0; px < x + w - 36; ++k) {
            const double n = Noise(b * 31 + k, x);
            const int bw = 18 + int(n * 26), bh = 26 + int(Noise(k, b * 7 + y) * (h / boards - 46));
            const int itemRamp = 4 + int(Noise(k * 5, b) * 9.99);
            if (n > 0.8) {
                c.Oval(px + bw / 2.0, by - bh / 2.0, bw / 2.0, bh / 2.0, itemRamp, [&](int qx, int) { return qx < px + bw / 2 ? 1.5 : 3.5; });
            } else {
                c.Fill(px, by - bh, px + bw, by, itemRamp, [&](int qx, int) { return qx < px + 5 ? 1.2 : 3.0; });
                c.Fill(px, by - bh, px + bw, by - bh + 4, itemRamp, 0.6);
            }
            px += bw + 6 + int(Noise(k, b) * 10);
        }
        c.Fill(x + 14, by, x + w - 14, by + 12, ramp, 2.4);
        c.Fill(x + 14, by + 12, x + w - 14, by + 15, ramp, 5.8);
    }
    KeepPetsInFront(s, x, x + w, base);
}

void DrawSign(Canvas& c, int ramp, int x, int y, int w, int h, const std::string& text)
{
    c.ShadowRect(x + 8, y + 8, x + w + 8, y + h + 8, 3);
    c.Fill(x, y, x + w, y + h, ramp, [&](int, int py) { return 1.6 + 1.2 * (py - y) / double(h); });
    c.Frame(x, y, x + w, y + h, 8, 7, 3.0);
    c.Fill(x + w / 2 - 2, y - 40, x + w / 2 + 2, y, 0, 10.0);
    // The letters, scaled to the sign's height, centred.
    const int cell = std::max(2, std::min((h - 30) / 7, (w - 30) / std::max<int>(1, int(text.size()) * 6)));
    int lx = x + (w - int(text.size()) * 6 * cell + cell) / 2;
    const int ly = y + (h - 7 * cell) / 2;
    for (char ch : text) {
        auto found = kLetters.find(ch);
        if (found == kLetters.end()) throw Failure(std::string("sign: no letter '") + ch + "'");
        for (int r = 0; r < 7; ++r)
            for (int q = 0; q < 5; ++q)
                if (found->second[r][q] == '#') c.Fill(lx + q * cell, ly + r * cell, lx + (q + 1) * cell, ly + (r + 1) * cell, 9, 5.5);
        lx += 6 * cell;
    }
}

void DrawWorkbench(Canvas& c, Scene& s, int ramp, int x, int y, int w, int h)
{
    const int base = y + h, top = 30;
    c.Shadow(x + w / 2 + 10, base - 2, w / 2 + 24, 18, 2.8);
    for (int side = 0; side < 2; ++side) {
        const int lx = side ? x + w - 50 : x + 20;
        c.Fill(lx, y + top, lx + 30, base, ramp, side ? 5.0 : 4.0);
    }
    c.Fill(x + 20, base - 60, x + w - 20, base - 46, ramp, 4.8); // the low shelf
    c.Fill(x + 60, base - 92, x + 150, base - 60, 12, [&](int px, int) { return px < x + 70 ? 2.0 : 4.0; });
    c.Fill(x, y, x + w, y + top - 10, ramp, [&](int px, int) { return 1.4 + 0.7 * (px - x) / double(w) + (Noise(px / 40, 3) - 0.5) * 0.4; });
    c.Fill(x, y + top - 10, x + w, y + top, ramp, 4.2);
    // A vice at the end and a hammer lying on the top.
    c.Fill(x + w - 90, y - 34, x + w - 30, y, 10, 5.0);
    c.Fill(x + w - 96, y - 40, x + w - 24, y - 30, 10, 3.0);
    c.Fill(x + 160, y - 8, x + 260, y - 2, 6, 3.0);
    c.Fill(x + 250, y - 18, x + 268, y, 10, 6.0);
    KeepPetsInFront(s, x, x + w, base);
}

void DrawToolWall(Canvas& c, int ramp, int x, int y, int w, int h)
{
    c.Fill(x, y, x + w, y + h, ramp, [&](int px, int py) {
        return ((px - x) % 24 < 4 && (py - y) % 24 < 4 && px > x + 8 && py > y + 8) ? 6.5 : 2.2;
    });
    c.Frame(x, y, x + w, y + h, 10, 6, 4.5);
    // Tools hung on pegs: a saw, a wrench, a screwdriver and a hammer, light on their upper edges.
    const int mid = y + h / 2;
    c.Fill(x + 40, mid - 70, x + 160, mid - 20, 0, [&](int px, int py) { return py < mid - 66 || (px % 8 < 3 && py > mid - 28) ? 2.0 : 5.0; });
    c.Fill(x + 20, mid - 70, x + 44, mid - 30, 5, 3.0);
    c.Fill(x + 200, mid - 80, x + 214, mid + 50, 0, 7.0);
    c.Oval(x + 207, mid - 86, 18, 14, 0, 7.0);
    c.Oval(x + 207, mid - 92, 8, 10, ramp, 2.2);
    c.Fill(x + 260, mid - 80, x + 274, mid - 10, 9, 3.0);
    c.Fill(x + 264, mid - 10, x + 270, mid + 50, 0, 5.0);
    c.Fill(x + 320, mid - 90, x + 330, mid + 40, 6, 3.5);
    c.Fill(x + 300, mid - 100, x + 350, mid - 80, 0, 8.0);
    if (w > 420) {
        c.Oval(x + w - 70, mid + 10, 40, 40, 0, 6.0);
        c.Oval(x + w - 70, mid + 10, 24, 24, ramp, 2.2);
    }
}

void DrawCrib(Canvas& c, Scene& s, int ramp, int x, int y, int w, int h)
{
    const int base = y + h, post = 26, legs = 22;
    const int top = y + 34, rail = base - legs - 70, mattress = rail - 58;
    c.Shadow(x + w / 2 + 10, base - 2, w / 2 + 20, 16, 2.8);
    // The mattress with its sheet, a pillow at the head and a blanket over the foot, seen between the slats.
    c.Fill(x + post, mattress, x + w - post, rail, 13, [&](int, int py) { return py < mattress + 8 ? 1.6 : 2.6; });
    c.Oval(x + post + 64, mattress - 6, 50, 22, 0, [&](int, int py) { return py < mattress - 12 ? 0.0 : 2.0; });
    c.Fill(x + w / 2, mattress - 10, x + w - post, rail, 8, [&](int px, int py) {
        return 1.2 + ((px / 18 + py / 18) % 2 ? 0.0 : 0.9) + (py < mattress - 4 ? -0.5 : 0.0);
    });
    // Rails, slats and the two end posts with their round knobs.
    c.Fill(x + post, top, x + w - post, top + 14, ramp, [&](int, int py) { return py < top + 4 ? 0.4 : 1.6; });
    c.Fill(x + post, rail, x + w - post, rail + 18, ramp, [&](int, int py) { return py < rail + 4 ? 0.8 : 2.0; });
    for (int sx = x + post + 16; sx + 10 < x + w - post; sx += 30)
        c.Fill(sx, top + 14, sx + 10, rail, ramp, [&](int px, int) { return px < sx + 3 ? 0.6 : 1.8; });
    c.Fill(x + post, rail + 18, x + w - post, base - legs, ramp, [&](int, int py) { return 1.2 + 0.02 * (py - rail); });
    for (int side = 0; side < 2; ++side) {
        const int px0 = side ? x + w - post : x;
        c.Fill(px0, y + 10, px0 + post, base, ramp, [&](int px, int) { return (px < px0 + 6 ? 0.4 : 1.8) + side * 0.4; });
        c.Oval(px0 + post / 2.0, y + 8, post / 2.0 + 3, 12, ramp, [&](int px, int) { return px < px0 + post / 2 ? 0.2 : 1.4; });
    }
    // A mobile over the head end: a stand from the left post, an arm, and a star, a moon and a ball on strings.
    const int arm = y - 110, hang = x + w / 3;
    c.Fill(x + post / 2 - 3, arm, x + post / 2 + 3, y, ramp, 2.6);
    c.Fill(x + post / 2 - 3, arm, hang + 70, arm + 6, ramp, 2.6);
    const int ramps[3] = {4, 12, 8};
    for (int k = 0; k < 3; ++k) {
        const int hx = hang + k * 35, hy = arm + 46 + (k % 2) * 22;
        c.Fill(hx, arm + 6, hx + 2, hy - 10, 0, 9.0);
        if (k == 0) {
            for (int py = hy - 16; py <= hy + 16; ++py)
                for (int px = hx - 16; px <= hx + 16; ++px) {
                    if (InStar(px - hx, py - hy, 16, 0)) c.Put(px, py, Dither(ramps[k], (py < hy ? 0.6 : 1.6) + c.night, px, py));
                }
        } else if (k == 1) {
            c.Oval(hx + 1, hy, 12, 12, ramps[k], 1.2);
            c.Oval(hx + 7, hy - 3, 10, 10, 2, 3.0);
        } else {
            c.Oval(hx + 1, hy, 11, 11, ramps[k], [&](int px, int py) { return px + py < hx + hy - 4 ? 0.6 : 2.0; });
        }
    }
    KeepPetsInFront(s, x, x + w, base);
}

void DrawSlab(Canvas& c, Scene& s, const Item& it)
{
    const int ramp = it.Ramp(1), l = it.Int(2), t = it.Int(3), r = it.Int(4), b = it.Int(5), kind = it.Int(6);
    if (l < 0 || t < 0 || r > kWidth || b > kHeight || r - l < 8 || b - t < 8) it.Fail("a slab lies on the stage, 8 pixels or more");
    if (kind < 0 || kind > 255) it.Fail("a ground kind is 0 to 255");
    c.Fill(l, t, r, b, ramp, [&](int x, int y) { return 4.4 + 0.8 * double(y - t) / (b - t) + (Noise(x / 2, y / 2) - 0.5) * 0.6; });
    c.Frame(l, t, r, b, 2, ramp, 6.8);
    c.Fill(l + 2, t + 2, r - 2, t + 4, ramp, 2.6);
    for (int row = 0; row < kHeight / kCell; ++row)
        for (int col = 0; col < kWidth / kCell; ++col) {
            const int x = col * kCell + kCell / 2, y = row * kCell + kCell / 2;
            if (x >= l && x < r && y >= t && y < b) s.kinds[size_t(row) * (kWidth / kCell) + col] = uint8_t(kind);
        }
}

// A low box of the ramp's wood, open on top, full of dark earth with a few sprouts. Pets walk over its low rim, so
// it does not move their ground line; its earth is ground kind 1, which takes a hole.
void DrawPlanter(Canvas& c, Scene& s, const Item& it)
{
    const int ramp = it.Ramp(1), l = it.Int(2), t = it.Int(3), r = it.Int(4), b = it.Int(5);
    if (l < 0 || t < 0 || r > kWidth || b > kHeight || r - l < 48 || b - t < 48)
        it.Fail("a planter lies on the stage, 48 pixels or more");
    constexpr int rim = 8, front = 14;
    c.Shadow((l + r) / 2.0 + 8, b, (r - l) / 2.0 + 10, 14, 2.4);
    c.Fill(l, t, r, b - front, ramp, [&](int px, int) { return 1.4 + 0.8 * (px - l) / double(r - l); });
    c.Fill(l, b - front, r, b, ramp, [&](int, int py) {
        const int down = py - b + front;
        return 3.6 + 0.12 * down + (down % 7 == 0 ? 1.2 : 0.0);
    });
    const int el = l + rim, et = t + rim, er = r - rim, eb = b - front - rim / 2;
    c.Fill(el, et, er, eb, 7, [&](int px, int py) {
        return 6.2 + 0.8 * (py - et) / double(eb - et) + (Noise(px / 2, py / 2) - 0.5) * 1.4;
    });
    c.Fill(el, et, er, et + 3, 7, 8.4);
    const int count = (er - el) * (eb - et) / 700;
    for (int i = 0; i < count; ++i) {
        const int sx = el + 6 + int(Noise(i, 51) * (er - el - 12));
        const int sy = et + 10 + int(Noise(i, 52) * (eb - et - 14));
        c.Fill(sx, sy - 8, sx + 2, sy, 11, 4.2);
        c.Oval(sx - 2, sy - 8, 3.5, 2, 11, 2.6);
        c.Oval(sx + 4, sy - 9, 3.5, 2, 11, 3.2);
    }
    for (int row = 0; row < kHeight / kCell; ++row)
        for (int col = 0; col < kWidth / kCell; ++col) {
            const int x = col * kCell + kCell / 2, y = row * kCell + kCell / 2;
            if (x >= el && x < er && y >= et && y < eb) s.kinds[size_t(row) * (kWidth / kCell) + col] = 1;
        }
}

void DrawBlocks(Canvas& c, const Item& it)
{
    const int x = it.Int(1), y = it.Int(2), size = it.Int(3);
    if (size < 20 || size > 200) it.Fail("a block is 20 to 200 pixels");
    const std::string& letters = it.Word(4);
    const int ramps[4] = {9, 12, 11, 4};
    const int depth = size / 3;
    for (size_t i = 0; i < letters.size(); ++i) {
        auto found = kLetters.find(letters[i]);
        if (found == kLetters.end()) it.Fail(std::string("blocks: no letter '") + letters[i] + "'");
        const int ramp = ramps[i % 4], bx = x + int(i) * (size + 8), by = y - size;
        c.Shadow(bx + size / 2.0 + 6, y, size * 0.7, size * 0.16, 2.4);
        // The top and the right side in perspective, then the front with its letter.
        for (int k = 0; k < depth; ++k) {
            c.Fill(bx + k, by - k, bx + size + k, by - k + 1, ramp, 0.8);
            c.Fill(bx + size + k, by - k, bx + size + k + 1, y - k, ramp, 3.4);
        }
        c.Fill(bx, by, bx + size, y, ramp, 1.9);
        c.Frame(bx, by, bx + size, y, 3, ramp, 3.2);
        const int cell = std::max(2, (size - 16) / 7), lx = bx + (size - 5 * cell) / 2, ly = by + (size - 7 * cell) / 2;
        for (int r = 0; r < 7; ++r)
            for (int q = 0; q < 5; ++q)
                if (found->second[r][q] == '#') c.Fill(lx + q * cell, ly + r * cell, lx + (q + 1) * cell, ly + (r + 1) * cell, 2, 0.2);
    }
}

// The sky by day (blue with white clouds), by night (dark blue with stars and a moon) or under rain clouds (grey,
// heavy clouds), then two rows of green hills along the horizon.
void DrawSky(Canvas& c, const Scene& s, const Item& it)
{
    const double top = it.Number(1), bottom = it.Number(2);
    const double night = c.night;
    const int h = s.horizon;
    c.night = 0;
    if (c.light == Light::kNight) {
        c.Fill(0, 0, kWidth, h, 12, [&](int, int y) { return 8.0 + y * 1.0 / h; });
        for (int i = 0; i < 140; ++i) c.Put(int(Noise(i, 21) * kWidth), int(Noise(i, 22) * h * 0.7), 245);
        c.Oval(kWidth * 0.8, h * 0.2, 30, 30, 2, 0.0);
        c.Oval(kWidth * 0.8 + 14, h * 0.2 - 6, 26, 26, 12, 8.2);
    } else if (c.light == Light::kWeather) {
        c.Fill(0, 0, kWidth, h, 0, [&](int, int y) { return 5.0 - 1.5 * y / double(h); });
        for (int k = 0; k < 9; ++k) {
            const double cx = kWidth * (k + 0.3 * Noise(k, 31)) / 8.0, cy = h * (0.12 + 0.25 * Noise(k, 32));
            c.Oval(cx, cy, 150, 46, 0, [&](int, int y) { return 5.6 + 1.4 * (y - cy + 46) / 92.0; });
        }
    } else {
        c.Fill(0, 0, kWidth, h, 12, [&](int, int y) { return top + (bottom - top) * y / double(h); });
        for (int k = 0; k < 4; ++k) {
            const double cx = kWidth * (0.12 + 0.26 * k), cy = h * (0.16 + 0.1 * (k % 2));
            c.Oval(cx, cy, 70, 22, 2, 0.0);
            c.Oval(cx + 40, cy - 14, 50, 24, 2, 0.0);
            c.Oval(cx - 30, cy + 4, 40, 16, 2, 0.6);
        }
    }
    c.night = night;
    for (int x = 0; x < kWidth; ++x) {
        const int far = h - 90 + int(std::sin(x * 0.006) * 28 + std::sin(x * 0.017) * 10);
        const int near = h - 45 + int(std::sin(x * 0.011 + 2.0) * 22);
        for (int y = std::max(0, far); y < h; ++y) c.Put(x, y, Dither(11, (y < near ? 4.6 : 3.4) + night, x, y));
    }
}

// White pickets on two rails, standing on the horizon.
void DrawFence(Canvas& c, const Scene& s, const Item& it)
{
    const int ramp = it.Ramp(1), height = std::clamp(it.Int(2), 20, 200);
    const int base = s.horizon + 4, top = base - height;
    for (int x = 6; x < kWidth; x += 30) {
        c.Fill(x, top + 8, x + 16, base, ramp, 0.6);
        c.Fill(x + 12, top + 8, x + 16, base, ramp, 2.2);
        for (int r = 0; r < 8; ++r) c.Fill(x + 8 - r, top + r, x + 8 + r, top + r + 1, ramp, 0.6);
    }
    c.Fill(0, top + height / 4, kWidth, top + height / 4 + 7, ramp, 1.4);
    c.Fill(0, base - height / 3, kWidth, base - height / 3 + 7, ramp, 1.4);
}

// A brown trunk under a round crown of leaves, lit from the upper left.
void DrawTree(Canvas& c, Scene& s, int ramp, int x, int y, int w, int h)
{
    const int trunkW = std::max(10, w / 7), trunkTop = y + h / 2;
    c.Shadow(x + w / 2 + 20, y + h, w * 0.45, 16, 2.0);
    c.Fill(x + (w - trunkW) / 2, trunkTop, x + (w + trunkW) / 2, y + h, 6, [&](int px, int) {
        return 4.5 + 2.0 * (px - x - (w - trunkW) / 2) / double(trunkW);
    });
    const double cx = x + w / 2.0, cy = y + h * 0.34, r = std::min(w, int(h * 0.7)) / 2.0;
    for (int k = 0; k < 7; ++k) {
        const double a = k * 0.9, d = k ? r * 0.45 : 0;
        const double bx = cx + std::cos(a) * d, by = cy + std::sin(a) * d * 0.8;
        c.Oval(bx, by, r * 0.62, r * 0.55, ramp, [&](int px, int py) {
            const double lit = ((px - bx) + (py - by)) / (r * 1.2);
            return 3.6 + 2.4 * lit + (Noise(px / 3, py / 3) - 0.5) * 1.6;
        });
    }
    KeepPetsInFront(s, x, x + w, y + h);
}

// A bed of dark earth dotted with flowers on short stems.
void DrawFlowers(Canvas& c, int ramp, int x, int y, int w, int h)
{
    c.Oval(x + w / 2.0, y + h / 2.0, w / 2.0, h / 2.0, 7, [&](int px, int py) { return 6.0 + Noise(px, py) * 1.5; });
    const int count = w * h / 260;
    for (int i = 0; i < count; ++i) {
        const double u = Noise(i, 41) - 0.5, v = Noise(i, 42) - 0.5;
        if (u * u + v * v > 0.2) continue;
        const int fx = x + int((u + 0.5) * w), fy = y + int((v + 0.5) * h);
        c.Fill(fx, fy - 10, fx + 2, fy, 11, 4.0);
        c.Oval(fx + 1, fy - 12, 5, 5, ramp, 1.5 + Noise(i, 43) * 2.0);
        c.Oval(fx + 1, fy - 12, 1.6, 1.6, 4, 0.5);
    }
}

// The mouse hole: an arch cut into the foot of the wall, dark inside, with a worn rim; the box is the hole's
// stage rectangle, its bottom on the floor line.
void DrawMouseHole(Canvas& c, const Item& it)
{
    const int x = it.Int(1), y = it.Int(2), w = it.Int(3), h = it.Int(4);
    if (w < 12 || h < 12 || w > 200 || h > 200) it.Fail("a mouse hole is 12 to 200 pixels");
    const double rx = w / 2.0, cx = x + rx, archY = y + rx;
    auto inside = [&](int px, int py, double grow) {
        const double dx = (px + 0.5 - cx) / (rx + grow);
        if (py + 0.5 >= archY) return std::fabs(dx) <= 1.0 && py < y + h + grow;
        const double dy = (py + 0.5 - archY) / (rx + grow);
        return dx * dx + dy * dy <= 1.0;
    };
    for (int py = y - 3; py < y + h + 1; ++py)
        for (int px = x - 3; px < x + w + 3; ++px) {
            if (inside(px, py, 0)) c.Put(px, py, Dither(7, 8.4 + 0.6 * (py - y) / double(h) + c.night, px, py));
            else if (inside(px, py, 2.5)) c.Put(px, py, Dither(7, 5.4 + c.night, px, py));
        }
}

struct Picture {
    std::vector<uint8_t> pixels;
    int width, height;
};

Picture DrawScene(Scene& s, const std::vector<Item>& items, Light light)
{
    Canvas c;
    c.light = light;
    c.night = light == Light::kNight ? kNightShade : light == Light::kWeather ? kWeatherShade : 0.0;
    const bool nightPicture = light == Light::kNight;
    std::fill(s.groundLine.begin(), s.groundLine.end(), s.horizon);
    s.fronts.clear();
    for (const Item& it : items) {
        const std::string& what = it.words[0];
        if (what == "wall") DrawWall(c, s, it);
        else if (what == "floor") DrawFloor(c, s, it);
        else if (what == "window") DrawWindow(c, it, nightPicture);
        else if (what == "rug") DrawRug(c, s, it);
        else if (what == "blocks") DrawBlocks(c, it);
        else if (what == "sky") DrawSky(c, s, it);
        else if (what == "fence") DrawFence(c, s, it);
        else if (what == "mousehole") DrawMouseHole(c, it);
        else if (what == "slab") DrawSlab(c, s, it);
        else if (what == "planter") DrawPlanter(c, s, it);
        else {
            const int ramp = it.Ramp(1), x = it.Int(2), y = it.Int(3), w = it.Int(4), h = it.Int(5);
            if (w < 40 || h < 40 || w > kWidth || h > kHeight) it.Fail("furniture is 40 to 1024 x 40 to 768");
            if (what == "sofa") DrawSofa(c, s, ramp, x, y, w, h);
            else if (what == "table") DrawTable(c, s, ramp, x, y, w, h);
            else if (what == "counter") DrawCounter(c, s, ramp, x, y, w, h);
            else if (what == "sink") DrawSink(c, ramp, x, y, w, h);
            else if (what == "shelves") DrawShelves(c, s, ramp, x, y, w, h);
            else if (what == "workbench") DrawWorkbench(c, s, ramp, x, y, w, h);
            else if (what == "toolwall") DrawToolWall(c, ramp, x, y, w, h);
            else if (what == "crib") DrawCrib(c, s, ramp, x, y, w, h);
            else if (what == "tree") DrawTree(c, s, ramp, x, y, w, h);
            else if (what == "flowers") DrawFlowers(c, ramp, x, y, w, h);
            else if (what == "sign") {
                std::string text;
                for (size_t i = 6; i < it.words.size(); ++i) text += (i > 6 ? " " : "") + it.words[i];
                DrawSign(c, ramp, x, y, w, h, text);
            } else
                it.Fail("unknown item '" + what + "'");
        }
    }
    return {std::move(c.pixels), kWidth, kHeight};
}

// An uncompressed 8-bit BMP, bottom row first, with our palette.
std::vector<uint8_t> MakeBmp(const Picture& p, const XRGBQuad (&palette)[256])
{
    const uint32_t row = (uint32_t(p.width) + 3) & ~3u, bits = 14 + 40 + 1024;
    std::vector<uint8_t> out(bits + size_t(row) * p.height, 0);
    auto put = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) out[at + i] = uint8_t(v >> (8 * i));
    };
    out[0] = 'B', out[1] = 'M';
    put(2, uint32_t(out.size()), 4);
    put(10, bits, 4);
    put(14, 40, 4);
    put(18, uint32_t(p.width), 4);
    put(22, uint32_t(p.height), 4);
    put(26, 1, 2);
    put(28, 8, 2);
    put(34, row * uint32_t(p.height), 4);
    put(46, 256, 4);
    for (int i = 0; i < 256; ++i) {
        out[54 + 4 * i] = palette[i].blue;
        out[55 + 4 * i] = palette[i].green;
        out[56 + 4 * i] = palette[i].red;
    }
    for (int y = 0; y < p.height; ++y)
        std::memcpy(&out[bits + size_t(p.height - 1 - y) * row], &p.pixels[size_t(y) * p.width], size_t(p.width));
    return out;
}

// Reads the BMP back through the engine and checks that it holds the same picture.
void CheckBmp(const std::vector<uint8_t>& bytes, const Picture& p, const std::string& name)
{
    DibBlock dib;
    DibLayout d;
    if (ReadBmpBytes(bytes.data(), bytes.size(), dib) != kErrNone || !GetDibLayout(dib.data(), dib.size(), d) ||
        d.header.biBitCount != 8 || d.header.biWidth != p.width || d.header.biHeight != p.height)
        throw Failure(name + ": read back: not the picture written");
    for (int y = 0; y < p.height; ++y)
        if (std::memcmp(&dib[d.bitsOffset + size_t(p.height - 1 - y) * d.rowBytes], &p.pixels[size_t(y) * p.width],
                        size_t(p.width)) != 0)
            throw Failure(name + ": read back: row " + std::to_string(y) + " differs");
}

// The icon: the day picture shrunk into a 32 x 32 square, the bands above and below left transparent.
// The Go To menu's icon: the day scene in 24 x 18 over a 24 x 24 clear square, each pixel the colour most of
// its block of the scene shows (a mean would leave the palette's ramps), so walls, floor and furniture keep
// their own shades.
Picture MakeIcon(const Picture& day)
{
    constexpr int kSide = 24, kRows = 18, kTop = (kSide - kRows) / 2;
    Picture icon{std::vector<uint8_t>(kSide * kSide, kTransparent), kSide, kSide};
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kSide; ++x) {
            const int left = x * day.width / kSide, right = (x + 1) * day.width / kSide;
            const int top = y * day.height / kRows, bottom = (y + 1) * day.height / kRows;
            int counts[256] = {};
            for (int sy = top; sy < bottom; ++sy)
                for (int sx = left; sx < right; ++sx) ++counts[day.pixels[size_t(sy) * day.width + sx]];
            int most = 0;
            for (int c = 1; c < 256; ++c)
                if (counts[c] > counts[most]) most = c;
            icon.pixels[size_t(y + kTop) * kSide + x] = uint8_t(most);
        }
    return icon;
}

std::vector<uint8_t> MakeSurfaceFile(const Scene& s)
{
    const int columns = kWidth / kCell, rows = kHeight / kCell;
    std::vector<uint8_t> out;
    auto put = [&](int32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(uint32_t(v) >> (8 * i)));
    };
    put(kCell), put(rows), put(columns);
    out.insert(out.end(), s.kinds.begin(), s.kinds.end());
    for (int col = 0; col < columns; ++col) put(s.groundLine[col]);
    for (int col = 0; col < columns; ++col) put(s.horizon);
    SurfaceMap check;
    check.ReadSurfaceData(out.data(), out.size(), "new surface map");
    if (check.GetRows() != rows || check.GetColumns() != columns || check.GetHorizon()[0] != s.groundLine[0])
        throw Failure("surface map: read back differs");
    return out;
}

// Footsteps play entry 10 x (class + 4 x (3 x group + foot)) + 0..9, the class of ground 0 to 5, the group 0 or 1,
// the foot 0 to 2: 260 entries. Hard ground (classes 0 and 3) thumps; the soft kinds rustle.
std::string MakeSoundList()
{
    std::string text = "Sounds root path=Art\\Sounds\n";
    for (int index = 0; index < 260; ++index) {
        const int cls = (index / 10) % 4;
        text += (cls == 1 || cls == 2) ? "rustle.wav\n" : "thump.wav\n";
    }
    XMemory list;
    list.XAllocate(long(text.size()), 0);
    std::memcpy(list.XLock(), text.data(), text.size());
    list.XUnlock();
    char root[XSound::kPathSize];
    if (XSound::ParseSoundList(list, "new sound list", false, root) != 260) throw Failure("sound list: read back differs");
    return text;
}

std::vector<uint8_t> ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Failure("cannot open " + path.string());
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const void* data, size_t size)
{
    const fs::path temp = path.string() + ".new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(static_cast<const char*>(data), std::streamsize(size));
        if (!out.flush()) throw Failure("cannot write " + temp.string());
    }
    fs::rename(temp, path);
}

void WritePng(const fs::path& path, const Picture& p, const XRGBQuad (&palette)[256])
{
    std::vector<uint8_t> rgb(size_t(p.width) * p.height * 3);
    for (size_t i = 0; i < p.pixels.size(); ++i) {
        const XRGBQuad& q = palette[p.pixels[i]];
        rgb[3 * i] = q.red, rgb[3 * i + 1] = q.green, rgb[3 * i + 2] = q.blue;
    }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = uint32_t(p.width), png.height = uint32_t(p.height), png.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&png, path.c_str(), 0, rgb.data(), 0, nullptr)) throw Failure("cannot write " + path.string());
}

std::vector<Item> ReadDescription(const fs::path& path, Scene& s)
{
    std::vector<uint8_t> bytes = ReadFile(path);
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::vector<Item> items;
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (size_t hash = text.find('#'); hash != std::string::npos) text.resize(hash);
        Item it{line, {}};
        std::istringstream words(text);
        for (std::string w; words >> w;) it.words.push_back(w);
        if (it.words.empty()) continue;
        const std::string& what = it.words[0];
        if (what == "scene") {
            s.name = text.substr(text.find("scene") + 6);
            while (!s.name.empty() && s.name.back() == ' ') s.name.pop_back();
            if (s.name.empty()) it.Fail("scene needs a name");
        } else if (what == "night") {
            s.night = it.Word(1) == "on";
        } else if (what == "weather") {
            s.weather = it.Word(1) == "on";
        } else if (what == "horizon") {
            s.horizon = it.Int(1);
            if (s.horizon < kHeight / 4 || s.horizon > kHeight - 64) it.Fail("the horizon lies from 192 to 704");
        } else if (what == "about") {
            for (size_t i = 1; i < it.words.size(); ++i) s.about.push_back(it.Int(i));
        } else if (what == "event") {
            s.event = it.Int(1);
        } else {
            items.push_back(it);
        }
    }
    if (s.name.empty()) throw Failure(path.string() + ": no scene line");
    if (s.about.empty() || s.event == 0) throw Failure(path.string() + ": the scene needs its about and event strings");
    return items;
}

int Run(const std::vector<std::string>& args)
{
    if (args.size() != 3 && !(args.size() == 5 && args[3] == "--png")) {
        std::fprintf(stderr, "usage: kovi5-content scene DESCRIPTION PALETTE.bmp OUTDIR [--png DIR]\n");
        return 1;
    }
    try {
        Scene s;
        const std::vector<Item> items = ReadDescription(args[0], s);
        const std::vector<uint8_t> paletteFile = ReadFile(args[1]);
        XRGBQuad palette[256];
        ReadPaletteBmp(paletteFile.data(), paletteFile.size(), palette);
        const fs::path out = args[2];
        fs::create_directories(out);

        std::vector<std::pair<std::string, Picture>> pictures;
        pictures.emplace_back(s.name, DrawScene(s, items, Light::kDay));
        const std::vector<uint8_t> surfaces = MakeSurfaceFile(s);
        if (s.night) pictures.emplace_back(s.name + "n", DrawScene(s, items, Light::kNight));
        if (s.weather) pictures.emplace_back(s.name + "r", DrawScene(s, items, Light::kWeather));
        pictures.emplace_back("Icon_" + s.name, MakeIcon(pictures[0].second));
        for (const auto& [name, picture] : pictures) {
            const std::vector<uint8_t> bmp = MakeBmp(picture, palette);
            CheckBmp(bmp, picture, name);
            WriteFile(out / (name + ".bmp"), bmp.data(), bmp.size());
            if (args.size() == 5) {
                fs::create_directories(args[4]);
                WritePng(fs::path(args[4]) / (name + ".png"), picture, palette);
            }
        }
        WriteFile(out / (s.name + ".srf"), surfaces.data(), surfaces.size());
        const std::string sounds = MakeSoundList();
        WriteFile(out / ("Sounds_Area_" + s.name + ".txt"), sounds.data(), sounds.size());
        // One caption: a text caption shown in ordinary scenes, always taken, up for 100 frames.
        const std::string event = std::to_string(s.event) + "\t" + s.name + "\t0\t0\t0\t1\t0\t0\t0\t0\t0\t0\t0\t1\t100\t0\n";
        WriteFile(out / ("BEvent_" + s.name + ".txt"), event.data(), event.size());
        std::string about;
        for (int number : s.about) about += std::to_string(number) + "\n";
        WriteFile(out / ("About_" + s.name + ".txt"), about.data(), about.size());
        std::string fronts;
        for (const auto& f : s.fronts)
            fronts += std::to_string(f[0]) + " " + std::to_string(f[1]) + " " + std::to_string(f[2]) + " " +
                      std::to_string(f[3]) + " " + std::to_string(f[4]) + "\n";
        if (!fronts.empty()) WriteFile(out / ("Front_" + s.name + ".txt"), fronts.data(), fronts.size());
        return 0;
    } catch (const Failure& f) {
        std::fprintf(stderr, "kovi5-content scene: %s\n", f.what());
    } catch (const fs::filesystem_error& f) {
        std::fprintf(stderr, "kovi5-content scene: %s\n", f.what());
    }
    return 1;
}

const ContentCommand kScene("scene", "DESCRIPTION PALETTE.bmp OUTDIR [--png DIR]  draw a play scene and write its files", Run);

} // namespace
