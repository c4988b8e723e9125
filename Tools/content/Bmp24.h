// A 24-bit picture the art commands paint and write as a BMP file, rows top first as they are painted.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace bmp24 {

struct Picture {
    int width, height;
    std::vector<uint8_t> rgb; // rows top first
    Picture(int w, int h) : width(w), height(h), rgb(size_t(w) * size_t(h) * 3, 255) {}
    void Set(int x, int y, uint32_t colour)
    {
        uint8_t* p = rgb.data() + (size_t(y) * size_t(width) + size_t(x)) * 3;
        p[0] = uint8_t(colour >> 16), p[1] = uint8_t(colour >> 8), p[2] = uint8_t(colour);
    }
};

inline bool WriteBmp(const std::filesystem::path& path, const Picture& picture)
{
    const size_t rowBytes = (size_t(picture.width) * 3 + 3) & ~size_t(3);
    std::vector<uint8_t> out(54 + rowBytes * size_t(picture.height), 0);
    auto put = [&out](size_t at, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    out[0] = 'B', out[1] = 'M';
    put(2, uint32_t(out.size()), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, uint32_t(picture.width), 4);
    put(22, uint32_t(picture.height), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, uint32_t(rowBytes * size_t(picture.height)), 4);
    for (int y = 0; y < picture.height; ++y) {
        uint8_t* row = out.data() + 54 + size_t(picture.height - 1 - y) * rowBytes;
        for (int x = 0; x < picture.width; ++x) {
            const uint8_t* p = picture.rgb.data() + (size_t(y) * size_t(picture.width) + size_t(x)) * 3;
            row[x * 3] = p[2], row[x * 3 + 1] = p[1], row[x * 3 + 2] = p[0];
        }
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    bool ok = file && std::fwrite(out.data(), 1, out.size(), file) == out.size();
    if (file) ok = std::fclose(file) == 0 && ok;
    return ok;
}

// An art command's run: each picture painted and written into OUTDIR (made when missing) as the resource
// "#N.BITMAP"; status 1 with a message on a wrong call or a failed write.
inline int WriteResources(const char* command, const std::vector<std::string>& args,
                          const std::vector<std::pair<int, std::function<Picture()>>>& pictures)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: kovi5-content %s OUTDIR\n", command);
        return 1;
    }
    const std::filesystem::path folder = args[0];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    for (const auto& [id, paint] : pictures)
        if (!WriteBmp(folder / ("#" + std::to_string(id) + ".BITMAP"), paint())) {
            std::fprintf(stderr, "kovi5-content %s: cannot write into %s\n", command, folder.c_str());
            return 1;
        }
    return 0;
}

// A colour (0xRRGGBB) part of the way from a to b, t clamped to 0..1.
inline uint32_t Mix(uint32_t a, uint32_t b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    auto channel = [&](int shift) {
        const double x = double((a >> shift) & 255), y = double((b >> shift) & 255);
        return uint32_t(std::lround(x + (y - x) * t)) << shift;
    };
    return channel(16) | channel(8) | channel(0);
}

} // namespace bmp24
