/*
 * Keeps a port's pixels in memory at 8, 16, 24 or 32 bits, bottom row first, and copies, fills,
 * frames and draws shapes in them. XInitPort allocates the buffers and must run before drawing has
 * an effect. Public drawing calls add the port's origin to the caller's coordinates, while the
 * inner helpers take port coordinates and clip them. On the screen port the drawing calls also
 * collect changed rectangles, which CloseScreenDrawPort hands to the presenter in one go.
 */
#include "Engine/draw/XDrawPort.h"

#include "Engine/core/XApex.h"
#include "Engine/draw/XPixelSpan.h"
#include "Engine/files/XPlatGlobals.h"
#include "Platform/Presenter.h"
#include "Platform/SystemColors.h"
#include "Platform/Trace.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#include <tmmintrin.h>
#endif

XDrawPort* XDrawPort::theirScreenDrawPort = nullptr;
std::unique_ptr<XLogPalette> XDrawPort::theirPalette;
// Pairs OpenScreenDrawPort with CloseScreenDrawPort: a second open or a second close is traced and
// refused.
bool XDrawPort::theirScreenOpen = false;

namespace {

// Once a screen port exists its depth counts, not the presenter's, so buffers made to match the
// screen match the port they are copied to. With neither, 32 is assumed.
int PresenterScreenDepth()
{
    if (XDrawPort::theirScreenDrawPort) return XDrawPort::theirScreenDrawPort->GetDepth();
    const platform::Presenter* p = platform::CurrentPresenter();
    return p ? p->ScreenDepth() : 32;
}

// Rows are padded to a multiple of four bytes: five 24-bit pixels take 15 bytes and get a row of
// 16.
int RowBytesFor(int depth, int width) { return (depth / 8 * width + 3) & ~3; }

bool ValidDepth(int depth) { return depth == 8 || depth == 16 || depth == 24 || depth == 32; }

// Port rows count from the top but memory starts with the bottom row: at height 10, y = 0 is nine
// rows past bits and y = 9 is at bits.
uint8_t* MemoryRow(uint8_t* bits, int height, int rowBytes, int y)
{
    return bits + static_cast<ptrdiff_t>(height - 1 - y) * rowBytes;
}

// Brings a pixel of any depth to one form, blue in the low byte, then green, then red. A 16-bit
// channel has five bits and its low three come back as zero, so 0x7FFF reads as 0xF8F8F8 and not
// as full white.
uint32_t ReadBGR(const uint8_t* row, int x, int depth)
{
    switch (depth) {
    case 8:
        return xpix::PaletteBGR(row[x]);
    case 16: {
        const unsigned p = row[2 * x] | (row[2 * x + 1] << 8);
        return ((p << 3) & 0xF8) | (((p >> 2) & 0xF8) << 8) | (((p >> 7) & 0xF8) << 16);
    }
    case 24:
        return row[3 * x] | (row[3 * x + 1] << 8) | (row[3 * x + 2] << 16);
    default:
        return row[4 * x] | (row[4 * x + 1] << 8) | (row[4 * x + 2] << 16);
    }
}

// The reverse of ReadBGR. An index of 0 or more is stored as it is on an 8-bit row, so a palette
// colour keeps its exact entry; a negative one means that only the colour is known, and the
// I-table picks the nearest entry.
void WriteBGR(uint8_t* row, int x, int depth, uint32_t bgr, int index)
{
    const uint8_t b = static_cast<uint8_t>(bgr), g = static_cast<uint8_t>(bgr >> 8), r = static_cast<uint8_t>(bgr >> 16);
    switch (depth) {
    case 8:
        row[x] = index >= 0 ? static_cast<uint8_t>(index) : XDrawPort::ITableLookup(r, g, b);
        break;
    case 16: {
        const unsigned p = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
        row[2 * x] = static_cast<uint8_t>(p);
        row[2 * x + 1] = static_cast<uint8_t>(p >> 8);
        break;
    }
    case 24:
        xpix::Put24(row + 3 * x, bgr);
        break;
    default:
        xpix::Put24(row + 4 * x, bgr);
        row[4 * x + 3] = 0;
        break;
    }
}

#if defined(__x86_64__) || defined(__i386__)
// Four pixels a shuffle; each 16-byte read takes four bytes past the pixels it uses, so it stops while six
// pixels are left. Returns the pixels done.
[[gnu::target("ssse3")]] int Spread24To32Ssse3(const uint8_t* src, uint8_t* dst, int n)
{
    // An index of -1 makes the shuffle write a zero byte, which fills the unused fourth byte of
    // each 32-bit pixel.
    const __m128i order = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    int i = 0;
    for (; i + 6 <= n; i += 4, src += 12, dst += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst),
                         _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src)), order));
    return i;
}

// Eight pixels a step, as two four-pixel reads into one register; the second read ends four bytes past the eighth
// pixel, so it stops while ten pixels are left, and the four-pixel loop takes the rest.
[[gnu::target("avx2")]] int Spread24To32Avx2(const uint8_t* src, uint8_t* dst, int n)
{
    // The AVX2 shuffle works inside each 128-bit half alone, so the pattern is given twice and the
    // second read, twelve bytes on, goes into the upper half.
    const __m256i order = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0, 1, 2, -1, 3, 4, 5,
                                           -1, 6, 7, 8, -1, 9, 10, 11, -1);
    int i = 0;
    for (; i + 10 <= n; i += 8, src += 24, dst += 32) {
        const __m256i both = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 12)), 1);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), _mm256_shuffle_epi8(both, order));
    }
    // The narrower loop starts where this one stopped, and the sum tells the caller how many
    // pixels are finished. With n = 10, one step does eight and the last two are left to the
    // caller.
    return i + Spread24To32Ssse3(src, dst, n - i);
}

