// A filmstrip's single picture: made from a BMP or JPEG through the picture readers, checked, and cut into
// the carrying case's skins.
#include "Engine/core/XApex.h"
#include "Engine/core/XUserMessages.h"
#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/files/Kovifopen.h"
#include "Engine/files/ProgramModule.h"
#include "Engine/files/XMemory.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/pictures/Xdib.h"

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>

namespace {

// Built byte by byte, least significant first, so it works at any alignment and on any host byte
// order. The caller must make sure that four bytes are there.
uint32_t GetU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t GetU16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

constexpr const char* kNot8Bit = "(Not 8 bit art)";
// Pictures from 8-bit BMPs are cropped to what is not this colour.
constexpr int kPictureKey = 250;

// The palette index of a colour-table entry: its own index when that is the game palette's colour there (1 to
// 254 only), else the nearest palette colour.
uint8_t MatchIndex(int i, const uint8_t* quad)
{
    // Table entries are stored blue, green, red, while the lookup takes red first, hence the
    // reversed arguments below. Trying the entry's own index first keeps a pixel's index unchanged
    // where the palette holds the same colour more than once.
    const XRGBQuad& game = XAbstractDraw::theirIdealBitmap.colors[i];
    if (i >= 1 && i <= 254 && quad[0] == game.blue && quad[1] == game.green && quad[2] == game.red) return uint8_t(i);
    return XDrawPort::ITableLookup(quad[2], quad[1], quad[0]);
}

// A colour argument as the drawing routines take it: 255 is 244, 0 is 245, 8 is 7 and 9 is 248.
uint8_t SubstituteColour(int colour)
{
    switch (colour) {
    case 255: return 244;
    case 0: return 245;
    case 8: return 7;
    case 9: return 248;
    default: return uint8_t(colour);
    }
}

// The manager must stay the first member: the library hands back only a pointer to it, and
// JpegCheckFailed casts that pointer to the whole struct to reach the jump buffer.
struct JpegCheckError {
    jpeg_error_mgr manager;
    std::jmp_buf back;
};

// The library requires that this hook does not return, and its default one ends the process.
// Jumping back turns a bad header into a plain false.
void JpegCheckFailed(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegCheckError*>(info->err)->back, 1); }
void JpegCheckSilent(j_common_ptr) {}

// Whether the decoder accepts the header of a JPEG held in memory. Nothing with a destructor lives here, so the
// decoder's error hook may jump back out.
bool JpegHeaderReads(const uint8_t* data, size_t size)
{
    // The library takes the length as an unsigned long, which is narrower than size_t on some
    // platforms; the last test keeps the cast below from cutting the size short.
    if (!data || size == 0 || size > ULONG_MAX) return false;
    jpeg_decompress_struct info;
    JpegCheckError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JpegCheckFailed;
    error.manager.output_message = JpegCheckSilent;
    // The jump target is set before the decoder is created, so an error in any of the library
    // calls below it lands here. The decoder's memory is then released on this path as well.
    if (setjmp(error.back)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    // With TRUE, a stream that holds tables but no image is an error and takes the jump. Only the
    // header is read, so damage in the pixel data goes unnoticed here.
    const bool ok = jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK;
    jpeg_destroy_decompress(&info);
    return ok;
}

} // namespace

bool Kovi5Filmstrip::LoadBMP(char const* name, bool eightBit, bool to24, bool keepStoredOrder)
{
    if (!name) return false;
    // Opened before BuildPicture releases anything, so a file that does not open leaves the
    // present contents as they were.
    std::unique_ptr<XMemory> dib = XOpenDIB(name, mLibraryList, true);
    if (!dib) KoviRaiseText(kErrAssetNotFound, name);
    const auto* bytes = static_cast<const uint8_t*>(dib->XLock());
    try {
        BuildPicture(bytes, bytes ? size_t(dib->size) : 0, eightBit, to24, keepStoredOrder, name);
    } catch (ErrorType) {
        // The block must be unlocked on the failing path too, before the error travels on to the
        // caller.
        dib->XUnlock();
        throw;
    }
    dib->XUnlock();
    return true;
}

