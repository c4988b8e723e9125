#include "Platform/WindowPresenter.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "Platform/WindowSystem.h"
#include "Platform/WordPresent.h"

namespace platform {
namespace {

inline uint32_t Word(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Turns rows of a picture of any depth into words 0x00RRGGBB, the window's own layout on most displays, so
// that each pixel is converted once on its way to the window; an 8-bit picture goes through a table of its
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
    void Convert(int y, int x0, int x1, uint32_t* out) const
    {
        const uint8_t* row = m_view.bits + static_cast<size_t>(m_view.height - 1 - y) * m_view.rowBytes;
        const int count = x1 - x0;
        switch (m_view.depth) {
        case 8: {
            const uint8_t* src = row + x0;
            for (int i = 0; i < count; ++i) out[i] = m_table[src[i]];
            break;
        }
        case 16:
            for (int x = x0; x < x1; ++x) {
                const unsigned p = row[2 * x] | (row[2 * x + 1] << 8);
                *out++ = ((p >> 7) & 0xF8u) << 16 | ((p >> 2) & 0xF8u) << 8 | ((p << 3) & 0xF8u);
            }
            break;
        case 24: {
            // Whole-word loads; the byte past each belongs to the next pixel, so the last pixel goes by bytes.
            const uint8_t* src = row + 3 * static_cast<size_t>(x0);
            const int last = count - 1;
            for (int i = 0; i < last; ++i, src += 3) out[i] = Word(src) & 0xFFFFFFu;
            out[last] = uint32_t{src[2]} << 16 | uint32_t{src[1]} << 8 | src[0];
            break;
        }
        default:
            // Already the window's layout: the spare top byte is never shown, so the row is copied as it is.
            std::memcpy(out, row + 4 * static_cast<size_t>(x0), static_cast<size_t>(count) * 4);
            break;
        }
    }

private:
    const PixelView& m_view;
    uint32_t m_table[256] = {};
};

bool KnownDepth(int depth) { return depth == 8 || depth == 16 || depth == 24 || depth == 32; }

} // namespace

WindowPresenter::WindowPresenter(WindowSystem& windows)
    : m_windows(windows), m_words(dynamic_cast<WordPresenting*>(&windows))
{
}

WindowPresenter::~WindowPresenter()
{
    if (CurrentPresenter() == this) SetCurrentPresenter(nullptr);
}

void WindowPresenter::SetWindow(WindowHandle window)
{
    if (window == m_window) return;
    m_window = window;
    m_frameInWindow = false;
    std::fill(m_frame.begin(), m_frame.end(), 0);
    std::fill(m_shown.begin(), m_shown.end(), 0);
}

void WindowPresenter::SetShowing(bool on)
{
    m_showing = on;
    if (on) return;
    m_frameInWindow = false;
    std::vector<uint32_t>().swap(m_frame);
    std::vector<uint32_t>().swap(m_shown);
    std::vector<uint8_t>().swap(m_bgr);
    m_width = m_height = 0;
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
    auto grown = [&](const std::vector<uint32_t>& from) {
        std::vector<uint32_t> to(static_cast<size_t>(width) * height);
        if (!from.empty())
            for (int y = 0; y < m_height; ++y)
                std::memcpy(to.data() + size_t(y) * width, from.data() + size_t(y) * m_width, size_t(m_width) * 4);
        return to;
    };
    m_frame = grown(m_frame);
    if (!m_shown.empty()) m_shown = grown(m_shown);
    m_width = width;
    m_height = height;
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
        if (!r.IsEmpty()) shown.push_back(r);
    }
    // Each row is converted straight into the window's own pixels: the frame's copy holds only what lies under the
    // boxes, and the rest is fetched from the window when a question or a layer that takes no words needs it.
    int stride = 0, width = 0, height = 0;
    uint32_t* window = m_words && HasWindow() ? m_words->LockWords(m_window, stride, width, height) : nullptr;
    if (!window) PullFrame();
    for (const XRect& r : shown) {
        for (int y = r.top; y < r.bottom; ++y) {
            int x = r.left;
            if (window && y < height && x < width) {
                x = std::min(r.right, width);
                converter.Convert(y, r.left, x, window + size_t(y) * stride + r.left);
            }
            if (x < r.right) converter.Convert(y, x, r.right, FrameRow(m_frame, y) + x);
        }
        if (!window) continue;
        // Under a box the frame goes to its copy, and the box over it again, the top box last.
        for (const Overlay& o : m_overlays) {
            XRect part;
            part.Intersect(r, o.where);
            for (int y = part.top; y < part.bottom; ++y) {
                converter.Convert(y, part.left, part.right, FrameRow(m_frame, y) + part.left);
                if (y < height && part.left < width)
                    ComposeOverlay(o, y, part.left, std::min(part.right, width), window + size_t(y) * stride + part.left);
            }
        }
    }
    if (window) {
        m_frameInWindow = true;
        m_words->UnlockWords(m_window, shown);
    } else {
        Show(shown.data(), static_cast<int>(shown.size()));
    }
}

bool WindowPresenter::PullArea(const XRect& area) const
{
    if (!m_frameInWindow || !m_words || !HasWindow()) return false;
    int stride = 0, width = 0, height = 0;
    const uint32_t* window = m_words->LockWords(m_window, stride, width, height);
    // Hidden, the window keeps its pixels: they are read once it shows again.
    if (!window) return false;
    XRect pulled;
    pulled.Intersect(area, XRect(0, 0, std::min(width, m_width), std::min(height, m_height)));
    // Under the boxes the window shows them, not the frame: the copy already holds the frame there.
    std::vector<std::pair<int, int>> covered;
    for (int y = pulled.top; y < pulled.bottom; ++y) {
        const uint32_t* from = window + size_t(y) * stride;
        uint32_t* to = m_frame.data() + size_t(y) * m_width;
        covered.clear();
        for (const Overlay& o : m_overlays)
            if (y >= o.where.top && y < o.where.bottom) covered.emplace_back(o.where.left, o.where.right);
        std::sort(covered.begin(), covered.end());
        int x = pulled.left;
        for (const auto& [left, right] : covered) {
            for (; x < std::min(left, pulled.right); ++x) to[x] = from[x] & 0xFFFFFFu;
            x = std::max(x, right);
        }
        for (; x < pulled.right; ++x) to[x] = from[x] & 0xFFFFFFu;
    }
    m_words->UnlockWords(m_window, {});
    return true;
}

