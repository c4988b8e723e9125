// The rasteriser against the memory limit measured in the same run: disc fills against memset of the
// same spans, textured fills against memcpy of them (from rows as far apart as a texture's), thick
// lines against memset of their rows, multi-frame art frames against memcpy of the pixels they cover.
// Each benchmark reports its own time, the baseline's and their ratio.
#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/draw/XTexture.h"
#include "Platform/PathResolver.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPort = 512;

// A palette whose entries are distinct colours, so no fill can take the one-byte memset path.
void FillPalette()
{
    for (int i = 0; i < 256; ++i)
        XAbstractDraw::theirIdealBitmap.colors[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                                                     static_cast<uint8_t>(i * 7), 0};
}

XDrawPort& Port()
{
    static XDrawPort* port = [] {
        FillPalette();
        auto* p = new XDrawPort;
        const XRect r(0, 0, kPort, kPort);
        p->XInitPort(&r, 24, true, true, false);
        return p;
    }();
    return *port;
}

// Nanoseconds per call of fn: the best of several timed batches.
template <class Fn>
double Baseline(Fn fn)
{
    double best = 1e30;
    for (int batch = 0; batch < 7; ++batch) {
        const int reps = 2000;
        const auto t0 = Clock::now();
        for (int i = 0; i < reps; ++i) {
            fn();
            benchmark::ClobberMemory();
        }
        best = std::min(best, std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / reps);
    }
    return best;
}

void Report(benchmark::State& state, double elapsedNs, double baselineNs)
{
    const double per = elapsedNs / static_cast<double>(state.iterations());
    state.counters["fill_ns"] = per;
    state.counters["baseline_ns"] = baselineNs;
    state.counters["ratio"] = per / baselineNs;
}

struct Span {
    uint8_t* p;
    size_t bytes;
};

// The byte spans of the exact disc in the box (what a fill writes, same rows and lengths).
std::vector<Span> DiscSpans(XDrawPort& port, const XRect& box)
{
    const int d = box.right - box.left - 1, base = d * (d - 1) / 2;
    std::vector<Span> spans;
    for (int k = 1; k <= d; ++k) {
        const int y = box.top + d - k;
        uint8_t* row = port.GetBits() + static_cast<size_t>(kPort - 1 - y) * port.GetRowBytes();
        const int off = XDrawPort::sCircleDeltaOffsetMemory[0][base + k - 1];
        spans.push_back({row + (box.left + off) * 3, static_cast<size_t>(XDrawPort::sCircleWidthMemory[base + k - 1]) * 3});
    }
    return spans;
}

// Diameters past what a disc and its fuzz may span are drawn at the largest allowed.
XRect DiscBox(int diameter, int fuzz)
{
    const int d = std::min(diameter, 127 - fuzz);
    return XRect(100, 100, 100 + d + 1, 100 + d + 1);
}

void BM_Disc(benchmark::State& state)
{
    XDrawPort& port = Port();
    const int fuzz = static_cast<int>(state.range(1));
    CircleRenderBlock b;
    b.box = DiscBox(static_cast<int>(state.range(0)), fuzz);
    b.color = 120;
    b.fuzz = fuzz;
    const std::vector<Span> spans = DiscSpans(port, b.box);
    const double base = Baseline([&] {
        for (const Span& s : spans) std::memset(s.p, 120, s.bytes);
    });
    const auto t0 = Clock::now();
    for (auto _ : state) {
        port.XFillCircleEx(&b);
        benchmark::ClobberMemory();
    }
    Report(state, std::chrono::duration<double, std::nano>(Clock::now() - t0).count(), base);
}

