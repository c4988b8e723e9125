// One frame of a host against copying its sprites' rectangles: the three walks, the depth sort and an every-sprite
// query over an area of 30 sprites, two of which stand inside containers.
#include "Engine/files/CDataFile.h"
#include "Kovi/world/Area_Crib.h"
#include "Kovi/world/Match.h"
#include "Kovi/world/VrelSprite.h"
#include "Platform/Random.h"
#include "Platform/SettingsStore.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

constexpr int kSprites = 30;

// The area, its sprites (two containers each holding one), and a settings store of its own so that the hosts'
// fill-once records stay out of the user's settings.
class Scene {
public:
    Scene()
    {
        char folder[] = "/tmp/kovi-bench-XXXXXX";
        mFolder = mkdtemp(folder) ? folder : "/tmp";
        mStore = std::make_unique<platform::SettingsStore>(mFolder / "settings");
        CDataFile::SetStore(mStore.get());
        mArea.SetName("Bench");
        mArea.InitHost(eOpenAll, false, 0);
        platform::Random random(11);
        for (int i = 0; i < kSprites; ++i) {
            auto sprite = std::make_unique<VrelSprite>();
            sprite->SetSessionID(int16_t(100 + i));
            const int x = random.Next() % 900, y = random.Next() % 600;
            sprite->SetDrawRect(XRect(x, y, x + 40 + random.Next() % 80, y + 40 + random.Next() % 80));
            mSprites.push_back(std::move(sprite));
        }
        // Sprites 0 and 1 are containers holding sprites 28 and 29.
        for (int i = 0; i < 2; ++i) mSprites[i]->InitHost(eOpenAll, false, 0);
        for (int i = 0; i < kSprites - 2; ++i) mArea.AddVrel(*mSprites[i], -1);
        mSprites[0]->AddVrel(*mSprites[28], -1);
        mSprites[1]->AddVrel(*mSprites[29], -1);
        for (auto& s : mSprites) mRects.push_back(s->GetDrawRect());
    }
    ~Scene()
    {
        mSprites.clear();
        CDataFile::SetStore(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(mFolder, ec);
    }

    void Walks()
    {
        mArea.RunClicks();
        mArea.RunAlways();
        mArea.RunUpdate();
    }
    void Sort() { mArea.FixZOrder(false); }
    int Query()
    {
        mFound.Clear();
        return mArea.GetHostList(mFound, Match(), kHostAll);
    }

    std::vector<XRect> mRects;

private:
    std::filesystem::path mFolder;
    std::unique_ptr<platform::SettingsStore> mStore;
    Area_Crib mArea;
    std::vector<std::unique_ptr<VrelSprite>> mSprites;
    tlvector<VrelSprite*> mFound;
};

void BM_MemcpyRects(benchmark::State& state)
{
    Scene scene;
    std::vector<XRect> copy(scene.mRects.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), scene.mRects.data(), scene.mRects.size() * sizeof(XRect));
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
}

void BM_Walks(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state) scene.Walks();
}

void BM_FixZOrder(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state) scene.Sort();
}

void BM_QueryAll(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state) benchmark::DoNotOptimize(scene.Query());
}

// The host's share of one frame; the goal is under 15 microseconds.
void BM_HostFrame(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state) {
        scene.Walks();
        scene.Sort();
        benchmark::DoNotOptimize(scene.Query());
    }
}

} // namespace

BENCHMARK(BM_MemcpyRects);
BENCHMARK(BM_Walks);
BENCHMARK(BM_FixZOrder);
BENCHMARK(BM_QueryAll);
BENCHMARK(BM_HostFrame);
BENCHMARK_MAIN();
