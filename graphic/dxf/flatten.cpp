// Breaking entities and placed blocks into lines, arcs, circles and texts.
#include "graphic/dxf/flatten.h"

#include "core/errors.h"
#include "graphic/strings.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sonvela::dxf {

TAffine TAffine::Rotate(double degrees)
{
  // Quarter turns exactly, so that a block turned by 90° keeps whole coordinates.
  double turn = std::fmod(degrees, 360.0);
  if (turn < 0) turn += 360;
  double c = 0, s = 0;
  if (turn == 0) c = 1;
  else if (turn == 90) s = 1;
  else if (turn == 180) c = -1;
  else if (turn == 270) s = -1;
  else c = std::cos(radians(turn)), s = std::sin(radians(turn));
  return {c, -s, s, c, 0, 0};
}

TAffine objectToWorld(double nx, double ny, double nz, double elevation)
{
  const double m = std::max({std::fabs(nx), std::fabs(ny), std::fabs(nz)});
  if (!(m > 0) || !std::isfinite(m)) return {};
  nx /= m, ny /= m, nz /= m;
  const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
  nx /= len, ny /= len, nz /= len;
  if (nx == 0 && ny == 0 && nz > 0) return {};
  double ax = 0, ay = 0, az = 0;
  if (std::fabs(nx) < 1.0 / 64 && std::fabs(ny) < 1.0 / 64) ax = nz, az = -nx;  // Y × N
  else ax = -ny, ay = nx;  // Z × N
  const double alen = std::sqrt(ax * ax + ay * ay + az * az);
  ax /= alen, ay /= alen, az /= alen;
  const double bx = ny * az - nz * ay, by = nz * ax - nx * az;  // N × Ax
  return {ax, bx, ay, by, nx * elevation, ny * elevation};
}

namespace {

bool isPlacement(TSourceKind k) { return k == TSourceKind::Insert || k == TSourceKind::Dimension; }

} // namespace

bool TFlattener::LayerHidden(std::int16_t layer, bool onlyFrozen) const
{
  if (layer < 0 || static_cast<std::size_t>(layer) >= FOut.FLayers.size()) return false;
  const TDxfLayer& l = FOut.FLayers[layer];
  return onlyFrozen ? l.Frozen : l.Hidden();
}

// A colour number through the layer and the placement: by layer, by block, or its own.
std::uint8_t TFlattener::ResolveColor(int color, std::int16_t layer, std::uint8_t parent) const
{
  if (color < 0) color = -color;
  if (color == 0) return parent == 0 ? 7 : parent;
  if (color >= 1 && color <= 255) return static_cast<std::uint8_t>(color);
  if (layer >= 0 && static_cast<std::size_t>(layer) < FOut.FLayers.size()) {
    const int c = std::abs(int(FOut.FLayers[layer].Color));
    if (c >= 1 && c <= 255) return static_cast<std::uint8_t>(c);
  }
  return 7;
}

