// Painting the section view on a 1920 x 1080 viewport: a full repaint of a crowded section,
// one highlight move and a scrolled bitmap underlay at 1:50, and entering the calculation mode on the large generated
// hall (the calculation, then the first full paint), and one step of a live vertex drag there.
#include "editor/tools/selection.h"
#include "graphic/const_view.h"
#include "graphic/element_transform.h"
#include "graphic/underlay.h"
#include "graphic/construction.h"
#include "graphic/live_results.h"
#include "graphic/markers.h"
#include "graphic/seat_layer.h"
#include "core/room.h"
#include "graphic/section_generator.h"
#include "view/section_view.h"

#include <QApplication>
#include <QScrollBar>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <vector>

namespace {

using namespace sonvela;

constexpr int ElementCount = 5000;
constexpr int SizeCount = 300;

// count linear dimensions, the i-th from node i·step to node i·step + span (wrapping round), of each kind in turn.
void addDimensions(TConstruction& section, int count, std::size_t step, std::size_t span, std::int32_t offset)
{
  const auto& nodes = section.FNodes.Items();
  for (int i = 0; i < count; ++i) {
    auto* size = new TLinearSize;
    size->FNode = nodes[static_cast<std::size_t>(i) * step % nodes.size()];
    size->FNode2 = nodes[(static_cast<std::size_t>(i) * step + span) % nodes.size()];
    size->FKind = static_cast<std::uint8_t>(i % 3);
    size->FOffset = {0, offset};
    section.FSizes.Add(size);
  }
}

// The window shown frameless at 1920 x 1080 and the current view on it.
std::unique_ptr<TConstView> showFullHd(TSectionView& window)
{
  window.setFrameShape(QFrame::NoFrame);
  window.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  window.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  window.resize(1920, 1080);
  window.show();
  auto view = std::make_unique<TConstView>(window);
  ConstView = view.get();
  return view;
}

// 5000 elements of random sections piled into the same 30 m x 20 m, with dimensions between
// their nodes, shown at 1:50 with the grid on.
struct TScene {
  TConstruction Section;
  TCurrentConstructionGuard Current{&Section};
  TSectionView Window;
  std::unique_ptr<TConstView> View;
  int Paints = 0;

  TScene()
  {
    for (std::uint32_t seed = 1; Section.FElements.Count() < ElementCount; ++seed)
      testing::buildRandomSection(Section, seed);
    while (Section.FElements.Count() > ElementCount) Section.FElements.Delete(Section.FElements.Count() - 1);
    addDimensions(Section, SizeCount, 37, 11, 800);
    Section.FParametrs.SetRegionSize(60000, 40000);
    View = showFullHd(Window);
    View->FGridVisible = true;
    View->SetScaleIndex(static_cast<int>(ScaleDenominators.size()) - 1);  // 1:50
    // The middle of the region, where the elements crowd.
    Window.SetHorzPosition((View->FPixelWidth - Window.ClientWidth()) / 2);
    Window.SetVertPosition((View->FPixelHeight - Window.ClientHeight()) / 2);
    Window.OnPaint = [this] {
      View->ClearBackground();
      Section.FElements.DrawAll(*View);
      Section.FSizes.DrawAll(*View);
      View->PaintGrid();
      ++Paints;
    };
    QApplication::processEvents();
  }
};

// The reflection benchmark's hall with two control markers on every spectator line and a few
// dimensions, shown whole as the calculation mode shows it: no grid, the scale chosen to fit.
struct THallScene {
  TConstruction Section;
  TCurrentConstructionGuard Current{&Section};
  TSectionView Window;
  std::unique_ptr<TConstView> View;
  int Paints = 0;
  int Lines = 0;

