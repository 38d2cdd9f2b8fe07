// Hall sections: their lists, drawing parameters, the section record and the list of sections.
#pragma once
#include "core/binary.h"
#include "core/section_list.h"
#include "graphic/dimensions.h"
#include "graphic/elements.h"
#include "graphic/markers.h"
#include "graphic/trace.h"
#include "graphic/units.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sonvela {

class TConstruction;
class TUnderlay;
class TViewBase;

// Every node of a section, for indexing and streaming. The elements own the nodes; Clear
// destroys those still listed (nodes no element holds any more).
//
// Removing a node leaves a gap instead of shifting the nodes after it, so that destroying an
// element of n nodes costs O(n), not O(n) per node; the gaps are closed at once by the
// next call that needs positions (Items, [], IndexOf). Count never counts gaps.
class TNodeList {
public:
  explicit TNodeList(TConstruction* owner) : FConstruction(owner) {}
  ~TNodeList();
  TNodeList(const TNodeList&) = delete;
  TNodeList& operator=(const TNodeList&) = delete;

  int Count() const { return static_cast<int>(FItems.size() - FGaps); }
  TNode* operator[](int i) const
  {
    CloseGaps();
    return FItems.at(static_cast<std::size_t>(i));
  }
  const std::vector<TNode*>& Items() const
  {
    CloseGaps();
    return FItems;
  }
  int IndexOf(const TNode* node) const;
  void Add(TNode* node);
  void Reserve(std::size_t n) { FItems.reserve(FItems.size() + n); }
  // Takes node out of the list (not destroyed) in constant time; false if it is not listed.
  bool Remove(TNode* node);
  void Clear();
  // The accepted node nearest to p; a later node wins only when strictly nearer.
  TNode* NodeNearest(TPoint p, const TPickFilter<TNode>& filter = {}) const;

private:
  void CloseGaps() const
  {
    if (FGaps > 0) Compact();
  }
  void Compact() const;
  TConstruction* FConstruction;
  // Gaps (null entries) are an inner state: no caller ever sees one.
  mutable std::vector<TNode*> FItems;
  mutable std::size_t FGaps = 0;
};

// The elements of a section in drawing and file order; owns them.
class TElementList {
public:
  explicit TElementList(TConstruction* owner) : FConstruction(owner) {}
  ~TElementList() { Clear(); }
  TElementList(const TElementList&) = delete;
  TElementList& operator=(const TElementList&) = delete;

  // The section's sound source, or none.
  TSound* FSound = nullptr;
  TConstruction* const FConstruction;

  int Count() const { return static_cast<int>(FItems.size()); }
  TElement* operator[](int i) const { return FItems.at(static_cast<std::size_t>(i)); }
  const std::vector<TElement*>& Items() const { return FItems; }
  int IndexOf(const TElement* element) const;
  // Takes ownership; the element now belongs to this list's section.
  void Add(TElement* element);
  void Reserve(std::size_t n) { FItems.reserve(FItems.size() + n); }
  // Takes the element at index out of the list without destroying it.
  TElement* Extract(int index);
  // Removes the element at index and destroys it (with its nodes, their dimensions and, for
  // a spectator line, its markers).
  void Delete(int index);
  // Destroys every element in list order.
  void Clear();
  // Plane elements first, then point elements on top; incorrect elements are skipped.
  void DrawAll(TViewBase& view);
  // The topmost closed shape containing p, unless a point element or an open line lies
  // nearer than that shape's outline; with no shape containing p, the nearest point element
  // or open line within maxDistance.
  TElement* ElementNearest(TPoint p, const TPickFilter<TElement>& filter = {}, double maxDistance = NoPickLimit) const;
  TSpectatorLine* SpectatorLineNearest(TPoint p) const;

  // Computes every spectator line and sets the section's FReflectorsLargeEnough; defined in
  // graphic/reflections.cpp. lineDone, when given, sees each spectator line right after its
  // computation (it may pass the results on and release them).
  void CalcReflections(TViewBase* view = nullptr, const std::function<void(TSpectatorLine&)>& lineDone = {});

private:
  std::vector<TElement*> FItems;
};

