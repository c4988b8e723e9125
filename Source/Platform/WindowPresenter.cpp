#include "Platform/WindowPresenter.h"

#include <algorithm>
#include <cstring>

#include "Platform/WindowSystem.h"

namespace platform {
namespace {

uint8_t* RowOf(std::vector<uint8_t>& buffer, int height, int rowBytes, int y)
{
    return buffer.data() + static_cast<size_t>(height - 1 - y) * rowBytes;
}

// One row of a picture of any depth as blue-green-red bytes.
void ConvertRow(const PixelView& v, int y, int x0, int x1, uint8_t* out)
{
    const uint8_t* row = v.bits + static_cast<size_t>(v.height - 1 - y) * v.rowBytes;
    switch (v.depth) {
    case 8:
        for (int x = x0; x < x1; ++x, out += 3) {
            const Rgb c = v.palette ? v.palette[row[x]] : Rgb{row[x], row[x], row[x]};
            out[0] = c.blue, out[1] = c.green, out[2] = c.red;
        }
        break;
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
    default:
        for (const uint8_t* p = row + 4 * x0; p < row + 4 * x1; p += 4, out += 3) out[0] = p[0], out[1] = p[1], out[2] = p[2];
        break;
    }
}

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
    std::vector<uint8_t> frame(static_cast<size_t>(rowBytes) * height), shown(frame.size());
    for (int y = 0; y < m_height; ++y) {
        std::memcpy(RowOf(frame, height, rowBytes, y), RowOf(m_frame, m_height, m_rowBytes, y), size_t(m_width) * 3);
        std::memcpy(RowOf(shown, height, rowBytes, y), RowOf(m_shown, m_height, m_rowBytes, y), size_t(m_width) * 3);
    }
    m_frame.swap(frame);
    m_shown.swap(shown);
    m_width = width;
    m_height = height;
    m_rowBytes = rowBytes;
}

void WindowPresenter::Present(const PixelView& picture, const Rect* rects, int count)
{
    if (!picture.bits || !KnownDepth(picture.depth) || picture.width <= 0 || picture.height <= 0 || !rects) return;
    Grow(picture.width, picture.height);
    std::vector<XRect> shown;
    shown.reserve(static_cast<size_t>(std::max(count, 0)));
    const XRect bounds(0, 0, picture.width, picture.height);
    for (int i = 0; i < count; ++i) {
        XRect r;
        r.Intersect(XRect(rects[i].left, rects[i].top, rects[i].right, rects[i].bottom), bounds);
        if (r.IsEmpty()) continue;
        for (int y = r.top; y < r.bottom; ++y)
            ConvertRow(picture, y, r.left, r.right, RowOf(m_frame, m_height, m_rowBytes, y) + size_t(r.left) * 3);
        shown.push_back(r);
    }
    Show(shown.data(), static_cast<int>(shown.size()));
}

void WindowPresenter::Show(const XRect* rects, int count)
{
    const XRect bounds(0, 0, m_width, m_height);
    std::vector<XRect> clipped;
    for (int i = 0; i < count; ++i) {
        XRect r;
        r.Intersect(rects[i], bounds);
        if (r.IsEmpty()) continue;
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
        clipped.push_back(r);
    }
    if (clipped.empty() || !HasWindow()) return;
    m_windows.Present(m_window, m_shown.data(), m_width, m_height, m_rowBytes, clipped);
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
}

bool WindowPresenter::HasOverlay(uintptr_t key) const
{
    return std::any_of(m_overlays.begin(), m_overlays.end(), [&](const Overlay& o) { return o.key == key; });
}

uint32_t WindowPresenter::ShownPixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
    const uint8_t* p = m_shown.data() + size_t(m_height - 1 - y) * m_rowBytes + size_t(x) * 3;
    return uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

} // namespace platform
