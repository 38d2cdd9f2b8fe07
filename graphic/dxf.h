// The DXF underlay: a reader and painter for the lines, circles, arcs and texts of a DXF
// drawing, with polylines, placed blocks, dimensions, ellipses, splines, solids and hatch
// boundaries broken into lines and arcs as they are read.
#pragma once
#include "core/errors.h"
#include "graphic/canvas.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace sonvela {

namespace dxf {
class TFlattener;
}

// A picture that a picture holder can draw, stretch and load. The DXF drawing is the only
// kind kept in the Qt-free layers; the GUI wraps bitmaps itself.
class TGraphic {
public:
  virtual ~TGraphic() = default;
  virtual void Assign(const TGraphic& source) = 0;
  virtual void Draw(TCanvas& canvas, const TRect& rect) const = 0;
  virtual bool GetEmpty() const = 0;
  virtual int GetHeight() const = 0;
  virtual int GetWidth() const = 0;
  virtual void SetHeight(int value) = 0;
  virtual void SetWidth(int value) = 0;
  virtual void LoadFromStream(std::istream& stream) = 0;
  virtual void SaveToStream(std::ostream& stream) const = 0;
  virtual void LoadFromClipboardFormat() = 0;
  virtual void SaveToClipboardFormat() const = 0;

  // Called after every change of the picture (load, assign, resize).
  std::function<void()> OnChange;

protected:
  void Changed()
  {
    if (OnChange) OnChange();
  }
};

struct TDxfPoint {
  float X = 0;
  float Y = 0;
  float Z = 0;
  friend bool operator==(const TDxfPoint&, const TDxfPoint&) = default;
};

enum class TDxfEntityKind : std::uint8_t { Line = 0, Circle = 1, Arc = 2 };

// Line: X1..Z1 start, X2..Z2 end. Circle and arc: X1..Z1 centre, X2 radius; for an arc Y2
// and Z2 are the start and end angle in degrees.
// Color is the colour index (1..255) it was drawn with, resolved through its layer and the
// placements it came through; 0 takes the layer's pen as the first readers did.
struct TDxfEntity {
  std::int16_t Layer = 0;
  TDxfEntityKind Kind = TDxfEntityKind::Line;
  float X1 = 0, Y1 = 0, Z1 = 0;
  float X2 = 0, Y2 = 0, Z2 = 0;
  std::uint8_t Color = 0;
  friend bool operator==(const TDxfEntity&, const TDxfEntity&) = default;
};

struct TDxfLineType {
  std::string Name;  // UTF-8, at most 255 characters
  std::uint8_t PenStyle = 0;  // 0 solid, 2 dotted
  friend bool operator==(const TDxfLineType&, const TDxfLineType&) = default;
};

// Entities of each kind in the ENTITIES section, as they stand there (a placed block or a
// polyline counts once, however many lines and arcs it gives).
struct TDxfEntityCounts {
  std::size_t Line = 0, Circle = 0, Arc = 0, LwPolyline = 0, Polyline = 0, Insert = 0;
  friend bool operator==(const TDxfEntityCounts&, const TDxfEntityCounts&) = default;
};

// Where the extents used for drawing came from: the header, or the entities when the header
// has none or only placeholders.
enum class TDxfExtentsSource { Header, Entities };

struct TDxfLayer {
  std::string Name;  // UTF-8, at most 255 characters
  std::int16_t Color = 0;  // colour number; negative for a switched-off layer
  std::int16_t LineType = 0;  // index into the line types
  bool Frozen = false;
  // Switched off or frozen: what stands on it is not drawn.
  bool Hidden() const { return Color < 0 || Frozen; }
  friend bool operator==(const TDxfLayer&, const TDxfLayer&) = default;
};

