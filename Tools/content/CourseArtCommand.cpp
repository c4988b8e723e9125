// kovi5-content course-art OUTDIR: draws the obstacle course's art as PNG frames with a manifest for the spr
// command for each of its files of "\Art\Sprites\MiniGames\": the course pieces ("Obstacle_Course", each drawn
// from the stage's top-left corner, since the game moves them to their places), the monkey, the selector panel
// with its quit spot and its four buttons at their places on the 1024 x 768 stage, and the start spot of our course
// scene ("CourseSpot").
// kovi5-content hoop-art OUTDIR: the course's hoop toy ("Gold Hoop"), drawn as the art of a plain toy.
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

// A picture drawn in stage coordinates at its place.
struct Frame {
    Canvas canvas;
    int left, top;
    Frame(int l, int t, int w, int h) : canvas(w, h), left(l), top(t) {}
    void Put(int x, int y, Rgb c) { canvas.Put(x - left, y - top, c); }
    void Ellipse(double cx, double cy, double rx, double ry, Rgb c, double light = 0.25)
    {
        for (int y = int(cy - ry) - 1; y <= int(cy + ry) + 1; ++y)
            for (int x = int(cx - rx) - 1; x <= int(cx + rx) + 1; ++x) {
                const double u = (x + 0.5 - cx) / rx, v = (y + 0.5 - cy) / ry, d = u * u + v * v;
                if (d <= 1) Put(x, y, Shade(c, 1.0 + light * (-0.5 * u - 0.7 * v) - (d > 0.8 ? 0.3 : 0)));
            }
    }
    void Ring(double cx, double cy, double rx, double ry, double width, Rgb c)
    {
        for (int y = int(cy - ry - width) - 1; y <= int(cy + ry + width) + 1; ++y)
            for (int x = int(cx - rx - width) - 1; x <= int(cx + rx + width) + 1; ++x) {
                const double u = (x + 0.5 - cx) / rx, v = (y + 0.5 - cy) / ry, d = std::sqrt(u * u + v * v);
                if (std::fabs(d - 1) * std::min(rx, ry) <= width / 2) Put(x, y, Shade(c, 1.0 - 0.3 * v));
            }
    }
    void Box(int l, int t, int r, int b, Rgb c)
    {
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x)
                Put(x, y, Shade(c, (y == t || x == l) ? 1.2 : (y == b - 1 || x == r - 1) ? 0.6 : 1));
    }
    void Line(double x0, double y0, double x1, double y1, double width, Rgb c)
    {
        const double len = std::max(1.0, std::hypot(x1 - x0, y1 - y0));
        for (double s = 0; s <= len; s += 0.5) {
            const double x = x0 + (x1 - x0) * s / len, y = y0 + (y1 - y0) * s / len;
            for (int dy = -int(width); dy <= int(width); ++dy)
                for (int dx = -int(width); dx <= int(width); ++dx)
                    if (dx * dx + dy * dy <= width * width / 4) Put(int(x) + dx, int(y) + dy, c);
        }
    }
};

using Group = artpng::Group<Frame>;

Group Anim(const std::string& name, int count, int l, int t, int w, int h,
           const std::function<void(Frame&, double)>& draw)
{
    Group g{name, {}};
    for (int i = 0; i < count; ++i) {
        Frame f(l, t, w, h);
        draw(f, count == 1 ? 1.0 : double(i) / (count - 1));
        g.frames.push_back(std::move(f));
    }
    return g;
}

const Rgb kWood{170, 115, 60}, kDarkWood{110, 70, 35}, kRedPaint{210, 50, 45}, kWhite{250, 250, 245},
    kBlack{25, 25, 30}, kBlue{50, 90, 220}, kGold{230, 190, 60}, kGreen{60, 160, 70}, kFur{140, 90, 50},
    kFace{230, 190, 150}, kPanel{235, 225, 195}, kSand{220, 200, 150};

void Hurdle(Frame& f, Rgb bar);

// ---- the pieces, each from (0, 0)

