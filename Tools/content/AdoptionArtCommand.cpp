// kovi5-content adoption-art OUTDIR: draws the adoption centre's counter as PNG frames with a manifest for the spr
// command for each art file. Adpt.txt: "SizeA", the counter's front board, one frame per edition (cat, dog, both)
// with its emblem; "ButtA" and "ButtB", the two name tags, "ButtC" "Adopt Now" and "ButtD" "Go To", each idle,
// pressed and let go; "IconA" and "IconB", the round beds on the name tags where a candidate's icon goes.
// AdptIcon_CatF.txt, AdptIcon_CatM.txt, AdptIcon_DogF.txt, AdptIcon_DogM.txt: the candidates' icons, a cat's or a
// dog's head on a pink (female) or blue (male) disc. The counter's frames are placed in stage points, over the
// counter that the Adoption Center's scene paints.
#include "ArtPng.h"
#include "ContentCommand.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using artpng::Canvas;
using artpng::Frame;
using artpng::Rgb;
using artpng::Shade;

using Group = artpng::Group<Frame>;

// The counter's front board and its buttons, in stage points; the scene's counter front is x 560-980, y 328-470.
constexpr int kBoardX = 568, kBoardY = 332, kBoardW = 404, kBoardH = 136;
constexpr int kButtonW = 184, kButtonH = 34;
constexpr int kButtonX[4] = {580, 776, 580, 776}, kButtonY[4] = {340, 340, 396, 396};
// The icon's bed on a name tag, from the tag's top left; the icon lies 2 points inside it.
constexpr int kBedX = 3, kBedY = 3, kBed = 28;
constexpr int kIcon = 24;

// Fills what `inside` holds of each pixel's 4 x 4 samples: a pixel more than half covered is painted.
void Paint(Canvas& c, const std::function<bool(double, double)>& inside, Rgb colour)
{
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) hits += inside(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4);
            if (hits > 8) c.Put(x, y, colour);
        }
}

bool InEllipse(double x, double y, double cx, double cy, double rx, double ry)
{
    const double u = (x - cx) / rx, v = (y - cy) / ry;
    return u * u + v * v <= 1;
}

bool InTriangle(double x, double y, const double (&p)[6])
{
    const auto side = [&](int a, int b) {
        return (p[b] - p[a]) * (y - p[a + 1]) - (p[b + 1] - p[a + 1]) * (x - p[a]);
    };
    const double d1 = side(0, 2), d2 = side(2, 4), d3 = side(4, 0);
    return !((d1 < 0 || d2 < 0 || d3 < 0) && (d1 > 0 || d2 > 0 || d3 > 0));
}

// A pet's head seen from the front, centred at (cx, cy) with radius r: a ginger cat with pointed ears, or a fawn
// dog with brown ears that hang beside its face.
void Head(Canvas& c, double cx, double cy, double r, bool dog)
{
    const Rgb dark{40, 28, 24};
    if (dog) {
        const Rgb fur{222, 180, 128}, ear{128, 82, 48};
        for (int s : {-1, 1})
            Paint(c, [&](double x, double y) { return InEllipse(x, y, cx + s * r * 0.95, cy + r * 0.15, r * 0.38, r * 0.75); },
                  ear);
        Paint(c, [&](double x, double y) { return InEllipse(x, y, cx, cy, r * 0.82, r * 0.9); }, fur);
        Paint(c, [&](double x, double y) { return InEllipse(x, y, cx, cy + r * 0.45, r * 0.45, r * 0.36); },
              Shade(fur, 1.12));
        Paint(c, [&](double x, double y) { return InEllipse(x, y, cx, cy + r * 0.3, r * 0.2, r * 0.14); }, dark);
    } else {
        const Rgb fur{236, 150, 72}, inner{246, 186, 170};
        for (int s : {-1, 1}) {
            const double ear[6] = {cx + s * r * 0.85, cy - r * 0.05, cx + s * r * 0.75, cy - r * 1.15,
                                   cx + s * r * 0.2, cy - r * 0.6};
            Paint(c, [&](double x, double y) { return InTriangle(x, y, ear); }, fur);
            const double in[6] = {cx + s * r * 0.72, cy - r * 0.3, cx + s * r * 0.7, cy - r * 0.92,
                                  cx + s * r * 0.36, cy - r * 0.6};
            if (r > 8) Paint(c, [&](double x, double y) { return InTriangle(x, y, in); }, inner);
        }
        Paint(c, [&](double x, double y) { return InEllipse(x, y, cx, cy + r * 0.1, r * 0.86, r * 0.78); }, fur);
        Paint(c, [&](double x, double y) { return InEllipse(x, y, cx, cy + r * 0.42, r * 0.36, r * 0.26); },
              Rgb{250, 226, 196});
        Paint(c, [&](double x, double y) { return InEllipse(x, y, cx, cy + r * 0.3, r * 0.14, r * 0.1); }, inner);
    }
    const double eyeY = dog ? cy - r * 0.15 : cy - r * 0.02;
    for (int s : {-1, 1})
        Paint(c, [&](double x, double y) { return InEllipse(x, y, cx + s * r * 0.36, eyeY, r * 0.13 + 0.4, r * 0.16 + 0.4); },
              dark);
}

