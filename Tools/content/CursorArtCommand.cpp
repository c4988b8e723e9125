// kovi5-content cursor-art OUTDIR: draws the hand cursor, one 32 x 32 picture for every image the cursor shows
// (its eight poses and each in-between of its sequence table), as N.png with a manifest N.txt for the spr
// command, N being the image's resource number. The hand is a white glove with a black outline, built from a
// palm, four fingers and a thumb; each image sets how far each finger is curled, how the hand turns and where
// it sits, and in-betweens blend the poses at their ends.
#include "ArtPng.h"
#include "ContentCommand.h"

#include "Engine/stage/XCursor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kSide = 32;
// The pointer's point in every picture: the frame is placed so that this pixel is its origin.
constexpr int kHotX = 16, kHotY = 14;
constexpr double kPi = 3.14159265358979323846;

struct Hand {
    double curl[4] = {}; // index to little finger, 0 straight to 1 curled
    double thumbCurl = 0;
    double thumbAngle = -55; // degrees from straight up, negative to the left
    double spread = 1;
    double turn = 0; // degrees, clockwise
    double dx = 0, dy = 0;
    double squash = 1; // height against width
};

Hand Blend(const Hand& a, const Hand& b, double t)
{
    auto mix = [t](double x, double y) { return x + (y - x) * t; };
    Hand h;
    for (int i = 0; i < 4; ++i) h.curl[i] = mix(a.curl[i], b.curl[i]);
    h.thumbCurl = mix(a.thumbCurl, b.thumbCurl);
    h.thumbAngle = mix(a.thumbAngle, b.thumbAngle);
    h.spread = mix(a.spread, b.spread);
    h.turn = mix(a.turn, b.turn);
    h.dx = mix(a.dx, b.dx);
    h.dy = mix(a.dy, b.dy);
    h.squash = mix(a.squash, b.squash);
    return h;
}

// The eight resting poses: open, pointing, grabbing, holding, flat (petting), pinching, thumb up, two fingers.
Hand Pose(int pose)
{
    Hand h;
    switch (pose) {
    case 1: h = {{0, 1, 1, 1}, 0.7, -30, 0.3, -10, 0, 0, 1}; break;
    case 2: h = {{1, 1, 1, 1}, 0.6, -35, 0.2, 0, 0, 1, 1}; break;
    case 3: h = {{1, 1, 1, 1}, 1.0, -15, 0.0, 15, 0, 2, 0.9}; break;
    case 4: h = {{0, 0, 0, 0}, 0.3, -20, 0.1, -60, 0, 2, 1}; break;
    case 5: h = {{0.55, 1, 1, 1}, 0.4, -15, 0.3, 0, 0, 0, 1}; break;
    case 6: h = {{1, 1, 1, 1}, 0.0, -5, 0.0, 0, 0, 1, 1}; break;
    case 7: h = {{0, 0, 1, 1}, 0.8, -30, 1.6, 0, 0, 0, 1}; break;
    default: break;
    }
    return h;
}

// Each in-between, by its family of the sequence table.
Hand Image(int n)
{
    auto step = [](int n, int first, int count) { return double(n - first + 1) / (count + 1); };
    if (n < 8) return Pose(n);
    Hand h;
    if (n >= 20 && n <= 25) { // a wave
        h = Pose(0);
        h.turn = 5 * (n - 20), h.dx = 0.4 * (n - 20);
    } else if (n >= 40 && n <= 44) {
        h = Blend(Pose(0), Pose(5), step(n, 40, 5));
    } else if (n >= 60 && n <= 62) {
        h = Blend(Pose(5), Pose(0), step(n, 60, 3));
    } else if (n >= 80 && n <= 82) {
        h = Blend(Pose(0), Pose(4), step(n, 80, 3));
    } else if (n >= 120 && n <= 123) {
        h = Blend(Pose(0), Pose(2), step(n, 120, 4));
    } else if (n >= 140 && n <= 146) { // shaking the fist
        h = Pose(2);
        h.turn = 3.5 * (n - 140), h.dy = 1 - 0.5 * (n - 140);
    } else if (n >= 160 && n <= 162) {
        h = Blend(Pose(0), Pose(1), step(n, 160, 3));
    } else if (n >= 180 && n <= 182) {
        h = Blend(Pose(1), Pose(0), step(n, 180, 3));
    } else if (n >= 200 && n <= 204) {
        h = Blend(Pose(0), Pose(6), step(n, 200, 5));
    } else if (n >= 220 && n <= 229) { // squeezing
        h = Pose(2);
        h.squash = 1 - 0.025 * (n - 220), h.dy = 1 + 0.3 * (n - 220);
    } else if (n >= 240 && n <= 243) {
        h = Blend(Pose(2), Pose(3), step(n, 240, 4));
    } else if (n >= 260 && n <= 263) { // a shake while holding
        h = Pose(3);
        h.turn = 15 + 6 * (n - 260);
    } else if (n >= 280 && n <= 285) { // tickling: fingers in turn
        h = Pose(0);
        for (int i = 0; i < 4; ++i) h.curl[i] = ((n - 280 + i) % 2) ? 0.25 + 0.1 * (n - 280) : 0;
    } else if (n >= 300 && n <= 303) { // stroking
        h = Pose(4);
        h.turn = -60 + 3 * (n - 300), h.dy = 2 + 0.7 * (n - 300);
    } else if (n >= 320 && n <= 325) { // scratching
        h = Pose(4);
        for (double& c : h.curl) c = 0.16 * (n - 320);
        h.dx = -0.6 * (n - 320);
    } else if (n >= 340 && n <= 345) { // rubbing round
        h = Pose(4);
        h.turn = -60 + 7 * (n - 340), h.dy = 2 - 0.4 * (n - 340);
    } else if (n >= 360 && n <= 364) { // patting
        h = Pose(4);
        h.squash = 1 - 0.06 * (n - 360), h.dy = 2 + 0.8 * (n - 360);
    } else if (n >= 380 && n <= 385) {
        h = Blend(Pose(0), Pose(7), step(n, 380, 6));
    }
    return h;
}