// A LINE, CIRCLE or ARC in the drawing's plane is kept as it stands, in single precision as
// read; anything else, and one with a coordinate system of its own, is carried into the
// drawing like the entities of a block.
void TFlattener::Top(const TSourceEntity& e, TDxfPoint o, std::uint64_t offset)
{
  FEmitOffset = offset;
  const bool round = e.Kind == TSourceKind::Circle || e.Kind == TSourceKind::Arc;
  const bool flat = e.Nx == 0 && e.Ny == 0 && e.Nz > 0;
  if (flat && (e.Kind == TSourceKind::Line || round)) {
    const auto minus = [&](float v, float origin) { return Finite(double(v) - double(origin)); };
    TDxfEntity out{e.Layer, TDxfEntityKind::Line, minus(e.X1, o.X), minus(e.Y1, o.Y), minus(e.Z1, o.Z)};
    if (e.Kind == TSourceKind::Line) {
      out.X2 = minus(e.X2, o.X), out.Y2 = minus(e.Y2, o.Y), out.Z2 = minus(e.Z2, o.Z);
    } else {
      out.Kind = e.Kind == TSourceKind::Circle ? TDxfEntityKind::Circle : TDxfEntityKind::Arc;
      out.X2 = e.Radius;
      if (e.Kind == TSourceKind::Arc) out.Y2 = e.Start, out.Z2 = e.End;
    }
    out.Color = ResolveColor(e.Color, e.Layer, 7);
    Emit(out);
    return;
  }
  const TAffine t = TAffine::Translate(-double(o.X), -double(o.Y));
  if (!round) {
    Flatten(e, t, e.Layer, 7, 0);
    return;
  }
  // The angles as the drawing reads them (angle base and direction), made true angles.
  TSourceEntity turned;
  turned.Kind = e.Kind, turned.Layer = e.Layer, turned.Color = e.Color;
  turned.X1 = e.X1, turned.Y1 = e.Y1, turned.Z1 = e.Z1, turned.Radius = e.Radius;
  turned.Nx = e.Nx, turned.Ny = e.Ny, turned.Nz = e.Nz;
  const bool clockwise = FOut.FAngDir == 1;
  turned.Start = static_cast<float>((clockwise ? -double(e.Start) : double(e.Start)) + FOut.FAngBase);
  turned.End = static_cast<float>((clockwise ? -double(e.End) : double(e.End)) + FOut.FAngBase);
  Flatten(turned, t, e.Layer, 7, 0);
}

// Breaking up, with T carrying the entity's points into the drawing; parentLayer and
// parentColor are what layer "0" and colour "by block" stand for.
void TFlattener::Flatten(const TSourceEntity& e, const TAffine& t, std::int16_t parentLayer,
                         std::uint8_t parentColor, int depth)
{
  Work();
  if (e.Invisible) return;
  const std::int16_t layer = e.Layer == TSourceEntity::InheritLayer ? parentLayer : e.Layer;
  // A frozen layer hides a whole placement; a switched-off one only what stands on it.
  if (LayerHidden(layer, isPlacement(e.Kind))) return;
  const std::uint8_t color = ResolveColor(e.Color, layer, parentColor);
  FColor = color;
  switch (e.Kind) {
  case TSourceKind::Line:
    EmitLine(t.X(e.X1, e.Y1), t.Y(e.X1, e.Y1), t.X(e.X2, e.Y2), t.Y(e.X2, e.Y2), layer);
    break;
  case TSourceKind::Point:
    EmitLine(t.X(e.X1, e.Y1), t.Y(e.X1, e.Y1), t.X(e.X1, e.Y1), t.Y(e.X1, e.Y1), layer);
    break;
  case TSourceKind::Circle:
    EmitArc(t * objectToWorld(e.Nx, e.Ny, e.Nz, e.Z1), e.X1, e.Y1, e.Radius, 0, 360, true, layer);
    break;
  case TSourceKind::Arc:
    EmitArc(t * objectToWorld(e.Nx, e.Ny, e.Nz, e.Z1), e.X1, e.Y1, e.Radius, e.Start, sweepOf(e.Start, e.End),
            false, layer);
    break;
  case TSourceKind::LwPolyline:
  case TSourceKind::Polyline: FlattenPolyline(e, t, layer); break;
  case TSourceKind::Solid: FlattenSolid(e, t, layer); break;
  case TSourceKind::Ellipse: EmitEllipse(t, e, layer); break;
  case TSourceKind::Spline: EmitSpline(t, e, layer); break;
  case TSourceKind::Hatch: {
    const TAffine m = t * objectToWorld(e.Nx, e.Ny, e.Nz, e.Z1);
    for (const TSourceEntity& part : e.Curve->Parts) Flatten(part, m, layer, color, depth);
    break;
  }
  case TSourceKind::Text:
  case TSourceKind::Attrib: FlattenText(e, t * objectToWorld(e.Nx, e.Ny, e.Nz, e.Z1), layer); break;
  case TSourceKind::MText: FlattenText(e, t, layer); break;
  case TSourceKind::Insert:
  case TSourceKind::Dimension: Expand(e, t, layer, color, parentLayer, parentColor, depth); break;
  }
}

