// The boundary paths of a HATCH: polylines, or edges that are lines, arcs, elliptic arcs
// and splines. What follows the paths (pattern, seed points) is not drawn.
#include "core/errors.h"
#include "graphic/dxf.h"
#include "graphic/dxf/parsers.h"
#include "graphic/strings.h"

namespace sonvela::dxf {

namespace {

// Each polyline path, or each edge, becomes one part of the hatch's curve, counted with Store(1)
// before the MaxVertices check. HatchPart is set to the new back element right after the push, so
// it always points at the latest part even if the push reallocated.
void newPart(TParseContext& c, TCurve& k, TSourceKind kind)
{
  c.Store(1);
  if (k.Parts.size() >= TDxf::MaxVertices) throw EReadError(strings::DxfTooManyObjects, c.Tag().CodeOffset);
  TSourceEntity part;
  part.Kind = kind;
  part.Layer = TSourceEntity::InheritLayer;
  part.Color = 0;
  // takeEdge dereferences this curve for a spline edge's knots and fit points.
  if (kind == TSourceKind::Spline) part.Curve = std::make_unique<TCurve>();
  // An ellipse edge without group 51 runs the full 360 degrees; finishHatch later turns this into
  // radians.
  if (kind == TSourceKind::Ellipse) part.End = 360;
  // On edges, bit 1 means counterclockwise, so an arc without group 73 is not mirrored by
  // finishHatch. A polyline path starts at 0 and gets bit 1 only from a nonzero group 73.
  part.Flags = kind == TSourceKind::LwPolyline ? 0 : 1;
  k.Parts.push_back(std::move(part));
  c.Scratch.HatchPart = &k.Parts.back();
}

void takePolylinePart(TParseContext& c, TSourceEntity& part)
{
  switch (c.Tag().Code) {
  case 73: if (c.Integer()) part.Flags |= 1; break;
  // AddVertex gives a new vertex a bulge of 1, so it is reset to 0 here; the segment stays
  // straight unless group 42 follows.
  case 10: c.AddVertex(part.Vertices, c.Single()); part.Vertices.back().Bulge = 0; break;
  case 20: if (!part.Vertices.empty()) part.Vertices.back().Y = c.Single(); break;
  case 42: if (!part.Vertices.empty()) part.Vertices.back().Bulge = c.Single(); break;
  default: break;
  }
}

void takeEdge(TParseContext& c, TSourceEntity& part)
{
  const std::int32_t code = c.Tag().Code;
  if (part.Kind == TSourceKind::Spline) {
    TCurve& k = *part.Curve;
    // Spline groups are handled here and then return, so they never reach the line and arc fields
    // below. Knots past MaxVertices are dropped without an error, and group 42 keeps a control
    // point's weight in Bulge.
    if (code == 94) k.Degree = c.Integer();
    else if (code == 40 && k.Knots.size() < TDxf::MaxVertices) k.Knots.push_back(c.Tag().Real);
    else if (code == 10) c.AddVertex(part.Vertices, c.Single());
    else if (code == 20 && !part.Vertices.empty()) part.Vertices.back().Y = c.Single();
    else if (code == 42 && !part.Vertices.empty()) part.Vertices.back().Bulge = c.Single();
    else if (code == 11) c.AddVertex(k.Fit, c.Single());
    else if (code == 21 && !k.Fit.empty()) k.Fit.back().Y = c.Single();
    return;
  }
  switch (code) {
  // For a line these are its two ends; for an arc or ellipse, 10/20 is the centre and 11/21 the
  // end of the major axis.
  case 10: part.X1 = c.Single(); break;
  case 20: part.Y1 = c.Single(); break;
  case 11: part.X2 = c.Single(); break;
  case 21: part.Y2 = c.Single(); break;
  default: break;
  }
  if (part.Kind == TSourceKind::Line) return;
  switch (code) {
  case 40: part.Radius = c.Single(); break;
  case 50: part.Start = c.Single(); break;
  case 51: part.End = c.Single(); break;
  case 73: part.Flags = c.Integer(); break;  // 1 counterclockwise
  default: break;
  }
}

} // namespace

// takeHatch dereferences e.Curve, so this must run before any group of the entity.
void beginHatch(TSourceEntity& e) { e.Curve = std::make_unique<TCurve>(); }

void takeHatch(TParseContext& c, TSourceEntity& e)
{
  TParseContext::TScratch& s = c.Scratch;
  const std::int32_t code = c.Tag().Code;
  if (s.HatchStage == 0) {
    if (code == 30) e.Z1 = c.Single();
    else if (code == 91) s.HatchStage = 1;
    return;
  }
  if (s.HatchStage == 2) return;
  // Group 75 follows the last path; stage 2 then ignores the rest of the entity.
  if (code == 75) {
    s.HatchStage = 2;
    return;
  }
  if (code == 92) {
    s.HatchPolyline = (c.Integer() & 2) != 0;
    if (s.HatchPolyline) newPart(c, *e.Curve, TSourceKind::LwPolyline);
    else s.HatchPart = nullptr;
    return;
  }
  // In a polyline path, group 72 is the has-bulge flag rather than an edge type, hence the check.
  if (!s.HatchPolyline && code == 72) {
    switch (c.Integer()) {
    case 1: newPart(c, *e.Curve, TSourceKind::Line); break;
    case 2: newPart(c, *e.Curve, TSourceKind::Arc); break;
    case 3: newPart(c, *e.Curve, TSourceKind::Ellipse); break;
    case 4: newPart(c, *e.Curve, TSourceKind::Spline); break;
    // An unknown edge type clears the part, so its groups are dropped at the next check.
    default: s.HatchPart = nullptr; break;
    }
    return;
  }
  if (!s.HatchPart) return;
  if (s.HatchPolyline) takePolylinePart(c, *s.HatchPart);
  else takeEdge(c, *s.HatchPart);
}

// Edges as the breaking up takes them: arcs and elliptic arcs counterclockwise in degrees,
// elliptic ones with their parameters in radians.
void finishHatch(TParseContext&, TSourceEntity& e)
{
  for (TSourceEntity& part : e.Curve->Parts) {
    if (part.Kind != TSourceKind::Arc && part.Kind != TSourceKind::Ellipse) continue;
    if (!(part.Flags & 1)) {
      // A clockwise edge keeps its angles measured clockwise: the same curve runs
      // counterclockwise from the mirrored end to the mirrored start.
      const float start = part.Start;
      // For example, a clockwise arc from 30 to 90 becomes one from 270 to 330.
      part.Start = 360 - part.End;
      part.End = 360 - start;
    }
    if (part.Kind == TSourceKind::Ellipse) {
      // A whole ellipse of 0 to 360 becomes 0 to 2π.
      part.Start = static_cast<float>(radians(part.Start));
      part.End = static_cast<float>(radians(part.End));
    }
  }
}

} // namespace sonvela::dxf
