// kovi5-content weather-art OUTDIR: draws the falling weather as PNG frames with the spr manifests MedRain.txt
// (group "MedRainFall": a raindrop streak in four lengths) and Snow.txt (groups "MedSnowFall1" to "MedSnowFall4":
// round flakes of four sizes that twinkle; "LiteSnowFall": tiny flakes; "SnowflakeBiganim": a large six-armed
// crystal turning). Every frame is centred on its origin, so a particle's point is the middle of its picture.
#include "ArtPng.h"
#include "ContentCommand.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr double kPi = 3.14159265358979323846;

struct Picture {
    int width, height;
    std::vector<uint8_t> rgba;
    Picture(int w, int h) : width(w), height(h), rgba(size_t(w) * h * 4, 0) {}
    // Paints an opaque pixel, keeping the lighter of the two where strokes cross.
    void Put(int x, int y, int r, int g, int b)
    {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
        if (p[3] && p[0] + p[1] + p[2] > r + g + b) return;
        p[0] = uint8_t(r), p[1] = uint8_t(g), p[2] = uint8_t(b), p[3] = 255;
    }
    // A line of round dots of radius `radius` from (x0, y0) to (x1, y1).
    void Stroke(double x0, double y0, double x1, double y1, double radius, int r, int g, int b)
    {
        const int steps = std::max(1, int(std::hypot(x1 - x0, y1 - y0) * 2));
        for (int i = 0; i <= steps; ++i) {
            const double t = double(i) / steps, cx = x0 + (x1 - x0) * t, cy = y0 + (y1 - y0) * t;
            for (int y = int(cy - radius - 1); y <= int(cy + radius + 1); ++y)
                for (int x = int(cx - radius - 1); x <= int(cx + radius + 1); ++x)
                    if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= radius) Put(x, y, r, g, b);
        }
    }
};

struct Frame {
    std::string file;
    Picture picture;
};

struct Group {
    std::string name;
    std::vector<Frame> frames;
};

// A raindrop: a thin pale-blue streak falling slightly to the right, its lower end brighter.
Picture RainDrop(int length)
{
    Picture p(5, length + 4);
    const double top = 2, bottom = length + 1;
    p.Stroke(1.5, top, 3.0, bottom - 3, 0.6, 150, 175, 215);
    p.Stroke(2.8, bottom - 4, 3.1, bottom, 0.9, 225, 235, 250);
    return p;
}

// A round flake of diameter `size`; every other frame it shows a faint cross, so it twinkles as it falls.
Picture Flake(int size, int frame)
{
    Picture p(size + 2, size + 2);
    const double c = (size + 2) / 2.0;
    p.Stroke(c, c, c, c, size / 2.0 - 0.2, 225, 232, 245);
    p.Stroke(c - 0.3, c - 0.3, c - 0.3, c - 0.3, size / 4.0, 255, 255, 255);
    if (frame % 2 && size > 4) {
        p.Stroke(c, c - size / 2.0, c, c + size / 2.0, 0.5, 255, 255, 255);
        p.Stroke(c - size / 2.0, c, c + size / 2.0, c, 0.5, 255, 255, 255);
    }
    return p;
}

// A six-armed crystal, each arm with two pairs of side twigs, turned by `angle` degrees.
Picture Crystal(double angle)
{
    constexpr int kSide = 19;
    Picture p(kSide, kSide);
    const double c = kSide / 2.0, arm = 8.2;
    for (int k = 0; k < 6; ++k) {
        const double a = (angle + 60.0 * k) * kPi / 180.0;
        const double dx = std::cos(a), dy = std::sin(a);
        p.Stroke(c, c, c + dx * arm, c + dy * arm, 0.55, 235, 242, 255);
        for (const double along : {0.45, 0.72}) {
            const double bx = c + dx * arm * along, by = c + dy * arm * along, twig = arm * (1.0 - along) * 0.7;
            for (const double side : {-1.0, 1.0}) {
                const double ta = a + side * kPi / 3.0;
                p.Stroke(bx, by, bx + std::cos(ta) * twig, by + std::sin(ta) * twig, 0.45, 215, 228, 250);
            }
        }
    }
    p.Stroke(c, c, c, c, 1.3, 255, 255, 255);
    return p;
}

bool WriteSet(const fs::path& out, const std::string& name, const std::vector<Group>& groups)
{
    std::ofstream manifest(out / (name + ".txt"));
    for (const Group& g : groups) {
        manifest << "group " << g.name << "\n";
        for (const Frame& f : g.frames) {
            if (!WriteRgbaPng(out / f.file, f.picture.rgba, f.picture.width, f.picture.height)) {
                std::fprintf(stderr, "kovi5-content weather-art: cannot write %s\n", (out / f.file).c_str());
                return false;
            }
            manifest << "frame " << f.file << " " << -(f.picture.width / 2) << " " << -(f.picture.height / 2) << "\n";
        }
    }
    return bool(manifest.flush());
}

int Run(const std::vector<std::string>& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: kovi5-content weather-art OUTDIR\n");
        return 1;
    }
    const fs::path out = args[0];
    std::error_code error;
    fs::create_directories(out, error);
    if (error) {
        std::fprintf(stderr, "kovi5-content weather-art: cannot make %s\n", out.c_str());
        return 1;
    }

    Group rain{"MedRainFall", {}};
    int n = 0;
    for (const int length : {14, 17, 20, 17})
        rain.frames.push_back({"rain" + std::to_string(n++) + ".png", RainDrop(length)});

    std::vector<Group> snow;
    for (int size = 4; size <= 7; ++size) {
        Group g{"MedSnowFall" + std::to_string(size - 3), {}};
        for (int f = 0; f < 4; ++f)
            g.frames.push_back({"snow" + std::to_string(size) + "_" + std::to_string(f) + ".png", Flake(size, f)});
        snow.push_back(std::move(g));
    }
    Group lite{"LiteSnowFall", {}};
    for (int f = 0; f < 2; ++f) lite.frames.push_back({"lite" + std::to_string(f) + ".png", Flake(2 + f, 0)});
    snow.push_back(std::move(lite));
    Group big{"SnowflakeBiganim", {}};
    for (int f = 0; f < 6; ++f) big.frames.push_back({"big" + std::to_string(f) + ".png", Crystal(f * 10.0)});
    snow.push_back(std::move(big));

    return WriteSet(out, "MedRain", {rain}) && WriteSet(out, "Snow", snow) ? 0 : 1;
}

} // namespace

const ContentCommand kWeatherArt("weather-art", "OUTDIR  draw the rain and snow as PNGs with spr manifests", Run);
