// Cost of showing one whole 1024 x 768 frame in the window (the stage's pixels converted to 24 bits, a box laid
// over them or not, handed to the headless window layer), against memcpy of the frame's own bytes and of its
// 24-bit bytes, both measured in the same run. Each figure is the best of its runs. The same through the real
// window layer (SDL, on its display-less driver: everything but the display's own copy), against memcpy of the
// window's 32-bit pixels; and one small rectangle of it, as a frame in which a pet moved; each also with the
// menu bar laid over the window, as the program always has it.
#include "Platform/HeadlessWindows.h"
#include "Platform/WindowPresenter.h"
#include "Platform/WindowSystem.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// Nanoseconds of one memcpy of `bytes`: the best of several timed batches.
double MemcpyNs(size_t bytes)
{
    std::vector<uint8_t> from(bytes, 7), to(bytes);
    double best = 1e30;
    for (int batch = 0; batch < 7; ++batch) {
        const int reps = 30;
        const auto t0 = Clock::now();
        for (int i = 0; i < reps; ++i) {
            std::memcpy(to.data(), from.data(), bytes);
            benchmark::DoNotOptimize(to.data());
            benchmark::ClobberMemory();
        }
        best = std::min(best, std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / reps);
    }
    return best;
}

// Arguments: the frame's depth (8 with a palette, or 32) and whether a box lies over it.
void BM_PresentWholeFrame(benchmark::State& state)
{
    const int depth = static_cast<int>(state.range(0));
    platform::HeadlessWindowSystem windows;
    platform::WindowDesc desc;
    desc.rect = {0, 0, kWidth, kHeight};
    const platform::WindowHandle window = windows.CreateWindow(desc);
    windows.ShowWindow(window, platform::ShowCommand::kShow);
    platform::WindowPresenter presenter(windows);
    presenter.SetWindow(window);
    const int rowBytes = kWidth * depth / 8;
    std::vector<uint8_t> frame(size_t(rowBytes) * kHeight);
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint8_t(i * 37 >> 3);
    platform::Rgb palette[256];
    for (int i = 0; i < 256; ++i) palette[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)};
    std::vector<uint8_t> box(size_t(360) * 3 * 150, 200);
    if (state.range(1)) presenter.SetOverlay(1, XRect(332, 309, 692, 459), box.data(), 360 * 3);
    const platform::Rect all{0, 0, kWidth, kHeight};
    const platform::PixelView view{frame.data(), kWidth, kHeight, rowBytes, depth, palette};

    const double ownBytes = MemcpyNs(frame.size());
    const double bgrBytes = MemcpyNs(size_t(kWidth) * 3 * kHeight);
    // The best single present, like the baselines: other work on the machine only ever adds time.
    double per = 1e30;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        presenter.Present(view, &all, 1);
        benchmark::ClobberMemory();
        per = std::min(per, std::chrono::duration<double, std::nano>(Clock::now() - t0).count());
    }
    state.counters["present_ns"] = per;
    state.counters["memcpy_frame_ns"] = ownBytes;
    state.counters["memcpy_24bit_ns"] = bgrBytes;
    state.counters["ratio_frame"] = per / ownBytes;
    state.counters["ratio_24bit"] = per / bgrBytes;
}

// Arguments: the frame's depth, the side of the square presented (0: the whole frame) and whether the menu bar
// lies over the window.
void BM_PresentInWindow(benchmark::State& state)
{
    const int depth = static_cast<int>(state.range(0));
    const int side = static_cast<int>(state.range(1));
    const bool bar = state.range(2) != 0;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::string error;
    auto windows = platform::CreateWindowSystem(platform::WindowBackend::kSdl, &error);
    if (!windows) {
        state.SkipWithError(("SDL cannot start: " + error).c_str());
        return;
    }
    platform::WindowDesc desc;
    desc.rect = {0, 0, kWidth, kHeight};
    const platform::WindowHandle window = windows->CreateWindow(desc);
    windows->ShowWindow(window, platform::ShowCommand::kShow);
    {
        platform::WindowPresenter presenter(*windows);
        presenter.SetWindow(window);
        const int rowBytes = kWidth * depth / 8;
        std::vector<uint8_t> frame(size_t(rowBytes) * kHeight);
        for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint8_t(i * 37 >> 3);
        platform::Rgb palette[256];
        for (int i = 0; i < 256; ++i) palette[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)};
        const platform::Rect all{0, 0, kWidth, kHeight};
        const platform::Rect part{400, 300, 400 + side, 300 + side};
        const platform::Rect& shown = side ? part : all;
        const platform::PixelView view{frame.data(), kWidth, kHeight, rowBytes, depth, palette};
        std::vector<uint8_t> menuBar(size_t(kWidth) * 3 * 20, 230);
        if (bar) presenter.SetOverlay(1, XRect(0, 0, kWidth, 20), menuBar.data(), kWidth * 3);
        presenter.Present(view, &all, 1);

        const double windowBytes = MemcpyNs(size_t(kWidth) * 4 * kHeight);
        double per = 1e30;
        for (auto _ : state) {
            const auto t0 = Clock::now();
            presenter.Present(view, &shown, 1);
            benchmark::ClobberMemory();
            per = std::min(per, std::chrono::duration<double, std::nano>(Clock::now() - t0).count());
        }
        state.counters["present_ns"] = per;
        state.counters["memcpy_window_ns"] = windowBytes;
        state.counters["ratio_window"] = per / windowBytes;
    }
    windows->DestroyWindow(window);
}

} // namespace

BENCHMARK(BM_PresentInWindow)
    ->ArgNames({"depth", "side", "bar"})
    ->Args({8, 0, 0})
    ->Args({32, 0, 0})
    ->Args({8, 64, 0})
    ->Args({8, 0, 1})
    ->Args({8, 64, 1});
BENCHMARK(BM_PresentWholeFrame)->ArgNames({"depth", "box"})->Args({32, 0})->Args({32, 1})->Args({8, 0})->Args({8, 1});
BENCHMARK_MAIN();
