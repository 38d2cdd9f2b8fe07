// The example hall's longitudinal section: stage, raked stalls in three seat lines, a balcony
// with one, a ceiling with three reflectors over the front, the source on the stage and
// markers at the rows an engineer would check first. Model units are millimetres; X runs from the stage's back wall
// to the rear wall, Y up from the stalls' front floor.
#include "app/example_section.h"

#include "core/errors.h"
#include "core/room.h"
#include "graphic/construction.h"
#include "graphic/markers.h"

#include <initializer_list>
#include <utility>

namespace sonvela {

namespace {

template <class T>
T* line(TConstruction& s, std::initializer_list<TPoint> points)
{
  auto* e = new T;
  s.FElements.Add(e);
  for (TPoint p : points) e->AddNode(p);
  return e;
}

void marker(TConstruction& s, TSpectatorLine* seats, int index)
{
  auto* m = new TMarker;
  m->FLine = seats;
  m->FIndex = index;
  s.FMarkers.Add(m);
}

} // namespace

void addExampleSection(TRoom& room)
{
  auto* sections = dynamic_cast<TConstructionList*>(room.FSections.get());
  SONVELA_ASSERT(sections != nullptr);
  TConstruction& s = *sections->AddSection("Продольный разрез");

  // The enclosure: stage back wall, ceiling rising to the rear, rear wall.
  line<TWallPolyLine>(s, {{0, 900}, {0, 8000}, {22000, 9500}, {22000, 2700}});
  // Stage floor and its front edge, then the stalls' floor: flat in front, raked behind.
  line<TPoglotWall>(s, {{0, 900}, {5000, 900}});
  line<TWallPolyLine>(s, {{5000, 900}, {5000, 0}});
  line<TPoglotWall>(s, {{5000, 0}, {12000, 0}, {21000, 2700}, {22000, 2700}});
  // Reflectors hung under the ceiling over the stage and the front rows.
  line<TWallPolyLine>(s, {{4000, 6200}, {7000, 6700}});
  line<TWallPolyLine>(s, {{8000, 6900}, {11000, 7300}});
  line<TWallPolyLine>(s, {{12000, 7500}, {13600, 7700}});
  // The balcony over the rear stalls: its parapet and slab, its raked floor.
  line<TWallPolyLine>(s, {{17500, 6300}, {17500, 5200}, {22000, 5200}});
  line<TPoglotWall>(s, {{17500, 5600}, {22000, 6900}});
  // Seat lines at ear height, 1.2 m above the floor.
  TSpectatorLine* stalls = line<TSpectatorLine>(s, {{6000, 1200}, {11800, 1200}});
  TSpectatorLine* front = line<TSpectatorLine>(s, {{12300, 1290}, {16500, 2550}});
  TSpectatorLine* rear = line<TSpectatorLine>(s, {{17000, 2700}, {21000, 3900}});
  TSpectatorLine* balcony = line<TSpectatorLine>(s, {{18000, 6950}, {21500, 7960}});
  // A speaker on the stage.
  auto* source = new TSound;
  s.FElements.Add(source);
  source->CreateNode({2500, 2400});
  s.FElements.FSound = source;

  s.FParametrs.SetRegionSize(25000, 11000);
  s.FParametrs.SetScale(100);
  s.FElements.CalcReflections();
  marker(s, stalls, 150);
  marker(s, front, 20);
  marker(s, front, 180);
  marker(s, rear, 100);
  marker(s, rear, 199);
  marker(s, balcony, 60);
  for (TMarker* m : s.FMarkers.Items()) m->Update(",");
}

} // namespace sonvela
