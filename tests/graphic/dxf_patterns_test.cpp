// Drawings as CAD programs write them, pattern by pattern, measured against the CAD
// library's own bounding box of what they show (fixtures/dxf/make_patterns.py wrote both).
#include "graphic/dxf.h"

#include "graphic/dxf/extents.h"
#include "support/recording_canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace sonvela {
namespace {

const std::string PatternDir = std::string(SONVELA_TEST_DIR) + "/fixtures/dxf/";

TDxf load(const char* name)
{
  TDxf dxf;
  dxf.LoadFromFile(PatternDir + name);
  return dxf;
}

struct TBox {
  const char* Name;
  double MinX, MinY, MaxX, MaxY;
};

// Each side within Share of the expected box's diagonal.
void expectBox(double minX, double minY, double maxX, double maxY, const TBox& want, double share)
{
  const double tolerance = share * std::hypot(want.MaxX - want.MinX, want.MaxY - want.MinY);
  EXPECT_NEAR(minX, want.MinX, tolerance);
  EXPECT_NEAR(minY, want.MinY, tolerance);
  EXPECT_NEAR(maxX, want.MaxX, tolerance);
  EXPECT_NEAR(maxY, want.MaxY, tolerance);
}

std::vector<const TDxfText*> textsOf(const TDxf& dxf, const std::string& s)
{
  std::vector<const TDxfText*> found;
  for (const TDxfText& t : dxf.Texts())
    if (dxf.TextOf(t) == s) found.push_back(&t);
  return found;
}

TEST(DxfPatterns, ExtentsAreThoseOfWhatIsShown)
{
  struct TCase {
    TBox Box;
    bool Texts;  // fonts differ: a looser match
  };
  const TCase cases[] = {
    // A stale ±100 m header box around a 12 x 10 m plan.
    {{"stale_box.dxf", -200.0, -500.0, 12200.0, 10000.0}, false},
    {{"text_aligned.dxf", -35.0, -1000.0, 20000.0, 9264.1}, true},
    {{"mtext.dxf", 0.0, 0.0, 20500.0, 12000.0}, true},
    {{"attribs.dxf", 0.0, 0.0, 18000.0, 13000.0}, true},
    // Lines, a circle and a text flagged invisible tens of metres away.
    {{"invisible.dxf", 0.0, 0.0, 10000.0, 6000.0}, false},
    {{"minsert.dxf", 0.0, 0.0, 3550.4, 4098.6}, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Box.Name);
    const TDxf dxf = load(c.Box.Name);
    EXPECT_EQ(dxf.ExtentsSource(), TDxfExtentsSource::Entities);
    expectBox(dxf.Min().X, dxf.Min().Y, dxf.Max().X, dxf.Max().Y, c.Box, c.Texts ? 0.25 : 0.01);
  }
}

TEST(DxfPatterns, TextBoxesAsTheCadLibraryMeasuresThem)
{
  // Each TEXT alone: left, aligned between its points, fitted, centred, turned and
  // top-right, narrowed, slanted, written backwards, upside down, widened bottom-right.
  const TBox boxes[] = {
    {"Hall 1", 0.0, -80.2, 953.6, 250.0},
    {"Aligned text", 0.0, 805.9, 5000.0, 1605.2},
    {"Fit", -24.9, 1904.1, 6008.0, 2799.0},
    {"Зрительный зал", 7679.2, 3671.7, 12320.8, 4200.0},
    {"Сцена", 14870.8, 5004.9, 16198.1, 6000.0},
    {"Узкий текст", 0.0, 5903.8, 1546.8, 6300.0},
    {"Slanted", -35.0, 6903.8, 1635.3, 7300.0},
    {"Зеркало", 10229.6, 7903.8, 12000.0, 8300.0},
    {"Upside", 4000.0, 8700.0, 5383.0, 9096.2},
    {"Bottom right", 17404.0, 9000.0, 20000.0, 9264.1},
  };
  const TDxf dxf = load("text_aligned.dxf");
  for (const TBox& b : boxes) {
    SCOPED_TRACE(b.Name);
    const auto found = textsOf(dxf, b.Name);
    ASSERT_EQ(found.size(), 1u);
    double x[4], y[4];
    dxf::textCorners(*found[0], b.Name, x, y);
    expectBox(*std::min_element(x, x + 4), *std::min_element(y, y + 4), *std::max_element(x, x + 4),
              *std::max_element(y, y + 4), b, 0.03);
  }
  // The aligned text fills its run and grows taller; the fitted one keeps its height and
  // grows wider.
  EXPECT_GT(textsOf(dxf, "Aligned text")[0]->Height, 250);
  EXPECT_FLOAT_EQ(textsOf(dxf, "Fit")[0]->Height, 300);
  EXPECT_GT(textsOf(dxf, "Fit")[0]->WidthFactor, 3);
  EXPECT_NEAR(textsOf(dxf, "Fit")[0]->Rotation, std::atan2(500, 6000) * 180 / 3.14159265358979, 1e-3);
}

TEST(DxfPatterns, AttributesAndVisibility)
{
  const TDxf dxf = load("attribs.dxf");
  // Two visible attributes per placement, in each of the three cells of the row; the
  // invisible one and the definitions of the block are not drawn.
  EXPECT_EQ(dxf.Texts().size(), 12u);
  EXPECT_EQ(textsOf(dxf, "Ложа").size(), 3u);
  for (const char* hidden : {"R1", "R2", "R3", "R4", "NAME", "AREA", "CODE"}) EXPECT_TRUE(textsOf(dxf, hidden).empty()) << hidden;
  // Where the placement turned by 90° and scaled by 1.5 put them.
  const TDxfText* hall = textsOf(dxf, "Зал").at(0);
  EXPECT_NEAR(hall->X, 12000 - 1500 * 1.5, 1);
  EXPECT_NEAR(hall->Y, 500 * 1.5, 1);
  EXPECT_NEAR(hall->Rotation, 90, 1e-3);
  // Centred on its own alignment point.
  const TDxfText* stage = textsOf(dxf, "Сцена").at(0);
  EXPECT_EQ(stage->HAlign, TTextHAlign::Center);
  EXPECT_FLOAT_EQ(stage->X, 16000);
  EXPECT_FLOAT_EQ(stage->Y, 6500);
  std::vector<float> cells;
  for (const TDxfText* t : textsOf(dxf, "Ложа")) cells.push_back(t->X);
  std::sort(cells.begin(), cells.end());
  EXPECT_EQ(cells, (std::vector<float>{500, 5500, 10500}));

  const TDxf invisible = load("invisible.dxf");
  EXPECT_EQ(invisible.Entities().size(), 4u);
  EXPECT_TRUE(invisible.Texts().empty());
  std::size_t skipped = 0;
  for (const TDxfKindCount& k : invisible.KindCounts()) skipped += k.Skipped;
  EXPECT_EQ(skipped, 3u);
}

TEST(DxfPatterns, BlockPlacedInRowsAndColumns)
{
  // Three rows of four seats, turned by 30° about the first: a backrest arc in every cell.
  const TDxf dxf = load("minsert.dxf");
  std::vector<const TDxfEntity*> arcs;
  for (const TDxfEntity& e : dxf.Entities())
    if (e.Kind == TDxfEntityKind::Arc) arcs.push_back(&e);
  ASSERT_EQ(arcs.size(), 12u);
  const double a = 30 * 3.14159265358979 / 180;
  const auto hasCentre = [&](double x, double y) {
    return std::any_of(arcs.begin(), arcs.end(), [&](const TDxfEntity* e) {
      return std::fabs(e->X1 - x) < 0.5 && std::fabs(e->Y1 - y) < 0.5;
    });
  };
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 4; ++column) {
      const double lx = column * 600.0, ly = row * 900.0 + 450;
      EXPECT_TRUE(hasCentre(2000 + lx * std::cos(a) - ly * std::sin(a), 1000 + lx * std::sin(a) + ly * std::cos(a)))
        << row << " " << column;
    }
}

