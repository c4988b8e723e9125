// Cost of showing one whole 1024 x 768 frame in the window (the stage's 32-bit pixels converted, a box laid over
// them, handed to the headless window layer), against memcpy of the same pixels.
#include "Platform/HeadlessWindows.h"
#include "Platform/WindowPresenter.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

void BM_MemcpyBaseline(benchmark::State& state)
{
    std::vector<uint8_t> from(size_t(kWidth) * kHeight * 4, 7), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(from.size()));
}

void BM_PresentWholeFrame(benchmark::State& state)
{
    platform::HeadlessWindowSystem windows;
    platform::WindowDesc desc;
    desc.rect = {0, 0, kWidth, kHeight};
    const platform::WindowHandle window = windows.CreateWindow(desc);
    windows.ShowWindow(window, platform::ShowCommand::kShow);
    platform::WindowPresenter presenter(windows);
    presenter.SetWindow(window);
    std::vector<uint8_t> frame(size_t(kWidth) * kHeight * 4, 7);
    if (state.range(0)) {
        std::vector<uint8_t> box(size_t(360) * 3 * 150, 200);
        presenter.SetOverlay(1, XRect(332, 309, 692, 459), box.data(), 360 * 3);
    }
    const platform::Rect all{0, 0, kWidth, kHeight};
    const platform::PixelView view{frame.data(), kWidth, kHeight, kWidth * 4, 32, nullptr};
    for (auto _ : state) {
        presenter.Present(view, &all, 1);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame.size()));
}

} // namespace

BENCHMARK(BM_MemcpyBaseline);
BENCHMARK(BM_PresentWholeFrame)->Arg(0)->Arg(1);
BENCHMARK_MAIN();
