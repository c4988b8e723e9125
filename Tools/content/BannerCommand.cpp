// Banner bitmaps: a 24-bit BMP filled with one colour inside a darker frame, e.g. an edition module's logo.
#include "ContentCommand.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds a complete BMP in memory and writes it to disk in one call, so bad arguments are rejected
// before a file is opened. RunBanner parses its arguments, sizes a zeroed buffer, then patches
// header fields into it through Put16 and Put32. Those two store little-endian bytes at fixed
// offsets without growing the buffer, so it must already have its full size.
void Put16(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    out[at] = uint8_t(v), out[at + 1] = uint8_t(v >> 8);
}

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (8 * i));
}

bool ParseSize(const std::string& text, long& out)
{
    char* end = nullptr;
    errno = 0;
    // A number too large for long sets errno, and trailing characters leave end short of the
    // terminator.
    out = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && !*end && !errno && out >= 1 && out <= 4096;
}

// "RRGGBB" in hexadecimal.
bool ParseColour(const std::string& text, uint8_t rgb[3])
{
    // Checked first because strtoul alone would also accept spaces, a sign or a 0x prefix.
    if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
    unsigned long v = std::strtoul(text.c_str(), nullptr, 16);
    rgb[0] = uint8_t(v >> 16), rgb[1] = uint8_t(v >> 8), rgb[2] = uint8_t(v);
    return true;
}

int RunBanner(const std::vector<std::string>& args)
{
    long width = 0, height = 0;
    uint8_t rgb[3];
    if (args.size() != 4 || !ParseSize(args[1], width) || !ParseSize(args[2], height) || !ParseColour(args[3], rgb)) {
        std::fprintf(stderr, "usage: kovi5-content bmp-banner OUT WIDTH HEIGHT RRGGBB (sizes 1 to 4096)\n");
        return 1;
    }
    // BMP rows are padded to a multiple of 4 bytes: width 5 gives 15 bytes, rounded up to 16.
    const size_t rowBytes = (size_t(width) * 3 + 3) & ~size_t(3);
    const size_t imageSize = rowBytes * size_t(height);
    std::vector<uint8_t> out(54 + imageSize);
    out[0] = 'B', out[1] = 'M';
    Put32(out, 2, uint32_t(out.size()));
    Put32(out, 10, 54);
    Put32(out, 14, 40);
    Put32(out, 18, uint32_t(width));
    Put32(out, 22, uint32_t(height)); // bottom-up rows
    Put16(out, 26, 1);
    Put16(out, 28, 24);
    Put32(out, 34, uint32_t(imageSize));
    for (long y = 0; y < height; ++y) {
        for (long x = 0; x < width; ++x) {
            // A picture at most 4 pixels wide or high is all frame.
            bool frame = x < 2 || y < 2 || x >= width - 2 || y >= height - 2;
            uint8_t* p = out.data() + 54 + size_t(y) * rowBytes + size_t(x) * 3;
            // BMP stores blue first, hence the reversed index.
            for (int c = 0; c < 3; ++c) p[2 - c] = frame ? uint8_t(rgb[c] / 2) : rgb[c];
        }
    }
    FILE* file = std::fopen(args[0].c_str(), "wb");
    bool ok = file && std::fwrite(out.data(), 1, out.size(), file) == out.size();
    // fclose comes before ok so the file is closed even after a short write, and its flush can
    // still fail.
    if (file) ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        std::fprintf(stderr, "kovi5-content bmp-banner: cannot write %s\n", args[0].c_str());
        std::remove(args[0].c_str());
        return 1;
    }
    return 0;
}

ContentCommand bannerCommand("bmp-banner", "OUT WIDTH HEIGHT RRGGBB  write a framed one-colour 24-bit BMP",
                             RunBanner);

} // namespace
