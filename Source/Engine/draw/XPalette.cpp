/*
 * Loads the 256 colours the program draws with and builds the logical palette for the display.
 * CreateKoviPalette reads them from a bitmap, or from a text listing if the bitmap can't be read,
 * and lays system colours over certain slots. The result goes into the shared ideal bitmap and its
 * copy before BuildLogicalPalette merges it with the system's entries. The two readers work on
 * bytes already in memory and raise a data corruption error when these are too short or malformed.
 */
#include "Engine/draw/XPalette.h"

#include "Engine/core/XApex.h"
#include "Engine/files/XPlatGlobals.h"
#include "Platform/Presenter.h"
#include "Platform/Trace.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kPaletteBmp = "\\Art\\palette.bmp";
constexpr const char* kPalOut = "\\Art\\pal.out";
constexpr size_t kBmpTableOffset = 54;
constexpr size_t kPalOutLineLimit = 256;

// The indices that take the interface colours 0 to 19 on displays deeper than 8 bits.
constexpr int kSysColorSlots[20] = {8,   9,   229, 230, 231, 232, 233, 234, 235, 236,
                                    237, 238, 239, 240, 241, 242, 243, 246, 247, 255};

// Reads a whole file below the content root; the palette's only contact with the file system.
// Until the program's path resolver takes over, the root is KOVI_ROOT (else the current folder).
bool LoadArtFile(const char* name, std::vector<uint8_t>& out)
{
    const char* root = std::getenv("KOVI_ROOT");
    std::string path = root && *root ? root : ".";
    for (const char* p = name; *p; ++p) path += *p == '\\' ? '/' : *p;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    out.clear();
    uint8_t chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) out.insert(out.end(), chunk, chunk + n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

int DisplayDepth()
{
    const platform::Presenter* p = platform::CurrentPresenter();
    // Without a presenter the display counts as 32 bits deep, so the interface colours are filled
    // in as well.
    return p ? p->ScreenDepth() : 32;
}

XRGBQuad Quad(platform::Rgb c) { return {c.blue, c.green, c.red, 0}; }

// One hexadecimal number after optional blanks and an optional 0x; false when there is none.
bool ParseHex(const char*& p, const char* end, int& value)
{
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    // The prefix is skipped only if a hexadecimal digit follows, so a bare "0x" reads as the
    // number 0 and stops at the x.
    if (end - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && end - p >= 3 && std::isxdigit(static_cast<unsigned char>(p[2])))
        p += 2;
    value = 0;
    const char* start = p;
    for (; p < end && std::isxdigit(static_cast<unsigned char>(*p)); ++p) {
        const char c = *p;
        const int digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
        value = value * 16 + digit;
        // Leaving at the first value above 255 also keeps a long row of digits from overflowing.
        if (value > 255) return false;
    }
    return p > start;
}

} // namespace

// Copies the colour table straight from its fixed offset, which in a BMP follows the 14-byte file
// header and a 40-byte info header. Only the size is checked, not the headers.
void ReadPaletteBmp(const uint8_t* data, size_t size, XRGBQuad (&table)[256])
{
    if (!data || size < kBmpTableOffset + sizeof table) KoviRaiseText(kErrDataCorruption, kPaletteBmp);
    std::memcpy(table, data + kBmpTableOffset, sizeof table);
}

// Skips three lines, then needs 256 colour lines of red, green and blue in hexadecimal. "12 0xFF
// 0x80 0x00" loses its first three characters and gives 255, 128, 0. A blank or missing colour
// line raises an error, and table is written only once all lines have been read.
void ReadPalOut(const uint8_t* data, size_t size, XRGBQuad (&table)[256])
{
    const char* p = reinterpret_cast<const char*>(data);
    const char* end = p + (data ? size : 0);
    XRGBQuad parsed[256];
    for (int line = 0; line < 3 + 256; ++line) {
        if (p >= end) KoviRaiseText(kErrDataCorruption, kPalOut);
        const char* eol = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        const char* lineEnd = eol ? eol : end;
        const char* next = eol ? eol + 1 : end;
        if (lineEnd > p && lineEnd[-1] == '\r') --lineEnd;
        if (lineEnd - p > static_cast<ptrdiff_t>(kPalOutLineLimit)) lineEnd = p + kPalOutLineLimit;
        if (line >= 3) {
            // The first three characters of a colour line are not read.
            if (lineEnd - p < 4) KoviRaiseText(kErrDataCorruption, kPalOut);
            const char* q = p + 3;
            int red, green, blue;
            if (!ParseHex(q, lineEnd, red) || !ParseHex(q, lineEnd, green) || !ParseHex(q, lineEnd, blue))
                KoviRaiseText(kErrDataCorruption, kPalOut);
            parsed[line - 3] = {static_cast<uint8_t>(blue), static_cast<uint8_t>(green), static_cast<uint8_t>(red), 0};
        }
        p = next;
    }
    std::memcpy(table, parsed, sizeof table);
}

