// kovi5-content game-art OUTDIR: draws the mini-games' art as PNG frames with a manifest for the spr command for
// each art file of "\Art\Sprites\MiniGames\", every frame at its place on the 1024 x 768 stage and every frame of
// a group the same size, so that a group plays where it stands: the prize puff ("ScarbSmoke"), the memory game's
// notes ("MrBonez_Notes"), the tic-tac-toe gopher, board, marks, mounds and fading marks, the knight's arm, head,
// whole figure, scoreboard, buttons and round markers, the start spots of our two game scenes ("GameSpots"), and
// the memory game's lit tiles, skeleton host and tile scene's start spot ("MrBonez_Tiles", "MrBonez", "BoneSpot").
// Colours are plain ones the spr command maps to the game palette.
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
using artpng::Rgb;
using artpng::Shade;
using artpng::WritePng;

constexpr double kPi = 3.14159265358979;

// A picture being drawn at its place on the stage.
struct Frame {
    // The picture's own pixels. Its (0, 0) lies at (left, top) on the stage, so drawing goes
    // through Put, which does the shift; a direct canvas.Put with stage coordinates would land in
    // the wrong place.
    Canvas canvas;
    int left, top;
    Frame(int l, int t, int w, int h) : canvas(w, h), left(l), top(t) {}
    // Stage coordinates.
    void Put(int x, int y, Rgb c) { canvas.Put(x - left, y - top, c); }
    // Tests the middle of each pixel (hence the 0.5) against the ellipse. u and v run from -1 to 1
    // across it, so `light` brightens the upper left and darkens the lower right: with 0.25, the
    // point u = v = -0.5 gets 1 + 0.25 * 0.6 = 1.15. The outer ring, where d is above 0.8, is
    // darkened by a further 0.3 as an outline, and that stays even when `light` is 0.
    void Ellipse(double cx, double cy, double rx, double ry, Rgb c, double light = 0.25)
    {
        // int() cuts towards zero, so the bounds are widened by one each way. That keeps the left
        // and top edges covered at negative coordinates too, which the prize toys use: -18.5
        // becomes -18, then -19.
        for (int y = int(cy - ry) - 1; y <= int(cy + ry) + 1; ++y)
            for (int x = int(cx - rx) - 1; x <= int(cx + rx) + 1; ++x) {
                const double u = (x + 0.5 - cx) / rx, v = (y + 0.5 - cy) / ry, d = u * u + v * v;
                if (d <= 1) Put(x, y, Shade(c, 1.0 + light * (-0.5 * u - 0.7 * v) - (d > 0.8 ? 0.3 : 0)));
            }
    }
    // The right and bottom edges are exclusive: a box from 110 to 116 is six pixels wide, 110 to
    // 115. The top row and left column are lit and the bottom row and right column shaded; where
    // they meet, the light edge wins because it is tested first.
    void Box(int l, int t, int r, int b, Rgb c)
    {
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x) Put(x, y, Shade(c, (y == t || x == l) ? 1.2 : (y == b - 1 || x == r - 1) ? 0.6 : 1));
    }
    // Stamps round dots along the way, half a pixel apart, so that a slanted line has no gaps.
    // `width` is the diameter of the dot: 12 gives a radius of 6. The colour is flat, without the
    // shading of Ellipse and Box.
    void Line(double x0, double y0, double x1, double y1, double width, Rgb c)
    {
        // At least 1, so that a line whose ends coincide still divides by something and draws a
        // single dot.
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

// RunPrizes writes through this as well, so both commands pass on the same "game-art" label.
bool WriteArt(const fs::path& out, const std::string& art, const std::vector<Group>& groups)
{
    return artpng::WriteArt(out, art, groups, "game-art");
}

// `count` frames of one place, the i-th drawn by draw(frame, t) with t from 0 to 1.
Group Anim(const std::string& name, int count, int l, int t, int w, int h,
           const std::function<void(Frame&, double)>& draw)
{
    Group g{name, {}};
    // Every frame gets the same rectangle, which keeps a group in place as it plays. `draw` is
    // called here and not kept afterwards, so callers may hand in lambdas that refer to their own
    // locals.
    for (int i = 0; i < count; ++i) {
        Frame f(l, t, w, h);
        // A single picture gets t = 1, which avoids dividing by zero. Otherwise the first frame is
        // exactly 0 and the last exactly 1: with 12 frames the step is 1/11.
        draw(f, count == 1 ? 1.0 : double(i) / (count - 1));
        g.frames.push_back(std::move(f));
    }
    return g;
}

const Rgb kEarth{120, 80, 45}, kDarkEarth{80, 52, 30}, kGopherFur{176, 122, 70}, kBelly{222, 190, 140},
    kSteel{170, 178, 190}, kPlume{200, 40, 50}, kBlue{50, 90, 220}, kRed{210, 40, 40}, kGold{230, 190, 60},
    kSmoke{215, 215, 220}, kWhite{250, 250, 245}, kBlack{25, 25, 30}, kPaw{110, 60, 150};

// ---- the prize puff and the notes

std::vector<Group> Puff()
{
    // Seven puffs turn on a ring round (500, 550), the middle of the frame. The ring widens
    // quickly at first and then slows, as the sine levels off towards t = 1.
    return {Anim("smokeanim", 14, 430, 480, 140, 140, [](Frame& f, double t) {
        // `grow` goes from 0.3 to 1. `fade` holds at 1 until t = 0.6 and then drops to 0.2 at the
        // end, so the puffs shrink to about 7 pixels (26 * 0.2 + 2) but never vanish.
        const double grow = 0.3 + 0.7 * std::sin(t * kPi / 2), fade = t < 0.6 ? 1.0 : 1.0 - (t - 0.6) * 2;
        for (int k = 0; k < 7; ++k) {
            const double a = k * 2 * kPi / 7 + t * 1.5;
            const double r = 34 * grow;
            f.Ellipse(500 + std::cos(a) * r, 550 + std::sin(a) * r * 0.8, 26 * grow * fade + 2, 22 * grow * fade + 2,
                      Shade(kSmoke, 0.8 + 0.2 * fade));
        }
        // The white core goes when `fade` reaches 0.3, at t = 0.95. Of the 14 frames only the last
        // lies beyond that: the one before it is at 12/13, where `fade` is still 0.35.
        if (fade > 0.3) f.Ellipse(500, 550, 30 * grow, 26 * grow, kWhite);
    })};
}

std::vector<Group> Notes()
{
    // x and y are the top left corner of each note's 50 x 60 frame, not the note's middle; the
    // drawing below adds its own offsets to them.
    const struct {
        const char* word;
        int x, y;
        Rgb colour;
    } notes[] = {{"Blue", 400, 425, kBlue},        {"Green", 615, 425, {40, 170, 70}},
                 {"Orange", 675, 700, {240, 140, 30}}, {"Yel", 900, 525, {240, 220, 40}},
                 {"Red", 350, 700, kRed},          {"Vio", 115, 525, {150, 60, 200}}};
    std::vector<Group> groups;
    for (const auto& n : notes)
        groups.push_back(Anim(std::string("MusNote") + n.word + "Anim", 6, n.x, n.y, 50, 60, [&](Frame& f, double t) {
            // Half a sine wave, so the note starts and ends at its resting height and the group
            // can repeat without a jump. The six frames lift it by about 0, 4.7, 7.6, 7.6, 4.7 and
            // 0 pixels.
            const double lift = 8 * std::sin(t * kPi);
            f.Ellipse(n.x + 16, n.y + 46 - lift, 13, 10, n.colour);
            f.Line(n.x + 28, n.y + 44 - lift, n.x + 28, n.y + 6 - lift, 3, n.colour);
            f.Line(n.x + 28, n.y + 6 - lift, n.x + 42, n.y + 16 - lift, 3, n.colour);
        }));
    return groups;
}

// ---- tic-tac-toe

struct Cell {
    // Edges of the cell in stage pixels. The marks and mounds have fixed sizes and use only the
    // cell's middle.
    int l, t, r, b;
    // Whole pixels, rounded down: the top left cell, 329 to 470, has its middle at 399.
    int cx() const { return (l + r) / 2; }
    int cy() const { return (t + b) / 2; }
};
// Row by row from the top left, the same order as kCellNames, since one index is used for both.
// The rows grow taller towards the viewer: 65, 80 and 135 pixels.
constexpr Cell kCells[9] = {{329, 375, 470, 440}, {505, 375, 622, 440}, {655, 375, 778, 440},
                            {329, 465, 465, 545}, {505, 465, 630, 545}, {660, 465, 810, 545},
                            {330, 575, 465, 710}, {505, 575, 645, 710}, {680, 575, 820, 710}};
// These become parts of group names and of the PD_Mound_ file names, so an entry moved here
// without its cell would put a picture under the wrong name.
constexpr const char* kCellNames[9] = {"TL", "TM", "TR", "ML", "MM", "MR", "BL", "BM", "BR"};

// The board's four furrows of dug earth, drawn to `part` of their length.
void Furrows(Frame& f, double part)
{
    // Each line runs from its top or left end, so a smaller `part` shortens it from the far end.
    // The ends lie 8 pixels inside the frame that Board uses, which leaves room for the 6 pixels
    // of half width.
    const double lines[4][4] = {{487, 365, 487, 720}, {650, 365, 650, 720}, {320, 455, 830, 455}, {320, 560, 830, 560}};
    for (const auto& l : lines) {
        const double x1 = l[0] + (l[2] - l[0]) * part, y1 = l[1] + (l[3] - l[1]) * part;
        // The wide dark line goes first and the narrow light one over it, leaving a dark bank 3
        // pixels wide on each side.
        f.Line(l[0], l[1], x1, y1, 12, kDarkEarth);
        f.Line(l[0], l[1], x1, y1, 6, kEarth);
    }
}

std::vector<Group> Board()
{
    // Erasing is the drawing run backwards. The floor of 0.02 leaves short stubs in the emptiest
    // frame, about 7 pixels of the upright furrows and 10 of the level ones.
    return {Anim("DrawGridanim", 12, 312, 357, 526, 371, [](Frame& f, double t) { Furrows(f, std::max(0.02, t)); }),
            Anim("EraseGridanim", 12, 312, 357, 526, 371, [](Frame& f, double t) { Furrows(f, std::max(0.02, 1 - t)); })};
}

// The pet's paw print (x) or a ring (o) in a cell.
void Paw(Frame& f, const Cell& c, double scale, Rgb colour)
{
    // The pad sits a little below the cell's middle to make room for the toes. All offsets and
    // radii follow `scale`, so the paw shrinks towards its middle in Fades and fits the small sign
    // in SpotArt.
    f.Ellipse(c.cx(), c.cy() + 8 * scale, 16 * scale, 13 * scale, colour);
    for (int k = 0; k < 4; ++k) {
        // With y pointing down, angles between pi and 2 pi lie above the centre. The toes go from
        // 1.15 pi to 1.84 pi, an arc nearly even about straight up.
        const double a = kPi * (1.15 + 0.23 * k);
        f.Ellipse(c.cx() + std::cos(a) * 23 * scale, c.cy() + 6 * scale + std::sin(a) * 22 * scale, 6 * scale, 7 * scale,
                  colour);
    }
}

std::vector<Group> Tiles()
{
    // All the marks are single frames of 64 x 64 round the middle of the cell, first the nine "x"
    // and then the nine "o", each named after its cell.
    std::vector<Group> groups;
    for (int i = 0; i < 9; ++i)
        groups.push_back(Anim(std::string(kCellNames[i]) + "xstill", 1, kCells[i].cx() - 32, kCells[i].cy() - 32, 64, 64,
                              [i](Frame& f, double) { Paw(f, kCells[i], 1.0, kPaw); }));
    for (int i = 0; i < 9; ++i)
        groups.push_back(Anim(std::string(kCellNames[i]) + "ostill", 1, kCells[i].cx() - 32, kCells[i].cy() - 32, 64, 64,
                              [i](Frame& f, double) {
                                  f.Ellipse(kCells[i].cx(), kCells[i].cy(), 24, 24, kEarth);
                                  // Painted over the middle of the brown disc, so the ring's
                                  // centre is solid green and hides the board beneath it.
                                  f.Ellipse(kCells[i].cx(), kCells[i].cy(), 14, 14, Rgb{90, 160, 70}, 0);
                              }));
    return groups;
}

void Mound(Frame& f, const Cell& c, double height)
{
    // Even at height 0 the mound keeps 3 pixels, so it begins as a low patch of earth. At height 1
    // it is 26 high and its half width has gone from 22 to 40, which with the 4 pixels of dark
    // base still fits the 90-pixel frame.
    const double h = std::max(3.0, 26 * height), w = 22 + 18 * height;
    f.Ellipse(c.cx(), c.cy() + 14, w + 4, 8, kDarkEarth, 0);
    // The centre rises by half the height while the radius grows by the same amount, so the foot
    // stays at cy + 18 and only the top moves: from cy + 7 at height 0 to cy - 16 at height 1.
    f.Ellipse(c.cx(), c.cy() + 14 - h / 2, w, h / 2 + 4, kEarth);
    // Clods show only once the mound is more than half grown; every second one sits 5 pixels
    // lower.
    if (height > 0.5)
        for (int k = 0; k < 5; ++k) f.Ellipse(c.cx() - 20 + k * 10, c.cy() + 2 - h / 3 + (k % 2) * 5, 3, 3, kDarkEarth, 0);
}

std::vector<Group> MoundArt(int i)
{
    // The last frame is the full mound. Fades starts its "o" groups from the same shape in the
    // same 90 x 56 rectangle, so changing the frame in one place only would make the picture jump.
    return {Anim(std::string("MoundGrow") + kCellNames[i] + "anim", 10, kCells[i].cx() - 45, kCells[i].cy() - 30, 90, 56,
                 [i](Frame& f, double t) { Mound(f, kCells[i], t); })};
}

std::vector<Group> Fades()
{
    std::vector<Group> groups;
    for (int i = 0; i < 9; ++i)
        groups.push_back(Anim(std::string(kCellNames[i]) + "oAwayA", 8, kCells[i].cx() - 45, kCells[i].cy() - 30, 90, 56,
                              [i](Frame& f, double t) { Mound(f, kCells[i], 1 - t); }));
    for (int i = 0; i < 9; ++i) {
        // The top middle and top right names are the art's own.
        const std::string name = i == 1 ? "TMxA" : i == 2 ? "TRxA" : std::string(kCellNames[i]) + "xAwayA";
        // The paw shrinks to 0.15 of its size and is shaded up to 1.6 times as bright. At t = 0 it
        // equals the still mark of Tiles in the same rectangle, so the change from one to the
        // other can't be seen.
        groups.push_back(Anim(name, 8, kCells[i].cx() - 32, kCells[i].cy() - 32, 64, 64, [i](Frame& f, double t) {
            Paw(f, kCells[i], 1.0 - 0.85 * t, Shade(kPaw, 1 + 0.6 * t));
        }));
    }
    return groups;
}

// The gopher beside the board, risen `rise` (0 in its hole, 1 up) and leaning `lean` pixels.
void Gopher(Frame& f, double rise, double lean, bool sad, bool cheer)
{
    // The hole's middle. The hole and its front lip stay here while `lean` moves only the animal.
    const int hx = 905, hy = 690;
    f.Ellipse(hx, hy, 60, 16, kBlack, 0);
    // Below this only the empty hole is drawn, which is the first frame of the arrival and the
    // last of the departure.
    if (rise > 0.05) {
        // The top of the head climbs 150 pixels, from the hole at 690 to 540.
        const double top = hy - 150 * rise;
        const double cx = hx + lean;
        // The body spans from below the head to the hole and grows with the rise: fully up, its
        // centre is at 650 and its half height 60. The floor of 50 keeps the half height positive
        // near the hole, where the difference turns negative.
        f.Ellipse(cx, (top + 70 + hy) / 2, 38, std::max(50.0, (hy - top - 70) / 2 + 20), kGopherFur);
        f.Ellipse(cx, top + 88, 22, 32, kBelly, 0.1);
        f.Ellipse(cx, top + 30, 32, 28, kGopherFur);
        f.Ellipse(cx - 22, top + 8, 8, 8, kBelly, 0);
        f.Ellipse(cx + 22, top + 8, 8, 8, kBelly, 0);
        // Sad eyes sit 4 pixels lower and are squashed from a half height of 5 to 2, which makes
        // them look half closed.
        f.Ellipse(cx - 11, top + 24 + (sad ? 4 : 0), 5, sad ? 2 : 5, kBlack, 0);
        f.Ellipse(cx + 11, top + 24 + (sad ? 4 : 0), 5, sad ? 2 : 5, kBlack, 0);
        f.Ellipse(cx, top + 38, 6, 4, Rgb{60, 30, 25}, 0);
        f.Box(int(cx) - 5, int(top) + 44, int(cx) + 5, int(top) + 52, kWhite);
        if (cheer) {
            f.Line(cx - 34, top + 60, cx - 56, top + 20, 8, kGopherFur);
            f.Line(cx + 34, top + 60, cx + 56, top + 20, 8, kGopherFur);
        }
        // Drawn last, so that the earth in front covers the body and the gopher seems to stand in
        // the hole, not on it.
        f.Ellipse(hx, hy - 2, 62, 10, kDarkEarth, 0);
    }
}

std::vector<Group> GopherArt()
{
    // One rectangle for all five groups, with the hole at its middle across. The last arrival
    // frame, the still and the first departure frame are the same picture, so they follow on from
    // one another.
    const int l = 835, t = 520, w = 140, h = 190;
    return {Anim("PDArrivestill", 1, l, t, w, h, [](Frame& f, double) { Gopher(f, 1, 0, false, false); }),
            Anim("PDArriveanim", 10, l, t, w, h, [](Frame& f, double s) { Gopher(f, s, 0, false, false); }),
            Anim("PDLeaveanim", 10, l, t, w, h, [](Frame& f, double s) { Gopher(f, 1 - s, 0, false, false); }),
            Anim("PDLooseanim", 24, l, t, w, h,
                 [](Frame& f, double s) { Gopher(f, 1 - 0.4 * s, 8 * std::sin(s * 6 * kPi), true, false); }),
            Anim("PDWinDanceanim", 24, l, t, w, h, [](Frame& f, double s) {
                // Four hops of 0.15 of the rise and two full sways to each side. Both begin and
                // end at zero, so the dance can repeat smoothly.
                Gopher(f, 0.85 + 0.15 * std::fabs(std::sin(s * 4 * kPi)), 10 * std::sin(s * 4 * kPi), false, true);
            })};
}

// ---- rock-paper-scissors

// The hand at (x, y): 1 a fist (rock), 2 flat (paper), 3 two fingers (scissors), 0 a loose fist.
void Hand(Frame& f, double x, double y, int shape)
{
    const Rgb glove = kSteel;
    // The flat hand has its own shape and returns early; the other throws are drawn on the round
    // fist below. A shape other than 1, 2 or 3 leaves the bare fist.
    if (shape == 2) {
        f.Box(int(x) - 26, int(y) - 20, int(x) + 26, int(y) + 20, kWhite);
        f.Line(x - 18, y - 8, x + 18, y - 8, 2, Rgb{160, 160, 170});
        f.Line(x - 18, y + 4, x + 18, y + 4, 2, Rgb{160, 160, 170});
        f.Ellipse(x, y + 26, 18, 12, glove);
        return;
    }
    f.Ellipse(x, y, 22, 20, glove);
    if (shape == 1) f.Ellipse(x, y, 14, 12, Rgb{120, 110, 100});
    if (shape == 3) {
        // The fingertips reach 56 pixels above the hand's middle, far more than the other shapes;
        // ButtonArt allows for this.
        f.Line(x - 6, y - 14, x - 24, y - 56, 7, glove);
        f.Line(x + 6, y - 14, x + 24, y - 56, 7, glove);
    }
}

// The knight's arm, from the shoulder at (700, 420) to a hand raised `raise` (0 down, 1 up).
void Arm(Frame& f, double raise, int shape)
{
    // Upper arm and forearm as two joined lines. The elbow lies on a circle of 70 pixels round a
    // point 40 below the shoulder, and the hand is 60 pixels to the left of the elbow.
    const double sx = 700, sy = 420, a = kPi * (0.7 + 0.45 * raise);
    const double ex = sx + std::cos(a) * 70, ey = sy - std::sin(a) * 70 + 40;
    const double hx = ex - 60, hy = ey - 50 * raise;
    f.Line(sx, sy, ex, ey, 16, kSteel);
    f.Line(ex, ey, hx, hy, 14, kSteel);
    f.Ellipse(sx, sy, 16, 16, Shade(kSteel, 0.9));
    // Drawn after the arm, so that the hand covers the end of the forearm.
    Hand(f, hx, hy, shape);
}

std::vector<Group> ArmArt()
{
    const int l = 520, t = 250, w = 220, h = 260;
    // The intro starts at the rest pose and ends at 0.6, where the loop begins and ends, so the
    // three can be joined. The throws go from 0.9 to 0.2 and change shape after s = 0.5: of their
    // eight frames, the first four show the loose fist and the last four the throw.
    return {Anim("handLoopanim", 8, l, t, w, h, [](Frame& f, double s) { Arm(f, 0.6 + 0.35 * std::sin(s * 2 * kPi), 0); }),
            Anim("introanim", 10, l, t, w, h, [](Frame& f, double s) { Arm(f, 0.6 * s, 0); }),
            Anim("paperanim", 8, l, t, w, h, [](Frame& f, double s) { Arm(f, 0.9 - 0.7 * s, s > 0.5 ? 2 : 0); }),
            Anim("rockanim", 8, l, t, w, h, [](Frame& f, double s) { Arm(f, 0.9 - 0.7 * s, s > 0.5 ? 1 : 0); }),
            Anim("reststill", 1, l, t, w, h, [](Frame& f, double) { Arm(f, 0, 0); }),
            Anim("sissorsanim", 8, l, t, w, h, [](Frame& f, double s) { Arm(f, 0.9 - 0.7 * s, s > 0.5 ? 3 : 0); })};
}

// The knight's body and helmet, awake `awake` (0 visor down and nodding, 1 up), turned `turn` (-1 to 1).
void Knight(Frame& f, double awake, double turn, double slump)
{
    // `slump` lowers the body and helmet by up to 60 pixels while the legs stay put, so the knight
    // sinks down over them.
    const double cx = 760, top = 300 + 60 * slump;
    // Legs and body.
    f.Box(int(cx) - 40, 560, int(cx) - 10, 660, Shade(kSteel, 0.85));
    f.Box(int(cx) + 10, 560, int(cx) + 40, 660, Shade(kSteel, 0.85));
    f.Ellipse(cx, top + 190, 70, 90, kSteel);
    f.Ellipse(cx, top + 190, 30, 50, kPlume, 0.1);
    // Helmet.
    const double hx = cx + 20 * turn, hy = top + 60 + 14 * (1 - awake);
    f.Ellipse(hx, hy, 46, 54, kSteel);
    // The black slit is 10 pixels high when awake and 20 when asleep; it grows downwards only.
    f.Box(int(hx) - 36, int(hy) - 6, int(hx) + 36, int(hy) + 4 + int(10 * (1 - awake)), kBlack);
    // Eyes appear in the upper half of waking. They move 8 pixels with the turn on top of the
    // helmet's own 20, so the gaze runs ahead of the head.
    if (awake > 0.5) {
        f.Ellipse(hx - 14 + 8 * turn, hy - 1, 5, 4, kWhite, 0);
        f.Ellipse(hx + 14 + 8 * turn, hy - 1, 5, 4, kWhite, 0);
    }
    // The plume's tip moves against the turn and trails behind the helmet: straight ahead it is 20
    // pixels to the left, and with turn -1 it is 10 to the right.
    f.Line(hx, hy - 54, hx - 30 * turn - 20, hy - 96, 10, kPlume);
}

std::vector<Group> HeadArt()
{
    const int l = 640, t = 200, w = 260, h = 480;
    // The stills are the end poses of the moves: waking goes from the asleep still to the awake
    // one, falling asleep goes back, and the turn runs out to -1, holds there and returns.
    // Changing a pose in one group means changing it in its neighbours.
    return {Anim("AsleepHoldstill", 1, l, t, w, h, [](Frame& f, double) { Knight(f, 0, 0, 0); }),
            Anim("awakeHoldstill", 1, l, t, w, h, [](Frame& f, double) { Knight(f, 1, 0, 0); }),
            Anim("fallAsleepanim", 10, l, t, w, h, [](Frame& f, double s) { Knight(f, 1 - s, 0, 0); }),
            Anim("turnHoldstill", 1, l, t, w, h, [](Frame& f, double) { Knight(f, 1, -1, 0); }),
            Anim("turnIntroanim", 6, l, t, w, h, [](Frame& f, double s) { Knight(f, 1, -s, 0); }),
            Anim("turnOutroanim", 6, l, t, w, h, [](Frame& f, double s) { Knight(f, 1, s - 1, 0); }),
            Anim("wakeUpanim", 12, l, t, w, h, [](Frame& f, double s) { Knight(f, s, 0, 0); })};
}

std::vector<Group> WholeArt()
{
    // Wider than the frame in HeadArt, since these groups show the body and the arm together. The
    // arm is drawn second and lies over the body.
    const int l = 500, t = 180, w = 420, h = 500;
    return {Anim("loosesanim", 24, l, t, w, h,
                 [](Frame& f, double s) {
                     // The knight nods off, sways and sinks all at once; by the last frame he is
                     // 54 pixels lower with his eyes gone.
                     Knight(f, 1 - s, 0.3 * std::sin(s * 5 * kPi), 0.9 * s);
                     Arm(f, 0.1 * (1 - s), 0);
                 }),
            Anim("winsanim", 24, l, t, w, h, [](Frame& f, double s) {
                Knight(f, 1, 0.4 * std::sin(s * 4 * kPi), 0);
                Arm(f, 0.95, 1);
                // The other arm, which Arm doesn't draw: a single line whose raised end pumps up
                // by 20 pixels four times.
                f.Line(840, 420, 880, 300 - 20 * std::fabs(std::sin(s * 4 * kPi)), 14, kSteel);
            })};
}

// The scoreboard: a banner on two poles with three round slots.
constexpr int kSlotX[3] = {170, 250, 330};
// Middle height of the slots, halfway down the banner (140 to 240). ScoreboardArt and MarkerArt
// share these places, so a marker lands in its slot.
constexpr int kSlotY = 190;

std::vector<Group> ScoreboardArt()
{
    return {Anim("backgroundstill", 1, 100, 110, 310, 180, [](Frame& f, double) {
        f.Box(110, 120, 116, 280, kDarkEarth);
        f.Box(394, 120, 400, 280, kDarkEarth);
        f.Box(116, 140, 394, 240, Rgb{235, 225, 195});
        f.Box(116, 140, 394, 152, kGold);
        // The slot's radius is 26 and a marker's is 22, so a 4-pixel ring of the slot remains
        // visible round a marker.
        for (int x : kSlotX) f.Ellipse(x, kSlotY, 26, 26, Rgb{180, 170, 150}, 0);
    })};
}

std::vector<Group> MarkerArt(const char* stem, Rgb colour)
{
    std::vector<Group> groups;
    // Group names count from 1, from left to right: "Blue1still" is the leftmost slot.
    for (int i = 0; i < 3; ++i)
        groups.push_back(Anim(std::string(stem) + std::to_string(i + 1) + "still", 1, kSlotX[i] - 24, kSlotY - 24, 48, 48,
                              [i, colour](Frame& f, double) { f.Ellipse(kSlotX[i], kSlotY, 22, 22, colour); }));
    return groups;
}

// The choice buttons below the scoreboard: a stone plate with the throw drawn on it.
std::vector<Group> ButtonArt(const char* group, int x, int shape)
{
    // The plate is 110 wide and the three callers place theirs 115 apart, which leaves gaps of 5
    // pixels.
    return {Anim(group, 1, x, 560, 110, 100, [x, shape](Frame& f, double) {
        f.Box(x, 560, x + 110, 660, Rgb{150, 140, 125});
        f.Box(x + 6, 566, x + 104, 654, Rgb{200, 190, 170});
        // The scissors sit 10 pixels lower than the others: their fingers go up 56, and from 610
        // they would end at 554, above the plate's top edge at 560.
        Hand(f, x + 55, 620 - (shape == 3 ? 0 : 10), shape);
    })};
}

// ---- the start spots of our game scenes

std::vector<Group> SpotArt()
{
    // Draws a signpost with its board's corner at (l, t). The post goes first so that the board
    // covers its top 10 pixels; the pictures come last.
    const auto sign = [](Frame& f, int l, int t, Rgb board, bool knight) {
        f.Box(l + 52, t + 60, l + 62, t + 150, kDarkEarth);
        f.Box(l, t, l + 114, t + 70, board);
        if (knight) {
            Hand(f, l + 30, t + 40, 1);
            Hand(f, l + 84, t + 46, 2);
        } else {
            // A made-up cell over the left half of the board puts the paw's middle at (l + 30, t +
            // 35).
            Paw(f, Cell{l, t, l + 60, t + 70}, 0.6, kPaw);
            f.Ellipse(l + 86, t + 40, 16, 16, kEarth);
        }
    };
    // Right of the boards, clear of the carrying case's place at the lower left.
    return {Anim("GopherSpotA", 1, 860, 430, 114, 150, [&](Frame& f, double) { sign(f, 860, 430, Rgb{230, 200, 120}, false); }),
            Anim("KnightSpotA", 1, 860, 430, 114, 150, [&](Frame& f, double) { sign(f, 860, 430, Rgb{190, 200, 230}, true); })};
}


// ---- the memory game: its six floor tiles lit, the skeleton host, and the start spot of our tile scene

struct BoneTile {
    const char* group;
    // The right and bottom edges are exclusive, so the frame's size is simply r - l by b - t.
    int l, t, r, b;
    Rgb colour;
};
// BoneSpotArt picks colours from this table by index, so a new order here changes its sign as
// well.
constexpr BoneTile kBoneTiles[6] = {
    {"BlueTilestill", 356, 400, 454, 442, {70, 120, 255}},   {"OrangeTilestill", 590, 645, 766, 745, {255, 150, 40}},
    {"RedTilestill", 275, 645, 424, 745, {240, 50, 50}},     {"PurpleTilestill", 60, 500, 172, 560, {170, 80, 230}},
    {"GreenTilestill", 563, 400, 680, 442, {60, 210, 90}},   {"YellowTilestill", 836, 500, 980, 560, {255, 235, 60}},
};

std::vector<Group> BoneTileArt()
{
    std::vector<Group> groups;
    for (const BoneTile& k : kBoneTiles)
        groups.push_back(Anim(k.group, 1, k.l, k.t, k.r - k.l, k.b - k.t, [&k](Frame& f, double) {
            const double cx = (k.l + k.r) / 2.0, cy = (k.t + k.b) / 2.0;
            for (int y = k.t; y < k.b; ++y)
                for (int x = k.l; x < k.r; ++x) {
                    // u and v run from -1 to 1 across the tile whatever its size, so large and
                    // small tiles get the same glow.
                    const double u = (x + 0.5 - cx) / ((k.r - k.l) / 2.0), v = (y + 0.5 - cy) / ((k.b - k.t) / 2.0);
                    const bool edge = x < k.l + 3 || y < k.t + 3 || x >= k.r - 3 || y >= k.b - 3;
                    // Brightness falls from 1.25 in the middle towards 0.9 at the edges, with a
                    // dark rim 3 pixels wide. Taking the larger of the two squares makes the glow
                    // follow the rectangle instead of an oval.
                    f.Put(x, y, edge ? Shade(k.colour, 0.6) : Shade(k.colour, 1.25 - 0.35 * std::max(u * u, v * v)));
                }
            f.Ellipse(cx, cy, (k.r - k.l) * 0.18, (k.b - k.t) * 0.2, kWhite, 0);
        }));
    return groups;
}

// The skeleton at the back of the tiles, risen `rise` (0 slumped asleep, 1 standing), eyes open `eyes` (0 to 1),
// mouth from -1 (frown) to 1 (smile).
void Skeleton(Frame& f, double rise, double eyes, double mouth, double wave)
{
    const Rgb bone{235, 230, 210}, dark{60, 55, 50};
    // The feet stay at 410 while `top` moves from 290 slumped to 200 standing. Body and arms hang
    // from `top` at fixed offsets, so the legs take up the whole difference.
    const double cx = 505, feet = 410, top = feet - 120 - 90 * rise;
    // Legs, spine, ribs and arms.
    f.Line(cx - 14, feet, cx - 10, top + 130, 4, bone);
    f.Line(cx + 14, feet, cx + 10, top + 130, 4, bone);
    f.Ellipse(cx, top + 130, 22, 9, bone);
    f.Line(cx, top + 130, cx, top + 56, 4, bone);
    for (int k = 0; k < 4; ++k) {
        // The ribs narrow downwards: half widths of 24, 21, 18 and 15 pixels.
        const double y = top + 66 + k * 14, w = 24 - k * 3;
        f.Line(cx - w, y + 4, cx + w, y + 4, 3, bone);
    }
    // The elbows rise by `lift` and the hands by twice that. With wave 1 a hand goes from 32
    // pixels below its elbow to 8 above it.
    const double lift = 40 * wave;
    f.Line(cx - 26, top + 64, cx - 46, top + 100 - lift, 4, bone);
    f.Line(cx - 46, top + 100 - lift, cx - 50, top + 132 - 2 * lift, 3, bone);
    f.Line(cx + 26, top + 64, cx + 46, top + 100 - lift, 4, bone);
    f.Line(cx + 46, top + 100 - lift, cx + 50, top + 132 - 2 * lift, 3, bone);
    // Skull.
    const double hy = top + 28 + 10 * (1 - rise);
    f.Ellipse(cx, hy, 28, 30, bone);
    f.Ellipse(cx, hy + 24, 18, 10, bone);
    // Half height of the eye sockets, from a slit of 2 to 8 fully open. The gold pupils wait until
    // the eyes are more than half open, or they would fill the slit.
    const double open = 2 + 6 * eyes;
    f.Ellipse(cx - 11, hy - 2, 7, open, dark, 0);
    f.Ellipse(cx + 11, hy - 2, 7, open, dark, 0);
    if (eyes > 0.5) {
        f.Ellipse(cx - 11, hy - 2, 2, 2, kGold, 0);
        f.Ellipse(cx + 11, hy - 2, 2, 2, kGold, 0);
    }
    f.Ellipse(cx, hy + 10, 3, 4, dark, 0);
    for (int k = -3; k <= 3; ++k) {
        const double x = cx + k * 4, y = hy + 22 - mouth * (9 - k * k) * 0.7;
        f.Line(x - 2, y, x + 2, y, 2, dark);
    }
}

std::vector<Group> BoneHostArt()
{
    const int l = 430, t = 170, w = 150, h = 250;
    // Waking runs rise and eyes together from 0 to 1, and falling asleep is the same backwards in
    // 12 frames instead of 14. The waving group lifts the arms three times and starts and ends
    // with them down.
    return {Anim("MrBonesWakeUpanim", 14, l, t, w, h, [](Frame& f, double s) { Skeleton(f, s, s, 0, 0); }),
            Anim("MrBonesSmileanim", 16, l, t, w, h,
                 [](Frame& f, double s) { Skeleton(f, 1, 1, 1, std::fabs(std::sin(s * 3 * kPi))); }),
            Anim("MrBonesFrownanim", 16, l, t, w, h, [](Frame& f, double s) { Skeleton(f, 1 - 0.2 * s, 1, -1, 0); }),
            Anim("MrBonesFallAsleepanim", 12, l, t, w, h, [](Frame& f, double s) { Skeleton(f, 1 - s, 1 - s, 0, 0); })};
}

std::vector<Group> BoneSpotArt()
{
    return {Anim("BoneSpotA", 1, 870, 240, 114, 150, [](Frame& f, double) {
        f.Box(922, 300, 932, 390, kDarkEarth);
        f.Box(870, 240, 984, 310, Rgb{225, 220, 200});
        // Every second entry of the tile table: blue, red and green, as squares of 26 pixels, 34
        // apart.
        for (int k = 0; k < 3; ++k) f.Box(880 + k * 34, 256, 906 + k * 34, 282, kBoneTiles[k * 2].colour);
        f.Line(884, 296, 970, 296, 3, Rgb{120, 110, 95});
    })};
}


// ---- the prize toys: each drawn standing on its bottom centre, as the toy art of a plain toy

// The toy in a box of w x h whose bottom centre is (0, 0) of the frame's own place.
void PrizeToy(Frame& f, const std::string& name, int w, int h, double squash)
{
    // RunPrizes centres its frames on x = 0 with the bottom edge at y = 0, so here cx is 0 and
    // `bottom` is -1, the last row of the canvas.
    const double cx = f.left + f.canvas.width / 2.0, bottom = f.top + f.canvas.height - 1;
    // Squashing changes the height but keeps the foot on the ground, because the centre is worked
    // out from the bottom.
    const double hh = h * squash, cy = bottom - hh / 2;
    if (name == "Soccer Ball") {
        f.Ellipse(cx, cy, w / 2.0, hh / 2, kWhite, 0.3);
        for (int k = 0; k < 5; ++k) {
            // Five patches 72 degrees apart, the first straight up, round a larger one in the
            // middle.
            const double a = k * 2 * kPi / 5 - kPi / 2;
            f.Ellipse(cx + std::cos(a) * w * 0.3, cy + std::sin(a) * hh * 0.3, w * 0.09, hh * 0.09, kBlack, 0);
        }
        f.Ellipse(cx, cy, w * 0.12, hh * 0.12, kBlack, 0);
    } else if (name == "Red Pillow") {
        f.Ellipse(cx, cy, w / 2.0, hh / 2, kRed, 0.35);
        f.Ellipse(cx, cy, w * 0.08, hh * 0.1, Shade(kRed, 0.6), 0);
    } else if (name == "Stars Mug") {
        const Rgb mug{60, 80, 200};
        // The mug reaches less far to the right (0.3 of the width) than to the left (0.38) to
        // leave room for the handle, which goes out to 0.48.
        f.Box(int(cx - w * 0.38), int(bottom - hh), int(cx + w * 0.3), int(bottom), mug);
        f.Line(cx + w * 0.3, cy - hh * 0.2, cx + w * 0.48, cy, 4, mug);
        f.Line(cx + w * 0.48, cy, cx + w * 0.3, cy + hh * 0.2, 4, mug);
        for (int k = 0; k < 3; ++k) f.Ellipse(cx - w * 0.22 + k * w * 0.16, cy - hh * 0.15 + (k % 2) * hh * 0.25, 3, 3, kGold, 0);
    } else {
        // The tug toy: a rope with a knot at each end.
        const Rgb rope{200, 170, 120};
        f.Line(cx - w * 0.35, cy, cx + w * 0.35, cy, std::max(4.0, hh * 0.3), rope);
        f.Ellipse(cx - w * 0.38, cy, w * 0.13, hh * 0.3, Shade(rope, 0.9));
        f.Ellipse(cx + w * 0.38, cy, w * 0.13, hh * 0.3, Shade(rope, 0.9));
    }
}

int RunPrizes(const std::vector<std::string>& args)
{
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: kovi5-content prize-art NAME OUTDIR\n");
        return 1;
    }
    const std::string name = args[0];
    const fs::path out = args[1];
    // With an error code passed in, the call doesn't throw, and a directory that already exists is
    // no error.
    std::error_code ec;
    fs::create_directories(out, ec);
    // Names must match exactly, spaces and capitals included. These two get a low, wide box; any
    // other name gets 36 x 36, and one that PrizeToy doesn't know is drawn as the rope.
    const bool flat = name == "Tug Toy" || name == "Red Pillow";
    const int w = flat ? 48 : 36, h = flat ? 26 : 36;
    const auto frames = [&](const char* group, std::vector<double> squashes, int side, int tall) {
        Group g{group, {}};
        for (double s : squashes) {
            // Four spare pixels each way leave room for the grabbed toy, which is stretched to
            // 1.05: 36 becomes 37.8.
            Frame frame(-(side + 4) / 2, -(tall + 4), side + 4, tall + 4);
            PrizeToy(frame, name, side, tall, s);
            g.frames.push_back(std::move(frame));
        }
        return g;
    };
    // Only the file name gets underscores; PrizeToy still needs the name with its spaces.
    std::string file = name;
    std::replace(file.begin(), file.end(), ' ', '_');
    // A dropped toy lands flattened to 0.8, springs to its full height and settles at 0.95.
    const std::vector<Group> main = {frames("RestingA", {1.0}, w, h), frames("GrabbedA", {1.05}, w, h),
                                     frames("DroppedA", {0.8, 1.0, 0.95}, w, h)};
    const std::vector<Group> away = {frames("AwayA", {1.0}, w * 2 / 3, h * 2 / 3)};
    // Only the main art is moved for the hand; the away picture, at two thirds of the size, stays
    // on its bottom centre. If the main art fails, the away art isn't tried.
    if (!WriteArt(out, file, artpng::HeldAt(main)) || !WriteArt(out, file + "_Away", away)) return 1;
    return 0;
}

