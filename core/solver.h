// The absorber solver: how much of one material or piece absorber brings a hall to T_опт.
#pragma once
#include "core/room.h"

#include <array>
#include <optional>
#include <string>

namespace sonvela {

class TMaterial;

// What is added: a surface material (optionally laid over an existing surface entry) or a
// piece absorber, by its six per-band values.
struct TSolverChoice {
  std::array<double, BandCount> Coef{};  // absorption coefficient, or m² per piece
  bool IsSurface = true;
  int Covers = -1;  // index of the surface entry the material covers, or -1
};

struct TSolverResult {
  double FAmount = 0;     // m², or a whole number of pieces
  double FMaxAmount = 0;  // the largest amount considered
  bool FReached = false;  // T at 500 and 1000 Hz both inside the check's corridor
  // The check of the hall with the amount added, as the check window then gives it: with the
  // averages of the list with the entry added, written with three decimals and read back.
  double FOptimalReverbTime = 0;
  std::array<std::optional<double>, BandCount> FReverbTime{};
  std::array<bool, BandCount> FReverbOk{};
  // The larger relative departure |T/T_опт − 1| of the 500 and 1000 Hz bands; empty when
  // one of them has no time even at the best amount.
  std::optional<double> FDeviation;
};

// Largest area of a surface material that is not laid over an entry: the hall's enclosing
// area, and no more than the materials window accepts. The same bound holds pieces.
inline constexpr double SolverMaxAmount = 300000;

// Finds the amount that brings T at 500 and 1000 Hz closest to T_опт (least sum of squared
// relative departures), starting from the averages of the project's surface list (what the
// absorption window computes). Each m² of a material that covers an entry counts the
// difference of the two coefficients, and the amount is at most the covered area; pieces
// are whole. The room is not changed. EError when Covers names no entry, a piece absorber,
// or is given for a piece absorber.
TSolverResult solveAbsorber(const TRoom& room, const TSolverChoice& choice);

// Appends the entry (a surface of `amount` m² or `amount` pieces of `material`, named `name`)
// and shrinks the covered entry by the same area (never below zero); then recomputes the
// project's averages. Marks the project changed.
void applySolution(TRoom& room, TMaterial& material, const TSolverChoice& choice, double amount,
                   const std::string& name);

// `base` when no entry has that name, else the first free "base 2", "base 3", ….
std::string freeEntryName(const TPovList& list, const std::string& base);

// The project's averages once `amount` is added as applySolution adds it (and the covered
// entry shrunk), summed as CalcAverageAlpha sums them, then as the check window shows and
// reads them back (shownAverages). What solveAbsorber promises and what the check will say.
std::array<double, BandCount> averagesAfter(const TRoom& room, const TSolverChoice& choice, double amount);

// The check of the hall with the averages α given instead of the project's own.
void checkWithAlpha(const TRoom& room, const std::array<double, BandCount>& alpha, TRoom& scratch);

} // namespace sonvela
