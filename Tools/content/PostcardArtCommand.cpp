// The boxes' pictures: four postcard borders (432 x 306, magenta where the card shows through), the decorations
// of the photo box and the postcards box, the perfect-happiness picture and the default wallpaper's picture, as
// 24-bit BMP resources named "#N.BITMAP".
#include "Bmp24.h"
#include "ContentCommand.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using bmp24::Picture;

// Border `style`: 0 stripes, 1 dots, 2 checks, 3 a plain double frame; the middle is left magenta.
Picture Border(int style)
{
    constexpr int kWidth = 432, kHeight = 306, kEdge = 22;
    static const uint32_t kColours[4][2] = {
        {0xC0392B, 0xF5D76E}, {0x1F6FB2, 0xFFFFFF}, {0x2E8B57, 0xE8F5E9}, {0x6D4C41, 0xD7B98E}};
    Picture p(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const int d = std::min(std::min(x, y), std::min(kWidth - 1 - x, kHeight - 1 - y));
            if (d >= kEdge) {
                p.Set(x, y, 0xFF00FF);
                continue;
            }
            bool first = true;
            switch (style) {
            case 0: first = ((x + y) / 8) % 2 == 0; break;
            case 1: first = !(((x % 11) - 5) * ((x % 11) - 5) + ((y % 11) - 5) * ((y % 11) - 5) < 10); break;
            case 2: first = ((x / 11) + (y / 11)) % 2 == 0; break;
            default: first = d < 6 || (d >= 12 && d < 16); break;
            }
            p.Set(x, y, kColours[style][first ? 0 : 1]);
        }
    }
    return p;
}

// A strip of soft coloured circles on white, like film perforations with bubbles.
Picture Decoration(int width, int height, uint32_t colour)
{
    Picture p(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool hole = (y < 6 || y >= height - 6) && (x % 14) >= 3 && (x % 14) < 10;
            const int cx = (x / (height)) * height + height / 2, cy = height / 2;
            const double r = std::hypot(double(x - cx), double(y - cy));
            if (hole) p.Set(x, y, 0x303030);
            else if (r < height / 3.0) p.Set(x, y, colour);
        }
    return p;
}

int RunPostcardArt(const std::vector<std::string>& args)
{
    // The borders in strip order are resources 230, 229, 227 and 228.
    return bmp24::WriteResources("postcard-art", args,
                                 {{230, [] { return Border(0); }},
                                  {229, [] { return Border(1); }},
                                  {227, [] { return Border(2); }},
                                  {228, [] { return Border(3); }},
                                  {233, [] { return Decoration(432, 50, 0xF0A030); }},
                                  {234, [] { return Decoration(210, 60, 0x40A0E0); }}});
}

} // namespace

ContentCommand postcardArtCommand("postcard-art", "OUTDIR  write the postcard borders and photo box decorations",
                                  RunPostcardArt);

namespace {

// The picture a picture frame shows until it is given one: a sun over a hill under a blue sky, 100 x 70 at
// 8 bits with a colour table of its own (the frame matches it to the game's palette when it loads it).
int RunFramePicture(const std::vector<std::string>& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: kovi5-content frame-picture OUT\n");
        return 1;
    }
    constexpr int kWidth = 100, kHeight = 70;
    const uint32_t colours[] = {0x87CEEB, 0x5DADE2, 0x2E8B57, 0x1E6B3C, 0xFFD93D, 0xFFFFFF};
    const size_t rowBytes = (kWidth + 3) & ~3;
    const size_t tableBytes = 256 * 4;
    std::vector<uint8_t> out(54 + tableBytes + rowBytes * kHeight, 0);
    auto put = [&out](size_t at, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    out[0] = 'B', out[1] = 'M';
    put(2, uint32_t(out.size()), 4);
    put(10, uint32_t(54 + tableBytes), 4);
    put(14, 40, 4);
    put(18, kWidth, 4);
    put(22, kHeight, 4);
    put(26, 1, 2);
    put(28, 8, 2);
    put(34, uint32_t(rowBytes * kHeight), 4);
    put(46, 256, 4);
    for (size_t i = 0; i < sizeof colours / sizeof colours[0]; ++i) {
        out[54 + 4 * i] = uint8_t(colours[i]), out[55 + 4 * i] = uint8_t(colours[i] >> 8);
        out[56 + 4 * i] = uint8_t(colours[i] >> 16);
    }
    for (int y = 0; y < kHeight; ++y) {
        uint8_t* row = out.data() + 54 + tableBytes + size_t(kHeight - 1 - y) * rowBytes;
        for (int x = 0; x < kWidth; ++x) {
            const int hill = 48 - (x - 60) * (x - 60) / 120;
            const int sun = (x - 24) * (x - 24) + (y - 18) * (y - 18);
            uint8_t c = y < 35 ? 0 : 1;
            if (sun < 100) c = 4;
            if (y >= hill) c = (x + y) % 9 == 0 ? 3 : 2;
            if (x < 2 || y < 2 || x >= kWidth - 2 || y >= kHeight - 2) c = 5;
            row[x] = c;
        }
    }
    FILE* file = std::fopen(args[0].c_str(), "wb");
    bool ok = file && std::fwrite(out.data(), 1, out.size(), file) == out.size();
    if (file) ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        std::fprintf(stderr, "kovi5-content frame-picture: cannot write %s\n", args[0].c_str());
        return 1;
    }
    return 0;
}

} // namespace

