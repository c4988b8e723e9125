// Reading one setting from the store (the world reads its gravity every frame) against finding it in the store's
// tree in memory, the floor for a read that never touches the disk; and a frame's worth of changes flushed.
#include "Platform/SettingsStore.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr const char* kKey = "Software\\Quenmarsh\\Kovi 5\\4.00.00";

// A store file like a user's: a few dozen settings under the program's key.
struct StoreFile {
    StoreFile()
    {
        std::string pattern = (fs::temp_directory_path() / "kovi-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        folder = pattern;
        path = folder / "kovi5" / "settings";
        platform::SettingsStore store(path);
        for (int i = 0; i < 40; ++i) {
            const int32_t v = i;
            store.SetValue(kKey, "Setting " + std::to_string(i), platform::kSettingBinary, &v, 4);
        }
        const int32_t gravity = 3;
        store.SetValue(kKey, "Gravity", platform::kSettingBinary, &gravity, 4);
    }
    ~StoreFile() { fs::remove_all(folder); }
    fs::path folder, path;
};

StoreFile& File()
{
    static StoreFile file;
    return file;
}

void BM_TreeLookupBaseline(benchmark::State& state)
{
    platform::SettingsTree tree;
    for (int i = 0; i < 40; ++i) tree.keys[kKey]["Setting " + std::to_string(i)] = {platform::kSettingBinary, {1}};
    tree.keys[kKey]["Gravity"] = {platform::kSettingBinary, {3, 0, 0, 0}};
    for (auto _ : state) {
        platform::SettingValue out = tree.keys.find(kKey)->second.find("Gravity")->second;
        benchmark::DoNotOptimize(out.bytes.data());
    }
}

void BM_QueryValue(benchmark::State& state)
{
    platform::SettingsStore store(File().path);
    platform::SettingValue out;
    for (auto _ : state) {
        if (store.QueryValue(kKey, "Gravity", out) != platform::SettingsStatus::kOk) state.SkipWithError("no value");
        benchmark::DoNotOptimize(out.bytes.data());
    }
}

// Ten changed values in a frame, then the frame's flush: one replacement of the file.
void BM_FrameOfChangesFlushed(benchmark::State& state)
{
    platform::SettingsStore store(File().path);
    store.SetDeferredWrites(true);
    int32_t n = 0;
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i) {
            ++n;
            store.SetValue(kKey, "Setting " + std::to_string(i), platform::kSettingBinary, &n, 4);
        }
        store.Flush();
    }
}

} // namespace

BENCHMARK(BM_TreeLookupBaseline);
BENCHMARK(BM_QueryValue);
BENCHMARK(BM_FrameOfChangesFlushed)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
