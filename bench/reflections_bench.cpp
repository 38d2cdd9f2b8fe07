// The first-reflection calculation on a large generated hall: the production search and the
// plain implementation of the same rules.
#include "graphic/construction.h"
#include "graphic/reflections_reference.h"
#include "graphic/seat_indicators.h"
#include "graphic/section_generator.h"
#include "graphic/tilt.h"

#include <benchmark/benchmark.h>

namespace {

using namespace sonvela;

struct THall {
  TConstruction Section;
  int WallSegments = 0;
  int Lines = 0;

  THall()
  {
    testing::buildHall(Section);
    for (const TElement* e : Section.FElements.Items()) {
      if (auto* wall = dynamic_cast<const TWallPolyLine*>(e)) WallSegments += wall->NodeCount() - 1;
      Lines += dynamic_cast<const TSpectatorLine*>(e) != nullptr;
    }
  }
};

THall& hall()
{
  static THall h;
  return h;
}

void counters(benchmark::State& state)
{
  state.counters["lines"] = hall().Lines;
  state.counters["wall_segments"] = hall().WallSegments;
}

void BM_CalcReflections(benchmark::State& state)
{
  TConstruction& section = hall().Section;
  for (auto _ : state) {
    section.FElements.CalcReflections();
    benchmark::DoNotOptimize(section.FReflectorsLargeEnough);
  }
  counters(state);
}
BENCHMARK(BM_CalcReflections)->Unit(benchmark::kMillisecond);

void BM_ReferenceReflections(benchmark::State& state)
{
  const TConstruction& section = hall().Section;
  for (auto _ : state) {
    auto result = testing::referenceReflections(section);
    benchmark::DoNotOptimize(result);
  }
  counters(state);
}
BENCHMARK(BM_ReferenceReflections)->Unit(benchmark::kMillisecond)->Iterations(1);

// The seat indicators of every computed point of the hall, every band, and the late
// reflections of every point and of the stage, its first reflections already there.
void BM_SeatIndicators(benchmark::State& state)
{
  TConstruction& section = hall().Section;
  section.FElements.CalcReflections();
  TRoom room;
  std::string refusal;
  const THallAcoustics acoustics = *hallAcoustics(room, refusal);
  int late = 0;
  for (auto _ : state) {
    const TSeatResults results = seatResults(section, acoustics);
    double sum = 0;
    for (const TElement* e : section.FElements.Items())
      if (auto* line = dynamic_cast<const TSpectatorLine*>(e))
        for (int i = 0; i < SpectatorPointCount - 1; ++i)
          sum += seatIndicators(seatDistance(section, line->FPoints[std::size_t(i)]), acoustics).STI;
    benchmark::DoNotOptimize(sum);
    late = 0;
    for (const auto& line : results.Lines)
      for (const auto& l : line.Late) late += l.has_value();
  }
  state.counters["late_points"] = late;
  counters(state);
}
BENCHMARK(BM_SeatIndicators)->Unit(benchmark::kMillisecond);

// The tilt finder's standard sweep, -30..30 by 0.5 (121 angles), of the first hanging
// reflector about the middle of its chord: a copy of the hall, then one calculation per angle.
void BM_TiltSweep(benchmark::State& state)
{
  TConstruction& section = hall().Section;
  TCurrentConstructionGuard current(&section);
  int reflector = -1;
  int walls = 0;
  for (int i = 0; i < section.FElements.Count() && reflector < 0; ++i)
    if (dynamic_cast<const TWallPolyLine*>(section.FElements[i]) && ++walls == 7) reflector = i;
  std::string refusal;
  const std::vector<double> angles = tiltAngles(TiltDefaultFrom, TiltDefaultTo, TiltDefaultStep, refusal);
  for (auto _ : state) {
    TTiltSweep sweep = sweepTilt(section, reflector, {true, 0}, angles);
    benchmark::DoNotOptimize(sweep);
  }
  state.counters["angles"] = static_cast<double>(angles.size());
  counters(state);
}
BENCHMARK(BM_TiltSweep)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