std::vector<Group> Pieces()
{
    return {
        // A plank bridge with ramps at both ends; its top is the surface pets walk on.
        Anim("Bridgestill", 1, 0, 0, 360, 44,
             [](Frame& f, double) {
                 f.Box(0, 30, 24, 44, kDarkWood);
                 f.Box(336, 30, 360, 44, kDarkWood);
                 f.Box(0, 0, 360, 14, kWood);
                 for (int x = 24; x < 360; x += 36) f.Line(x, 1, x, 13, 1, kDarkWood);
                 f.Box(40, 14, 52, 44, kDarkWood);
                 f.Box(308, 14, 320, 44, kDarkWood);
                 f.Box(174, 14, 186, 44, kDarkWood);
             }),
        // The pause table: a low square table with a red top.
        Anim("PauseTablestill", 1, 0, 0, 160, 60,
             [](Frame& f, double) {
                 f.Box(0, 0, 160, 12, kRedPaint);
                 f.Box(8, 12, 20, 60, kWhite);
                 f.Box(140, 12, 152, 60, kWhite);
                 f.Box(70, 12, 90, 20, Shade(kRedPaint, 0.7));
             }),
        // A slalom pole: white and red bands on a foot.
        Anim("Polestill", 1, 0, 0, 16, 150,
             [](Frame& f, double) {
                 for (int y = 0; y < 140; y += 20) f.Box(5, y, 11, y + 20, (y / 20) % 2 ? kWhite : kRedPaint);
                 f.Box(0, 140, 16, 150, kBlack);
             }),
        Anim("TripleJumpFirststill", 1, 0, 0, 20, 60, [](Frame& f, double) { Hurdle(f, kBlue); }),
        Anim("TripleJumpSecondstill", 1, 0, 0, 20, 60, [](Frame& f, double) { Hurdle(f, kGold); }),
        Anim("TripleJumpThirdstill", 1, 0, 0, 20, 60, [](Frame& f, double) { Hurdle(f, kGreen); }),
        // The long jump's take-off board and landing pit.
        Anim("LongJumpFirststill", 1, 0, 600, 120, 20, [](Frame& f, double) { f.Box(0, 606, 120, 620, kWhite); }),
        Anim("LongJumpSecondstill", 1, 0, 600, 120, 20, [](Frame& f, double) { f.Box(0, 604, 120, 620, kSand); }),
    };
}

// ---- the monkey, right of the course

void Monkey(Frame& f, double awake, double mood, double bob)
{
    const double cx = 910, cy = 300 - 6 * bob;
    f.Ellipse(cx, cy + 60, 44, 56, kFur);
    f.Ellipse(cx, cy + 70, 26, 34, kFace, 0.1);
    f.Line(cx + 40, cy + 90, cx + 66, cy + 40, 8, kFur);
    f.Ellipse(cx - 40, cy - 20, 14, 14, kFur);
    f.Ellipse(cx + 40, cy - 20, 14, 14, kFur);
    f.Ellipse(cx, cy - 10, 36, 34, kFur);
    f.Ellipse(cx, cy, 24, 22, kFace, 0.1);
    const double lid = 1 - awake;
    f.Ellipse(cx - 10, cy - 8, 5, std::max(1.0, 5 * (1 - lid)), kBlack, 0);
    f.Ellipse(cx + 10, cy - 8, 5, std::max(1.0, 5 * (1 - lid)), kBlack, 0);
    // The mouth: up at the corners for a grin, down for a frown.
    for (int k = -12; k <= 12; ++k) {
        const double u = k / 12.0;
        f.Put(int(cx + k), int(cy + 10 - mood * 6 * (1 - u * u)), kBlack);
        f.Put(int(cx + k), int(cy + 11 - mood * 6 * (1 - u * u)), kBlack);
    }
}

std::vector<Group> MonkeyArt()
{
    const int l = 840, t = 180, w = 150, h = 250;
    return {Anim("WakeUpAnim", 10, l, t, w, h, [](Frame& f, double s) { Monkey(f, s, 0, 0); }),
            Anim("FrownAnim", 12, l, t, w, h, [](Frame& f, double s) { Monkey(f, 1, -1, std::sin(s * kPi)); }),
            Anim("GrinAnim", 12, l, t, w, h, [](Frame& f, double s) {
                Monkey(f, 1, 1, std::fabs(std::sin(s * 3 * kPi)));
            })};
}

// ---- the selector panel at the stage's top-left corner: the quit spot, then the four buttons

constexpr int kButtonTop = 15, kButtonSize = 80;
constexpr int kButtonLeft[4] = {90, 175, 260, 345};

std::vector<Group> SelectorArt()
{
    return {Anim("selectorstill", 1, 0, 0, 432, 110, [](Frame& f, double) {
        f.Box(0, 0, 432, 110, kPanel);
        f.Box(0, 0, 432, 6, kGold);
        // The quit spot: a red board with a white cross.
        f.Box(8, 10, 75, 100, kRedPaint);
        f.Line(22, 30, 61, 80, 6, kWhite);
        f.Line(61, 30, 22, 80, 6, kWhite);
    })};
}

