// A hall section as a DXF drawing: elements by role, dimensions and marker flags as the
// screen paints them, the coloured results.
#include "graphic/section_dxf.h"

#include "core/binary.h"
#include "core/numeric.h"
#include "graphic/construction.h"
#include "graphic/reflections.h"
#include "graphic/strings.h"
#include "graphic/view_base.h"

#include <cmath>
#include <limits>
#include <vector>

namespace sonvela {

namespace {

// Used when neither the options nor the section give a positive scale.
constexpr std::int32_t DefaultScale = 100;
// The screen's 8-point font at 96 pixels per inch, in screen pixels: its em, the height of
// its capitals, its baseline below the top of a line and an average character's advance.
constexpr double FontEm = 8.0 * 96 / 72;
constexpr double CapHeight = 0.716 * FontEm;
constexpr double Ascent = 0.905 * FontEm;
constexpr double LineHeight = 1.15 * FontEm;
constexpr double CharAdvance = 0.556 * FontEm;

// Counts UTF-8 code points by skipping continuation bytes (10xxxxxx). For example, "дБ" is 4 bytes
// but 2 characters.
std::size_t charCount(const std::string& utf8)
{
  std::size_t n = 0;
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// A canvas whose pixels are model units (Y downward, so a model point (x, y) is the pixel
// (x, −y)); what dimensions and marker flags paint on it goes into the drawing on one layer.
class TDxfCanvas : public TCanvas {
public:
  // detailScale is the number of model units per screen pixel. Font sizes are multiplied by it so
  // texts come out at their printed size.
  TDxfCanvas(TDxfWriter& out, std::uint8_t unit, double detailScale)
      : FOut(out), FUnit(unit), FDetailScale(detailScale)
  {
  }
  // Set by the caller before each group of painting; every shape goes onto this layer.
  std::string Layer;

  void Line(TPoint a, TPoint b) override { FOut.Line(Layer, At(a), At(b)); }
  void Polyline(const std::vector<TPoint>& points) override { FOut.Polyline(Layer, Convert(points), false); }
  void Polygon(const std::vector<TPoint>& points) override { FOut.Polyline(Layer, Convert(points), true); }
  void Rectangle(const TRect& r) override
  {
    FOut.Polyline(Layer, Convert({{r.Left, r.Top}, {r.Right, r.Top}, {r.Right, r.Bottom}, {r.Left, r.Bottom}}),
                  true);
  }
  // Fills, arcs and single pixels put nothing into the drawing.
  void FillRect(const TRect&) override {}
  void Ellipse(const TRect& box) override
  {
    // Only the box's width sets the radius.
    const double rx = (double(box.Right) - box.Left) / 2;
    const TDxfOutPoint centre = At({roundToInt((double(box.Left) + box.Right) / 2),
                                    roundToInt((double(box.Top) + box.Bottom) / 2)});
    FOut.Circle(Layer, centre, Millimetres(rx));
  }
  void Arc(const TRect&, TPoint, TPoint) override {}
  void TextOut(int x, int y, const std::string& text) override
  {
    const TTextSize size = TextExtent(text);
    // y is the top of the text line. Adding the ascent, in model units, moves it down to the
    // baseline, because pixel Y grows downward here.
    const int baseline = roundToInt(y + Ascent * FDetailScale);
    FOut.Text(Layer, At({x, baseline}), Millimetres(CapHeight * FDetailScale), Millimetres(size.cx), text);
  }
  TTextSize TextExtent(const std::string& text) override
  {
    // There are no font metrics, so the width is estimated from the character count. Example: 4
    // characters at detailScale 10 give round(4 × 5.931 × 10) = 237.
    return {roundToInt(double(charCount(text)) * CharAdvance * FDetailScale), roundToInt(LineHeight * FDetailScale)};
  }
  void SetPixel(int, int, TColor) override {}
  TRect ClipRect() const override
  {
    // The whole 32-bit plane, so nothing painted is clipped away.
    constexpr std::int32_t lo = std::numeric_limits<std::int32_t>::min(), hi = std::numeric_limits<std::int32_t>::max();
    return {lo, lo, hi, hi};
  }

  // Converts 1000 units and divides back, which lets fractional lengths go through the integer
  // conversion.
  double Millimetres(double modelLength) const { return modelLength * ModelToMillimetres(1000, FUnit) / 1000; }
  TDxfOutPoint At(TPoint pixel) const
  {
    // Negates Y back, since the view maps a model point (x, y) to the pixel (x, −y).
    return {ModelToMillimetres(pixel.X, FUnit), -ModelToMillimetres(pixel.Y, FUnit)};
  }

private:
  std::vector<TDxfOutPoint> Convert(const std::vector<TPoint>& points) const
  {
    std::vector<TDxfOutPoint> out;
    out.reserve(points.size());
    for (TPoint p : points) out.push_back(At(p));
    return out;
  }

  TDxfWriter& FOut;
  std::uint8_t FUnit;
  double FDetailScale;
};

class TDxfView : public TViewBase {
public:
  TDxfView(TDxfCanvas& canvas, double detailScale, std::string separator)
      : FCanvas(canvas), FDetailScale(detailScale), FSeparator(std::move(separator))
  {
  }
  TCanvas& Canvas() override { return FCanvas; }
  int XToPixel(std::int32_t x) const override { return x; }
  // Model Y is negated, matching the canvas's At.
  int YToPixel(std::int32_t y) const override { return checkedSub(0, y); }
  // Lengths are already in model units; they are only rounded.
  int LengthToPixels(double length) const override { return roundToInt(length); }
  std::string DecimalSeparator() const override { return FSeparator; }
  double DetailScale() const override { return FDetailScale; }

private:
  TDxfCanvas& FCanvas;
  double FDetailScale;
  std::string FSeparator;
};

// The first match wins. Anything not floor, seat or source goes to the walls layer.
const char* layerOf(const TElement* e)
{
  if (dynamic_cast<const TPoglotWall*>(e)) return strings::DxfLayerFloor;
  if (dynamic_cast<const TSpectatorLine*>(e) || dynamic_cast<const TSpectatorPlace*>(e))
    return strings::DxfLayerSeats;
  if (dynamic_cast<const TSound*>(e)) return strings::DxfLayerSource;
  return strings::DxfLayerWalls;
}

} // namespace

double ModelToMillimetres(std::int32_t v, std::uint8_t unit)
{
  return modelToMillimetres(v, unit);
}

TDxfWriter SectionToDxf(const TConstruction& section, const TSectionDxfOptions& options)
{
  TConstruction& s = const_cast<TConstruction&>(section);  // painting needs the section current
  TCurrentConstructionGuard current(&s);
  const std::uint8_t unit = section.FParametrs.FUnit;
  // Model points go straight into the drawing with Y upward. There is no flip here, unlike the
  // canvas, whose pixels have Y downward.
  auto at = [unit](TPoint p) { return TDxfOutPoint{ModelToMillimetres(p.X, unit), ModelToMillimetres(p.Y, unit)}; };

  TDxfWriter out;
  out.AddLayer(strings::DxfLayerWalls, AciColor(clBlack));
  out.AddLayer(strings::DxfLayerFloor, AciColor(clTeal));
  out.AddLayer(strings::DxfLayerSeats, AciColor(clGray));
  out.AddLayer(strings::DxfLayerSource, AciColor(clYellow));
  out.AddLayer(strings::DxfLayerSizes, AciColor(clBlack));
  out.AddLayer(strings::DxfLayerMarkers, AciColor(clBlack));
  bool results = false;
  // The results layer is added only when some seat line is calculated and correct. The same flag
  // later decides whether the coloured pieces and the markers' paths are drawn.
  if (options.WithResults)
    for (const TElement* e : section.FElements.Items())
      if (auto* line = dynamic_cast<const TSpectatorLine*>(e); line && line->FCalculated && line->IsCorrect())
        results = true;
  if (results) out.AddLayer(strings::DxfLayerReflections, AciColor(clBlack));

  // One screen pixel of the printed sheet at the scale, in model units.
  const std::int32_t scale = options.Scale > 0 ? options.Scale
                             : section.FParametrs.FScale > 0 ? section.FParametrs.FScale
                                                             : DefaultScale;
  // Computed as inches per screen pixel, divided by inches per model unit, times the scale. For a
  // one-millimetre unit at 1:100, this gives 25.4 / 96 × 100 ≈ 26.46 model units per pixel.
  const double detailScale = 1.0 / 96 / section.FParametrs.LengthToInches(1.0) * scale;
  TDxfCanvas canvas(out, unit, detailScale);
  TDxfView view(canvas, detailScale, options.DecimalSeparator);

  for (TElement* e : section.FElements.Items()) {
    const char* layer = layerOf(e);
    if (auto* poly = dynamic_cast<const TPolygon*>(e)) {
      if (!poly->IsCorrect()) continue;
      std::vector<TDxfOutPoint> points;
      points.reserve(poly->FNodes.size());
      for (const TNode* n : poly->FNodes) points.push_back(at(n->FPoint));
      // Polygons are closed; TPolyLine outlines stay open.
      out.Polyline(layer, points, dynamic_cast<const TPolyLine*>(e) == nullptr);
    } else if (auto* circle = dynamic_cast<const TCircle*>(e)) {
      // Circles without a centre or with a non-positive radius are left out.
      if (circle->FCentre && circle->FRadius > 0) out.Circle(layer, at(circle->FCentre->FPoint), ModelToMillimetres(circle->FRadius, unit));
    } else if (auto* point = dynamic_cast<const TPointElement*>(e); point && point->FNode) {
      // The square the screen shows, its side six screen pixels.
      const double r = canvas.Millimetres(std::round(3 * detailScale));
      const TDxfOutPoint c = at(point->FNode->FPoint);
      out.Polyline(layer, {{c.X - r, c.Y - r}, {c.X + r, c.Y - r}, {c.X + r, c.Y + r}, {c.X - r, c.Y + r}}, true);
    }
  }

  canvas.Layer = strings::DxfLayerSizes;
  // Dimensions paint through the view onto the canvas, so they land on the sizes layer in
  // millimetres.
  for (TSize* size : section.FSizes.Items())
    if (size->IsCorrect()) size->Draw(view, true);

  const TSound* source = CalculationSource(section);
  if (results) {
    for (const TElement* e : section.FElements.Items()) {
      auto* line = dynamic_cast<const TSpectatorLine*>(e);
      if (!line || !line->FCalculated || !line->IsCorrect()) continue;
      auto pos = [&](int i) {
        const TRealPoint p = line->FPoints[static_cast<std::size_t>(i)].Pos;
        // Point positions are real model coordinates, so they are scaled by the millimetres per
        // unit rather than passed through at.
        return TDxfOutPoint{ModelToMillimetres(1, unit) * p.X, ModelToMillimetres(1, unit) * p.Y};
      };
      // Neighbouring pieces of one class make one line: they lie on one straight line.
      for (int i = 0; i < SpectatorPointCount - 1;) {
        const TColor color = FieldClassColor(ClassifyFieldPoint(line->FPoints[static_cast<std::size_t>(i)]));
        int j = i + 1;
        while (j < SpectatorPointCount - 1 &&
               FieldClassColor(ClassifyFieldPoint(line->FPoints[static_cast<std::size_t>(j)])) == color)
          ++j;
        out.Line(strings::DxfLayerReflections, pos(i), pos(j), AciColor(color));
        i = j;
      }
    }
  }

  canvas.Layer = strings::DxfLayerMarkers;
  for (const TMarker* m : section.FMarkers.Items()) {
    // Works on copies, so updating the label and detaching the flag leave the section's markers
    // untouched.
    TMarker shown = *m;
    shown.Update(options.DecimalSeparator);
    // The flag alone: a marker bound to no point paints no paths.
    TMarker flag = shown;
    flag.FLine = nullptr;
    flag.FIndex = -1;
    flag.Draw(view);
    // Paths need results, a marker bound to a calculated line and a sound source.
    if (!results || !shown.IsBound() || !shown.FLine->FCalculated || !source) continue;
    if (shown.FIndex < 0 || shown.FIndex >= SpectatorPointCount - 1) continue;
    const TSpectatorPoint& p = shown.FLine->FPoints[static_cast<std::size_t>(shown.FIndex)];
    if (!p.DirectVisible || !p.Found) continue;
    const int aci = AciColor(shown.FColor);
    const TDxfOutPoint s = at(source->FNode->FPoint), q = at(shown.FPos);
    out.Line(strings::DxfLayerReflections, s, q, aci);
    // In the direct zone only the direct path is drawn. Otherwise the path also runs from the seat
    // to the reflection point and from there back to the source.
    if (!shown.FInDirectZone) {
      const TDxfOutPoint r = at(p.Reflection);
      out.Line(strings::DxfLayerReflections, q, r, aci);
      out.Line(strings::DxfLayerReflections, r, s, aci);
    }
  }
  return out;
}

void ExportSectionDxf(const TConstruction& section, const std::filesystem::path& path,
                      const TSectionDxfOptions& options)
{
  const std::string text = SectionToDxf(section, options).Finish();
  // The text's bytes are written as they are.
  writeFileAtomic(path, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

} // namespace sonvela
