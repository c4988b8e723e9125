#include "Engine/core/XApex.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/draw/XPixelSpan.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

std::vector<std::string_view> Lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (true) {
        const size_t nl = text.find('\n', start);
        std::string_view line = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return lines;
}

int TextWidth(const platform::FontSpec& font, std::string_view s)
{
    return platform::FontRenderer::Instance().Measure(font, s.data(), s.size()).width;
}

} // namespace

platform::FontSpec XDrawPort::GetHFont(long style, int size)
{
    platform::FontSpec f;
    f.bold = (style & 1) != 0;
    f.italic = (style & 2) != 0;
    if (size < 0) {
        f.pixelHeight = -size;
        f.face = -size < 17 ? platform::FontFace::Small : platform::FontFace::Serif;
        return f;
    }
    static constexpr int kHeights[4] = {12, 10, 15, 28};
    static constexpr platform::FontFace kFaces[4] = {platform::FontFace::Sans, platform::FontFace::Small,
                                                     platform::FontFace::Sans, platform::FontFace::Serif};
    const int i = size <= 3 ? size : 0;
    f.pixelHeight = kHeights[i];
    f.face = kFaces[i];
    return f;
}

int XDrawPort::CutTextToLength(platform::FontSpec& font, long style, std::string& text, int maxWidth)
{
    if (TextWidth(font, text) <= maxWidth) return 0;
    font = GetHFont(style, 0);
    if (TextWidth(font, text) > maxWidth) {
        const int room = maxWidth - (TextWidth(font, "MM..") - TextWidth(font, "MM"));
        size_t keep = text.size();
        while (keep > 0 && TextWidth(font, std::string_view(text).substr(0, keep)) > room) --keep;
        text.resize(keep);
        text += "..";
    }
    return 2;
}

XRect XDrawPort::GetTextRect(const char* text, long style, int size)
{
    const platform::FontSpec font = GetHFont(style, size);
    platform::FontRenderer& fonts = platform::FontRenderer::Instance();
    if (!text || !fonts.Available()) return {};
    int w = 0, h = 0;
    for (std::string_view line : Lines(text)) {
        const platform::TextExtent e = fonts.Measure(font, line.data(), line.size());
        w = std::max(w, e.width);
        h += e.height;
    }
    return {0, 0, w, h};
}

void XDrawPort::XDrawText(const char* text, XRect* rect, int colour, int background, long style, int size, int maxWidth)
{
    if (!text || !rect || !m_bits) return;
    platform::FontRenderer& fonts = platform::FontRenderer::Instance();
    if (!fonts.Available()) KoviRaiseText(kErrGdi, "CreateFont");
    XRect r = *rect;
    r.Offset(m_originX, m_originY);
    platform::FontSpec font = GetHFont(style, size);
    // A copy: cutting and the ".." never touch the caller's buffer.
    std::string shown(text);
    if (maxWidth != 0) r.Offset(0, CutTextToLength(font, style, shown, maxWidth));

    XRect clip;
    clip.Intersect(r, GetBounds());
    if (clip.IsEmpty()) return;
    const PortColor ink = PaletteColor(colour);
    int y = r.top;
    for (std::string_view line : Lines(shown)) {
        platform::TextMask mask;
        if (!fonts.Render(font, line.data(), line.size(), mask)) break;
        int x = r.left;
        if (style & 8)
            x = r.left + (r.Width() - mask.width) / 2;
        else if (style & 16)
            x = r.right - mask.width;
        if (background >= 0) {
            XRect back;
            back.Intersect(XRect(x, y, x + mask.width, y + mask.height), clip);
            if (!back.IsEmpty()) FillPortRect(back, PaletteColor(background));
        }
        for (int my = 0; my < mask.height; ++my) {
            const int py = y + my;
            if (py < clip.top || py >= clip.bottom) continue;
            uint8_t* row = m_bits + static_cast<ptrdiff_t>(m_height - 1 - py) * m_rowBytes;
            for (int mx = 0; mx < mask.width; ++mx) {
                const int px = x + mx;
                const int a = mask.coverage[static_cast<size_t>(my) * mask.width + mx];
                if (a == 0 || px < clip.left || px >= clip.right) continue;
                if (m_depth == 8) {
                    if (a >= 128) row[px] = static_cast<uint8_t>(ink.index);
                    continue;
                }
                // Blend in blue, green, red against what is there.
                uint8_t* p = row + px * (m_depth / 8);
                if (m_depth == 16) {
                    if (a >= 128) PutPixel(px, py, ink);
                    continue;
                }
                for (int ch = 0; ch < 3; ++ch) {
                    const int fg = (ink.bgr >> (8 * ch)) & 0xFF;
                    p[ch] = static_cast<uint8_t>((fg * a + p[ch] * (255 - a) + 127) / 255);
                }
            }
        }
        y += mask.height;
    }
    NoteScreenChange(clip);
}
