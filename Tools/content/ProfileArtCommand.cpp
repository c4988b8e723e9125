// The pet boxes' own pictures, as 24-bit BMP resources named "#N.BITMAP": the portrait a family tree shows for
// an ancestor that has none (509) and the adoption pledge's certificate (511).
#include "Bmp24.h"
#include "ContentCommand.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

using bmp24::Mix;
using bmp24::Picture;

bool InEllipse(int x, int y, double cx, double cy, double rx, double ry)
{
    const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
    return dx * dx + dy * dy <= 1.0;
}

// Inside the triangle (a, b, c), either winding.
bool InTriangle(double px, double py, double ax, double ay, double bx, double by, double cx, double cy)
{
    auto side = [&](double x1, double y1, double x2, double y2) { return (px - x2) * (y1 - y2) - (x1 - x2) * (py - y2); };
    const double d1 = side(ax, ay, bx, by), d2 = side(bx, by, cx, cy), d3 = side(cx, cy, ax, ay);
    const bool negative = d1 < 0 || d2 < 0 || d3 < 0, positive = d1 > 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
}

// A pet with no picture of its own: the grey outline of a head with pricked ears, plain eyes and a muzzle, on a
// soft sky that fades down to the frame's floor, the size of a pet's portrait (108 x 80).
Picture DefaultPortrait()
{
    constexpr int kWidth = 108, kHeight = 80;
    constexpr uint32_t kSkyTop = 0xDCE8F2, kSkyBottom = 0xF4EEDC, kHead = 0x8C8A94, kShade = 0x74727C,
                       kMuzzle = 0xC4C1CA, kEye = 0x2E2C34, kNose = 0x3C3A44;
    Picture p(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            uint32_t c = Mix(kSkyTop, kSkyBottom, double(y) / (kHeight - 1));
            const bool ear = InTriangle(px, py, 30, 36, 36, 8, 50, 26) || InTriangle(px, py, 78, 36, 72, 8, 58, 26);
            const bool head = InEllipse(x, y, 54, 44, 25, 22);
            const bool chest = InEllipse(x, y, 54, 82, 30, 16);
            if (ear || chest) c = kShade;
            if (head) c = kHead;
            if (InEllipse(x, y, 54, 54, 13, 9)) c = kMuzzle;
            if (InEllipse(x, y, 45, 40, 3, 3.5) || InEllipse(x, y, 63, 40, 3, 3.5)) c = kEye;
            if (InEllipse(x, y, 54, 50, 4, 3)) c = kNose;
            p.Set(x, y, c);
        }
    return p;
}

// The pledge's certificate, the size of the pledge's paper (its box above the buttons): cream paper with a deep
// green frame inside a gold one, a gold rosette in each corner and a green seal with a paw print low on the left,
// where the pledge's lines leave room.
Picture Certificate()
{
    constexpr int kWidth = 516, kHeight = 284;
    constexpr uint32_t kPaper = 0xFBF4E2, kPaperEdge = 0xF0E2C0, kGreen = 0x2F6B4A, kGold = 0xC9A13B,
                       kPaw = 0xF6E9C4;
    Picture p(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const int d = std::min(std::min(x, y), std::min(kWidth - 1 - x, kHeight - 1 - y));
            // The paper darkens a little towards its edge, as old paper does.
            uint32_t c = Mix(kPaperEdge, kPaper, d / 40.0);
            if (d < 3) c = kGreen;
            else if (d >= 4 && d < 7) c = kGold;
            else if (d == 8) c = kGreen;
            for (const auto& [cx, cy] : {std::pair{20.0, 20.0}, std::pair{kWidth - 20.0, 20.0},
                                         std::pair{20.0, kHeight - 20.0}, std::pair{kWidth - 20.0, kHeight - 20.0}}) {
                if (InEllipse(x, y, cx, cy, 9, 9)) c = kGreen;
                if (InEllipse(x, y, cx, cy, 6.5, 6.5)) c = kGold;
                if (InEllipse(x, y, cx, cy, 2.5, 2.5)) c = kGreen;
            }
            // The seal with a paw print: a pad and four toes.
            constexpr double sx = 62, sy = 250;
            if (InEllipse(x, y, sx, sy, 26, 26)) c = kGold;
            if (InEllipse(x, y, sx, sy, 23, 23)) c = kGreen;
            if (InEllipse(x, y, sx, sy + 6, 9, 7) || InEllipse(x, y, sx - 11, sy - 6, 4, 5) ||
                InEllipse(x, y, sx - 4, sy - 12, 4, 5) || InEllipse(x, y, sx + 4, sy - 12, 4, 5) ||
                InEllipse(x, y, sx + 11, sy - 6, 4, 5))
                c = kPaw;
            p.Set(x, y, c);
        }
    return p;
}

int RunProfileArt(const std::vector<std::string>& args)
{
    return bmp24::WriteResources("profile-art", args, {{509, DefaultPortrait}, {511, Certificate}});
}

} // namespace

ContentCommand profileArtCommand("profile-art",
                                 "OUTDIR  write the family tree's default portrait and the pledge's certificate",
                                 RunProfileArt);
