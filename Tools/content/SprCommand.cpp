// kovi5-content spr MANIFEST PALETTE OUT: packs PNG or 8-bit BMP frames into multi-frame art (".spr").
//
// The manifest is text, one statement a line ('#' starts a comment; files are found beside the manifest):
//   group [NAME]          starts a group; without a name the group has none
//   encoding auto|1|2|3|4 how the group's frames are coded (before its first frame; auto is the default)
//   frame FILE LEFT TOP   a frame, placed with its top-left corner at (LEFT, TOP)
// Encodings 1 and 4 hold palette indices: colours map to the nearest colour of the fixed palette and
// see-through pixels (alpha below 128, or the palette's transparent colour) to index 253; auto keeps
// the shorter of the two for each frame. Encoding 2 keeps true colours, 3 also half-see-through ones
// (blended in thirds); their groups have 24 bits per pixel.
// The file is read back through the engine's reader and every frame drawn and compared.
#include "ContentCommand.h"

#include "Engine/core/XApex.h"
#include "Engine/draw/FilmstripData.h"
#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/draw/XPalette.h"
#include "Engine/pictures/Xdib.h"
#include "Platform/PathResolver.h"

#include <png.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Turns manifests into frame archives and proves each one by drawing it again. Both commands end
// in PackAll, which loads the palette once and calls PackOne for each pair: parse the manifest,
// decode the pictures, build the whole file in memory, write it, then verify it. The palette has
// to be in the engine's shared drawing state before Verify draws. Encoders and checker share
// Indices and Operation, so the final comparison tests the coding and the placement, not the
// choice of colours. Problems found on the way are thrown as Failure and end the run in PackAll.
constexpr uint8_t kClear = 253;

// Four bytes a pixel in the order red, green, blue, alpha, without row padding: pixel (x, y)
// starts at (y * width + x) * 4. The encoders and the checker rely on this.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba; // rows top-down
};

// The path in file already includes the manifest's folder. The image stays empty until PackOne
// decodes it.
struct Frame {
    std::string file;
    int left = 0, top = 0;
    Image image;
};

// One encoding setting covers all frames of a group, because the pixel depth is stored once per
// group. With auto, frames of the same group may still end up with different codings.
struct Group {
    std::string name;
    int encoding = 0; // 0 auto
    std::vector<Frame> frames;
    bool TrueColour() const { return encoding == 2 || encoding == 3; }
};

// Not derived from std::exception, so only a handler naming this type catches it; PackAll has one.
struct Failure {
    std::string text;
};

[[noreturn]] void Fail(const std::string& text) { throw Failure{text}; }

std::vector<uint8_t> ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) Fail("cannot read " + path.string());
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// True only if the entire text is a decimal number within low to high: "12x" fails because strtol
// stops at the x. out is overwritten even when the result is false, so use it only after success.
bool ParseInt(const std::string& text, long low, long high, long& out)
{
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an older error would otherwise reject
    // a good number.
    errno = 0;
    out = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && !*end && !errno && out >= low && out <= high;
}

// Keeps both sides within the 16-bit size fields Pack writes, and one RGBA image within 4096 *
// 4096 * 4 = 67108864 bytes.
constexpr int kMaxSide = 4096;

Image ReadPng(const fs::path& path)
{
    png_image png;
    // libpng's simplified reader needs a zeroed structure with the version set before the first
    // call.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) Fail(path.string() + ": " + png.message);
    if (png.width == 0 || png.height == 0 || png.width > kMaxSide || png.height > kMaxSide) {
        // After a successful begin the structure owns memory. The finish call releases it by
        // itself, so only this early exit has to do so.
        png_image_free(&png);
        Fail(path.string() + ": frames are 1 to 4096 pixels a side");
    }
    // Makes libpng convert any PNG, grey, indexed or 16-bit, to 8-bit RGBA. It has to be set
    // before PNG_IMAGE_SIZE, which computes from it.
    png.format = PNG_FORMAT_RGBA;
    Image image;
    image.width = int(png.width), image.height = int(png.height);
    image.rgba.resize(PNG_IMAGE_SIZE(png));
    // A row stride of 0 means tightly packed rows from the top, as Image requires. No background
    // is given because alpha is kept.
    if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) Fail(path.string() + ": " + png.message);
    return image;
}

