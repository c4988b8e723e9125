// One picture of everything the rasteriser draws, compared with a committed PNG.
// KOVI_UPDATE_GOLDEN=1 rewrites the PNG instead of comparing.
#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/draw/XTexture.h"
#include "Platform/Random.h"
#include "Support/GoldenPicture.h"
#include "Support/RenderTestSupport.h"
#include "Support/SprTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace rendertest;
using palettepng::Image;

namespace {

constexpr int kWidth = 3200;
constexpr int kHeight = 6400;
const std::string kGolden = std::string(KOVI_TEST_FIXTURES) + "/Engine/golden/render.png";

// The top `height` rows of the port as RGB, in the channel order the committed picture was made with.
Image Capture(XDrawPort& port, int height)
{
    Image image;
    image.width = port.GetSize().x;
    image.height = height;
    image.rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const uint32_t p = Pixel24(port, x, y);
            uint8_t* out = image.rgb.data() + (static_cast<size_t>(y) * image.width + x) * 3;
            out[0] = static_cast<uint8_t>(p >> 16), out[1] = static_cast<uint8_t>(p >> 8), out[2] = static_cast<uint8_t>(p);
        }
    return image;
}

// Our fur picture: soft diagonal stripes over ramps 3 and 6 with spots of ramp 0.
XTexturePicture FurPicture()
{
    XTexturePicture p;
    p.width = p.height = 16;
    p.rowBytes = 16;
    p.bits.resize(256);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const int band = ((x + y) / 4) % 2;
            int v = band ? 40 + (x % 5) : 70 + (y % 5);
            if ((x - 8) * (x - 8) + (y - 5) * (y - 5) < 6) v = 11;
            p.bits[static_cast<size_t>(15 - y) * 16 + x] = static_cast<uint8_t>(v);
        }
    return p;
}

// Multi-frame art in every encoding, packed by our content tool from frames drawn here: a shaded ball and a
// squashed one in palette colours, a glassy disc that fades in thirds, a true-colour tile with holes.
void PackArt(const sprtest::ContentRoot& root)
{
    auto colour = [](int index, uint8_t alpha) {
        const XRGBQuad& q = XAbstractDraw::theirIdealBitmap.colors[index];
        return std::vector<uint8_t>{q.red, q.green, q.blue, alpha};
    };
    auto ball = [&](int w, int h, int ramp) {
        std::vector<uint8_t> rgba;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const double dx = (x + 0.5 - w / 2.0) / (w / 2.0), dy = (y + 0.5 - h / 2.0) / (h / 2.0);
                const double d = std::sqrt(dx * dx + dy * dy);
                const double light = std::sqrt((dx + 0.4) * (dx + 0.4) + (dy + 0.4) * (dy + 0.4));
                std::vector<uint8_t> c = d > 0.97 ? colour(0, 0)
                                        : d > 0.88 ? colour(244, 255)
                                                   : colour(10 + 10 * ramp + std::min(9, int(light * 6)), 255);
                rgba.insert(rgba.end(), c.begin(), c.end());
            }
        return rgba;
    };
    std::vector<uint8_t> glass, tile;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const double d = std::hypot(x - 31.5, y - 31.5);
            glass.insert(glass.end(), {80, 160, 255, uint8_t(d < 12 ? 255 : d < 20 ? 170 : d < 28 ? 85 : 0)});
        }
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x)
            tile.insert(tile.end(), {uint8_t(x * 5), uint8_t(y * 5), 128, uint8_t((x / 8 + y / 8) % 3 ? 255 : 0)});
    sprtest::WritePng(root / "src" / "ball.png", 64, 64, ball(64, 64, 4));
    sprtest::WritePng(root / "src" / "squashed.png", 72, 52, ball(72, 52, 9));
    sprtest::WritePng(root / "src" / "glass.png", 64, 64, glass);
    sprtest::WritePng(root / "src" / "tile.png", 48, 48, tile);
    testfiles::WriteFile(root / "src" / "art.txt", "group Ball\nencoding 1\nframe ball.png 0 0\nframe squashed.png -4 6\n"
                                                     "group Ball4\nencoding 4\nframe ball.png 0 0\nframe squashed.png -4 6\n"
                                                     "group Glass\nencoding 3\nframe glass.png 0 0\n"
                                                     "group Tile\nencoding 2\nframe tile.png 0 0\n");
    ASSERT_EQ(sprtest::Pack(root / "src" / "art.txt", root / "Art" / "golden.spr"), 0);
}

