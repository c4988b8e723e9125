// kovi5-content palette OUTDIR: writes our game palette as palette.bmp and pal.out.
#include "ContentCommand.h"

#include "Engine/core/XApex.h"
#include "Engine/draw/XPalette.h"
#include "Platform/SystemColors.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Computes a table of 256 colours and writes it in two forms, an 8-bit picture and a text list.
// Run makes the table once and hands it to both encoders, so the two files cannot come from
// different colours. After writing, it passes the same bytes to the engine's readers and compares
// the results with the table. A mismatch gives exit code 1, but the files are already in place by
// then.
struct Color {
    int r, g, b;
};

// Ramps 2 to 13, lightest shade first (the renderer darkens by moving up a ramp). Ramps 0 and 1
// are one grey scale from white to near black.
struct Ramp {
    Color light, dark;
};
// The index is the ramp number, and ramp r fills the ten entries from 10 + 10 * r: ramp 2 is 30 to
// 39 and ramp 13 is 140 to 149. The first two stay empty because MakePalette computes the grey
// scale itself.
constexpr Ramp kRamps[14] = {
    {},
    {},
    {{255, 247, 226}, {172, 142, 98}},  // 2 cream
    {{238, 210, 168}, {118, 80, 42}},   // 3 fawn
    {{252, 218, 128}, {142, 92, 22}},   // 4 gold
    {{250, 184, 116}, {138, 58, 12}},   // 5 ginger
    {{206, 158, 116}, {62, 36, 20}},    // 6 brown
    {{152, 108, 84}, {34, 20, 14}},     // 7 chocolate
    {{255, 212, 218}, {168, 78, 100}},  // 8 pink
    {{242, 124, 112}, {108, 20, 20}},   // 9 red
    {{206, 214, 226}, {58, 66, 84}},    // 10 blue grey
    {{194, 232, 154}, {30, 82, 22}},    // 11 green
    {{182, 216, 250}, {20, 52, 122}},   // 12 blue
    {{222, 192, 240}, {70, 32, 102}},   // 13 violet
};

// Gives a at step 0 and exactly b at the last step; steps must not be zero. Division drops the
// fraction: cream's red at step 4 of 9 is 255 + (-83 * 4) / 9 = 255 - 36 = 219.
int Mix(int a, int b, int step, int steps) { return a + (b - a) * step / steps; }

// Starts from the system palette and writes our own colours over it, so the system fill must come
// first. Entries 0 to 9, 246 to 249, 251, 252, 254 and 255 keep the system colours.
std::vector<Color> MakePalette()
{
    std::vector<Color> pal(256, Color{0, 0, 0});
    for (int i = 0; i < 256; ++i) {
        const platform::Rgb s = platform::SystemPaletteEntry(i);
        pal[i] = {s.red, s.green, s.blue};
    }
    for (int i = 0; i < 20; ++i) {
        // Runs from 255 at i = 0 to 20 at i = 19, filling entries 10 to 29.
        const int v = 255 - i * 235 / 19;
        pal[10 + i] = {v, v, v};
    }
    for (int ramp = 2; ramp < 14; ++ramp)
        for (int s = 0; s < 10; ++s)
            pal[10 + 10 * ramp + s] = {Mix(kRamps[ramp].light.r, kRamps[ramp].dark.r, s, 9),
                                       Mix(kRamps[ramp].light.g, kRamps[ramp].dark.g, s, 9),
                                       Mix(kRamps[ramp].light.b, kRamps[ramp].dark.b, s, 9)};
    // 150-213: a four-level colour cube, so pictures find a near colour for anything.
    for (int i = 0; i < 64; ++i) pal[150 + i] = {(i & 3) * 85, ((i >> 2) & 3) * 85, (i >> 4) * 85};
    // 214-229: sixteen more greys.
    for (int i = 0; i < 16; ++i) {
        const int v = 8 + i * 16;
        pal[214 + i] = {v, v, v};
    }
    // 230-243: soft interface tints (the display's own colours replace them on deep screens).
    static constexpr Color kTints[14] = {
        {240, 236, 228}, {236, 233, 226}, {224, 221, 214}, {200, 196, 188}, {176, 172, 164}, {140, 137, 130},
        {110, 108, 104}, {214, 230, 246}, {160, 196, 236}, {246, 224, 200}, {226, 240, 214}, {250, 232, 236},
        {230, 220, 244}, {52, 106, 196},
    };
    for (int i = 0; i < 14; ++i) pal[230 + i] = kTints[i];
    pal[244] = {0, 0, 0};       // outline black
    pal[245] = {255, 255, 255}; // white
    pal[250] = {0, 255, 0};     // key colour of 8-bit pictures
    pal[253] = {255, 0, 255};   // transparent key of 8-bit art
    return pal;
}

