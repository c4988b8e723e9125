// One 67-ball pet (our default cat, walking) posed and drawn per iteration, against memset of the rectangle it
// covers in the same 24-bit port. The pose changes every iteration, so nothing comes from the pose cache.
// Runs on the content root the build writes (build/root), whatever the folder it is started from.
#include "Engine/draw/XDrawPort.h"
#include "Model/balls/XGlomz.h"
#include "Model/description/Zavev.h"
#include "Platform/PathResolver.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPort = 320;

struct Pet {
    XTRefCountSmartPtr<XGlomz> model;
    std::unique_ptr<Zavev> zavev;
    XDrawPort port;
    XRect rect;
};

Pet& ThePet()
{
    static Pet* pet = [] {
        const fs::path root = KOVI_BUILD_ROOT;
        platform::PathResolver& resolver = platform::ThePathResolver();
        resolver.SetRoots(root, resolver.UserRoot());
        setenv("KOVI_ROOT", root.c_str(), 1);
        XDrawPort::theirPalette = XAbstractDraw::CreateKoviPalette();
        XDrawPort::CreateITable();
        auto* p = new Pet;
        p->model = new XGlomz();
        p->zavev = std::make_unique<Zavev>();
        p->zavev->LoadZavevFile("\\KviFiles\\Cat\\Tansy\\Tansy.lnz", p->model, 1);
        p->model->InitGlomz("\\KviFiles\\Cat\\", p->zavev.get(), "Cat");
        const XRect r(0, 0, kPort, kPort);
        p->port.XInitPort(&r, 24, true, true, false);
        return p;
    }();
    return *pet;
}

BallState WalkPose(const Zavev& z, int step)
{
    BallState s;
    s.frame = 6 + step % 8;
    s.rotationY = 40 + step % 16;
    s.commonScale = z.mDefaultScales[0] * 256 / 100;
    s.sizeScale = z.mDefaultScales[1] * 256 / 100;
    s.lid[0] = s.lid[1] = 20;
    return s;
}

void PoseAndDraw(Pet& pet, int step)
{
    BallState s = WalkPose(*pet.zavev, step);
    pet.model->GetCartesianCoordinates(s);
    pet.rect = XRect(20, 20, 20 + s.frameRect.Width(), 20 + s.frameRect.Height());
    pet.model->DisplayGlomzFrame(pet.port, pet.rect, s);
}

// The bytes of the pet's rectangle in the port, row by row.
void ClearRect(Pet& pet)
{
    const int rowBytes = pet.port.GetRowBytes();
    const int height = pet.port.GetSize().y;
    uint8_t* bits = pet.port.GetBits();
    for (int y = pet.rect.top; y < pet.rect.bottom; ++y)
        std::memset(bits + size_t(height - 1 - y) * size_t(rowBytes) + size_t(3 * pet.rect.left), 0x5A,
                    size_t(3 * pet.rect.Width()));
}

void BM_PoseAndDrawPet(benchmark::State& state)
{
    Pet& pet = ThePet();
    int step = 0;
    for (int i = 0; i < 16; ++i) PoseAndDraw(pet, step++);
    const auto t0 = Clock::now();
    for (auto _ : state) {
        pet.model->InvalidateCache();
        PoseAndDraw(pet, step++);
        benchmark::ClobberMemory();
    }
    const double per = std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / double(state.iterations());

    double best = 1e30;
    for (int batch = 0; batch < 7; ++batch) {
        const int reps = 2000;
        const auto b0 = Clock::now();
        for (int i = 0; i < reps; ++i) {
            ClearRect(pet);
            benchmark::ClobberMemory();
        }
        best = std::min(best, std::chrono::duration<double, std::micro>(Clock::now() - b0).count() / reps);
    }
    state.counters["pet_us"] = per;
    state.counters["memset_us"] = best;
    state.counters["ratio"] = per / best;
    state.counters["rect_px"] = double(pet.rect.Width() * pet.rect.Height());
}
BENCHMARK(BM_PoseAndDrawPet)->Unit(benchmark::kMicrosecond);

// Posing alone, for the share of the total.
void BM_PosePet(benchmark::State& state)
{
    Pet& pet = ThePet();
    int step = 0;
    for (auto _ : state) {
        pet.model->InvalidateCache();
        BallState s = WalkPose(*pet.zavev, step++);
        benchmark::DoNotOptimize(pet.model->GetCartesianCoordinates(s).bounds[0]);
    }
}
BENCHMARK(BM_PosePet)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