// The processor is asked once and the answer kept. A result below n is normal, and 0 means no
// shuffle was available; ConvertRow finishes the row from the returned count.
int Spread24To32(const uint8_t* src, uint8_t* dst, int n)
{
    static const bool shuffles = __builtin_cpu_supports("ssse3");
    static const bool wide = shuffles && __builtin_cpu_supports("avx2");
    if (wide) return Spread24To32Avx2(src, dst, n);
    return shuffles ? Spread24To32Ssse3(src, dst, n) : 0;
}

// Four pixels a shuffle, the other way: each 16-byte store writes four bytes past the twelve it means, which the
// next store writes again, so it stops while the last pixels would let it pass the row's end.
[[gnu::target("ssse3")]] int Pack32To24Ssse3(const uint8_t* src, uint8_t* dst, int n)
{
    // Drops every fourth byte and writes four zeros after the twelve real ones. With n = 6 one
    // step is done, and its zeros fall on pixel 4 and the first byte of pixel 5, so the caller
    // must still write the remaining pixels.
    const __m128i order = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    int i = 0;
    for (; i + 6 <= n; i += 4, src += 16, dst += 12)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst),
                         _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src)), order));
    return i;
}

int Pack32To24(const uint8_t* src, uint8_t* dst, int n)
{
    static const bool shuffles = __builtin_cpu_supports("ssse3");
    return shuffles ? Pack32To24Ssse3(src, dst, n) : 0;
}
#else
// Without the x86 instructions no pixel is done here, and the plain loops in ConvertRow do the
// whole row.
int Spread24To32(const uint8_t*, uint8_t*, int) { return 0; }
int Pack32To24(const uint8_t*, uint8_t*, int) { return 0; }
#endif

void ConvertRow(const uint8_t* src, int srcDepth, uint8_t* dst, int dstDepth, int n)
{
    // The rows never overlap (a copy within one port moves its own rows), and most are short: the
    // stage copies each small area it redraws row by row.
    if (srcDepth == dstDepth) {
        xpix::CopySpan(dst, src, static_cast<size_t>(n) * (srcDepth / 8));
        return;
    }
    // The stage's draw port to a 32-bit screen: every frame's copies go this way.
    if (srcDepth == 24 && dstDepth == 32) {
        const int done = Spread24To32(src, dst, n);
        // Both pointers and the count move past the finished pixels, so the loop below sees only
        // the rest of the row.
        src += done * 3, dst += done * 4, n -= done;
        // Whole words at a time: each read takes one byte of the next pixel, which the mask drops; the last
        // pixel goes byte by byte so that no read passes the row's end.
        static_assert(std::endian::native == std::endian::little);
        for (int i = 0; i + 1 < n; ++i, src += 3, dst += 4) {
            uint32_t v;
            std::memcpy(&v, src, 4);
            v &= 0x00FFFFFFu;
            std::memcpy(dst, &v, 4);
        }
        if (n > 0) dst[0] = src[0], dst[1] = src[1], dst[2] = src[2], dst[3] = 0;
        return;
    }
    // A 32-bit screen to a 24-bit picture: every photo of the stage goes this way.
    if (srcDepth == 32 && dstDepth == 24) {
        const int done = Pack32To24(src, dst, n);
        src += done * 4, dst += done * 3, n -= done;
        for (int i = 0; i < n; ++i, src += 4, dst += 3) dst[0] = src[0], dst[1] = src[1], dst[2] = src[2];
        return;
    }
    // Every other pair of depths goes through the common BGR value. A deep source going to 8 bits
    // passes -1, so each of its pixels is looked up in the I-table.
    for (int i = 0; i < n; ++i) WriteBGR(dst, i, dstDepth, ReadBGR(src, i, srcDepth), srcDepth == 8 ? src[i] : -1);
}

// Moves both rectangles by their port's origin and clips them in step against both ports.
bool ClipCopy(XDrawPort& src, XDrawPort& dst, const XRect& srcRect, const XRect& dstRect, XRect& s, XRect& d)
{
    s = srcRect;
    s.Offset(src.GetOrigin());
    d = dstRect;
    d.Offset(dst.GetOrigin());
    const XPoint sz = src.GetSize(), dz = dst.GetSize();
    // Whatever is cut from one rectangle is cut from the other, so each source pixel keeps its
    // place in the destination. A destination starting at -5 moves to 0, and a source that started
    // at 0 then starts at 5.
    auto pushLeft = [&](int over) { s.left += over, d.left += over; };
    auto pushTop = [&](int over) { s.top += over, d.top += over; };
    if (s.left < 0) pushLeft(-s.left);
    if (d.left < 0) pushLeft(-d.left);
    if (s.top < 0) pushTop(-s.top);
    if (d.top < 0) pushTop(-d.top);
    auto pullRight = [&](int over) { s.right -= over, d.right -= over; };
    auto pullBottom = [&](int over) { s.bottom -= over, d.bottom -= over; };
    if (s.right > sz.x) pullRight(s.right - sz.x);
    if (d.right > dz.x) pullRight(d.right - dz.x);
    if (s.bottom > sz.y) pullBottom(s.bottom - sz.y);
    if (d.bottom > dz.y) pullBottom(d.bottom - dz.y);
    // Nothing is left once either side is empty; the callers then draw nothing and note no screen
    // change.
    if (s.IsEmpty() || d.IsEmpty()) return false;
    // Unscaled: both sides take the smaller extent.
    const int w = std::min(s.Width(), d.Width()), h = std::min(s.Height(), d.Height());
    s.right = s.left + w, s.bottom = s.top + h;
    d.right = d.left + w, d.bottom = d.top + h;
    return true;
}

} // namespace