void BM_TexturedDisc(benchmark::State& state)
{
    XDrawPort& port = Port();
    XTexturePicture pic;
    pic.width = pic.height = 16;
    pic.rowBytes = 16;
    pic.bits.resize(256);
    for (int i = 0; i < 256; ++i) pic.bits[i] = static_cast<uint8_t>(10 + i % 140);
    static XTexture texture(pic, "bench-fur", 128, 128, false, -1);
    CircleRenderBlock b;
    b.box = DiscBox(static_cast<int>(state.range(0)), 0);
    b.texture = &texture;
    b.shade = static_cast<int>(state.range(1));
    const std::vector<Span> spans = DiscSpans(port, b.box);
    // The same bytes from a picture laid out as the texture's ready pixels are.
    std::vector<uint8_t> source(128 * 128 * 3, 0x5A);
    const double base = Baseline([&] {
        const uint8_t* from = source.data();
        for (const Span& s : spans) {
            std::memcpy(s.p, from, s.bytes);
            from += 128 * 3;
        }
    });
    const auto t0 = Clock::now();
    for (auto _ : state) {
        port.XFillCircleEx(&b);
        benchmark::ClobberMemory();
    }
    Report(state, std::chrono::duration<double, std::nano>(Clock::now() - t0).count(), base);
}

void BM_ThickLine(benchmark::State& state)
{
    XDrawPort& port = Port();
    const int width = static_cast<int>(state.range(0));
    LineRenderBlock l;
    l.start = XPoint(60, 80);
    l.end = XPoint(60 + 260, 80 + 150);
    l.startWidth = l.endWidth = width;
    l.color = 120;
    l.fuzz = static_cast<int>(state.range(1));
    port.XDrawLine(&l);
    // The rows the polygon filled, from the scan table its last drawing left.
    std::vector<Span> spans;
    {
        Vertex4List v;
        const XPoint a = l.start, e = l.end;
        const double len2 = 2 * std::hypot(double(e.x - a.x), double(e.y - a.y));
        const int ox = static_cast<int>(std::lround((width - 1) * double(a.y - e.y) / len2));
        const int oy = static_cast<int>(std::lround((width - 1) * double(e.x - a.x) / len2));
        v.corners[0] = {a.x + ox, a.y + oy};
        v.corners[1] = {a.x - ox, a.y - oy};
        v.corners[2] = {e.x - ox, e.y - oy};
        v.corners[3] = {e.x + ox, e.y + oy};
        v.fuzz = l.fuzz;
        v.CalcBounds();
        for (int i = 0; i < Vertex4List::sScanRows; ++i) {
            const auto r = Vertex4List::sScanTable[i];
            if (r.minX > r.maxX) continue;
            uint8_t* row = port.GetBits() + static_cast<size_t>(kPort - 1 - (v.top + i)) * port.GetRowBytes();
            spans.push_back({row + (v.left + r.minX) * 3, static_cast<size_t>(r.maxX - r.minX + 1) * 3});
        }
    }
    const double base = Baseline([&] {
        for (const Span& s : spans) std::memset(s.p, 120, s.bytes);
    });
    const auto t0 = Clock::now();
    for (auto _ : state) {
        port.XDrawLine(&l);
        benchmark::ClobberMemory();
    }
    Report(state, std::chrono::duration<double, std::nano>(Clock::now() - t0).count(), base);
}

// A sprite-like frame of kArt x kArt pixels: a disc, see-through outside. Palette encodings get indices
// that change every pixel (every pixel a literal, no fills) or, for encoding 4, bands of one colour.
constexpr int kArt = 128;

bool Inside(int x, int y) { return (x - 63.5) * (x - 63.5) + (y - 63.5) * (y - 63.5) < 62.0 * 62.0; }