// The dimensions of a section; owns them.
class TSizeList {
public:
  explicit TSizeList(TConstruction* owner) : FConstruction(owner) {}
  ~TSizeList() { Clear(); }
  TSizeList(const TSizeList&) = delete;
  TSizeList& operator=(const TSizeList&) = delete;

  int Count() const { return static_cast<int>(FItems.size()); }
  TSize* operator[](int i) const { return FItems.at(static_cast<std::size_t>(i)); }
  const std::vector<TSize*>& Items() const { return FItems; }
  int IndexOf(const TSize* size) const;
  // Takes ownership; the dimension now belongs to this list's section.
  void Add(TSize* size);
  void Reserve(std::size_t n) { FItems.reserve(FItems.size() + n); }
  TSize* Extract(int index);
  void Delete(int index);
  // Destroys every dimension that uses node.
  void DeleteUsing(const TNode* node);
  void Clear();
  // DrawNormal of every dimension in list order.
  void DrawAll(TViewBase& view);
  // The accepted dimension whose text point is nearest to p, the first on ties, among those
  // whose dimension line passes within maxDistance of p.
  TSize* SizeNearest(TPoint p, const TPickFilter<TSize>& filter = {}, double maxDistance = NoPickLimit) const;

private:
  TConstruction* FConstruction;
  std::vector<TSize*> FItems;
};

// A length in model units as text: rounded to a multiple of 50, divided by 1000, shortest
// decimal form (up to 15 significant digits), no unit name.
std::string lengthToStr(std::int32_t v, std::string_view separator = ".");

// Drawing parameters of a section.
class TConstParametrs {
public:
  explicit TConstParametrs(TConstruction* owner);

  TConstruction* const FOwner;
  // Elements or nodes changed since the section was read or written.
  bool FModified = false;
  // SetRegionSize rounds the region's origin to the view's grid step.
  bool FSnapOrigin = false;
  std::uint8_t FUnit = luMetre;
  // Left = minimum X, Top = minimum Y, Right = maximum X, Bottom = maximum Y (inclusive).
  TRect FRegion;
  std::int32_t FRegionWidth = 50000;
  std::int32_t FRegionHeight = 20000;
  // Denominator N of the drawing scale 1:N; 0 until a view sets it (reading keeps the stored one).
  std::int32_t FScale = 0;
  // Dimensions changed since the section was read or written.
  bool FSizesModified = false;

  // Centres a region of w x h on the contents (the origin for an empty section); with
  // FSnapOrigin the origin is rounded to gridStep (the view's FGridStep) when it is positive.
  void SetRegionSize(std::int32_t w, std::int32_t h, std::int32_t gridStep = 0);
  void SetModified(bool value) { FModified = value; }
  // Bounds of every node and every dimension text point; Right < Left when empty.
  TRect GetBounds() const;
  std::string UnitName() const;
  double LengthToInches(double v) const;
  // Sets the scale and lets the view recompute its mapping (OnScaleChanged).
  void SetScale(std::int32_t n);
  // A length in model units as text in the section's unit, rounded to 50 model units,
  // shortest form, without the unit name: 12345 gives "12.35" (with separator ".").
  std::string LengthToStr(std::int32_t v, std::string_view separator = ".") const;

  // Called by SetScale; the section view installs it to recompute its mapping.
  static inline std::function<void(TConstParametrs&)> OnScaleChanged;
};

// A hall section: nodes, elements, dimensions, markers and drawing parameters.
class TConstruction {
public:
  TConstruction();
  // Clears the section; if it is the current section, there is none afterwards.
  ~TConstruction();
  TConstruction(const TConstruction&) = delete;
  TConstruction& operator=(const TConstruction&) = delete;

  std::string FName;
  TNodeList FNodes{this};
  TElementList FElements{this};
  TSizeList FSizes{this};
  TConstParametrs FParametrs{this};
  // Linear dimensions get arrowheads at both ends; the dimension mode turns it off.
  bool FDoubleArrows = true;
  // Set by the reflection calculation; not stored.
  bool FReflectorsLargeEnough = false;
  TMarkers FMarkers;
  // Unique for the run; lets an undo entry tell which section it was recorded in.
  const std::uint64_t FSerial;
  // The picture or drawing under the section, if any; not part of the section record.
  std::shared_ptr<TUnderlay> FUnderlay;
  // What the last transfer from the underlay made (roles and nodes), so that the next one can
  // replace it; kept in memory only.
  std::vector<TTracedElement> FLastTrace;

