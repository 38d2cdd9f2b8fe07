// The DXF reader: group pairs, tables, entities, extents, painting and hostile files.
#include "graphic/dxf.h"

#include "core/errors.h"
#include "graphic/strings.h"
#include "support/recording_canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <numbers>
#include <sstream>
#include <streambuf>

namespace sonvela {
namespace {

using testing::TRecordingCanvas;

const std::string FixtureDir = std::string(SONVELA_TEST_DIR) + "/fixtures/";

// A DXF text from alternating code and value lines.
std::string dxfText(std::initializer_list<const char*> lines, const char* eol = "\n")
{
  std::string s;
  for (const char* l : lines) s += std::string(l) + eol;
  return s;
}

TDxf loadText(const std::string& text)
{
  TDxf dxf;
  std::istringstream in(text);
  dxf.LoadFromStream(in);
  return dxf;
}

// The detail of the read error a text raises, or "" when it loads.
std::string loadError(const std::string& text)
{
  try {
    loadText(text);
  } catch (const EReadError& e) {
    return e.detail();
  }
  return "";
}

// Entities of one section, with the extents (0, 0)-(100, 100) in the header.
std::string drawing(std::initializer_list<const char*> header, std::initializer_list<const char*> entities)
{
  std::string s = dxfText({"0", "SECTION", "2", "HEADER", "9", "$EXTMIN", "10", "0", "20", "0", "9", "$EXTMAX",
                           "10", "100", "20", "100"});
  s += dxfText(header);
  s += dxfText({"0", "ENDSEC", "0", "SECTION", "2", "ENTITIES"});
  s += dxfText(entities);
  s += dxfText({"0", "ENDSEC", "0", "EOF"});
  return s;
}

// Paints with the header's box fitted into the rectangle as Draw fits the extents: the
// painting tests keep their frame whatever the entities' own box.
void drawInHeaderBox(const TDxf& dxf, TCanvas& canvas, const TRect& r)
{
  const auto extent = [](float from, float to) { return to == from ? 1.0 : double(to) - double(from); };
  const double sx = (double(r.Right) - r.Left - 1) / extent(dxf.HeaderMin().X, dxf.HeaderMax().X);
  const double sy = (double(r.Top) - r.Bottom + 1) / extent(dxf.HeaderMin().Y, dxf.HeaderMax().Y);
  dxf.DrawMapped(canvas, sx, sy, r.Left - dxf.HeaderMin().X * sx, r.Bottom - dxf.HeaderMin().Y * sy - 1);
}

TEST(DxfRead, PlanFixtureInEveryLineEndStyle)
{
  // The same hand-written plan with CR LF, LF and CR line ends, padded group codes and
  // trailing blanks, a leading comment, a block that is not drawn and a text entity.
  for (const char* name : {"plan_crlf.dxf", "plan_lf.dxf", "plan_cr.dxf"}) {
    SCOPED_TRACE(name);
    TDxf dxf;
    dxf.LoadFromFile(FixtureDir + name);
    EXPECT_FALSE(dxf.GetEmpty());

    // Extents relative to the UCS origin (100, 50, 0); "550,0" uses a decimal comma.
    EXPECT_EQ(dxf.Min(), (TDxfPoint{0, 0, 0}));
    EXPECT_EQ(dxf.Max(), (TDxfPoint{1000, 500, 0}));
    EXPECT_EQ(dxf.HeaderMax(), dxf.Max());
    EXPECT_EQ(dxf.GetWidth(), 1000);
    EXPECT_EQ(dxf.GetHeight(), 500);
    // $ANGDIR is not the angle direction: arcs in a DXF always run counterclockwise.
    EXPECT_EQ(dxf.AngDir(), 0);
    // What is drawn spans the header's box exactly.
    EXPECT_EQ(dxf.ExtentsSource(), TDxfExtentsSource::Entities);
    EXPECT_EQ(dxf.EntityCounts(), (TDxfEntityCounts{.Line = 2, .Circle = 1, .Arc = 1}));

    ASSERT_EQ(dxf.LineTypes().size(), 2u);
    EXPECT_EQ(dxf.LineTypes()[0], (TDxfLineType{"CONTINUOUS", 0}));
    EXPECT_EQ(dxf.LineTypes()[1], (TDxfLineType{"DASHED", 2}));
    ASSERT_EQ(dxf.Layers().size(), 3u);
    EXPECT_EQ(dxf.Layers()[0], (TDxfLayer{"0", 7, 0}));
    EXPECT_EQ(dxf.Layers()[1], (TDxfLayer{"WALLS", -3, 1}));
    // A Windows-1251 name comes out in UTF-8; an unknown line type is line type 0.
    EXPECT_EQ(dxf.Layers()[2], (TDxfLayer{"ЗАЛ", 4, 0}));

    // WALLS is switched off (colour -3): its line is not drawn. Colours come by layer.
    using K = TDxfEntityKind;
    const std::vector<TDxfEntity> expected = {
      {0, K::Circle, 500, 250, 0, 100, 0, 0, 7},
      {2, K::Arc, 500, 250, 0, 200, 0, 90, 4},
      {0, K::Line, 0, 500, 0, 1000, 0, 0, 7},  // on a layer not in the table: layer 0
    };
    EXPECT_EQ(dxf.Entities(), expected);
  }
}

TEST(DxfRead, GroupValuesAndDefaults)
{
  // Values that are no number read as 0. No extents in the header: the entities' box.
  const TDxf dxf = loadText(dxfText({"0", "SECTION", "2", "ENTITIES",
                                     "0", "LINE", "10", "nan", "20", "1.5e1", "30", "abc", "11", "-.5", "21", "+2", "31", "",
                                     "0", "CIRCLE", "10", "inf", "20", "0x10", "40", "3,25",
                                     "0", "ENDSEC", "0", "EOF"}));
  EXPECT_EQ(dxf.HeaderMax(), (TDxfPoint{1, 1, 1}));
  EXPECT_EQ(dxf.ExtentsSource(), TDxfExtentsSource::Entities);
  EXPECT_EQ(dxf.Min(), (TDxfPoint{-3.25f, -3.25f, 0}));
  EXPECT_EQ(dxf.Max(), (TDxfPoint{3.25f, 15, 0}));
  ASSERT_EQ(dxf.Entities().size(), 2u);
  EXPECT_EQ(dxf.Entities()[0], (TDxfEntity{0, TDxfEntityKind::Line, 0, 15, 0, -0.5f, 2, 0, 7}));
  EXPECT_EQ(dxf.Entities()[1], (TDxfEntity{0, TDxfEntityKind::Circle, 0, 0, 0, 3.25f, 0, 0, 7}));
}

TEST(DxfRead, ByteOrderMarkAndMissingEndOfFile)
{
  // A UTF-8 mark before the first code; a file that ends without ENDSEC and EOF keeps the
  // entity it ended in.
  const TDxf dxf = loadText("\xEF\xBB\xBF" + dxfText({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "10", "1", "11", "2"}));
  ASSERT_EQ(dxf.Entities().size(), 1u);
  EXPECT_EQ(dxf.Entities()[0].X2, 2);
}

TEST(DxfRead, Errors)
{
  struct TCase {
    const char* what;
    std::string text;
    const char* detail;
  };
  const std::string longLine(TDxf::MaxLineLength + 1, 'x');
  const TCase cases[] = {
    {"empty file", "", strings::DxfInvalidFile},
    {"only a comment", dxfText({"999", "nothing here"}), strings::DxfInvalidFile},
    {"first pair no section", dxfText({"0", "ENTITIES", "0", "EOF"}), strings::DxfInvalidFile},
    {"first code not 0", dxfText({"2", "SECTION", "0", "EOF"}), strings::DxfInvalidFile},
    {"three code lines no integers", dxfText({"0", "SECTION", "2", "HEADER", "x", "y", "z", "9"}), strings::DxfInvalidFile},
    {"code beyond 32 bits", dxfText({"0", "SECTION", "99999999999", "", "x"}), strings::DxfInvalidFile},
    {"binary junk", std::string("\x00\x01\x02\xff\r\n\x7f\x80\r\n\x10", 11), strings::DxfInvalidFile},
    {"endless line", longLine, strings::DxfInvalidFile},
    {"coordinate beyond single range",
     dxfText({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "10", "1e39"}), strings::DxfNumberOutOfRange},
    {"coordinate beyond double range",
     dxfText({"0", "SECTION", "2", "ENTITIES", "0", "CIRCLE", "40", "-1e400"}), strings::DxfNumberOutOfRange},
    {"coordinate minus origin overflows",
     dxfText({"0", "SECTION", "2", "HEADER", "9", "$UCSORG", "10", "-3e38", "0", "ENDSEC",
              "0", "SECTION", "2", "ENTITIES", "0", "LINE", "10", "3e38"}), strings::DxfNumberOutOfRange},
    {"header extent beyond range",
     dxfText({"0", "SECTION", "2", "HEADER", "9", "$EXTMAX", "20", "1e40"}), strings::DxfNumberOutOfRange},
    {"placement carries a point beyond range",
     dxfText({"0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "2", "B", "0", "LINE", "11", "1e10", "0", "ENDBLK", "0", "ENDSEC",
              "0", "SECTION", "2", "ENTITIES", "0", "INSERT", "2", "B", "41", "1e30", "0", "ENDSEC", "0", "EOF"}),
     strings::DxfNumberOutOfRange},
  };
  for (const TCase& c : cases) EXPECT_EQ(loadError(c.text), c.detail) << c.what;

  // Values nobody uses may be of any size; a wrong code line or two is skipped.
  EXPECT_EQ(loadError(dxfText({"0", "SECTION", "2", "HEADER", "9", "$PLIMMAX", "10", "1e400", "20", "1e39",
                               "junk", "junk", "0", "ENDSEC", "0", "EOF"})), "");
}

TEST(DxfRead, ErrorNamesTheOffsetOfTheBadLine)
{
  const std::string text = dxfText({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "10", "1e39"}, "\r\n");
  try {
    loadText(text);
    FAIL() << "no error";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.offset(), text.find("1e39"));
  }
}

TEST(DxfRead, FailedLoadKeepsThePreviousDrawing)
{
  TDxf dxf;
  dxf.LoadFromFile(FixtureDir + "plan_lf.dxf");
  int changes = 0;
  dxf.OnChange = [&] { ++changes; };
  std::istringstream bad(dxfText({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "10", "1e39"}));
  EXPECT_THROW(dxf.LoadFromStream(bad), EReadError);
  EXPECT_EQ(dxf.Entities().size(), 3u);
  EXPECT_EQ(dxf.Layers().size(), 3u);
  EXPECT_EQ(dxf.GetWidth(), 1000);
  EXPECT_EQ(changes, 0);
  EXPECT_THROW(dxf.LoadFromFile(FixtureDir + "no_such_file.dxf"), EReadError);
  EXPECT_EQ(dxf.Entities().size(), 3u);
}

// Input without end: a head, then a pattern repeated forever.
class TEndlessBuffer : public std::streambuf {
public:
  TEndlessBuffer(std::string head, const std::string& pattern) : FHead(std::move(head))
  {
    for (int i = 0; i < 4096; ++i) FChunk += pattern;
  }

protected:
  int_type underflow() override
  {
    std::string& next = FHeadDone || FHead.empty() ? FChunk : FHead;
    FHeadDone = true;
    setg(next.data(), next.data(), next.data() + next.size());
    return traits_type::to_int_type(next[0]);
  }

private:
  std::string FHead;
  std::string FChunk;
  bool FHeadDone = false;
};

TEST(DxfRead, EndlessStreamsEndInAnError)
{
  struct TCase {
    std::string head;
    std::string pattern;
    const char* detail;
  };
  const TCase cases[] = {
    {"", std::string(1, '\0'), strings::DxfInvalidFile},
    {dxfText({"0", "SECTION", "2", "ENTITIES"}), "0\nLINE\n", strings::DxfTooManyObjects},
    {dxfText({"0", "SECTION", "2", "TABLES"}), "0\nLAYER\n2\nA\n", strings::DxfTooManyObjects},
    // What blocks keep, and the vertices of one polyline, are bounded as well.
    {dxfText({"0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "2", "A"}), "0\nLINE\n", strings::DxfTooManyObjects},
    {dxfText({"0", "SECTION", "2", "ENTITIES", "0", "LWPOLYLINE"}), "10\n1\n", strings::DxfTooManyObjects},
    {dxfText({"0", "SECTION", "2", "ENTITIES", "0", "POLYLINE"}), "0\nVERTEX\n", strings::DxfTooManyObjects},
  };
  for (const TCase& c : cases) {
    TEndlessBuffer endless(c.head, c.pattern);
    std::istream in(&endless);
    std::string detail;
    try {
      TDxf().LoadFromStream(in);
    } catch (const EReadError& e) {
      detail = e.detail();
    }
    EXPECT_EQ(detail, c.detail) << c.pattern;
  }
}

TEST(DxfDraw, PlanPensAndPositions)
{
  TDxf dxf;
  dxf.SetSystemColors(clBlack, clRed);
  dxf.LoadFromFile(FixtureDir + "plan_crlf.dxf");
  TRecordingCanvas canvas;
  canvas.Brush.Style = TBrushStyle::Solid;
  // 1001 × 501 pixels for 1000 × 500 units: one pixel per unit, Y flipped.
  dxf.Draw(canvas, {0, 0, 1001, 501});

  // The switched-off layer WALLS is not drawn; the text comes last, on its point (300, 300)
  // less the UCS origin, 25 units tall, its Windows-1251 characters in UTF-8.
  ASSERT_EQ(canvas.Ops.size(), 5u);
  EXPECT_EQ(canvas.Ops[4].Kind, "ScaledText");
  EXPECT_EQ(canvas.Ops[4].Text, "Сцена");
  EXPECT_EQ(canvas.Ops[4].Points[0], (TPoint{200, 250}));
  EXPECT_DOUBLE_EQ(canvas.Ops[4].TextHeight, 25);
  EXPECT_EQ(canvas.Ops[4].Font.Color, dxf.PenColor(7));
  const auto& ops = canvas.Ops;
  for (const auto& op : ops) EXPECT_EQ(op.Brush.Style, TBrushStyle::Clear);
  // Layer 0, colour 7: window text, lightened, solid.
  EXPECT_EQ(ops[0].Kind, "Ellipse");
  EXPECT_EQ(ops[0].Points, (std::vector<TPoint>{{400, 150}, {600, 350}}));
  EXPECT_EQ(ops[0].Pen.Color, dxf.PenColor(7));
  EXPECT_EQ(ops[0].Pen.Style, TPenStyle::Solid);
  // Layer ЗАЛ, colour 4 (cyan): the upper right quarter of the circle around (500, 250).
  EXPECT_EQ(ops[1].Kind, "Arc");
  EXPECT_EQ(ops[1].Points, (std::vector<TPoint>{{300, 50}, {700, 450}, {700, 250}, {500, 50}}));
  EXPECT_EQ(ops[1].Pen.Color, dxf.PenColor(4));
  // The entity on a layer missing from the table takes layer 0's pen.
  EXPECT_EQ(ops[2].Kind, "Line");
  EXPECT_EQ(ops[2].Points, (std::vector<TPoint>{{0, 0}, {1000, 500}}));
  EXPECT_EQ(ops[2].Pen.Color, dxf.PenColor(7));
  EXPECT_EQ(ops[2].Pen.Style, TPenStyle::Solid);
  EXPECT_EQ(ops[3].Kind, "Pixel");
}

TEST(DxfDraw, ArcsAndTheAngleBase)
{
  // An arc of radius 40 around (50, 50) in a 101 × 101 rectangle: pixel = (x, 100 - y).
  struct TCase {
    const char* angBase;
    const char* angDir;
    const char* start;
    const char* end;
    TPoint from, to;
  };
  const TCase cases[] = {
    {"0", "0", "0", "90", {90, 50}, {50, 10}},     // upper right quarter
    {"90", "0", "0", "90", {50, 10}, {10, 50}},    // upper left quarter
    {"0", "0", "180", "360", {10, 50}, {90, 50}},  // lower half
    {"0", "1", "0", "90", {90, 50}, {50, 90}},     // a clockwise direction negates the angles
    {"-90", "0", "90", "180", {90, 50}, {50, 10}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.angBase) + " " + c.angDir + " " + c.start + " " + c.end);
    const TDxf dxf = loadText(drawing({"9", "$ANGBASE", "50", c.angBase, "70", c.angDir},
                                      {"0", "ARC", "10", "50", "20", "50", "40", "40", "50", c.start, "51", c.end}));
    TRecordingCanvas canvas;
    drawInHeaderBox(dxf, canvas, {0, 0, 101, 101});
    ASSERT_EQ(canvas.Ops.size(), 1u);
    EXPECT_EQ(canvas.Ops[0].Points, (std::vector<TPoint>{{10, 10}, {90, 90}, c.from, c.to}));
  }
}

TEST(DxfDraw, FittingIntoTheRectangle)
{
  // Without header extents the entities' box fills the rectangle.
  const TDxf unit = loadText(dxfText({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "11", "1", "21", "1",
                                      "0", "ENDSEC", "0", "EOF"}));
  TRecordingCanvas canvas;
  unit.Draw(canvas, {10, 20, 211, 121});
  ASSERT_FALSE(canvas.Ops.empty());
  EXPECT_EQ(canvas.Ops[0].Points, (std::vector<TPoint>{{10, 120}, {210, 20}}));

  // Halves round to even: 0.5 units at 3 pixels per unit from pixel 0.
  const TDxf halves = loadText(drawing({}, {"0", "LINE", "10", "0.5", "20", "0.5", "11", "1.5", "21", "1.5"}));
  TRecordingCanvas small;
  drawInHeaderBox(halves, small, {0, 0, 301, 301});
  EXPECT_EQ(small.Ops[0].Points, (std::vector<TPoint>{{2, 298}, {4, 296}}));

  // An empty drawing paints nothing.
  TRecordingCanvas none;
  TDxf().Draw(none, {0, 0, 100, 100});
  EXPECT_TRUE(none.Ops.empty());
}

TEST(DxfDraw, DegenerateExtentsAndFarEntities)
{
  // Flat extents count as one unit.
  const TDxf point = loadText(dxfText({"0", "SECTION", "2", "HEADER", "9", "$EXTMIN", "10", "5", "20", "5",
                                       "9", "$EXTMAX", "10", "5", "20", "5", "0", "ENDSEC",
                                       "0", "SECTION", "2", "ENTITIES", "0", "POINT", "10", "5", "20", "5",
                                       "0", "ENDSEC", "0", "EOF"}));
  EXPECT_EQ(point.ExtentsSource(), TDxfExtentsSource::Entities);
  TRecordingCanvas dot;
  ASSERT_NO_THROW(point.Draw(dot, {0, 0, 101, 101}));
  ASSERT_EQ(dot.OfKind("Pixel").size(), 1u);
  EXPECT_EQ(dot.OfKind("Pixel")[0].Points[0], (TPoint{0, 100}));

  // Lines running far out are cut, not refused. Nothing throws, and nothing drawn lies
  // beyond the drawing limit.
  const TDxf dxf = loadText(dxfText({"0", "SECTION", "2", "ENTITIES",
                                     "0", "LINE", "10", "5", "20", "5", "11", "3e38", "21", "5",
                                     "0", "CIRCLE", "10", "5", "20", "5", "40", "1e30",
                                     "0", "LINE", "10", "-3e38", "20", "-3e38", "11", "-3e38", "21", "3e38",
                                     "0", "ENDSEC", "0", "EOF"}));
  TRecordingCanvas canvas;
  canvas.Clip = {-100000000, -100000000, 100000000, 100000000};
  ASSERT_NO_THROW(dxf.Draw(canvas, {0, 0, 101, 101}));
  EXPECT_FALSE(canvas.OfKind("Line").empty());
  for (const auto& op : canvas.Ops)
    for (TPoint p : op.Points) EXPECT_LE(std::max(std::abs(double(p.X)), std::abs(double(p.Y))), TDxf::DrawLimit);
}

using TLines = std::vector<std::string>;

std::string dxfLines(const TLines& lines)
{
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

TLines join(std::initializer_list<TLines> parts)
{
  TLines l;
  for (const TLines& p : parts) l.insert(l.end(), p.begin(), p.end());
  return l;
}

// A drawing with the layers 0 (colour 7), L1 (colour 1) and L2 (colour 3), header extents
// (0, 0)-(100, 100) and whatever else the header lines say, and the given blocks and entities.
std::string layeredDrawing(const TLines& blocks, const TLines& entities, const TLines& header = {})
{
  return dxfLines(join({{"0", "SECTION", "2", "HEADER", "9", "$EXTMIN", "10", "0", "20", "0",
                         "9", "$EXTMAX", "10", "100", "20", "100"},
                        header,
                        {"0", "ENDSEC", "0", "SECTION", "2", "TABLES", "0", "TABLE", "2", "LAYER",
                         "0", "LAYER", "2", "0", "62", "7", "0", "LAYER", "2", "L1", "62", "1",
                         "0", "LAYER", "2", "L2", "62", "3", "0", "ENDTAB", "0", "ENDSEC",
                         "0", "SECTION", "2", "BLOCKS"},
                        blocks,
                        {"0", "ENDSEC", "0", "SECTION", "2", "ENTITIES"},
                        entities,
                        {"0", "ENDSEC", "0", "EOF"}}));
}

// A block definition with its base point and entities.
TLines block(const std::string& name, const char* baseX, const char* baseY, const TLines& entities)
{
  return join({{"0", "BLOCK", "8", "0", "2", name, "70", "0", "10", baseX, "20", baseY}, entities,
               {"0", "ENDBLK", "8", "0"}});
}

TLines insert(const std::string& name, const char* x, const char* y, const TLines& more = {})
{
  return join({{"0", "INSERT", "2", name, "10", x, "20", y}, more});
}

double normalAngle(double a)
{
  a = std::fmod(a, 360.0);
  return a < 0 ? a + 360 : a;
}

// Entities field by field to a thousandth of a unit; an arc by its start angle (modulo a
// full turn) and its sweep, which is what is drawn.
void expectEntities(const std::vector<TDxfEntity>& actual, const std::vector<TDxfEntity>& expected)
{
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) {
    SCOPED_TRACE("entity " + std::to_string(i));
    const TDxfEntity& a = actual[i];
    const TDxfEntity& e = expected[i];
    EXPECT_EQ(a.Layer, e.Layer);
    ASSERT_EQ(a.Kind, e.Kind);
    EXPECT_NEAR(a.X1, e.X1, 1e-3);
    EXPECT_NEAR(a.Y1, e.Y1, 1e-3);
    EXPECT_NEAR(a.X2, e.X2, 1e-3);
    if (a.Kind == TDxfEntityKind::Arc) {
      EXPECT_NEAR(normalAngle(a.Y2), normalAngle(e.Y2), 1e-3);
      EXPECT_NEAR(a.Z2 - a.Y2, e.Z2 - e.Y2, 1e-3);
    } else {
      EXPECT_NEAR(a.Y2, e.Y2, 1e-3);
    }
  }
}

using K = TDxfEntityKind;
using TShapes = std::vector<std::pair<std::string, std::vector<TPoint>>>;

TShapes shapes(const TRecordingCanvas& canvas)
{
  TShapes r;
  for (const auto& op : canvas.Ops) r.emplace_back(op.Kind, op.Points);
  return r;
}

TEST(DxfFlatten, LightweightPolylineWithBulgesOnTheCanvas)
{
  // A closed outline: a straight side, a half circle bulging inwards (bulge -1, clockwise),
  // a quarter circle bulging outwards (bulge tan 22.5°), and the closing side. Bulge arcs
  // keep their true place whatever angle base and direction the header gives plain arcs.
  const TLines outline = {"0", "LWPOLYLINE", "90", "4", "70", "1", "10", "10", "20", "10", "10", "90", "20", "10",
                          "42", "-1", "10", "90", "20", "50", "42", "0.41421356237309503", "10", "10", "20", "50"};
  const std::pair<const char*, const char*> angles[] = {{"0", "0"}, {"90", "0"}, {"30", "1"}};
  for (const auto& [angBase, angDir] : angles) {
    SCOPED_TRACE(std::string("$ANGBASE ") + angBase + " direction " + angDir);
    const TDxf plan = loadText(layeredDrawing({}, outline, {"9", "$ANGBASE", "50", angBase, "70", angDir}));
    EXPECT_EQ(plan.EntityCounts(), (TDxfEntityCounts{.LwPolyline = 1}));
    TRecordingCanvas canvas;
    drawInHeaderBox(plan, canvas, {0, 0, 101, 101});  // pixel = (x, 100 - y)
    const TShapes expected = {
      {"Line", {{10, 90}, {90, 90}}}, {"Pixel", {{90, 90}}},
      // Centre (90, 30), radius 20, counterclockwise from 90° to 270°.
      {"Arc", {{70, 50}, {110, 90}, {90, 50}, {90, 90}}},
      // Centre (50, 10), radius 40√2, from 45° to 135°.
      {"Arc", {{-7, 33}, {107, 147}, {90, 50}, {10, 50}}},
      {"Line", {{10, 50}, {10, 90}}}, {"Pixel", {{10, 90}}},
    };
    EXPECT_EQ(shapes(canvas), expected);
  }
}

TEST(DxfFlatten, PolylineKinds)
{
  struct TCase {
    const char* what;
    TLines entities;
    std::vector<TDxfEntity> expected;
  };
  const TCase cases[] = {
    {"old-style polyline, a half circle below its chord, then a side",
     {"0", "POLYLINE", "66", "1", "10", "0", "20", "0", "70", "0",
      "0", "VERTEX", "10", "0", "20", "0", "42", "1", "0", "VERTEX", "10", "20", "20", "0",
      "0", "VERTEX", "10", "20", "20", "20", "0", "SEQEND"},
     {{0, K::Arc, 10, 0, 0, 10, 180, 360}, {0, K::Line, 20, 0, 0, 20, 20, 0}}},
    {"closed; a spline frame's control point is not on the outline",
     {"0", "POLYLINE", "70", "1", "0", "VERTEX", "10", "0", "20", "0", "0", "VERTEX", "10", "99", "20", "99", "70", "16",
      "0", "VERTEX", "10", "10", "20", "0", "0", "VERTEX", "10", "10", "20", "10", "0", "SEQEND"},
     {{0, K::Line, 0, 0, 0, 10, 0, 0}, {0, K::Line, 10, 0, 0, 10, 10, 0}, {0, K::Line, 10, 10, 0, 0, 0, 0}}},
    {"a polygon mesh is a surface, not drawn",
     {"0", "POLYLINE", "70", "16", "0", "VERTEX", "10", "0", "20", "0", "0", "VERTEX", "10", "5", "20", "5", "0", "SEQEND"},
     {}},
    {"a 3D polyline has no bulges",
     {"0", "POLYLINE", "70", "8", "0", "VERTEX", "10", "0", "20", "0", "42", "1", "0", "VERTEX", "10", "5", "20", "5",
      "0", "SEQEND"},
     {{0, K::Line, 0, 0, 0, 5, 5, 0}}},
    {"without SEQEND the next entity ends the polyline",
     {"0", "POLYLINE", "0", "VERTEX", "10", "0", "20", "0", "0", "VERTEX", "10", "5", "20", "5",
      "0", "LINE", "10", "1", "20", "1", "11", "2", "21", "2"},
     {{0, K::Line, 0, 0, 0, 5, 5, 0}, {0, K::Line, 1, 1, 0, 2, 2, 0}}},
    {"extrusion (0, 0, -1) mirrors X, and the bulge with it",
     {"0", "LWPOLYLINE", "70", "0", "10", "0", "20", "0", "42", "1", "10", "10", "20", "0", "10", "10", "20", "7",
      "210", "0", "220", "0", "230", "-1"},
     {{0, K::Arc, -5, 0, 0, 5, 180, 360}, {0, K::Line, -10, 0, 0, -10, 7, 0}}},
    {"paper space is the sheet, not the plan",
     {"0", "LWPOLYLINE", "67", "1", "10", "0", "20", "0", "10", "10", "20", "0"}, {}},
    {"one vertex draws nothing; a repeated closing vertex adds no dot",
     {"0", "LWPOLYLINE", "10", "3", "20", "3", "0", "LWPOLYLINE", "70", "1", "10", "0", "20", "0", "10", "4", "20", "0",
      "10", "0", "20", "0"},
     {{0, K::Line, 0, 0, 0, 4, 0, 0}, {0, K::Line, 4, 0, 0, 0, 0, 0}}},
    {"a layer by name",
     {"0", "LWPOLYLINE", "8", "L2", "10", "1", "20", "2", "10", "3", "20", "4"}, {{2, K::Line, 1, 2, 0, 3, 4, 0}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const TDxf dxf = loadText(layeredDrawing({}, c.entities));
    expectEntities(dxf.Entities(), c.expected);
  }
  const TDxf moved = loadText(layeredDrawing({}, {"0", "LWPOLYLINE", "10", "11", "20", "12", "10", "13", "20", "14"},
                                             {"9", "$UCSORG", "10", "10", "20", "10"}));
  expectEntities(moved.Entities(), {{0, K::Line, 1, 2, 0, 3, 4, 0}});
}

TEST(DxfFlatten, NestedBlocksWithRotationScaleAndLayersOnTheCanvas)
{
  // Block B (base point (1, 1)): a line on layer 0 and a quarter arc on L2. Block ROW places
  // B twice, the second turned by 90°, both on layer 0. The drawing places ROW turned by 90°
  // and doubled, and B mirrored in X, both on L1: what stands on layer 0 in a block takes
  // the layer of the placement, L2 stays L2.
  const TLines blocks = join({block("B", "1", "1", {"0", "LINE", "8", "0", "10", "1", "20", "1", "11", "3", "21", "1",
                                                    "0", "ARC", "8", "L2", "10", "1", "20", "1", "40", "1", "50", "0", "51", "90"}),
                              block("ROW", "0", "0", join({insert("B", "0", "0", {"8", "0"}),
                                                           insert("B", "10", "0", {"8", "0", "50", "90"})}))});
  const TLines entities = join({insert("ROW", "50", "50", {"8", "L1", "41", "2", "42", "2", "50", "90"}),
                                insert("B", "20", "20", {"8", "L1", "41", "-1"})});
  TDxf dxf;
  dxf.SetSystemColors(clBlack, clRed);
  std::istringstream in(layeredDrawing(blocks, entities));
  dxf.LoadFromStream(in);
  EXPECT_EQ(dxf.EntityCounts(), (TDxfEntityCounts{.Insert = 2}));
  expectEntities(dxf.Entities(), {
    {1, K::Line, 50, 50, 0, 50, 54, 0}, {2, K::Arc, 50, 50, 0, 2, 90, 180},
    {1, K::Line, 50, 70, 0, 46, 70, 0}, {2, K::Arc, 50, 70, 0, 2, 180, 270},
    {1, K::Line, 20, 20, 0, 18, 20, 0}, {2, K::Arc, 20, 20, 0, 1, 90, 180},
  });

  TRecordingCanvas canvas;
  drawInHeaderBox(dxf, canvas, {0, 0, 101, 101});  // pixel = (x, 100 - y)
  const TShapes expected = {
    {"Line", {{50, 50}, {50, 46}}}, {"Pixel", {{50, 46}}},
    {"Arc", {{48, 48}, {52, 52}, {50, 48}, {48, 50}}},
    {"Line", {{50, 30}, {46, 30}}}, {"Pixel", {{46, 30}}},
    {"Arc", {{48, 28}, {52, 32}, {48, 30}, {50, 32}}},
    {"Line", {{20, 80}, {18, 80}}}, {"Pixel", {{18, 80}}},
    {"Arc", {{19, 79}, {21, 81}, {20, 79}, {19, 80}}},
  };
  EXPECT_EQ(shapes(canvas), expected);
  // L1 has colour 1, L2 colour 3.
  for (const auto& op : canvas.Ops)
    EXPECT_EQ(op.Pen.Color, op.Kind == "Arc" ? dxf.PenColor(3) : dxf.PenColor(1)) << op.Kind;
}

TEST(DxfFlatten, UnevenScaleAndPlacementArrays)
{
  const TLines blocks = block("B", "0", "0", {"0", "LINE", "11", "2", "0", "ARC", "40", "1", "50", "0", "51", "90"});

  // Stretched twice in X: the arc becomes a chain of lines on the ellipse, a line per
  // 360 / MaxArcSegments degrees.
  const TDxf stretched = loadText(layeredDrawing(blocks, insert("B", "0", "0", {"41", "2"})));
  const auto& e = stretched.Entities();
  const int steps = TDxf::MaxArcSegments / 4;
  ASSERT_EQ(e.size(), 1u + steps);
  expectEntities({e[0]}, {{0, K::Line, 0, 0, 0, 4, 0, 0}});
  for (int k = 1; k <= steps; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(e[k].Kind, K::Line);
    EXPECT_NEAR(e[k].X2 * e[k].X2 / 4 + e[k].Y2 * e[k].Y2, 1, 1e-5);
    if (k > 1) {
      EXPECT_EQ((TDxfPoint{e[k].X1, e[k].Y1}), (TDxfPoint{e[k - 1].X2, e[k - 1].Y2}));
    }
  }
  EXPECT_NEAR(e[1].X1, 2, 1e-6);
  EXPECT_NEAR(e[steps].X2, 0, 1e-6);
  EXPECT_NEAR(e[steps].Y2, 1, 1e-6);

  // Three columns 10 apart and two rows 5 apart, turned by 90° with the placement.
  const TDxf array = loadText(layeredDrawing(blocks, insert("B", "0", "0", {"50", "90", "70", "3", "71", "2", "44", "10", "45", "5"})));
  ASSERT_EQ(array.Entities().size(), 12u);
  std::vector<TDxfPoint> starts;
  for (std::size_t i = 0; i < 12; i += 2) starts.push_back({array.Entities()[i].X1, array.Entities()[i].Y1});
  EXPECT_EQ(starts, (std::vector<TDxfPoint>{{0, 0}, {0, 10}, {0, 20}, {-5, 0}, {-5, 10}, {-5, 20}}));
}

TEST(DxfFlatten, HostileBlocks)
{
  // A chain of blocks each placing the next, the last holding a line: placements nest to
  // MaxInsertDepth levels, deeper ones are left out.
  const auto chain = [](int levels) {
    TLines blocks;
    for (int i = 0; i < levels; ++i) {
      const TLines inner = i + 1 < levels ? insert("B" + std::to_string(i + 1), "0", "0")
                                          : TLines{"0", "LINE", "11", "1"};
      blocks = join({blocks, block("B" + std::to_string(i), "0", "0", inner)});
    }
    return loadText(layeredDrawing(blocks, insert("B0", "0", "0"))).Entities().size();
  };
  EXPECT_EQ(chain(TDxf::MaxInsertDepth), 1u);
  EXPECT_EQ(chain(TDxf::MaxInsertDepth + 1), 0u);

  // A block placing itself, directly or through another, is drawn once each; an unknown
  // block draws nothing.
  const TLines line = {"0", "LINE", "11", "1"};
  EXPECT_EQ(loadText(layeredDrawing(block("A", "0", "0", join({line, insert("A", "0", "1")})), insert("A", "0", "0")))
              .Entities().size(), 1u);
  EXPECT_EQ(loadText(layeredDrawing(join({block("A", "0", "0", join({line, insert("B", "0", "1")})),
                                          block("B", "0", "0", join({line, insert("A", "0", "1")}))}),
                                    insert("A", "0", "0")))
              .Entities().size(), 2u);
  EXPECT_EQ(loadError(layeredDrawing({}, insert("NOSUCH", "0", "0"))), "");

  // Endless placements of an empty block, and more lines than a drawing may hold from an
  // array of stretched circles (64 lines each), end in an error.
  EXPECT_EQ(loadError(layeredDrawing(block("E", "0", "0", {}), insert("E", "0", "0", {"70", "3000", "71", "3000"}))),
            strings::DxfTooManyObjects);
  EXPECT_EQ(loadError(layeredDrawing(block("C", "0", "0", {"0", "CIRCLE", "40", "1"}),
                                     insert("C", "0", "0", {"41", "2", "70", "250", "71", "251"}))),
            strings::DxfTooManyObjects);
}

TEST(DxfExtents, FromTheEntitiesWhenTheHeaderHasNone)
{
  // A line below an arc of radius 10 from 45° to 135°: the arc's top at (0, 10) is no end
  // point, yet it bounds the drawing.
  const TLines entities = {"0", "ARC", "10", "0", "20", "0", "40", "10", "50", "45", "51", "135",
                           "0", "LINE", "10", "-5", "20", "-2", "11", "5", "21", "-2"};
  const float r = 10 * std::sqrt(0.5f);
  struct TCase {
    const char* what;
    TLines header;
    TLines entities;
    TDxfExtentsSource source;
    TDxfPoint min, max;
  };
  const TCase cases[] = {
    {"no extents", {}, entities, TDxfExtentsSource::Entities, {-r, -2, 0}, {r, 10, 0}},
    {"placeholders as libraries write them",
     {"9", "$EXTMIN", "10", "1e+20", "20", "1e+20", "30", "1e+20", "9", "$EXTMAX", "10", "-1e+20", "20", "-1e+20", "30", "-1e+20"},
     entities, TDxfExtentsSource::Entities, {-r, -2, 0}, {r, 10, 0}},
    {"one placeholder", {"9", "$EXTMIN", "10", "-1e19", "20", "0", "9", "$EXTMAX", "10", "5", "20", "5"},
     entities, TDxfExtentsSource::Entities, {-r, -2, 0}, {r, 10, 0}},
    {"only the maximum", {"9", "$EXTMAX", "10", "5", "20", "5"}, entities, TDxfExtentsSource::Entities, {-r, -2, 0}, {r, 10, 0}},
    {"minimum above maximum", {"9", "$EXTMIN", "10", "0", "20", "6", "9", "$EXTMAX", "10", "5", "20", "5"},
     entities, TDxfExtentsSource::Entities, {-r, -2, 0}, {r, 10, 0}},
    {"measured as drawn: the angle base turns the arc to 135°-225°", {"9", "$ANGBASE", "50", "90"},
     entities, TDxfExtentsSource::Entities, {-10, -r, 0}, {5, r, 0}},
    {"taken off the UCS origin", {"9", "$UCSORG", "10", "10", "20", "20"},
     {"0", "LWPOLYLINE", "10", "10", "20", "20", "10", "12", "20", "25"}, TDxfExtentsSource::Entities, {0, 0, 0}, {2, 5, 0}},
    {"a header box larger than what is drawn is stale", {"9", "$EXTMIN", "10", "-100", "20", "-50", "9", "$EXTMAX", "10", "100", "20", "50"},
     entities, TDxfExtentsSource::Entities, {-r, -2, 0}, {r, 10, 0}},
    {"nothing drawn: a usable header is kept", {"9", "$EXTMIN", "10", "-100", "20", "-50", "9", "$EXTMAX", "10", "100", "20", "50"},
     {}, TDxfExtentsSource::Header, {-100, -50, 0}, {100, 50, 0}},
    {"no entities: the header as it is", {}, {}, TDxfExtentsSource::Header, {0, 0, 0}, {1, 1, 1}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const TDxf dxf = loadText(dxfLines(join({{"0", "SECTION", "2", "HEADER"}, c.header,
                                             {"0", "ENDSEC", "0", "SECTION", "2", "ENTITIES"}, c.entities,
                                             {"0", "ENDSEC", "0", "EOF"}})));
    EXPECT_EQ(dxf.ExtentsSource(), c.source);
    EXPECT_NEAR(dxf.Min().X, c.min.X, 1e-4);
    EXPECT_NEAR(dxf.Min().Y, c.min.Y, 1e-4);
    EXPECT_NEAR(dxf.Max().X, c.max.X, 1e-4);
    EXPECT_NEAR(dxf.Max().Y, c.max.Y, 1e-4);
  }

  // Drawn: the entities' box, not the placeholders, fills the rectangle.
  const TDxf placeholders = loadText(dxfLines(join({{"0", "SECTION", "2", "HEADER"}, cases[1].header,
                                                    {"0", "ENDSEC", "0", "SECTION", "2", "ENTITIES",
                                                     "0", "LINE", "11", "100", "21", "50",
                                                     "0", "CIRCLE", "10", "50", "20", "25", "40", "25",
                                                     "0", "ENDSEC", "0", "EOF"}})));
  TRecordingCanvas canvas;
  placeholders.Draw(canvas, {0, 0, 101, 51});  // pixel = (x, 50 - y)
  const TShapes expected = {{"Line", {{0, 50}, {100, 0}}}, {"Pixel", {{100, 0}}}, {"Ellipse", {{25, 0}, {75, 50}}}};
  EXPECT_EQ(shapes(canvas), expected);
}

TEST(DxfDraw, OnlyWhatReachesTheClipRectangle)
{
  // Three lines on L1, L2 and L1; only the last and a circle around the clip rectangle's
  // corner reach it. The pen is the last line's layer's although its like was skipped.
  TDxf dxf = loadText(layeredDrawing({}, {"0", "LINE", "8", "L1", "10", "0", "20", "0", "11", "10", "21", "10",
                                                "0", "LINE", "8", "L2", "10", "0", "20", "90", "11", "10", "21", "80",
                                                "0", "LINE", "8", "L1", "10", "40", "20", "90", "11", "60", "21", "40",
                                                "0", "CIRCLE", "8", "L2", "10", "45", "20", "45", "40", "10"}));
  TRecordingCanvas canvas;
  canvas.Clip = {50, 10, 90, 60};
  dxf.SetSystemColors(clBlack, clRed);
  drawInHeaderBox(dxf, canvas, {0, 0, 101, 101});  // pixel = (x, 100 - y)
  const TShapes expected = {
    {"Line", {{40, 10}, {60, 60}}}, {"Pixel", {{60, 60}}},
    {"Ellipse", {{35, 45}, {55, 65}}},
  };
  EXPECT_EQ(shapes(canvas), expected);
  EXPECT_EQ(canvas.Ops[0].Pen.Color, dxf.PenColor(1));
  EXPECT_EQ(canvas.Ops[2].Pen.Color, dxf.PenColor(3));
}

TEST(DxfRead, HallPlanWrittenByACadLibrary)
{
  // make_hall_plan.py wrote this with a CAD library: R2000 with subclass markers, handles,
  // an OBJECTS section, and ±1e20 placeholders for the extents.
  TDxf dxf;
  dxf.LoadFromFile(FixtureDir + "hall_plan.dxf");
  EXPECT_EQ(dxf.EntityCounts(), (TDxfEntityCounts{.LwPolyline = 1, .Polyline = 1, .Insert = 6}));
  EXPECT_EQ(dxf.ExtentsSource(), TDxfExtentsSource::Entities);
  // From the stage's half circle at the bottom to the rear wall's apex at 3000 + 12000√2.
  EXPECT_NEAR(dxf.Min().X, 0, 1e-3);
  EXPECT_NEAR(dxf.Min().Y, -11000, 1e-3);
  EXPECT_NEAR(dxf.Max().X, 24000, 1e-3);
  EXPECT_NEAR(dxf.Max().Y, 3000 + 12000 * std::sqrt(2.0), 1e-2);

  std::vector<std::string> names;
  for (const TDxfLayer& l : dxf.Layers()) names.push_back(l.Name);
  const auto layer = [&](const std::string& name) {
    return static_cast<std::int16_t>(std::find(names.begin(), names.end(), name) - names.begin());
  };
  const std::int16_t walls = layer("WALLS"), stage = layer("STAGE"), seats = layer("SEATS");
  ASSERT_LT(std::size_t(seats), names.size());
  EXPECT_EQ(dxf.LineTypes()[dxf.Layers()[stage].LineType].PenStyle, 2);

  // Walls 4, stage 3, 21 seats of 6 (four rows of five and one turned seat) and the
  // stretched seat whose backrest became 32 lines.
  const auto& e = dxf.Entities();
  ASSERT_EQ(e.size(), 4u + 3 + 21 * 6 + 5 + 32);
  expectEntities({e.begin(), e.begin() + 7}, {
    {walls, K::Line, 0, 0, 0, 24000, 0, 0}, {walls, K::Line, 24000, 0, 0, 24000, 15000, 0},
    {walls, K::Arc, 12000, 3000, 0, 12000 * std::sqrt(2.0f), 45, 135}, {walls, K::Line, 0, 15000, 0, 0, 0, 0},
    {stage, K::Line, 6000, 0, 0, 6000, -5000, 0}, {stage, K::Arc, 12000, -5000, 0, 6000, 180, 360},
    {stage, K::Line, 18000, -5000, 0, 18000, 0, 0},
  });
  // The first seat of the first row: the cushion and backrest from layer 0 take the row's
  // layer, as does the armrest that is on it anyway.
  expectEntities({e.begin() + 7, e.begin() + 13}, {
    {seats, K::Line, 3750, 3000, 0, 4250, 3000, 0}, {seats, K::Line, 4250, 3000, 0, 4250, 3450, 0},
    {seats, K::Line, 4250, 3450, 0, 3750, 3450, 0}, {seats, K::Line, 3750, 3450, 0, 3750, 3000, 0},
    {seats, K::Arc, 4000, 3450, 0, 250, 0, 180}, {seats, K::Line, 4250, 3000, 0, 4250, 3450, 0},
  });
  // The last seat of the row turned by 30° about (14000, 6000): its backrest's centre.
  const double a = std::numbers::pi / 6;
  const TDxfEntity& turned = e[7 + 2 * 30 + 4 * 6 + 4];
  EXPECT_EQ(turned.Kind, K::Arc);
  EXPECT_NEAR(turned.X1, 14000 + 2400 * std::cos(a) - 450 * std::sin(a), 1e-2);
  EXPECT_NEAR(turned.Y1, 6000 + 2400 * std::sin(a) + 450 * std::cos(a), 1e-2);
  EXPECT_NEAR(normalAngle(turned.Y2), 30, 1e-3);
  // The mirrored row runs to the left of its insertion point, its arcs still upwards.
  const TDxfEntity& mirrored = e[7 + 3 * 30 + 4 * 6 + 4];
  EXPECT_NEAR(mirrored.X1, 12000 - 2400, 1e-3);
  EXPECT_NEAR(normalAngle(mirrored.Y2), 0, 1e-3);
  EXPECT_NEAR(mirrored.Z2 - mirrored.Y2, 180, 1e-3);

  // Drawn whole: every line with its end pixel, every arc once.
  TRecordingCanvas canvas;
  dxf.Draw(canvas, {0, 0, 2401, 3098});
  EXPECT_EQ(canvas.OfKind("Arc").size(), 23u);
  EXPECT_EQ(canvas.OfKind("Line").size(), e.size() - 23);
  EXPECT_EQ(canvas.OfKind("Pixel").size(), e.size() - 23);
}

// A picture of another kind, to try Assign with.
class TOtherGraphic : public TGraphic {
public:
  void Assign(const TGraphic&) override {}
  void Draw(TCanvas&, const TRect&) const override {}
  bool GetEmpty() const override { return true; }
  int GetHeight() const override { return 0; }
  int GetWidth() const override { return 0; }
  void SetHeight(int) override {}
  void SetWidth(int) override {}
  void LoadFromStream(std::istream&) override {}
  void SaveToStream(std::ostream&) const override {}
  void LoadFromClipboardFormat() override {}
  void SaveToClipboardFormat() const override {}
};

TEST(DxfPicture, AssignSizeAndUnsupportedOperations)
{
  TDxf source;
  source.LoadFromFile(FixtureDir + "plan_lf.dxf");
  source.SetWidth(250);  // a quarter pixel per unit
  EXPECT_FLOAT_EQ(source.Scale(), 0.25f);
  EXPECT_EQ(source.GetWidth(), 250);
  EXPECT_EQ(source.GetHeight(), 125);
  source.SetHeight(100000);  // 200 pixels per unit, beyond the largest size
  EXPECT_EQ(source.GetWidth(), TDxf::MaxSize);
  EXPECT_EQ(source.GetHeight(), TDxf::MaxSize);
  source.SetHeight(1000);

  TDxf copy;
  int changes = 0;
  copy.OnChange = [&] { ++changes; };
  copy.Assign(source);
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(copy.GetEmpty());
  EXPECT_EQ(copy.Entities(), source.Entities());
  EXPECT_EQ(copy.Layers(), source.Layers());
  EXPECT_EQ(copy.LineTypes(), source.LineTypes());
  EXPECT_EQ(copy.Max(), source.Max());
  EXPECT_EQ(copy.GetWidth(), 2000);
  EXPECT_EQ(copy.GetHeight(), 1000);

  copy.Assign(TDxf());
  EXPECT_TRUE(copy.GetEmpty());
  EXPECT_TRUE(copy.Entities().empty());

  const auto message = [](auto&& f) {
    try {
      f();
    } catch (const EError& e) {
      return std::string(e.what());
    }
    return std::string();
  };
  EXPECT_EQ(message([&] { copy.Assign(TOtherGraphic()); }), strings::DxfAssignOnlyDxf);
  std::ostringstream out;
  EXPECT_EQ(message([&] { source.SaveToStream(out); }), strings::DxfNoSaveToStream);
  EXPECT_EQ(message([&] { source.SaveToClipboardFormat(); }), strings::DxfNoSaveToClipboard);
  EXPECT_EQ(message([&] { source.LoadFromClipboardFormat(); }), strings::DxfNoLoadFromClipboard);

  // A flat drawing can still be given a size.
  TDxf flat = loadText(drawing({"9", "$EXTMAX", "20", "0"}, {}));
  ASSERT_NO_THROW(flat.SetHeight(300));
  EXPECT_EQ(flat.GetHeight(), 0);
  EXPECT_EQ(flat.GetWidth(), 30000);
}

// ---- drawings as CAD programs write them ----

const TDxfText* findText(const TDxf& dxf, const std::string& text)
{
  for (const TDxfText& t : dxf.Texts())
    if (dxf.TextOf(t) == text) return &t;
  return nullptr;
}

const TDxfKindCount* kindCount(const TDxf& dxf, const std::string& name)
{
  for (const TDxfKindCount& k : dxf.KindCounts())
    if (k.Name == name) return &k;
  return nullptr;
}

TEST(DxfHall, MillimetreHallInBothVersions)
{
  struct TCase {
    const char* File;
    int Units;
    double Metres;
  };
  // R12 has no $INSUNITS: such a drawing has no units.
  for (const TCase& c : {TCase{"hall_mm_r2018.dxf", 4, 0.001}, TCase{"hall_mm_r12.dxf", -1, 0}}) {
    SCOPED_TRACE(c.File);
    TDxf dxf;
    dxf.LoadFromFile(FixtureDir + c.File);
    EXPECT_EQ(dxf.InsUnits(), c.Units);
    EXPECT_DOUBLE_EQ(dxf.UnitMetres(), c.Metres);
    EXPECT_FALSE(dxf.Truncated());
    // What is drawn spans the hall, as the header's box says.
    EXPECT_EQ(dxf.ExtentsSource(), TDxfExtentsSource::Entities);
    EXPECT_EQ(dxf.Min(), (TDxfPoint{0, 0, 0}));
    EXPECT_EQ(dxf.Max(), (TDxfPoint{30000, 14500, 0}));

    // The lines on a switched-off and a frozen layer and in paper space run far outside the
    // hall: none is drawn.
    ASSERT_NE(kindCount(dxf, "LINE"), nullptr);
    EXPECT_EQ(kindCount(dxf, "LINE")->Skipped, 3u);
    for (const TDxfEntity& e : dxf.Entities()) {
      const float reach = e.Kind == TDxfEntityKind::Line ? 0 : e.X2;
      EXPECT_GE(std::min(e.X1, e.Kind == TDxfEntityKind::Line ? e.X2 : e.X1) - reach, -1);
      EXPECT_LE(std::max(e.X1, e.Kind == TDxfEntityKind::Line ? e.X2 : e.X1) + reach, 30001);
      EXPECT_GE(std::min(e.Y1, e.Kind == TDxfEntityKind::Line ? e.Y2 : e.Y1) - reach, -1);
      EXPECT_LE(std::max(e.Y1, e.Kind == TDxfEntityKind::Line ? e.Y2 : e.Y1) + reach, 14501);
    }

    // Mirrored (extrusion 0, 0, -1): the circle written at (-3000, 6000) stands at
    // (3000, 6000); the arc written around (-27000, 6000) from -90° to 90° is the left half
    // of its circle around (27000, 6000).
    const auto circle = std::find_if(dxf.Entities().begin(), dxf.Entities().end(),
                                     [](const TDxfEntity& e) { return e.Kind == TDxfEntityKind::Circle; });
    ASSERT_NE(circle, dxf.Entities().end());
    EXPECT_FLOAT_EQ(circle->X1, 3000);
    EXPECT_FLOAT_EQ(circle->Y1, 6000);
    const auto arc = std::find_if(dxf.Entities().begin(), dxf.Entities().end(), [](const TDxfEntity& e) {
      return e.Kind == TDxfEntityKind::Arc && std::fabs(e.X2 - 1500) < 1e-3;
    });
    ASSERT_NE(arc, dxf.Entities().end());
    EXPECT_FLOAT_EQ(arc->X1, 27000);
    EXPECT_NEAR(std::fmod(double(arc->Y2) + 360, 360), 90, 1e-3);
    EXPECT_NEAR(std::fmod(double(arc->Z2) + 360, 360), 270, 1e-3);

    // Room names keep their height, point, turn and alignment; the dimension shows its figure.
    const TDxfText* hallName = findText(dxf, "Зал");
    ASSERT_NE(hallName, nullptr);
    EXPECT_FLOAT_EQ(hallName->X, 15000);
    EXPECT_FLOAT_EQ(hallName->Y, 9000);
    EXPECT_FLOAT_EQ(hallName->Height, 500);
    EXPECT_EQ(hallName->HAlign, TTextHAlign::Center);
    EXPECT_EQ(hallName->VAlign, TTextVAlign::Middle);
    EXPECT_EQ(hallName->Color, 3);  // by layer TEXT
    const TDxfText* stage = findText(dxf, "Сцена");
    ASSERT_NE(stage, nullptr);
    EXPECT_FLOAT_EQ(stage->Rotation, 90);
    EXPECT_FLOAT_EQ(stage->X, 2000);
    EXPECT_NE(findText(dxf, "28000"), nullptr);
    EXPECT_EQ(kindCount(dxf, "DIMENSION")->Skipped, 0u);
  }
}

TEST(DxfHall, KindsOfTheNewerVersion)
{
  TDxf dxf;
  dxf.LoadFromFile(FixtureDir + "hall_mm_r2018.dxf");
  for (const char* kind : {"ELLIPSE", "SPLINE", "SOLID", "HATCH", "POINT", "MTEXT", "INSERT"}) {
    SCOPED_TRACE(kind);
    const TDxfKindCount* k = kindCount(dxf, kind);
    ASSERT_NE(k, nullptr);
    EXPECT_GT(k->Count, 0u);
    EXPECT_EQ(k->Skipped, 0u);
  }
  // The whole ellipse (6000, 11000), 1500 by 750, and the hatch's triangle boundary
  // (22000, 8000)-(24000, 8000)-(24000, 10000), closed.
  const auto hasLine = [&](float x1, float y1, float x2, float y2) {
    return std::any_of(dxf.Entities().begin(), dxf.Entities().end(), [&](const TDxfEntity& e) {
      return e.Kind == TDxfEntityKind::Line && std::fabs(e.X1 - x1) < 0.5f && std::fabs(e.Y1 - y1) < 0.5f &&
             std::fabs(e.X2 - x2) < 0.5f && std::fabs(e.Y2 - y2) < 0.5f;
    });
  };
  EXPECT_TRUE(hasLine(22000, 8000, 24000, 8000));
  EXPECT_TRUE(hasLine(24000, 10000, 22000, 8000));
  float lo = 1e9f, hi = -1e9f, top = -1e9f;
  for (const TDxfEntity& e : dxf.Entities())
    if (e.Kind == TDxfEntityKind::Line && e.X1 > 4000 && e.X1 < 8000 && e.Y1 > 10000 && e.Y1 < 12000)
      lo = std::min(lo, e.X1), hi = std::max(hi, e.X1), top = std::max(top, e.Y1);
  EXPECT_NEAR(lo, 4500, 1);
  EXPECT_NEAR(hi, 7500, 1);
  EXPECT_NEAR(top, 11750, 1);

  // MTEXT: one text per line, the first on the insertion point, top-left attached.
  const TDxfText* first = findText(dxf, "Партер");
  const TDxfText* second = findText(dxf, "ряды 1-10");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_FLOAT_EQ(first->X, 20000);
  EXPECT_FLOAT_EQ(first->Y, 12000);
  EXPECT_EQ(first->VAlign, TTextVAlign::Top);
  EXPECT_FLOAT_EQ(second->X, 20000);
  EXPECT_FLOAT_EQ(second->Y, 12000 - 500);

  // On the canvas: the texts where they stand, the ellipse, spline, solid and hatch as
  // lines within the hall. One pixel per 100 mm.
  TRecordingCanvas canvas;
  dxf.Draw(canvas, {0, 0, 301, 146});
  std::vector<std::string> texts;
  for (const auto& op : canvas.OfKind("ScaledText")) texts.push_back(op.Text);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Зал"), texts.end());
  for (const auto& op : canvas.Ops)
    for (TPoint p : op.Points) {
      EXPECT_GE(p.X, -1);
      EXPECT_LE(p.X, 301);
    }
}

TEST(DxfHall, StaleHeaderExtentsGiveWayToTheEntities)
{
  TDxf dxf;
  dxf.LoadFromFile(FixtureDir + "stale_extents.dxf");
  EXPECT_EQ(dxf.InsUnits(), 6);
  EXPECT_EQ(dxf.HeaderMax(), (TDxfPoint{1, 1, 0}));
  EXPECT_EQ(dxf.ExtentsSource(), TDxfExtentsSource::Entities);
  EXPECT_NEAR(dxf.Min().X, 0, 0.1);
  EXPECT_NEAR(dxf.Max().X, 30, 0.1);
  EXPECT_FLOAT_EQ(dxf.Max().Y, 14.5f);
}

TEST(DxfRead, PlainTexts)
{
  struct TCase {
    const char* In;
    bool MText;
    const char* Out;
  };
  for (const TCase& c : {
         TCase{"%%c100", false, "Ø100"}, TCase{"90%%d %%p5%%%", false, "90° ±5%"},
         TCase{"\\U+0417\\U+0430\\U+043B", false, "Зал"}, TCase{"%%uunder%%u", false, "under"},
         TCase{"a\\Pb", false, "a\\Pb"},
         TCase{"{\\fArial|b1|i0|c204|p34;Зал}\\P\\H2.5x;ряд 1", true, "Зал\nряд 1"},
         TCase{"\\A1;\\S1^2;\" \\{x\\}", true, "1/2\" {x}"}, TCase{"\\LП\\lа\\~б", true, "Па б"},
       }) {
    EXPECT_EQ(plainText(c.In, c.MText), c.Out) << c.In;
  }
}

TEST(DxfRead, TextsWithoutAStringAreSkippedAndCounted)
{
  // 32 bytes: a TEXT with a height and no string, the file cut after it.
  const std::string tiny = "0\nSECTION\n2\nENTITIES\n0\nTEXT\n40\n1";
  ASSERT_EQ(tiny.size(), 32u);
  const TDxf alone = loadText(tiny);
  EXPECT_TRUE(alone.Texts().empty());
  ASSERT_NE(kindCount(alone, "TEXT"), nullptr);
  EXPECT_EQ(kindCount(alone, "TEXT")->Skipped, 1u);

  // After a text that has one, neither a TEXT, an ATTRIB nor an MTEXT without one borrows
  // it; in a block they draw nothing either.
  const TDxf after = loadText(layeredDrawing(
    block("B", "0", "0", {"0", "TEXT", "10", "0", "20", "0", "40", "2"}),
    {"0", "TEXT", "10", "0", "20", "0", "40", "10", "1", "first",
     "0", "TEXT", "10", "50", "20", "50", "40", "1",
     "0", "ATTRIB", "10", "60", "20", "60", "40", "1",
     "0", "MTEXT", "10", "70", "20", "70", "40", "1",
     "0", "INSERT", "2", "B", "10", "80", "20", "80"}));
  ASSERT_EQ(after.Texts().size(), 1u);
  EXPECT_EQ(after.TextOf(after.Texts()[0]), "first");
  EXPECT_EQ(kindCount(after, "TEXT")->Skipped, 1u);
  EXPECT_EQ(kindCount(after, "ATTRIB")->Skipped, 1u);
  EXPECT_EQ(kindCount(after, "MTEXT")->Skipped, 1u);
  TRecordingCanvas canvas;
  drawInHeaderBox(after, canvas, {0, 0, 101, 101});
  EXPECT_EQ(canvas.OfKind("ScaledText").size(), 1u);
}

TEST(DxfRead, TruncatedAndBinaryFiles)
{
  // Cut short: what was read is kept and the drawing says so.
  TDxf cut = loadText(dxfText({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "10", "1", "11", "2", "0", "LI"}));
  EXPECT_TRUE(cut.Truncated());
  EXPECT_EQ(cut.Entities().size(), 1u);
  EXPECT_FALSE(loadText(drawing({}, {})).Truncated());
  // A binary file is named as such.
  EXPECT_EQ(loadError(std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + std::string(64, '\x01')), strings::DxfBinary);
}

// A block of items that draw nothing (placements of a block that does not exist), placed
// columns x rows times: small on disk, endless to break up.
std::string hostileArray(int items, int columns, int rows)
{
  TLines inner;
  for (int i = 0; i < items; ++i) inner = join({inner, insert("NONE", "0", "0")});
  const std::string c = std::to_string(columns), r = std::to_string(rows);
  return layeredDrawing(block("B", "0", "0", inner),
                        insert("B", "0", "0", {"70", c, "71", r, "44", "1", "45", "1"}));
}

TEST(DxfRead, WorkOfAReadingIsBounded)
{
  // 1000 items placed 2000 x 2000 times: four thousand million visits unbounded.
  const std::string text = hostileArray(1000, 2000, 2000);
  EXPECT_LT(text.size(), 40000u);
  TDxf dxf;
  std::istringstream in(text);
  try {
    dxf.LoadFromStream(in);
    ADD_FAILURE() << "read";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.detail(), strings::DxfTooManyObjects);
    EXPECT_NE(std::string(e.what()).find("слишком много объектов"), std::string::npos);
  }
  EXPECT_TRUE(dxf.GetEmpty());
  // Within the budget the same construction reads.
  const TDxf small = loadText(hostileArray(10, 20, 20));
  EXPECT_GT(small.Work(), 4000u);
  EXPECT_LE(small.Work(), TDxf::MaxWork);
}

TEST(DxfRead, ProgressAndCancel)
{
  TDxf dxf;
  dxf.LoadFromFile(FixtureDir + "plan_lf.dxf");
  const std::string text = hostileArray(100, 300, 300);
  double last = -1;
  int calls = 0;
  std::istringstream in(text);
  EXPECT_THROW(dxf.LoadFromStream(in, [&](double done) {
    EXPECT_GE(done, last);
    last = done;
    return ++calls < 3;
  }, text.size()), EDxfCancelled);
  EXPECT_EQ(calls, 3);
  // The drawing read before stays.
  EXPECT_EQ(dxf.Entities().size(), 3u);
  EXPECT_EQ(dxf.Layers().size(), 3u);
}

} // namespace
} // namespace sonvela
