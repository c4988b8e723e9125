// Writes the seed corpora of the BMP and JPEG readers into corpus/bmp and corpus/jpeg.
// Build and run by hand from the source tree:
//   g++ -std=c++20 -I Tests Tests/fuzz/make_picture_seeds.cpp -ljpeg -o /tmp/make_picture_seeds
//   /tmp/make_picture_seeds Tests/fuzz/corpus
#include "Support/BmpMaker.h"
#include "Support/JpegMaker.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>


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
    jpegmaker::Shape shape;
    shape.width = width, shape.height = height, shape.grey = grey, shape.quality = 75;
    shape.lumaSampling = subsample, shape.progressive = progressive;
    // Each sample of a row from its place in the row, so the components differ.
    const int parts = grey ? 1 : 3;
    return jpegmaker::Make(shape, [parts](int x, int y) {
        uint32_t c = 0;
        for (int k = 0; k < parts; ++k) c = c << 8 | uint32_t(((parts * x + k) * 29 + y * 13) & 255);
        return c;
    });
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
