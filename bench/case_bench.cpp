// The carrying case in its open size with nine toy icons in its drawer: one frame of its clicks, refill and update,
// and its drawing into a stage-sized port, against an empty frame (a memset of the case's pixels). A frame draws
// the case as the stage does: all of it once it moved, else only the areas that changed. The pointer rests over the
// drawer, then presses a name tag, slides off it and lets go, so some frames redraw a button and most nothing.
// The whole case drawn every frame is kept beside it for comparison.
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
        DownloadInfo::s_DownloadedToyz.Clear();
        DownloadInfo::s_DownloadedToyz.FindDownloadedFile("\\Resource\\Toyz", "*.toy", kLoadTypeToy);
        carryingCase = new Sprite_Case;
        g_Case = carryingCase;
        carryingCase->InitCase(500);
        g_Oberon.MoveVrelToHere(*carryingCase, -1);
        // The drawer's own toys, repeated until it shows nine of them.
        const int own = carryingCase->GetDrawerCount();
        for (int i = 0; own > 0 && carryingCase->GetDrawerCount() < kIcons && i < kIcons; ++i) {
            DownloadInfo::s_DownloadedToyz.Append(carryingCase->GetDrawerToy(i % own));
            carryingCase->RequestReload();
            carryingCase->RunAlways();
        }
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

// One frame of the pointer's round: resting over the drawer, then a press on name tag 1, off it, and let go
// there, which leaves the tag as it was.
void MovePointer(CaseScene& s, int frame)
{
    CShlGlobals& g = *Get_ShlGlobals();
    const XPoint rest = s.carryingCase->GetDrawRect().GetCenter();
    const XPoint tag = s.carryingCase->GetButtonRect(Sprite_Case::eTag1).GetCenter();
    const int step = frame % 16;
    g.mLeftButtonHistory[1] = g.mLeftButtonHistory[0];
    g.mLeftButtonHistory[0] = step >= 8 && step < 12;
    g.mCursorHistory[1] = g.mCursorHistory[0];
    g.mCursorHistory[0] = step == 8 || step == 9 ? tag : rest;
}

void RunCase(CaseScene& s)
{
    s.carryingCase->RunClicks();
    s.carryingCase->RunAlways();
    s.carryingCase->RunUpdate();
}

// What the stage draws of the case in a frame: the whole case once it moved, else the areas marked changed.
// Returns the pixels drawn.
long StageDraw(CaseScene& s)
{
    Sprite_Case& c = *s.carryingCase;
    XRect where = c.GetDrawRect();
    long pixels = 0;
    if (c.GetMovedFlag()) {
        XRect clip = where;
        c.Draw(&clip, &where, &s.port, eStackDrawPlain);
        pixels = where.Area();
    } else if (c.GetRedraw()) {
        const XRegion& dirty = c.GetDirtyRegion();
        for (int i = 0; i < dirty.GetCount(); ++i) {
            XRect clip;
            clip.Intersect(dirty.GetRect(i), where);
            if (clip.IsEmpty()) continue;
            c.Draw(&clip, &where, &s.port, eStackDrawPlain);
            pixels += clip.Area();
        }
    }
    c.SetClean();
    return pixels;
}

void BM_CaseFrame(benchmark::State& state)
{
    CaseScene& s = Shared();
    state.counters["icons"] = s.carryingCase->GetDrawerCount();
    // Settled first: the frames after set-up draw what set-up changed.
    for (int i = 0; i < 2; ++i) {
        RunCase(s);
        StageDraw(s);
    }
    int frame = 0;
    long pixels = 0, wholeDraws = 0;
    for (auto _ : state) {
        MovePointer(s, frame++);
        RunCase(s);
        wholeDraws += s.carryingCase->GetMovedFlag() ? 1 : 0;
        pixels += StageDraw(s);
        benchmark::ClobberMemory();
    }
    state.counters["pixels_per_frame"] = benchmark::Counter(double(pixels), benchmark::Counter::kAvgIterations);
    state.counters["whole_draws_per_frame"] =
        benchmark::Counter(double(wholeDraws), benchmark::Counter::kAvgIterations);
    state.counters["goal_us"] = 50;
}
BENCHMARK(BM_CaseFrame);

// The same frames drawing the whole case every time, as a frame did when the case marked itself moved each frame.
void BM_CaseFrameWholeRedraw(benchmark::State& state)
{
    CaseScene& s = Shared();
    int frame = 0;
    for (auto _ : state) {
        MovePointer(s, frame++);
        RunCase(s);
        XRect where = s.carryingCase->GetDrawRect();
        XRect clip = where;
        s.carryingCase->Draw(&clip, &where, &s.port, eStackDrawPlain);
        s.carryingCase->SetClean();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CaseFrameWholeRedraw);

} // namespace

BENCHMARK_MAIN();