void WindowPresenter::PullFrame() const
{
    if (PullArea(XRect(0, 0, m_width, m_height))) m_frameInWindow = false;
}

void WindowPresenter::Show(const XRect* rects, int count)
{
    if (!m_showing) return;
    const XRect bounds(0, 0, m_width, m_height);
    std::vector<XRect> clipped;
    for (int i = 0; i < count; ++i) {
        XRect r;
        r.Intersect(rects[i], bounds);
        if (!r.IsEmpty()) clipped.push_back(r);
    }
    if (clipped.empty() || !HasWindow()) return;
    // The frame's copy is the frame inside these rectangles (they were under a box, or were just fetched): it goes
    // straight into the window's own pixels with the boxes over it.
    int stride = 0, width = 0, height = 0;
    if (uint32_t* window = m_words ? m_words->LockWords(m_window, stride, width, height) : nullptr) {
        for (const XRect& r : clipped)
            for (int y = r.top; y < std::min(r.bottom, height) && r.left < width; ++y) {
                const int right = std::min(r.right, width);
                uint32_t* out = window + size_t(y) * stride;
                std::memcpy(out + r.left, FrameRow(m_frame, y) + r.left, size_t(right - r.left) * 4);
                for (const Overlay& o : m_overlays) {
                    const int x0 = std::max(r.left, o.where.left), x1 = std::min(right, o.where.right);
                    if (y >= o.where.top && y < o.where.bottom && x0 < x1) ComposeOverlay(o, y, x0, x1, out + x0);
                }
            }
        m_words->UnlockWords(m_window, clipped);
        return;
    }
    PullFrame();
    if (!m_overlays.empty() && m_shown.size() != m_frame.size()) m_shown = m_frame;
    for (const XRect& r : clipped) {
        // Without overlays the frame itself is what the window shows.
        if (m_overlays.empty()) break;
        for (int y = r.top; y < r.bottom; ++y)
            std::memcpy(FrameRow(m_shown, y) + r.left, FrameRow(m_frame, y) + r.left, size_t(r.Width()) * 4);
        for (const Overlay& o : m_overlays) {
            XRect part;
            part.Intersect(r, o.where);
            for (int y = part.top; y < part.bottom; ++y)
                ComposeOverlay(o, y, part.left, part.right, FrameRow(m_shown, y) + part.left);
        }
    }
    const std::vector<uint32_t>& shown = ShownBuffer();
    if (m_words) {
        m_words->PresentWords(m_window, WordBuffer{shown.data(), m_width, m_height, m_width}, clipped);
        return;
    }
    // A layer that takes only blue-green-red bytes (the headless one) gets the rectangles as bytes.
    const int rowBytes = m_width * 3;
    m_bgr.resize(size_t(rowBytes) * m_height);
    for (const XRect& r : clipped)
        for (int y = r.top; y < r.bottom; ++y) {
            uint8_t* out = m_bgr.data() + size_t(m_height - 1 - y) * rowBytes + size_t(r.left) * 3;
            const uint32_t* src = shown.data() + size_t(y) * m_width + r.left;
            for (int x = r.left; x < r.right; ++x, out += 3, ++src)
                out[0] = uint8_t(*src), out[1] = uint8_t(*src >> 8), out[2] = uint8_t(*src >> 16);
        }
    m_windows.Present(m_window, m_bgr.data(), m_width, m_height, rowBytes, clipped);
}

void WindowPresenter::ComposeOverlay(const Overlay& o, int y, int x0, int x1, uint32_t* out)
{
    const uint8_t* src =
        o.bits.data() + size_t(o.where.Height() - 1 - (y - o.where.top)) * o.rowBytes + size_t(x0 - o.where.left) * 3;
    for (int x = x0; x < x1; ++x, src += 3) *out++ = uint32_t{src[2]} << 16 | uint32_t{src[1]} << 8 | src[0];
}

void WindowPresenter::SetOverlay(uintptr_t key, const XRect& where, const uint8_t* bits, int rowBytes)
{
    if (!bits || where.IsEmpty() || rowBytes < where.Width() * 3) return;
    auto it = std::find_if(m_overlays.begin(), m_overlays.end(), [&](const Overlay& o) { return o.key == key; });
    // The frame under a box is kept apart from the window's pixels: fetched before the box covers them.
    if (it == m_overlays.end() || it->where != where) PullArea(where);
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
    if (m_overlays.empty()) std::vector<uint32_t>().swap(m_shown);
}

bool WindowPresenter::HasOverlay(uintptr_t key) const
{
    return std::any_of(m_overlays.begin(), m_overlays.end(), [&](const Overlay& o) { return o.key == key; });
}

uint32_t WindowPresenter::ShownPixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
    for (auto o = m_overlays.rbegin(); o != m_overlays.rend(); ++o) {
        if (!o->where.Contains({x, y})) continue;
        uint32_t pixel = 0;
        ComposeOverlay(*o, y, x, x + 1, &pixel);
        return pixel;
    }
    PullFrame();
    return m_frame[size_t(y) * m_width + x] & 0xFFFFFFu;
}

} // namespace platform