// An uncompressed 8-bit BMP, read by the engine's BMP reader; its colours go through the same mapping as a
// PNG's, and its pixels of the palette's transparent colour become see-through.
Image ReadBmp8(const fs::path& path, const XRGBQuad (&palette)[256])
{
    const std::vector<uint8_t> bytes = ReadAll(path);
    const std::string name = path.string();
    DibBlock dib;
    DibLayout d;
    if (ReadBmpBytes(bytes.data(), bytes.size(), dib) != kErrNone || !GetDibLayout(dib.data(), dib.size(), d))
        Fail(name + ": not a BMP the engine reads");
    const int width = d.header.biWidth, height = d.header.biHeight;
    if (d.header.biBitCount != 8) Fail(name + ": frames are uncompressed 8-bit BMPs");
    if (width > kMaxSide || height > kMaxSide) Fail(name + ": frames are 1 to 4096 pixels a side");
    const XRGBQuad& clear = palette[kClear];
    Image image;
    image.width = width, image.height = height;
    image.rgba.resize(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        // The bitmap stores its bottom row first, so with height 3 the top row y = 0 is stored row
        // 2. rowBytes is the stored row length and need not equal the width.
        const uint8_t* row = dib.data() + d.bitsOffset + d.rowBytes * size_t(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            // A table may have fewer than 256 entries; a larger index would read pixel data or
            // beyond as a colour.
            if (row[x] >= d.colors) Fail(name + ": pixel outside the colour table");
            // The colour table follows the 40-byte header with four bytes an entry, blue first:
            // index 5 is at byte 60.
            const uint8_t* q = dib.data() + 40 + 4 * size_t(row[x]);
            uint8_t* out = image.rgba.data() + (size_t(y) * width + x) * 4;
            out[0] = q[2], out[1] = q[1], out[2] = q[0];
            // Compares colours, not indices, so every table entry with the transparent colour
            // becomes see-through, wherever it stands in the picture's own table.
            out[3] = (q[0] == clear.blue && q[1] == clear.green && q[2] == clear.red) ? 0 : 255;
        }
    }
    return image;
}

// Encoding and frame statements act on the group started last, so the order of lines matters.
// Pictures are not opened here; a wrong file name shows up only when PackOne loads them.
std::vector<Group> ReadManifest(const fs::path& path)
{
    const std::vector<uint8_t> bytes = ReadAll(path);
    std::istringstream text(std::string(bytes.begin(), bytes.end()));
    std::vector<Group> groups;
    std::string line;
    for (int number = 1; std::getline(text, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Cuts at the first '#' anywhere in the line, so neither a file name nor a group name can
        // contain one.
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        // The extra parentheses keep this from being parsed as a function declaration. Splitting
        // at white space means names cannot contain spaces.
        std::vector<std::string> w((std::istream_iterator<std::string>(words)), std::istream_iterator<std::string>());
        if (w.empty()) continue;
        const std::string where = path.string() + ":" + std::to_string(number) + ": ";
        if (w[0] == "group" && w.size() <= 2) {
            groups.emplace_back();
            if (w.size() == 2) {
                // Pack stores the length of the name in a single byte.
                if (w[1].size() > 255) Fail(where + "group names have at most 255 characters");
                groups.back().name = w[1];
            }
        } else if (w[0] == "encoding" && w.size() == 2) {
            long e = 0;
            // Repeating the statement before the first frame is allowed, and the last one counts.
            if (groups.empty() || !groups.back().frames.empty()) Fail(where + "encoding comes before a group's frames");
            if (w[1] == "auto")
                groups.back().encoding = 0;
            else if (ParseInt(w[1], 1, 4, e))
                groups.back().encoding = int(e);
            else
                Fail(where + "encoding is auto or 1 to 4");
        } else if (w[0] == "frame" && w.size() == 4) {
            long left = 0, top = 0;
            if (groups.empty()) Fail(where + "a frame needs a group");
            // The file holds positions as signed 16-bit numbers, so anything wider would be cut
            // when packed.
            if (!ParseInt(w[2], INT16_MIN, INT16_MAX, left) || !ParseInt(w[3], INT16_MIN, INT16_MAX, top))
                Fail(where + "frame positions are -32768 to 32767");
            // Joining paths this way leaves an absolute FILE as it is, without the manifest's
            // folder.
            groups.back().frames.push_back(Frame{(path.parent_path() / w[1]).string(), int(left), int(top), {}});
        } else {
            Fail(where + "expected 'group [NAME]', 'encoding auto|1|2|3|4' or 'frame FILE LEFT TOP'");
        }
    }
    return groups;
}

// Ignores case in s only, so tail must be given in lower case: "A.PNG" matches ".png".
bool EndsWith(const std::string& s, const char* tail)
{
    const size_t n = std::strlen(tail);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != tail[i]) return false;
    return true;
}

