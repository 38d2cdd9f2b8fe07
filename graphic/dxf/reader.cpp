// Reading a DXF stream into a drawing: the sections and what each holds.
#include "graphic/dxf/reader.h"

#include "core/errors.h"
#include "graphic/strings.h"

#include <algorithm>
#include <cctype>

namespace sonvela {

using namespace dxf;

namespace {

// The sheets of the layouts: "*Paper_Space", "*Paper_Space0", … in any letter case.
bool isPaperSpaceBlock(std::string_view name)
{
  // Only the prefix is compared, lowercased, so "*PAPER_SPACE12" matches; prefix must itself be
  // lowercase for this to work.
  static constexpr std::string_view prefix = "*paper_space";
  if (name.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(name[i])) != prefix[i]) return false;
  return true;
}

bool isPlacement(TSourceKind k) { return k == TSourceKind::Insert || k == TSourceKind::Dimension; }

// A TEXT or ATTRIB without its string, an MTEXT without its lines: nothing to draw.
bool stringless(const TSourceEntity& e)
{
  if (e.Kind == TSourceKind::Text || e.Kind == TSourceKind::Attrib) return e.String == TSourceEntity::NoString;
  // An MTEXT counts as stringless when it has no text data or no laid-out lines.
  return e.Kind == TSourceKind::MText && (!e.Text || e.Text->Lines.empty());
}

void count(TDxfEntityCounts& c, TSourceKind kind)
{
  // Only these six kinds are counted here; every name, these included, is also counted in
  // FKindCounts by CountKind.
  switch (kind) {
  case TSourceKind::Line: ++c.Line; break;
  case TSourceKind::Circle: ++c.Circle; break;
  case TSourceKind::Arc: ++c.Arc; break;
  case TSourceKind::LwPolyline: ++c.LwPolyline; break;
  case TSourceKind::Polyline: ++c.Polyline; break;
  case TSourceKind::Insert: ++c.Insert; break;
  default: break;
  }
}

const std::string OtherKinds = "...";

} // namespace

TDxfReader::TDxfReader(std::istream& stream, TDxf& out, const TDxfProgress& progress, std::uint64_t totalBytes)
  : TParseContext(FTags), FTags(stream), FOut(out), FProgress(progress), FTotalBytes(totalBytes),
    FFlat(out, FBlocks, [this] { Tick(); })
{
}

void TDxfReader::Read()
{
  // Comments may precede the first section.
  bool any = Next();
  while (any && FTags.Tag.Code == 999) any = Next();
  // The file must open with 0 SECTION.
  if (!any || FTags.Tag.Code != 0 || FTags.Tag.String != "SECTION")
    throw EReadError(strings::DxfInvalidFile, FTags.Tag.CodeOffset);
  bool more = true;
  while (more && Handle()) more = Next();
  // A file cut short still gives what it holds, and says so.
  if (!more) {
    // Flushes the item still being read and any open owner, which Handle would otherwise have
    // flushed at EOF.
    FinishItem();
    FinishOwner();
    FOut.FTruncated = true;
  }
  FFlat.AngleArcs();
}

bool TDxfReader::Next()
{
  if (!FTags.Next()) return false;
  // The mask fires Tick once every 16384 groups, when the low 14 bits of the count are zero.
  if ((FTags.Groups() & 0x3FFF) == 0) Tick();
  return true;
}

// False when reading ends here.
bool TDxfReader::Handle()
{
  const TTag& tag = FTags.Tag;
  // Code 9 names a header variable; it is kept in FName so that HandleHeader knows which variable
  // the following groups belong to.
  if (tag.Code == 0 || tag.Code == 9) {
    FinishItem();
    FName = tag.String;
    // What follows a polyline or a placement up to SEQEND belongs to it.
    if (FOwnerOpen) {
      // Only a VERTEX after a polyline, or an ATTRIB after an INSERT, continues the owner. SEQEND,
      // any other name, or code 9 closes it.
      const bool follows = tag.Code == 0 && FName == (FOwner.Kind == TSourceKind::Polyline ? "VERTEX" : "ATTRIB");
      if (!follows) FinishOwner();
    }
    if (tag.Code == 0) {
      if (FName == "EOF") return false;
      // ENDSEC also closes any block still open.
      if (FName == "ENDSEC") FSection.clear(), FBlockOpen = false;
      if (FName == "ENDTAB") FTable.clear();
    }
    FItemOffset = tag.CodeOffset;
    StartItem();
    return true;
  }
  switch (FItem) {
  case TItem::Source: HandleSource(); break;
  case TItem::Vertex: HandleVertex(); break;
  case TItem::Block: HandleBlock(); break;
  default:
    if (FSection == "HEADER") HandleHeader();
    else if (tag.Code == 2 && FName == "SECTION") FSection = tag.String;
    else HandleTables();
    break;
  }
  return true;
}