std::vector<uint8_t> CodeFrame(int encoding)
{
    std::vector<uint8_t> out;
    const int longest = encoding == 3 ? 64 : 128;
    for (int p = 0; p < kArt * kArt;) {
        const bool solid = Inside(p % kArt, p / kArt);
        int n = 1;
        while (n < longest && p + n < kArt * kArt && Inside((p + n) % kArt, (p + n) / kArt) == solid &&
               (encoding != 4 || !solid || (p + n) / 8 == p / 8))
            ++n;
        const uint8_t index = static_cast<uint8_t>(10 + p % 140);
        switch (encoding) {
        case 1:
        case 2:
            out.push_back(static_cast<uint8_t>((solid ? 0 : 128) | (n & 127)));
            for (int k = 0; solid && k < n * (encoding == 2 ? 3 : 1); ++k) out.push_back(static_cast<uint8_t>(10 + (p + k) % 140));
            break;
        case 3:
            out.push_back(static_cast<uint8_t>((solid ? 192 : 0) | (n & 63)));
            for (int k = 0; solid && k < n * 3; ++k) out.push_back(static_cast<uint8_t>(p + k));
            break;
        case 4:
            out.push_back(static_cast<uint8_t>(128 | (n & 127)));
            out.push_back(solid ? index : 253);
            break;
        }
        p += n;
    }
    return out;
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// One group per encoding, one frame each, written to a content root of its own and loaded.
Kovi5Filmstrip& Art()
{
    static Kovi5Filmstrip* art = [] {
        std::vector<uint8_t> file;
        Put32(file, 4);
        std::vector<std::vector<uint8_t>> groups;
        for (int encoding = 1; encoding <= 4; ++encoding) {
            const std::vector<uint8_t> coded = CodeFrame(encoding);
            std::vector<uint8_t> g{0};
            Put32(g, encoding == 2 || encoding == 3 ? 24 : 8);
            Put32(g, 1);
            Put32(g, 0);                      // left, top
            Put32(g, 0);                      // not used
            Put32(g, kArt | (kArt << 16));    // height, width
            Put32(g, 0);                      // offset
            Put32(g, 0);                      // not used
            Put32(g, static_cast<uint32_t>(encoding));
            Put32(g, static_cast<uint32_t>(coded.size() + 4));
            Put32(g, static_cast<uint32_t>(coded.size() + 4));
            g.insert(g.end(), coded.begin(), coded.end());
            groups.push_back(g);
        }
        uint32_t offset = 0;
        for (const auto& g : groups) Put32(file, offset), offset += static_cast<uint32_t>(g.size());
        for (const auto& g : groups) file.insert(file.end(), g.begin(), g.end());
        const auto root = std::filesystem::temp_directory_path() / ("kovi-bench-art-" + std::to_string(getpid()));
        std::filesystem::create_directories(root);
        std::ofstream(root / "bench.spr", std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                                   static_cast<std::streamsize>(file.size()));
        platform::ThePathResolver().SetRoots(root, root);
        auto* strip = new Kovi5Filmstrip(nullptr);
        strip->LoadFilmstrip("\\bench.spr");
        std::filesystem::remove_all(root);
        return strip;
    }();
    return *art;
}

void BM_SprFrame(benchmark::State& state)
{
    XDrawPort& port = Port();
    Kovi5Filmstrip& art = Art();
    const short frame = static_cast<short>(state.range(0) - 1);
    const XRect where(100, 100, 100 + kArt, 100 + kArt);
    // The frame's rows copied whole: every byte the frame covers, see-through or not.
    std::vector<uint8_t> source(kArt * kArt * 3, 0x5A);
    const double base = Baseline([&] {
        for (int y = 0; y < kArt; ++y)
            std::memcpy(port.GetBits() + static_cast<size_t>(kPort - 1 - (100 + y)) * port.GetRowBytes() + 300,
                        source.data() + y * kArt * 3, kArt * 3);
    });
    const auto t0 = Clock::now();
    for (auto _ : state) {
        art.DrawFilmstripImage(frame, &port, &where, nullptr);
        benchmark::ClobberMemory();
    }
    Report(state, std::chrono::duration<double, std::nano>(Clock::now() - t0).count(), base);
}

} // namespace

BENCHMARK(BM_SprFrame)->ArgName("encoding")->DenseRange(1, 4);
BENCHMARK(BM_Disc)->ArgNames({"diameter", "fuzz"})->ArgsProduct({{8, 32, 64, 128}, {0, 3}});
BENCHMARK(BM_TexturedDisc)->ArgNames({"diameter", "shade"})->ArgsProduct({{8, 32, 64, 128}, {0, 2}});
BENCHMARK(BM_ThickLine)->ArgNames({"width", "fuzz"})->ArgsProduct({{4, 16, 48}, {0, 3}});

BENCHMARK_MAIN();