void TFlattener::FlattenPolyline(const TSourceEntity& e, const TAffine& t, std::int16_t layer)
{
  // Meshes are surfaces, not outlines; a 3D polyline has its points in the drawing's own
  // coordinates.
  if (e.Kind == TSourceKind::Polyline && (e.Flags & (16 | 64))) return;
  const bool flat3d = e.Kind == TSourceKind::Polyline && (e.Flags & 8);
  const TAffine m = flat3d ? t : t * objectToWorld(e.Nx, e.Ny, e.Nz, e.Z1);
  const std::size_t n = e.Vertices.size();
  if (n < 2) return;
  const std::size_t segments = (e.Flags & 1) ? n : n - 1;
  for (std::size_t i = 0; i < segments; ++i) {
    const TVertex& a = e.Vertices[i];
    const TVertex& b = e.Vertices[(i + 1) % n];
    EmitSegment(m, a, b, flat3d ? 0 : a.Bulge, layer);
  }
}

void TFlattener::FlattenSolid(const TSourceEntity& e, const TAffine& t, std::int16_t layer)
{
  // Corners 1, 2, 4, 3 in that order around; a triangle repeats its third.
  const TAffine m = t * objectToWorld(e.Nx, e.Ny, e.Nz, e.Z1);
  const TVertex& c3 = e.Vertices[2];
  const TVertex& c4 = (e.Flags & 1) ? e.Vertices[3] : e.Vertices[2];
  const TVertex* ring[4] = {&e.Vertices[0], &e.Vertices[1], &c4, &c3};
  for (int i = 0; i < 4; ++i) EmitSegment(m, *ring[i], *ring[(i + 1) % 4], 0, layer);
}

// The lines of a text laid out in its frame: its point, turned by its rotation.
void TFlattener::FlattenText(const TSourceEntity& e, const TAffine& m, std::int16_t layer)
{
  if (e.Kind == TSourceKind::Attrib && (e.Flags & 1)) return;  // invisible
  if (!e.Text) return;
  const double rotation = e.Start;
  const double c = std::cos(radians(rotation)), s = std::sin(radians(rotation));
  const double oblique = e.Kind == TSourceKind::MText ? 0.0 : double(e.Text->Oblique);
  for (const TTextLine& line : e.Text->Lines)
    EmitText(m, e.X1 + c * line.X - s * line.Y, e.Y1 + s * line.X + c * line.Y, rotation, line, oblique, layer);
}

// A text carried by M: its point mapped, its height across the mapped direction and its
// width along it. A mirroring map keeps the text readable, standing on the other side of
// its point.
void TFlattener::EmitText(const TAffine& m, double x, double y, double rotation, const TTextLine& line,
                          double oblique, std::int16_t layer)
{
  if (!(line.Height > 0) || line.String >= FOut.FStrings.size() || FOut.FStrings[line.String].empty()) return;
  const double c = std::cos(radians(rotation)), s = std::sin(radians(rotation));
  double dx = m.A * c + m.B * s, dy = m.C * c + m.D * s;
  const double length = std::hypot(dx, dy);
  if (!(length > 0) || !std::isfinite(length)) return;
  const double det = m.Det();
  TTextHAlign h = line.HAlign;
  if (det < 0) {
    dx = -dx, dy = -dy;
    if (h == TTextHAlign::Left) h = TTextHAlign::Right;
    else if (h == TTextHAlign::Right) h = TTextHAlign::Left;
  }
  if (FOut.FEntities.size() + FOut.FTexts.size() >= TDxf::MaxEntities)
    throw EReadError(strings::DxfTooManyObjects, FEmitOffset);
  Work();
  TDxfText t;
  t.X = Finite(m.X(x, y));
  t.Y = Finite(m.Y(x, y));
  const double height = line.Height * std::fabs(det) / length;
  t.Height = Finite(height);
  t.Rotation = static_cast<float>(degrees(std::atan2(dy, dx)));
  t.String = line.String;
  t.Layer = layer;
  t.Color = FColor;
  t.HAlign = h;
  t.VAlign = line.VAlign;
  t.Width = Finite(line.Width * length);
  // The width factor across the map: what the mapped width is to the mapped height's.
  t.WidthFactor = Finite(line.Height > 0 && height > 0 ? line.WidthFactor * length / (height / line.Height) : 1.0);
  t.Oblique = static_cast<float>(std::clamp(oblique, -85.0, 85.0));
  FOut.FTexts.push_back(t);
}

