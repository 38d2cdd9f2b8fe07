// The absorber solver: how much of one material or piece absorber brings a hall to T_опт.
#include "core/solver.h"

#include "core/check_inputs.h"
#include "core/errors.h"
#include "core/materials.h"
#include "core/strings.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace sonvela {

namespace {

constexpr double Infinity = std::numeric_limits<double>::infinity();

// Equivalent absorption area of the project's list per band (what SumEquivalentArea
// stores), computed here so that the project is not touched.
std::array<double, BandCount> equivalentArea(const TPovList& list)
{
  std::array<double, BandCount> a{};
  for (int i = 0; i < list.Count(); ++i)
    for (int b = 0; b < BandCount; ++b) a[b] += list.Items(i)->FCoef[b] * list.Items(i)->FAmount;
  return a;
}

// The per-band change of the absorption area for each unit added.
std::array<double, BandCount> areaPerUnit(const TRoom& room, const TSolverChoice& choice, double& maxAmount)
{
  std::array<double, BandCount> d = choice.Coef;
  if (!choice.IsSurface) {
    if (choice.Covers >= 0) throw EError(str::SolverCoverPieces);
    maxAmount = SolverMaxAmount;
    return d;
  }
  maxAmount = std::min(room.FEnclosingArea, SolverMaxAmount);
  if (choice.Covers >= 0) {
    if (choice.Covers >= room.FSurfaces->Count()) throw EError(str::SolverCoverMissing);
    const TPovPoglot* covered = room.FSurfaces->Items(choice.Covers);
    if (!covered->FIsSurface) throw EError(str::SolverCoverNotSurface);
    for (int b = 0; b < BandCount; ++b) d[b] -= covered->FCoef[b];
    maxAmount = std::clamp(covered->FAmount, 0.0, SolverMaxAmount);
  }
  return d;
}

// Searches one hall for the best amount; every trial is a run of the check itself.
class TSearch {
public:
  TSearch(const TRoom& room, const std::array<double, BandCount>& area, const std::array<double, BandCount>& perUnit)
      : FRoom(room), FArea(area), FPerUnit(perUnit) {}

  std::array<double, BandCount> alphaAt(double x) const
  {
    std::array<double, BandCount> alpha{};
    for (int b = 0; b < BandCount; ++b) alpha[b] = std::max(0.0, (FArea[b] + x * FPerUnit[b]) / FRoom.FEnclosingArea);
    return alpha;
  }

  // Sum of the squared relative departures of T_500 and T_1000 from T_опт; infinite when
  // a band has no time.
  double cost(double x)
  {
    checkWithAlpha(FRoom, alphaAt(x), FScratch);
    const double topt = FScratch.FOptimalReverbTime;
    double sum = 0;
    for (int b : {2, 3}) {
      const auto& t = FScratch.FReverbTime[b];
      if (!t || topt <= 0) return Infinity;
      sum += (*t / topt - 1) * (*t / topt - 1);
    }
    return sum;
  }

  // The amount at which band b alone reaches T_опт (formula 32 solved for the area), or
  // none when the band does not move or T_опт is unknown.
  std::optional<double> bandTarget(int b) const
  {
    const double topt = optimalReverbTime(FRoom.FHallType, FRoom.FVolume);
    if (topt <= 0 || FPerUnit[b] == 0) return std::nullopt;
    const double s = FRoom.FEnclosingArea;
    const double needed = s * -std::expm1(-ReverbConstant * FRoom.FVolume / (s * topt));
    const double x = (needed - FArea[b]) / FPerUnit[b];
    if (!std::isfinite(x)) return std::nullopt;
    return x;
  }

private:
  const TRoom& FRoom;
  std::array<double, BandCount> FArea, FPerUnit;
  TRoom FScratch;
};

} // namespace

void checkWithAlpha(const TRoom& room, const std::array<double, BandCount>& alpha, TRoom& scratch)
{
  scratch.FHallType = room.FHallType;
  scratch.FVolume = room.FVolume;
  scratch.FLength = room.FLength;
  scratch.FFloorArea = room.FFloorArea;
  scratch.FSeats = room.FSeats;
  scratch.FEnclosingArea = room.FEnclosingArea;
  scratch.FAlpha = alpha;
  scratch.Calculate();
}

