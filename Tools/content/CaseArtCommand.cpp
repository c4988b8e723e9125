// kovi5-content case-art OUT.bmp: draws the carrying case's default skin, an 800 x 600 24-bit BMP that holds the
// case's three sizes, its buttons and their second looks at the places the skin cutter takes them from. Black is
// see-through.
#include "ContentCommand.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 800, kHeight = 600;

struct Rgb {
    uint8_t r, g, b;
};

constexpr Rgb kWood{158, 104, 58};
constexpr Rgb kWoodLight{186, 132, 80};
constexpr Rgb kEdge{84, 52, 28};
constexpr Rgb kTag{246, 234, 204};
constexpr Rgb kTagEdge{150, 120, 80};
constexpr Rgb kButton{214, 180, 122};
constexpr Rgb kButtonDark{120, 86, 50};
constexpr Rgb kDrawer{62, 42, 26};
constexpr Rgb kCellLine{96, 66, 40};
constexpr Rgb kGlyph{52, 34, 20};
constexpr Rgb kBrass{214, 178, 64};

struct Picture {
    std::vector<uint8_t> rgb = std::vector<uint8_t>(size_t(kWidth) * kHeight * 3, 0);
    void Put(int x, int y, Rgb c)
    {
        if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
        uint8_t* p = &rgb[(size_t(y) * kWidth + x) * 3];
        p[0] = c.r, p[1] = c.g, p[2] = c.b;
    }
    // Right and bottom exclusive.
    void Fill(int l, int t, int r, int b, Rgb c)
    {
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x) Put(x, y, c);
    }
    void Frame(int l, int t, int r, int b, Rgb c)
    {
        Fill(l, t, r, t + 1, c), Fill(l, b - 1, r, b, c), Fill(l, t, l + 1, b, c), Fill(r - 1, t, r, b, c);
    }
    // A box with corners cut round by `radius`, edged.
    void Rounded(int l, int t, int r, int b, int radius, Rgb fill, Rgb edge)
    {
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x) {
                const int dx = x < l + radius ? l + radius - x : x >= r - radius ? x - (r - radius - 1) : 0;
                const int dy = y < t + radius ? t + radius - y : y >= b - radius ? y - (b - radius - 1) : 0;
                const double d = std::sqrt(double(dx * dx + dy * dy));
                if (d > radius) continue;
                const bool rim = d > radius - 1.5 || x == l || x == r - 1 || y == t || y == b - 1;
                Put(x, y, rim ? edge : fill);
            }
    }
    void Disc(int cx, int cy, int radius, Rgb c)
    {
        for (int y = cy - radius; y <= cy + radius; ++y)
            for (int x = cx - radius; x <= cx + radius; ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius) Put(x, y, c);
    }
};

void Button(Picture& p, int l, int t, int r, int b, bool pressed)
{
    p.Rounded(l, t, r, b, 4, pressed ? kButtonDark : kButton, kEdge);
}

// A name tag with its string hole at the left.
void Tag(Picture& p, int l, int t, int r, int b)
{
    p.Rounded(l, t, r, b, 6, kTag, kTagEdge);
    p.Disc(l + 6, (t + b) / 2, 2, kTagEdge);
}

// The "bar" button: one wide line; the "small" button: a box with a line.
void BarGlyph(Picture& p, int l, int t, int r, int b) { p.Fill(l + 5, (t + b) / 2 - 1, r - 5, (t + b) / 2 + 2, kGlyph); }
void SmallGlyph(Picture& p, int l, int t, int r, int b)
{
    p.Frame(l + 5, t + 6, r - 5, b - 6, kGlyph);
    p.Fill(l + 5, t + 6, r - 5, t + 9, kGlyph);
}
void CameraGlyph(Picture& p, int l, int t, int r, int b)
{
    p.Fill(l + 5, t + 8, r - 5, b - 6, kGlyph);
    p.Disc((l + r) / 2, (t + b) / 2 + 1, 4, kTag);
    p.Disc((l + r) / 2, (t + b) / 2 + 1, 2, kGlyph);
}
// A paw print: the pet's icon beside its tag.
void Paw(Picture& p, int l, int t, int r, int b, Rgb fill)
{
    p.Rounded(l, t, r, b, 4, kTag, kTagEdge);
    const int cx = (l + r) / 2, cy = (t + b) / 2 + 3;
    p.Disc(cx, cy, 4, fill);
    p.Disc(cx - 5, cy - 6, 2, fill), p.Disc(cx - 2, cy - 8, 2, fill), p.Disc(cx + 2, cy - 8, 2, fill),
        p.Disc(cx + 5, cy - 6, 2, fill);
}

// The body of sizes 0 and 1: a case with a brass handle on top. `top` is where the body starts below the handle.
void Body(Picture& p, int l, int t, int r, int b, int handleTop)
{
    const int cx = (l + r) / 2;
    p.Rounded(cx - 34, handleTop, cx + 34, handleTop + 26, 10, kBrass, kEdge);
    p.Fill(cx - 24, handleTop + 8, cx + 24, handleTop + 26, Rgb{0, 0, 0});
    p.Rounded(l, t, r, b, 12, kWood, kEdge);
    // Grain.
    for (int y = t + 14; y < b - 8; y += 17) p.Fill(l + 8, y, r - 8, y + 1, kWoodLight);
}

