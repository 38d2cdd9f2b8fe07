// What the check accepts as its inputs.
#include "core/check_inputs.h"

#include "core/numreaders.h"
#include "core/strings.h"

#include <cmath>

namespace sonvela {

// Rounds alpha to what the check window shows: it is written with ShownAverageDecimals decimals
// and a point, then parsed back, so 0.12345 becomes the text 0.123 and the value 0.123.
double shownAverage(double alpha)
{
  // Whatever the user's separator, the same digits: written and read with a point.
  const TNumberRead<double> read =
      parseFloat(formatFixed(alpha, ShownAverageDecimals, '.'), {}, -HUGE_VAL, HUGE_VAL, '.');
  // Text that does not read back leaves the coefficient as given.
  return read.Ok() ? read.Value : alpha;
}

std::array<double, BandCount> shownAverages(const std::array<double, BandCount>& alpha)
{
  std::array<double, BandCount> shown{};
  for (std::size_t b = 0; b < shown.size(); ++b) shown[b] = shownAverage(alpha[b]);
  return shown;
}

std::optional<std::string> refusedCheckInput(const TRoom& room, char decimalSeparator)
{
  using namespace CheckInputBounds;
  // Written as a negated in-range test so that NaN, which fails every comparison, counts as
  // outside and is refused.
  auto outside = [](double v, double min, double max) { return !(v >= min && v <= max); };
  // The checks run in the window's order, and the first refused input ends the check, so only one
  // message is returned even when several inputs are out of range.
  if (outside(room.FLength, LengthMin, LengthMax))
    return floatRangeMessage(str::LabelLength, LengthMin, LengthMax, decimalSeparator);
  if (outside(room.FVolume, VolumeMin, VolumeMax))
    return floatRangeMessage(str::LabelVolume, VolumeMin, VolumeMax, decimalSeparator);
  if (outside(room.FFloorArea, AreaMin, AreaMax))
    return floatRangeMessage(str::LabelFloorArea, AreaMin, AreaMax, decimalSeparator);
  if (outside(room.FEnclosingArea, AreaMin, AreaMax))
    return floatRangeMessage(str::LabelEnclosingArea, AreaMin, AreaMax, decimalSeparator);
  for (int i = 0; i < BandCount; ++i)
    if (outside(room.FAlpha[static_cast<std::size_t>(i)], AlphaMin, AlphaMax))
      return floatRangeMessage(str::LabelAlpha[i], AlphaMin, AlphaMax, decimalSeparator);
  if (room.FSeats < SeatsMin || room.FSeats > SeatsMax)
    return integerRangeMessage(str::LabelSeats, SeatsMin, SeatsMax);
  return std::nullopt;
}

} // namespace sonvela