XDrawPort::XDrawPort() = default;

// The static pointer must not outlive the screen port, because opening, closing and the depth
// query all go through it.
XDrawPort::~XDrawPort()
{
    if (theirScreenDrawPort == this) {
        theirScreenDrawPort = nullptr;
        theirScreenOpen = false;
    }
    FreeBuffers();
}

// m_hiBits may point into m_store and not into m_hiStore, so both pointers are cleared along with
// both stores. Size and depth keep their old values; the null m_bits is what stops later drawing.
void XDrawPort::FreeBuffers()
{
    m_store = XPixelStore();
    m_hiStore = XPixelStore();
    m_bits = m_hiBits = nullptr;
    m_hiRowBytes = m_hiDepth = 0;
    m_remap = {};
    m_remapKept = false;
}

// The origin is added to the caller's coordinates on each drawing call, so a change affects later
// calls and moves no pixels already drawn.
void XDrawPort::SetOrigin(int x, int y) { m_originX = x, m_originY = y; }
void XDrawPort::SetOrigin(XPoint p) { SetOrigin(p.x, p.y); }
uint8_t* XDrawPort::GetHiColorBits() { return m_hiBits; }

// Makes the port's buffers anew, dropping the old pixels and any kept remap copy. Only the size of
// the rectangle matters here; its left and top are not stored.
void XDrawPort::XInitPort(const XRect* r, int depth, bool circleTables, bool bitsWanted, bool hiColor)
{
    const XRect rect = r ? *r : XRect();
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (!ValidDepth(depth) || width < 0 || height < 0) KoviRaiseText(kErrGdi, "CreateDIBSection");
    // Worked out in 64 bits because the product can pass an int: 30000 x 30000 at 32 bits needs
    // 3.6 billion bytes and is refused. The checks stand before FreeBuffers, while the old buffers
    // are still whole.
    const int64_t rowBytes = (int64_t{depth} / 8 * width + 3) & ~int64_t{3};
    if (rowBytes * height > INT32_MAX) KoviRaiseText(kErrGdi, "CreateDIBSection");

    FreeBuffers();
    m_depth = depth;
    m_width = width;
    m_height = height;
    m_rowBytes = static_cast<int>(rowBytes);
    m_byteSize = m_rowBytes * height;
    m_bitsWanted = bitsWanted;
    // The shared header takes the size and depth of the port set up last; its colour table is left
    // alone.
    theirIdealBitmap.header.biWidth = width;
    theirIdealBitmap.header.biHeight = height;
    theirIdealBitmap.header.biBitCount = static_cast<uint16_t>(depth);

    // A new store each time: its zeros come from calloc, not from writing them.
    m_store = XPixelStore(static_cast<size_t>(m_byteSize));
    m_bits = m_store.data();
    const int screenDepth = PresenterScreenDepth();
    // A second buffer at the screen's depth is made only on request and only when that depth
    // differs and is above 8, as for an 8-bit port on a 32-bit screen. Otherwise a deep port uses
    // its own pixels for both, and an 8-bit port has no deep pixels.
    if (hiColor && screenDepth != depth && ValidDepth(screenDepth) && screenDepth > 8) {
        m_hiDepth = screenDepth;
        m_hiRowBytes = RowBytesFor(screenDepth, width);
        m_hiStore = XPixelStore(static_cast<size_t>(m_hiRowBytes) * height);
        m_hiBits = m_hiStore.data();
    } else if (depth > 8) {
        m_hiDepth = depth;
        m_hiRowBytes = m_rowBytes;
        m_hiBits = m_bits;
    }
    if (circleTables) _initCircleLookup();
}

