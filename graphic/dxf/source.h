// Entities as they are read, before they are broken into lines, arcs and texts: what every
// kind's parser fills, what block definitions keep, and the plane maps that carry them.
#pragma once
#include "graphic/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace sonvela::dxf {

enum class TSourceKind {
  Line, Circle, Arc, LwPolyline, Polyline, Insert,
  Text, Attrib, MText, Dimension, Ellipse, Spline, Solid, Hatch, Point
};

struct TVertex {
  float X = 0, Y = 0, Bulge = 0;  // a spline's control point keeps its weight in Bulge
};

struct TSourceEntity;

// The points of a curve that is not a line or an arc: a spline's control and fit points
// and knots. A hatch keeps its boundary as parts of the kinds above.
struct TCurve {
  int Degree = 3;
  std::vector<double> Knots;
  std::vector<TVertex> Fit;
  std::vector<TSourceEntity> Parts;  // hatch boundary
};

// What an INSERT adds to an entity; its attributes follow it in the file.
struct TPlacement {
  std::string Block;
  float ScaleX = 1, ScaleY = 1, Rotation = 0;
  std::int32_t Columns = 1, Rows = 1;
  float ColumnSpacing = 0, RowSpacing = 0;
  bool AttributesFollow = false;  // group 66
  std::vector<TSourceEntity> Attributes;
};

// One line of a text laid out in the text's own frame: X along its direction from the
// insertion point, Y across it, to the line's alignment point.
struct TTextLine {
  std::uint32_t String = 0;
  float X = 0, Y = 0;
  float Height = 0;
  float Width = 0;  // measured, in drawing units
  float WidthFactor = 1;
  TTextHAlign HAlign = TTextHAlign::Left;
  TTextVAlign VAlign = TTextVAlign::Baseline;
};

// What a TEXT, ATTRIB or MTEXT adds to an entity.
struct TTextData {
  // TEXT and ATTRIB: width factor (41), slant in degrees (51), mirror flags (71: 2 backward,
  // 4 upside down), justification (72, and 73 or 74), the alignment point (11).
  float WidthFactor = 1, Oblique = 0;
  std::int32_t Mirror = 0;
  std::int32_t HJustify = 0, VJustify = 0;
  bool HasAlign = false;
  float AlignX = 0, AlignY = 0;
  // MTEXT: the text with its codes, reference width (41), line spacing factor (44),
  // attachment point (71), direction (11), columns (R2018: count, width, gutter, height).
  std::string Raw;
  float RefWidth = 0, LineSpacing = 1;
  std::int32_t Attachment = 1;
  bool HasDirection = false;
  float DirX = 1, DirY = 0;
  std::int32_t Columns = 0;
  float ColumnWidth = 0, Gutter = 0, ColumnHeight = 0;
  // After "101 Embedded Object" the groups describe the columns, not the text.
  bool Embedded = false;
  std::vector<TTextLine> Lines;  // laid out when the entity is complete
};

// An entity kept as read, to be broken into lines and arcs. Kept small, since blocks may
// hold many of them.
struct TSourceEntity {
  static constexpr std::int16_t InheritLayer = -1;  // layer "0" inside a block
  static constexpr std::uint32_t NoString = std::numeric_limits<std::uint32_t>::max();

  TSourceKind Kind = TSourceKind::Line;
  bool PaperSpace = false;
  bool Invisible = false;  // group 60
  std::int16_t Layer = 0;
  std::int32_t Flags = 0;  // polylines: 1 closed, 8 3D, 16 polygon mesh, 64 polyface mesh
  // Line start, circle or arc centre, insertion point; Z1 is the elevation.
  float X1 = 0, Y1 = 0, Z1 = 0;
  float X2 = 0, Y2 = 0, Z2 = 0;  // line end
  float Radius = 0, Start = 0, End = 0;
  float Nx = 0, Ny = 0, Nz = 1;  // extrusion direction
  // Colour number: 256 by layer, 0 by block, 1..255 the colour itself.
  std::int16_t Color = 256;
  // Texts: the string (TEXT, ATTRIB; none when it never came), the height, the turn in Start.
  std::uint32_t String = NoString;
  float Height = 0;
  std::vector<TVertex> Vertices;  // polylines, solids, spline control points
  std::unique_ptr<TPlacement> Placement;  // INSERT and DIMENSION only
  std::unique_ptr<TCurve> Curve;  // SPLINE and HATCH only
  std::unique_ptr<TTextData> Text;  // TEXT, ATTRIB and MTEXT only
};

struct TBlock {
  std::string Name;
  double BaseX = 0, BaseY = 0;
  bool PaperSpace = false;  // a layout's sheet, never part of the plan
  std::vector<TSourceEntity> Entities;
};

inline double radians(double degrees) { return degrees * std::numbers::pi / 180; }
inline double degrees(double radians) { return radians * 180 / std::numbers::pi; }

// The counterclockwise sweep from start to end in degrees, in (0, 360]: equal angles make
// a full turn.
inline double sweepOf(double start, double end)
{
  double sweep = std::fmod(end - start, 360.0);
  if (sweep <= 0) sweep += 360;
  return sweep;
}

// A plane affine map (x, y) -> (A x + B y + E, C x + D y + F): how a placed block, or an
// entity's own coordinate system, carries its points into the drawing.
struct TAffine {
  double A = 1, B = 0, C = 0, D = 1, E = 0, F = 0;

  double X(double x, double y) const { return A * x + B * y + E; }
  double Y(double x, double y) const { return C * x + D * y + F; }
  // This map applied after inner.
  TAffine operator*(const TAffine& in) const
  {
    return {A * in.A + B * in.C, A * in.B + B * in.D, C * in.A + D * in.C, C * in.B + D * in.D,
            A * in.E + B * in.F + E, C * in.E + D * in.F + F};
  }
  double Det() const { return A * D - B * C; }
  // Circles stay circles: the columns are orthogonal and equally long (rotation, uniform
  // scale, mirroring).
  bool Conformal() const
  {
    const double l1 = A * A + C * C, l2 = B * B + D * D, tolerance = 1e-9 * (l1 + l2);
    return std::fabs(A * B + C * D) <= tolerance && std::fabs(l1 - l2) <= tolerance;
  }

  static TAffine Translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
  static TAffine Scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static TAffine Rotate(double degrees);
};

// From an entity's own coordinate system, given by its extrusion direction (the arbitrary
// axis rule of the format) and elevation, to the drawing's plane. A direction of (0, 0, -1),
// which mirrored entities carry, flips X.
TAffine objectToWorld(double nx, double ny, double nz, double elevation);

} // namespace sonvela::dxf