void TDxfReader::StartItem()
{
  const bool entities = FSection == "ENTITIES";
  const bool code0 = FTags.Tag.Code == 0;
  const TEntityParser* parser = code0 ? findParser(FName) : nullptr;
  FKind = NoKind;
  // Every entity name in ENTITIES is counted except VERTEX, SEQEND and ENDSEC; names without a
  // parser are counted as skipped at once.
  if (entities && code0 && FName != "VERTEX" && FName != "SEQEND" && FName != "ENDSEC") {
    CountKind(FName);
    if (!parser) Skip(FKind);
  }
  // Inside BLOCKS, entities are parsed only after the BLOCK's own groups are done, since
  // FinishItem opens the block on the next code 0.
  if (parser && (entities || (FSection == "BLOCKS" && FBlockOpen))) {
    if (entities) count(FOut.FEntityCounts, parser->Kind);
    FItem = TItem::Source;
    FParser = parser;
    FSource = {};
    FSource.Kind = parser->Kind;
    // Entities in ENTITIES start on layer index 0; entities in a block default to the layer of the
    // INSERT that places them.
    FSource.Layer = entities ? 0 : TSourceEntity::InheritLayer;
    parser->Begin(FSource);
    Scratch = {};
    FSourceInBlock = !entities;
  } else if (FOwnerOpen && FName == "VERTEX") {
    FItem = TItem::Vertex;
    FVertex = {};
    FVertexFlags = 0;
  } else if (FSection == "BLOCKS" && FName == "BLOCK") {
    FItem = TItem::Block;
    FBlock = {};
  } else if (FSection == "BLOCKS" && FName == "ENDBLK") {
    FBlockOpen = false;
  } else if (FSection == "TABLES" && FName == "LTYPE") {
    FItem = TItem::LineType;
    FLineType = {};
  } else if (FSection == "TABLES" && FName == "LAYER") {
    FItem = TItem::Layer;
    FLayer = {};
  }
}

void TDxfReader::FinishItem()
{
  switch (FItem) {
  case TItem::None: break;
  case TItem::Source: FinishSource(); break;
  case TItem::LineType:
    Append(FOut.FLineTypes, FLineTypeIndex, FLineType);
    break;
  case TItem::Layer:
    Append(FOut.FLayers, FLayerIndex, FLayer);
    break;
  case TItem::Vertex:
    // Control points of a spline frame are not on the curve.
    if (FOwnerOpen && FOwner.Kind == TSourceKind::Polyline && !(FVertexFlags & 16)) {
      if (FOwner.Vertices.size() >= TDxf::MaxVertices) throw EReadError(strings::DxfTooManyObjects, FItemOffset);
      FOwner.Vertices.push_back(FVertex);
    }
    break;
  case TItem::Block:
    Store(1);
    FBlock.PaperSpace = isPaperSpaceBlock(FBlock.Name);
    // emplace keeps the first index for a duplicated name, while the list keeps both blocks.
    FBlocks.Index.emplace(FBlock.Name, FBlocks.List.size());
    FBlocks.List.push_back(std::move(FBlock));
    FBlockOpen = true;
    break;
  }
  FItem = TItem::None;
}

void TDxfReader::FinishSource()
{
  // Finish runs before the entity is moved away, so a text is laid out wherever it ends up.
  FParser->Finish(*this, FSource);
  TSourceEntity& e = FSource;
  const bool collects = e.Kind == TSourceKind::Polyline ||
                        (e.Kind == TSourceKind::Insert && e.Placement->AttributesFollow);
  if (collects) {
    FOwner = std::move(e);
    FOwnerOpen = true;
    FOwnerInBlock = FSourceInBlock;
    FOwnerOffset = FItemOffset;
    FOwnerKind = FKind;
    return;
  }
  if (e.Kind == TSourceKind::Attrib && FOwnerOpen && FOwner.Kind == TSourceKind::Insert) {
    // An attribute without its value, or hidden, shows nothing.
    if (stringless(e) || e.Invisible || (e.Flags & 1)) {
      // Skipped counts apply only to the ENTITIES section.
      if (!FSourceInBlock) Skip(FKind);
      return;
    }
    // Only an attribute inside a block definition adds to the stored count.
    Store(FSourceInBlock ? 1 : 0);
    FOwner.Placement->Attributes.push_back(std::move(e));
    return;
  }
  Place(e, FSourceInBlock, FItemOffset, FKind);
}