// A placement of a block, repeated over its columns and rows, its attributes in every
// cell; a dimension places its block of lines, arrows and figures as it stands.
void TFlattener::Expand(const TSourceEntity& e, const TAffine& t, std::int16_t layer, std::uint8_t color,
                        std::int16_t parentLayer, std::uint8_t parentColor, int depth)
{
  if (depth >= TDxf::MaxInsertDepth || !e.Placement) return;
  const TPlacement& p = *e.Placement;
  const auto found = FBlocks.Index.find(p.Block);
  const TBlock* block = found == FBlocks.Index.end() ? nullptr : &FBlocks.List[found->second];
  if (block && block->PaperSpace) return;
  if (FExpanding.size() < FBlocks.List.size()) FExpanding.resize(FBlocks.List.size(), false);
  // A block that places itself.
  if (block && FExpanding[found->second]) block = nullptr;
  const TAffine ocs = objectToWorld(e.Nx, e.Ny, e.Nz, e.Z1);
  TAffine place = t, shape;
  std::int32_t rows = 1, columns = 1;
  if (e.Kind == TSourceKind::Insert) {
    place = t * ocs * TAffine::Translate(e.X1, e.Y1) * TAffine::Rotate(p.Rotation);
    if (block) shape = TAffine::Scale(p.ScaleX, p.ScaleY) * TAffine::Translate(-block->BaseX, -block->BaseY);
    rows = std::max(p.Rows, 1), columns = std::max(p.Columns, 1);
  }
  const TAffine turn = ocs * TAffine::Rotate(p.Rotation);
  if (block) FExpanding[found->second] = true;
  for (std::int32_t row = 0; row < rows; ++row)
    for (std::int32_t column = 0; column < columns; ++column) {
      // Placements cost even when the block is empty: a file may not make endless ones.
      if (++FPlacements > TDxf::MaxEntities) throw EReadError(strings::DxfTooManyObjects, FEmitOffset);
      Work();
      const double cx = column * double(p.ColumnSpacing), cy = row * double(p.RowSpacing);
      if (block) {
        const TAffine m = place * TAffine::Translate(cx, cy) * shape;
        for (const TSourceEntity& inner : block->Entities) Flatten(inner, m, layer, color, depth + 1);
      }
      // Attributes stand where they were written, moved with their cell.
      const TAffine cell = t * TAffine::Translate(turn.A * cx + turn.B * cy, turn.C * cx + turn.D * cy);
      for (const TSourceEntity& a : p.Attributes) Flatten(a, cell, parentLayer, parentColor, depth + 1);
    }
  if (block) FExpanding[found->second] = false;
}

// Points of a curve given by a function of k = 0..steps, joined by lines.
template <class F>
void TFlattener::EmitChain(const TAffine& m, int steps, F point, std::int16_t layer)
{
  double x0 = 0, y0 = 0;
  point(0, x0, y0);
  for (int k = 1; k <= steps; ++k) {
    double x1 = 0, y1 = 0;
    point(k, x1, y1);
    EmitLine(m.X(x0, y0), m.Y(x0, y0), m.X(x1, y1), m.Y(x1, y1), layer);
    x0 = x1, y0 = y1;
  }
}