ContentCommand framePictureCommand("frame-picture", "OUT  write the picture an empty picture frame shows",
                                   RunFramePicture);

namespace {

uint32_t Mix(uint32_t a, uint32_t b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const double x = double((a >> shift) & 0xFF) * (1 - t) + double((b >> shift) & 0xFF) * t;
        out |= uint32_t(std::lround(x)) << shift;
    }
    return out;
}

// Inside a heart of half-width `r` centred at (cx, cy)?
bool InHeart(double x, double y, double cx, double cy, double r)
{
    const double u = (x - cx) / r, v = (cy - y) / r + 0.25;
    const double q = u * u + v * v - 1;
    return q * q * q - u * u * v * v * v <= 0;
}

// A big red heart on a sunrise, small ones beside it and sparkles around: a pet at its happiest. Its shape is
// the box's picture frame's, which it fills.
Picture Happiness()
{
    constexpr int kWidth = 300, kHeight = 180;
    Picture p(kWidth, kHeight);
    static const int kSparkles[][2] = {{36, 36}, {96, 24}, {210, 140}, {268, 96}, {52, 150}, {254, 24}};
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            uint32_t c = Mix(0xFFE6F0, 0xFFD27A, double(y) / kHeight);
            const double glow = std::hypot(x - 150.0, y - 92.0);
            if (glow < 90) c = Mix(c, 0xFFFFFF, (90 - glow) / 180);
            if (InHeart(x, y, 150, 84, 56)) c = Mix(0xE0245E, 0x9E1240, double(y - 30) / 120);
            if (InHeart(x, y, 134, 62, 15)) c = Mix(c, 0xFFFFFF, 0.45); // its shine
            if (InHeart(x, y, 238, 56, 18) || InHeart(x, y, 64, 112, 14)) c = 0xF06292;
            // Four-pointed sparkles.
            for (const auto& s : kSparkles) {
                const int dx = std::abs(x - s[0]), dy = std::abs(y - s[1]);
                if ((dx == 0 && dy <= 8) || (dy == 0 && dx <= 8) || (dx <= 1 && dy <= 1)) c = 0xFFF8C0;
            }
            if (x < 2 || y < 2 || x >= kWidth - 2 || y >= kHeight - 2) c = 0xB0305A;
            p.Set(x, y, c);
        }
    return p;
}

// The playpen's own wallpaper when none is chosen: paw prints scattered on a soft blue, 256 x 192.
Picture DefaultWallpaper()
{
    constexpr int kWidth = 256, kHeight = 192;
    Picture p(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) p.Set(x, y, Mix(0xD6EAF8, 0xAED6F1, double(x + y) / (kWidth + kHeight)));
    auto disc = [&p](double cx, double cy, double rx, double ry, uint32_t colour) {
        for (int y = int(cy - ry) - 1; y <= int(cy + ry) + 1; ++y)
            for (int x = int(cx - rx) - 1; x <= int(cx + rx) + 1; ++x) {
                if (x < 0 || y < 0 || x >= p.width || y >= p.height) continue;
                const double u = (x - cx) / rx, v = (y - cy) / ry;
                if (u * u + v * v <= 1) p.Set(x, y, colour);
            }
    };
    auto paw = [&disc](double cx, double cy, double size, uint32_t colour) {
        disc(cx, cy + size * 0.35, size * 0.55, size * 0.45, colour);
        disc(cx - size * 0.62, cy - size * 0.2, size * 0.2, size * 0.26, colour);
        disc(cx - size * 0.22, cy - size * 0.55, size * 0.2, size * 0.26, colour);
        disc(cx + size * 0.22, cy - size * 0.55, size * 0.2, size * 0.26, colour);
        disc(cx + size * 0.62, cy - size * 0.2, size * 0.2, size * 0.26, colour);
    };
    paw(128, 96, 46, 0x1F4E79);
    static const double kSmall[][2] = {{36, 34}, {214, 40}, {40, 156}, {220, 160}, {128, 22}};
    for (const auto& s : kSmall) paw(s[0], s[1], 14, 0x5B8DB8);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (x < 3 || y < 3 || x >= kWidth - 3 || y >= kHeight - 3) p.Set(x, y, 0x1F4E79);
    return p;
}

int RunNoticeArt(const std::vector<std::string>& args)
{
    return bmp24::WriteResources("notice-art", args, {{237, Happiness}, {2, DefaultWallpaper}});
}

} // namespace

ContentCommand noticeArtCommand("notice-art",
                                "OUTDIR  write the perfect-happiness picture and the default wallpaper's picture",
                                RunNoticeArt);
