// The waits a user feels in the editor window, each from its command to what it shows, on the
// example hall: entering "Расчет" until its results are painted, and "Печать" until the first
// page of the geometry sheet is shown in the preview. Both run in the real window, through the
// editor's own loop; besides the wall-clock time each reports the user CPU time it took
// (user_cpu_s), which a loaded machine does not stretch.
#include "core/materials.h"
#include "core/project.h"
#include "core/room.h"
#include "editor/mainform.h"
#include "editor/start_editor.h"
#include "editor/tools/actions.h"
#include "editor/tools/main_cntx.h"
#include "editor/tools/modes.h"
#include "graphic/construction.h"
#include "report/preview.h"
#include "view/qt_pump.h"
#include "view/section_view.h"

#include <QAction>
#include <QApplication>
#include <QGraphicsView>
#include <QPrintPreviewWidget>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <functional>
#include <memory>

namespace {

using namespace sonvela;

double wallSeconds()
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double userCpuSeconds()
{
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec) + double(u.ru_utime.tv_usec) / 1e6;
}

std::unique_ptr<TRoom> exampleHall()
{
  useGraphicSections();
  static TMaterialBase base;
  auto room = loadProject(SONVELA_SOURCE_DIR "/resources/examples/hall.snv", base);
  return room;
}

TMainForm* editorWindow()
{
  return dynamic_cast<TMainForm*>(EditorShell);
}

bool calcModeRuns()
{
  for (TCNTX* c : CNTXList.Items())
    if (dynamic_cast<TCalcConstCNTX*>(c) != nullptr) return true;
  return false;
}

// The editor's own pump, with a step of the benchmark's script after each turn. A timer keeps
// the turns coming while the script waits for a picture.
class TScriptPump : public TQtPump {
public:
  std::function<void()> Step;
  void ProcessOneMessage() override
  {
    TQtPump::ProcessOneMessage();
    if (Step) {
      auto step = Step;
      step();
    }
  }
};

// Runs the editor on the example hall with Script called after every turn of its loop, until
// the script closes the window. The view's paints are counted in Paints.
void runEditor(const std::function<void(int& Paints)>& Script)
{
  auto room = exampleHall();
  TScriptPump pump;
  TMessagePumpScope scope(pump);
  QTimer tick;
  tick.start(1);
  int paints = 0;
  bool hooked = false;
  pump.Step = [&] {
    TMainForm* w = editorWindow();
    if (w == nullptr) return;
    if (!hooked) {
      hooked = true;
      auto paint = w->ConstScroll()->OnPaint;
      w->ConstScroll()->OnPaint = [paint, &paints] {
        paint();
        ++paints;
      };
    }
    Script(paints);
  };
  ResetActions();
  StartEditor(*room, [] { return true; });
}

// "Расчет" pressed with no mode chosen, until the results are on the screen; then the mode is
// left again, untimed, for the next turn.
void BM_EnterCalcModeExampleHall(benchmark::State& state)
{
  enum class TPhase { Settle, Command, Painting, Leaving, Done } phase = TPhase::Settle;
  int paintsAtCommand = 0, turns = 0;
  double cpu = 0, cpuStart = 0, wallStart = 0, first = -1;
  runEditor([&](int& Paints) {
    TMainForm* w = editorWindow();
    const bool idle = w->ConstScroll()->Pending().isEmpty();
    switch (phase) {
    case TPhase::Settle:
      // The window shown and painted: a few turns with nothing left to paint.
      if (!idle || ++turns < 20) return;
      if (!state.KeepRunning()) {
        phase = TPhase::Done;
        w->close();
        return;
      }
      [[fallthrough]];
    case TPhase::Command:
      paintsAtCommand = Paints;
      cpuStart = userCpuSeconds();
      wallStart = wallSeconds();
      phase = TPhase::Painting;
      w->Action(TAction::AcCalc)->trigger();
      return;
    case TPhase::Painting:
      if (!calcModeRuns() || !idle || Paints == paintsAtCommand) return;
      cpu += userCpuSeconds() - cpuStart;
      if (first < 0) first = wallSeconds() - wallStart;
      state.PauseTiming();
      phase = TPhase::Leaving;
      w->Action(TAction::AcCalc)->trigger();
      return;
    case TPhase::Leaving:
      if (calcModeRuns() || !idle) return;
      state.ResumeTiming();
      if (!state.KeepRunning()) {
        phase = TPhase::Done;
        w->close();
        return;
      }
      phase = TPhase::Command;
      return;
    case TPhase::Done: return;
    }
  });
  state.counters["user_cpu_s"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
  // The first entry after the editor opened, when nothing is warm yet.
  state.counters["first_s"] = first;
}
BENCHMARK(BM_EnterCalcModeExampleHall)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// "Печать" in the calculation mode, until the preview has painted the sheet's first page; the
// preview is closed then.
void BM_GeometrySheetPreview(benchmark::State& state)
{
  const auto exec = report::TReportPreview::Exec;
  report::TReportPreview::Exec = [](report::TReportPreview& preview) {
    auto* page = preview.findChild<QPrintPreviewWidget*>();
    auto* view = page != nullptr ? page->findChild<QGraphicsView*>() : nullptr;
    bool shown = false;
    struct TWatch : QObject {
      bool& Shown;
      explicit TWatch(bool& S) : Shown(S) {}
      bool eventFilter(QObject*, QEvent* E) override
      {
        if (E->type() == QEvent::Paint) Shown = true;
        return false;
      }
    } watch(shown);
    if (view != nullptr) view->viewport()->installEventFilter(&watch);
    preview.show();
    while (!shown && view != nullptr) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The paint event filtered is handled: the page is on the screen.
    QApplication::processEvents();
    if (view != nullptr) view->viewport()->removeEventFilter(&watch);
    preview.close();
  };
  bool started = false, done = false;
  double cpu = 0, first = -1;
  runEditor([&](int&) {
    TMainForm* w = editorWindow();
    if (done) return;
    if (!started) {
      started = true;
      w->Action(TAction::AcCalc)->trigger();
      return;
    }
    if (!calcModeRuns() || !w->ConstScroll()->Pending().isEmpty()) return;
    for (auto _ : state) {
      const double start = userCpuSeconds(), wall = wallSeconds();
      w->Action(TAction::AcPrintField)->trigger();
      cpu += userCpuSeconds() - start;
      if (first < 0) first = wallSeconds() - wall;
    }
    done = true;
    w->close();
  });
  report::TReportPreview::Exec = exec;
  state.counters["user_cpu_s"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
  state.counters["first_s"] = first;
}
BENCHMARK(BM_GeometrySheetPreview)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
