// The reading of a DXF stream: sections, header variables, layer and line type tables,
// block definitions and the entities, each kind taken by its parser and handed, complete,
// to a block definition or to the breaking up.
#pragma once
#include "graphic/dxf.h"
#include "graphic/dxf/flatten.h"
#include "graphic/dxf/parsers.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace sonvela {

class TDxfReader : public dxf::TParseContext {
public:
  TDxfReader(std::istream& stream, TDxf& out, const TDxfProgress& progress = {}, std::uint64_t totalBytes = 0);

  void Read();
  TDxfPoint Origin() const { return FOrigin; }
  bool HeaderHasExtents() const { return FExtMinSeen && FExtMaxSeen; }

private:
  enum class TItem { None, Source, Vertex, Block, LineType, Layer };

  std::uint32_t Intern(const std::string& text) override;
  const std::string& StringAt(std::uint32_t index) const override { return FOut.FStrings[index]; }
  void Store(std::size_t n) override;

  bool Next();
  bool Handle();
  void StartItem();
  void FinishItem();
  void FinishSource();
  void FinishOwner();
  void Place(dxf::TSourceEntity& e, bool inBlock, std::uint64_t offset, std::size_t kind);
  void HandleSource();
  void HandleVertex();
  void HandleBlock();
  void HandleHeader();
  void HandleTables();
  void CountKind(const std::string& name);
  void Skip(std::size_t kind);
  void Tick();
  template <class T>
  void Append(std::vector<T>& list, std::unordered_map<std::string, std::int16_t>& index, const T& item);
  static std::int16_t Lookup(const std::unordered_map<std::string, std::int16_t>& index, const std::string& raw);

  static constexpr std::size_t NoKind = std::size_t(-1);

  dxf::TTagReader FTags;
  TDxf& FOut;
  TDxfProgress FProgress;
  std::uint64_t FTotalBytes = 0;
  // Section, table and item names.
  std::string FSection, FTable, FName;
  TDxfPoint FOrigin;
  bool FExtMinSeen = false, FExtMaxSeen = false;
  TItem FItem = TItem::None;
  std::uint64_t FItemOffset = 0;  // where the item under construction starts
  TDxfLineType FLineType;
  TDxfLayer FLayer;
  std::unordered_map<std::string, std::int16_t> FLayerIndex, FLineTypeIndex;
  // The entity being read, and the one collecting what follows it up to SEQEND: a
  // polyline its vertices, a placement its attributes.
  const dxf::TEntityParser* FParser = nullptr;
  dxf::TSourceEntity FSource;
  bool FSourceInBlock = false;
  dxf::TSourceEntity FOwner;
  bool FOwnerOpen = false, FOwnerInBlock = false;
  std::uint64_t FOwnerOffset = 0;
  std::size_t FOwnerKind = NoKind;
  dxf::TVertex FVertex;
  std::int32_t FVertexFlags = 0;
  // Block definitions.
  dxf::TBlock FBlock;
  dxf::TBlocks FBlocks;
  bool FBlockOpen = false;
  std::size_t FStored = 0;
  // Entities of the ENTITIES section by kind.
  std::unordered_map<std::string, std::size_t> FKindIndex;
  std::size_t FKind = NoKind;
  // Texts, each kept once.
  std::unordered_map<std::string, std::uint32_t> FStringIndex;
  std::size_t FTextBytes = 0;
  dxf::TFlattener FFlat;
};

} // namespace sonvela