// Places boxes left to right, starting a new line when the width runs out.
struct Flow {
    int x, y, left, right, lineHeight = 0;
    XRect Next(int w, int h)
    {
        if (x + w > right) x = left, y += lineHeight + 2, lineHeight = 0;
        const XRect r(x, y, x + w, y + h);
        x += w + 2;
        lineHeight = std::max(lineHeight, h);
        return r;
    }
    int Bottom() const { return y + lineHeight; }
};

// Returns the height used.
int Render(XDrawPort& port)
{
    port.XFillRect(XRect(0, 0, kWidth, kHeight), 12);
    platform::GlobalRandom().Seed(1);

    // Every palette entry, ramps in rows of ten from index 10.
    for (int i = 0; i < 256; ++i) port.XFillRect(XRect(10 + (i % 16) * 14, 10 + (i / 16) * 14, 22 + (i % 16) * 14, 22 + (i / 16) * 14), i);
    for (int ramp = 0; ramp < 14; ++ramp)
        for (int s = 0; s < 10; ++s)
            port.XFillRect(XRect(260 + s * 20, 10 + ramp * 16, 278 + s * 20, 24 + ramp * 16), 10 + 10 * ramp + s);

    // Discs of every diameter in every mode, without and with a ragged edge.
    static constexpr int kModes[] = {-1, -2, 0, 1, 4, -3, -4};
    Flow flow{10, 250, 10, kWidth - 10};
    for (int fuzz : {0, 4}) {
        for (int mode : kModes) {
            for (int d = 1; d <= 129; ++d) {
                const XRect box = flow.Next(d + 1, d + 1);
                CircleRenderBlock b;
                b.box = box;
                b.color = 10 + 10 * (d % 14) + 3;
                b.color2 = 244;
                b.mode = mode;
                b.fuzz = fuzz;
                b.angle = (d * 37) % 256 - 128;
                b.cut = d / 3 + 2;
                port.XFillCircleEx(&b);
            }
            flow.x = flow.right; // each set starts on a line of its own
        }
    }
    int y = flow.Bottom() + 20;

    // Textured balls and a clipped ball on a tiled texture, and the texture itself.
    XTexture fur(FurPicture(), "golden-fur", 128, 128, false, -1);
    XTexture recoloured(FurPicture(), "golden-fur-recolour", 128, 128, true, -1);
    recoloured.SetRemap(95);
    {
        XDrawPort tex;
        MakePort(tex, 128, 128, 8);
        std::memcpy(tex.GetBits(), fur.GetBits(), 128 * 128);
        XDrawPort wide;
        MakePort(wide, 128, 128, 24);
        tex.XCopyBits(&wide, XRect(0, 0, 128, 128), XRect(0, 0, 128, 128));
        wide.XCopyBits(&port, XRect(0, 0, 128, 128), XRect(10, y, 138, y + 128));
    }
    int32_t scroll[2] = {90, -40};
    for (int i = 0; i < 6; ++i) {
        CircleRenderBlock b;
        b.box = XRect(150 + i * 110, y, 250 + i * 110, y + 100);
        b.texture = i % 2 ? &recoloured : &fur;
        // The recoloured texture lands in ramp 0; its shade moves it into ramp 8.
        b.shade = i % 2 ? 80 : i;
        b.shadeLowOnly = i == 4;
        b.mode = i == 3 ? 3 : -1;
        b.color2 = 244;
        b.fuzz = i;
        b.textureOffset = i == 5 ? scroll : nullptr;
        port.XFillCircleEx(&b);
    }
    CircleRenderBlock clip;
    clip.box = XRect(830, y + 10, 910, y + 90);
    clip.mode = 3;
    CircleRenderBlock clipped;
    clipped.box = XRect(870, y, 970, y + 100);
    clipped.texture = &fur;
    clipped.clip = &clip;
    port.XFillCircleEx(&clipped);
    y += 140;

    // Thick lines: plain, edged, outlined, ragged, textured, narrowing; and the platform polygons.
    for (int i = 0; i < 16; ++i) {
        const double a = i * 3.14159265 / 8;
        const XPoint c(120 + (i % 8) * 260, y + 110 + (i / 8) * 230);
        LineRenderBlock l;
        l.start = c;
        l.end = XPoint(c.x + static_cast<int>(std::lround(100 * std::cos(a))), c.y + static_cast<int>(std::lround(100 * std::sin(a))));
        l.startWidth = 3 + i * 3;
        l.endWidth = i % 3 ? 3 + i : 1;
        l.color = 10 + 10 * (i % 14) + 4;
        l.edgeColor = 244;
        l.thirdColor = 23;
        l.mode = i % 3 - 1;
        l.fuzz = i % 8;
        l.texture = i % 4 == 3 ? &fur : nullptr;
        l.shade = i % 5;
        l.kind = i == 14 ? 1 : i == 15 ? 2 : 0;
        port.XDrawLine(&l);
    }
    y += 480;

    // Whiskers, one-pixel and dashed lines, dotted curves.
    for (int i = 0; i < 24; ++i) {
        const double a = i * 3.14159265 / 12;
        const XPoint c(150, y + 120);
        port.XDrawWhiskerLine(WhiskerRenderBlock{i, c, XPoint(c.x + static_cast<int>(110 * std::cos(a)), c.y + static_cast<int>(110 * std::sin(a))), 244});
        port.XDrawLine(XPoint(300 + i * 20, y + 10), XPoint(320 + i * 25, y + 230), 10 + 10 * (i % 14) + 6);
        port.XDrawLine(XPoint(1000, y + 10 + i * 9), XPoint(1500, y + 30 + i * 9), 10 + 10 * (i % 14) + 2, 0);
        port.XDrawCurveHack(XPoint(1600 + i * 15, y + 10), XPoint(1900 + i * 15, y + 60 + i * 7), 244);
    }
    CircleRenderBlock ellipse;
    ellipse.kind = 1;
    ellipse.box = XRect(2100, y + 20, 2200, y + 120);
    ellipse.color = 64;
    ellipse.color2 = 244;
    port.XFillCircleEx(&ellipse);
    ellipse.kind = 2;
    ellipse.box.Offset(0, 110);
    port.XFillCircleEx(&ellipse);
    y += 250;

    // Multi-frame art over a checked ground: every frame, and one drawn through a clip.
    sprtest::ContentRoot root;
    PackArt(root);
    Kovi5Filmstrip art(nullptr);
    art.LoadFilmstrip("\\Art\\golden.spr");
    for (int cy = 0; cy < 5; ++cy)
        for (int cx = 0; cx < 60; ++cx)
            port.XFillRect(XRect(10 + cx * 16, y + cy * 16, 26 + cx * 16, y + 16 + cy * 16), (cx + cy) % 2 ? 22 : 27);
    for (short f = 0; f < art.GetNumFrames(); ++f) {
        const XRect b = art.GetBounds(f);
        const XRect where(20 + f * 90 + b.left, y + 6 + b.top, 20 + f * 90 + b.right, y + 6 + b.bottom);
        art.DrawFilmstripImage(f, &port, &where, nullptr);
    }
    const XRect where(650, y + 6, 714, y + 70), artClip(650, y + 20, 682, y + 90);
    art.DrawFilmstripImage(0, &port, &where, &artClip);
    // Tiled textures whose sizes do not divide by the picture's, plain and recoloured.
    XTexture tiled(FurPicture(), "golden-fur-72", 72, 40, false, -1);
    XTexture shaded(FurPicture(), "golden-fur-72-recolour", 40, 72, true, -1);
    shaded.SetRemap(45);
    int left = 740;
    for (XTexture* t : {&tiled, &shaded}) {
        const XRect b = t->GetBounds();
        const uint8_t* bgr = t->GetExpandedBits(t == &shaded ? 50 : 0, false);
        for (int row = 0; row < b.Height(); ++row) {
            const uint8_t* from = bgr + static_cast<size_t>(b.Height() - 1 - row) * t->GetExpandedRowBytes();
            uint8_t* to = port.GetBits() + static_cast<size_t>(kHeight - 1 - (y + 6 + row)) * port.GetRowBytes() + left * 3;
            std::memcpy(to, from, static_cast<size_t>(b.Width()) * 3);
        }
        left += b.Width() + 10;
    }
    return y + 90;
}

} // namespace

TEST(Golden, RenderedPictureMatchesTheCommittedOne)
{
    LoadBuiltPalette();
    XDrawPort port;
    MakePort(port, kWidth, kHeight, 24, true);
    const int used = Render(port);
    ASSERT_LE(used, kHeight);
    const Image actual = Capture(port, used);

    palettepng::ExpectGolden(kGolden, actual);
}
