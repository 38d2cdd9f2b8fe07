// Projects of a chosen size built in code, for the project file benchmark and the fuzzer's
// seeds: long outlines (many nodes in few polygons) or many small elements of every kind,
// with dimensions, markers, a source per section and absorber entries.
#pragma once
#include "core/project.h"
#include "core/surfaces.h"
#include "graphic/construction.h"
#include "graphic/dimensions.h"
#include "graphic/markers.h"

#include <cstdint>
#include <memory>
#include <string>

namespace sonvela::bench {

enum class TProjectShape { LongOutlines, SmallElements };

namespace detail {

inline TNode* addPoint(TPointElement* e, TConstruction& s, TPoint p)
{
  s.FElements.Add(e);
  return e->CreateNode(p);
}

inline void addLinearSize(TConstruction& s, TNode* a, TNode* b, std::uint8_t kind)
{
  auto* size = new TLinearSize;
  size->FNode = a;
  size->FNode2 = b;
  size->FKind = kind;
  size->FOffset = {0, -300};
  s.FSizes.Add(size);
}

inline void addCircleSize(TConstruction& s, TCircle* c)
{
  auto* size = new TCircleSize;
  size->FCircle = c;
  size->FNode = c->FCentre;
  size->FOffset = {250, 250};
  s.FSizes.Add(size);
}

inline void addMarker(TConstruction& s, TSpectatorLine* line, int index, const std::string& text)
{
  auto* m = new TMarker;
  m->FLine = line;
  m->FIndex = index;
  m->FPos = line->FNodes[0]->FPoint;
  m->FText = text;
  s.FMarkers.Add(m);
}

template <class T>
T* addOutline(TConstruction& s)
{
  auto* e = new T;
  s.FElements.Add(e);
  return e;
}

// One of each kind of element that a section of either shape carries besides its bulk.
inline void addEveryKind(TConstruction& s, TPoint at)
{
  auto* source = new TSound;
  addPoint(source, s, at);
  s.FElements.FSound = source;
  addPoint(new TSpectatorPlace, s, {at.X + 2000, at.Y});
  auto* line = addOutline<TSpectatorLine>(s);
  line->AddNode({at.X, at.Y - 3000});
  line->AddNode({at.X + 9000, at.Y - 2000});
  addMarker(s, line, 20, "М1");
  addMarker(s, line, 150, "Ряд 12");
  auto* circle = addOutline<TCircle>(s);
  circle->CreateCentre({at.X - 3000, at.Y});
  circle->FRadius = 700;
  addCircleSize(s, circle);
}

inline void longOutlines(TConstructionList& sections, std::size_t bytes)
{
  TConstruction& s = *sections.AddSection("Продольный разрез");
  addEveryKind(s, {-20000, 5000});
  // Each node costs 16 bytes: its position, its place in the outline, its owner.
  const std::size_t perOutline = std::max<std::size_t>(4, bytes / 16 / 4);
  TPolygon* outlines[] = {addOutline<TPolygon>(s), addOutline<TWallPolyLine>(s), addOutline<TPoglotWall>(s),
                          addOutline<TPolygon>(s)};
  for (std::size_t k = 0; k < 4; ++k)
    for (std::size_t i = 0; i < perOutline; ++i)
      outlines[k]->AddNode({static_cast<std::int32_t>(i * 7), static_cast<std::int32_t>(k * 100000 + (i % 2) * 500)});
  for (std::size_t k = 0; k < 4; ++k)
    addLinearSize(s, outlines[k]->FNodes[0], outlines[k]->FNodes[1], static_cast<std::uint8_t>(k % 3));
}

inline void smallElements(TConstructionList& sections, std::size_t bytes)
{
  // A group (a square, a circle, a place, a wall, a floor, a dimension, now and then a
  // circle dimension or a spectator line with a marker) takes about 237 bytes.
  const std::size_t groups = std::max<std::size_t>(1, bytes / 4 / 237);
  for (int n = 0; n < 4; ++n) {
    TConstruction& s = *sections.AddSection("Разрез " + std::to_string(n + 1));
    addEveryKind(s, {-20000, 5000});
    for (std::size_t g = 0; g < groups; ++g) {
      const std::int32_t x = static_cast<std::int32_t>(g % 200) * 3000, y = static_cast<std::int32_t>(g / 200) * 3000;
      auto* square = addOutline<TPolygon>(s);
      for (TPoint p : {TPoint{x, y}, TPoint{x + 1000, y}, TPoint{x + 1000, y + 1000}, TPoint{x, y + 1000}}) square->AddNode(p);
      auto* circle = addOutline<TCircle>(s);
      circle->CreateCentre({x + 1500, y + 1500});
      circle->FRadius = 400;
      addPoint(new TSpectatorPlace, s, {x + 2500, y + 200});
      auto* wall = addOutline<TWallPolyLine>(s);
      for (TPoint p : {TPoint{x, y + 2000}, TPoint{x + 800, y + 2600}, TPoint{x + 1600, y + 2000}}) wall->AddNode(p);
      auto* floor = addOutline<TPoglotWall>(s);
      for (TPoint p : {TPoint{x, y + 2900}, TPoint{x + 1200, y + 2800}, TPoint{x + 2400, y + 2900}}) floor->AddNode(p);
      addLinearSize(s, square->FNodes[0], square->FNodes[1], static_cast<std::uint8_t>(g % 3));
      if (g % 4 == 0) addCircleSize(s, circle);
      if (g % 64 == 0) {
        auto* line = addOutline<TSpectatorLine>(s);
        line->AddNode({x, y - 500});
        line->AddNode({x + 2800, y - 400});
        addMarker(s, line, static_cast<int>(g % 200), "Т" + std::to_string(g % 1000));
      }
    }
  }
}

} // namespace detail

// A project whose file takes about `bytes` bytes (not less than a few kilobytes), with 40
// absorber entries, half of them naming materials a fresh base lacks.
inline std::unique_ptr<TRoom> buildProject(TProjectShape shape, std::size_t bytes)
{
  useGraphicSections();
  auto room = std::make_unique<TRoom>();
  room->FName = "Большой зал";
  auto& sections = static_cast<TConstructionList&>(*room->FSections);
  if (shape == TProjectShape::LongOutlines)
    detail::longOutlines(sections, bytes);
  else
    detail::smallElements(sections, bytes);
  for (int i = 0; i < 40; ++i) {
    auto e = std::make_unique<TPovPoglot>();
    e->FName = "Поверхность " + std::to_string(i);
    e->FMaterialName = "Материал " + std::to_string(i);
    e->FIsSurface = i % 4 != 3;
    e->FAmount = 10 + i;
    e->FMaterialId = i % 2 == 0 ? 0 : 1000 + i;
    e->FCoef.fill(i % 2 == 0 ? 0.0 : 0.01 * i);
    room->FSurfaces->Add(std::move(e));
  }
  return room;
}

} // namespace sonvela::bench