// An ellipse in the drawing's coordinates: centre, end of the major axis from it, minor to
// major ratio, parameters in radians; the minor axis turns with the extrusion.
void TFlattener::EmitEllipse(const TAffine& m, const TSourceEntity& e, std::int16_t layer)
{
  const double start = e.Start, end = e.End, ratio = e.Radius, cx = e.X1, cy = e.Y1, mx = e.X2, my = e.Y2;
  if (!std::isfinite(start) || !std::isfinite(end)) return;
  const double turn = 2 * std::numbers::pi;
  // Parameters come as singles: a full turn may read a hair more or less than 2π.
  double sweep = std::fabs(end - start) >= turn - 1e-5 ? turn : std::fmod(end - start, turn);
  if (sweep <= 1e-9) sweep += turn;
  const bool flipped = e.Nz < 0;
  const double nx = flipped ? my : -my, ny = flipped ? -mx : mx;
  const int steps = std::clamp(static_cast<int>(std::ceil(sweep / (turn / TDxf::MaxArcSegments))), 1,
                               TDxf::MaxArcSegments);
  EmitChain(m, steps, [&](int k, double& px, double& py) {
    const double a = start + sweep * k / steps;
    px = cx + mx * std::cos(a) + ratio * nx * std::sin(a);
    py = cy + my * std::cos(a) + ratio * ny * std::sin(a);
  }, layer);
}

// A spline through its control points (rational when weighted), else its fit points, else
// its control polygon.
void TFlattener::EmitSpline(const TAffine& m, const TSourceEntity& e, std::int16_t layer)
{
  const std::vector<TVertex>& control = e.Vertices;
  const TCurve& c = *e.Curve;
  const std::size_t n = control.size();
  const int p = c.Degree;
  if (n >= 2 && p >= 1 && p <= 16 && c.Knots.size() == n + std::size_t(p) + 1) {
    const double from = c.Knots[std::size_t(p)], to = c.Knots[n];
    if (to > from) {
      static constexpr std::size_t StepsPerPoint = 8, MaxSteps = 1024;
      const int steps = static_cast<int>(std::min(MaxSteps, n * StepsPerPoint));
      Work(std::uint64_t(steps) * std::uint64_t(p));
      std::vector<double> wx(std::size_t(p) + 1), wy(wx.size()), ww(wx.size());
      EmitChain(m, steps, [&](int k, double& px, double& py) {
        const double u = k == steps ? to : from + (to - from) * k / steps;
        // The knot span holding u, then de Boor's recursion in homogeneous coordinates.
        std::size_t span = std::size_t(p);
        while (span + 1 < n && c.Knots[span + 1] <= u) ++span;
        for (int j = 0; j <= p; ++j) {
          const TVertex& v = control[span - std::size_t(p) + std::size_t(j)];
          const double w = v.Bulge > 0 ? v.Bulge : 1.0;
          wx[j] = v.X * w, wy[j] = v.Y * w, ww[j] = w;
        }
        for (int r = 1; r <= p; ++r)
          for (int j = p; j >= r; --j) {
            const std::size_t i = span - std::size_t(p) + std::size_t(j);
            const double den = c.Knots[i + std::size_t(p) + 1 - std::size_t(r)] - c.Knots[i];
            const double alpha = den > 0 ? (u - c.Knots[i]) / den : 0.0;
            wx[j] = (1 - alpha) * wx[j - 1] + alpha * wx[j];
            wy[j] = (1 - alpha) * wy[j - 1] + alpha * wy[j];
            ww[j] = (1 - alpha) * ww[j - 1] + alpha * ww[j];
          }
        const double w = ww[std::size_t(p)] != 0 ? ww[std::size_t(p)] : 1.0;
        px = wx[std::size_t(p)] / w, py = wy[std::size_t(p)] / w;
      }, layer);
      return;
    }
  }
  const std::vector<TVertex>& points = c.Fit.size() >= 2 ? c.Fit : control;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) EmitSegment(m, points[i], points[i + 1], 0, layer);
}

// A polyline segment: a line, or with a bulge (the tangent of a quarter of the included
// angle, positive counterclockwise) an arc from a to b.
void TFlattener::EmitSegment(const TAffine& m, const TVertex& a, const TVertex& b, double bulge, std::int16_t layer)
{
  if (a.X == b.X && a.Y == b.Y) return;
  if (std::fabs(bulge) < 1e-9) {
    EmitLine(m.X(a.X, a.Y), m.Y(a.X, a.Y), m.X(b.X, b.Y), m.Y(b.X, b.Y), layer);
    return;
  }
  const double dx = b.X - a.X, dy = b.Y - a.Y, chord = std::hypot(dx, dy);
  const double angle = 4 * std::atan(bulge);  // within (-2π, 2π)
  // The centre lies on the chord's perpendicular, to the left of a -> b for a
  // counterclockwise arc of less than a half turn.
  const double toCentre = chord / 2 / std::tan(angle / 2);
  const double cx = (a.X + b.X) / 2 - dy / chord * toCentre, cy = (a.Y + b.Y) / 2 + dx / chord * toCentre;
  const double radius = chord / 2 / std::fabs(std::sin(angle / 2));
  const TVertex& from = angle > 0 ? a : b;
  EmitArc(m, cx, cy, radius, degrees(std::atan2(from.Y - cy, from.X - cx)), degrees(std::fabs(angle)), false, layer);
}