void XDrawPort::XInitScreenPort()
{
    m_screen = true;
    m_remap = {};
    m_remapKept = false;
    // The palette has to exist before the colour tables at the end of this method, which read it
    // from theirIdealBitmap.
    if (!theirPalette) CreatePalette();
    platform::Presenter* presenter = platform::CurrentPresenter();
    if (!presenter) KoviRaiseText(kErrGdi, "GetDC");
    int depth = presenter->ScreenDepth();
    platform::Trace(platform::kTraceDraw, "BITSPIXES = %d, PLANES = %d", depth, 1);
    if (!ValidDepth(depth)) depth = 32;

    XRect rect(0, 0, presenter->ScreenWidth(), presenter->ScreenHeight());
    // When the globals exist, their rectangle sets the size in place of the presenter's full
    // screen.
    if (const CShlGlobals* g = Get_ShlGlobals()) rect = g->mShlRect;
    m_screenChanges.clear();
    m_screenChanges.reserve(64);
    // Set before XInitPort, which asks for the screen depth and through this pointer gets the
    // depth it has just stored.
    theirScreenDrawPort = this;
    XInitPort(&rect, depth, false, true, false);
    // XInitPort has just written the screen's size into the shared header, so the reset has to
    // follow it. Only the header is replaced; the colours that CreateITable reads next stay.
    theirIdealBitmap.header = XBitmapInfoHeader{};
    theirIdealBitmap.header.biBitCount = 24;

    CreateITable();
    BuildHiColorTable(depth);
}

// Fits the existing screen port to a new window size. A size that is negative or too large for an
// int byte count is traced, and the port keeps its old size and pixels.
void XDrawPort::ResizeScreenPort(int width, int height)
{
    const int64_t rowBytes = (int64_t{m_depth} / 8 * width + 3) & ~int64_t{3};
    if (width < 0 || height < 0 || rowBytes * height > INT32_MAX) {
        platform::Trace(platform::kTraceError, "####Error: the screen port cannot take %d x %d", width, height);
        return;
    }
    m_width = width;
    m_height = height;
    m_rowBytes = static_cast<int>(rowBytes);
    m_byteSize = m_rowBytes * height;
    // Grown only when needed, so a smaller window keeps the same buffer.
    if (m_store.size() < static_cast<size_t>(m_byteSize)) m_store.resize(static_cast<size_t>(m_byteSize));
    std::fill(m_store.begin(), m_store.end(), uint8_t{0});
    m_bits = m_store.data();
    // Growing the store can move it, so a deep port without a buffer of its own for deep pixels
    // must have its second pointer and row length set again.
    if (m_hiStore.empty() && m_depth > 8) {
        m_hiBits = m_bits;
        m_hiRowBytes = m_rowBytes;
    }
    // Rectangles collected so far belong to the old size and to pixels that have just been
    // cleared.
    m_screenChanges.clear();
}

// Returns true on failure and false on success. It needs a window, a screen not yet open and a
// display of at least 1024 x 768; only then is the open flag set.
bool XDrawPort::OpenScreenDrawPort()
{
    const platform::Presenter* presenter = platform::CurrentPresenter();
    if (!presenter || !presenter->HasWindow()) {
        platform::Trace(platform::kTraceError,
                        "####Error:  OpenScreenDrawPort failed; g_ShlGlobals->mHwndCurrent is invalid");
        return true;
    }
    if (theirScreenOpen) {
        platform::Trace(platform::kTraceError, "####Error:  Opening already opened screen DC");
        return true;
    }
    if (presenter->ScreenWidth() < 1024 || presenter->ScreenHeight() < 768) {
        platform::Trace(platform::kTraceError, "####Error: OpenScreenDrawPort failed; resolution is below 1024X768");
        return true;
    }
    theirScreenOpen = true;
    // Start-up opens the screen before its port exists, to learn whether the display will do.
    const CShlGlobals* g = Get_ShlGlobals();
    // The origin is taken from the globals at each open, replacing whatever origin the port was
    // left with.
    if (g && theirScreenDrawPort) theirScreenDrawPort->SetOrigin(g->mStageOrigin);
    return false;
}

// Shows what was drawn since the last close. Like opening, it returns true only when refused, here
// because the screen was not open.
bool XDrawPort::CloseScreenDrawPort()
{
    if (!theirScreenOpen) {
        platform::Trace(platform::kTraceError, "###ERROR:  Closing already closed screen DC");
        return true;
    }
    theirScreenOpen = false;
    XDrawPort* port = theirScreenDrawPort;
    platform::Presenter* presenter = platform::CurrentPresenter();
    if (port && presenter && !port->m_screenChanges.empty()) {
        static_assert(sizeof(platform::Rgb) == 3);
        platform::Rgb palette[256];
        for (int i = 0; i < 256; ++i) {
            const XRGBQuad& q = theirIdealBitmap.colors[i];
            palette[i] = {q.red, q.green, q.blue};
        }
        platform::PixelView view{port->m_bits, port->m_width, port->m_height, port->m_rowBytes, port->m_depth, palette};
        std::vector<platform::Rect> rects;
        rects.reserve(port->m_screenChanges.size());
        for (const XRect& r : port->m_screenChanges) rects.push_back({r.left, r.top, r.right, r.bottom});
        // The view, the palette and the rectangles all refer to locals or to the port's own
        // buffer, so they hold good only for the length of this call.
        presenter->Present(view, rects.data(), static_cast<int>(rects.size()));
    }
    // The list is emptied even when there was no presenter to show it, so old changes do not pile
    // up.
    if (port) port->m_screenChanges.clear();
    return false;
}

void XDrawPort::CreatePalette()
{
    // A null palette is not remembered as an answer, so a later call asks CreateKoviPalette again.
    if (!theirPalette) theirPalette = CreateKoviPalette();
}

void XDrawPort::ReCreatePalette()
{
    theirPalette.reset();
    theirPalette = CreateKoviPalette();
}

