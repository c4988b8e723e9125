// Pictures of 24-bit draw ports as PNGs for the golden-picture tests: written with the game palette as their
// colour table while every pixel is a palette colour (blended art brings colours of its own, and then the
// picture is written in true colour), and read back as RGB.
#pragma once
#include "Engine/draw/XDrawPort.h"

#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

namespace palettepng {

// Carries pictures from a draw port to PNG and back through one plain form: three bytes a pixel in
// red, green, blue order, rows packed without padding. Capture fills that form from the port,
// Write picks the indexed or true-colour file from the pixels themselves, and Read expands either
// kind to the same bytes, so a comparison needn't know how the picture was stored. Write takes its
// palette from the shared theirIdealBitmap at the time of the call.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb; // rows top-down
};

inline Image Capture(XDrawPort& port)
{
    Image image;
    image.width = port.GetSize().x;
    image.height = port.GetSize().y;
    image.rgb.resize(size_t(image.width) * size_t(image.height) * 3);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            // The port keeps its bottom row first: in a picture 3 high, y = 0 reads stored row 2.
            // Rows are stepped by GetRowBytes, since a stored row may be longer than its pixels,
            // and blue comes first, hence the swap below.
            const uint8_t* p = port.GetBits() + size_t(image.height - 1 - y) * size_t(port.GetRowBytes()) + size_t(3 * x);
            uint8_t* out = image.rgb.data() + (size_t(y) * size_t(image.width) + size_t(x)) * 3;
            out[0] = p[2], out[1] = p[1], out[2] = p[0];
        }
    return image;
}

inline bool Write(const std::string& path, const Image& image)
{
    png_color colours[256];
    for (int i = 0; i < 256; ++i) {
        const XRGBQuad& q = XAbstractDraw::theirIdealBitmap.colors[i];
        colours[i] = {q.red, q.green, q.blue};
    }
    std::vector<uint8_t> indices(size_t(image.width) * size_t(image.height));
    bool indexed = true;
    // One colour outside the palette ends the search and makes the whole file true colour; the
    // half-filled indices then go unused.
    for (size_t p = 0; p < indices.size() && indexed; ++p) {
        const uint8_t* c = image.rgb.data() + p * 3;
        int found = -1;
        // Where the palette repeats a colour the lowest index wins, so the file keeps the colour
        // but not necessarily the port's index.
        for (int i = 0; i < 256 && found < 0; ++i)
            if (colours[i].red == c[0] && colours[i].green == c[1] && colours[i].blue == c[2]) found = i;
        indexed = found >= 0;
        indices[p] = uint8_t(found);
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error handlers given, libpng reports a failure in the calls below by jumping back
    // here.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, image.width, image.height, 8, indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (indexed) png_set_PLTE(png, info, colours, 256);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y)
        png_write_row(png, indexed ? indices.data() + size_t(y) * size_t(image.width)
                                   : image.rgb.data() + size_t(y) * size_t(image.width) * 3);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only on closing, so a failed close counts as a failed
    // write.
    return std::fclose(f) == 0;
}

inline bool Read(const std::string& path, Image& image)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    if (png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    // Brings info up to date with the palette expansion; without it the check below would see one
    // channel for an indexed file.
    png_read_update_info(png, info);
    if (png_get_bit_depth(png, info) != 8 || png_get_channels(png, info) != 3) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return false;
    }
    // Image is untouched until the format is accepted, but a failure while reading rows leaves it
    // resized and partly filled.
    image.width = int(png_get_image_width(png, info));
    image.height = int(png_get_image_height(png, info));
    image.rgb.resize(size_t(image.width) * size_t(image.height) * 3);
    for (int y = 0; y < image.height; ++y) png_read_row(png, image.rgb.data() + size_t(y) * size_t(image.width) * 3, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return true;
}

} // namespace palettepng
