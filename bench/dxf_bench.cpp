// Painting a DXF underlay of 100 000 lines and arcs, and the same with 20 000 texts (a seat
// number on every seat): fitted to a region far larger than the 1920 x 1080 viewport that is
// visible of it (the editor at a fine scale), fitted to the viewport whole, and reading the
// file.
#include "graphic/dxf.h"

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

namespace {

using namespace sonvela;

constexpr int Columns = 200;
constexpr int Rows = 100;  // 20 000 seats of 5 entities each

// A hall of seats as a CAD program writes it: a seat block (a cushion outline and a
// backrest arc) placed on a grid 600 x 900 mm, with no extents in the header.
std::string hallText(bool texts = false)
{
  std::ostringstream s;
  s << "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\n0\n62\n7\n0\nLAYER\n2\nSEATS\n62\n4\n"
       "0\nENDTAB\n0\nENDSEC\n"
       "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nSEAT\n10\n0\n20\n0\n"
       "0\nLWPOLYLINE\n8\n0\n70\n1\n10\n-250\n20\n0\n10\n250\n20\n0\n10\n250\n20\n450\n10\n-250\n20\n450\n"
       "0\nARC\n8\n0\n10\n0\n20\n450\n40\n250\n50\n0\n51\n180\n";
  if (texts) s << "0\nTEXT\n8\n0\n10\n0\n20\n100\n11\n0\n21\n100\n40\n150\n72\n1\n1\n12\n";
  s << "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  for (int row = 0; row < Rows; ++row)
    for (int column = 0; column < Columns; ++column)
      s << "0\nINSERT\n8\nSEATS\n2\nSEAT\n10\n" << column * 600 << "\n20\n" << row * 900 << "\n";
  s << "0\nENDSEC\n0\nEOF\n";
  return s.str();
}

const TDxf& hall(bool texts = false)
{
  static const TDxf plain = [] {
    TDxf d;
    std::istringstream in(hallText(false));
    d.LoadFromStream(in);
    return d;
  }();
  static const TDxf withTexts = [] {
    TDxf d;
    std::istringstream in(hallText(true));
    d.LoadFromStream(in);
    return d;
  }();
  return texts ? withTexts : plain;
}

// Takes the primitives without rasterising them, so that what is measured is the
// underlay's own work: mapping, clipping and choosing pens.
class TCountingCanvas : public TCanvas {
public:
  explicit TCountingCanvas(TRect clip) : FClip(clip) {}
  long long Sum = 0;
  int Calls = 0;

  void Line(TPoint a, TPoint b) override { Take(a.X + b.Y); }
  void Polyline(const std::vector<TPoint>& p) override { Take(static_cast<int>(p.size())); }
  void Polygon(const std::vector<TPoint>& p) override { Take(static_cast<int>(p.size())); }
  void Rectangle(const TRect& r) override { Take(r.Left); }
  void FillRect(const TRect& r) override { Take(r.Left); }
  void Ellipse(const TRect& r) override { Take(r.Left + r.Bottom); }
  void Arc(const TRect& r, TPoint s, TPoint e) override { Take(r.Left + s.X + e.Y); }
  void TextOut(int x, int, const std::string&) override { Take(x); }
  void ScaledText(double x, double, double, double, TTextHAlign, TTextVAlign, const std::string& text) override
  {
    Take(static_cast<int>(x) + static_cast<int>(text.size()));
  }
  TTextSize TextExtent(const std::string&) override { return {}; }
  void SetPixel(int x, int y, TColor) override { Take(x + y); }
  TRect ClipRect() const override { return FClip; }

private:
  void Take(int v)
  {
    Sum += v;
    ++Calls;
  }
  TRect FClip;
};

// The hall at one pixel per 10 mm: 12 000 x 9 000 pixels, of which the viewport shows
// 1920 x 1080 in the middle.
void BM_DxfDrawViewportOfLargeRegion(benchmark::State& state)
{
  const TDxf& dxf = hall(state.range(0) != 0);
  const TRect region{0, 0, 12000, 9000};
  TCountingCanvas canvas({5040, 3960, 5040 + 1920, 3960 + 1080});
  for (auto _ : state) {
    canvas.Calls = 0;
    dxf.Draw(canvas, region);
    benchmark::DoNotOptimize(canvas.Sum);
  }
  state.counters["entities"] = static_cast<double>(dxf.Entities().size());
  state.counters["texts"] = static_cast<double>(dxf.Texts().size());
  state.counters["primitives"] = canvas.Calls;
}
BENCHMARK(BM_DxfDrawViewportOfLargeRegion)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The whole hall in the viewport: every entity is drawn.
void BM_DxfDrawWholeInViewport(benchmark::State& state)
{
  const TDxf& dxf = hall(state.range(0) != 0);
  TCountingCanvas canvas({0, 0, 1920, 1080});
  for (auto _ : state) {
    canvas.Calls = 0;
    dxf.Draw(canvas, {0, 0, 1920, 1080});
    benchmark::DoNotOptimize(canvas.Sum);
  }
  state.counters["primitives"] = canvas.Calls;
}
BENCHMARK(BM_DxfDrawWholeInViewport)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Reading the file and breaking the 20 000 placements into lines and arcs.
void BM_DxfLoad(benchmark::State& state)
{
  const std::string text = hallText(state.range(0) != 0);
  for (auto _ : state) {
    TDxf dxf;
    std::istringstream in(text);
    dxf.LoadFromStream(in);
    benchmark::DoNotOptimize(dxf.Entities().data());
  }
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_DxfLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
