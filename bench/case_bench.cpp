// The carrying case in its open size with nine toy icons in its drawer: one frame of its clicks, refill and update,
// and its drawing into a stage-sized port, against an empty frame (a memset of the case's pixels).
#include "Engine/draw/XDrawPort.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/world/DownloadInfo.h"
#include "Platform/PathResolver.h"
#include "BenchScene.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr int kIcons = 9;

struct CaseScene {
    CaseScene() : scene("kovi-case-bench")
    {
        platform::ThePathResolver().SetRoots(KOVI_BUILD_ROOT, platform::ThePathResolver().UserRoot());
        std::snprintf(Get_ShlGlobals()->mRootPath, sizeof Get_ShlGlobals()->mRootPath, "%s", KOVI_BUILD_ROOT);
        // The drawer's default toys, repeated until the drawer shows nine of them.
        DownloadInfo::s_DownloadedToyz.Clear();
        DownloadInfo::s_DownloadedToyz.FindDownloadedFile("\\Resource\\Toyz", "*.toy", kLoadTypeToy);
        std::vector<LoadInfo> drawerToys;
        for (const LoadInfo& info : DownloadInfo::s_DownloadedToyz)
            if (info.flags & 2) drawerToys.push_back(info);
        for (size_t i = 0; !drawerToys.empty() && i + drawerToys.size() < kIcons; ++i)
            DownloadInfo::s_DownloadedToyz.Append(drawerToys[i % drawerToys.size()]);
        carryingCase = new Sprite_Case;
        g_Case = carryingCase;
        carryingCase->InitCase(500);
        g_Oberon.MoveVrelToHere(*carryingCase, -1);
        carryingCase->SetSize(1);
        carryingCase->RunAlways();
        const XRect stage(0, 0, 1024, 768);
        port.XInitPort(&stage, 32, false, true, false);
        CShlGlobals& g = *Get_ShlGlobals();
        g.mCursorHistory[0] = carryingCase->GetDrawRect().GetCenter();
    }
    benchscene::Scene scene;
    Sprite_Case* carryingCase = nullptr;
    XDrawPort port;
};

CaseScene& Shared()
{
    static CaseScene scene;
    return scene;
}

// The empty frame: the case's pixels cleared.
void BM_EmptyFrame(benchmark::State& state)
{
    CaseScene& s = Shared();
    const XRect r = s.carryingCase->GetDrawRect();
    uint8_t* bits = s.port.GetBits();
    const int rowBytes = s.port.GetRowBytes();
    for (auto _ : state) {
        for (int y = r.top; y < r.bottom; ++y) std::memset(bits + size_t(y) * rowBytes + r.left * 4, 0, size_t(r.Width()) * 4);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_EmptyFrame);

void BM_CaseFrame(benchmark::State& state)
{
    CaseScene& s = Shared();
    state.counters["icons"] = s.carryingCase->GetDrawerCount();
    CShlGlobals& g = *Get_ShlGlobals();
    for (auto _ : state) {
        // The pointer rests over the drawer; the button stays up.
        g.mLeftButtonHistory[0] = g.mLeftButtonHistory[1] = false;
        s.carryingCase->RunClicks();
        s.carryingCase->RunAlways();
        s.carryingCase->RunUpdate();
        XRect where = s.carryingCase->GetDrawRect();
        XRect clip = where;
        s.carryingCase->Draw(&clip, &where, &s.port, eStackDrawPlain);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CaseFrame);

} // namespace

BENCHMARK_MAIN();