// The palette entries art may use: not the ones the display's own colours replace, nor the keys.
bool Usable(int i) { return (i >= 10 && i <= 228) || i == 244 || i == 245; }

// Takes the least squared distance in red, green and blue. The strict comparison lets the lowest
// index win a tie: for red 100, entries with red 90 and 110 are both at distance 100, and the
// earlier one is kept. Since Usable excludes 253, a solid pixel can never turn see-through.
uint8_t Nearest(const XRGBQuad (&palette)[256], int r, int g, int b)
{
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < 256; ++i) {
        if (!Usable(i)) continue;
        const long dr = r - palette[i].red, dg = g - palette[i].green, db = b - palette[i].blue;
        const long d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance) best = i, bestDistance = d;
    }
    return uint8_t(best);
}

// Palette indices of a frame, 253 for see-through pixels.
std::vector<uint8_t> Indices(const Image& image, const XRGBQuad (&palette)[256])
{
    std::vector<uint8_t> out(size_t(image.width) * image.height);
    // Drawn art has few colours: remember each one's index rather than search the palette per pixel.
    std::unordered_map<uint32_t, uint8_t> known;
    for (size_t p = 0; p < out.size(); ++p) {
        const uint8_t* c = image.rgba.data() + p * 4;
        if (c[3] < 128) {
            out[p] = kClear;
            continue;
        }
        // Alpha is left out of the key because every pixel that gets here counts as solid.
        const uint32_t rgb = uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
        // The 0 is a placeholder: a colour seen for the first time is searched for on the next
        // line and its entry filled in.
        auto [at, added] = known.try_emplace(rgb, 0);
        if (added) at->second = Nearest(palette, c[0], c[1], c[2]);
        out[p] = at->second;
    }
    return out;
}

// Runs may go on across row ends; see-through pixels at the very end need no run.
size_t CodedEnd(const std::vector<uint8_t>& indices)
{
    size_t end = indices.size();
    while (end > 0 && indices[end - 1] == kClear) --end;
    // 0 for a frame that is see-through throughout, which then codes to no bytes at all.
    return end;
}

// Alternates see-through runs, one byte each, with solid runs, a count followed by their indices.
// The pixels 253 253 253 20 21 become 131, 2, 20, 21: 131 is 128 plus a skip of three.
std::vector<uint8_t> Encode1(const std::vector<uint8_t>& px)
{
    std::vector<uint8_t> out;
    const size_t end = CodedEnd(px);
    for (size_t i = 0; i < end;) {
        const bool clear = px[i] == kClear;
        size_t n = 1;
        while (n < 128 && i + n < end && (px[i + n] == kClear) == clear) ++n;
        // The top bit marks a see-through run and seven bits hold the count. A full run of 128
        // does not fit and is written as 0, so 0 stands for 128 and never for an empty run.
        out.push_back(uint8_t((clear ? 128 : 0) | (n & 127)));
        if (!clear) out.insert(out.end(), px.begin() + long(i), px.begin() + long(i + n));
        i += n;
    }
    return out;
}