// Takes port coordinates, with the origin already added, and stores the part inside the bounds.
// Rectangles are neither merged nor checked for overlap, and ports other than the screen ignore
// the call.
void XDrawPort::NoteScreenChange(const XRect& portRect)
{
    if (!m_screen) return;
    XRect c;
    c.Intersect(portRect, GetBounds());
    if (!c.IsEmpty()) m_screenChanges.push_back(c);
}

void XDrawPort::XCopyBits(XDrawPort* dst, const XRect& srcRect, const XRect& dstRect, int)
{
    XRect s, d;
    if (!dst || !m_bits || !dst->m_bits || !ClipCopy(*this, *dst, srcRect, dstRect, s, d)) return;
    const int w = s.Width(), h = s.Height();
    // Both helpers give the address of the first pixel to copy in row i of the clipped rectangles,
    // counted from their top.
    auto from = [&](int i) {
        return MemoryRow(m_bits, m_height, m_rowBytes, s.top + i) + static_cast<ptrdiff_t>(s.left) * (m_depth / 8);
    };
    auto to = [&](int i) {
        return MemoryRow(dst->m_bits, dst->m_height, dst->m_rowBytes, d.top + i) +
               static_cast<ptrdiff_t>(d.left) * (dst->m_depth / 8);
    };
    if (dst == this) {
        // Overlapping rectangles of one port come out whole: rows are taken in the order that reads each source
        // row before it is written over, and each row is moved as one.
        const size_t bytes = static_cast<size_t>(w) * (m_depth / 8);
        // Moving rows 0-9 down to 2-11 begins with row 9 going to 11; starting with row 0 would
        // overwrite row 2 before it was read. With equal tops either order works, since memmove
        // handles the sideways overlap.
        if (d.top > s.top)
            for (int i = h - 1; i >= 0; --i) std::memmove(to(i), from(i), bytes);
        else
            for (int i = 0; i < h; ++i) std::memmove(to(i), from(i), bytes);
    } else {
        for (int i = 0; i < h; ++i) ConvertRow(from(i), m_depth, to(i), dst->m_depth, w);
    }
    dst->NoteScreenChange(d);
}

// Works only between two 8-bit ports, where a pixel can be compared with the kTransparent index;
// such pixels leave the destination as it was. Any other depth does nothing.
void XDrawPort::XCopyBitsTransparent(XDrawPort* dst, const XRect& srcRect, const XRect& dstRect, int)
{
    XRect s, d;
    if (!dst || m_depth != 8 || dst->m_depth != 8 || !m_bits || !dst->m_bits) return;
    if (!ClipCopy(*this, *dst, srcRect, dstRect, s, d)) return;
    const int w = s.Width(), h = s.Height();
    for (int i = h - 1; i >= 0; --i) {
        const uint8_t* from = MemoryRow(m_bits, m_height, m_rowBytes, s.top + i) + s.left;
        uint8_t* to = MemoryRow(dst->m_bits, dst->m_height, dst->m_rowBytes, d.top + i) + d.left;
        for (int x = 0; x < w; ++x)
            if (from[x] != kTransparent) to[x] = from[x];
    }
    dst->NoteScreenChange(d);
}

// Lays the 8-bit pixels over the port's deep buffer, skipping kTransparent so that the deep pixels
// beneath show through. The rectangle is moved by the origin and clipped, and no screen change is
// noted.
void XDrawPort::Copy8BitToHiColorWithTransparency(const XRect& r)
{
    if (m_depth != 8 || !m_bits || !m_hiBits) return;
    // The table is shared by all ports and holds pixels for one depth at a time, so it is rebuilt
    // when the last user had another depth.
    if (theirHiColorDepth != m_hiDepth) BuildHiColorTable(m_hiDepth);
    XRect moved = r;
    moved.Offset(m_originX, m_originY);
    XRect c;
    c.Intersect(moved, GetBounds());
    if (c.IsEmpty()) return;
    for (int y = c.top; y < c.bottom; ++y) {
        const uint8_t* from = MemoryRow(m_bits, m_height, m_rowBytes, y);
        uint8_t* to = MemoryRow(m_hiBits, m_height, m_hiRowBytes, y);
        for (int x = c.left; x < c.right; ++x) {
            const uint8_t p = from[x];
            if (p == kTransparent) continue;
            const uint32_t v = theirHiColorTable[p];
            switch (m_hiDepth) {
            case 16:
                to[2 * x] = static_cast<uint8_t>(v), to[2 * x + 1] = static_cast<uint8_t>(v >> 8);
                break;
            case 24:
                xpix::Put24(to + 3 * x, v);
                break;
            case 32:
                // The table value has blue in its low byte and zero on top, so copying its four
                // bytes gives a complete 32-bit pixel.
                std::memcpy(to + 4 * x, &v, 4);
                break;
            default:
                return;
            }
        }
    }
}

