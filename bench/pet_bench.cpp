// Saving and loading a pet file (the pregnant pet with three young on the way) against memcpy of its bytes.
// Goal: under 2 ms each.
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/heredity/PetFile.h"
#include "Platform/Clock.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

const std::string& PetBytes()
{
    static const std::string bytes = [] {
        std::ifstream in(KOVI_PET_FIXTURE, std::ios::binary);
        std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (b.empty()) std::abort();
        return b;
    }();
    return bytes;
}

// The clock at the pet's last save: no dates move while it is read.
platform::VirtualClock g_still(0, 1700000000);

void BM_MemcpyBaseline(benchmark::State& state)
{
    const std::string& bytes = PetBytes();
    std::string copy(bytes.size(), '\0');
    for (auto _ : state) {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void BM_LoadPet(benchmark::State& state)
{
    platform::SetClockSource(&g_still);
    const std::string& bytes = PetBytes();
    for (auto _ : state) {
        LoadInfo info;
        auto record = std::make_unique<KoviInfo>();
        if (ReadPetBytes(bytes, info, *record) != PetFileStatus::Ok) state.SkipWithError("the fixture did not load");
        benchmark::DoNotOptimize(record.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    platform::SetClockSource(nullptr);
}

// An empty record as a read makes one before anything is read: its three body descriptions, mostly per-ball
// tables, are most of what reading a pet file costs.
void BM_NewEmptyRecord(benchmark::State& state)
{
    for (auto _ : state) {
        auto record = std::make_unique<KoviInfo>();
        benchmark::DoNotOptimize(record.get());
    }
}

void BM_SavePet(benchmark::State& state)
{
    platform::SetClockSource(&g_still);
    LoadInfo info;
    auto record = std::make_unique<KoviInfo>();
    if (ReadPetBytes(PetBytes(), info, *record) != PetFileStatus::Ok) state.SkipWithError("the fixture did not load");
    std::string out;
    for (auto _ : state) {
        WritePetBytes(info, *record, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
    platform::SetClockSource(nullptr);
}

} // namespace

BENCHMARK(BM_MemcpyBaseline);
BENCHMARK(BM_LoadPet)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SavePet)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NewEmptyRecord)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