// Mixes fills, a count with the top bit set and one index, with literal runs of differing pixels.
// The pixels 20 20 20 20 30 31 become 132, 20, 2, 30, 31.
std::vector<uint8_t> Encode4(const std::vector<uint8_t>& px)
{
    std::vector<uint8_t> out;
    const size_t end = CodedEnd(px);
    // Length of the run of equal pixels from i, at least 1 and capped at 128, the longest a count
    // can express.
    auto same = [&](size_t i) {
        size_t n = 1;
        while (n < 128 && i + n < end && px[i + n] == px[i]) ++n;
        return n;
    };
    for (size_t i = 0; i < end;) {
        size_t n = same(i);
        // Three alike are worth a fill; see-through pixels always are (253 fills nothing).
        if (n >= 3 || px[i] == kClear) {
            out.push_back(uint8_t(128 | (n & 127)));
            out.push_back(px[i]);
            i += n;
            continue;
        }
        // Gathers literals until a see-through pixel or three alike follow; a pair stays inside,
        // so 20 21 21 22 is one run of four. The test above has already refused both cases for
        // pixel i, so n ends at 1 or more and the loop advances.
        n = 0;
        while (n < 128 && i + n < end && px[i + n] != kClear && same(i + n) < 3) ++n;
        out.push_back(uint8_t(n & 127));
        out.insert(out.end(), px.begin() + long(i), px.begin() + long(i + n));
        i += n;
    }
    return out;
}

// Encoding 3's operation for a pixel: 0 see-through, 64 a third of the colour, 128 two thirds, 192 all of it.
// Encoding 2 knows only see-through and solid.
int Operation(const uint8_t* rgba, int encoding)
{
    const int a = rgba[3];
    if (encoding == 2) return a < 128 ? 0 : 192;
    // The limits lie halfway between the thirds of 255, so alpha rounds to the nearest third: 85
    // gives 64, 170 gives 128, and 42 is still nothing.
    return a < 43 ? 0 : a < 128 ? 64 : a < 213 ? 128 : 192;
}

// The same run scheme as Encode1, with three colour bytes a pixel in place of an index. In
// encoding 3, five pixels at two thirds become 128 + 5 = 133 followed by 15 bytes.
std::vector<uint8_t> EncodeColour(const Image& image, int encoding)
{
    std::vector<uint8_t> out;
    const size_t count = size_t(image.width) * image.height;
    const uint8_t* px = image.rgba.data();
    size_t end = count;
    while (end > 0 && Operation(px + (end - 1) * 4, encoding) == 0) --end;
    // Encoding 3 uses the top two bits of the byte for the operation, which leaves six for the
    // count; a full run of 64 is written as 0 there.
    const size_t longest = encoding == 2 ? 128 : 64;
    for (size_t i = 0; i < end;) {
        const int op = Operation(px + i * 4, encoding);
        size_t n = 1;
        while (n < longest && i + n < end && Operation(px + (i + n) * 4, encoding) == op) ++n;
        if (encoding == 2)
            out.push_back(uint8_t((op == 0 ? 128 : 0) | (n & 127)));
        else
            out.push_back(uint8_t(op | (n & 63)));
        // See-through runs carry no colours. The others are stored blue, green, red, the reverse
        // of Image's order.
        if (op != 0)
            for (size_t k = i; k < i + n; ++k) out.insert(out.end(), {px[k * 4 + 2], px[k * 4 + 1], px[k * 4]});
        i += n;
    }
    return out;
}

// Low byte first whatever the machine's own order: 0x1234 becomes 0x34, 0x12. Bits above the
// sixteenth are dropped.
void Put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// Here encoding is the one really used, 1 to 4; auto has been settled by then.
struct Coded {
    int encoding;
    std::vector<uint8_t> bytes;
};