// A circle or a counterclockwise arc of the given sweep. A map that keeps circles round
// gives a circle or an arc; any other gives a chain of lines.
void TFlattener::EmitArc(const TAffine& m, double cx, double cy, double r, double start, double sweep, bool full,
                         std::int16_t layer)
{
  if (r < 0) r = -r, start += 180;
  if (m.Conformal()) {
    const double x = m.X(cx, cy), y = m.Y(cx, cy), radius = r * std::sqrt(std::fabs(m.Det()));
    if (full) {
      Emit({layer, TDxfEntityKind::Circle, Finite(x), Finite(y), 0, Finite(radius), 0, 0, FColor});
      return;
    }
    // A mirroring map turns the arc around: its end becomes the counterclockwise start.
    const double from = radians(m.Det() < 0 ? start + sweep : start);
    const double dx = m.A * std::cos(from) + m.B * std::sin(from), dy = m.C * std::cos(from) + m.D * std::sin(from);
    const double a1 = degrees(std::atan2(dy, dx));
    Emit({layer, TDxfEntityKind::Arc, Finite(x), Finite(y), 0, Finite(radius), Finite(a1), Finite(a1 + sweep),
          FColor});
    FTrueArcs.push_back(FOut.FEntities.size() - 1);
    return;
  }
  const int steps =
    std::clamp(static_cast<int>(std::ceil(sweep / (360.0 / TDxf::MaxArcSegments))), 1, TDxf::MaxArcSegments);
  EmitChain(m, steps, [&](int k, double& px, double& py) {
    const double a = radians(start + sweep * k / steps);
    px = cx + r * std::cos(a), py = cy + r * std::sin(a);
  }, layer);
}

void TFlattener::EmitLine(double x1, double y1, double x2, double y2, std::int16_t layer)
{
  Emit({layer, TDxfEntityKind::Line, Finite(x1), Finite(y1), 0, Finite(x2), Finite(y2), 0, FColor});
}

void TFlattener::Emit(const TDxfEntity& e)
{
  if (FOut.FEntities.size() + FOut.FTexts.size() >= TDxf::MaxEntities)
    throw EReadError(strings::DxfTooManyObjects, FEmitOffset);
  Work();
  FOut.FEntities.push_back(e);
}

// One more item visited while breaking up; the budget bounds the whole reading.
void TFlattener::Work(std::uint64_t n)
{
  FOut.FWork += n;
  if (FOut.FWork > TDxf::MaxWork) throw EReadError(strings::DxfTooManyObjects, FEmitOffset);
  if ((FOut.FWork & 0xFFFF) < n && FTick) FTick();
}

// A computed coordinate as a single; a placement that carries it out of range makes the
// file unreadable like a number out of range in it.
float TFlattener::Finite(double v) const
{
  if (!(std::fabs(v) <= std::numeric_limits<float>::max())) throw EReadError(strings::DxfNumberOutOfRange, FEmitOffset);
  return static_cast<float>(v);
}

void TFlattener::AngleArcs()
{
  const double base = FOut.FAngBase;
  const bool clockwise = FOut.FAngDir == 1;
  for (std::size_t i : FTrueArcs) {
    TDxfEntity& e = FOut.FEntities[i];
    const auto stored = [&](float a) { return static_cast<float>(clockwise ? base - double(a) : double(a) - base); };
    e.Y2 = stored(e.Y2);
    e.Z2 = stored(e.Z2);
  }
}

} // namespace sonvela::dxf
