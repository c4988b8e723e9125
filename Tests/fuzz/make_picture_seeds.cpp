// Writes the seed corpora of the BMP and JPEG readers into corpus/bmp and corpus/jpeg.
// Build and run by hand from the source tree:
//   g++ -std=c++20 -I Tests Tests/fuzz/make_picture_seeds.cpp -ljpeg -o /tmp/make_picture_seeds
//   /tmp/make_picture_seeds Tests/fuzz/corpus
#include "Engine/BmpMaker.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace fs = std::filesystem;

namespace {

void Save(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> Bmp(int bits, int width, int height, bool fileHeader = true, bool core = false, uint32_t used = 0)
{
    bmpmaker::Shape s;
    s.bits = bits, s.width = width, s.height = height, s.fileHeader = fileHeader, s.core = core, s.clrUsed = used;
    return bmpmaker::Make(s);
}

std::vector<uint8_t> Jpeg(int width, int height, bool grey, bool progressive, int subsample)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = grey ? 1 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 75, TRUE);
    if (!grey) info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = subsample;
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(size_t(width) * 3);
    while (info.next_scanline < info.image_height) {
        for (int i = 0; i < width * info.input_components; ++i) row[i] = JSAMPLE((i * 29 + info.next_scanline * 13) & 255);
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<uint8_t> bytes(out, out + size);
    jpeg_destroy_compress(&info);
    std::free(out);
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
        return 2;
    }
    const fs::path bmp = fs::path(argv[1]) / "bmp", jpeg = fs::path(argv[1]) / "jpeg";
    for (int bits : {1, 4, 8, 16, 24, 32}) Save(bmp / ("depth" + std::to_string(bits) + ".bmp"), Bmp(bits, 5, 3));
    Save(bmp / "core4.bmp", Bmp(4, 3, 2, true, true));
    Save(bmp / "core24.bmp", Bmp(24, 3, 2, true, true));
    Save(bmp / "bare8.dib", Bmp(8, 2, 2, false));
    Save(bmp / "short_table.bmp", Bmp(8, 4, 2, true, false, 12));
    std::vector<uint8_t> cut = Bmp(24, 6, 4);
    cut.resize(cut.size() - 5);
    Save(bmp / "truncated.bmp", cut);
    // The head-shot record: a count, then a packed DIB.
    std::vector<uint8_t> dib = Bmp(8, 3, 2, false, false, 4);
    std::vector<uint8_t> record(4);
    for (int i = 0; i < 4; ++i) record[i] = uint8_t(dib.size() >> (8 * i));
    record.insert(record.end(), dib.begin(), dib.end());
    Save(bmp / "record.xdib", record);

    Save(jpeg / "colour.jpg", Jpeg(8, 8, false, false, 1));
    Save(jpeg / "grey.jpg", Jpeg(5, 3, true, false, 1));
    Save(jpeg / "subsampled.jpg", Jpeg(20, 10, false, false, 2));
    Save(jpeg / "progressive.jpg", Jpeg(16, 9, false, true, 2));
    std::vector<uint8_t> half = Jpeg(16, 16, false, false, 1);
    half.resize(half.size() / 2);
    Save(jpeg / "truncated.jpg", half);
    return 0;
}
