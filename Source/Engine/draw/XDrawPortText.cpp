/*
 * Measures and draws text of one or more lines into a port of any handled depth. XDrawText picks a
 * font, shortens the text if a width limit is given, and splits it into lines. Each line becomes a
 * coverage mask, taken from a small per-thread cache or rendered into it, and the mask is then
 * blended or thresholded into the port's pixels inside a clip rectangle. GetTextRect shares the
 * font choice and the line splitting but does no shortening.
 */
#include "Engine/core/XApex.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/draw/XPixelSpan.h"
#include "Platform/Utf8.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// The views point into the given text, which has to outlive them. An empty text gives one empty
// line, and "a\n" gives "a" and an empty line, so a trailing line break still adds a line.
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

// The lines rendered last: text drawn again and again (a caption, a label over a moving pet) is rendered once,
// not every frame.
class LineCache {
public:
    // Looks for the same font and text first, else takes over the entry used longest ago; empty
    // entries have used 0 and so go first. Null means that rendering failed.
    const platform::TextMask* Render(const platform::FontSpec& font, std::string_view line)
    {
        for (Entry& e : m_entries)
            if (e.used && Same(e.font, font) && e.text == line) {
                e.used = ++m_clock;
                return &e.mask;
            }
        Entry* slot = &m_entries[0];
        for (Entry& e : m_entries)
            if (e.used < slot->used) slot = &e;
        // The entry is marked empty before its mask is overwritten. If rendering fails, the old
        // text can't be matched with a spoiled mask.
        slot->used = 0;
        if (!platform::FontRenderer::Instance().Render(font, line.data(), line.size(), slot->mask)) return nullptr;
        slot->font = font;
        slot->text.assign(line);
        slot->used = ++m_clock;
        return &slot->mask;
    }

private:
    struct Entry {
        platform::FontSpec font;
        std::string text;
        platform::TextMask mask;
        uint64_t used = 0; // 0: empty
    };
    static bool Same(const platform::FontSpec& a, const platform::FontSpec& b)
    {
        // A field of FontSpec that changes the look of the glyphs has to be compared here, or the
        // cache would hand out a mask in the wrong font.
        return a.face == b.face && a.pixelHeight == b.pixelHeight && a.bold == b.bold && a.italic == b.italic;
    }
    Entry m_entries[16];
    uint64_t m_clock = 0;
};

// One per thread: a pointer it hands out stays good until the same thread draws again.
LineCache& TheLineCache()
{
    thread_local LineCache cache;
    return cache;
}

int TextWidth(const platform::FontSpec& font, std::string_view s)
{
    return platform::FontRenderer::Instance().Measure(font, s.data(), s.size()).width;
}

} // namespace

// Style bit 1 is bold and bit 2 italic. A negative size is a height in pixels, so -20 gives 20
// pixels in Serif; 0 to 3 pick from the tables, and anything larger falls back to entry 0.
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