// A line of text (TEXT, ATTRIB, one line of MTEXT, the figures of a dimension): its
// alignment point in the drawing, the height of its capitals in drawing units and its turn
// in degrees counterclockwise. The characters are kept once per distinct string.
struct TDxfText {
  float X = 0, Y = 0;
  float Height = 0;
  float Rotation = 0;
  std::uint32_t String = 0;  // index into Strings()
  std::int16_t Layer = 0;
  std::uint8_t Color = 7;
  TTextHAlign HAlign = TTextHAlign::Left;
  TTextVAlign VAlign = TTextVAlign::Baseline;
  // Its width in drawing units as laid out (0 when not measured), how much wider than
  // plain its characters stand, and their slant in degrees.
  float Width = 0;
  float WidthFactor = 1;
  float Oblique = 0;
  friend bool operator==(const TDxfText&, const TDxfText&) = default;
};

// Per kind of entity in the ENTITIES section: how many stand there and how many of them
// were left out (an unsupported kind, a hidden layer, paper space).
struct TDxfKindCount {
  std::string Name;
  std::size_t Count = 0;
  std::size_t Skipped = 0;
};

// Reading was stopped by the user; the drawing loaded before stays.
class EDxfCancelled : public EError {
public:
  EDxfCancelled() : EError("DXF reading cancelled") {}
};

// Told now and then while a drawing is read, with the part done (0..1); returning false
// stops the reading with EDxfCancelled.
using TDxfProgress = std::function<bool(double)>;

// A DXF text as it reads: character codes resolved, and for an MTEXT (mtext) its
// formatting dropped with "\P" (and a column break) as a new line.
std::string plainText(std::string_view text, bool mtext);

// Metres per drawing unit of an $INSUNITS code; 0 for none (unitless or unknown).
double dxfUnitMetres(int insUnits);
// The short name of an $INSUNITS code for the user ("мм", "м", "дюйм"); empty for none.
const char* dxfUnitName(int insUnits);
// The RGB colour (0xRRGGBB) of a colour index 0..255.
std::uint32_t dxfIndexColor(int index);

class TDxf : public TGraphic {
public:
  // Limits of what one drawing may hold. Layer and line type indices are 16-bit.
  // MaxEntities counts the lines and arcs drawn, after polylines and placed blocks are
  // broken up; it also bounds how many placements of blocks one file may make.
  static constexpr std::size_t MaxEntities = 4'000'000;
  // Every item visited while breaking up, through every placement, drawn or not: a small
  // file that places a block of many items millions of times ends here instead of hours
  // later.
  static constexpr std::uint64_t MaxWork = 24'000'000;
  // Characters of all distinct texts together.
  static constexpr std::size_t MaxTextBytes = 64u << 20;
  // Blocks, the entities they hold and their polylines' vertices, all counted together.
  static constexpr std::size_t MaxBlockItems = 1'000'000;
  // Vertices of one polyline.
  static constexpr std::size_t MaxVertices = 1'000'000;
  static constexpr std::size_t MaxTableItems = 32767;
  static constexpr std::size_t MaxLineLength = 65536;
  static constexpr std::uint64_t MaxFileBytes = std::uint64_t(1) << 30;
  static constexpr int MaxSize = 32767;  // FWidth and FHeight
  // Mapped coordinates are kept within this many pixels of the origin when drawing.
  static constexpr double DrawLimit = 16777216.0;
  // Placements nest at most this deep (one in the ENTITIES section is the first level);
  // deeper ones are left out, and so is a block that places itself.
  static constexpr int MaxInsertDepth = 8;
  // A circle or arc that a placement stretches unevenly becomes at most this many lines
  // per full turn.
  static constexpr int MaxArcSegments = 64;
  // Header extents at or beyond this size are placeholders, not a drawing's extents.
  static constexpr double PlaceholderExtent = 1e19;

  TDxf();

  // Reads a DXF file. On failure (EReadError with the byte offset of the offending line)
  // the drawing loaded before stays as it was.
  void LoadFromStream(std::istream& stream) override;
  // The same, telling Progress how far it is; TotalBytes is the stream's size when known.
  void LoadFromStream(std::istream& stream, const TDxfProgress& Progress, std::uint64_t TotalBytes);
  void LoadFromFile(const std::filesystem::path& path, const TDxfProgress& Progress = {});
  // Fits the extents into the rectangle and paints every entity that can reach the canvas's
  // clip rectangle. Nothing when empty.
  void Draw(TCanvas& canvas, const TRect& rect) const override;
  // Paints with drawing point (x, y) at pixel (ox + sx x, oy + sy y): the underlay placed in
  // a section keeps its own proportions this way.
  void DrawMapped(TCanvas& canvas, double sx, double sy, double ox, double oy) const;
  void Assign(const TGraphic& source) override;
  bool GetEmpty() const override { return FEmpty; }
  int GetWidth() const override { return FWidth; }
  int GetHeight() const override { return FHeight; }
  void SetWidth(int value) override;
  void SetHeight(int value) override;
  void SaveToStream(std::ostream& stream) const override;
  void LoadFromClipboardFormat() override;
  void SaveToClipboardFormat() const override;