std::vector<Group> ButtonArt(int index)
{
    static const char* const kGroups[4] = {"bridgestill", "polesstill", "stoptablestill", "hoopstill"};
    const int l = kButtonLeft[index], t = kButtonTop;
    return {Anim(kGroups[index], 1, l, t, kButtonSize, kButtonSize, [index, l, t](Frame& f, double) {
        f.Box(l, t, l + kButtonSize, t + kButtonSize, Rgb{200, 215, 235});
        const int cx = l + kButtonSize / 2, cy = t + kButtonSize / 2;
        switch (index) {
        case 0:
            f.Box(l + 8, cy, l + 72, cy + 8, kWood);
            f.Box(l + 14, cy + 8, l + 18, cy + 20, kDarkWood);
            f.Box(l + 62, cy + 8, l + 66, cy + 20, kDarkWood);
            break;
        case 1:
            for (int k = 0; k < 3; ++k) f.Box(l + 16 + 22 * k, t + 14, l + 22 + 22 * k, t + 66, k % 2 ? kWhite : kRedPaint);
            break;
        case 2:
            f.Box(l + 14, cy - 6, l + 66, cy + 2, kRedPaint);
            f.Box(l + 18, cy + 2, l + 24, cy + 24, kWhite);
            f.Box(l + 56, cy + 2, l + 62, cy + 24, kWhite);
            break;
        default: f.Ring(cx, cy, 24, 28, 6, kGold); break;
        }
    })};
}

// The course scene's start spot: a sign with a hoop on it.
std::vector<Group> SpotArt()
{
    return {Anim("CourseSpotA", 1, 860, 430, 114, 150, [](Frame& f, double) {
        f.Box(912, 490, 922, 580, kDarkWood);
        f.Box(860, 430, 974, 500, Rgb{200, 230, 190});
        f.Ring(895, 465, 18, 22, 5, kGold);
        f.Box(930, 450, 960, 456, kWood);
        f.Box(934, 456, 938, 480, kDarkWood);
        f.Box(952, 456, 956, 480, kDarkWood);
    })};
}

// A hurdle: two posts and a bar.
void Hurdle(Frame& f, Rgb bar)
{
    f.Box(0, 10, 4, 60, kWhite);
    f.Box(16, 10, 20, 60, kWhite);
    f.Box(0, 14, 20, 22, bar);
}

int RunCourse(const std::vector<std::string>& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: kovi5-content course-art OUTDIR\n");
        return 1;
    }
    const fs::path out = args[0];
    std::error_code ec;
    fs::create_directories(out, ec);
    const std::vector<std::pair<std::string, std::vector<Group>>> arts = {
        {"Obstacle_Course", Pieces()},       {"Monkey", MonkeyArt()},         {"OC_Selector_Bkgd", SelectorArt()},
        {"OC_BridgeButton", ButtonArt(0)},   {"OC_Poles_Button", ButtonArt(1)}, {"OC_Table_Button", ButtonArt(2)},
        {"OC_Hoop_Button", ButtonArt(3)},    {"CourseSpot", SpotArt()},
    };
    for (const auto& [name, groups] : arts)
        if (!artpng::WriteArt(out, name, groups, "course-art")) return 1;
    return 0;
}

// ---- the hoop toy: a gold hoop standing on a foot, drawn around its bottom centre and held by its middle

int RunHoop(const std::vector<std::string>& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: kovi5-content hoop-art OUTDIR\n");
        return 1;
    }
    const fs::path out = args[0];
    std::error_code ec;
    fs::create_directories(out, ec);
    const auto hoop = [](const char* group, double scale, std::vector<double> tilts) {
        Group g{group, {}};
        const int w = int(90 * scale), h = int(120 * scale);
        for (double tilt : tilts) {
            Frame f(-(w + 4) / 2, -(h + 4), w + 4, h + 4);
            const double rx = 38 * scale, ry = 46 * scale, cy = -h + ry + 4;
            f.Box(int(-20 * scale), -int(8 * scale) - 1, int(20 * scale), -1, kDarkWood);
            f.Line(0, -8 * scale, 0, cy + ry, 3 * scale, kDarkWood);
            f.Ring(tilt, cy, rx, ry, std::max(3.0, 8 * scale), kGold);
            g.frames.push_back(std::move(f));
        }
        return g;
    };
    const std::vector<Group> main = {hoop("RestingA", 1.0, {0}), hoop("GrabbedA", 1.0, {3}),
                                     hoop("DroppedA", 1.0, {-3, 2, 0})};
    const std::vector<Group> away = {hoop("AwayA", 0.6, {0})};
    if (!artpng::WriteArt(out, "Gold_Hoop", artpng::HeldAt(main), "hoop-art") ||
        !artpng::WriteArt(out, "Gold_Hoop_Away", away, "hoop-art"))
        return 1;
    return 0;
}

const ContentCommand kCourseArt("course-art", "OUTDIR  draw the obstacle course's art as PNGs with spr manifests",
                                RunCourse);
const ContentCommand kHoopArt("hoop-art", "OUTDIR  draw the course's hoop toy (Gold_Hoop.txt, Gold_Hoop_Away.txt)",
                              RunHoop);

} // namespace
