// The seat lines' display choice: colour scales, legends, the kept late reflections, painting.
#include "graphic/seat_layer.h"

#include "core/errors.h"
#include "graphic/canvas.h"
#include "graphic/construction.h"
#include "graphic/geometry.h"
#include "graphic/live_results.h"
#include "graphic/reflections.h"
#include "graphic/strings.h"
#include "graphic/view_base.h"

#include <cmath>
#include <cstdio>

namespace sonvela {

namespace {

// A scale of three colours: good from `good` on, fair from `fair` on, poor below (for a
// band scale both ends count: good within [low, high], fair within the wider band).
struct TScale {
  // When true, only Low, High and Wide are read and the value is tested against a band. When
  // false, only Good and Fair are read.
  bool Band = false;
  double Good = 0, Fair = 0;             // one-sided: value >= Good, value >= Fair
  double Low = 0, High = 0, Wide = 0;    // two-sided: |value - centre| ranges
  // Appended to every legend text. An empty unit also makes the legend print its values without a
  // plus sign.
  const char* Unit = "";
  int Decimals = 1;
};

// Thresholds depend on the view and on whether the hall is a speech hall. FirstReflection and Late
// fall to the default, all-zero scale, which SeatLegend never reads for either of them.
TScale scaleOf(TSeatView view, std::uint8_t hallType)
{
  const bool speech = speechHall(hallType);
  switch (view) {
  // Example: G in a music hall is green from +3 dB and yellow from 0 dB. In a speech hall it is
  // green from 0 dB and yellow from −3 dB.
  case TSeatView::G: return speech ? TScale{false, 0, -3, 0, 0, 0, " дБ", 0} : TScale{false, 3, 0, 0, 0, 0, " дБ", 0};
  // Music C80 uses the band test: green within −2…+2 dB, yellow within −4…+4 dB, red outside that.
  case TSeatView::C80:
    // Music wants a balance of clarity and reverberance; speech wants clarity.
    return speech ? TScale{false, 0, -2, 0, 0, 0, " дБ", 0} : TScale{true, 0, 0, -2, 2, 2, " дБ", 0};
  case TSeatView::C50: return speech ? TScale{false, 0, -3, 0, 0, 0, " дБ", 0} : TScale{false, -2, -5, 0, 0, 0, " дБ", 0};
  case TSeatView::D50: return speech ? TScale{false, 0.5, 0.35, 0, 0, 0, "", 2} : TScale{false, 0.3, 0.2, 0, 0, 0, "", 2};
  // STI has one scale for both hall types.
  case TSeatView::STI: return TScale{false, 0.6, 0.45, 0, 0, 0, "", 2};
  default: return {};
  }
}

// The band indexes the per-band arrays and must be within their range. STI has a single value and
// ignores the band.
double bandValue(TSeatView view, const TSeatIndicators& s, int band)
{
  const auto b = std::size_t(band);
  switch (view) {
  case TSeatView::G: return s.G[b];
  case TSeatView::C80: return s.C80[b];
  case TSeatView::C50: return s.C50[b];
  case TSeatView::D50: return s.D50[b];
  case TSeatView::STI: return s.STI;
  default: return 0;
  }
}

// Formats with a fixed number of decimals and swaps the decimal point for `mark`. It turns the
// ASCII minus into the typographic minus and puts a plus before positive values. Examples:
// number(2, 1) gives "+2,0", number(0, 1) gives "0,0", and number(−0.04, 1) prints "-0.0", which
// becomes "−0,0".
std::string number(double v, int decimals, const std::string& mark = ",")
{
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  std::string s = buf;
  if (const auto dot = s.find('.'); dot != std::string::npos) s.replace(dot, 1, mark);
  // Tests the text rather than the value, so a negative value that rounds to zero keeps its minus.
  if (s.rfind("-", 0) == 0) s.replace(0, 1, "−");
  else if (v > 0) s = "+" + s;
  return s;
}

// Positive values of quantities that have no sign (D50, STI) go without the plus.
std::string plain(double v, int decimals, const std::string& mark = ",")
{
  std::string s = number(v, decimals, mark);
  // Only a leading plus is dropped; negative values keep their minus.
  return s.rfind("+", 0) == 0 ? s.substr(1) : s;
}

// The band indexes strings::SeatBands directly, with no range check.
std::string bandText(int band) { return std::string(strings::SeatBands[band]) + strings::SeatHz; }

} // namespace

// The names table is indexed by the enum's value, so its order must follow TSeatView.
const char* SeatViewName(TSeatView view) { return strings::SeatViewNames[int(view)]; }

bool SeatViewHasBand(TSeatView view)
{
  // FirstReflection, STI and Late read no band.
  return view == TSeatView::G || view == TSeatView::C80 || view == TSeatView::C50 || view == TSeatView::D50;
}

// The Late view is coloured from the echo class alone, before seat.Defined is checked. Every other
// view shows gray where the indicators are undefined.
TColor SeatColor(TSeatView view, std::uint8_t hallType, const TSeatIndicators& seat,
                 const std::optional<TLateReflection>& late, int band)
{
  if (view == TSeatView::Late) {
    // Any class other than High and Risk shows green.
    switch (classifyEcho(late)) {
    case TEchoClass::High: return clRed;
    case TEchoClass::Risk: return clYellow;
    default: return clGreen;
    }
  }
  if (!seat.Defined) return clGray;
  const TScale s = scaleOf(view, hallType);
  const double v = bandValue(view, seat, band);
  if (s.Band) {
    // Both ends are inclusive. Example, music C80: 2.0 is green, 3.5 is yellow and −4.1 is red.
    if (v >= s.Low && v <= s.High) return clGreen;
    if (v >= s.Low - s.Wide && v <= s.High + s.Wide) return clYellow;
    return clRed;
  }
  // Example, speech-hall D50: 0.55 is green, 0.4 is yellow (at least 0.35 but below 0.5) and 0.3
  // is red.
  if (v >= s.Good) return clGreen;
  if (v >= s.Fair) return clYellow;
  return clRed;
}

std::string SeatLegendTitle(TSeatView view, std::uint8_t hallType, int band)
{
  std::string title = SeatViewName(view);
  if (SeatViewHasBand(view)) title += ", " + bandText(band);
  else if (view == TSeatView::STI) title += strings::SeatStiBand;
  else if (view == TSeatView::Late)
    title += std::string(", ") + (speechHall(hallType) ? strings::SeatLateSpeech : strings::SeatLateMusic);
  // Every title ends with the hall type in brackets.
  return title + " (" + (speechHall(hallType) ? strings::SeatSpeechHall : strings::SeatMusicHall) + ")";
}

std::vector<TLegendEntry> SeatLegend(TSeatView view, std::uint8_t hallType, int band)
{
  std::vector<TLegendEntry> out;
  // FirstReflection has no legend here, not even a title entry.
  if (view == TSeatView::FirstReflection) return out;
  const std::string title = SeatLegendTitle(view, hallType, band);
  if (view == TSeatView::Late) {
    out.push_back({clRed, strings::SeatLateRed});
    out.push_back({clYellow, strings::SeatLateYellow});
    out.push_back({clGreen, strings::SeatLateGreen});
  } else {
    const TScale s = scaleOf(view, hallType);
    const int d = s.Decimals;
    // number and plain share one signature, so either can be chosen. Views with a unit are signed
    // quantities.
    auto text = s.Unit[0] ? number : plain;
    if (s.Band) {
      out.push_back({clGreen, text(s.Low, d, ",") + " … " + text(s.High, d, ",") + s.Unit});
      // The yellow band is given as its two halves, one on each side of the green band.
      out.push_back({clYellow, text(s.Low - s.Wide, d, ",") + " … " + text(s.Low, d, ",") + strings::SeatOr +
                                   text(s.High, d, ",") + " … " + text(s.High + s.Wide, d, ",") + s.Unit});
      out.push_back({clRed, strings::SeatOutside + text(s.Low - s.Wide, d, ",") + " … " + text(s.High + s.Wide, d, ",") +
                                s.Unit});
    } else {
      out.push_back({clGreen, "≥ " + text(s.Good, d, ",") + s.Unit});
      out.push_back({clYellow, text(s.Fair, d, ",") + " … " + text(s.Good, d, ",") + s.Unit});
      out.push_back({clRed, "< " + text(s.Fair, d, ",") + s.Unit});
    }
  }
  // Every non-empty legend ends with the fuchsia of points the direct sound does not reach,
  // matching what PaintSeatFields paints.
  out.push_back({clFuchsia, strings::SeatObstructed});
  // The title goes in last but becomes the first entry, in black.
  out.insert(out.begin(), {clBlack, title});
  return out;
}

// ---- the layer ----

void TSeatLayer::SetHall(TRoom& room)
{
  // The refusal is cleared before hallAcoustics may fill it. The cached results belong to the
  // previous hall and are dropped.
  FRefusal.clear();
  FHall = hallAcoustics(room, FRefusal);
  FResults.reset();
}

const TSeatResults* TSeatLayer::Results(const TConstruction& section)
{
  if (!FHall || !section.CanCalculate()) return nullptr;
  const std::uint64_t inputs = reflectionInputs(section);
  // Rebuilds when nothing is cached, when the section's serial differs, or when the reflection
  // inputs differ from those of the cached results.
  if (!FResults || FSection != section.FSerial || FInputs != inputs) {
    // Resetting first means a throwing seatResults leaves no stale results and keeps the old keys,
    // so the next call tries again.
    FResults.reset();
    FResults = seatResults(section, *FHall);
    FSection = section.FSerial;
    FInputs = inputs;
  }
  // The pointer is into the layer's own cache. It stays valid until the next rebuild, SetHall or
  // Forget.
  return &*FResults;
}

TSeatLayer& seatLayer()
{
  // A function-local static: one layer shared by every caller.
  static TSeatLayer layer;
  return layer;
}

void PaintSeatFields(TConstruction& section, TViewBase& view, TSeatLayer& layer)
{
  if (!layer.Shows() || !section.CanCalculate()) return section.PaintFields(view);
  const TSeatResults* results = nullptr;
  // Only the Late view needs the reflection search; the other views colour from seatIndicators
  // alone.
  if (layer.View == TSeatView::Late) {
    try {
      results = layer.Results(section);
    } catch (const EError&) {
      // A section beyond the search's bounds shows its first reflections.
      return section.PaintFields(view);
    }
  }
  // Shows() was true, so the hall is present.
  const THallAcoustics& hall = *layer.Hall();
  TCanvas& c = view.Canvas();
  const auto& items = section.FElements.Items();
  for (std::size_t k = 0; k < items.size(); ++k) {
    // k counts every element, not just seat lines, because LateAt is addressed by the element's
    // index.
    auto* line = dynamic_cast<TSpectatorLine*>(items[k]);
    if (!line || !line->FCalculated) continue;
    c.Pen.Width = FieldPenWidth;
    // Each segment takes the colour of its starting point. The last point only ends a segment.
    for (std::size_t i = 0; i + 1 < line->FPoints.size(); ++i) {
      const TSpectatorPoint& p = line->FPoints[i];
      TColor colour = clFuchsia;
      if (p.DirectVisible) {
        const auto* late = results ? results->LateAt(std::int32_t(k), int(i)) : nullptr;
        // Without results, the late reflection passed on is an empty optional.
        colour = SeatColor(layer.View, hall.HallType, seatIndicators(seatDistance(section, p), hall),
                           late ? *late : std::optional<TLateReflection>(), layer.Band);
      }
      c.Pen.Color = colour;
      c.Line(view.PointToPixel(RealToPoint(p.Pos)), view.PointToPixel(RealToPoint(line->FPoints[i + 1].Pos)));
    }
  }
}

std::string SeatReadout(const TConstruction& section, TSeatLayer& layer, std::int32_t element, int index,
                        const std::string& mark)
{
  // Returns an empty string when there is no hall or the element index is out of range.
  if (!layer.Hall() || element < 0 || element >= section.FElements.Count()) return {};
  auto* line = dynamic_cast<const TSpectatorLine*>(section.FElements[element]);
  // The index must start a segment, from 0 to SpectatorPointCount − 2.
  if (!line || !line->FCalculated || index < 0 || index >= SpectatorPointCount - 1) return {};
  const TSeatIndicators s = seatIndicators(seatDistance(section, line->FPoints[std::size_t(index)]), *layer.Hall());
  if (!s.Defined) return {};
  const auto b = std::size_t(layer.Band);
  std::string out = "R " + plain(s.R, 1, mark) + " м; " + bandText(layer.Band) + ": G " + number(s.G[b], 1, mark) +
                    " дБ, C80 " + number(s.C80[b], 1, mark) + " дБ, C50 " + number(s.C50[b], 1, mark) + " дБ, D50 " +
                    plain(s.D50[b], 2, mark) + "; STI " + plain(s.STI, 2, mark) + " (%ALcons " +
                    plain(s.ALcons, 1, mark) + ")";
  const TSeatResults* results = nullptr;
  // The search is tried in every view. Its failure is swallowed and only leaves out the late part.
  try {
    results = layer.Results(section);
  } catch (const EError&) {
  }
  std::string late;
  // There are three outcomes. A found reflection gives its delay and levels. Results without a
  // reflection give the no-late text. No results add nothing.
  if (const auto* l = results ? results->LateAt(element, index) : nullptr; l && l->has_value())
    late = strings::SeatReadoutLate + plain((*l)->Delay, 0, mark) + " мс, " + number((*l)->ToDirect, 1, mark) +
           strings::SeatReadoutToDirect + number((*l)->ToReverberation, 1, mark) + strings::SeatReadoutToReverberation;
  else if (results)
    late = strings::SeatReadoutNoLate;
  if (late.empty()) return out;
  // The late reflections on show lead the line.
  return layer.View == TSeatView::Late ? late + "; " + out : out + "; " + late;
}

} // namespace sonvela