double Capsule(double px, double py, double ax, double ay, double bx, double by)
{
    const double vx = bx - ax, vy = by - ay, wx = px - ax, wy = py - ay;
    const double len = vx * vx + vy * vy;
    const double t = len > 0 ? std::clamp((wx * vx + wy * vy) / len, 0.0, 1.0) : 0;
    return std::hypot(px - (ax + t * vx), py - (ay + t * vy));
}

enum Part { kNone, kPalm, kFinger1, kFinger2, kFinger3, kFinger4, kThumb, kCuff };

// Which part of the hand covers a point of the hand's own frame (fingers up, palm at the origin).
int PartAt(const Hand& h, double x, double y)
{
    static constexpr double kLength[4] = {8, 9, 8.5, 7};
    const double ta = h.thumbAngle * kPi / 180, tl = 6.5 * (1 - 0.6 * h.thumbCurl);
    if (Capsule(x, y, -5.5, 1.5, -5.5 + std::sin(ta) * tl, 1.5 - std::cos(ta) * tl) <= 1.8) return kThumb;
    for (int i = 0; i < 4; ++i) {
        const double a = h.spread * (-10 + 6.67 * i) * kPi / 180, l = kLength[i] * (1 - 0.72 * h.curl[i]);
        const double bx = -4.5 + 3 * i, by = -2;
        if (Capsule(x, y, bx, by, bx + std::sin(a) * l, by - std::cos(a) * l) <= 1.55) return kFinger1 + i;
    }
    if ((x * x) / (6.5 * 6.5) + ((y - 3) * (y - 3)) / (6.2 * 6.2) <= 1) return kPalm;
    if (x >= -5.5 && x <= 5.5 && y >= 8 && y <= 11.5) return kCuff;
    return kNone;
}

std::vector<uint8_t> Draw(const Hand& h)
{
    const double turn = h.turn * kPi / 180, c = std::cos(turn), s = std::sin(turn);
    int parts[kSide][kSide];
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            // Into the hand's frame: undo the placement, the turn and the squash.
            const double px = x + 0.5 - (16 + h.dx), py = y + 0.5 - (17 + h.dy);
            const double hx = c * px + s * py, hy = (-s * px + c * py) / h.squash;
            parts[y][x] = PartAt(h, hx, hy);
        }
    std::vector<uint8_t> rgba(size_t(kSide) * kSide * 4, 0);
    auto at = [&](int x, int y) { return x < 0 || y < 0 || x >= kSide || y >= kSide ? int(kNone) : parts[y][x]; };
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const int p = parts[y][x];
            uint8_t* out = &rgba[(size_t(y) * kSide + x) * 4];
            bool edge = false, seam = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int q = at(x + dx, y + dy);
                    edge = edge || (q != kNone && p == kNone);
                    // Fingers are told apart by a grey seam where they meet one another or the thumb.
                    seam = seam || (std::abs(dx) + std::abs(dy) == 1 && p >= kFinger1 && p <= kThumb && q >= kFinger1 &&
                                    q <= kThumb && q != p && q > p);
                }
            if (edge) {
                out[3] = 255;
            } else if (p == kCuff) {
                out[0] = out[1] = out[2] = 200, out[3] = 255;
            } else if (p != kNone) {
                const uint8_t v = seam ? 140 : 255;
                out[0] = out[1] = out[2] = v, out[3] = 255;
            }
        }
    return rgba;
}

int Run(const std::vector<std::string>& args)
{
    if (args.size() != 1) return 2;
    const fs::path out = args[0];
    std::error_code ec;
    fs::create_directories(out, ec);
    // Every image the cursor can show: the poses and whatever the sequences pass through.
    std::set<int> images;
    for (int pose = 0; pose < XCursor::kPoseCount; ++pose) images.insert(pose);
    for (const auto& sequence : XCursor::kSequences)
        for (CursorType t : sequence) {
            if (t == XCursor::kEndMark) break;
            images.insert(t);
        }
    for (int n : images) {
        const std::string base = std::to_string(n + XCursor::kResourceBase);
        if (!WriteRgbaPng(out / (base + ".png"), Draw(Image(n)), kSide, kSide)) {
            std::fprintf(stderr, "cursor-art: cannot write %s\n", (out / (base + ".png")).c_str());
            return 1;
        }
        std::ofstream manifest(out / (base + ".txt"));
        manifest << "# cursor image " << n << "\ngroup\nframe " << base << ".png " << -kHotX << ' ' << -kHotY << '\n';
        if (!manifest.flush()) {
            std::fprintf(stderr, "cursor-art: cannot write %s.txt\n", base.c_str());
            return 1;
        }
    }
    return 0;
}

const ContentCommand kCursorArt("cursor-art", "OUTDIR  draw the hand cursor's images as PNGs with spr manifests", Run);

} // namespace
