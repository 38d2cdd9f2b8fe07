// The absorber solver and the norm's curves: hand-checked amounts, re-checked by the check.
#include "core/solver.h"

#include "core/errors.h"
#include "core/materials.h"
#include "core/norm_curves.h"
#include "core/numreaders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

using namespace sonvela;

namespace {

// A drama hall of 1000 m³ (T_опт = 0.85 s on curve 5) with 1000 m² of enclosing area, all
// of it one wall of coefficient 0.1: α = 0.1 gives T ≈ 1.55 s, far too live. T_опт needs
// α* = 1 − exp(−0.163/0.85) = 0.174499, an absorption area of 174.499 m².
struct LiveHall : ::testing::Test {
  TRoom room;
  TMaterialBase base;
  void SetUp() override
  {
    room.FHallType = 0;
    room.FVolume = 1000;
    room.FEnclosingArea = 1000;
    room.FSeats = 200;
    auto wall = std::make_unique<TPovPoglot>();
    wall->FName = "Стены";
    wall->FAmount = 1000;
    wall->FCoef.fill(0.1);
    room.FSurfaces->Add(std::move(wall));
  }
  TMaterial* material(bool surface, double coef)
  {
    auto m = std::make_unique<TMaterial>();
    m->FName = surface ? "Панель" : "Кресло";
    m->FFullName = m->FName;
    m->FCoef.fill(coef);
    TAlphaList& list = base.ListFor(surface);
    m->FParent = list.Root();
    return list.AddMaterial(std::move(m));
  }
};

TSolverChoice choiceOf(const TMaterial* m, bool surface, int covers = -1)
{
  TSolverChoice c;
  c.Coef = m->FCoef;
  c.IsSurface = surface;
  c.Covers = covers;
  return c;
}

} // namespace

TEST_F(LiveHall, KnownAreaBringsTheHallToTheOptimum)
{
  // Each case: coefficient of the material, whether it covers the wall, the hand-computed
  // amount (74.499 m² of extra area at 0.6, or at 0.6 − 0.1 = 0.5 per m² when covering).
  struct Case { double coef; bool surface; int covers; double amount; double tolerance; };
  const Case cases[] = {
    {0.6, true, -1, 124.16486, 1e-4},
    {0.6, true, 0, 148.99784, 1e-4},
    {0.5, false, -1, 149, 0},  // pieces of 0.5 m²: 148.998 rounds to whole 149
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    TMaterial* m = material(c.surface, c.coef);
    const TSolverChoice choice = choiceOf(m, c.surface, c.covers);
    const TSolverResult r = solveAbsorber(room, choice);
    EXPECT_NEAR(r.FAmount, c.amount, c.tolerance);
    EXPECT_TRUE(r.FReached);
    EXPECT_DOUBLE_EQ(r.FOptimalReverbTime, 0.85);
    ASSERT_TRUE(r.FReverbTime[2]);
    // The promise uses the averages to three decimals, as the check will.
    EXPECT_NEAR(*r.FReverbTime[2], 0.85, 0.005);
    ASSERT_TRUE(r.FDeviation);
    EXPECT_LT(*r.FDeviation, 0.005);
    EXPECT_EQ(room.FSurfaces->Count(), 1) << "solving changes nothing";

    applySolution(room, *m, choice, r.FAmount, freeEntryName(*room.FSurfaces, m->FName));
    const TPovPoglot* added = room.FSurfaces->Items(1);
    EXPECT_EQ(added->FIsSurface, c.surface);
    EXPECT_EQ(added->Material(), m);
    EXPECT_EQ(room.FSurfaces->Items(0)->FAmount, c.covers == 0 ? 1000 - r.FAmount : 1000);
    EXPECT_FALSE(room.FSaved);
    room.FSurfaces->Delete(1);
    room.FSurfaces->Items(0)->FAmount = 1000;
  }
}

// The averages through the check window: written into its edits with three decimals and
// the user's separator, read back by its number reader.
void throughTheCheckWindow(TRoom& room)
{
  for (double& a : room.FAlpha) {
    const TNumberRead<double> read = parseFloat(formatFixed(a, 3, ','), "α", 0, 1e7, ',');
    ASSERT_TRUE(read.Ok());
    a = read.Value;
  }
}

