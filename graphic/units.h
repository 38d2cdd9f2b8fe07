// Length units of a section: the one table that knows how long a model unit is.
#pragma once
#include <cstdint>

namespace sonvela {

// A section's length unit (FUnit); 1000 model units are one unit.
enum : std::uint8_t { luMillimetre = 0, luCentimetre = 1, luMetre = 2, luInch = 3 };
constexpr std::uint8_t UnitCount = 4;
// Model units in one unit, whichever it is: what typed lengths in the section's unit are
// multiplied by.
constexpr double ModelUnitsPerUnit = 1000;

struct TLengthUnit {
  // The name shown ("мм", "см", "м", "inch").
  const char* Name;
  // One model unit, in nanometres: a whole number for every unit, so conversions between
  // units and into millimetres are exact multiplications and one rounded division.
  std::int64_t Nanometres;
};

// The row of `unit`; a value outside the table reads as the inch, the last row.
const TLengthUnit& lengthUnit(std::uint8_t unit);

// Metres in one model unit, and model units in one metre ("м": 0.001 and 1000).
double metresPerModelUnit(std::uint8_t unit);
double modelUnitsPerMetre(std::uint8_t unit);
// A model length in metres and back, not rounded ("м": v / 1000 and m * 1000).
double modelToMetres(double v, std::uint8_t unit);
double metresToModel(double metres, std::uint8_t unit);
// A model length in millimetres ("м": v itself), and model units in one millimetre.
double modelToMillimetres(double v, std::uint8_t unit);
double modelUnitsPerMillimetre(std::uint8_t unit);
// Millimetres in one unit (1000 model units): 1, 10, 1000, 25.4.
double unitMillimetres(std::uint8_t unit);
// A model length in inches, which sizes the view's picture.
double modelToInches(double v, std::uint8_t unit);
// A model length of unit `from` in model units of unit `to`, not rounded: an exact product
// and one rounded division, so "м" -> "см" multiplies by 100 exactly.
double convertLength(double v, std::uint8_t from, std::uint8_t to);

// The first-reflection calculation, the tilt finder and their tolerances work on one grid,
// whatever the section's unit: a millimetre, the model unit of "м". So a hall gives the same
// delays and classes in every unit, and "м" is computed on its own coordinates.
constexpr std::uint8_t CalculationUnit = luMetre;

} // namespace sonvela
