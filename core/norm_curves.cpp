// The norm's curves of the optimal reverberation time, kept as data compiled into the program.
#include "core/norm_curves.h"

#include "core/errors.h"
#include "core/strings.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace sonvela {

namespace {

// A copy of resources/norm_curves.tsv, byte for byte; edit the file and paste it here.
constexpr std::string_view NormCurvesTsv = R"tsv(
# Optimal reverberation time T_опт of a hall (500-1000 Hz) against its air volume V.
#
# Source: figure 6 of SNiP 23-03-2003 "Защита от шума" (curves 1-5 and the hall types
# named beside them). The points below are a provisional reading of the figure at the
# decades of V: each curve is a straight line in lg V through them. A finer digitisation
# replaces the rows, not the program.
#
# Between two points of a curve T is linear in lg V. Below the first point and above the
# last one the curve keeps its end value, and the check report says the value is
# extrapolated.
#
# Rows: "curve" NUMBER VOLUME_M3 TIME_S (volumes ascending within a curve), then
# "hall" TYPE CURVE for each of the eight hall types (0..7, the order of the type list).

# curve	V, m³	T, s
curve	1	100	1.00
curve	1	1000	1.50
curve	1	10000	2.00
curve	1	100000	2.50

curve	2	100	0.80
curve	2	1000	1.30
curve	2	10000	1.80
curve	2	100000	2.30

curve	3	100	0.65
curve	3	1000	1.05
curve	3	10000	1.45
curve	3	100000	1.85

curve	4	100	0.62
curve	4	1000	0.98
curve	4	10000	1.34
curve	4	100000	1.70

curve	5	100	0.55
curve	5	1000	0.85
curve	5	10000	1.15
curve	5	100000	1.45

# hall type	curve
hall	0	5	# drama theatre, auditorium, conference hall
hall	1	4	# musical drama theatre (operetta)
hall	2	3	# opera and ballet theatre
hall	3	3	# chamber music concert hall
hall	4	2	# symphonic music concert hall
hall	5	1	# choral and organ concert hall
hall	6	4	# multi-purpose hall
hall	7	4	# modern popular music concert hall
)tsv";

[[noreturn]] void badLine(int line)
{
  throw EError(std::string(str::NormCurvesBadLine) + " " + std::to_string(line));
}

std::vector<std::string_view> fields(std::string_view line)
{
  if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
  std::vector<std::string_view> out;
  std::size_t pos = 0;
  while (pos < line.size()) {
    const std::size_t end = std::min(line.find('\t', pos), line.size());
    std::string_view f = line.substr(pos, end - pos);
    while (!f.empty() && (f.back() == ' ' || f.back() == '\r')) f.remove_suffix(1);
    while (!f.empty() && f.front() == ' ') f.remove_prefix(1);
    if (!f.empty()) out.push_back(f);
    pos = end + 1;
  }
  return out;
}

template <class T>
bool parseNumber(std::string_view s, T& v)
{
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && ptr == s.data() + s.size();
}

} // namespace

std::string_view normCurvesText()
{
  // The literal opens with the line break after its delimiter.
  return NormCurvesTsv.substr(1);
}

TNormCurves parseNormCurves(std::string_view text)
{
  TNormCurves out;
  out.CurveOfHallType.fill(0);
  int lineNo = 0;
  while (!text.empty()) {
    ++lineNo;
    const std::size_t eol = std::min(text.find('\n'), text.size());
    const auto f = fields(text.substr(0, eol));
    text.remove_prefix(std::min(eol + 1, text.size()));
    if (f.empty()) continue;
    if (f[0] == "curve" && f.size() == 4) {
      int number = 0;
      TNormCurve::TPoint p{};
      if (!parseNumber(f[1], number) || number < 1 || !parseNumber(f[2], p.Volume) || !parseNumber(f[3], p.Time) ||
          !std::isfinite(p.Volume) || !std::isfinite(p.Time) || p.Volume <= 0 || p.Time <= 0)
        badLine(lineNo);
      auto it = std::find_if(out.Curves.begin(), out.Curves.end(), [&](const TNormCurve& c) { return c.Number == number; });
      if (it == out.Curves.end()) it = out.Curves.insert(out.Curves.end(), TNormCurve{number, {}});
      if (!it->Points.empty() && p.Volume <= it->Points.back().Volume) badLine(lineNo);
      it->Points.push_back(p);
    } else if (f[0] == "hall" && f.size() == 3) {
      int type = 0, curve = 0;
      if (!parseNumber(f[1], type) || !parseNumber(f[2], curve) || type < 0 || type >= 8 || curve < 1 ||
          out.CurveOfHallType[static_cast<std::size_t>(type)] != 0)
        badLine(lineNo);
      out.CurveOfHallType[static_cast<std::size_t>(type)] = curve;
    } else {
      badLine(lineNo);
    }
  }
  // Every hall type needs a curve that exists: checked once the whole text is read, so the
  // two kinds of rows may come in any order. The line named is the last one.
  for (int curve : out.CurveOfHallType)
    if (std::none_of(out.Curves.begin(), out.Curves.end(), [&](const TNormCurve& c) { return c.Number == curve; }))
      badLine(lineNo);
  return out;
}

const TNormCurves& normCurves()
{
  static const TNormCurves curves = parseNormCurves(normCurvesText());
  return curves;
}

TOptimalReverb optimalReverb(const TNormCurves& curves, int hallType, double volume)
{
  if (hallType < 0 || hallType >= static_cast<int>(curves.CurveOfHallType.size())) return {};
  const int number = curves.CurveOfHallType[static_cast<std::size_t>(hallType)];
  const auto it = std::find_if(curves.Curves.begin(), curves.Curves.end(),
                               [&](const TNormCurve& c) { return c.Number == number; });
  if (it == curves.Curves.end() || it->Points.empty()) return {};
  const auto& pts = it->Points;
  TOptimalReverb out;
  out.Curve = number;
  if (!(volume >= pts.front().Volume)) {  // also NaN
    out.Time = pts.front().Time;
    out.Extrapolated = true;
  } else if (volume > pts.back().Volume) {
    out.Time = pts.back().Time;
    out.Extrapolated = true;
  } else {
    // The first point at or above V; V equal to a point gives that point's time exactly.
    const auto hi = std::lower_bound(pts.begin(), pts.end(), volume,
                                     [](const TNormCurve::TPoint& p, double v) { return p.Volume < v; });
    if (hi->Volume == volume || hi == pts.begin()) {
      out.Time = hi->Time;
    } else {
      const auto lo = hi - 1;
      const double s = std::log10(volume / lo->Volume) / std::log10(hi->Volume / lo->Volume);
      out.Time = lo->Time + s * (hi->Time - lo->Time);
    }
  }
  return out;
}

TOptimalReverb optimalReverb(int hallType, double volume) { return optimalReverb(normCurves(), hallType, volume); }

} // namespace sonvela
