// The hall project record, its norms and the space-planning and reverberation check.
#include "core/room.h"

#include "core/norm_curves.h"
#include "core/strings.h"

#include <algorithm>
#include <cmath>

namespace sonvela {

namespace {

// Specific air volume per seat and maximum length by hall type (clause 13.2), and the
// timbre limits: K_Н per type, K_В [-1, 0] dB for every type.
constexpr THallNorm HallNorms[HallTypeCount] = {
  {4, 5, 24, 25, -0.5, 0.0, -1.0, 0.0},
  {5, 7, 28, 29, 0.0, 1.5, -1.0, 0.0},
  {6, 8, 30, 32, 0.0, 1.5, -1.0, 0.0},
  {6, 8, 20, 22, 0.0, 1.5, -1.0, 0.0},
  {8, 10, 42, 46, 0.0, 1.5, -1.0, 0.0},
  {10, 12, 42, 46, 0.0, 1.5, -1.0, 0.0},
  {4, 6, 30, 34, -0.5, 1.0, -1.0, 0.0},
  {4, 6, 48, 50, -0.5, 1.0, -1.0, 0.0},
};

// The compiled-in curves as straight lines through the first and last point of each (exact
// for the provisional table, whose curves are straight in lg V).
TOptimalReverbTable lineFormOf(const TNormCurves& curves)
{
  // VolumeMin starts huge and VolumeMax at zero, so the first curve's end points replace them and
  // the range ends up spanning all curves.
  TOptimalReverbTable t{};
  t.VolumeMin = 1e300;
  t.VolumeMax = 0;
  const std::size_t n = std::min(curves.Curves.size(), t.Curves.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto& pts = curves.Curves[i].Points;
    const double x0 = std::log10(pts.front().Volume), x1 = std::log10(pts.back().Volume);
    // Slope per decade of volume. A curve whose ends share a volume gets slope 0 and stays at its
    // first time.
    const double a = x1 > x0 ? (pts.back().Time - pts.front().Time) / (x1 - x0) : 0;
    t.Curves[i] = {a, pts.front().Time - a * x0};
    t.VolumeMin = std::min(t.VolumeMin, pts.front().Volume);
    t.VolumeMax = std::max(t.VolumeMax, pts.back().Volume);
  }
  // Maps each hall type to the index of the curve whose number it names; a type that matches none
  // keeps index 0 from the zero-initialized table.
  for (int h = 0; h < HallTypeCount; ++h)
    for (std::size_t i = 0; i < n; ++i)
      if (curves.Curves[i].Number == curves.CurveOfHallType[static_cast<std::size_t>(h)]) t.CurveOfHallType[h] = static_cast<int>(i);
  return t;
}

static_assert(std::tuple_size_v<decltype(TNormCurves::CurveOfHallType)> == HallTypeCount);

// A replacement of the compiled-in curves, when one is set.
std::optional<TOptimalReverbTable> gReverbTable;

bool validType(int t) { return t >= 0 && t < HallTypeCount; }

// A reverberation time only when it is a finite positive number.
std::optional<double> positiveFinite(double v)
{
  // Rejects zero, negative, infinite and NaN times, such as the infinity that a zero total
  // absorption produces.
  if (std::isfinite(v) && v > 0) return v;
  return std::nullopt;
}

// 10·lg(num/den) of two pairs of band times, when all four exist and the result is finite.
std::optional<double> timbreRatio(const std::optional<double>& a, const std::optional<double>& b,
                                  const std::optional<double>& c, const std::optional<double>& d)
{
  if (!a || !b || !c || !d) return std::nullopt;
  const double r = 10 * std::log10((*a + *b) / (*c + *d));
  if (!std::isfinite(r)) return std::nullopt;
  return r;
}

std::string timbreVerdict(const std::optional<double>& ratio, double lo, double hi, const char* low,
                          const char* inNorm, const char* high)
{
  if (!ratio) return str::RatioUndefined;
  // Both limits are inclusive: a ratio equal to lo or hi is in norm.
  if (*ratio < lo) return low;
  if (*ratio > hi) return high;
  return inNorm;
}

} // namespace

const THallNorm* hallNorm(int hallType) { return validType(hallType) ? &HallNorms[hallType] : nullptr; }
const char* hallTypeText(int hallType) { return validType(hallType) ? str::HallTypes[hallType] : ""; }
const char* volumePerSeatNormText(int hallType) { return validType(hallType) ? str::VolumePerSeatNorms[hallType] : ""; }
const char* maxLengthNormText(int hallType) { return validType(hallType) ? str::MaxLengthNorms[hallType] : ""; }

const TOptimalReverbTable& defaultOptimalReverbTable()
{
  static const TOptimalReverbTable table = lineFormOf(normCurves());
  return table;
}
const TOptimalReverbTable& optimalReverbTable() { return gReverbTable ? *gReverbTable : defaultOptimalReverbTable(); }
void setOptimalReverbTable(const TOptimalReverbTable& table)
{
  // Setting a table equal to the default drops the replacement, so optimalReverbTime goes back to
  // the exact curves rather than their straight-line form.
  if (table == defaultOptimalReverbTable()) gReverbTable.reset();
  else gReverbTable = table;
}

double optimalReverbTime(int hallType, double volume)
{
  if (!validType(hallType)) return 0;
  // With no replacement set, the compiled-in curves are used as they are.
  if (!gReverbTable) return optimalReverb(hallType, volume).Time;
  const TOptimalReverbTable& t = *gReverbTable;
  const auto& curve = t.Curves.at(static_cast<std::size_t>(t.CurveOfHallType[hallType]));
  // std::clamp needs VolumeMin not above VolumeMax. A volume outside the range is evaluated at the
  // nearer end.
  const double v = std::clamp(volume, t.VolumeMin, t.VolumeMax);
  return curve.A * std::log10(v) + curve.B;
}

TRoom::TRoom() : FSurfaces(std::make_unique<TPovList>()), FSections(makeSectionList()) {}

TRoom::~TRoom() = default;

void TRoom::ResetInputs()
{
  FName.clear();
  FHallType = 6;
  FVolume = 1000;
  FLength = 20;
  FFloorArea = 100;
  FSeats = 300;
  FEnclosingArea = 4200;
  FAlpha.fill(0.5);
  // FFileName is not touched, so a reset record keeps its file name.
  FSaved = true;
}

void TRoom::Reset()
{
  ResetInputs();
  FSurfaces->Clear();
  FSections->Clear();
}

void TRoom::Calculate()
{
  const int t = FHallType;
  const THallNorm* norm = hallNorm(t);

  // Clause 13.2: specific volume, length and proportions.
  FVolumePerSeat = FVolume / FSeats;
  // An unknown hall type has no norm, so both checks come out false without dereferencing null.
  FVolumePerSeatOk = norm && FVolumePerSeat >= norm->VolumePerSeatMin && FVolumePerSeat <= norm->VolumePerSeatMax;
  FLengthOk = norm && FLength <= norm->LengthMax;
  FWidth = FFloorArea / FLength;
  FHeight = FVolume / FFloorArea;
  FLengthToWidth = FLength / FWidth;
  FWidthToHeight = FWidth / FHeight;
  FLengthToWidthOk = FLengthToWidth > 1 && FLengthToWidth < 2;
  FWidthToHeightOk = FWidthToHeight > 1 && FWidthToHeight < 2;
  FSpacePlanningOk = FVolumePerSeatOk && FLengthOk && FLengthToWidthOk && FWidthToHeightOk;

  // Clause 13.3: critical frequency (formula 31).
  FCritFreq = ReferenceFrequency * std::cbrt(ReferenceVolume / FVolume);
  // With V = 1000 m³: 125·∛(180/1000) ≈ 70.6 Hz, which is below 125.
  FCritFreqBelow125 = FCritFreq < ReferenceFrequency;

  // Reverberation time per band (formulas 32 and 33). log1p keeps small coefficients exact.
  FOptimalReverbTime = optimalReverbTime(t, FVolume);
  const double airAbsorption[BandCount] = {0, 0, 0, 0, AirAbsorption2000, AirAbsorption4000};
  FReverbAllOk = true;
  for (int i = 0; i < BandCount; ++i) {
    const double a = FAlpha[i];
    std::optional<double> time;
    if (a < 1) {  // also refuses NaN
      // Absorption −S·ln(1−α), plus air absorption in the two top bands. α = 0.5 and S = 4200 give
      // about 2911 m², so T = 0.163·1000/2911 ≈ 0.056 s. α = 0 in bands 0..3 gives zero absorption
      // and an infinite time, which positiveFinite turns into no value.
      const double absorption = -FEnclosingArea * std::log1p(-a) + airAbsorption[i] * FVolume;
      time = positiveFinite(ReverbConstant * FVolume / absorption);
    }
    FReverbTime[i] = time;
    // The 125 Hz band allows up to 1.2·T_опт and the other bands 1.1·T_опт; every band needs at
    // least 0.9·T_опт.
    const double upper = (i == 0 ? ReverbUpperTolerance125 : ReverbUpperTolerance) * FOptimalReverbTime;
    // A band without a time fails, and any failing band clears FReverbAllOk for good.
    FReverbOk[i] = time && *time >= ReverbLowerTolerance * FOptimalReverbTime && *time <= upper;
    FReverbAllOk = FReverbAllOk && FReverbOk[i];
  }

  // Timbre ratios.
  FBassRatio = timbreRatio(FReverbTime[0], FReverbTime[1], FReverbTime[2], FReverbTime[3]);
  // Treble compares 2000 and 4000 Hz with 500 and 1000 Hz, as bass does 125 and 250 Hz; any
  // missing band time leaves the ratio empty.
  FTrebleRatio = timbreRatio(FReverbTime[4], FReverbTime[5], FReverbTime[2], FReverbTime[3]);
  if (norm) {
    FBassVerdict = timbreVerdict(FBassRatio, norm->BassRatioMin, norm->BassRatioMax, str::BassLow,
                                 str::BassInNorm, str::BassHigh);
    FTrebleVerdict = timbreVerdict(FTrebleRatio, norm->TrebleRatioMin, norm->TrebleRatioMax, str::TrebleLow,
                                   str::TrebleInNorm, str::TrebleHigh);
  } else {
    // Without a norm there are no limits to judge against: a computed ratio gets an empty verdict,
    // and a missing one gets the undefined text.
    FBassVerdict = FBassRatio ? "" : str::RatioUndefined;
    FTrebleVerdict = FTrebleRatio ? "" : str::RatioUndefined;
  }
}

void TRoom::CalcAverageAlpha()
{
  // The equivalent areas must be summed first, because FEquivArea is read right after; the
  // division relies on the callers' guarantee that S_огр is at least 1.
  FSurfaces->SumEquivalentArea();
  for (int i = 0; i < BandCount; ++i) FAlpha[i] = FSurfaces->FEquivArea[i] / FEnclosingArea;
}

} // namespace sonvela