bool Kovi5Filmstrip::LoadBMP(XMemory* file, bool eightBit, bool to24, bool keepStoredOrder)
{
    if (!file) return false;
    ErrorType why = kErrNone;
    std::unique_ptr<XMemory> dib = XReadBMP(file, &why);
    // The reader's own reason is raised when it gave one; the general bad-BMP error covers a
    // failure without a reason.
    if (!dib) KoviRaise(why != kErrNone ? why : kErrInvalidBmp);
    const auto* bytes = static_cast<const uint8_t*>(dib->XLock());
    try {
        BuildPicture(bytes, bytes ? size_t(dib->size) : 0, eightBit, to24, keepStoredOrder, "");
    } catch (ErrorType) {
        dib->XUnlock();
        throw;
    }
    dib->XUnlock();
    return true;
}

void Kovi5Filmstrip::BuildPicture(const uint8_t* dib, size_t size, bool eightBit, bool to24, bool keepStoredOrder,
                                  char const* detail)
{
    // From here on the old contents are gone, even if the new bitmap turns out to be unusable and
    // an error is raised.
    Release();
    if (eightBit) {
        // Forcing 8 bits skips the palette check, so an 8-bit bitmap ends up as indices whatever
        // the screen depth. Deeper bitmaps still become true colour inside IndexedFromDib.
        IndexedFromDib(dib, size, kPictureKey, true, detail);
    } else {
        if (!mPicture.CreateFromBMP(dib, size, keepStoredOrder, to24)) KoviRaiseText(kErrDataCorruption, detail);
        mMode = kModePicture;
    }
    mLoaded = true;
}

namespace {

// A packed bitmap read from a memory block holding a BMP; raises the reader's error.
DibBlock ReadBlock(XMemory* bmp)
{
    DibBlock dib;
    if (!bmp) KoviRaise(kErrInvalidBmp);
    const auto* bytes = static_cast<const uint8_t*>(bmp->XLock());
    const ErrorType why = ReadBmpBytes(bytes, bytes ? size_t(bmp->size) : 0, dib);
    // Unlocked before the result is looked at, so the raise below cannot leave the caller's block
    // locked.
    bmp->XUnlock();
    if (why != kErrNone) KoviRaise(why);
    return dib;
}

int ScreenDepth()
{
    // The screen port decides when there is one, then the shell's globals; with neither, 32 is
    // assumed, which counts as deeper than 8 bits in IndexedFromDib.
    if (XDrawPort::theirScreenDrawPort) return XDrawPort::theirScreenDrawPort->GetDepth();
    const CShlGlobals* g = Get_ShlGlobals();
    return g ? g->mBitsPerPixel : 32;
}

// Whether the colours an 8-bit picture uses (from entry 10) are all colours of the fixed palette.
bool UsesTheFixedPalette(const uint8_t* dib, const DibLayout& d)
{
    // Looks at the colour table alone, not at which entries the pixels use. A count of 0 or above
    // 228 becomes 228, so a full 256-colour table has entries 10 to 227 checked. A table of 16 has
    // 10 to 15 checked, and one of 10 or fewer passes without a comparison.
    int used = int(d.header.biClrUsed);
    if (used == 0 || used > 228) used = 228;
    used = std::min(used, d.colors);
    for (int i = 10; i < used; ++i) {
        const uint8_t* q = dib + 40 + 4 * i;
        bool found = false;
        // A colour may sit at any index of the fixed palette; MatchIndex later translates the
        // indices, so the order of the table does not matter.
        for (const XRGBQuad& c : XAbstractDraw::theirIdealBitmap.colors)
            if (c.blue == q[0] && c.green == q[1] && c.red == q[2]) {
                found = true;
                break;
            }
        if (!found) return false;
    }
    return true;
}

} // namespace

void Kovi5Filmstrip::LoadIndexedPicture(XMemory* bmp, int keyColour, bool force8)
{
    // The block is read before Release, so one that cannot be read raises while the old contents
    // are still in place.
    const DibBlock dib = ReadBlock(bmp);
    Release();
    IndexedFromDib(dib.data(), dib.size(), keyColour, force8, "");
}

void Kovi5Filmstrip::LoadTrueColorPicture(XMemory* bmp)
{
    const DibBlock dib = ReadBlock(bmp);
    Release();
    TrueColourFromDib(dib.data(), dib.size(), "");
}