void TDxfReader::FinishOwner()
{
  if (!FOwnerOpen) return;
  FOwnerOpen = false;
  Place(FOwner, FOwnerInBlock, FOwnerOffset, FOwnerKind);
}

// A complete entity goes into the block being defined, or is broken up into the drawing.
void TDxfReader::Place(TSourceEntity& e, bool inBlock, std::uint64_t offset, std::size_t kind)
{
  if (inBlock) {
    // An entity in BLOCKS with no block open is dropped.
    if (!FBlockOpen || FBlocks.List.empty()) return;
    Store(1 + e.Vertices.size());
    FBlocks.List.back().Entities.push_back(std::move(e));
    return;
  }
  // Paper space holds the sheet's frame and title block, not the plan.
  if (e.PaperSpace || e.Invisible || FFlat.LayerHidden(e.Layer, isPlacement(e.Kind)) || stringless(e)) {
    Skip(kind);
    return;
  }
  FFlat.Top(e, FOrigin, offset);
}

void TDxfReader::HandleSource()
{
  TSourceEntity& e = FSource;
  // What every kind shares.
  switch (FTags.Tag.Code) {
  case 8:
    // Inside a block, what stands on layer 0 takes the layer of the INSERT placing it.
    e.Layer = FSourceInBlock && decodeName(FTags.Tag.String) == "0" ? TSourceEntity::InheritLayer
                                                                     : Lookup(FLayerIndex, FTags.Tag.String);
    return;
  case 60: e.Invisible = FTags.Tag.Integer != 0; return;
  // For example, 40000 is clamped to 32767.
  case 62: e.Color = static_cast<std::int16_t>(std::clamp(FTags.Tag.Integer, -32768, 32767)); return;
  case 67: e.PaperSpace = FTags.Tag.Integer != 0; return;
  case 210: e.Nx = FTags.Single(); return;
  case 220: e.Ny = FTags.Single(); return;
  case 230: e.Nz = FTags.Single(); return;
  // Groups that every kind shares are handled above; only the rest reach the kind's parser.
  default: FParser->Take(*this, e); return;
  }
}

void TDxfReader::HandleVertex()
{
  switch (FTags.Tag.Code) {
  case 10: FVertex.X = FTags.Single(); break;
  case 20: FVertex.Y = FTags.Single(); break;
  case 42: FVertex.Bulge = FTags.Single(); break;
  // Only bit 16 of these flags is used, by FinishItem.
  case 70: FVertexFlags = FTags.Tag.Integer; break;
  default: break;
  }
}

void TDxfReader::HandleBlock()
{
  switch (FTags.Tag.Code) {
  case 2: FBlock.Name = decodeName(FTags.Tag.String); break;
  case 10: FBlock.BaseX = FTags.Single(); break;
  case 20: FBlock.BaseY = FTags.Single(); break;
  default: break;
  }
}

void TDxfReader::HandleHeader()
{
  const TTag& tag = FTags.Tag;
  switch (tag.Code) {
  case 10: case 20: case 30: {
    // 10, 20 and 30 give axes 0, 1 and 2; only the three variables named below are kept.
    const int axis = tag.Code / 10 - 1;
    TDxfPoint* p = FName == "$EXTMAX" ? &FOut.FHeaderMax
                 : FName == "$EXTMIN" ? &FOut.FHeaderMin
                 : FName == "$UCSORG" ? &FOrigin : nullptr;
    if (p) (axis == 0 ? p->X : axis == 1 ? p->Y : p->Z) = FTags.Single();
    // HeaderHasExtents needs both $EXTMIN and $EXTMAX to have been seen.
    if (p == &FOut.FHeaderMax) FExtMaxSeen = true;
    if (p == &FOut.FHeaderMin) FExtMinSeen = true;
    break;
  }
  case 50:
    if (FName == "$ANGBASE") FOut.FAngBase = FTags.Single();
    break;
  case 70:
    if (FName == "$ANGBASE") FOut.FAngDir = static_cast<std::int16_t>(tag.Integer);
    else if (FName == "$INSUNITS") FOut.FInsUnits = tag.Integer;
    break;
  default: break;
  }
}

