/*
 * Keeps the pointer to the current presenter and copies presented rectangles into a frame in
 * memory. Present clips each rectangle to both the frame and the picture, records it, then
 * converts its pixels through ReadPixel, which relies on that clipping and checks no bounds
 * itself. Pixel reads the frame back.
 */
#include "Platform/Presenter.h"

#include <algorithm>

namespace platform {

namespace {
Presenter* g_presenter = nullptr;

Rgb ReadPixel(const PixelView& v, int x, int y)
{
    // The top row is last in memory: at height 10, y = 0 reads stored row 9.
    const uint8_t* row = v.bits + static_cast<size_t>(v.height - 1 - y) * v.rowBytes;
    switch (v.depth) {
    case 8:
        return v.palette ? v.palette[row[x]] : Rgb{row[x], row[x], row[x]};
    case 16: {
        // Five bits per colour, red highest: 0x7C00 gives red 0xF8, and full white reads 248, not
        // 255.
        unsigned p = row[2 * x] | (row[2 * x + 1] << 8);
        return {static_cast<uint8_t>((p >> 7) & 0xF8), static_cast<uint8_t>((p >> 2) & 0xF8),
                static_cast<uint8_t>((p << 3) & 0xF8)};
    }
    case 24:
        return {row[3 * x + 2], row[3 * x + 1], row[3 * x]};
    case 32:
        return {row[4 * x + 2], row[4 * x + 1], row[4 * x]};
    default:
        return {};
    }
}

} // namespace

Presenter* CurrentPresenter() { return g_presenter; }
void SetCurrentPresenter(Presenter* presenter) { g_presenter = presenter; }

HeadlessPresenter::HeadlessPresenter(int width, int height, int depth)
    : m_width(std::max(width, 0)), m_height(std::max(height, 0)), m_depth(depth),
      m_frame(static_cast<size_t>(m_width) * m_height)
{
}

void HeadlessPresenter::Present(const PixelView& picture, const Rect* rects, int count)
{
    // Counted before the null check, so calls that copy nothing count too.
    ++m_presentCalls;
    if (!picture.bits) return;
    for (int i = 0; i < count; ++i) {
        Rect r = rects[i];
        r.left = std::max({r.left, 0});
        r.top = std::max({r.top, 0});
        r.right = std::min({r.right, m_width, picture.width});
        r.bottom = std::min({r.bottom, m_height, picture.height});
        if (r.left >= r.right || r.top >= r.bottom) continue;
        m_rects.push_back(r);
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                m_frame[static_cast<size_t>(y) * m_width + x] = ReadPixel(picture, x, y);
    }
}

Rgb HeadlessPresenter::Pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return {};
    return m_frame[static_cast<size_t>(y) * m_width + x];
}

} // namespace platform
