// Copies of a section for the calculations, and their results carried back.
#include "graphic/calculation_grid.h"

#include "core/numeric.h"
#include "graphic/construction.h"
#include "graphic/reflections.h"
#include "graphic/units.h"

#include <algorithm>
#include <cmath>

namespace sonvela {

std::unique_ptr<TConstruction> workingCopy(const TConstruction& section, bool onGrid)
{
  auto& original = const_cast<TConstruction&>(section);
  const bool modified = original.FParametrs.FModified;
  const bool sizesModified = original.FParametrs.FSizesModified;
  TBinaryWriter w;
  original.WriteBody(w);
  original.FParametrs.FModified = modified;
  original.FParametrs.FSizesModified = sizesModified;

  auto copy = std::make_unique<TConstruction>();
  {
    TCurrentConstructionGuard current(copy.get());
    TBinaryReader r(w.Data());
    copy->ReadBody(r, CurrentFormatVersion);
  }
  // The source's radius and type are not part of the record.
  if (const TSound* from = CalculationSource(section))
    if (TSound* to = CalculationSource(*copy)) {
      to->FRange = from->FRange;
      to->FMusic = from->FMusic;
    }
  if (onGrid && copy->FParametrs.FUnit != CalculationUnit) {
    // Only a region of less than a grid unit could fail the conversion; it keeps one unit.
    TConstParametrs& p = copy->FParametrs;
    const auto least = static_cast<std::int32_t>(std::ceil(convertLength(1, CalculationUnit, p.FUnit)));
    p.FRegionWidth = std::max(p.FRegionWidth, least);
    p.FRegionHeight = std::max(p.FRegionHeight, least);
    copy->ChangeUnit(CalculationUnit);
  }
  return copy;
}

void carryLineResults(const TSpectatorLine& from, TSpectatorLine& to, std::uint8_t unit)
{
  if (to.NodeCount() >= 2) {
    to.FStartNode = to.FNodes[0];
    to.FEndNode = to.FNodes[1];
  }
  auto back = [unit](double v) { return convertLength(v, CalculationUnit, unit); };
  for (std::size_t i = 0; i < TSpectatorPoints::size(); ++i) {
    TSpectatorPoint p = from.FPoints[i];
    p.Pos = {static_cast<float>(back(p.Pos.X)), static_cast<float>(back(p.Pos.Y))};
    if (p.Found) p.Reflection = {roundToInt(back(p.Reflection.X)), roundToInt(back(p.Reflection.Y))};
    to.FPoints[i] = p;
  }
  to.FCalculated = from.FCalculated || to.FCalculated;
}

} // namespace sonvela