// Changes font and text in place and returns how many pixels lower to draw. Text that fits is left
// alone and gives 0. Otherwise the font becomes size 0 and the result is 2, and only if the text
// is still too wide are characters dropped from its end and ".." added.
int XDrawPort::CutTextToLength(platform::FontSpec& font, long style, std::string& text, int maxWidth)
{
    if (TextWidth(font, text) <= maxWidth) return 0;
    font = GetHFont(style, 0);
    if (TextWidth(font, text) > maxWidth) {
        // The dots are measured behind letters, so that their width is the one they take up at the
        // end of a word. If no character fits, the text ends up as just "..".
        const int room = maxWidth - (TextWidth(font, "MM..") - TextWidth(font, "MM"));
        size_t keep = text.size();
        // Never inside a character of several bytes.
        while (keep > 0 && TextWidth(font, std::string_view(text).substr(0, keep)) > room)
            keep = Utf8PreviousBoundary(text, keep);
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

void XDrawPort::XDrawText(const char* text, XRect* rect, int colour, int background, long style, int size, int maxWidth,
                          const XRect* within)
{
    if (!text || !rect || !m_bits) return;
    platform::FontRenderer& fonts = platform::FontRenderer::Instance();
    if (!fonts.Available()) KoviRaiseText(kErrGdi, "CreateFont");
    XRect r = *rect;
    r.Offset(m_originX, m_originY);
    platform::FontSpec font = GetHFont(style, size);
    // A copy: cutting and the ".." never touch the caller's buffer.
    std::string shown(text);
    // The shift comes before the clip is built, so the clip moves down with the text.
    if (maxWidth != 0) r.Offset(0, CutTextToLength(font, style, shown, maxWidth));

    XRect clip;
    clip.Intersect(r, GetBounds());
    if (within) {
        XRect w = *within;
        w.Offset(m_originX, m_originY);
        clip.Intersect(clip, w);
    }
    if (clip.IsEmpty()) return;
    const PortColor ink = PaletteColor(colour);
    int y = r.top;
    for (std::string_view line : Lines(shown)) {
        const platform::TextMask* rendered = TheLineCache().Render(font, line);
        // The pointer is used up before the next line is rendered, since that may reuse the entry.
        // A line that fails to render ends the text there.
        if (!rendered) break;
        const platform::TextMask& mask = *rendered;
        int x = r.left;
        if (style & 8)
            x = r.left + (r.Width() - mask.width) / 2;
        else if (style & 16)
            x = r.right - mask.width;
        // A negative background leaves what lies behind the text as it is.
        if (background >= 0) {
            XRect back;
            back.Intersect(XRect(x, y, x + mask.width, y + mask.height), clip);
            if (!back.IsEmpty()) FillPortRect(back, PaletteColor(background));
        }
        // Only the part of the mask inside the clip is visited.
        const int firstRow = std::max(0, clip.top - y), endRow = std::min(mask.height, clip.bottom - y);
        // With clip.left 10 and x 4, the first six mask columns are skipped.
        const int firstColumn = std::max(0, clip.left - x), endColumn = std::min(mask.width, clip.right - x);
        const int fg[3] = {int(ink.bgr & 0xFF), int((ink.bgr >> 8) & 0xFF), int((ink.bgr >> 16) & 0xFF)};
        for (int my = firstRow; my < endRow; ++my) {
            const int py = y + my;
            uint8_t* row = m_bits + static_cast<ptrdiff_t>(m_height - 1 - py) * m_rowBytes;
            const uint8_t* coverage = mask.coverage.data() + static_cast<size_t>(my) * mask.width;
            if (m_depth != 8 && m_depth != 16) {
                const int bytes = m_depth / 8;
                // Blend in blue, green, red against what is there; a covered pixel is the ink itself.
                for (int mx = firstColumn; mx < endColumn; ++mx) {
                    const int a = coverage[mx];
                    if (a == 0) continue;
                    uint8_t* p = row + (x + mx) * bytes;
                    if (a == 255) {
                        p[0] = uint8_t(fg[0]), p[1] = uint8_t(fg[1]), p[2] = uint8_t(fg[2]);
                        continue;
                    }
                    // Adding 127 rounds to nearest: ink 200 over 101 at coverage 64 gives (32091 +
                    // 127) / 255 = 126, where plain division would give 125. At 32 bits the fourth
                    // byte is left untouched.
                    for (int ch = 0; ch < 3; ++ch)
                        p[ch] = static_cast<uint8_t>((fg[ch] * a + p[ch] * (255 - a) + 127) / 255);
                }
                continue;
            }
            // At 8 and 16 bits nothing is blended: a pixel takes the full ink from coverage 128 up
            // and is otherwise left alone.
            for (int mx = firstColumn; mx < endColumn; ++mx) {
                const int px = x + mx;
                const int a = coverage[mx];
                if (a < 128) continue;
                if (m_depth == 8)
                    row[px] = static_cast<uint8_t>(ink.index);
                else if (m_depth == 16)
                    PutPixel(px, py, ink);
            }
        }
        y += mask.height;
    }
    NoteScreenChange(clip);
}