TEST(DxfPatterns, MTextWrappedAttachedTurnedAndInColumns)
{
  const TDxf dxf = load("mtext.dxf");
  // The notes wrap at their width of 4 m: several lines, none wider, each 5/3 of the
  // capital height below the one before.
  std::vector<const TDxfText*> notes;
  for (const TDxfText& t : dxf.Texts())
    if (t.X == 1000 && t.Y <= 11000 && t.Y > 9000) notes.push_back(&t);
  ASSERT_GE(notes.size(), 4u);
  for (std::size_t k = 0; k < notes.size(); ++k) {
    EXPECT_LE(notes[k]->Width, 4000);
    EXPECT_NEAR(notes[k]->Y, 11000 - 250 * 5.0 / 3 * double(k), 1e-2);
  }
  // Attached at its middle: two lines centred on the point, half above, half below.
  const TDxfText* middle = textsOf(dxf, "Middle").at(0);
  const TDxfText* attached = textsOf(dxf, "attached").at(0);
  EXPECT_EQ(middle->HAlign, TTextHAlign::Center);
  EXPECT_FLOAT_EQ(middle->X, 10000);
  EXPECT_GT(middle->Y, 6000);
  EXPECT_LT(attached->Y - 300, 6000);
  // Turned by its direction (1, 1).
  EXPECT_NEAR(textsOf(dxf, "Along the wall").at(0)->Rotation, 45, 1e-3);
  // Spaced at twice the plain distance.
  EXPECT_NEAR(textsOf(dxf, "Spaced").at(0)->Y - textsOf(dxf, "out").at(0)->Y, 200 * 5.0 / 3 * 2, 1e-2);
  // Inline codes: the stacked fraction read as one, a height twice the text's.
  EXPECT_EQ(textsOf(dxf, "Зал 1/2 узко").size(), 1u);
  EXPECT_FLOAT_EQ(textsOf(dxf, "Big").at(0)->Height, 400);
  // Static columns 2.5 m wide with 0.5 m between: each column's text at its own column.
  EXPECT_FLOAT_EQ(textsOf(dxf, "Second column").at(0)->X, 12000 + 3000);
  EXPECT_FLOAT_EQ(textsOf(dxf, "Third").at(0)->X, 12000 + 6000);
  EXPECT_FLOAT_EQ(textsOf(dxf, "Third").at(0)->Y, 11000);
}

} // namespace
} // namespace sonvela
