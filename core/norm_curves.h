// The norm's curves of the optimal reverberation time, kept as data compiled into the program.
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace sonvela {

// One curve of the figure: points (V m³, T s) with ascending volumes; T is linear in lg V
// between them and keeps its end value outside them.
struct TNormCurve {
  int Number = 0;  // the curve's number in the figure, 1 first
  struct TPoint { double Volume, Time; };
  std::vector<TPoint> Points;
};

struct TNormCurves {
  std::vector<TNormCurve> Curves;       // in the order of the file
  std::array<int, 8> CurveOfHallType{};  // curve number of hall type 0..7
};

// T_опт of one hall and where it comes from.
struct TOptimalReverb {
  double Time = 0;            // s; 0 for a hall type outside 0..7
  int Curve = 0;              // the curve's number; 0 for a hall type outside 0..7
  bool Extrapolated = false;  // V lies outside the points of the curve
};

// The text of resources/norm_curves.tsv as compiled in (a test keeps the two identical).
std::string_view normCurvesText();
// Reads the table: blank lines and "#" comments are skipped, a "curve" row adds a point, a
// "hall" row gives a hall type its curve. EError naming the line for anything else, for a
// volume or time that is not a positive finite number, volumes not ascending within a
// curve, or a hall type without a curve or with a curve that has no points.
TNormCurves parseNormCurves(std::string_view text);
// The compiled-in table, read once.
const TNormCurves& normCurves();

TOptimalReverb optimalReverb(const TNormCurves& curves, int hallType, double volume);
// The same on the compiled-in table.
TOptimalReverb optimalReverb(int hallType, double volume);

} // namespace sonvela