void Kovi5Filmstrip::IndexedFromDib(const uint8_t* dib, size_t size, int keyColour, bool force8, char const* detail)
{
    DibLayout d;
    // The table and row offsets used below come from this layout, so nothing in the bitmap may be
    // read before it has been accepted.
    if (!GetDibLayout(dib, size, d)) KoviRaiseText(kErrDataCorruption, detail);
    const int bits = d.header.biBitCount;
    // More than 8 bits goes to true colour even with force8, which matters only for 8-bit bitmaps.
    if (bits > 8) return TrueColourFromDib(dib, size, detail);
    // Matching to the fixed palette would change the colours, so on a screen deeper than 8 bits a
    // bitmap with other colours keeps them as 24-bit pixels.
    if (bits == 8 && !force8 && ScreenDepth() > 8 && !UsesTheFixedPalette(dib, d))
        return TrueColourFromDib(dib, size, detail);
    // What is left with other than 8 bits, a 4-bit bitmap for example, is refused here. The fixed
    // text replaces the caller's detail.
    if (d.header.biPlanes != 1 || bits != 8) KoviRaiseText(kErrDataCorruption, kNot8Bit);

    const uint32_t width = uint32_t(d.header.biWidth), height = uint32_t(d.header.biHeight);
    const uint8_t* table = dib + 40;
    static const uint8_t kBlack[4] = {};
    // The table may be shorter than 256 entries while a pixel can hold any byte. With 16 colours,
    // a pixel of 200 reads as black instead of reading past the table into the pixel rows.
    auto entry = [&](int i) { return i < d.colors ? table + 4 * i : kBlack; };
    // Rows are stored bottom-up; the picture keeps its top row first so that it draws upright.
    auto storedRow = [&](uint32_t y) { return dib + d.bitsOffset + (height - 1 - y) * d.rowBytes; };

    const bool keyed = keyColour >= 0 && keyColour <= 255;
    // The key index is the key itself, not looked up again: our palette holds the key colour twice, and the
    // other entry draws. Wherever the table holds the key colour the pixel becomes the key.
    const uint8_t key = keyed ? SubstituteColour(keyColour) : 0;
    const XRGBQuad& keyQuad = XAbstractDraw::theirIdealBitmap.colors[key];
    uint8_t map[256];
    // All 256 translations are worked out once, so the crop and the copy below need one table
    // lookup per pixel. If entry 12 holds exactly the key's colour, map[12] is the key, and those
    // pixels count as background in both loops.
    for (int i = 0; i < 256; ++i) {
        const uint8_t* q = entry(i);
        const bool isKey = keyed && q[0] == keyQuad.blue && q[1] == keyQuad.green && q[2] == keyQuad.red;
        map[i] = isKey ? key : MatchIndex(i, q);
    }

    uint32_t left = 0, right = width, top = 0, bottom = height;
    if (keyed) {
        // Cropped to what is not the key; only pixels of the picture itself are looked at.
        left = width, right = 0, top = height, bottom = 0;
        for (uint32_t y = 0; y < height; ++y) {
            const uint8_t* row = storedRow(y);
            for (uint32_t x = 0; x < width; ++x) {
                if (map[row[x]] == key) continue;
                // The edges start inside out and close in on the pixels found, with right and
                // bottom one past the last. A lone pixel at (5, 7) gives left 5, right 6, top 7
                // and bottom 8, a 1 x 1 picture.
                left = std::min(left, x), right = std::max(right, x + 1);
                top = std::min(top, y), bottom = std::max(bottom, y + 1);
            }
        }
        // With nothing but key pixels, right is still 0 and left still the width. All four edges
        // become 0, so the size below comes out as 0 x 0 instead of wrapping round in the unsigned
        // subtraction.
        if (right <= left) left = right = top = bottom = 0;
    }
    mPicture.Create(right - left, bottom - top, 8);
    for (uint32_t y = top; y < bottom; ++y) {
        const uint8_t* row = storedRow(y) + left;
        // Rows are renumbered from the crop's top, and the picture does not record how much was
        // cut off at the left and top.
        uint8_t* to = mPicture.Row(y - top);
        for (uint32_t x = 0; x < right - left; ++x) to[x] = map[row[x]];
    }
    // Keeps the depth of the source, which can differ from the picture's own; LoadSkinBytes relies
    // on it to tell a true 24-bit source from a converted one.
    mPicture.previousDepth = uint32_t(bits);
    mMode = kModePicture;
}