bool XDrawPort::ApplyBrightness(float factor)
{
    static constexpr double kLevels[9] = {0.0, 0.12, 0.25, 0.37, 0.5, 0.62, 0.75, 0.87, 1.0};
    // Starting at 1.0 with a strict comparison limits what is accepted: a factor of 2.0 or more,
    // or of -1.0 or less, finds no level and returns false, while 1.5 still lands on level 8.
    double best = 1.0;
    int level = -1;
    for (int i = 0; i < 9; ++i) {
        const double diff = std::fabs(static_cast<double>(factor) - kLevels[i]);
        if (diff < best) best = diff, level = i;
    }
    if (level < 0) return false;
    // Level 8 is full brightness, so the pixels are left alone and the call still counts as a
    // success.
    if (level == 8 || !m_bits) return true;
    // Each level is a sum of halves, quarters and eighths made by shifts. A factor of 0.3 picks
    // level 2, so 200 becomes 50; at level 3 it would become 25 + 50 = 75. The largest sum, for
    // 255 at level 7, is 221 and fits a byte.
    uint8_t map[256];
    for (int b = 0; b < 256; ++b) {
        int v = 0;
        switch (level) {
        case 1: v = b >> 3; break;
        case 2: v = b >> 2; break;
        case 3: v = (b >> 3) + (b >> 2); break;
        case 4: v = b >> 1; break;
        case 5: v = (b >> 3) + (b >> 1); break;
        case 6: v = (b >> 2) + (b >> 1); break;
        case 7: v = (b >> 3) + (b >> 2) + (b >> 1); break;
        default: v = 0; break;
        }
        map[b] = static_cast<uint8_t>(v);
    }
    for (int i = 0; i < m_byteSize; ++i) m_bits[i] = map[m_bits[i]];
    return true;
}

// Carries the index and its colour together, so an 8-bit buffer gets the exact entry and a deep
// one gets the colour. The number is cut to a byte and does not go through TranslateColor.
XDrawPort::PortColor XDrawPort::PaletteColor(int index)
{
    const uint8_t i = static_cast<uint8_t>(index);
    return {i, xpix::PaletteBGR(i)};
}

// The index of -1 tells WriteBGR that an 8-bit buffer needs a lookup for the nearest entry.
XDrawPort::PortColor XDrawPort::DirectColor(CXRGBColor c)
{
    return {-1, uint32_t{c.blue} | (uint32_t{c.green} << 8) | (uint32_t{c.red} << 16)};
}

// Takes port coordinates and is the common end of the fills, the frames and the insides of shapes.
// It clips to the bounds, so callers may pass rectangles that hang over the edge.
void XDrawPort::FillPortRect(const XRect& portRect, PortColor c)
{
    XRect r;
    r.Intersect(portRect, GetBounds());
    if (r.IsEmpty() || !m_bits) return;
    const int w = r.Width();
    auto fill = [&](uint8_t* bits, int depth, int rowBytes) {
        if (depth == 24) {
            const xpix::Fill24 f(c.bgr);
            for (int y = r.top; y < r.bottom; ++y) f.Span(MemoryRow(bits, m_height, rowBytes, y) + 3 * r.left, w);
            return;
        }
        uint8_t first[4];
        // The colour is converted once into a sample pixel, which is then repeated, so at 8 bits a
        // direct colour costs a single lookup for the whole rectangle.
        WriteBGR(first, 0, depth, c.bgr, c.index);
        const int bpp = depth / 8;
        for (int y = r.top; y < r.bottom; ++y) {
            uint8_t* row = MemoryRow(bits, m_height, rowBytes, y) + r.left * bpp;
            if (bpp == 1)
                std::memset(row, first[0], static_cast<size_t>(w));
            else
                for (int x = 0; x < w; ++x) std::memcpy(row + x * bpp, first, static_cast<size_t>(bpp));
        }
    };
    fill(m_bits, m_depth, m_rowBytes);
    // The comparison with m_bits keeps a deep port, whose two pointers are the same, from being
    // filled twice.
    if (m_hiColorEnabled && m_hiBits && m_hiBits != m_bits) fill(m_hiBits, m_hiDepth, m_hiRowBytes);
    NoteScreenChange(r);
}

void XDrawPort::XFillRect(const XRect& r, int colour)
{
    XRect moved = r;
    moved.Offset(m_originX, m_originY);
    FillPortRect(moved, PaletteColor(colour));
}

void XDrawPort::XFillRect(const XRect& r, CXRGBColor colour)
{
    XRect moved = r;
    moved.Offset(m_originX, m_originY);
    FillPortRect(moved, DirectColor(colour));
}

void XDrawPort::FrameOutline(const XRect& callerRect, PortColor c, int width)
{
    XRect r = callerRect;
    r.Offset(m_originX, m_originY);
    if (r.IsEmpty() || width < 1) return;
    // The band is limited to the rectangle's own size, so a width larger than the rectangle cannot
    // draw outside it.
    const int tx = std::min(width, r.Width()), ty = std::min(width, r.Height());
    FillPortRect({r.left, r.top, r.right, r.top + ty}, c);
    FillPortRect({r.left, r.bottom - ty, r.right, r.bottom}, c);
    // The sides run only between the top and bottom bands, which already cover the corners: on a
    // 20 x 10 rectangle with width 2 they take rows 2 to 7.
    FillPortRect({r.left, r.top + ty, r.left + tx, r.bottom - ty}, c);
    FillPortRect({r.right - tx, r.top + ty, r.right, r.bottom - ty}, c);
}

void XDrawPort::XFrameRect(const XRect& r, int colour) { FrameOutline(r, PaletteColor(colour), 1); }
void XDrawPort::XFrameRect(const XRect& r, CXRGBColor colour) { FrameOutline(r, DirectColor(colour), 1); }
void XDrawPort::XFrameRect(const XRect& r, int colour, int width) { FrameOutline(r, PaletteColor(colour), width); }

