// Writes the pictures our art commands draw: top-down red, green, blue, alpha rows, as PNG files.
#pragma once
#include <png.h>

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