void Kovi5Filmstrip::TrueColourFromDib(const uint8_t* dib, size_t size, char const* detail)
{
    DibLayout d;
    // IndexedFromDib passes on only 8 bits or more, but LoadTrueColorPicture comes here directly,
    // so shallower bitmaps must be refused here.
    if (!GetDibLayout(dib, size, d) || d.header.biBitCount < 8) KoviRaiseText(kErrDataCorruption, detail);
    const int bits = d.header.biBitCount;
    const uint32_t width = uint32_t(d.header.biWidth), height = uint32_t(d.header.biHeight);
    const uint8_t* table = dib + 40;
    static const uint8_t kBlack[4] = {};
    auto entry = [&](uint8_t i) { return int(i) < d.colors ? table + 4 * i : kBlack; };
    mPicture.Create(width, height, 24);
    for (uint32_t y = 0; y < height; ++y) {
        // Stored rows run bottom-up, so row y is counted back from the end: in a bitmap 10 high,
        // picture row 0 is stored row 9.
        const uint8_t* row = dib + d.bitsOffset + (height - 1 - y) * d.rowBytes;
        uint8_t* to = mPicture.Row(y);
        for (uint32_t x = 0; x < width; ++x, to += 3) {
            if (bits == 8) {
                std::memcpy(to, entry(row[x]), 3);
            } else if (bits == 16) {
                const uint16_t p = GetU16(row + 2 * x);
                // Five bits each for blue, green and red from the low end, moved to the top of
                // their bytes; the highest bit is ignored. The low three bits stay 0, so 0x7FFF
                // becomes 248, 248, 248 and not 255.
                to[0] = uint8_t((p & 31) << 3), to[1] = uint8_t((p >> 2) & 248), to[2] = uint8_t((p >> 7) & 248);
            } else {
                // Source pixels are 3 or 4 bytes apart, but three are copied either way, so the
                // fourth byte of a 32-bit pixel is dropped.
                std::memcpy(to, row + size_t(x) * (bits / 8), 3);
            }
        }
    }
    mPicture.previousDepth = uint32_t(bits);
    mMode = kModePicture;
}

bool Kovi5Filmstrip::LoadBMPResource(int id)
{
    const CShlGlobals* g = Get_ShlGlobals();
    HINSTANCE module = g && g->mInstance ? g->mInstance : GetProgramModule();
    char detail[24];
    std::snprintf(detail, sizeof detail, "%ld", long(id));
    // Only the low 16 bits of the id choose the resource, while the error detail shows the id as
    // it was passed.
    const auto bytes = module ? module->FindResource(uint32_t(id) & 0xFFFF, kResourceTypeBitmap) : std::nullopt;
    if (!bytes) KoviRaiseText(kErrResourceNotFound, detail);
    DibBlock dib;
    if (ReadBmpBytes(bytes->data(), bytes->size(), dib) != kErrNone) KoviRaiseText(kErrResourceDidntLoad, detail);
    // Done after the resource has been found and read, so a missing or unreadable one leaves the
    // old contents in place.
    Release();
    IndexedFromDib(dib.data(), dib.size(), kPictureKey, true, detail);
    mLoaded = true;
    return true;
}

void Kovi5Filmstrip::CreateBlank(int width, int height, int depth)
{
    Release();
    mCurrentFrame = 0;
    // Negative sizes become 0 before the unsigned casts, which would otherwise turn -1 into a
    // width of over four thousand million.
    mPicture.Create(uint32_t(std::max(width, 0)), uint32_t(std::max(height, 0)), uint32_t(std::max(depth, 0)));
    mMode = kModePicture;
}

bool Kovi5Filmstrip::BuildFromDib(const std::vector<uint8_t>& dib, bool flip)
{
    Release();
    mCurrentFrame = 0;
    // On failure the mode has not been set yet and the old contents are already released, so the
    // filmstrip is left without a picture.
    if (!mPicture.CreateFromDIB(dib)) return false;
    if (flip) mPicture.FlipRows();
    mMode = kModePicture;
    return true;
}

