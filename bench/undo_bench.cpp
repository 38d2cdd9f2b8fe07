// Undo's memory on a large section: fifty destructive steps, each recording a snapshot of the
// whole section, as the history keeps them (exact size, within its byte budget) and as plain
// grown buffers (what a history without a budget held); and fifty small steps taken back,
// each keeping the section to redo it. Run each case in its own process
// (--benchmark_filter): peak_MB is the growth of the process's peak resident memory over the
// section itself.
#include "project_generator.h"

#include "graphic/undo.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <vector>

namespace {

using namespace sonvela;

double peakMegabytes()
{
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void BM_UndoFiftySnapshots(benchmark::State& state)
{
  const bool history = state.range(0) != 0;
  const std::size_t megabytes = static_cast<std::size_t>(state.range(1));
  TConstructionList sections;
  bench::detail::longOutlines(sections, megabytes << 20);
  TConstruction& section = *sections[0];
  TCurrentConstructionGuard current(&section);
  for (auto _ : state) {
    const double before = peakMegabytes();
    std::vector<Bytes> plain;
    for (int i = 0; i < TUndoList::MaxEntries; ++i) {
      if (history) {
        undoHistory().Add(std::make_unique<TUndoAll>());
      } else {
        TBinaryWriter w;
        section.WriteBody(w);
        plain.push_back(std::move(w.Data()));
      }
    }
    state.counters["peak_MB"] = peakMegabytes() - before;
    state.counters["entries"] = history ? undoHistory().Count() : static_cast<double>(plain.size());
    state.counters["held_MB"] = history ? double(undoHistory().ByteSize()) / (1 << 20) : 0.0;
    undoHistory().Clear();
  }
}
// {history, section MB}
BENCHMARK(BM_UndoFiftySnapshots)->Args({0, 64})->Args({1, 64})->Args({1, 16})->Iterations(1)->Unit(benchmark::kMillisecond);

// Fifty small steps (node moves) taken back on a large section: each step taken back keeps
// the section as the step left it, to make it again. held_MB is what the history counts
// (steps to redo included), redo the steps left to make again within its budget.
void BM_UndoFiftyStepsTakenBack(benchmark::State& state)
{
  const std::size_t megabytes = static_cast<std::size_t>(state.range(0));
  TConstructionList sections;
  bench::detail::longOutlines(sections, megabytes << 20);
  TConstruction& section = *sections[0];
  TCurrentConstructionGuard current(&section);
  for (auto _ : state) {
    const double before = peakMegabytes();
    for (int i = 0; i < TUndoList::MaxEntries; ++i) undoHistory().Add(std::make_unique<TUndoNodePosition>(i));
    for (int i = 0; i < TUndoList::MaxEntries; ++i) undoHistory().Undo();
    state.counters["peak_MB"] = peakMegabytes() - before;
    state.counters["redo"] = undoHistory().RedoCount();
    state.counters["held_MB"] = double(undoHistory().ByteSize()) / (1 << 20);
    undoHistory().Clear();
  }
}
// {section MB}
BENCHMARK(BM_UndoFiftyStepsTakenBack)->Arg(4)->Arg(64)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
