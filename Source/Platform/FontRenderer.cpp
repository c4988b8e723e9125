/*
 * Measures and rasterises lines of text with FreeType, behind two caches: character advances for
 * each face, height and weight, and the finished masks of recent texts. Render looks for a kept
 * mask first; on a miss it takes the extent from Measure, draws the glyphs into a mask of that
 * size and keeps a copy. The font files are opened at the first use. One FT_Face serves all pixel
 * heights of its font, so its size must be selected again before glyphs are loaded or metrics
 * read. Faces and caches are shared without a lock, so calls from several threads must not
 * overlap.
 */
#include "Platform/FontRenderer.h"

#include "Platform/Trace.h"
#include "Platform/Utf8.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <unordered_map>

#ifndef KOVI_FONT_DIR
#define KOVI_FONT_DIR "/usr/share/fonts/truetype/dejavu"
#endif

namespace platform {

struct FontRenderer::Impl {
    FT_Library library = nullptr;
    // Set at the first attempt, so that a failed opening is not repeated at each call; ok keeps
    // the answer.
    bool tried = false;
    bool ok = false;
    // Regular and bold of each face.
    FT_Face faces[3][2] = {};
    // The masks drawn last: captions and labels are drawn again every time their part of the stage is, and
    // rasterising the glyphs costs far more than copying a mask.
    struct Drawn {
        FontFace face;
        int pixelHeight;
        bool bold, italic;
        std::string text;
        TextMask mask;
    };
    static constexpr size_t kDrawnKept = 32;
    std::vector<Drawn> drawn;
    // The slot to overwrite next once the list is full. Slots are reused in the order they were
    // filled, and finding a mask does not renew it.
    size_t nextDrawn = 0;
    // Each size's line height and the advance of every character it has measured: a label is measured each
    // time its part of the stage is drawn, and loading a glyph runs its hinting program.
    struct Advances {
        // Italic is not part of the key, because the slant is applied to the outline and leaves
        // the advance alone.
        FontFace face;
        int pixelHeight;
        bool bold;
        int height = 0;
        std::array<long, 256> advance{};
        std::unordered_map<uint32_t, long> wideAdvance{};
        long& Of(uint32_t c)
        {
            // Characters below 256 sit in the array; others get a map entry marked as not measured
            // when first asked for.
            return c < advance.size() ? advance[c] : wideAdvance.try_emplace(c, kNotMeasured).first->second;
        }
    };
    // Negative marks that tell an advance still to be loaded from one whose loading failed, so a
    // failure is not tried again. Advances are in 1/64 pixel.
    static constexpr long kNotMeasured = -1, kNoGlyph = -2;
    std::vector<Advances> advances;

    // Null when the size cannot be set.
    Advances* AdvancesOf(const FontSpec& spec)
    {
        for (Advances& a : advances)
            if (a.face == spec.face && a.pixelHeight == spec.pixelHeight && a.bold == spec.bold) return &a;
        FT_Face face = Select(spec);
        if (!face) return nullptr;
        // This may move the vector's elements, so a pointer from an earlier call must not be used
        // after a new size is added.
        Advances& a = advances.emplace_back(Advances{spec.face, spec.pixelHeight, spec.bold});
        // The descender is negative below the baseline, so subtracting it adds. Adding 63 rounds
        // up: 833 + 192 = 1025 units become 17 pixels, while 1024 stay 16.
        a.height = static_cast<int>((face->size->metrics.ascender - face->size->metrics.descender + 63) >> 6);
        // The array starts as zeros, which would pass for measured advances of no width.
        a.advance.fill(kNotMeasured);
        return &a;
    }

    const TextMask* FindDrawn(const FontSpec& spec, const char* text, size_t length) const
    {
        for (const Drawn& d : drawn)
            if (d.face == spec.face && d.pixelHeight == spec.pixelHeight && d.bold == spec.bold &&
                d.italic == spec.italic && d.text.size() == length && d.text.compare(0, length, text, length) == 0)
                return &d.mask;
        return nullptr;
    }
    void KeepDrawn(const FontSpec& spec, const char* text, size_t length, const TextMask& mask)
    {
        // The text is copied, as the caller's characters need not outlive the call.
        Drawn d{spec.face, spec.pixelHeight, spec.bold, spec.italic, std::string(text, length), mask};
        if (drawn.size() < kDrawnKept) {
            drawn.push_back(std::move(d));
        } else {
            drawn[nextDrawn] = std::move(d);
            nextDrawn = (nextDrawn + 1) % kDrawnKept;
        }
    }