// With use 1 the reserved entries are split between both ends: 20 reserved leave 0 to 9 and 246 to
// 255 to the system. With use 2 all are ours except black at 0 and white at 255. Any other use
// returns null, which the caller has to expect.
std::unique_ptr<XLogPalette> BuildLogicalPalette(int use, int reserved, const XRGBQuad (&table)[256],
                                                 const platform::Rgb (&systemPalette)[256])
{
    auto ours = [&](int i) { return XPaletteEntry{table[i].red, table[i].green, table[i].blue, 1}; };
    auto theirs = [&](int i) {
        return XPaletteEntry{systemPalette[i].red, systemPalette[i].green, systemPalette[i].blue, 0};
    };
    switch (use) {
    case 1: {
        auto pal = std::make_unique<XLogPalette>();
        const int half = std::clamp(reserved, 0, 256) / 2;
        for (int i = 0; i < 256; ++i) pal->palPalEntry[i] = (i < half || i > 255 - half) ? theirs(i) : ours(i);
        return pal;
    }
    case 2: {
        auto pal = std::make_unique<XLogPalette>();
        for (int i = 0; i < 256; ++i) pal->palPalEntry[i] = ours(i);
        pal->palPalEntry[0] = {0, 0, 0, 0};
        pal->palPalEntry[255] = {255, 255, 255, 0};
        return pal;
    }
    case 0:
        platform::Trace(platform::kTraceWarning, "#### WARNING: GetSystemPaletteUse returned %d", errno);
        return nullptr;
    default:
        return nullptr;
    }
}

std::unique_ptr<XLogPalette> XAbstractDraw::CreateKoviPalette()
{
    const int depth = DisplayDepth();
    if (CShlGlobals* g = Get_ShlGlobals()) g->mBitsPerPixel = depth;

    // Built aside, so a file that fails to read leaves the palette in use untouched.
    XRGBQuad table[256];
    std::memcpy(table, theirIdealBitmap.colors, sizeof table);
    std::vector<uint8_t> bytes;
    // The listing is tried only when the bitmap can't be read. A bitmap that reads but is too
    // short raises an error instead.
    if (LoadArtFile(kPaletteBmp, bytes)) {
        ReadPaletteBmp(bytes.data(), bytes.size(), table);
    } else {
        if (!LoadArtFile(kPalOut, bytes)) KoviRaiseText(kErrFileNotFound, kPalOut);
        ReadPalOut(bytes.data(), bytes.size(), table);
    }

    platform::Rgb system[256];
    for (int i = 0; i < 256; ++i) system[i] = platform::SystemPaletteEntry(i);
    // The order of these writes matters, because later ones win. Above 8 bits the interface
    // colours replace 8, 9, 246, 247 and the white at 255. Slots 243 and 231 come last, so they
    // hold the highlight and menu colours at every depth.
    for (int i : {8, 9, 246, 247}) table[i] = Quad(system[i]);
    table[0] = {0, 0, 0, 0};
    table[255] = {255, 255, 255, 0};
    if (depth > 8)
        for (int n = 0; n < 20; ++n) table[kSysColorSlots[n]] = Quad(platform::SystemColor(n));
    table[243] = Quad(platform::SystemColor(platform::kSysColorHighlight));
    table[231] = Quad(platform::SystemColor(platform::kSysColorMenu));

    std::memcpy(theirIdealBitmap.colors, table, sizeof table);
    theirIdealBitmapCopy = theirIdealBitmap;
    // The serial goes up only when both bitmaps hold the new colours, and does so even if the
    // logical palette below turns out null.
    ++theirPaletteSerial;
    return BuildLogicalPalette(platform::SystemPaletteUse(), platform::SystemReservedEntries(), table, system);
}
