// The DXF writer and the export of a section: units, colours, layers, atomic saving. The
// drawing as a CAD reader sees it is checked by tests/cli/dxf_exchange_test.py.
#include "core/errors.h"
#include "graphic/construction.h"
#include "graphic/reflections.h"
#include "graphic/section_dxf.h"
#include "section_generator.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace sonvela {
namespace {

using testing::TSectionBuilder;

// The value lines that follow group code `code` in the file.
std::vector<std::string> values(const std::string& dxf, int code)
{
  std::vector<std::string> out;
  std::string c = std::to_string(code);
  const std::string key = std::string(3 - c.size(), ' ') + c + "\r\n";
  for (std::size_t at = dxf.find(key); at != std::string::npos; at = dxf.find(key, at + 1)) {
    if (at > 0 && dxf[at - 1] != '\n') continue;
    const std::size_t start = at + key.size();
    out.push_back(dxf.substr(start, dxf.find("\r\n", start) - start));
  }
  return out;
}

TEST(DxfExport, NodesAreWrittenInExactMillimetresForEveryUnit)
{
  struct TCase {
    std::uint8_t Unit;
    const char* X;
    const char* Y;
  };
  for (const TCase& c : {TCase{luMillimetre, "12.345", "-0.007"}, TCase{luCentimetre, "123.45", "-0.07"},
                         TCase{luMetre, "12345.0", "-7.0"}, TCase{luInch, "313.563", "-0.1778"}}) {
    TConstruction s;
    s.FParametrs.FUnit = c.Unit;
    TSectionBuilder(s).Wall({{12345, -7}, {0, 0}});
    const std::string dxf = SectionToDxf(s).Finish();
    const auto xs = values(dxf, 10), ys = values(dxf, 20);
    EXPECT_NE(std::find(xs.begin(), xs.end(), c.X), xs.end()) << int(c.Unit);
    EXPECT_NE(std::find(ys.begin(), ys.end(), c.Y), ys.end()) << int(c.Unit);
    EXPECT_EQ(values(dxf, 70).at(0), "4");  // $INSUNITS: millimetres, whatever the section's unit
  }
}

TEST(DxfExport, ColourIndicesOfTheColourCodeAndTheLayers)
{
  EXPECT_EQ(AciColor(FieldClassColor(TFieldClass::Obstructed)), 6);
  EXPECT_EQ(AciColor(FieldClassColor(TFieldClass::DirectZone)), 5);
  EXPECT_EQ(AciColor(FieldClassColor(TFieldClass::Good)), 94);
  EXPECT_EQ(AciColor(FieldClassColor(TFieldClass::Fair)), 2);
  EXPECT_EQ(AciColor(FieldClassColor(TFieldClass::Late)), 1);
  EXPECT_EQ(AciColor(clBlack), 7);
  EXPECT_EQ(AciColor(clTeal), 134);
  EXPECT_EQ(AciColor(clGray), 8);
}

TEST(DxfExport, ResultsLayerOnlyWithResultsAskedFor)
{
  TConstruction s;
  TCurrentConstructionGuard current(&s);
  TSectionBuilder b(s);
  b.Wall({{0, 6000}, {20000, 6000}});
  b.Floor({{0, 0}, {20000, 0}});
  b.Spectators({5000, 1000}, {19000, 2000});
  b.Source({1000, 1500}, 3000);
  b.Polygon({{100, 100}, {200, 100}, {200, 200}});
  b.Circle({500, 500}, 50);
  const std::string reflections = "\r\n\xCE\xF2\xF0\xE0\xE6\xE5\xED\xE8\xFF\r\n";  // "Отражения" in 1251
  EXPECT_EQ(SectionToDxf(s).Finish().find(reflections), std::string::npos) << "no results yet";
  s.FElements.CalcReflections();
  EXPECT_NE(SectionToDxf(s).Finish().find(reflections), std::string::npos);
  TSectionDxfOptions geometryOnly;
  geometryOnly.WithResults = false;
  const std::string dxf = SectionToDxf(s, geometryOnly).Finish();
  EXPECT_EQ(dxf.find(reflections), std::string::npos);
  // A circle too small for the screen to paint is still part of the drawing.
  const auto heights = values(dxf, 40);  // the line type's and the text style's, then the radius
  EXPECT_EQ(heights.back(), "50.0");
}

TEST(DxfExport, AFailedSaveLeavesNoFileAndTellsWhy)
{
  TConstruction s;
  TSectionBuilder(s).Wall({{0, 0}, {1000, 0}});
  const auto folder = std::filesystem::temp_directory_path() / "sonvela_dxf_export_no_such_folder";
  std::filesystem::remove_all(folder);
  EXPECT_THROW(ExportSectionDxf(s, folder / "out.dxf"), EWriteError);
  EXPECT_FALSE(std::filesystem::exists(folder));
}

} // namespace
} // namespace sonvela