XRect Kovi5Filmstrip::GetScaledRect(const XRect& r)
{
    const XRect source = GetBounds();
    // Held in 64 bits because the products of two lengths below can exceed an int.
    const int64_t sw = source.Width(), sh = source.Height(), dw = r.Width(), dh = r.Height();
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return XRect();
    // Compares dh / sh with dw / sw by cross-multiplying, so no fraction is rounded. A 200 x 100
    // picture in a 100 x 100 square gives 20000 against 10000, so the width limits it: h is 50 and
    // top is 25. A very flat picture can round to a height of 0, which DrawBitmapScaled treats as
    // nothing to draw.
    if (dh * sw <= dw * sh) {
        const int w = int(dh * sw / sh);
        const int left = (r.left + r.right) / 2 - w / 2;
        return XRect(left, r.top, left + w, r.bottom);
    }
    const int h = int(dw * sh / sw);
    const int top = (r.top + r.bottom) / 2 - h / 2;
    return XRect(r.left, top, r.right, top + h);
}

void Kovi5Filmstrip::DrawBitmapScaled(XAbstractDraw& target, const XRect& r, int keyColour, bool flip)
{
    if (mMode != kModePicture || !mPicture.loaded || mPicture.pixels.empty()) return;
    const int depth = int(mPicture.bitsPerPixel);
    uint8_t* bits = target.GetBits();
    // Pixels are copied as raw bytes, so the surface must have exactly the picture's depth, and
    // one that fills whole bytes.
    if (!bits || target.GetDepth() != depth || (depth != 8 && depth != 16 && depth != 24 && depth != 32)) return;
    XRect d = GetScaledRect(r);
    if (d.IsEmpty()) return;
    d.Offset(target.GetOrigin());

    // The picture itself is reversed for the drawing and reversed back after the loop. A return
    // added in between would leave it upside down, and its rows must not be used elsewhere
    // meanwhile.
    if (flip) mPicture.FlipRows();
    const int64_t sw = mPicture.width, sh = mPicture.height, dw = d.Width(), dh = d.Height();
    const int bpp = depth / 8;
    const bool keyed = depth == 8 && keyColour != -1;
    // Goes through the same substitution as IndexedFromDib, so a picture keyed with 255, whose
    // background is stored as 244, is also tested for 244 here.
    const uint8_t key = keyColour < 0 ? 0 : SubstituteColour(keyColour);
    const XRect bounds = target.GetBounds();
    const ptrdiff_t rowBytes = target.GetRowBytes();
    // Only the part of d on the surface is written; the source pixel of each stays what the scaling gives.
    const int x0 = std::max(d.left, bounds.left), x1 = std::min(d.right, bounds.right);
    for (int64_t i = 0; i < dh && x0 < x1; ++i) {
        const int64_t y = d.bottom - 1 - i;
        if (y < bounds.top || y >= bounds.bottom) continue;
        // The nearest source row, rounded down. Two rows drawn four high give rows 0, 0, 1, 1;
        // since i stays below dh, the result stays below sh.
        const uint8_t* from = mPicture.Row(uint32_t(i * sh / dh));
        // The surface keeps its lowest line first in memory, so the line number is counted back
        // from the bottom edge.
        uint8_t* to = bits + ptrdiff_t(bounds.bottom - 1 - y) * rowBytes;
        for (int x = x0; x < x1; ++x) {
            const int64_t j = x - d.left;
            const uint8_t* p = from + (j * sw / dw) * bpp;
            if (keyed && *p == key) continue;
            std::memcpy(to + ptrdiff_t(x) * bpp, p, size_t(bpp));
        }
    }
    if (flip) mPicture.FlipRows();
    target.CloseBits();
    CloseBits();
}

ErrorType Kovi5Filmstrip::CheckForValidBitmap(char const* name, bool warn, bool raise)
{
    XMemory file(mLibraryList);
    // Passing raise on lets a file that cannot be loaded raise inside the load itself, before the
    // warning below is reached.
    ErrorType result = file.XLoadFromFile(name, "rb", 0, raise);
    if (result == kErrNone) {
        const auto* bytes = static_cast<const uint8_t*>(file.XLock());
        const size_t size = bytes ? size_t(file.size) : 0;
        // The name decides which test applies, not the contents: a JPEG under a .bmp name is
        // checked as a BMP and fails.
        if (IsJPG(name)) {
            if (!JpegHeaderReads(bytes, size)) result = kErrInvalidBmp;
        } else if (size < 54 || bytes[0] != 'B' || bytes[1] != 'M') {
            result = kErrInvalidBmp;
        } else if (GetU32(bytes + 30) != 0) {
            result = kErrRleBmp;
        }
        file.XUnlock();
    }
    if (result == kErrNone) return kErrNone;
    XUserMessages* messages = XUserMessages::Get();
    // The warning comes before the raise, which would otherwise leave the method with nothing
    // shown.
    if (warn && messages) messages->ErrorMessageStr(result, name ? name : "", 5549, 5513, 0, true);
    if (raise) KoviRaiseText(result, name);
    return result;
}

