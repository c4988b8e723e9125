// JPEG files made here with the system encoder for the picture tests and the fuzz seeds.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <jpeglib.h>

namespace jpegmaker {

struct Shape {
    int width = 8;
    int height = 8;
    bool grey = false;      // one grey component instead of RGB
    int quality = 100;
    int lumaSampling = 1;   // horizontal and vertical sampling of the first component
    bool progressive = false;
};

// rgb(x, y) gives 0xRRGGBB; a grey picture takes its low byte.
inline std::vector<uint8_t> Make(const Shape& s, const std::function<uint32_t(int, int)>& rgb)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(s.width);
    info.image_height = JDIMENSION(s.height);
    info.input_components = s.grey ? 1 : 3;
    info.in_color_space = s.grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, s.quality, TRUE);
    info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = s.lumaSampling;
    if (s.progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(size_t(s.width) * 3);
    while (info.next_scanline < info.image_height) {
        const int y = int(info.next_scanline);
        for (int x = 0; x < s.width; ++x) {
            const uint32_t c = rgb(x, y);
            if (s.grey) {
                row[x] = JSAMPLE(c & 255);
            } else {
                row[3 * x] = JSAMPLE(c >> 16), row[3 * x + 1] = JSAMPLE(c >> 8), row[3 * x + 2] = JSAMPLE(c);
            }
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<uint8_t> bytes(out, out + size);
    jpeg_destroy_compress(&info);
    std::free(out);
    return bytes;
}

} // namespace jpegmaker