void TDxfReader::HandleTables()
{
  const TTag& tag = FTags.Tag;
  // Fields are taken only while both the item and its enclosing table match.
  const bool layer = FItem == TItem::Layer && FTable == "LAYER";
  const bool lineType = FItem == TItem::LineType && FTable == "LTYPE";
  switch (tag.Code) {
  case 2:
    // 0 TABLE is followed by 2 with the table's name.
    if (FName == "TABLE") FTable = tag.String;
    else if (lineType) FLineType.Name = decodeName(tag.String);
    else if (layer) FLayer.Name = decodeName(tag.String);
    break;
  case 6: if (layer) FLayer.LineType = Lookup(FLineTypeIndex, tag.String); break;
  case 62: if (layer) FLayer.Color = static_cast<std::int16_t>(tag.Integer); break;
  // Only bit 1 of the layer flags is read, as frozen.
  case 70: if (layer) FLayer.Frozen = (tag.Integer & 1) != 0; break;
  // A nonzero group 73 gives a pen style of 2, and zero gives 0.
  case 73: if (lineType) FLineType.PenStyle = tag.Integer != 0 ? 2 : 0; break;
  default: break;
  }
}

// Counts an entity of the ENTITIES section by the name it stands under.
void TDxfReader::CountKind(const std::string& name)
{
  // A file cannot make the list endless with invented names.
  static constexpr std::size_t MaxKinds = 255;
  auto it = FKindIndex.find(name);
  if (it == FKindIndex.end()) {
    // Once 255 names are listed, each new one goes to the OtherKinds bucket, so the list never
    // grows past 256 entries.
    const std::string& key = FOut.FKindCounts.size() < MaxKinds ? name : OtherKinds;
    it = FKindIndex.find(key);
    if (it == FKindIndex.end()) {
      it = FKindIndex.emplace(key, FOut.FKindCounts.size()).first;
      FOut.FKindCounts.push_back({key, 0, 0});
    }
  }
  FKind = it->second;
  ++FOut.FKindCounts[FKind].Count;
}

// An entity of the ENTITIES section is left out.
void TDxfReader::Skip(std::size_t kind)
{
  // NoKind, or any index beyond the list, is ignored, so entities in blocks are never counted as
  // skipped.
  if (kind < FOut.FKindCounts.size()) ++FOut.FKindCounts[kind].Skipped;
}

// Tells the caller how far the reading is; it may stop it.
void TDxfReader::Tick()
{
  if (!FProgress) return;
  double done = FTotalBytes > 0 ? double(FTags.LineStart()) / double(FTotalBytes) : 0.0;
  // The larger of the byte fraction and the work fraction is reported. For example, 50 of 200 MB
  // read with FWork at half of MaxWork reports 0.5.
  done = std::clamp(std::max(done, double(FOut.FWork) / double(TDxf::MaxWork)), 0.0, 1.0);
  // A false answer from the callback stops reading by throwing.
  if (!FProgress(done)) throw EDxfCancelled();
}

std::uint32_t TDxfReader::Intern(const std::string& text)
{
  const auto it = FStringIndex.find(text);
  // A repeated text returns its existing index without adding to the byte total.
  if (it != FStringIndex.end()) return it->second;
  FTextBytes += text.size();
  // The bound covers the total bytes of distinct texts.
  if (FTextBytes > TDxf::MaxTextBytes) throw EReadError(strings::DxfTooManyObjects, FTags.Tag.CodeOffset);
  const auto index = static_cast<std::uint32_t>(FOut.FStrings.size());
  FOut.FStrings.push_back(text);
  FStringIndex.emplace(text, index);
  return index;
}

// Counts what the block definitions keep.
void TDxfReader::Store(std::size_t n)
{
  // The count accumulates over the whole file and throws once it passes MaxBlockItems.
  FStored += n;
  if (FStored > TDxf::MaxBlockItems) throw EReadError(strings::DxfTooManyObjects, FTags.Tag.CodeOffset);
}

template <class T>
void TDxfReader::Append(std::vector<T>& list, std::unordered_map<std::string, std::int16_t>& index, const T& item)
{
  if (list.size() >= TDxf::MaxTableItems) throw EReadError(strings::DxfTooManyObjects, FTags.Tag.CodeOffset);
  // As with blocks, a duplicated name keeps its first index while the list keeps both entries.
  index.emplace(item.Name, static_cast<std::int16_t>(list.size()));
  list.push_back(item);
}

std::int16_t TDxfReader::Lookup(const std::unordered_map<std::string, std::int16_t>& index, const std::string& raw)
{
  const auto it = index.find(decodeName(raw));
  // Names are decoded before the lookup, and a missing name gives index 0.
  return it == index.end() ? 0 : it->second;
}

} // namespace sonvela