namespace {

// A rectangle of the skin picture, right and bottom exclusive, with the point its position is
// counted from. The first ButtA part is 85 x 22 and lands at (296 - 276, 133 - 64) = (20, 69). The
// second is cut elsewhere but also lands at (20, 69), so the two frames can replace each other in
// place.
struct SkinPart {
    const char* name;
    int left, top, right, bottom, originX, originY;
};

// Each group's frames in order; a group ends where the next name starts.
constexpr SkinPart kSkinParts[] = {
    {"SizeAA", 26, 324, 156, 554, 26, 324},
    {"SizeBA", 275, 64, 582, 296, 275, 64},
    {"SizeCA", 603, 325, 748, 378, 645, 297},
    {"SizeAB", 26, 324, 156, 554, 26, 324},
    {"SizeBB", 275, 64, 582, 296, 275, 64},
    {"SizeCB", 603, 325, 748, 378, 645, 297},
    {"ButtA", 296, 133, 381, 155, 276, 64},
    {"ButtA", 47, 393, 132, 415, 27, 324},
    {"ButtA", 318, 156, 381, 178, 276, 87},
    {"ButtA", 69, 416, 132, 438, 27, 347},
    {"ButtB", 296, 133, 381, 155, 276, 42},
    {"ButtB", 47, 393, 132, 415, 27, 302},
    {"ButtB", 318, 156, 381, 178, 276, 64},
    {"ButtB", 69, 416, 132, 438, 27, 324},
    {"ButtC", 686, 340, 711, 363, 646, 297},
    {"ButtC", 511, 512, 535, 535, 471, 470},
    {"ButtD", 296, 109, 341, 132, 276, 64},
    {"ButtD", 47, 369, 92, 392, 27, 323},
    {"ButtD2", 296, 109, 341, 131, 303, 66},
    {"ButtD2", 47, 369, 92, 392, 55, 325},
    {"ButtE", 344, 389, 363, 412, 257, 344},
    {"ButtE", 113, 369, 132, 392, 27, 325},
    {"ButtE", 362, 109, 381, 132, 276, 64},
    {"ButtE", 511, 480, 530, 503, 425, 435},
    {"ButtF", 712, 339, 731, 362, 646, 297},
    {"ButtF", 511, 542, 530, 565, 445, 497},
    {"ButtF", 342, 109, 361, 132, 276, 64},
    {"ButtF", 93, 368, 112, 392, 27, 323},
    {"ToyzA", 397, 107, 549, 271, 272, 57},
    {"Scroll_Cursor", 344, 424, 363, 435, 144, 211},
    {"Scroll_Cursor", 511, 424, 530, 436, 311, 211},
    {"ButtIconA", 296, 156, 318, 178, 276, 87},
    {"ButtIconA", 47, 416, 68, 438, 27, 347},
    {"ButtIconA", 344, 448, 364, 470, 324, 379},
    {"ButtIconA", 511, 448, 532, 470, 491, 379},
    {"ButtIconA", 212, 438, 232, 460, 192, 369},
    {"ButtIconA", 240, 438, 261, 460, 220, 369},
    {"ButtIconA", 212, 466, 232, 488, 192, 397},
    {"ButtIconA", 240, 466, 261, 488, 220, 397},
    {"ButtIconB", 296, 156, 318, 178, 276, 64},
    {"ButtIconB", 47, 416, 68, 438, 27, 324},
    {"ButtIconB", 344, 448, 364, 470, 324, 356},
    {"ButtIconB", 511, 448, 532, 470, 491, 356},
    {"ButtIconB", 212, 438, 232, 460, 192, 346},
    {"ButtIconB", 240, 438, 261, 460, 220, 346},
    {"ButtIconB", 212, 466, 232, 488, 192, 374},
    {"ButtIconB", 240, 466, 261, 488, 220, 374},
};

constexpr int kSkinWidth = 800, kSkinHeight = 600;
// The 14-byte file header plus the 40-byte info header, which is as far as IsSkinHead reads.
constexpr size_t kSkinHeadSize = 54;
// A 24-bit 800 x 600 picture with its heads and row padding is well under this.
constexpr size_t kSkinMostBytes = 2u << 20;

void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (8 * i));
}

