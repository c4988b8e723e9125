// The rasteriser against the memory limit measured in the same run: disc fills against memset of the
// same spans, textured fills against memcpy of them (from rows as far apart as a texture's), thick
// lines against memset of their rows.
// Each benchmark reports its own time, the baseline's and their ratio.
#include "Engine/XDrawPort.h"
#include "Engine/XTexture.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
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

} // namespace

BENCHMARK(BM_Disc)->ArgNames({"diameter", "fuzz"})->ArgsProduct({{8, 32, 64, 128}, {0, 3}});
BENCHMARK(BM_TexturedDisc)->ArgNames({"diameter", "shade"})->ArgsProduct({{8, 32, 64, 128}, {0, 2}});
BENCHMARK(BM_ThickLine)->ArgNames({"width", "fuzz"})->ArgsProduct({{4, 16, 48}, {0, 3}});

BENCHMARK_MAIN();
