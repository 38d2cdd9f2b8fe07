// The materials base window on hostile bases: a parent chain tens of thousands of items deep
// and a hundred thousand items under one parent. Opening the window on the last item (as
// "Изменить" does: its node selected and brought into view), and adding an item under it
// (one more rebuild of the tree) should take time linear in the base.
#include "app/alphabase.h"
#include "app/startup.h"
#include "core/materials.h"
#include "core/surfaces.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

using namespace sonvela;

// deep: each item the parent of the next; otherwise every item under the root.
std::unique_ptr<TMaterialBase> hostileBase(int items, bool deep)
{
  auto base = std::make_unique<TMaterialBase>();
  TAlphaList& list = base->FSurfaceMaterials;
  TMaterial* parent = list.Root();
  for (int i = 0; i < items; ++i) {
    auto m = std::make_unique<TMaterial>();
    m->FName = "Материал " + std::to_string(i);
    m->FParent = parent;
    TMaterial* added = list.AddMaterial(std::move(m));
    if (deep) parent = added;
  }
  return base;
}

void openOnTheLastItem(benchmark::State& state, bool deep)
{
  auto base = hostileBase(static_cast<int>(state.range(0)), deep);
  TAlphaList& list = base->FSurfaceMaterials;
  TPovPoglot entry;
  entry.FIsSurface = true;
  entry.LinkMaterial(list.Items(list.Count() - 1));
  for (auto _ : state) {
    TAlphaBaseForm form(*base, entry);
    form.PrepareEditEntry();
    form.show();
    QApplication::processEvents();
    benchmark::DoNotOptimize(form.Tree()->currentItem());
  }
}

void BM_OpenDeepChain(benchmark::State& state) { openOnTheLastItem(state, true); }
void BM_OpenWideParent(benchmark::State& state) { openOnTheLastItem(state, false); }

// One more rebuild, as adding or deleting a material makes.
void BM_RebuildWideParent(benchmark::State& state)
{
  auto base = hostileBase(static_cast<int>(state.range(0)), false);
  TPovPoglot entry;
  TAlphaBaseForm form(*base, entry);
  for (auto _ : state) form.RebuildTree();
}

BENCHMARK(BM_OpenDeepChain)->Arg(5000)->Arg(20000)->Arg(40000)->Arg(60000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OpenWideParent)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RebuildWideParent)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  QTemporaryDir dir;
  sonvela::SetupPaths(dir.path() + "/");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
