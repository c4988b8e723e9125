// One birth's bodies: the adult and young descriptions of a child of our cat Tansy and the test cat Bramble mixed
// from their phenotype, as a birth does inside a frame (goal: under 20 ms). Against loading one parent's body
// description from its file, measured in the same run. Runs on a copy of the content root the build writes.
#include "Kovi/heredity/XPhenotype.h"
#include "Kovi/heredity/XSex.h"
#include "Model/balls/XGlomz.h"
#include "Model/description/Zavev.h"
#include "Platform/PathResolver.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kTansy = "\\KviFiles\\Cat\\Tansy\\Tansy.lnz";

struct Parents {
    XTRefCountSmartPtr<XGlomz> model;
    std::unique_ptr<Zavev> zavev;
    XPhenotype phenotype;
};

Parents& TheParents()
{
    static Parents* parents = [] {
        const fs::path built = KOVI_BUILD_ROOT;
        const fs::path root = fs::temp_directory_path() / ("kovi-mate-bench-" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        fs::copy(built / "KviFiles", root / "KviFiles", fs::copy_options::recursive);
        fs::copy(KOVI_TEST_CAT, root / "KviFiles" / "Cat" / "Bramble");
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(fs::temp_directory_path() / ("kovi-mate-bench-" + std::to_string(getpid())), ignored);
        });
        platform::PathResolver& resolver = platform::ThePathResolver();
        resolver.SetRoots(root, resolver.UserRoot());
        auto* p = new Parents;
        p->model = new XGlomz();
        p->zavev = std::make_unique<Zavev>();
        p->zavev->LoadZavevFile(kTansy, p->model, 1);
        p->model->InitGlomz("\\KviFiles\\Cat\\", p->zavev.get(), "Cat");
        XPhenotype& ph = p->phenotype;
        ph.AppendAncestor(kTansy, 5, nullptr);
        ph.AppendAncestor("\\KviFiles\\Cat\\Bramble\\Bramble.lnz", 6, nullptr);
        // Parts from both cats, numbers in their ranges.
        const int bramble[] = {3, 5, 6, 7, 9, 10, 21};
        for (int trait : bramble) ph.traits[trait] = 1;
        ph.SetTrait(kTraitSize, 97);
        ph.SetTrait(kTraitEyeColor, 47);
        ph.SetTrait(kTraitEyelidColor, 8);
        for (int trait = 14; trait <= 18; ++trait) ph.SetTrait(trait, trait - 13);
        ph.SetTrait(kTraitMarkingFactor, 80);
        ph.SetTrait(kTraitSpotFactor, 70);
        ph.SetTrait(kTraitLegOffset, 6);
        ph.spotSeed = 4242;
        ph.CalculatePrimaryBreed();
        return p;
    }();
    return *parents;
}

void BM_DoLnzMate(benchmark::State& state)
{
    Parents& p = TheParents();
    const auto t0 = Clock::now();
    for (auto _ : state) {
        Zavev adult, young;
        DoLnzMate(adult, young, p.phenotype, p.model);
        benchmark::DoNotOptimize(adult.mNumLines + young.mNumLines);
    }
    const double per = std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / double(state.iterations());

    double best = 1e30;
    for (int batch = 0; batch < 5; ++batch) {
        const int reps = 20;
        const auto b0 = Clock::now();
        for (int i = 0; i < reps; ++i) {
            Zavev one;
            one.LoadZavevFile(kTansy, nullptr, 5);
            benchmark::DoNotOptimize(one.mNumLines);
        }
        best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - b0).count() / reps);
    }
    state.counters["mate_ms"] = per;
    state.counters["load_one_ms"] = best;
    state.counters["ratio"] = per / best;
}
BENCHMARK(BM_DoLnzMate)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
