// What the seat lines show in the calculation mode and on the geometry sheet: the first
// reflection (the default) or one of the seat indicators, with its colour scale and legend,
// and the late reflections kept for the section whose results are shown.
#pragma once
#include "graphic/seat_indicators.h"
#include "graphic/types.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sonvela {

class TConstruction;
class TViewBase;
class TRoom;

enum class TSeatView : std::uint8_t { FirstReflection, G, C80, C50, D50, STI, Late };
inline constexpr int SeatViewCount = 7;

// The name of a view in the choice ("Первые отражения", "G", ...).
const char* SeatViewName(TSeatView view);
// The view reads a band (G, C80, C50, D50).
bool SeatViewHasBand(TSeatView view);

// The colour of a computed point under a view; points the direct sound does not reach keep
// the fuchsia of the first reflections.
TColor SeatColor(TSeatView view, std::uint8_t hallType, const TSeatIndicators& seat,
                 const std::optional<TLateReflection>& late, int band);

struct TLegendEntry {
  TColor Color;
  std::string Text;
};
// The legend of a view for a hall type: its ranges, the band named where the view has one.
std::vector<TLegendEntry> SeatLegend(TSeatView view, std::uint8_t hallType, int band);
// The legend's title line: "C80, 1000 Гц (музыкальный зал)".
std::string SeatLegendTitle(TSeatView view, std::uint8_t hallType, int band);

// The choice and the results it shows: one for the editor and the sheet it prints.
class TSeatLayer {
public:
  TSeatView View = TSeatView::FirstReflection;
  int Band = seat::EchoBand;

  // The hall the indicators are computed for, from the project's check; the refusal when
  // the check cannot give it.
  void SetHall(TRoom& room);
  const std::optional<THallAcoustics>& Hall() const { return FHall; }
  const std::string& Refusal() const { return FRefusal; }

  // An indicator is chosen and can be shown.
  bool Shows() const { return View != TSeatView::FirstReflection && FHall.has_value(); }
  // The late reflections of the section's calculated lines, made again when the section's
  // drawing or hall changed since the last call; none when the hall is missing or the
  // section cannot be calculated.
  const TSeatResults* Results(const TConstruction& section);
  void Forget() { FResults.reset(); }

private:
  std::optional<THallAcoustics> FHall;
  std::string FRefusal;
  std::optional<TSeatResults> FResults;
  std::uint64_t FSection = 0, FInputs = 0;
};

TSeatLayer& seatLayer();

// Paints the calculated seat lines of the section in the layer's colours (the first
// reflections' colours while the layer shows none).
void PaintSeatFields(TConstruction& section, TViewBase& view, TSeatLayer& layer);

// The read-out of one point for the pointer: every indicator of the point at the layer's
// band, its %ALcons and STI and its late reflection. `mark` is the decimal separator.
std::string SeatReadout(const TConstruction& section, TSeatLayer& layer, std::int32_t element, int index,
                        const std::string& mark);

} // namespace sonvela
