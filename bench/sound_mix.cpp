// The mixer and the IMA ADPCM decoder against memcpy of the same bytes.
#include "Engine/sound/ImaAdpcm.h"
#include "Platform/AudioHeadless.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Times mixing and IMA ADPCM decoding beside plain copies of equal size, so the reported bytes per
// second can be compared directly. The mixing pair covers one device period per iteration, and the
// decoding pair about one second of mono sound. Input is built before each timed loop, so setup
// cost stays out of the figures.
constexpr uint32_t kFrames = platform::AudioDevice::kPeriodFrames;

// What one period of mixing reads and writes: every source's frames plus the stereo output.
void BM_MemcpyPeriod(benchmark::State& state)
{
    // Each source frame is 2 bytes and each stereo output frame 4, so 16 sources make 36 bytes per
    // frame.
    const size_t bytes = size_t(state.range(0)) * kFrames * 2 + kFrames * 4;
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_MemcpyPeriod)->Arg(16);

// One period of the headless device with N looping 16-bit mono sources; frequency 0 copies samples,
// any other rate interpolates.
void BM_MixPeriod(benchmark::State& state)
{
    platform::HeadlessAudioDevice device;
    platform::AudioFormat stereo;
    stereo.channels = 2;
    stereo.samplesPerSec = 22050;
    stereo.bitsPerSample = 16;
    device.SetPrimaryFormat(stereo);
    device.StartPrimary();
    platform::AudioFormat mono = stereo;
    mono.channels = 1;
    std::vector<std::unique_ptr<platform::AudioBuffer>> buffers(size_t(state.range(0)));
    for (auto& b : buffers) {
        // 44100 bytes hold 22050 mono 16-bit frames, one second; looping keeps every source
        // playing however many periods run.
        device.CreateBuffer(mono, 44100, &b);
        b->SetVolume(-600);
        b->SetPan(1000);
        b->SetFrequency(uint32_t(state.range(1)));
        b->Play(true);
    }
    for (auto _ : state) {
        device.AdvanceFrames(kFrames);
        device.ClearOutput();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * (state.range(0) * kFrames * 2 + kFrames * 4));
}
// 11025 is half the 22050 output rate, so the source advances half a sample per output frame.
BENCHMARK(BM_MixPeriod)->Args({16, 0})->Args({16, 11025});

std::vector<uint8_t> AdpcmSecond()
{
    std::vector<uint8_t> data;
    for (int block = 0; block < 44; ++block) {
        // The block header holds a first sample of 0 and step index 20. The other 252 bytes carry
        // two 4-bit codes each, giving 1 + 504 = 505 samples.
        uint8_t b[256] = {0, 0, 20, 0};
        for (int i = 4; i < 256; ++i) b[i] = uint8_t(i * 37 + block);
        data.insert(data.end(), b, b + 256);
    }
    return data;
}

void BM_MemcpyDecodedSecond(benchmark::State& state)
{
    std::vector<int16_t> from(44 * 505, 1), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * 2);
        benchmark::DoNotOptimize(to.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(from.size() * 2));
}
BENCHMARK(BM_MemcpyDecodedSecond);

void BM_ImaDecodeSecond(benchmark::State& state)
{
    const std::vector<uint8_t> data = AdpcmSecond();
    std::vector<int16_t> out;
    for (auto _ : state) {
        // Clearing keeps the vector's capacity, so later passes can reuse the storage.
        out.clear();
        ImaAdpcmDecode({1, 256, 505}, data.data(), data.size(), out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size() * 2));
}
BENCHMARK(BM_ImaDecodeSecond);

} // namespace

BENCHMARK_MAIN();