TSolverResult solveAbsorber(const TRoom& room, const TSolverChoice& choice)
{
  TSolverResult out;
  const auto perUnit = areaPerUnit(room, choice, out.FMaxAmount);
  TSearch search(room, equivalentArea(*room.FSurfaces), perUnit);
  const double xmax = choice.IsSurface ? out.FMaxAmount : std::floor(out.FMaxAmount);

  // Trial amounts: even steps and a geometric series (small amounts matter in a small hall),
  // and the amounts at which each of the two bands alone is exact.
  std::vector<double> xs{0, xmax};
  constexpr int Steps = 1000;
  for (int i = 1; i < Steps; ++i) {
    xs.push_back(xmax * i / Steps);
    xs.push_back(xmax * std::pow(1e-6, static_cast<double>(i) / Steps));
  }
  for (int b : {2, 3})
    if (auto x = search.bandTarget(b)) xs.push_back(std::clamp(*x, 0.0, xmax));
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());

  std::size_t best = 0;
  double bestCost = Infinity;
  for (std::size_t i = 0; i < xs.size(); ++i)
    if (const double c = search.cost(xs[i]); c < bestCost) bestCost = c, best = i;

  // Golden-section refinement between the neighbours of the best trial.
  double x = xs[best];
  if (std::isfinite(bestCost)) {
    double lo = xs[best == 0 ? 0 : best - 1], hi = xs[std::min(best + 1, xs.size() - 1)];
    const double g = (std::sqrt(5.0) - 1) / 2;
    double a = hi - g * (hi - lo), b = lo + g * (hi - lo);
    double ca = search.cost(a), cb = search.cost(b);
    for (int i = 0; i < 100 && hi - lo > 1e-9 * std::max(1.0, hi); ++i) {
      if (ca < cb) hi = b, b = a, cb = ca, a = hi - g * (hi - lo), ca = search.cost(a);
      else lo = a, a = b, ca = cb, b = lo + g * (hi - lo), cb = search.cost(b);
    }
    if (const double c = search.cost((lo + hi) / 2); c < bestCost) bestCost = c, x = (lo + hi) / 2;
  }
  if (!choice.IsSurface) {
    // Whole pieces: the better of the two neighbours.
    const double down = std::floor(x), up = std::min(std::ceil(x), xmax);
    x = search.cost(up) < search.cost(down) ? up : down;
  }

  // The promise is what the check will say once the entry is added: the same sums, the
  // averages rounded as the check window shows and reads them.
  TRoom scratch;
  checkWithAlpha(room, averagesAfter(room, choice, x), scratch);
  out.FAmount = x;
  out.FOptimalReverbTime = scratch.FOptimalReverbTime;
  out.FReverbTime = scratch.FReverbTime;
  out.FReverbOk = scratch.FReverbOk;
  out.FReached = scratch.FReverbOk[2] && scratch.FReverbOk[3];
  if (scratch.FReverbTime[2] && scratch.FReverbTime[3] && scratch.FOptimalReverbTime > 0) {
    const double topt = scratch.FOptimalReverbTime;
    out.FDeviation = std::max(std::abs(*scratch.FReverbTime[2] / topt - 1), std::abs(*scratch.FReverbTime[3] / topt - 1));
  }
  return out;
}

std::array<double, BandCount> averagesAfter(const TRoom& room, const TSolverChoice& choice, double amount)
{
  // Term by term in list order, the new entry last, as SumEquivalentArea adds them up.
  std::array<double, BandCount> area{};
  for (int i = 0; i < room.FSurfaces->Count(); ++i) {
    const TPovPoglot* e = room.FSurfaces->Items(i);
    const double entryAmount = i == choice.Covers ? std::max(0.0, e->FAmount - amount) : e->FAmount;
    for (int b = 0; b < BandCount; ++b) area[b] += e->FCoef[b] * entryAmount;
  }
  std::array<double, BandCount> alpha{};
  for (int b = 0; b < BandCount; ++b) {
    area[b] += choice.Coef[b] * amount;
    alpha[b] = area[b] / room.FEnclosingArea;
  }
  return shownAverages(alpha);
}

std::string freeEntryName(const TPovList& list, const std::string& base)
{
  std::string name = base;
  for (int n = 2; list.IndexOfName(name) >= 0; ++n) name = base + " " + std::to_string(n);
  return name;
}

void applySolution(TRoom& room, TMaterial& material, const TSolverChoice& choice, double amount,
                   const std::string& name)
{
  double maxAmount = 0;
  areaPerUnit(room, choice, maxAmount);  // refuses a bad covered entry before anything changes
  auto entry = std::make_unique<TPovPoglot>();
  entry->FName = name;
  entry->FIsSurface = choice.IsSurface;
  entry->FAmount = amount;
  entry->FCoef = material.FCoef;
  entry->FMaterialId = material.FId;
  entry->FMaterialName = material.FName;
  entry->FMaterialFullName = material.FFullName;
  entry->LinkMaterial(&material);
  if (choice.Covers >= 0) {
    TPovPoglot* covered = room.FSurfaces->Items(choice.Covers);
    covered->FAmount = std::max(0.0, covered->FAmount - amount);
  }
  room.FSurfaces->Add(std::move(entry));
  room.CalcAverageAlpha();
  room.FSaved = false;
}

} // namespace sonvela
