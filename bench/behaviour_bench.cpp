// A pet's state dispatched through the behaviour registry, against a direct virtual call of Execute on the same
// prototype measured in the same run. Reports both and their ratio (the goal is 1.5 or less).
#include "Kovi/behaviour/engine/SBehaviorRegistry.h"
#include "Kovi/behaviour/engine/State.h"
#include "Kovi/pet/CharacterSprite.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// A state with the frame work of a light real one: it reads and writes a few values of the character.
class CountingState final : public State {
public:
    CountingState() : State(30001, 0x42454E43) {}
    void Execute(CharacterSprite& pet, bool entering, bool leaving) override
    {
        if (entering || leaving) return;
        pet.mTracedState = (pet.mTracedState + 1) & 0xFF;
    }
    State* Clone() const override { return new CountingState(*this); }
};

struct Setup {
    Setup()
    {
        SBehaviorRegistry::Initialize();
        number = SBehaviorRegistry::RegisterState(CountingState(), nullptr);
    }
    int number = -1;
    CharacterSprite pet;
};

Setup& TheSetup()
{
    static Setup* setup = new Setup;
    return *setup;
}

constexpr int kCalls = 1000;

// Nanoseconds per direct call: the best of several timed batches.
double DirectNs(Setup& s)
{
    State* prototype = SBehaviorRegistry::s_registeredStates[s.number];
    double best = 1e30;
    for (int batch = 0; batch < 20; ++batch) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kCalls; ++i) {
            benchmark::DoNotOptimize(prototype);
            prototype->Execute(s.pet, false, false);
        }
        benchmark::ClobberMemory();
        best = std::min(best, std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / kCalls);
    }
    return best;
}

void BM_DirectExecute(benchmark::State& state)
{
    Setup& s = TheSetup();
    State* prototype = SBehaviorRegistry::s_registeredStates[s.number];
    for (auto _ : state) {
        for (int i = 0; i < kCalls; ++i) {
            benchmark::DoNotOptimize(prototype);
            prototype->Execute(s.pet, false, false);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}

void BM_DispatchState(benchmark::State& state)
{
    Setup& s = TheSetup();
    const double baseline = DirectNs(s);
    int number = s.number;
    const auto t0 = Clock::now();
    for (auto _ : state) {
        for (int i = 0; i < kCalls; ++i) {
            benchmark::DoNotOptimize(number);
            SBehaviorRegistry::DispatchState(s.pet, false, false, number);
        }
        benchmark::ClobberMemory();
    }
    const double per = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() /
                       (double(state.iterations()) * kCalls);
    state.SetItemsProcessed(state.iterations() * kCalls);
    state.counters["dispatch_ns"] = per;
    state.counters["direct_ns"] = baseline;
    state.counters["ratio"] = per / baseline;
}

} // namespace

BENCHMARK(BM_DirectExecute);
BENCHMARK(BM_DispatchState);

BENCHMARK_MAIN();
