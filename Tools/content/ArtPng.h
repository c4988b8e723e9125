// Writes the pictures our art commands draw: top-down red, green, blue, alpha rows, as PNG files.
#pragma once
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <vector>

inline bool WriteRgbaPng(const std::filesystem::path& path, const std::vector<uint8_t>& rgba, int width, int height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

namespace artpng {

struct Rgb {
    double r, g, b;
};

inline Rgb Shade(Rgb c, double light) { return {c.r * light, c.g * light, c.b * light}; }

// A picture being drawn, transparent until painted; a point outside it is not painted.
struct Canvas {
    int width, height;
    std::vector<uint8_t> rgba;
    Canvas(int w, int h) : width(w), height(h), rgba(size_t(w) * h * 4, 0) {}
    void Put(int x, int y, Rgb c)
    {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
        p[0] = uint8_t(std::clamp(c.r, 0.0, 255.0));
        p[1] = uint8_t(std::clamp(c.g, 0.0, 255.0));
        p[2] = uint8_t(std::clamp(c.b, 0.0, 255.0));
        p[3] = 255;
    }
};

inline bool WritePng(const std::filesystem::path& path, const Canvas& canvas)
{
    return WriteRgbaPng(path, canvas.rgba, canvas.width, canvas.height);
}

} // namespace artpng