    bool Open()
    {
        if (tried) return ok;
        tried = true;
        if (FT_Init_FreeType(&library) != 0) return false;
        static const char* const kFiles[3][2] = {
            {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"},
            {"DejaVuSansCondensed.ttf", "DejaVuSansCondensed-Bold.ttf"},
            {"DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf"},
        };
        // One missing file makes the whole renderer unavailable, but the loop goes on so that each
        // file that fails is traced.
        ok = true;
        for (int f = 0; f < 3; ++f)
            for (int b = 0; b < 2; ++b) {
                const std::string path = std::string(KOVI_FONT_DIR) + "/" + kFiles[f][b];
                if (FT_New_Face(library, path.c_str(), 0, &faces[f][b]) != 0) {
                    Trace(kTraceError, "font %s cannot be opened", path.c_str());
                    faces[f][b] = nullptr;
                    ok = false;
                }
            }
        return ok;
    }

    FT_Face Select(const FontSpec& spec)
    {
        if (!Open()) return nullptr;
        // The order of FontFace must match the rows of kFiles.
        FT_Face face = faces[static_cast<int>(spec.face)][spec.bold ? 1 : 0];
        // A width of 0 means the same as the height. The size stays set on the shared face until
        // the next Select.
        if (!face || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::clamp(spec.pixelHeight, 1, 512))) != 0)
            return nullptr;
        return face;
    }

    bool LoadGlyph(FT_Face face, uint32_t c, bool italic)
    {
        if (FT_Load_Char(face, c, FT_LOAD_DEFAULT) != 0) return false;
        if (italic && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
            // A slant of about 12 degrees stands in for an italic face.
            FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};
            FT_Outline_Transform(&face->glyph->outline, &shear);
        }
        return FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0;
    }

    ~Impl()
    {
        // Faces go before the library, since FT_Done_FreeType releases the faces still open and
        // they must not be released twice.
        for (auto& pair : faces)
            for (FT_Face f : pair)
                if (f) FT_Done_Face(f);
        if (library) FT_Done_FreeType(library);
    }
};

FontRenderer::FontRenderer() : m_impl(std::make_unique<Impl>()) {}
FontRenderer::~FontRenderer() = default;

FontRenderer& FontRenderer::Instance()
{
    static FontRenderer renderer;
    return renderer;
}

bool FontRenderer::Available() { return m_impl->Open(); }

TextExtent FontRenderer::Measure(const FontSpec& spec, const char* text, size_t length)
{
    Impl::Advances* known = m_impl->AdvancesOf(spec);
    if (!known) return {};
    TextExtent e;
    e.height = known->height;
    long advance = 0;
    for (size_t i = 0; i < length;) {
        const uint32_t c = Utf8NextCharacter(std::string_view(text, length), i);
        long& a = known->Of(c);
        if (a == Impl::kNotMeasured) {
            // The face is shared by all its sizes: set this one before loading.
            FT_Face face = m_impl->Select(spec);
            if (!face) return {};
            a = FT_Load_Char(face, c, FT_LOAD_DEFAULT) != 0 ? Impl::kNoGlyph : face->glyph->advance.x;
        }
        if (a != Impl::kNoGlyph) advance += a;
    }
    // Fractions are summed and rounded up once: three advances of 480 units make 1440, or 22.5
    // pixels, and give 23.
    e.width = static_cast<int>((advance + 63) >> 6);
    return e;
}

bool FontRenderer::Render(const FontSpec& spec, const char* text, size_t length, TextMask& out)
{
    if (const TextMask* kept = m_impl->FindDrawn(spec, text, length)) {
        out = *kept;
        return true;
    }
    const TextExtent e = Measure(spec, text, length);
    // Measure may have answered from its cache without touching the face, which can still be set
    // to another size.
    FT_Face face = m_impl->Select(spec);
    if (!face) return false;
    out.width = e.width;
    out.height = e.height;
    out.coverage.assign(static_cast<size_t>(e.width) * e.height, 0);
    const int baseline = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
    long penX = 0;
    for (size_t i = 0; i < length;) {
        // The index has already moved on when a glyph fails, so the loop skips that character and
        // still ends.
        if (!m_impl->LoadGlyph(face, Utf8NextCharacter(std::string_view(text, length), i), spec.italic)) continue;
        const FT_GlyphSlot g = face->glyph;
        const FT_Bitmap& bm = g->bitmap;
        // Bitmap_top counts upwards from the baseline: with the baseline at 13 and a top of 10,
        // the glyph starts in row 3. Parts outside the extent, such as a slanted overhang, are cut
        // off below.
        const int x0 = static_cast<int>(penX >> 6) + g->bitmap_left, y0 = baseline - g->bitmap_top;
        for (unsigned row = 0; row < bm.rows; ++row) {
            const int y = y0 + static_cast<int>(row);
            if (y < 0 || y >= out.height) continue;
            const unsigned char* src = bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch;
            for (unsigned col = 0; col < bm.width; ++col) {
                const int x = x0 + static_cast<int>(col);
                if (x < 0 || x >= out.width) continue;
                uint8_t& dst = out.coverage[static_cast<size_t>(y) * out.width + x];
                // Where the boxes of neighbouring glyphs overlap, the stronger coverage stays;
                // plain assignment would let empty corners erase ink.
                dst = std::max<uint8_t>(dst, src[col]);
            }
        }
        penX += g->advance.x;
    }
    m_impl->KeepDrawn(spec, text, length, out);
    return true;
}

} // namespace platform