// Takes port coordinates, ignores points outside the port and writes m_bits only. It notes no
// screen change; the shape methods that use it note their whole box once at the end.
void XDrawPort::PutPixel(int x, int y, PortColor c)
{
    if (!m_bits || x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    WriteBGR(MemoryRow(m_bits, m_height, m_rowBytes, y), x, m_depth, c.bgr, c.index);
}

// Bresenham between two port points, each pixel tested against the port.
void XDrawPort::PlotLine(XPoint a, XPoint b, PortColor c, bool lastPoint)
{
    const int dx = std::abs(b.x - a.x), dy = std::abs(b.y - a.y);
    const int sx = b.x >= a.x ? 1 : -1, sy = b.y >= a.y ? 1 : -1;
    // Without the last point the step count is the longer distance alone, so a line from a point
    // to itself draws nothing; with it, one pixel is drawn.
    const int steps = std::max(dx, dy) + (lastPoint ? 1 : 0);
    int x = a.x, y = a.y;
    if (dx >= dy) {
        // From (0,0) to (4,2) err starts at 0 and the pixels are (0,0), (1,1), (2,1) and (3,2),
        // with (4,2) added only on request. The sign of err decides when the shorter axis moves,
        // after the pixel is drawn.
        int err = 2 * dy - dx;
        for (int i = 0; i < steps; ++i) {
            PutPixel(x, y, c);
            if (err >= 0) y += sy, err -= 2 * dx;
            err += 2 * dy, x += sx;
        }
    } else {
        int err = 2 * dx - dy;
        for (int i = 0; i < steps; ++i) {
            PutPixel(x, y, c);
            if (err >= 0) x += sx, err -= 2 * dy;
            err += 2 * dx, y += sy;
        }
    }
}

// The end point itself is not drawn, so lines joined end to end write each joint once. The noted
// box is one wider and taller than the points because right and bottom are exclusive.
void XDrawPort::XLineTo(const XPoint* from, const XPoint* to, int colour)
{
    if (!from || !to) return;
    const XPoint o(m_originX, m_originY);
    PlotLine(*from + o, *to + o, PaletteColor(colour), false);
    NoteScreenChange({std::min(from->x, to->x) + o.x, std::min(from->y, to->y) + o.y,
                      std::max(from->x, to->x) + o.x + 1, std::max(from->y, to->y) + o.y + 1});
}

// Takes four corners in order round the shape. A negative fill or edge leaves that part out.
void XDrawPort::XFill4SystemPoly(const XPoint* points, int fill, int edge)
{
    if (!points || !m_bits) return;
    XPoint p[4];
    int minY = INT32_MAX, maxY = INT32_MIN, minX = INT32_MAX, maxX = INT32_MIN;
    for (int i = 0; i < 4; ++i) {
        p[i] = points[i] + XPoint(m_originX, m_originY);
        minY = std::min(minY, p[i].y), maxY = std::max(maxY, p[i].y);
        minX = std::min(minX, p[i].x), maxX = std::max(maxX, p[i].x);
    }
    if (fill >= 0) {
        const PortColor c = PaletteColor(fill);
        // Rows are limited to the port here, so a tall shape costs only its visible rows;
        // FillPortRect clips the columns.
        const int y0 = std::max(minY, 0), y1 = std::min(maxY, m_height - 1);
        for (int y = y0; y <= y1; ++y) {
            // Even-odd crossings of the row's pixel centres.
            const double yc = y + 0.5;
            double xs[4];
            int n = 0;
            for (int i = 0; i < 4; ++i) {
                const XPoint a = p[i], b = p[(i + 1) % 4];
                // Corners have whole coordinates and yc ends in .5, so a row never passes exactly
                // through a corner. A level edge fails both tests, which also keeps the division
                // below from dividing by zero.
                if ((a.y <= yc && yc < b.y) || (b.y <= yc && yc < a.y))
                    xs[n++] = a.x + (yc - a.y) * (b.x - a.x) / (b.y - a.y);
            }
            // The crossings are sorted from left to right so that each pair below bounds one
            // filled run; a shape that crosses itself can have two runs in a row.
            for (int i = 1; i < n; ++i)
                for (int j = i; j > 0 && xs[j - 1] > xs[j]; --j) std::swap(xs[j - 1], xs[j]);
            for (int k = 0; k + 1 < n; k += 2) {
                // A pixel belongs to the run when its centre is at or past the left crossing and
                // before the right one: crossings at 2.0 and 5.0 fill pixels 2, 3 and 4.
                const int xl = static_cast<int>(std::ceil(xs[k] - 0.5)), xr = static_cast<int>(std::ceil(xs[k + 1] - 0.5));
                FillPortRect({xl, y, xr, y + 1}, c);
            }
        }
    }
    // The edge goes over the fill, with end points included so that no corner is left open.
    if (edge >= 0)
        for (int i = 0; i < 4; ++i) PlotLine(p[i], p[(i + 1) % 4], PaletteColor(edge), true);
    NoteScreenChange({minX, minY, maxX + 1, maxY + 1});
}

void XDrawPort::XFillSystemCircle(const XRect* rect, int fill, int edge)
{
    if (!rect || !m_bits) return;
    XRect r = *rect;
    r.Offset(m_originX, m_originY);
    // Right and bottom are inclusive here.
    const int w = r.right - r.left + 1, h = r.bottom - r.top + 1;
    if (w < 1 || h < 1) return;
    const double a = w / 2.0, b = h / 2.0;
    // Gives the first and last pixel whose centres lie inside the ellipse on row y, or false when
    // there are none. For a 10 x 10 shape at 0, the top row is 4.5 above the middle, half comes to
    // about 2.18, and pixels 3 to 6 are covered.
    auto span = [&](int y, int& xl, int& xr) {
        if (y < r.top || y > r.bottom) return false;
        const double ny = (y + 0.5 - r.top - b) / b;
        if (std::fabs(ny) > 1.0) return false;
        const double half = a * std::sqrt(1.0 - ny * ny);
        xl = static_cast<int>(std::ceil(r.left + a - half - 0.5));
        xr = static_cast<int>(std::floor(r.left + a + half - 0.5));
        return xl <= xr;
    };
    // Only the rows walked are limited to the port. The span helper tests against the shape
    // itself, so a circle cut off by the port's edge gets no false outline there.
    for (int y = std::max(r.top, 0); y <= std::min(r.bottom, m_height - 1); ++y) {
        int xl, xr;
        if (!span(y, xl, xr)) continue;
        if (fill >= 0) FillPortRect({xl, y, xr + 1, y + 1}, PaletteColor(fill));
        if (edge < 0) continue;
        int ul = 0, ur = -1, dl = 0, dr = -1;
        const bool up = span(y - 1, ul, ur), down = span(y + 1, dl, dr);
        for (int x = xl; x <= xr; ++x) {
            // A pixel is inside when its left, right, upper and lower neighbours all belong to the
            // shape; the others form the outline. The top row has no row above it, so all of its
            // pixels are edge.
            const bool inside = x > xl && x < xr && up && down && x >= ul && x <= ur && x >= dl && x <= dr;
            if (!inside) PutPixel(x, y, PaletteColor(edge));
        }
    }
    NoteScreenChange({r.left, r.top, r.right + 1, r.bottom + 1});
}

// Maps the enum through a table to a system colour number and returns the nearest I-table entry. A
// value outside 0-20 uses number 0.
int XDrawPort::GetSysColorIndex(ESysColor c)
{
    static constexpr int kNumbers[21] = {10, 2, 12, 1, 15, 20, 16, 18, 9, 17, 13, 14, 11, 3, 19, 4, 7, 0, 5, 6, 8};
    const int n = (c >= 0 && c < 21) ? kNumbers[c] : 0;
    const platform::Rgb rgb = platform::SystemColor(n);
    return ITableLookup(rgb.red, rgb.green, rgb.blue);
}

// Returns a 24-bit picture as one block, the header followed directly by its rows, whatever the
// port's depth. An empty rectangle or a port without pixels gives an empty vector.
std::vector<uint8_t> XDrawPort::MakePictureFromBuffer(const XRect& r)
{
    const int w = r.Width(), h = r.Height();
    if (w <= 0 || h <= 0 || !m_bits) return {};
    const int rowBytes = RowBytesFor(24, w);
    if (int64_t{rowBytes} * h > INT32_MAX) KoviRaiseText(kErrGdi, "CreateDIBSection");
    XBitmapInfoHeader header;
    header.biWidth = w;
    header.biHeight = h;
    header.biBitCount = 24;
    header.biSizeImage = static_cast<uint32_t>(rowBytes * h);
    std::vector<uint8_t> block;
    // The full size is reserved first, so appending the rows does not move the block again and
    // again.
    block.reserve(sizeof header + static_cast<size_t>(header.biSizeImage));
    const auto* head = reinterpret_cast<const uint8_t*>(&header);
    block.insert(block.end(), head, head + sizeof header);
    XRect s = r;
    s.Offset(GetOrigin());
    // These are the columns that really exist on the port. The picture keeps its full asked width,
    // so a rectangle starting at -3 has its first port pixel written at byte 9 of the row.
    const int left = std::max(s.left, 0), right = std::min(s.right, m_width);
    // Each row is made in a small buffer and appended, bottom row first as a DIB keeps them: the picture is
    // written once, never cleared first. What lies off the port stays black.
    // The conversion writes only the columns on the port, so the rest of the buffer stays black.
    std::vector<uint8_t> row(static_cast<size_t>(rowBytes), 0);
    for (int k = 0; k < h; ++k) {
        const int y = s.top + (h - 1 - k);
        // A row above or below the port, or a rectangle wholly beside it, is added as zeros, and
        // the conversion below never gets a negative count.
        if (y < 0 || y >= m_height || left >= right) {
            block.insert(block.end(), static_cast<size_t>(rowBytes), uint8_t{0});
            continue;
        }
        ConvertRow(MemoryRow(m_bits, m_height, m_rowBytes, y) + static_cast<ptrdiff_t>(left) * (m_depth / 8), m_depth,
                   row.data() + static_cast<ptrdiff_t>(left - s.left) * 3, 24, right - left);
        block.insert(block.end(), row.begin(), row.end());
    }
    return block;
}
