// Repainting the family tree panel as scrolling does, against clearing the same panel.
#include "Engine/draw/XDrawPort.h"
#include "Kovi/dialogs/FamilyTree.h"
#include "Kovi/heredity/AncestryInfo.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// A full tree of that many generations: 2^g - 1 nodes.
std::unique_ptr<AncestryInfo> FullTree(int generations, int& number)
{
    auto node = std::make_unique<AncestryInfo>(number % 2 == 0, true);
    const std::string name = "Pet " + std::to_string(number++);
    node->SetName(name.c_str());
    node->SetBreed("Dapple");
    node->SetAdopter("Ada");
    node->firstValue = 1700000000 + number * 86400;
    if (generations > 1) {
        node->AdoptMother(FullTree(generations - 1, number).release());
        node->AdoptFather(FullTree(generations - 1, number).release());
    }
    return node;
}

struct Panel {
    Panel()
    {
        int number = 0;
        tree = FullTree(kMostTreeGenerations, number);
        XRect bounds(0, 0, 640, 480);
        port.XInitPort(&bounds, 24, false, true, false);
        geometry = MeasureTree(kMostTreeGenerations, TreeBoxTextHeight());
    }
    std::unique_ptr<AncestryInfo> tree;
    XDrawPort port;
    TreeGeometry geometry;
};

// Arg 0: where the tree opens (the pet halfway down, the first columns); arg 1: the oldest generations, where
// the boxes stand closest.
void BM_PaintEightGenerationTreePanel(benchmark::State& state)
{
    Panel p;
    const XRect panel = p.port.GetBounds();
    const int x = state.range(0) == 0 ? 0 : p.geometry.width - panel.Width();
    const XPoint scroll(x, (p.geometry.height - panel.Height()) / 2);
    int drawn = 0;
    for (auto _ : state) {
        p.port.XFillRect(panel, CXRGBColor(255, 255, 255));
        drawn = PaintFamilyTree(p.port, panel, *p.tree, p.geometry, scroll, nullptr);
        benchmark::DoNotOptimize(p.port.GetBits());
    }
    state.counters["boxes"] = drawn;
}
BENCHMARK(BM_PaintEightGenerationTreePanel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ClearTreePanel(benchmark::State& state)
{
    Panel p;
    for (auto _ : state) {
        std::memset(p.port.GetBits(), 0xFF, size_t(p.port.GetByteSize()));
        benchmark::DoNotOptimize(p.port.GetBits());
    }
}
BENCHMARK(BM_ClearTreePanel)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