// Low byte first, as BMP fields are stored, whatever the byte order of the machine.
void Put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// A 16 x 16 picture of the palette, one pixel per entry in reading order.
std::vector<uint8_t> MakeBmp(const std::vector<Color>& pal)
{
    std::vector<uint8_t> out;
    // The pixels start after a 14-byte file header, a 40-byte info header and 256 colours of 4
    // bytes, at 1078. Rows of 16 bytes are already a multiple of four, so they need no padding.
    const uint32_t pixels = 16 * 16, offset = 14 + 40 + 1024;
    out.push_back('B');
    out.push_back('M');
    Put32(out, offset + pixels);
    Put32(out, 0);
    Put32(out, offset);
    Put32(out, 40);
    Put32(out, 16);
    // A positive height means the rows are stored from the bottom up, which the pixel loop below
    // has to match.
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, 8);
    Put32(out, 0);
    Put32(out, pixels);
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, 256);
    Put32(out, 0);
    for (const Color& c : pal) {
        // BMP colour entries run blue, green, red and a zero byte.
        out.push_back(static_cast<uint8_t>(c.b));
        out.push_back(static_cast<uint8_t>(c.g));
        out.push_back(static_cast<uint8_t>(c.r));
        out.push_back(0);
    }
    // The bottom row goes first, so the first pixel byte is 240 and entry 0 ends up at the top
    // left.
    for (int row = 15; row >= 0; --row)
        for (int col = 0; col < 16; ++col) out.push_back(static_cast<uint8_t>(row * 16 + col));
    return out;
}

std::string MakePalOut(const std::vector<Color>& pal)
{
    std::string out = "KOVI5 PALETTE\n1\n256\n";
    char line[32];
    for (int i = 0; i < 256; ++i) {
        // Index in decimal, colours in hexadecimal: entry 30 becomes " 30 ff f7 e2". A line takes
        // 13 characters and a terminator, well within the buffer.
        std::snprintf(line, sizeof line, "%3d %02x %02x %02x\n", i, pal[i].r, pal[i].g, pal[i].b);
        out += line;
    }
    return out;
}

bool WriteFile(const std::filesystem::path& path, const void* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    // fclose stands first so that the file is closed even after a short write, and an error in
    // flushing the last buffered bytes still counts.
    return std::fclose(f) == 0 && ok;
}

bool Same(const XRGBQuad (&table)[256], const std::vector<Color>& pal)
{
    for (int i = 0; i < 256; ++i)
        if (table[i].red != pal[i].r || table[i].green != pal[i].g || table[i].blue != pal[i].b) return false;
    return true;
}

int Run(const std::vector<std::string>& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: kovi5-content palette OUTDIR\n");
        return 2;
    }
    const std::filesystem::path dir(args[0]);
    std::error_code ec;
    // The error is not looked at here: if the folder cannot be made, opening the first file in it
    // fails and is reported below.
    std::filesystem::create_directories(dir, ec);
    const std::vector<Color> pal = MakePalette();
    const std::vector<uint8_t> bmp = MakeBmp(pal);
    const std::string text = MakePalOut(pal);
    if (!WriteFile(dir / "palette.bmp", bmp.data(), bmp.size()) || !WriteFile(dir / "pal.out", text.data(), text.size())) {
        std::fprintf(stderr, "kovi5-content palette: cannot write into %s\n", dir.c_str());
        return 1;
    }
    // Read both back through the engine's readers.
    XRGBQuad fromBmp[256], fromText[256];
    ReadPaletteBmp(bmp.data(), bmp.size(), fromBmp);
    ReadPalOut(reinterpret_cast<const uint8_t*>(text.data()), text.size(), fromText);
    if (!Same(fromBmp, pal) || !Same(fromText, pal)) {
        std::fprintf(stderr, "kovi5-content palette: the files do not read back as written\n");
        return 1;
    }
    return 0;
}

ContentCommand g_palette("palette", "OUTDIR  write palette.bmp and pal.out", Run);

} // namespace