// A skin's BMP head: "BM", 800 x 600 (either row order), 24 bits, uncompressed.
bool IsSkinHead(const uint8_t* p, size_t size)
{
    if (!p || size < kSkinHeadSize || p[0] != 'B' || p[1] != 'M') return false;
    auto i32 = [&](size_t at) { return int32_t(uint32_t(p[at]) | uint32_t(p[at + 1]) << 8 | uint32_t(p[at + 2]) << 16 | uint32_t(p[at + 3]) << 24); };
    const int32_t width = i32(18), height = i32(22), bits = int32_t(p[28] | p[29] << 8), compression = i32(30);
    // In a BMP a negative height means that the top row is stored first, so both signs describe
    // the same size.
    return width == kSkinWidth && (height == kSkinHeight || height == -kSkinHeight) && bits == 24 && compression == 0;
}

} // namespace

bool Kovi5Filmstrip::LoadSkin(char const* name)
{
    // The old contents go first, so a skin that cannot be opened also leaves the filmstrip empty.
    Release();
    FILE* file = name ? Kovifopen(name, "rb", false) : nullptr;
    if (!file) return false;
    // The head is checked before anything the size of the picture is read or allocated.
    std::vector<uint8_t> bytes(kSkinHeadSize);
    bool ok = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size() && IsSkinHead(bytes.data(), bytes.size());
    if (ok) {
        uint8_t chunk[65536];
        size_t n = 0;
        while (ok && (n = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
            bytes.insert(bytes.end(), chunk, chunk + n);
            // Tested after each chunk, so an oversized file stops the loop at most 64 KB past the
            // limit. The pixels themselves take 800 x 600 x 3 = 1,440,000 bytes, within the
            // 2,097,152 allowed.
            ok = bytes.size() <= kSkinMostBytes;
        }
    }
    std::fclose(file);
    return ok && LoadSkinBytes(bytes.data(), bytes.size());
}

bool Kovi5Filmstrip::LoadSkinBytes(const uint8_t* data, size_t size)
{
    Release();
    if (!IsSkinHead(data, size)) return false;
    DibBlock dib;
    if (ReadBmpBytes(data, size, dib) != kErrNone) return false;
    try {
        // Made as 24-bit colour with the top row first, because the rectangles in the parts table
        // count from the top and AddSkinPart cuts nothing from another depth.
        BuildPicture(dib.data(), dib.size(), false, true, false, "");
    } catch (ErrorType) {
        // A bad skin is reported by the return value alone, so the error recorded by the raise is
        // cleared.
        XApex::ClearError();
        Release();
        return false;
    }
    if (mPicture.width != kSkinWidth || mPicture.height != kSkinHeight || mPicture.previousDepth != 24) {
        Release();
        return false;
    }
    const size_t parts = sizeof kSkinParts / sizeof kSkinParts[0];
    for (size_t i = 0; i < parts; ++i) {
        const SkinPart& p = kSkinParts[i];
        // A group is recognised by its neighbours' names, so the parts of one group must stand
        // together in the table; a stray one further down would open a second group of the same
        // name. The four ButtA parts get steps 0, 2, 2, 3 and the single ToyzA gets 1.
        const bool first = i == 0 || std::strcmp(kSkinParts[i - 1].name, p.name) != 0;
        const bool last = i + 1 == parts || std::strcmp(kSkinParts[i + 1].name, p.name) != 0;
        const int step = first && last ? 1 : first ? 0 : last ? 3 : 2;
        AddSkinPart(p.name, p.left, p.top, p.right, p.bottom, p.originX, p.originY, step);
    }
    // The frames hold their own copies of the pixels by now, so the whole picture is no longer
    // needed.
    mPicture.Free();
    mMode = kModeFilmstrip;
    mLoaded = mData != nullptr;
    mCurrentFrame = kNoFrame;
    NewQueue();
    return mLoaded;
}

void Kovi5Filmstrip::AddSkinPart(char const* name, int left, int top, int right, int bottom, int originX,
                                 int originY, int step)
{
    // Starting a group discards one that was left unfinished. Steps 2 and 3 continue the group in
    // mSkinGroup and do nothing without one.
    if (step == 0 || step == 1) {
        mSkinGroup = std::make_unique<FilmstripGroup>();
        std::snprintf(mSkinGroup->name, sizeof mSkinGroup->name, "%s", name ? name : "");
        mSkinGroup->depth = 32;
    }
    if (!mSkinGroup || mPicture.bitsPerPixel != 24) return;

    // Only what lies on the picture is cut.
    left = std::clamp(left, 0, int(mPicture.width)), right = std::clamp(right, left, int(mPicture.width));
    // The lower limit for bottom is the clamped top, so the height cannot go negative and a part
    // wholly off the picture gets a height of 0.
    top = std::clamp(top, 0, int(mPicture.height)), bottom = std::clamp(bottom, top, int(mPicture.height));
    FilmstripFrame f;
    // Taken from the clamped edge, so when part of the rectangle is cut away the rest keeps its
    // place.
    f.left = int16_t(left - originX);
    f.top = int16_t(top - originY);
    f.width = uint16_t(right - left);
    f.height = uint16_t(bottom - top);
    f.encoding = 2;
    std::vector<uint8_t>& block = mSkinGroup->pixels;
    // The frames of a group share one block that may move as it grows, so a frame keeps an offset
    // and not a pointer. The four bytes added next are reserved for the length, which is known
    // only after the runs are written.
    f.offset = uint32_t(block.size());
    block.resize(block.size() + 4);

    // Black and the transparent palette colour are see-through; runs end at the end of each row.
    const XRGBQuad& clear = XAbstractDraw::theirIdealBitmap.colors[XDrawPort::kTransparent];
    auto opaque = [&](const uint8_t* p) {
        const bool black = p[0] == 0 && p[1] == 0 && p[2] == 0;
        const bool keyed = p[0] == clear.blue && p[1] == clear.green && p[2] == clear.red;
        return !black && !keyed;
    };
    for (int y = top; y < bottom; ++y) {
        const uint8_t* row = mPicture.Row(uint32_t(y));
        // Each pass writes one run of at most 128 pixels, all solid or all clear, and x moves on
        // by the run's length at the end.
        for (int x = left; x < right;) {
            const bool solid = opaque(row + 3 * x);
            int n = 1;
            while (n < 128 && x + n < right && opaque(row + 3 * (x + n)) == solid) ++n;
            // A count of 128 is stored as 0 in the low seven bits.
            if (solid) {
                // A solid run is its count followed by three bytes per pixel: 130 solid pixels
                // become a 0 with 384 bytes, then a 2 with 6 bytes.
                block.push_back(uint8_t(n & 127));
                block.insert(block.end(), row + 3 * x, row + 3 * (x + n));
            } else {
                // A clear run is one byte with the top bit set and no pixels after it: 5 clear
                // pixels give 133, and 128 give 128.
                block.push_back(uint8_t(128 | (n & 127)));
            }
            x += n;
        }
    }
    // The length includes its own four bytes: a frame one row high and wholly clear, up to 128
    // pixels wide, has length 5.
    PutU32(block, f.offset, uint32_t(block.size() - f.offset));
    mSkinGroup->frames.push_back(f);

    if (step == 1 || step == 3) {
        // The shared data is made when the first group is finished and holds one reference for
        // this filmstrip; later groups join the same data. LoadSkinBytes takes a null mData at the
        // end as failure.
        if (!mData) {
            mData = new FilmstripData;
            mData->name = "Skinz";
            mData->refCount = 1;
            FilmstripData::theirCache.Append(mData);
        }
        // Must be counted before the group is added, so that it is the number of frames in the
        // groups before it. Six single-frame groups come before ButtA, which starts at 6; its four
        // frames put ButtB at 10.
        mSkinGroup->firstFrame = mData->GetNumFrames();
        mData->groups.push_back(std::move(*mSkinGroup));
        mSkinGroup.reset();
    }
}