  // Pen colours: colour numbers 3 and 4 (modulo 16) take the highlight colour, the others
  // the window text colour. The GUI passes its palette's colours.
  // Colour numbers of the entities take their own colours, lightened so that the drawing
  // stays behind the section; colour 7 takes the window text colour.
  void SetSystemColors(TColor windowText, TColor highlight);
  TColor PenColor(int index) const { return FPens[std::size_t(index) & 0xFF]; }

  const std::vector<TDxfEntity>& Entities() const { return FEntities; }
  const std::vector<TDxfLayer>& Layers() const { return FLayers; }
  const std::vector<TDxfLineType>& LineTypes() const { return FLineTypes; }
  const std::array<TColor, 16>& Colors() const { return FColors; }
  TDxfPoint HeaderMin() const { return FHeaderMin; }
  TDxfPoint HeaderMax() const { return FHeaderMax; }
  TDxfPoint Min() const { return FMin; }
  TDxfPoint Max() const { return FMax; }
  float AngBase() const { return FAngBase; }
  std::int16_t AngDir() const { return FAngDir; }
  float Scale() const { return FScale; }
  const TDxfEntityCounts& EntityCounts() const { return FEntityCounts; }
  TDxfExtentsSource ExtentsSource() const { return FExtentsSource; }
  const std::vector<TDxfText>& Texts() const { return FTexts; }
  const std::vector<std::string>& Strings() const { return FStrings; }
  const std::string& TextOf(const TDxfText& t) const { return FStrings[t.String]; }
  const std::vector<TDxfKindCount>& KindCounts() const { return FKindCounts; }
  // The $INSUNITS code, or -1 when the header gives none.
  int InsUnits() const { return FInsUnits; }
  // Metres per drawing unit by $INSUNITS; 0 for a drawing without units.
  double UnitMetres() const { return dxfUnitMetres(FInsUnits); }
  // The file ended before its end-of-file mark: what was read is shown.
  bool Truncated() const { return FTruncated; }
  // Items visited while breaking up (what MaxWork bounds).
  std::uint64_t Work() const { return FWork; }

private:
  void Clear();
  void UpdateSize();
  void DrawTexts(TCanvas& canvas, double sx, double sy, double ox, double oy) const;
  void SetPen(TCanvas& canvas, const TDxfEntity& e) const;
  // Everything read from a file, from d.
  void TakeDrawing(const TDxf& d);

  float FAngBase = 0;
  std::int16_t FAngDir = 0;
  std::vector<TDxfEntity> FEntities;
  std::array<TColor, 16> FColors{};
  std::array<TColor, 256> FPens{};
  bool FEmpty = true;
  int FHeight = 0;
  int FWidth = 0;
  std::vector<TDxfLineType> FLineTypes;
  std::vector<TDxfLayer> FLayers;
  TDxfPoint FHeaderMax{1, 1, 1};
  TDxfPoint FHeaderMin{0, 0, 0};
  TDxfPoint FMax{1, 1, 1};
  TDxfPoint FMin{0, 0, 0};
  float FScale = 1.0f;
  TDxfEntityCounts FEntityCounts;
  TDxfExtentsSource FExtentsSource = TDxfExtentsSource::Header;
  std::vector<TDxfText> FTexts;
  std::vector<std::string> FStrings;
  std::vector<TDxfKindCount> FKindCounts;
  int FInsUnits = -1;
  bool FTruncated = false;
  std::uint64_t FWork = 0;

  friend class TDxfReader;
  friend class dxf::TFlattener;
};

} // namespace sonvela
