// A hall with two sections for the geometry sheet tests and the command line's fixture: a
// long section (wider than tall) and a cross section with a balcony (taller than wide).
#pragma once
#include "core/room.h"
#include "graphic/construction.h"
#include "graphic/section_generator.h"

#include <memory>
#include <string>

namespace sonvela::testing {

// Markers on computed points 20, 100 and 180 of a spectator line.
inline void addMarkers(TConstruction& s, TSpectatorLine* line)
{
  for (std::int32_t index : {20, 100, 180}) {
    auto* m = new TMarker;
    m->FLine = line;
    m->FIndex = index;
    s.FMarkers.Add(m);
  }
}

// 30 m from the stage's curtain to the back wall under a high sloping ceiling, the stalls
// rising to the back behind the orchestra pit's rail, which hides the source from the front
// rows; region 32 x 16 m at 1:200.
inline void buildLongSection(TConstruction& s)
{
  TSectionBuilder b(s);
  TWallPolyLine* walls = b.Wall({{0, 14000}, {30000, 8000}, {30000, 4000}});
  b.Floor({{30000, 4000}, {8000, 0}, {6000, 0}, {6000, 1000}, {0, 1000}, {0, 14000}});
  b.Wall({{8000, 0}, {8000, 1700}});
  TSpectatorLine* stalls = b.Spectators({8500, 1300}, {29000, 5000});
  b.Source({3000, 2500}, 5000);
  auto* length = new TLinearSize;
  length->FNode = walls->FNodes[0];
  length->FNode2 = walls->FNodes[2];
  length->FOffset = {0, 1000};
  s.FSizes.Add(length);
  addMarkers(s, stalls);
  s.FParametrs.SetRegionSize(32000, 16000);
  s.FParametrs.SetScale(200);
}

// 12 m wide, 18 m high, the wall behind the source draped, a balcony over the stalls and a
// reflector panel shorter than 2 m over the front stalls, which makes the results
// approximate; region 14 x 21 m at 1:100.
inline void buildCrossSection(TConstruction& s)
{
  TSectionBuilder b(s);
  b.Wall({{0, 18000}, {12000, 18000}, {12000, 0}});
  b.Wall({{12000, 6000}, {8000, 6000}, {8000, 6500}});
  b.Wall({{3500, 6500}, {5000, 6200}});
  b.Floor({{12000, 0}, {0, 0}, {0, 18000}});
  TSpectatorLine* stalls = b.Spectators({3000, 1200}, {11500, 2000});
  TSpectatorLine* balcony = b.Spectators({8500, 7700}, {11500, 9000});
  b.Source({1500, 2000}, 1000);
  addMarkers(s, stalls);
  addMarkers(s, balcony);
  s.FParametrs.SetRegionSize(14000, 21000);
  s.FParametrs.SetScale(100);
}

// The hall with both sections (the long one first), not yet calculated.
inline std::unique_ptr<TRoom> makeSectionHall(const std::string& name = "Драматический театр")
{
  useGraphicSections();
  auto room = std::make_unique<TRoom>();
  room->FName = name;
  auto& sections = dynamic_cast<TConstructionList&>(*room->FSections);
  buildLongSection(*sections.AddSection("Продольный разрез"));
  buildCrossSection(*sections.AddSection("Поперечный разрез"));
  return room;
}

} // namespace sonvela::testing
