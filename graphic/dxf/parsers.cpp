// One parser per entity kind and the table that finds them by name.
#include "graphic/dxf/parsers.h"

#include "core/errors.h"
#include "graphic/dxf.h"
#include "graphic/dxf/text.h"
#include "graphic/strings.h"

#include <array>

namespace sonvela::dxf {

// The throw comes before Store, so a refused vertex is never counted. The new vertex has Y 0 until
// group 20 sets it, and a bulge of 1, which a spline vertex keeps as its weight when
// TSplineParser::Finish does not replace it.
void TParseContext::AddVertex(std::vector<TVertex>& list, float x)
{
  if (list.size() >= TDxf::MaxVertices) throw EReadError(strings::DxfTooManyObjects, Tag().CodeOffset);
  Store(0);
  list.push_back({x, 0, 1});
}

namespace {

// The X, Y, Z of a point with codes 10 + n, 20 + n, 30 + n.
bool takePoint(TParseContext& c, int n, float& x, float& y, float* z = nullptr)
{
  // Returns true when the code belongs to this point. A 30 + n code with no z pointer still
  // returns true, so a caller does not go on to try the next point with it.
  const std::int32_t code = c.Tag().Code;
  if (code == 10 + n) x = c.Single();
  else if (code == 20 + n) y = c.Single();
  else if (code == 30 + n && z) *z = c.Single();
  else return code == 30 + n;
  return true;
}

struct TLineParser {
  static void Take(TParseContext& c, TSourceEntity& e)
  {
    // For example, code 11 fails the first call for point 0, and the second call then stores it in
    // X2.
    if (!takePoint(c, 0, e.X1, e.Y1, &e.Z1)) takePoint(c, 1, e.X2, e.Y2, &e.Z2);
  }
};

struct TCircleParser {
  static void Take(TParseContext& c, TSourceEntity& e)
  {
    if (c.Tag().Code == 40) e.Radius = c.Single();
    else takePoint(c, 0, e.X1, e.Y1, &e.Z1);
  }
};

struct TArcParser {
  static void Take(TParseContext& c, TSourceEntity& e)
  {
    switch (c.Tag().Code) {
    // Start and end angles are stored as read; everything else, such as the centre and radius, is
    // taken as for a circle.
    case 50: e.Start = c.Single(); break;
    case 51: e.End = c.Single(); break;
    default: TCircleParser::Take(c, e); break;
    }
  }
};

struct TPointParser {
  // No z is passed, so group 30 is accepted and dropped.
  static void Take(TParseContext& c, TSourceEntity& e) { takePoint(c, 0, e.X1, e.Y1); }
};

struct TLwPolylineParser {
  static void Take(TParseContext& c, TSourceEntity& e)
  {
    switch (c.Tag().Code) {
    case 10:
      // Each X starts a vertex; its Y and bulge follow.
      if (e.Vertices.size() >= TDxf::MaxVertices) throw EReadError(strings::DxfTooManyObjects, c.Tag().CodeOffset);
      // Unlike AddVertex, this gives the vertex a bulge of 0 and does not call Store; the vertices
      // are counted when Place puts the entity into a block.
      e.Vertices.push_back({c.Single(), 0, 0});
      break;
    case 20: if (!e.Vertices.empty()) e.Vertices.back().Y = c.Single(); break;
    case 42: if (!e.Vertices.empty()) e.Vertices.back().Bulge = c.Single(); break;
    case 38: e.Z1 = c.Single(); break;
    case 70: e.Flags = c.Integer(); break;
    default: break;
    }
  }
};

// Its vertices follow as entities of their own, up to SEQEND.
struct TPolylineParser {
  static void Take(TParseContext& c, TSourceEntity& e)
  {
    // Only the elevation and flags are taken here; the reader appends the vertices from the VERTEX
    // entities that follow.
    if (c.Tag().Code == 30) e.Z1 = c.Single();
    else if (c.Tag().Code == 70) e.Flags = c.Integer();
  }
};

struct TInsertParser {
  // Take dereferences Placement, so it is allocated before the first group.
  static void Begin(TSourceEntity& e) { e.Placement = std::make_unique<TPlacement>(); }
  static void Take(TParseContext& c, TSourceEntity& e)
  {
    TPlacement& p = *e.Placement;
    switch (c.Tag().Code) {
    case 2: p.Block = decodeName(c.Tag().String); break;
    case 41: p.ScaleX = c.Single(); break;
    case 42: p.ScaleY = c.Single(); break;
    case 44: p.ColumnSpacing = c.Single(); break;
    case 45: p.RowSpacing = c.Single(); break;
    case 50: p.Rotation = c.Single(); break;
    // A nonzero group 66 makes FinishSource keep the INSERT open, so the following ATTRIB entities
    // are gathered into it.
    case 66: p.AttributesFollow = c.Integer() != 0; break;
    case 70: p.Columns = c.Integer(); break;
    case 71: p.Rows = c.Integer(); break;
    default: takePoint(c, 0, e.X1, e.Y1, &e.Z1); break;
    }
  }
};

// A dimension places its block of lines, arrows and figures as it stands.
struct TDimensionParser {
  static void Begin(TSourceEntity& e) { e.Placement = std::make_unique<TPlacement>(); }
  static void Take(TParseContext& c, TSourceEntity& e)
  {
    // Only the block name is taken; all other groups of a dimension are ignored.
    if (c.Tag().Code == 2) e.Placement->Block = decodeName(c.Tag().String);
  }
};

// TEXT and ATTRIB; an attribute's vertical justification is group 74, a text's 73. What
// follows "101 Embedded Object" of a multi-line attribute describes its MTEXT, not it.
template <int VerticalCode>
struct TTextParser {
  static void Begin(TSourceEntity& e) { e.Text = std::make_unique<TTextData>(); }
  static void Take(TParseContext& c, TSourceEntity& e)
  {
    TTextData& t = *e.Text;
    const std::int32_t code = c.Tag().Code;
    // Once group 101 is seen, Embedded stays true and every later group of the entity is ignored.
    if (code == 101) t.Embedded = true;
    if (t.Embedded) return;
    switch (code) {
    // The decoded plain text is interned, and e.String keeps only its index.
    case 1: e.String = c.Intern(plainText(decodeText(c.Tag().String), false)); break;
    case 11: t.AlignX = c.Single(), t.HasAlign = true; break;
    case 21: t.AlignY = c.Single(), t.HasAlign = true; break;
    case 40: e.Height = c.Single(); break;
    case 41: t.WidthFactor = c.Single(); break;
    case 50: e.Start = c.Single(); break;
    case 51: t.Oblique = c.Single(); break;
    case 70: e.Flags = c.Integer(); break;  // ATTRIB: 1 invisible
    case 71: t.Mirror = c.Integer(); break;
    case 72: t.HJustify = c.Integer(); break;
    // VerticalCode is 73 for TEXT and 74 for ATTRIB. For an ATTRIB, a group 73 therefore reaches
    // the default case, where takePoint ignores it.
    case VerticalCode: t.VJustify = c.Integer(); break;
    default: takePoint(c, 0, e.X1, e.Y1, &e.Z1); break;
    }
  }
  static void Finish(TParseContext& c, TSourceEntity& e) { layoutText(c, e); }
};

struct TMTextParser {
  static void Begin(TSourceEntity& e) { e.Text = std::make_unique<TTextData>(); }
  static void Take(TParseContext& c, TSourceEntity& e)
  {
    TTextData& t = *e.Text;
    const std::int32_t code = c.Tag().Code;
    if (code == 101) t.Embedded = true;
    if (t.Embedded) {
      // The columns of R2018: type, count, width, gutter, height.
      switch (code) {
      case 72: t.Columns = c.Integer(); break;
      case 44: t.ColumnWidth = c.Single(); break;
      case 45: t.Gutter = c.Single(); break;
      // Only the first column height found is kept, including one from the main group 46 read
      // before the embedded part.
      case 41: if (t.ColumnHeight <= 0) t.ColumnHeight = c.Single(); break;
      case 46: if (t.ColumnHeight <= 0) t.ColumnHeight = c.Single(); break;
      default: break;
      }
      return;
    }
    switch (code) {
    case 1:
    case 3:
      // Long texts come in pieces of group 3 before the last piece in group 1.
      if (t.Raw.size() < TDxf::MaxLineLength) t.Raw += c.Tag().String;
      break;
    case 11: t.DirX = c.Single(), t.HasDirection = true; break;
    case 21: t.DirY = c.Single(), t.HasDirection = true; break;
    case 40: e.Height = c.Single(); break;
    case 41: t.RefWidth = c.Single(); break;
    case 44: t.LineSpacing = c.Single(); break;
    case 46: t.ColumnHeight = c.Single(); break;
    case 50: e.Start = c.Single(); break;
    case 71: t.Attachment = c.Integer(); break;
    default: takePoint(c, 0, e.X1, e.Y1, &e.Z1); break;
    }
  }
  static void Finish(TParseContext& c, TSourceEntity& e) { layoutMText(c, e); }
};

struct TEllipseParser {
  // An ellipse without group 42 ends at 2π.
  static void Begin(TSourceEntity& e) { e.End = static_cast<float>(2 * std::numbers::pi); }
  static void Take(TParseContext& c, TSourceEntity& e)
  {
    switch (c.Tag().Code) {
    case 40: e.Radius = c.Single(); break;  // minor to major axis
    case 41: e.Start = c.Single(); break;  // parameters, radians
    case 42: e.End = c.Single(); break;
    // The centre is 10/20 and the major axis end is 11/21; their Z values are not taken.
    default: if (!takePoint(c, 0, e.X1, e.Y1)) takePoint(c, 1, e.X2, e.Y2); break;
    }
  }
};

struct TSplineParser {
  static void Begin(TSourceEntity& e) { e.Curve = std::make_unique<TCurve>(); }
  static void Take(TParseContext& c, TSourceEntity& e)
  {
    TCurve& k = *e.Curve;
    switch (c.Tag().Code) {
    case 70: e.Flags = c.Integer(); break;
    case 71: k.Degree = c.Integer(); break;
    case 40:
      // Too many knots throw, whereas extra weights in group 41 are only dropped.
      if (k.Knots.size() >= TDxf::MaxVertices) throw EReadError(strings::DxfTooManyObjects, c.Tag().CodeOffset);
      k.Knots.push_back(c.Tag().Real);
      break;
    // Weights wait in the scratch, which StartItem clears for each entity, until Finish can match
    // them to the vertices.
    case 41: if (c.Scratch.Weights.size() < TDxf::MaxVertices) c.Scratch.Weights.push_back(c.Tag().Real); break;
    case 10: c.AddVertex(e.Vertices, c.Single()); break;
    case 20: if (!e.Vertices.empty()) e.Vertices.back().Y = c.Single(); break;
    case 11: c.AddVertex(k.Fit, c.Single()); break;
    case 21: if (!k.Fit.empty()) k.Fit.back().Y = c.Single(); break;
    default: break;
    }
  }
  static void Finish(TParseContext& c, TSourceEntity& e)
  {
    const std::vector<double>& w = c.Scratch.Weights;
    // Weights are copied only when there is exactly one per control point; otherwise every vertex
    // keeps the bulge of 1 that AddVertex gave it.
    if (w.size() == e.Vertices.size())
      for (std::size_t i = 0; i < w.size(); ++i) e.Vertices[i].Bulge = static_cast<float>(w[i]);
  }
};

// SOLID and TRACE: corners 10..13 with their Y in 20..23.
struct TSolidParser {
  // All four corners exist from the start, so any corner index 0 to 3 is valid below.
  static void Begin(TSourceEntity& e) { e.Vertices.resize(4); }
  static void Take(TParseContext& c, TSourceEntity& e)
  {
    // For example, code 12 gives corner 2 and axis 1 (X), code 22 the same corner's Y, and code 30
    // the elevation. Codes 31 to 33, 5 and 40 are rejected.
    const int corner = c.Tag().Code % 10, axis = c.Tag().Code / 10;
    if (corner > 3 || axis < 1 || axis > 3) return;
    if (axis == 3) {
      if (corner == 0) e.Z1 = c.Single();
      return;
    }
    TVertex& v = e.Vertices[corner];
    (axis == 1 ? v.X : v.Y) = c.Single();
    // Bit 1 records that a fourth corner was given, from group 13 or 23.
    if (corner == 3) e.Flags |= 1;
  }
};

} // namespace

// HATCH lives in hatch.cpp: its boundary paths are a small reader of their own.
void beginHatch(TSourceEntity& e);
void takeHatch(TParseContext& c, TSourceEntity& e);
void finishHatch(TParseContext& c, TSourceEntity& e);

namespace {

void noBegin(TSourceEntity&) {}
void noFinish(TParseContext&, TSourceEntity&) {}

template <class P>
constexpr TEntityParser row(std::string_view name, TSourceKind kind)
{
  // Begin and Finish default to no-ops; the requires checks swap in P's own Begin or Finish when P
  // declares one.
  TEntityParser p{name, kind, &noBegin, &P::Take, &noFinish};
  if constexpr (requires(TSourceEntity& e) { P::Begin(e); }) p.Begin = &P::Begin;
  if constexpr (requires(TParseContext& c, TSourceEntity& e) { P::Finish(c, e); }) p.Finish = &P::Finish;
  return p;
}

// TRACE shares the SOLID parser and kind. HATCH's row is written out because its functions are
// free functions, not members of a struct.
const std::array Parsers = {
  row<TLineParser>("LINE", TSourceKind::Line),
  row<TCircleParser>("CIRCLE", TSourceKind::Circle),
  row<TArcParser>("ARC", TSourceKind::Arc),
  row<TLwPolylineParser>("LWPOLYLINE", TSourceKind::LwPolyline),
  row<TPolylineParser>("POLYLINE", TSourceKind::Polyline),
  row<TInsertParser>("INSERT", TSourceKind::Insert),
  row<TTextParser<73>>("TEXT", TSourceKind::Text),
  row<TTextParser<74>>("ATTRIB", TSourceKind::Attrib),
  row<TMTextParser>("MTEXT", TSourceKind::MText),
  row<TDimensionParser>("DIMENSION", TSourceKind::Dimension),
  row<TEllipseParser>("ELLIPSE", TSourceKind::Ellipse),
  row<TSplineParser>("SPLINE", TSourceKind::Spline),
  row<TSolidParser>("SOLID", TSourceKind::Solid),
  row<TSolidParser>("TRACE", TSourceKind::Solid),
  TEntityParser{"HATCH", TSourceKind::Hatch, &beginHatch, &takeHatch, &finishHatch},
  row<TPointParser>("POINT", TSourceKind::Point),
};

} // namespace

// This is a linear search for an exact, case-sensitive name. The reader counts a null result as a
// skipped entity.
const TEntityParser* findParser(std::string_view name)
{
  for (const TEntityParser& p : Parsers)
    if (p.Name == name) return &p;
  return nullptr;
}

} // namespace sonvela::dxf
