// Seat indicators against values worked out by hand from the formulas, the refusal of a hall
// without a volume or averages, and late reflections off a flat rear wall of a dry hall.
#include "graphic/seat_indicators.h"

#include "core/room.h"
#include "graphic/construction.h"
#include "graphic/geometry.h"
#include "graphic/reflections.h"
#include "graphic/seat_layer.h"
#include "fake_view.h"
#include "section_generator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace sonvela {
namespace {

using testing::TSectionBuilder;

THallAcoustics hallOf(double volume, double t60, std::uint8_t type = 0)
{
  THallAcoustics h;
  h.Volume = volume;
  h.ReverbTime.fill(t60);
  h.HallType = type;
  return h;
}

TEST(SeatIndicators, MatchTheFormulasWorkedByHand)
{
  // V = 2000 m³, T = 1.2 s in every band. Critical distance 0.057 sqrt(2 * 2000 / 1.2) =
  // 3.29 m, so 3.16 r_c = 10.40 m: 10 m lies inside, 30 m beyond.
  const THallAcoustics hall = hallOf(2000, 1.2);
  struct Case {
    double R;
    double G, C80, C50, D50, ALcons, STI;
  };
  auto worked = [](double r) {
    const double V = 2000, T = 1.2;
    const double d = 100 / (r * r);
    const double E = 31200 * T / V * std::exp(-0.04 * r / T);
    const double l80 = E * std::exp(-13.82 * 0.08 / T), e80 = E - l80;
    const double l50 = E * std::exp(-13.82 * 0.05 / T), e50 = E - l50;
    const double rc = 0.057 * std::sqrt(2 * V / T);
    const double al = r <= 3.16 * rc ? 200 * r * r * T * T / (V * 2) : 9 * T;
    const double sti = std::min(1.0, std::max(0.0, -0.1845 * std::log(al) + 0.9482));
    return Case{r, 10 * std::log10(d + e80 + l80), 10 * std::log10((d + e80) / l80), 10 * std::log10((d + e50) / l50),
                (d + e50) / (d + e50 + l50), al, sti};
  };
  const Case cases[] = {
    // Values printed by a pocket calculator for 10 m: the worked formulas must agree.
    {10, 11.587684320166671, 2.304388097026509, -0.40381008948544816, 0.4767715552347325, 7.2, 0.5839820506989393},
    worked(10),
    // Beyond 3.16 r_c the loss is 9 T = 10.8 %.
    {30, worked(30).G, worked(30).C80, worked(30).C50, worked(30).D50, 10.8, 0.509173738252983},
    // Close to the source the index clips at 1.
    {0.5, worked(0.5).G, worked(0.5).C80, worked(0.5).C50, worked(0.5).D50, 0.018, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.R);
    const TSeatIndicators s = seatIndicators(c.R, hall);
    ASSERT_TRUE(s.Defined);
    for (int i = 0; i < BandCount; ++i) {
      EXPECT_NEAR(s.G[std::size_t(i)], c.G, 1e-12);
      EXPECT_NEAR(s.C80[std::size_t(i)], c.C80, 1e-12);
      EXPECT_NEAR(s.C50[std::size_t(i)], c.C50, 1e-12);
      EXPECT_NEAR(s.D50[std::size_t(i)], c.D50, 1e-12);
    }
    EXPECT_NEAR(s.ALcons, c.ALcons, 1e-12);
    EXPECT_NEAR(s.STI, c.STI, 1e-12);
  }

  // Each band takes its own T; speech takes 2000 Hz. T = 20 s there: 9 T = 180 % > e^(0.9482 /
  // 0.1845), so the index clips at 0.
  THallAcoustics bands = hallOf(2000, 1.2);
  bands.ReverbTime = {2.0, 1.6, 1.2, 1.0, 20.0, 0.7};
  const TSeatIndicators s = seatIndicators(30, bands);
  const double T0 = 2.0, d = 100.0 / 900, E0 = 31200 * T0 / 2000 * std::exp(-0.04 * 30 / T0);
  EXPECT_NEAR(s.G[0], 10 * std::log10(d + E0), 1e-12);
  EXPECT_NEAR(s.C80[0], 10 * std::log10((d + E0 - E0 * std::exp(-13.82 * 0.08 / T0)) / (E0 * std::exp(-13.82 * 0.08 / T0))),
              1e-12);
  EXPECT_NEAR(s.ALcons, 180, 1e-12);
  EXPECT_EQ(s.STI, 0.0);

  // At the source itself nothing is defined.
  EXPECT_FALSE(seatIndicators(0, hall).Defined);
}

TEST(SeatIndicators, DistanceInMetresByTheSectionsUnit)
{
  TConstruction section;
  TSectionBuilder build(section);
  build.Source({0, 0});
  TSpectatorPoint p;
  p.Pos = {3000, 4000};  // 5000 model units
  const std::pair<std::uint8_t, double> cases[] = {
    {luMillimetre, 0.005}, {luCentimetre, 0.05}, {luMetre, 5}, {luInch, 5000 * 0.0254 / 1000}};
  for (auto [unit, metres] : cases) {
    section.FParametrs.FUnit = unit;
    EXPECT_NEAR(seatDistance(section, p), metres, 1e-12) << int(unit);
  }
}

TEST(SeatIndicators, RefuseAHallWithoutVolumeOrAverages)
{
  struct Case {
    double Volume, Area, Alpha0, Alpha1;
    const char* Message;
  };
  const Case cases[] = {
    {0, 4200, 0.5, 0.5, "Показатели зрительских мест не рассчитаны: в проекте не задан объем зала"},
    {1000, 0, 0.5, 0.5, "Показатели зрительских мест не рассчитаны: в проекте не задана площадь ограждающих поверхностей"},
    {0, 0, 0.5, 0.5,
     "Показатели зрительских мест не рассчитаны: в проекте не задан объем зала, не задана площадь ограждающих "
     "поверхностей"},
    {1000, 4200, 0, 1.5,
     "Показатели зрительских мест не рассчитаны: в проекте не заданы средние коэффициенты звукопоглощения на "
     "частотах 125, 250 Гц"},
  };
  for (const Case& c : cases) {
    TRoom room;
    room.FVolume = c.Volume;
    room.FEnclosingArea = c.Area;
    room.FAlpha[0] = c.Alpha0;
    room.FAlpha[1] = c.Alpha1;
    std::string refusal;
    EXPECT_FALSE(hallAcoustics(room, refusal));
    EXPECT_EQ(refusal, c.Message);
  }
  // The defaults of a new project: the times of the check, its volume and type.
  TRoom room;
  std::string refusal;
  const auto hall = hallAcoustics(room, refusal);
  ASSERT_TRUE(hall);
  EXPECT_TRUE(refusal.empty());
  EXPECT_EQ(hall->Volume, 1000);
  EXPECT_EQ(hall->HallType, room.FHallType);
  for (int i = 0; i < BandCount; ++i) EXPECT_EQ(hall->ReverbTime[std::size_t(i)], *room.FReverbTime[std::size_t(i)]);
}

TEST(LateReflections, LevelsAndColours)
{
  const THallAcoustics hall = hallOf(5000, 0.9);
  // r = 8 m, a reflection of 30 m path arriving t = 0.0647 s late.
  const double r = 8, rr = 30, t = 22.0 / 340;
  const double E = 31200 * 0.9 / 5000 * std::exp(-0.04 * 8 / 0.9);
  const double M = E * (std::exp(-13.82 * t / 0.9) - std::exp(-13.82 * (t + 0.05) / 0.9));
  EXPECT_NEAR(lateToDirect(r, rr), 20 * std::log10(8.0 / 30), 1e-12);
  EXPECT_NEAR(lateToReverberation(r, rr, t, hall), 10 * std::log10((100 / (30.0 * 30)) / M), 1e-12);

  EXPECT_TRUE(speechHall(0) && speechHall(6) && speechHall(7));
  for (std::uint8_t type = 1; type <= 5; ++type) EXPECT_EQ(echoLimit(type), 0.08);
  EXPECT_EQ(echoLimit(6), 0.05);

  auto late = [](double level) {
    TLateReflection l;
    l.ToReverberation = level;
    return std::optional<TLateReflection>(l);
  };
  EXPECT_EQ(classifyEcho(std::nullopt), TEchoClass::None);
  EXPECT_EQ(classifyEcho(late(0)), TEchoClass::High);
  EXPECT_EQ(classifyEcho(late(-0.01)), TEchoClass::Risk);
  EXPECT_EQ(classifyEcho(late(-5)), TEchoClass::Risk);
  EXPECT_EQ(classifyEcho(late(-5.01)), TEchoClass::Low);
}

// A dry speech hall: the source 1.5 m over an absorbing floor, a flat rear wall 30 m away and
// nothing else that reflects. Front rows at 2..12 m, rear rows at 16..28 m, ears at 1.2 m.
class DryHall : public ::testing::Test {
protected:
  TConstruction Section;
  TSectionBuilder Build{Section};
  TWallPolyLine* Rear = nullptr;
  TSpectatorLine* Front = nullptr;
  TSpectatorLine* Back = nullptr;
  const THallAcoustics Hall = hallOf(3000, 0.5, 0);

