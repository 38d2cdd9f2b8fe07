// Length units of a section: their table and the conversions of model lengths.
#include "graphic/units.h"

#include "graphic/strings.h"

namespace sonvela {

namespace {

constexpr TLengthUnit Units[UnitCount] = {
    {strings::UnitNames[luMillimetre], 1'000},
    {strings::UnitNames[luCentimetre], 10'000},
    {strings::UnitNames[luMetre], 1'000'000},
    {strings::UnitNames[luInch], 25'400},
};

double nanometres(std::uint8_t unit)
{
  return double(lengthUnit(unit).Nanometres);
}

} // namespace

const TLengthUnit& lengthUnit(std::uint8_t unit)
{
  return Units[unit < UnitCount ? unit : std::uint8_t(luInch)];
}

double metresPerModelUnit(std::uint8_t unit)
{
  return nanometres(unit) / 1e9;
}

double modelUnitsPerMetre(std::uint8_t unit)
{
  return 1e9 / nanometres(unit);
}

double modelToMetres(double v, std::uint8_t unit)
{
  return v / modelUnitsPerMetre(unit);
}

double metresToModel(double metres, std::uint8_t unit)
{
  return metres * modelUnitsPerMetre(unit);
}

double modelToMillimetres(double v, std::uint8_t unit)
{
  // Exact numerator, one rounding: v / 1000 for "мм", v / 100 for "см", v for "м".
  return v * nanometres(unit) / 1e6;
}

double modelUnitsPerMillimetre(std::uint8_t unit)
{
  return 1e6 / nanometres(unit);
}

double unitMillimetres(std::uint8_t unit)
{
  return nanometres(unit) / 1000;
}

double modelToInches(double v, std::uint8_t unit)
{
  // The forms the view has always sized its picture with, kept to the last digit.
  switch (unit < UnitCount ? unit : std::uint8_t(luInch)) {
  case luMillimetre: return v / 1000 / 2.54 / 10;
  case luCentimetre: return v / 1000 / 2.54;
  case luMetre: return v / 1000 / 2.54 * 100;
  default: return v / 1000;
  }
}

double convertLength(double v, std::uint8_t from, std::uint8_t to)
{
  return v * nanometres(from) / nanometres(to);
}

} // namespace sonvela