// A candidate's icon: the head on a disc of its sex's colour, pink for a female and blue for a male.
Canvas Icon(bool dog, bool female)
{
    Canvas c(kIcon, kIcon);
    const Rgb disc = female ? Rgb{244, 164, 198} : Rgb{132, 178, 234};
    const Rgb rim = female ? Rgb{176, 70, 118} : Rgb{46, 86, 156};
    Paint(c, [](double x, double y) { return InEllipse(x, y, 12, 12, 11.8, 11.8); }, rim);
    Paint(c, [](double x, double y) { return InEllipse(x, y, 12, 12, 10.4, 10.4); }, disc);
    Head(c, 12, 13, 8.2, dog);
    return c;
}

// A paw print: a pad and four toes.
void Paw(Canvas& c, double cx, double cy, Rgb colour)
{
    Paint(c, [&](double x, double y) { return InEllipse(x, y, cx, cy + 3, 3.4, 2.7); }, colour);
    const double toes[4][2] = {{-4.0, -1.6}, {-1.5, -3.8}, {1.5, -3.8}, {4.0, -1.6}};
    for (const auto& t : toes)
        Paint(c, [&](double x, double y) { return InEllipse(x, y, cx + t[0], cy + t[1], 1.35, 1.6); }, colour);
}

// The front board: a panel of darker wood in a lighter moulding, a band below the buttons with the edition's
// emblem (a cat, a dog, or both) between two rows of paw prints.
Canvas Board(int edition)
{
    Canvas c(kBoardW, kBoardH);
    const Rgb wood{178, 134, 90}, moulding{218, 180, 126};
    for (int y = 0; y < kBoardH; ++y)
        for (int x = 0; x < kBoardW; ++x) {
            const int edge = std::min(std::min(x, y), std::min(kBoardW - 1 - x, kBoardH - 1 - y));
            Rgb colour = wood;
            if (edge < 5) {
                // Lit from above: the top and left of the moulding light, its bottom and right in shade.
                const bool lit = std::min(x, y) <= std::min(kBoardW - 1 - x, kBoardH - 1 - y);
                colour = edge == 0 ? Shade(moulding, 0.55) : Shade(moulding, lit ? 1.08 : 0.84);
            } else if (edge == 5) {
                colour = Shade(wood, 0.7);
            } else if (y % 17 == 3 && (x / 23 + y / 17) % 3 != 0) {
                colour = Shade(wood, 0.93); // grain
            }
            c.Put(x, y, colour);
        }
    // The band below the buttons, a shallow tray in the board.
    const int bandTop = 100, bandBottom = kBoardH - 8;
    for (int y = bandTop; y < bandBottom; ++y)
        for (int x = 12; x < kBoardW - 12; ++x)
            c.Put(x, y, y == bandTop ? Shade(wood, 0.72) : y == bandBottom - 1 ? Shade(moulding, 0.95) : Shade(wood, 1.06));
    const double mid = kBoardW / 2.0, cy = (bandTop + bandBottom) / 2.0;
    const Rgb paw = Shade(wood, 0.78);
    for (int i = 0; i < 5; ++i) {
        const double step = 30.0 * i;
        Paw(c, mid - 62 - step, cy + (i % 2 ? -3 : 3), paw);
        Paw(c, mid + 62 + step, cy + (i % 2 ? 3 : -3), paw);
    }
    // The emblem on a cream plaque.
    const double plaqueW = edition == 2 ? 46 : 26;
    Paint(c, [&](double x, double y) { return InEllipse(x, y, mid, cy, plaqueW + 2, 17.5); }, Shade(moulding, 0.6));
    Paint(c, [&](double x, double y) { return InEllipse(x, y, mid, cy, plaqueW, 16); }, Rgb{250, 236, 204});
    if (edition == 2) {
        Head(c, mid - 19, cy + 1, 11, false);
        Head(c, mid + 19, cy + 1, 11, true);
    } else {
        Head(c, mid, cy + 1, 11.5, edition == 1);
    }
    return c;
}

struct ButtonLook {
    Rgb face, rim;
    enum Mark { kBed, kHearts, kArrows } mark;
};

// A hand-drawn heart with its middle at (cx, cy).
void Heart(Canvas& c, double cx, double cy, double size, Rgb colour)
{
    Paint(c,
          [&](double x, double y) {
              const double u = (x - cx) / size, v = -(y - cy) / size + 0.1;
              const double a = u * u + v * v - 1;
              return a * a * a - u * u * v * v * v <= 0;
          },
          colour);
}

// An arrow pointing right, its point at (tipX, cy).
void Arrow(Canvas& c, double tipX, double cy, Rgb colour)
{
    const double head[6] = {tipX, cy, tipX - 7, cy - 6, tipX - 7, cy + 6};
    Paint(c, [&](double x, double y) { return InTriangle(x, y, head) || (x > tipX - 14 && x < tipX - 6 && std::abs(y - cy) < 2.2); },
          colour);
}