void Controls(Picture& p, int x, int y)
{
    // Go To, the bar button and the small button, then the two tags (the second with a pet's icon).
    Button(p, x, y, x + 45, y + 23, false);
    Button(p, x + 46, y, x + 65, y + 23, false);
    BarGlyph(p, x + 46, y, x + 65, y + 23);
    Button(p, x + 66, y, x + 85, y + 23, false);
    SmallGlyph(p, x + 66, y, x + 85, y + 23);
    Tag(p, x, y + 24, x + 85, y + 46);
    Paw(p, x, y + 47, x + 22, y + 69, Rgb{120, 72, 40});
    Tag(p, x + 22, y + 47, x + 85, y + 69);
}

void Draw(Picture& p)
{
    // Size 1: the open case with its drawer of toys.
    Body(p, 277, 98, 580, 294, 70);
    Controls(p, 296, 109);
    p.Fill(397, 107, 549, 271, kDrawer);
    p.Frame(397, 107, 549, 271, kEdge);
    for (int i = 1; i < 3; ++i) {
        p.Fill(397 + i * 50, 109, 397 + i * 50 + 1, 269, kCellLine);
        p.Fill(399, 107 + i * 54, 547, 107 + i * 54 + 1, kCellLine);
    }
    // The scroll track under the drawer.
    p.Rounded(400, 278, 544, 287, 3, kDrawer, kEdge);

    // Size 0: the closed case.
    Body(p, 28, 358, 154, 552, 330);
    Controls(p, 47, 369);

    // Size 2: the bar with Go To, the camera and the bar button.
    p.Rounded(603, 325, 748, 378, 8, kWood, kEdge);
    Button(p, 638, 340, 683, 363, false);
    Button(p, 686, 340, 711, 363, false);
    CameraGlyph(p, 686, 340, 711, 363);
    Button(p, 712, 339, 731, 362, false);
    SmallGlyph(p, 712, 339, 731, 362);

    // Second looks and the scroll thumbs.
    Button(p, 511, 512, 535, 535, true);
    CameraGlyph(p, 511, 512, 535, 535);
    Button(p, 344, 389, 363, 412, true);
    SmallGlyph(p, 344, 389, 363, 412);
    Button(p, 511, 480, 530, 503, true);
    SmallGlyph(p, 511, 480, 530, 503);
    Button(p, 511, 542, 530, 565, true);
    BarGlyph(p, 511, 542, 530, 565);
    p.Rounded(344, 424, 363, 435, 3, kBrass, kEdge);
    p.Rounded(511, 424, 530, 436, 3, kBrass, kEdge);
    // The pets' icons: dogs brown, cats grey.
    Paw(p, 344, 448, 364, 470, Rgb{120, 72, 40});
    Paw(p, 511, 448, 532, 470, Rgb{110, 110, 118});
    Paw(p, 212, 438, 232, 460, Rgb{120, 72, 40});
    Paw(p, 240, 438, 261, 460, Rgb{110, 110, 118});
    Paw(p, 212, 466, 232, 488, Rgb{150, 96, 56});
    Paw(p, 240, 466, 261, 488, Rgb{140, 140, 150});
}

void Put16(std::vector<uint8_t>& out, uint32_t v) { out.push_back(uint8_t(v)), out.push_back(uint8_t(v >> 8)); }
void Put32(std::vector<uint8_t>& out, uint32_t v) { Put16(out, v & 0xFFFF), Put16(out, v >> 16); }

int Run(const std::vector<std::string>& args)
{
    if (args.size() != 1) return 2;
    Picture p;
    Draw(p);
    const uint32_t rowBytes = kWidth * 3, image = rowBytes * kHeight;
    std::vector<uint8_t> out;
    out.push_back('B'), out.push_back('M');
    Put32(out, 54 + image), Put32(out, 0), Put32(out, 54);
    Put32(out, 40), Put32(out, kWidth), Put32(out, kHeight), Put16(out, 1), Put16(out, 24), Put32(out, 0);
    Put32(out, image), Put32(out, 2835), Put32(out, 2835), Put32(out, 0), Put32(out, 0);
    // Rows bottom-up, blue green red.
    for (int y = kHeight - 1; y >= 0; --y)
        for (int x = 0; x < kWidth; ++x) {
            const uint8_t* c = &p.rgb[(size_t(y) * kWidth + x) * 3];
            out.push_back(c[2]), out.push_back(c[1]), out.push_back(c[0]);
        }
    std::ofstream file(args[0], std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
    if (!file) {
        std::fprintf(stderr, "case-art: cannot write %s\n", args[0].c_str());
        return 1;
    }
    return 0;
}

ContentCommand command("case-art", "case-art OUT.bmp", Run);

} // namespace