  // Dimensions, markers, then elements (with their nodes), then nodes left over, each list
  // at once, so a section is destroyed in time linear in its size. Name and parameters stay.
  void Clear();
  // Version byte into FormatVersion, then the body; also empties the undo history.
  void ReadRecord(TBinaryReader& r);
  // Fields after the version byte. Versions 6 and earlier have no sound index, 7 and
  // earlier no markers; above 9 reads as 9. A hostile record fails with EReadError.
  void ReadBody(TBinaryReader& r, int version);
  void WriteRecord(TBinaryWriter& w);
  // The current format; the section is current while it is written. Clears both flags.
  void WriteBody(TBinaryWriter& w);
  // Clears the SetValue marks of every node and holds the second node of every linear
  // dimension in the axes its dimension measures.
  void PrepareNodeMarks();
  // Takes another length unit and keeps the drawing's real size: node positions, dimension
  // offsets, circle radii, marker positions, the region (Right = Left + width - 1 again),
  // the sources' radii and the underlay's placement are converted (rounded to whole model
  // units where they are integers). A value that would leave 32 bits refuses the change
  // with EError (its Russian text names the section) before anything is changed. The same
  // unit changes nothing.
  void ChangeUnit(std::uint8_t unit);

  // Both a spectator line and a sound source exist; defined in graphic/reflections.cpp.
  bool CanCalculate() const;
  // PaintField of every calculated spectator line; defined in graphic/reflections.cpp.
  void PaintFields(TViewBase& view);
};

// The section being edited, painted, read or written; none when null.
extern TConstruction* CurrentConstruction;
// Format version of the section record being read.
extern int FormatVersion;
constexpr int CurrentFormatVersion = 9;

// Makes section current for the lifetime of the guard, then restores the previous one.
class TCurrentConstructionGuard {
public:
  explicit TCurrentConstructionGuard(TConstruction* section) : FPrevious(CurrentConstruction)
  {
    CurrentConstruction = section;
  }
  ~TCurrentConstructionGuard() { CurrentConstruction = FPrevious; }
  TCurrentConstructionGuard(const TCurrentConstructionGuard&) = delete;
  TCurrentConstructionGuard& operator=(const TCurrentConstructionGuard&) = delete;

private:
  TConstruction* FPrevious;
};

// The project's sections, in order; owns them.
class TConstructionList : public TSectionListBase {
public:
  TConstructionList();
  ~TConstructionList() override { DeleteAll(); }

  int Count() const override { return static_cast<int>(FItems.size()); }
  TConstruction* operator[](int i) const { return FItems.at(static_cast<std::size_t>(i)).get(); }
  int IndexOf(const TConstruction* section) const;
  void Clear() override { DeleteAll(); }
  void SaveToStream(TBinaryWriter& w) const override { WriteToStream(w); }
  void LoadFromStream(TBinaryReader& r) override { ReadFromStream(r); }

  // Creates a section with that name, makes it current and appends it.
  TConstruction* AddSection(const std::string& name);
  void DeleteSection(int index);
  // Takes the section at index out of the list without destroying it (to put it back later).
  std::unique_ptr<TConstruction> ExtractSection(int index);
  // Puts a section at index (0 .. Count).
  void InsertSection(int index, std::unique_ptr<TConstruction> section);
  // Unique for the run; lets a step on the list tell which project's list it was made in.
  const std::uint64_t FSerial;
  void DeleteAll();
  // The first section becomes current; with none, adds "БезНазвания".
  void EnsureSection();
  // Replaces the list with the record's sections (each current while it is read).
  void ReadFromStream(TBinaryReader& r);
  // Count and every section record; the current section is the same afterwards.
  void WriteToStream(TBinaryWriter& w) const;

private:
  std::vector<std::unique_ptr<TConstruction>> FItems;
};

// Makes every project record created afterwards own a TConstructionList.
void useGraphicSections();

} // namespace sonvela
