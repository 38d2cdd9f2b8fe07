// The second stage: one small parser per entity kind, found by the entity's name in one
// table. A parser takes the groups of its kind one at a time; the groups every kind shares
// (layer, colour, paper space, visibility, extrusion) are taken before it by the reader.
// Adding a kind is one struct in parsers.cpp and one row of its table.
#pragma once
#include "graphic/dxf/source.h"
#include "graphic/dxf/tags.h"

#include <string_view>

namespace sonvela::dxf {

// What a parser may ask of the reading: the current pair, and the reader's bounded stores.
class TParseContext {
public:
  explicit TParseContext(TTagReader& tags) : Tags(tags) {}
  virtual ~TParseContext() = default;

  const TTag& Tag() const { return Tags.Tag; }
  float Single() const { return Tags.Single(); }
  std::int32_t Integer() const { return Tags.Tag.Integer; }
  // A decoded text kept once, by its index.
  virtual std::uint32_t Intern(const std::string& text) = 0;
  virtual const std::string& StringAt(std::uint32_t index) const = 0;
  // Counts n more items that a block definition keeps; throws beyond the bound.
  virtual void Store(std::size_t n) = 0;
  // A point appended to a bounded list.
  void AddVertex(std::vector<TVertex>& list, float x);

  // The scratch of the entity being read, cleared when it starts.
  struct TScratch {
    std::vector<double> Weights;  // a spline's
    int HatchStage = 0;  // 0 before the boundary paths, 1 in them, 2 after
    bool HatchPolyline = false;
    TSourceEntity* HatchPart = nullptr;
  } Scratch;

  TTagReader& Tags;
};

struct TEntityParser {
  std::string_view Name;
  TSourceKind Kind;
  void (*Begin)(TSourceEntity& e);
  void (*Take)(TParseContext& c, TSourceEntity& e);
  // When the entity is complete: what needs all its groups (a text's layout).
  void (*Finish)(TParseContext& c, TSourceEntity& e);
};

// The parser of an entity name; null for a kind that is not drawn.
const TEntityParser* findParser(std::string_view name);

} // namespace sonvela::dxf