TEST_F(LiveHall, TheCheckAfterAddingSaysWhatTheSolverPromised)
{
  // Materials and absorbers that differ from band to band, alone and over the wall; the
  // hall is partly covered already, so that every band has its own average.
  auto ceiling = std::make_unique<TPovPoglot>();
  ceiling->FName = "Потолок";
  ceiling->FAmount = 237.3;
  ceiling->FCoef = {0.31, 0.27, 0.12, 0.083, 0.07, 0.05};
  room.FSurfaces->Add(std::move(ceiling));
  room.FSurfaces->Items(0)->FAmount = 762.7;
  struct Case { std::array<double, BandCount> coef; bool surface; int covers; };
  const Case cases[] = {
    {{0.4, 0.7, 0.75, 0.9, 0.85, 0.75}, true, -1},  // mineral wool under perforated sheet
    {{0.4, 0.7, 0.75, 0.9, 0.85, 0.75}, true, 0},
    {{0.15, 0.35, 0.62, 0.71, 0.66, 0.52}, true, 1},
    {{0.08, 0.21, 0.44, 0.57, 0.6, 0.63}, true, -1},
    {{0.214, 0.297, 0.446, 0.576, 0.706, 0.65}, false, -1},  // a listener in a coat, m² per piece
    {{0.6, 0.9, 1.3, 1.5, 1.6, 1.6}, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.coef[0] << (c.surface ? " m², covers " : " pieces, covers ") << c.covers);
    TRoom project;
    project.FHallType = room.FHallType;
    project.FVolume = room.FVolume;
    project.FEnclosingArea = room.FEnclosingArea;
    project.FSeats = room.FSeats;
    for (int i = 0; i < room.FSurfaces->Count(); ++i)
      project.FSurfaces->Add(std::make_unique<TPovPoglot>(*room.FSurfaces->Items(i)));
    TMaterial* m = material(c.surface, 0);
    m->FCoef = c.coef;
    const TSolverChoice choice = choiceOf(m, c.surface, c.covers);
    const TSolverResult r = solveAbsorber(project, choice);
    ASSERT_GT(r.FAmount, 0);

    applySolution(project, *m, choice, r.FAmount, freeEntryName(*project.FSurfaces, m->FName));
    throughTheCheckWindow(project);
    project.Calculate();
    for (int b = 0; b < BandCount; ++b) {
      ASSERT_TRUE(project.FReverbTime[b] && r.FReverbTime[b]) << b;
      EXPECT_EQ(*project.FReverbTime[b], *r.FReverbTime[b]) << "band " << b;
      EXPECT_EQ(project.FReverbOk[b], r.FReverbOk[b]) << "band " << b;
    }
  }
}

TEST_F(LiveHall, NoAmountReachesTheCorridor)
{
  // Too live: covering the whole wall with 0.12 gains only 20 m²; α = 0.12 leaves
  // T = 0.163 / −ln 0.88 = 1.2751 s, 50.01 % above T_опт.
  TMaterial* weak = material(true, 0.12);
  TSolverResult r = solveAbsorber(room, choiceOf(weak, true, 0));
  EXPECT_DOUBLE_EQ(r.FAmount, 1000);
  EXPECT_DOUBLE_EQ(r.FMaxAmount, 1000);
  EXPECT_FALSE(r.FReached);
  ASSERT_TRUE(r.FDeviation);
  EXPECT_NEAR(*r.FDeviation, 0.500115, 1e-6);

  // Too dead: a wall of 0.5 gives T ≈ 0.235 s, and any absorber only shortens it further.
  room.FSurfaces->Items(0)->FCoef.fill(0.5);
  r = solveAbsorber(room, choiceOf(material(true, 0.6), true));
  EXPECT_EQ(r.FAmount, 0);
  EXPECT_FALSE(r.FReached);
  EXPECT_FALSE(r.FReverbOk[2]);
}

TEST_F(LiveHall, EmptyListStillSolves)
{
  // With no entries α = 0 and bands 0..3 have no time; the solver still finds the area.
  room.FSurfaces->Clear();
  const TSolverResult r = solveAbsorber(room, choiceOf(material(true, 0.5), true));
  EXPECT_NEAR(r.FAmount, 348.9978, 1e-3);  // 174.499 m² at 0.5 per m²
  EXPECT_TRUE(r.FReached);
}