Coded EncodeFrame(const Group& group, const Frame& frame, const XRGBQuad (&palette)[256])
{
    if (group.TrueColour()) return {group.encoding, EncodeColour(frame.image, group.encoding)};
    const std::vector<uint8_t> px = Indices(frame.image, palette);
    if (group.encoding == 1) return {1, Encode1(px)};
    if (group.encoding == 4) return {4, Encode4(px)};
    Coded one{1, Encode1(px)}, four{4, Encode4(px)};
    // A tie goes to encoding 1.
    return four.bytes.size() < one.bytes.size() ? four : one;
}

// Lays out the group count, one offset per group, then the group bodies. A body is the name,
// depth, frame count and frame records, then the block with the coded pixels of all its frames.
std::vector<uint8_t> Pack(const std::vector<Group>& groups, const XRGBQuad (&palette)[256])
{
    std::vector<std::vector<uint8_t>> bodies;
    for (const Group& g : groups) {
        std::vector<uint8_t> body;
        // A nameless group is just this zero byte; the terminating zero is written only after an
        // actual name.
        body.push_back(uint8_t(g.name.size()));
        if (!g.name.empty()) {
            body.insert(body.end(), g.name.begin(), g.name.end());
            body.push_back(0);
        }
        Put32(body, g.TrueColour() ? 24 : 8);
        Put32(body, uint32_t(g.frames.size()));
        std::vector<uint8_t> block;
        for (const Frame& f : g.frames) {
            const Coded c = EncodeFrame(g, f, palette);
            // Negative positions are kept in two's complement: -1 is stored as 0xFF, 0xFF.
            Put16(body, uint16_t(int16_t(f.left)));
            Put16(body, uint16_t(int16_t(f.top)));
            Put32(body, 0);
            // Height comes before width, unlike left and top, which are in x, y order.
            Put16(body, uint16_t(f.image.height));
            Put16(body, uint16_t(f.image.width));
            // Where this frame's data starts within the block, so it must be taken before the data
            // is appended below.
            Put32(body, uint32_t(block.size()));
            Put32(body, 0);
            Put32(body, uint32_t(c.encoding));
            // The stored length includes its own four bytes: 10 coded bytes are stored as 14, and
            // the next frame's offset is 14 higher.
            Put32(block, uint32_t(c.bytes.size() + 4));
            block.insert(block.end(), c.bytes.begin(), c.bytes.end());
        }
        if (block.size() > size_t(INT32_MAX)) Fail("group " + g.name + " holds too many pixels");
        Put32(body, uint32_t(block.size()));
        body.insert(body.end(), block.begin(), block.end());
        bodies.push_back(std::move(body));
    }
    std::vector<uint8_t> out;
    Put32(out, uint32_t(groups.size()));
    // Offsets count from the first body, not from the start of the file: bodies of 100 and 60
    // bytes get 0 and 100.
    uint32_t offset = 0;
    for (const auto& body : bodies) {
        // Added in 64 bits so that the test itself cannot wrap round.
        if (uint64_t(offset) + body.size() > uint64_t(INT32_MAX)) Fail("the art is too large for one file");
        Put32(out, offset);
        offset += uint32_t(body.size());
    }
    for (const auto& body : bodies) out.insert(out.end(), body.begin(), body.end());
    return out;
}