// A button in a state: 0 standing out of the board, 1 pressed in (its face darker and one point down and right),
// 2 let go over it (standing out, its rim lit).
Canvas Button(const ButtonLook& look, int state)
{
    Canvas c(kButtonW, kButtonH);
    const bool pressed = state == 1;
    const int shift = pressed ? 1 : 0;
    const Rgb face = pressed ? Shade(look.face, 0.9) : look.face;
    const Rgb rim = state == 2 ? Shade(look.rim, 1.25) : look.rim;
    const double r = 6;
    const auto rounded = [&](double x, double y, double inset) {
        const double l = inset, t = inset, rr = kButtonW - inset, b = kButtonH - inset, rad = r - inset;
        if (x < l || x > rr || y < t || y > b) return false;
        const double qx = x < l + rad ? l + rad : x > rr - rad ? rr - rad : x;
        const double qy = y < t + rad ? t + rad : y > b - rad ? b - rad : y;
        return std::hypot(x - qx, y - qy) <= rad;
    };
    Paint(c, [&](double x, double y) { return rounded(x, y, 0); }, rim);
    // The face, with a light edge above and to the left and a shaded one below and to the right; pressed, the
    // shade goes above.
    const Rgb light = Shade(face, pressed ? 0.8 : 1.1), shade = Shade(face, pressed ? 1.05 : 0.78);
    Paint(c, [&](double x, double y) { return rounded(x, y, 1.5); }, shade);
    Paint(c, [&](double x, double y) { return rounded(x - 0.0, y - 0.0, 1.5) && rounded(x + 2, y + 2, 1.5); }, light);
    Paint(c, [&](double x, double y) { return rounded(x, y, 3.5); }, face);
    switch (look.mark) {
    case ButtonLook::kBed:
        Paint(c, [&](double x, double y) { return InEllipse(x, y, kBedX + kBed / 2.0 + shift, kBedY + kBed / 2.0 + shift, 13.6, 13.6); },
              Shade(look.rim, 1.1));
        Paint(c, [&](double x, double y) { return InEllipse(x, y, kBedX + kBed / 2.0 + shift, kBedY + kBed / 2.0 + shift, 12.2, 12.2); },
              Shade(face, 0.86));
        break;
    case ButtonLook::kHearts:
        Heart(c, 16 + shift, 17 + shift, 5.5, Rgb{214, 40, 72});
        Heart(c, kButtonW - 16 + shift, 17 + shift, 5.5, Rgb{214, 40, 72});
        break;
    case ButtonLook::kArrows:
        Arrow(c, 24 + shift, 17 + shift, Shade(look.rim, 1.2));
        Arrow(c, kButtonW - 10 + shift, 17 + shift, Shade(look.rim, 1.2));
        break;
    }
    return c;
}

std::vector<Group> CounterArt()
{
    Group board{"SizeA", {}};
    for (int edition = 0; edition < 3; ++edition) board.frames.push_back({Board(edition), kBoardX, kBoardY});
    const ButtonLook tag{{250, 238, 206}, {104, 70, 40}, ButtonLook::kBed};
    const ButtonLook looks[4] = {tag, tag, {{240, 160, 180}, {140, 50, 76}, ButtonLook::kHearts},
                                 {{196, 220, 240}, {52, 80, 124}, ButtonLook::kArrows}};
    const char* names[4] = {"ButtA", "ButtB", "ButtC", "ButtD"};
    std::vector<Group> groups = {board};
    for (int b = 0; b < 4; ++b) {
        Group button{names[b], {}};
        for (int state = 0; state < 3; ++state) button.frames.push_back({Button(looks[b], state), kButtonX[b], kButtonY[b]});
        groups.push_back(button);
    }
    // The icons' beds, where the program places a candidate's icon.
    for (int t = 0; t < 2; ++t) {
        Canvas bed(kBed, kBed);
        Paint(bed, [](double x, double y) { return InEllipse(x, y, kBed / 2.0, kBed / 2.0, 13.6, 13.6); },
              Shade(tag.rim, 1.1));
        groups.push_back({t == 0 ? "IconA" : "IconB", {{bed, kButtonX[t] + kBedX, kButtonY[t] + kBedY}}});
    }
    return groups;
}

int Run(const std::vector<std::string>& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: kovi5-content adoption-art OUTDIR\n");
        return 1;
    }
    const fs::path out = args[0];
    std::error_code ec;
    fs::create_directories(out, ec);
    if (!artpng::WriteArt(out, "Adpt", CounterArt(), "adoption-art")) return 1;
    const struct {
        const char* art;
        bool dog, female;
    } icons[] = {{"AdptIcon_CatF", false, true}, {"AdptIcon_CatM", false, false}, {"AdptIcon_DogF", true, true},
                 {"AdptIcon_DogM", true, false}};
    for (const auto& icon : icons) {
        const std::vector<Group> art = {{"IconA", {{Icon(icon.dog, icon.female), 0, 0}}}};
        if (!artpng::WriteArt(out, icon.art, art, "adoption-art")) return 1;
    }
    return 0;
}

const ContentCommand kAdoptionArt("adoption-art", "OUTDIR  draw the adoption counter and its icons as PNGs with spr manifests",
                                  Run);

} // namespace
