// The results table: columns, classes, the decimal mark, quoting, the byte-order mark.
#include "core/csv.h"
#include "graphic/construction.h"
#include "graphic/results_table.h"
#include "section_generator.h"

#include <gtest/gtest.h>

#include <sstream>

namespace sonvela {
namespace {

using testing::TSectionBuilder;

// Splits a CSV text (no quoted line breaks) into rows of cells.
std::vector<std::vector<std::string>> parse(const std::string& text, char separator)
{
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    EXPECT_FALSE(line.empty() || line.back() != '\r') << "lines end in CR LF";
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> cells(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
      const char c = line[i];
      if (c == '"' && quoted && i + 1 < line.size() && line[i + 1] == '"') {
        cells.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = !quoted;
      } else if (c == separator && !quoted) {
        cells.emplace_back();
      } else {
        cells.back() += c;
      }
    }
    rows.push_back(cells);
  }
  return rows;
}

TEST(ResultsTable, OneRowPerComputedPointWithItsClassAndReflector)
{
  // A short ceiling over a flat floor; a rail hides the source from the first points, the
  // source's direct zone covers the front, the ceiling reaches the middle, not the back.
  TConstruction s;
  TCurrentConstructionGuard current(&s);
  s.FName = "Зал; \"большой\"";
  TSectionBuilder b(s);
  b.Wall({{0, 8000}, {12000, 8000}});                       // element 0
  b.Floor({{0, 0}, {40000, 0}});                             // element 1
  b.Floor({{2500, 0}, {2500, 1300}});                        // element 2: the rail
  b.Spectators({2000, 1200}, {39000, 1200});                 // element 3
  b.Source({1000, 1500}, 6000);
  s.FElements.CalcReflections();

  const std::string text = ResultsCsv(s);
  ASSERT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
  const auto rows = parse(text.substr(3), ';');
  ASSERT_EQ(rows.size(), 1u + 200);
  EXPECT_EQ(rows[0], ResultsColumns());
  EXPECT_EQ(rows[0].size(), 9u);
  std::set<std::string> classes;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const auto& r = rows[i];
    ASSERT_EQ(r.size(), 9u) << i;
    EXPECT_EQ(r[0], s.FName);
    EXPECT_EQ(r[1], "3");
    EXPECT_EQ(r[2], std::to_string(i - 1));
    EXPECT_EQ(r[4], "1,2000");
    classes.insert(r[6]);
    const TSpectatorPoint& p = static_cast<TSpectatorLine*>(s.FElements[3])->FPoints[i - 1];
    EXPECT_EQ(r[5].empty(), !p.Found);
    EXPECT_EQ(r[7], p.Found ? "0" : "") << "the ceiling is the only reflector";
    EXPECT_EQ(r[8], p.Found ? "0" : "");
  }
  EXPECT_EQ(rows[1][3], "2,0000");
  EXPECT_EQ(rows[101][3], "20,5000");
  EXPECT_TRUE(classes.count("ОПЗ") && classes.count("ЗПЗ") && classes.count("НО") && classes.count("<25"))
      << ::testing::PrintToString(classes);
  for (const std::string& c : classes)
    EXPECT_TRUE(c == "ОПЗ" || c == "ЗПЗ" || c == "НО" || c == "<25" || c == "25-35" || c == ">35") << c;

  // A point mark as separator of numbers: the cells holding it are quoted.
  const auto dotted = parse(ResultsCsv(s, {',', '.'}).substr(3), ',');
  EXPECT_EQ(dotted[1][3], "2.0000");
  EXPECT_EQ(parse(ResultsCsv(s, {',', ','}).substr(3), ',')[1][3], "2,0000");
}

TEST(ResultsTable, NumbersAndCells)
{
  EXPECT_EQ(csvNumber(-0.0001, 2, ','), "0,00");
  EXPECT_EQ(csvNumber(25.005, 2, '.'), "25.00");  // the double just below 25.005
  EXPECT_EQ(csvNumber(1e20, 0, ','), "100000000000000000000");
  EXPECT_EQ(csvField("a;b", ';'), "\"a;b\"");
  EXPECT_EQ(csvField("a\"b", ','), "\"a\"\"b\"");
  EXPECT_EQ(csvField("a,b", ';'), "a,b");
  EXPECT_EQ(csvLine({"1", "", "x"}, ';'), "1;;x\r\n");
}

} // namespace
} // namespace sonvela