// What a frame must look like drawn over a background of `back` in every byte.
std::vector<uint8_t> Expected(const Group& g, const Frame& f, const XRGBQuad (&palette)[256], uint8_t back)
{
    const size_t count = size_t(f.image.width) * f.image.height;
    // Three bytes a pixel in the order blue, green, red, rows from the top and unpadded. Pixels
    // left at back are the see-through ones.
    std::vector<uint8_t> out(count * 3, back);
    const std::vector<uint8_t> px = g.TrueColour() ? std::vector<uint8_t>() : Indices(f.image, palette);
    for (size_t p = 0; p < count; ++p) {
        uint8_t* o = out.data() + p * 3;
        if (!g.TrueColour()) {
            if (px[p] != kClear) o[0] = palette[px[p]].blue, o[1] = palette[px[p]].green, o[2] = palette[px[p]].red;
            continue;
        }
        const uint8_t* c = f.image.rgba.data() + p * 4;
        const uint8_t bgr[3] = {c[2], c[1], c[0]};
        const int op = Operation(c, g.encoding);
        for (int k = 0; k < 3; ++k) {
            if (op == 192) o[k] = bgr[k];
            // Whole-number division rounds down, and Verify compares exactly, so the rounding
            // matters: over 64, a colour of 200 gives (128 + 200) / 3 = 109, and two thirds of it
            // (64 + 400) / 3 = 154.
            if (op == 64) o[k] = uint8_t((2 * back + bgr[k]) / 3);
            if (op == 128) o[k] = uint8_t((back + 2 * bgr[k]) / 3);
        }
    }
    return out;
}

// Loads the written file through the engine and draws every frame.
void Verify(const fs::path& out, const std::vector<Group>& groups, const XRGBQuad (&palette)[256])
{
    platform::PathResolver& resolver = platform::ThePathResolver();
    const fs::path folder = fs::absolute(out).parent_path();
    // Both roots become the output's folder, so the bare file name below is looked up there. The
    // resolver is shared by the process and stays set this way afterwards.
    resolver.SetRoots(folder, folder);
    const std::string name = std::string(1, '\\').append(out.filename().string());
    Kovi5Filmstrip strip(nullptr);
    strip.LoadFilmstrip(name.c_str());
    const FilmstripData* data = strip.GetData();
    if (!data || data->groups.size() != groups.size()) Fail("the file reads back with other groups");
    // Not 0, so that a pixel left untouched differs from one painted black.
    constexpr uint8_t kBack = 0x40;
    // Runs on across groups, as the engine is asked for frames by one number for the whole file.
    // PackOne's limit keeps it within short.
    int number = 0;
    for (size_t gi = 0; gi < groups.size(); ++gi) {
        const Group& g = groups[gi];
        if (data->groups[gi].name != g.name || data->groups[gi].frames.size() != g.frames.size())
            Fail("group " + std::to_string(gi) + " reads back otherwise");
        for (const Frame& f : g.frames) {
            const XRect bounds = strip.GetBounds(short(number));
            if (bounds != XRect(f.left, f.top, f.left + f.image.width, f.top + f.image.height))
                Fail(f.file + ": reads back at another place");
            XDrawPort port;
            const XRect r(0, 0, f.image.width, f.image.height);
            port.XInitPort(&r, 24, false, true, false);
            std::memset(port.GetBits(), kBack, size_t(port.GetByteSize()));
            strip.DrawFilmstripImage(short(number), &port, &r, nullptr);
            const std::vector<uint8_t> want = Expected(g, f, palette, kBack);
            for (int y = 0; y < f.image.height; ++y) {
                // The port's rows are stored from the bottom up while the expected ones run from
                // the top. Only width * 3 bytes are compared, which leaves row padding out.
                const uint8_t* got = port.GetBits() + size_t(f.image.height - 1 - y) * port.GetRowBytes();
                if (std::memcmp(got, want.data() + size_t(y) * f.image.width * 3, size_t(f.image.width) * 3) != 0)
                    Fail(f.file + ": draws otherwise than it was given");
            }
            ++number;
        }
    }
}