TEST_F(LiveHall, BadCoveredEntryIsRefused)
{
  auto piece = std::make_unique<TPovPoglot>();
  piece->FName = "Люди";
  piece->FIsSurface = false;
  room.FSurfaces->Add(std::move(piece));
  TMaterial* panel = material(true, 0.6);
  TMaterial* seat = material(false, 0.5);
  EXPECT_THROW(solveAbsorber(room, choiceOf(panel, true, 5)), EError);
  EXPECT_THROW(solveAbsorber(room, choiceOf(panel, true, 1)), EError);   // a piece absorber
  EXPECT_THROW(solveAbsorber(room, choiceOf(seat, false, 0)), EError);   // pieces cover nothing
  EXPECT_THROW(applySolution(room, *panel, choiceOf(panel, true, 1), 10, "x"), EError);
  EXPECT_EQ(room.FSurfaces->Count(), 2);
  EXPECT_EQ(freeEntryName(*room.FSurfaces, "Стены"), "Стены 2");
  EXPECT_EQ(freeEntryName(*room.FSurfaces, "Потолок"), "Потолок");
}

TEST(NormCurves, CompiledTableIsTheResourceFile)
{
  std::ifstream in(SONVELA_SOURCE_DIR "/resources/norm_curves.tsv", std::ios::binary);
  ASSERT_TRUE(in);
  std::stringstream file;
  file << in.rdbuf();
  EXPECT_EQ(file.str(), normCurvesText()) << "paste resources/norm_curves.tsv into core/norm_curves.cpp";
}

TEST(NormCurves, PointsInterpolateInLgVAndHoldTheirEnds)
{
  const char* text =
    "# a comment\n"
    "curve\t1\t100\t1.0\n"
    "curve\t1\t10000\t2.0  # trailing comment\r\n"
    "\n"
    "hall\t0\t1\nhall\t1\t1\nhall\t2\t1\nhall\t3\t1\nhall\t4\t1\nhall\t5\t1\nhall\t6\t1\nhall\t7\t1\n";
  const TNormCurves c = parseNormCurves(text);
  struct Case { double volume; double time; bool extrapolated; };
  for (const Case& k : {Case{100, 1.0, false}, Case{1000, 1.5, false}, Case{10000, 2.0, false},
                        Case{50, 1.0, true}, Case{1e8, 2.0, true}}) {
    const TOptimalReverb r = optimalReverb(c, 3, k.volume);
    EXPECT_DOUBLE_EQ(r.Time, k.time) << k.volume;
    EXPECT_EQ(r.Extrapolated, k.extrapolated) << k.volume;
    EXPECT_EQ(r.Curve, 1);
  }
  EXPECT_EQ(optimalReverb(c, 8, 1000).Time, 0);

  // The compiled-in table: the check's T_опт and the curve each hall type follows.
  EXPECT_EQ(optimalReverb(5, 1000).Curve, 1);
  EXPECT_EQ(optimalReverb(0, 1000).Curve, 5);
  EXPECT_DOUBLE_EQ(optimalReverb(0, 1000).Time, optimalReverbTime(0, 1000));
  EXPECT_TRUE(optimalReverb(0, 99.9).Extrapolated);
  EXPECT_FALSE(optimalReverb(0, 100000).Extrapolated);
  EXPECT_TRUE(optimalReverb(0, 100001).Extrapolated);
}

TEST(NormCurves, BadTablesNameTheLine)
{
  const std::string halls = "hall\t0\t1\nhall\t1\t1\nhall\t2\t1\nhall\t3\t1\nhall\t4\t1\nhall\t5\t1\nhall\t6\t1\n";
  struct Case { std::string text; const char* line; };
  const Case cases[] = {
    {"curve\t1\t100\n", "строка 1"},                                    // a field missing
    {"curve\t1\t100\t0\n", "строка 1"},                                 // time not positive
    {"curve\t1\t100\tinf\n", "строка 1"},
    {"curve\t1\t100\t1\ncurve\t1\t100\t2\n", "строка 2"},               // volumes not ascending
    {"curve\t1\t100\t1\nwall\t1\t100\t2\n", "строка 2"},                // unknown row
    {"curve\t1\t100\t1\n" + halls, "строка 8"},                         // type 7 has no curve
    {"curve\t1\t100\t1\n" + halls + "hall\t7\t2\n", "строка 9"},         // curve 2 has no points
    {"curve\t1\t100\t1\n" + halls + "hall\t6\t1\n", "строка 9"},         // type 6 twice
  };
  for (const Case& c : cases) {
    try {
      parseNormCurves(c.text);
      ADD_FAILURE() << c.text;
    } catch (const EError& e) {
      EXPECT_NE(std::string(e.what()).find(c.line), std::string::npos) << e.what();
    }
  }
}