  THallScene()
  {
    testing::buildHall(Section);
    for (TElement* e : Section.FElements.Items()) {
      auto* line = dynamic_cast<TSpectatorLine*>(e);
      if (!line) continue;
      ++Lines;
      for (std::int32_t index : {40, 160}) {
        auto* marker = new TMarker;
        marker->FLine = line;
        marker->FIndex = index;
        Section.FMarkers.Add(marker);
      }
    }
    addDimensions(Section, 12, 53, 29, 1500);
    Section.FParametrs.SetRegionSize(44000, 18000);
    View = showFullHd(Window);
    View->AutoScale();
    // The section painter of the calculation mode over the root context's white background.
    Window.OnPaint = [this] {
      View->ClearBackground();
      Section.FElements.DrawAll(*View);
      Section.FSizes.DrawAll(*View);
      PaintResultsAndMarkers(Section, *View);
      ++Paints;
    };
    QApplication::processEvents();
  }
};

// Made on first use, after the application object, and destroyed before it. Both show
// through the one current section and view, so only one of them lives at a time.
std::unique_ptr<TScene> gScene;
std::unique_ptr<THallScene> gHall;

TScene& scene()
{
  gHall.reset();
  if (!gScene) gScene = std::make_unique<TScene>();
  return *gScene;
}

THallScene& hall()
{
  gScene.reset();
  if (!gHall) gHall = std::make_unique<THallScene>();
  return *gHall;
}

void BM_FullRepaint(benchmark::State& state)
{
  TScene& s = scene();
  const int before = s.Paints;
  for (auto _ : state) {
    s.Window.Invalidate();
    s.Window.viewport()->repaint();
  }
  if (s.Paints - before != static_cast<int>(state.iterations())) state.SkipWithError("the view did not repaint");
  state.counters["elements"] = s.Section.FElements.Count();
  state.counters["dimensions"] = s.Section.FSizes.Count();
  state.counters["viewport_px"] = double(s.Window.Buffer().width()) * s.Window.Buffer().height();
}
// CPU time of the whole process: the painting may run on a thread of Qt's pool.
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The pointing context's step: the node nearest to the pointer, its old mark erased and the
// new one drawn.
void BM_HighlightMove(benchmark::State& state)
{
  TScene& s = scene();
  TConstView& view = *s.View;
  std::vector<TPoint> pointer;
  for (int i = 0; i < 720; ++i) {
    const double a = i * std::numbers::pi / 360;
    pointer.push_back({960 + int(700 * std::cos(a)), 540 + int(400 * std::sin(3 * a))});
  }
  std::size_t next = 0;
  TNode* marked = nullptr;
  for (auto _ : state) {
    const TPoint client = pointer[next++ % pointer.size()];
    const TPoint p{view.PixelToX(s.Window.HorzPosition() + client.X), view.PixelToY(s.Window.VertPosition() + client.Y)};
    TNode* node = s.Section.FNodes.NodeNearest(p);
    if (marked != nullptr) view.DrawMark(marked->FPoint);
    if (node != nullptr) view.DrawMark(node->FPoint);
    marked = node;
  }
  if (marked != nullptr) view.DrawMark(marked->FPoint);
  state.counters["nodes"] = s.Section.FNodes.Count();
}
BENCHMARK(BM_HighlightMove)->Unit(benchmark::kMicrosecond);

// A scanned plan of 4000 x 3000 pixels under the region at 1:50, the view scrolled each time
// so that the visible part is resampled anew (only the viewport's part of the rendering is
// ever made).
void BM_SubstrateScroll(benchmark::State& state)
{
  TScene& s = scene();
  TConstView& view = *s.View;
  TPixelBuffer scan(4000, 3000);
  for (std::size_t i = 0; i < scan.Pixels.size(); ++i) scan.Pixels[i] = static_cast<std::uint8_t>(i * 2654435761u >> 24);
  auto underlay = std::make_shared<TUnderlay>();
  underlay->FPicture.FSource = std::move(scan);
  underlay->PlaceAtRegion(CurrentConstruction->FParametrs, 1000.0 * 100 / 7000);  // 60 x 40 m
  CurrentConstruction->FUnderlay = underlay;
  view.RescaleUnderlay();
  const auto painter = s.Window.OnPaint;
  int paints = 0;
  s.Window.OnPaint = [&] {
    view.ClearBackground();
    view.PaintUnderlay();
    ++paints;
  };
  const int left = s.Window.HorzPosition();
  int step = 0;
  for (auto _ : state) {
    s.Window.SetHorzPosition(left + (++step % 2) * 64);
    s.Window.viewport()->repaint();
  }
  state.counters["rendering_px"] = double(underlay->FPicture.FImageWidth) * underlay->FPicture.FImageHeight;
  s.Window.OnPaint = painter;
  CurrentConstruction->FUnderlay = nullptr;
  s.Window.SetHorzPosition(left);
  if (paints != static_cast<int>(state.iterations())) state.SkipWithError("the view did not repaint");
  state.counters["viewport_px"] = double(s.Window.Buffer().width()) * s.Window.Buffer().height();
}
BENCHMARK(BM_SubstrateScroll)->Unit(benchmark::kMillisecond);

// Entering the calculation mode: the view invalidated, every spectator line computed and
// painted as it is done, then the first full paint of the section painter.
void BM_EnterCalcMode(benchmark::State& state)
{
  THallScene& s = hall();
  const int before = s.Paints;
  for (auto _ : state) {
    s.View->Invalidate();
    s.Section.FElements.CalcReflections(s.View.get());
    s.Window.viewport()->repaint();
  }
  if (s.Paints - before != static_cast<int>(state.iterations())) state.SkipWithError("the view did not repaint");
  for (const TMarker* m : s.Section.FMarkers.Items())
    if (m->FText.empty()) state.SkipWithError("a marker was not labelled");
  state.counters["lines"] = s.Lines;
  state.counters["markers"] = s.Section.FMarkers.Count();
  state.counters["scale"] = s.Section.FParametrs.FScale;
  state.counters["viewport_px"] = double(s.Window.Buffer().width()) * s.Window.Buffer().height();
}
BENCHMARK(BM_EnterCalcMode)->Unit(benchmark::kMillisecond);

// The full paint of the calculation mode alone, its results already there: what the entry
// costs beyond the calculation.
void BM_CalcModeRepaint(benchmark::State& state)
{
  THallScene& s = hall();
  s.Section.FElements.CalcReflections();
  const int before = s.Paints;
  for (auto _ : state) {
    s.View->Invalidate();
    s.Window.viewport()->repaint();
  }
  if (s.Paints - before != static_cast<int>(state.iterations())) state.SkipWithError("the view did not repaint");
}
BENCHMARK(BM_CalcModeRepaint)->Unit(benchmark::kMillisecond);

// One pointer move of a live vertex drag on the large hall: a ceiling node moved, the results
// calculated again through the live results cache (the whole section: it fits a frame), and
// the full repaint of the section with its coloured lines. Compare with BM_EnterCalcMode, a
// full calculation and repaint, in the same run.
void BM_LiveDragStep(benchmark::State& state)
{
  THallScene& s = hall();
  TWallPolyLine* ceiling = nullptr;
  for (TElement* e : s.Section.FElements.Items())
    if (auto* wall = dynamic_cast<TWallPolyLine*>(e); wall && !dynamic_cast<TPoglotWall*>(e) && wall->NodeCount() > 300)
      ceiling = wall;
  if (!ceiling) {
    state.SkipWithError("the hall has no long ceiling");
    return;
  }
  TNode* node = ceiling->FNodes[ceiling->FNodes.size() / 2];
  const TPoint start = node->FPoint;
  int calculations = 0, step = 0;
  resultsCache().MarkStale();  // a run before this one may have left the same position cached
  for (auto _ : state) {
    node->FPoint = {start.X, start.Y + (++step % 2 ? 150 : -150)};
    calculations += resultsCache().Ensure(s.Section);
    s.View->Invalidate();
    s.Window.viewport()->repaint();
  }
  node->FPoint = start;
  if (calculations != static_cast<int>(state.iterations())) state.SkipWithError("a move was not calculated");
  state.counters["lines"] = s.Lines;
}
BENCHMARK(BM_LiveDragStep)->Unit(benchmark::kMillisecond);

// The same step with the seat lines showing late reflections: after the calculation the late
// reflections of every point are searched again, and the lines painted in their colours.
void BM_LiveDragStepLate(benchmark::State& state)
{
  THallScene& s = hall();
  TRoom room;
  seatLayer().SetHall(room);
  seatLayer().View = TSeatView::Late;
  TWallPolyLine* ceiling = nullptr;
  for (TElement* e : s.Section.FElements.Items())
    if (auto* wall = dynamic_cast<TWallPolyLine*>(e); wall && !dynamic_cast<TPoglotWall*>(e) && wall->NodeCount() > 300)
      ceiling = wall;
  if (!ceiling) {
    state.SkipWithError("the hall has no long ceiling");
    return;
  }
  TNode* node = ceiling->FNodes[ceiling->FNodes.size() / 2];
  const TPoint start = node->FPoint;
  int calculations = 0, step = 0;
  resultsCache().MarkStale();
  for (auto _ : state) {
    node->FPoint = {start.X, start.Y + (++step % 2 ? 150 : -150)};
    calculations += resultsCache().Ensure(s.Section);
    s.View->Invalidate();
    s.Window.viewport()->repaint();
  }
  node->FPoint = start;
  seatLayer().View = TSeatView::FirstReflection;
  if (calculations != static_cast<int>(state.iterations())) state.SkipWithError("a move was not calculated");
  if (!seatLayer().Results(s.Section)) state.SkipWithError("no late reflections were searched");
  state.counters["lines"] = s.Lines;
}
BENCHMARK(BM_LiveDragStepLate)->Unit(benchmark::kMillisecond);

// One pointer step of moving a selection of 500 elements of the crowded section: the preview
// the move tool shows (the selection's outlines in NOT-XOR at the pointer) erased at the old
// place and drawn at the new one, both through the view's highlight path.
void BM_SelectionMoveStep(benchmark::State& state)
{
  TScene& s = scene();
  TConstView& view = *s.View;
  std::vector<TElement*> selection;
  for (TElement* e : s.Section.FElements.Items()) {
    TRect r;
    if (e->ModelBounds(r) && selection.size() < 500) selection.push_back(e);
  }
  const TPoint base{30000, 20000};
  TPoint at = base;
  int step = 0;
  sonvela::PaintTransformPreview(view, selection, TElementTransform::Shift(base, at));
  for (auto _ : state) {
    const TPoint next{base.X + (++step % 40) * 50, base.Y + (step % 23) * 40};
    sonvela::PaintTransformPreview(view, selection, TElementTransform::Shift(base, at));
    sonvela::PaintTransformPreview(view, selection, TElementTransform::Shift(base, next));
    at = next;
  }
  sonvela::PaintTransformPreview(view, selection, TElementTransform::Shift(base, at));
  state.counters["selected"] = double(selection.size());
}
BENCHMARK(BM_SelectionMoveStep)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace

int main(int argc, char** argv)
{
  // The view needs a window system; none has to be on the screen.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  gScene.reset();
  gHall.reset();
  return 0;
}