// One manifest's art, written to out and read back through the engine.
void PackOne(const fs::path& manifest, const XRGBQuad (&palette)[256], const fs::path& out)
{
    std::vector<Group> groups = ReadManifest(manifest);
    size_t frames = 0;
    for (Group& g : groups)
        for (Frame& f : g.frames) {
            ++frames;
            // Whatever does not end in .png is taken for a BMP. All pictures stay in memory, since
            // Verify needs them again after packing.
            f.image = EndsWith(f.file, ".png") ? ReadPng(f.file) : ReadBmp8(f.file, palette);
        }
    if (frames > size_t(FilmstripData::kMaxFrames)) Fail("at most 32767 frames");
    const std::vector<uint8_t> bytes = Pack(groups, palette);

    std::error_code ec;
    // The error code is ignored on purpose: if the folder is missing afterwards, opening the file
    // fails and is reported below.
    if (out.has_parent_path()) fs::create_directories(out.parent_path(), ec);
    FILE* file = std::fopen(out.c_str(), "wb");
    bool ok = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Buffered data may reach the disk only on closing, so a failed close counts as a failed
    // write. fclose stands before ok so that the file is closed even after a short write.
    if (file) ok = std::fclose(file) == 0 && ok;
    if (!ok) Fail("cannot write " + out.string());
    Verify(out, groups, palette);
}

// Packs each (manifest, out) pair with one palette.
int PackAll(const char* command, const std::string& paletteBmp,
            const std::vector<std::pair<std::string, std::string>>& pairs)
{
    // Declared outside the try block so that the handlers know which output was in progress. It is
    // still empty if the palette fails, and then nothing is removed.
    fs::path out;
    try {
        const std::vector<uint8_t> paletteFile = ReadAll(paletteBmp);
        XRGBQuad palette[256];
        ReadPaletteBmp(paletteFile.data(), paletteFile.size(), palette);
        // Verify draws through the engine but computes the expected pixels from the local array,
        // so both must hold the same colours before the first pair.
        std::memcpy(XAbstractDraw::theirIdealBitmap.colors, palette, sizeof palette);
        ++XAbstractDraw::theirPaletteSerial;
        for (const auto& [manifest, target] : pairs) {
            out = target;
            PackOne(manifest, palette, out);
        }
    } catch (const Failure& f) {
        std::fprintf(stderr, "kovi5-content %s: %s\n", command, f.text.c_str());
        // Leaves no partial or rejected art behind. This also deletes an older file of that name,
        // even if the manifest failed before writing began. Outputs of earlier pairs stay, and
        // later pairs are not tried.
        if (!out.empty()) std::remove(out.c_str());
        return 1;
    } catch (ErrorType e) {
        std::fprintf(stderr, "kovi5-content %s: error %d (%s)\n", command, int(e), XApex::theirErrorParamString1);
        if (!out.empty()) std::remove(out.c_str());
        return 1;
    }
    return 0;
}

// The palette is the second argument here but the first in spr-each. Returns 2 for wrong usage and
// 1 for failed packing.
int Run(const std::vector<std::string>& args)
{
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: kovi5-content spr MANIFEST PALETTE.bmp OUT.spr\n");
        return 2;
    }
    return PackAll("spr", args[1], {{args[0], args[2]}});
}

// The build packs hundreds of small pieces of art, and each start of the tool costs more than packing one.
int RunEach(const std::vector<std::string>& args)
{
    // A palette plus whole pairs is always an odd number: two pairs make five arguments.
    if (args.size() < 3 || args.size() % 2 == 0) {
        std::fprintf(stderr, "usage: kovi5-content spr-each PALETTE.bmp MANIFEST OUT.spr [MANIFEST OUT.spr]...\n");
        return 2;
    }
    std::vector<std::pair<std::string, std::string>> pairs;
    for (size_t i = 1; i + 1 < args.size(); i += 2) pairs.emplace_back(args[i], args[i + 1]);
    return PackAll("spr-each", args[0], pairs);
}

ContentCommand g_spr("spr", "MANIFEST PALETTE.bmp OUT.spr  pack PNG or 8-bit BMP frames into multi-frame art", Run);
ContentCommand g_sprEach("spr-each", "PALETTE.bmp MANIFEST OUT.spr [MANIFEST OUT.spr]...  spr for many manifests",
                         RunEach);

} // namespace