int Run(const std::vector<std::string>& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: kovi5-content game-art OUTDIR\n");
        return 1;
    }
    const fs::path out = args[0];
    std::error_code ec;
    fs::create_directories(out, ec);
    // All the art is drawn in memory before the first file is written. The strings are the names
    // of the art files, the group names inside come from the functions.
    std::vector<std::pair<std::string, std::vector<Group>>> arts = {
        {"ScarbSmoke", Puff()},
        {"MrBonez_Notes", Notes()},
        {"TicTacToeBoard", Board()},
        {"PrarieDogTiles", Tiles()},
        {"PD_FadeAway", Fades()},
        {"MrGopher", GopherArt()},
        {"Knight_Arm", ArmArt()},
        {"Knight_Head", HeadArt()},
        {"Knight", WholeArt()},
        {"MrKnight_Scoreboard", ScoreboardArt()},
        {"MrKnight_Blue", MarkerArt("Blue", kBlue)},
        {"MrKnight_Red", MarkerArt("Red", kRed)},
        {"Rock", ButtonArt("RockBtnstill", 335, 1)},
        {"Paper", ButtonArt("PaperBtnstill", 450, 2)},
        {"Scissor", ButtonArt("ScissorBtnstill", 565, 3)},
        {"GameSpots", SpotArt()},
    };
    // The mounds get one art file per cell, whereas the marks and the fades keep all nine cells in
    // one.
    for (int i = 0; i < 9; ++i) arts.push_back({std::string("PD_Mound_") + kCellNames[i], MoundArt(i)});
    arts.push_back({"MrBonez_Tiles", BoneTileArt()});
    arts.push_back({"MrBonez", BoneHostArt()});
    arts.push_back({"BoneSpot", BoneSpotArt()});
    // Stops at the first failure; art written before it stays in the directory.
    for (const auto& [name, groups] : arts)
        if (!WriteArt(out, name, groups)) return 1;
    return 0;
}

const ContentCommand kGameArt("game-art", "OUTDIR  draw the mini-games' art as PNGs with spr manifests", Run);
const ContentCommand kPrizeArt("prize-art", "NAME OUTDIR  draw a prize toy (NAME.txt, NAME_Away.txt; spaces as _)",
                               RunPrizes);

} // namespace
