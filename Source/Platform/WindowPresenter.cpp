#include "Platform/WindowPresenter.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "Platform/WindowSystem.h"

namespace platform {
namespace {

uint8_t* RowOf(std::vector<uint8_t>& buffer, int height, int rowBytes, int y)
{
    return buffer.data() + static_cast<size_t>(height - 1 - y) * rowBytes;
}

// Writes the low three bytes of v at out with one store; the fourth byte lands on the next pixel, which is
// written after it.
inline void PutFour(uint8_t* out, uint32_t v)
{
    static_assert(std::endian::native == std::endian::little);
    std::memcpy(out, &v, 4);
}

inline void PutThree(uint8_t* out, uint32_t v)
{
    out[0] = static_cast<uint8_t>(v), out[1] = static_cast<uint8_t>(v >> 8), out[2] = static_cast<uint8_t>(v >> 16);
}

// The low three bytes of four pixels, packed into exactly twelve bytes with two stores.
inline void PutTwelve(uint8_t* out, uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    const uint64_t low = uint64_t{a & 0xFFFFFFu} | uint64_t{b & 0xFFFFFFu} << 24 | uint64_t{c} << 48;
    const uint32_t high = (c >> 16 & 0xFFu) | d << 8;
    std::memcpy(out, &low, 8);
    std::memcpy(out + 8, &high, 4);
}

inline uint32_t Word(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Turns rows of a picture of any depth into blue-green-red bytes; an 8-bit picture goes through a table of its
// palette made once per frame.
class RowConverter {
public:
    explicit RowConverter(const PixelView& v) : m_view(v)
    {
        if (v.depth != 8) return;
        for (int i = 0; i < 256; ++i) {
            const Rgb c = v.palette ? v.palette[i] : Rgb{uint8_t(i), uint8_t(i), uint8_t(i)};
            m_table[i] = uint32_t{c.blue} | uint32_t{c.green} << 8 | uint32_t{c.red} << 16;
        }
    }

    // Pixels x0 to x1 (x0 < x1) of row y (counted from the top).
    void Convert(int y, int x0, int x1, uint8_t* out) const
    {
        const uint8_t* row = m_view.bits + static_cast<size_t>(m_view.height - 1 - y) * m_view.rowBytes;
        const int last = x1 - 1;
        switch (m_view.depth) {
        case 8: {
            const uint8_t* src = row + x0;
            int x = x0;
            for (; x + 4 <= x1; x += 4, src += 4, out += 12)
                PutTwelve(out, m_table[src[0]], m_table[src[1]], m_table[src[2]], m_table[src[3]]);
            for (; x < last; ++x, out += 3) PutFour(out, m_table[*src++]);
            if (x < x1) PutThree(out, m_table[*src]);
            break;
        }
        case 16:
            for (int x = x0; x < x1; ++x, out += 3) {
                const unsigned p = row[2 * x] | (row[2 * x + 1] << 8);
                out[0] = static_cast<uint8_t>((p << 3) & 0xF8);
                out[1] = static_cast<uint8_t>((p >> 2) & 0xF8);
                out[2] = static_cast<uint8_t>((p >> 7) & 0xF8);
            }
            break;
        case 24:
            std::memcpy(out, row + 3 * x0, static_cast<size_t>(x1 - x0) * 3);
            break;
        default: {
            const uint8_t* src = row + 4 * static_cast<size_t>(x0);
            int x = x0;
            for (; x + 4 <= x1; x += 4, src += 16, out += 12)
                PutTwelve(out, Word(src), Word(src + 4), Word(src + 8), Word(src + 12));
            for (; x < last; ++x, src += 4, out += 3) PutFour(out, Word(src));
            if (x < x1) PutThree(out, Word(src));
            break;
        }
        }
    }

private:
    const PixelView& m_view;
    uint32_t m_table[256] = {};
};

bool KnownDepth(int depth) { return depth == 8 || depth == 16 || depth == 24 || depth == 32; }

} // namespace

WindowPresenter::WindowPresenter(WindowSystem& windows) : m_windows(windows) {}

WindowPresenter::~WindowPresenter()
{
    if (CurrentPresenter() == this) SetCurrentPresenter(nullptr);
}

void WindowPresenter::SetWindow(WindowHandle window)
{
    if (window == m_window) return;
    m_window = window;
    std::fill(m_frame.begin(), m_frame.end(), 0);
    std::fill(m_shown.begin(), m_shown.end(), 0);
}

void WindowPresenter::SetShowing(bool on)
{
    m_showing = on;
    if (on) return;
    std::vector<uint8_t>().swap(m_frame);
    std::vector<uint8_t>().swap(m_shown);
    m_width = m_height = m_rowBytes = 0;
}

bool WindowPresenter::HasWindow() const { return m_window != kNoWindow && m_windows.IsWindow(m_window); }

bool WindowPresenter::IsMinimised() const { return m_windows.IsMinimised(m_window); }

int WindowPresenter::ScreenWidth() const { return m_windows.ScreenRect().Width(); }

int WindowPresenter::ScreenHeight() const { return m_windows.ScreenRect().Height(); }

int WindowPresenter::ScreenDepth() const { return m_windows.BitsPerPixel(); }

void WindowPresenter::Grow(int width, int height)
{
    width = std::max(width, m_width);
    height = std::max(height, m_height);
    if (width == m_width && height == m_height) return;
    const int rowBytes = (width * 3 + 3) & ~3;
    auto grown = [&](const std::vector<uint8_t>& from) {
        std::vector<uint8_t> to(static_cast<size_t>(rowBytes) * height);
        if (!from.empty())
            for (int y = 0; y < m_height; ++y)
                std::memcpy(RowOf(to, height, rowBytes, y), from.data() + size_t(m_height - 1 - y) * m_rowBytes,
                            size_t(m_width) * 3);
        return to;
    };
    m_frame = grown(m_frame);
    if (!m_shown.empty()) m_shown = grown(m_shown);
    m_width = width;
    m_height = height;
    m_rowBytes = rowBytes;
}

void WindowPresenter::Present(const PixelView& picture, const Rect* rects, int count)
{
    if (!m_showing || !picture.bits || !KnownDepth(picture.depth) || picture.width <= 0 || picture.height <= 0 ||
        !rects)
        return;
    Grow(picture.width, picture.height);
    const RowConverter converter(picture);
    std::vector<XRect> shown;
    shown.reserve(static_cast<size_t>(std::max(count, 0)));
    const XRect bounds(0, 0, picture.width, picture.height);
    for (int i = 0; i < count; ++i) {
        XRect r;
        r.Intersect(XRect(rects[i].left, rects[i].top, rects[i].right, rects[i].bottom), bounds);
        if (r.IsEmpty()) continue;
        for (int y = r.top; y < r.bottom; ++y)
            converter.Convert(y, r.left, r.right, RowOf(m_frame, m_height, m_rowBytes, y) + size_t(r.left) * 3);
        shown.push_back(r);
    }
    Show(shown.data(), static_cast<int>(shown.size()));
}

void WindowPresenter::Show(const XRect* rects, int count)
{
    if (!m_showing) return;
    if (!m_overlays.empty() && m_shown.size() != m_frame.size()) m_shown = m_frame;
    const XRect bounds(0, 0, m_width, m_height);
    std::vector<XRect> clipped;
    for (int i = 0; i < count; ++i) {
        XRect r;
        r.Intersect(rects[i], bounds);
        if (r.IsEmpty()) continue;
        clipped.push_back(r);
        // Without overlays the frame itself is what the window shows.
        if (m_overlays.empty()) continue;
        for (int y = r.top; y < r.bottom; ++y)
            std::memcpy(RowOf(m_shown, m_height, m_rowBytes, y) + size_t(r.left) * 3,
                        RowOf(m_frame, m_height, m_rowBytes, y) + size_t(r.left) * 3, size_t(r.Width()) * 3);
        for (const Overlay& o : m_overlays) {
            XRect part;
            part.Intersect(r, o.where);
            if (part.IsEmpty()) continue;
            const int height = o.where.Height();
            for (int y = part.top; y < part.bottom; ++y) {
                const uint8_t* src = o.bits.data() + size_t(height - 1 - (y - o.where.top)) * o.rowBytes +
                                     size_t(part.left - o.where.left) * 3;
                std::memcpy(RowOf(m_shown, m_height, m_rowBytes, y) + size_t(part.left) * 3, src,
                            size_t(part.Width()) * 3);
            }
        }
    }
    if (clipped.empty() || !HasWindow()) return;
    m_windows.Present(m_window, ShownBuffer().data(), m_width, m_height, m_rowBytes, clipped);
}

void WindowPresenter::SetOverlay(uintptr_t key, const XRect& where, const uint8_t* bits, int rowBytes)
{
    if (!bits || where.IsEmpty() || rowBytes < where.Width() * 3) return;
    auto it = std::find_if(m_overlays.begin(), m_overlays.end(), [&](const Overlay& o) { return o.key == key; });
    XRect old;
    if (it == m_overlays.end()) {
        Overlay added;
        added.key = key;
        m_overlays.push_back(std::move(added));
        it = m_overlays.end() - 1;
    } else {
        old = it->where;
    }
    it->where = where;
    it->rowBytes = rowBytes;
    it->bits.assign(bits, bits + size_t(rowBytes) * where.Height());
    if (!m_showing) return;
    // Grown to the window as well, so a box over a window larger than the last frame still shows.
    const XRect client = m_windows.RestoredRect(m_window);
    Grow(std::max(where.right, client.Width()), std::max(where.bottom, client.Height()));
    XRect both[2] = {where, old};
    Show(both, old.IsEmpty() ? 1 : 2);
}

void WindowPresenter::RemoveOverlay(uintptr_t key)
{
    auto it = std::find_if(m_overlays.begin(), m_overlays.end(), [&](const Overlay& o) { return o.key == key; });
    if (it == m_overlays.end()) return;
    const XRect where = it->where;
    m_overlays.erase(it);
    Show(&where, 1);
    if (m_overlays.empty()) std::vector<uint8_t>().swap(m_shown);
}

bool WindowPresenter::HasOverlay(uintptr_t key) const
{
    return std::any_of(m_overlays.begin(), m_overlays.end(), [&](const Overlay& o) { return o.key == key; });
}

uint32_t WindowPresenter::ShownPixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
    const uint8_t* p = ShownBuffer().data() + size_t(m_height - 1 - y) * m_rowBytes + size_t(x) * 3;
    return uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

} // namespace platform
