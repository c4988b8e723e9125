// Text for the drawing ports: lines of UTF-8 text rendered with FreeType into coverage masks (a byte that starts no
// UTF-8 character stands for its Latin-1 character, as in the files of earlier editions).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

enum class FontFace { Sans, Small, Serif };

struct FontSpec {
    FontFace face = FontFace::Sans;
    int pixelHeight = 12;
    bool bold = false;
    bool italic = false;
};

struct TextExtent {
    int width = 0;
    int height = 0;
};

// Coverage 0..255 per pixel, rows top-down, `height` tall and `width` wide (the text's extent).
struct TextMask {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> coverage;
};

class FontRenderer {
public:
    // The renderer of the program; false from Available() when the fonts cannot be opened.
    static FontRenderer& Instance();
    ~FontRenderer();

    bool Available();
    TextExtent Measure(const FontSpec& spec, const char* text, size_t length);
    bool Render(const FontSpec& spec, const char* text, size_t length, TextMask& out);

private:
    FontRenderer();
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace platform
