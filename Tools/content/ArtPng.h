// Writes the pictures our art commands draw: top-down red, green, blue, alpha rows, as PNG files.
#pragma once
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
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

// A picture placed at (left, top) of its sprite.
struct Frame {
    Canvas canvas;
    int left, top;
};

// A named run of a sprite's pictures.
template <class FrameT>
struct Group {
    std::string name;
    std::vector<FrameT> frames;
};

// The point of a flat toy's frame space by which the program's hand holds it; a few toys name another.
constexpr int kHoldX = 128, kHoldY = 90;

// Moves every frame of a held toy's art by one offset, so that the point (u, v) of its first frame (fractions of
// its width and height) lands on the hold point: the hand then holds the toy there. The frames keep their places
// relative to each other.
template <class FrameT>
std::vector<Group<FrameT>> HeldAt(std::vector<Group<FrameT>> groups, double u = 0.5, double v = 0.5,
                                  int holdX = kHoldX, int holdY = kHoldY)
{
    if (groups.empty() || groups[0].frames.empty()) return groups;
    const FrameT& first = groups[0].frames[0];
    const int dx = holdX - (first.left + int(first.canvas.width * u));
    const int dy = holdY - (first.top + int(first.canvas.height * v));
    for (Group<FrameT>& group : groups)
        for (FrameT& f : group.frames) {
            f.left += dx;
            f.top += dy;
        }
    return groups;
}

// Writes a sprite's art as numbered PNG files beside a manifest "ART.txt" that names the groups and places each
// picture; `command` names the content-tool command in the manifest and in errors. With `underscores` the spaces of
// the art's name become underscores in the picture files' names.
template <class FrameT>
bool WriteArt(const std::filesystem::path& out, const std::string& art, const std::vector<Group<FrameT>>& groups,
              const char* command, bool underscores = false)
{
    std::ofstream manifest(out / (art + ".txt"));
    manifest << "# " << art << ", drawn by kovi5-content " << command << '\n';
    std::string stem = art;
    if (underscores) std::replace(stem.begin(), stem.end(), ' ', '_');
    int n = 0;
    for (const Group<FrameT>& group : groups) {
        manifest << "group " << group.name << '\n';
        for (const FrameT& f : group.frames) {
            const std::string file = stem + "_" + std::to_string(n++) + ".png";
            if (!WritePng(out / file, f.canvas)) {
                std::fprintf(stderr, "%s: cannot write %s\n", command, (out / file).c_str());
                return false;
            }
            manifest << "frame " << file << ' ' << f.left << ' ' << f.top << '\n';
        }
    }
    if (!manifest.flush()) {
        std::fprintf(stderr, "%s: cannot write %s.txt\n", command, art.c_str());
        return false;
    }
    return true;
}

} // namespace artpng