  void SetUp() override
  {
    Build.Floor({{-5000, 0}, {30000, 0}});
    Rear = Build.Wall({{30000, 0}, {30000, 12000}});
    Build.Source({0, 1500});
    Front = Build.Spectators({2000, 1200}, {12000, 1200});
    Back = Build.Spectators({16000, 1200}, {28000, 1200});
  }

  TSeatResults Calculate()
  {
    Section.FElements.CalcReflections();
    return seatResults(Section, Hall);
  }
};

TEST_F(DryHall, TheRearWallReturnsWhereTheGeometrySays)
{
  const TSeatResults results = Calculate();
  const std::int32_t rear = Section.FElements.IndexOf(Rear);
  ASSERT_EQ(results.Lines.size(), 2u);
  int late = 0, early = 0;
  for (TSpectatorLine* line : {Front, Back}) {
    const std::int32_t element = Section.FElements.IndexOf(line);
    for (int i = 0; i < SpectatorPointCount - 1; ++i) {
      const TPoint p = RealToPoint(line->FPoints[std::size_t(i)].Pos);
      // The image of the source in the wall is (60000, 1500); the reflection point is where
      // the path from the point to the image crosses x = 30000, rounded.
      const double y = p.Y + (1500.0 - p.Y) * (30000.0 - p.X) / (60000.0 - p.X);
      const TPoint R{30000, std::int32_t(std::nearbyint(y))};
      const double path = std::hypot(p.X - R.X, p.Y - R.Y) + std::hypot(R.X - 0.0, R.Y - 1500.0);
      const double direct = std::hypot(double(p.X), p.Y - 1500.0);
      const double delay = (path - direct) / 1000 / 340 * 1000;
      const auto* found = results.LateAt(element, i);
      ASSERT_NE(found, nullptr);
      SCOPED_TRACE(::testing::Message() << "x " << p.X << " delay " << delay);
      if (delay > 50) {
        ++late;
        ASSERT_TRUE(found->has_value());
        EXPECT_NEAR((*found)->Delay, delay, 1e-9);
        EXPECT_EQ((*found)->Element, rear);
        EXPECT_EQ((*found)->Segment, 0);
        EXPECT_EQ((*found)->Reflection, R);
        EXPECT_NEAR((*found)->ToDirect, 20 * std::log10(direct / path), 1e-9);
      } else {
        ++early;
        EXPECT_FALSE(found->has_value());
      }
    }
  }
  // The whole front and the nearer part of the rear rows (up to x = 21.5 m) hear it.
  EXPECT_GT(late, 250);
  EXPECT_GT(early, 50);

  // The performers hear it after 60 m, 176 ms, 20 lg(1 / 60) under the direct sound at 1 m.
  ASSERT_TRUE(results.Stage);
  EXPECT_NEAR(results.Stage->Delay, 60000.0 / 340, 1e-9);
  EXPECT_EQ(results.Stage->Reflection, (TPoint{30000, 1500}));
  EXPECT_NEAR(results.Stage->ToDirect, 20 * std::log10(1.0 / 60), 1e-9);
  const double t = 60.0 / 340, E = 31200 * 0.5 / 3000 * std::exp(-0.04 * 1 / 0.5);
  const double M = E * (std::exp(-13.82 * t / 0.5) - std::exp(-13.82 * (t + 0.05) / 0.5));
  EXPECT_NEAR(results.Stage->ToReverberation, 10 * std::log10(100.0 / 3600 / M), 1e-9);
  // In so dry a hall it stands out of the reverberation: red.
  EXPECT_EQ(classifyEcho(results.Stage), TEchoClass::High);
}

TEST_F(DryHall, TiltedWallSendsItOverTheSeats)
{
  // The top leans 4 m away from the stage: the sound goes up into the dry hall, and the
  // image of the source falls below the floor, out of every seat's reach.
  Rear->FNodes[1]->FPoint = {34000, 12000};
  const TSeatResults results = Calculate();
  EXPECT_FALSE(results.Stage);
  for (const auto& line : results.Lines) {
    if (line.Element != Section.FElements.IndexOf(Front)) continue;
    for (const auto& late : line.Late) EXPECT_FALSE(late);
  }
}

TEST_F(DryHall, MusicHallsHearTheEchoFrom80ms)
{
  THallAcoustics music = Hall;
  music.HallType = 4;
  Section.FElements.CalcReflections();
  const TSeatResults results = seatResults(Section, music);
  for (const auto& line : results.Lines)
    for (const auto& late : line.Late)
      if (late) {
        EXPECT_GT(late->Delay, 80);
      }
  // The front rows at 12 m still hear 36 m of extra path, 106 ms.
  const auto* last = results.LateAt(Section.FElements.IndexOf(Front), 199);
  ASSERT_TRUE(last && last->has_value());
}

TEST(SeatLayer, LegendsSuitTheHallType)
{
  struct Case {
    TSeatView View;
    std::uint8_t Type;
    std::vector<std::string> Texts;
  };
  const Case cases[] = {
    {TSeatView::C80, 4, {"C80, 1000 Гц (музыкальный зал)", "−2 … +2 дБ", "−4 … −2 или +2 … +4 дБ", "вне −4 … +4 дБ"}},
    {TSeatView::D50, 0, {"D50, 1000 Гц (речевой зал)", "≥ 0,50", "0,35 … 0,50", "< 0,35"}},
    {TSeatView::STI, 6, {"STI (по T 2000 Гц) (речевой зал)", "≥ 0,60", "0,45 … 0,60", "< 0,45"}},
  };
  for (const Case& c : cases) {
    const auto legend = SeatLegend(c.View, c.Type, 3);
    ASSERT_EQ(legend.size(), c.Texts.size() + 1);
    for (std::size_t i = 0; i < c.Texts.size(); ++i) EXPECT_EQ(legend[i].Text, c.Texts[i]);
    EXPECT_EQ(legend.back().Color, clFuchsia);
  }
  EXPECT_TRUE(SeatLegend(TSeatView::FirstReflection, 0, 3).empty());
  // C80 of a music hall is good within -2 ... +2, of a speech hall from 0 up.
  TSeatIndicators s;
  s.Defined = true;
  s.C80.fill(2.5);
  EXPECT_EQ(SeatColor(TSeatView::C80, 4, s, std::nullopt, 3), clYellow);
  EXPECT_EQ(SeatColor(TSeatView::C80, 0, s, std::nullopt, 3), clGreen);
  s.C80.fill(-4.5);
  EXPECT_EQ(SeatColor(TSeatView::C80, 4, s, std::nullopt, 3), clRed);
}

TEST_F(DryHall, TheLayerPaintsTheLateReflectionsAndFallsBackWithoutAHall)
{
  Section.FElements.CalcReflections();
  TSeatLayer layer;
  layer.View = TSeatView::Late;
  testing::TFakeView view;
  auto colours = [&] {
    view.Recorder.Ops.clear();
    PaintSeatFields(Section, view, layer);
    std::vector<TColor> out;
    for (const auto& op : view.Recorder.OfKind("Line")) out.push_back(op.Pen.Color);
    return out;
  };
  // No hall yet: the first reflections' colours.
  std::vector<TColor> first = colours();
  ASSERT_EQ(first.size(), 400u);
  EXPECT_EQ(first[0], clBlue);  // in the direct zone

  TRoom room;
  room.FVolume = 3000;
  room.FAlpha.fill(0.6);  // very dry
  layer.SetHall(room);
  ASSERT_TRUE(layer.Shows());
  const std::vector<TColor> late = colours();
  const TSeatResults* results = layer.Results(Section);
  ASSERT_NE(results, nullptr);
  for (std::size_t i = 0; i < 200; ++i) {
    const auto* l = results->LateAt(Section.FElements.IndexOf(Front), int(i));
    ASSERT_TRUE(l && l->has_value());
    EXPECT_EQ(late[i], (*l)->ToReverberation >= 0 ? clRed : (*l)->ToReverberation >= -5 ? clYellow : clGreen);
  }
  // The kept results follow the drawing.
  Rear->FNodes[1]->FPoint = {34000, 12000};
  Section.FElements.CalcReflections();
  for (TColor c : colours()) EXPECT_EQ(c, clGreen);

  // The read-out tells every indicator of the point.
  const std::string text = SeatReadout(Section, layer, Section.FElements.IndexOf(Front), 0, ",");
  EXPECT_NE(text.find("G "), std::string::npos) << text;
  EXPECT_NE(text.find("STI "), std::string::npos) << text;
  EXPECT_NE(text.find("поздних отражений нет"), std::string::npos) << text;
}

} // namespace
} // namespace sonvela
