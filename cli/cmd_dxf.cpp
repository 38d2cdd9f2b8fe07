// sonvela-cli dxf: what the DXF reader takes from a drawing, as JSON.
#include "cli/command.h"
#include "cli/drawing_file.h"
#include "cli/strings.h"
#include "graphic/dxf.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <iostream>

namespace sonvela::cli {

namespace {

// The shortest decimal that reads back as the same single, so 0.1 shows as 0.1.
double shortest(float v)
{
  char buf[32];
  const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
  double d = 0;
  std::from_chars(buf, end, d);
  return d;
}

nlohmann::json point(TDxfPoint p)
{
  return nlohmann::json::array({shortest(p.X), shortest(p.Y), shortest(p.Z)});
}

struct TDxfArgs {
  std::string Drawing;
};

TCommandLine declareDxf(TDxfArgs& a)
{
  TCommandLine line("dxf", str::CliAboutDxf);
  line.Positional("ФАЙЛ.dxf", str::CliHelpDxfFile, textReader(a.Drawing));
  return line;
}

int runDxf(TDxfArgs& a)
{
  TDxf dxf;
  if (const int failed = loadDrawing(a.Drawing, dxf)) return failed;
  // Entities as they stand in the file; polylines and placed blocks are drawn as the
  // lines and arcs they break into.
  const TDxfEntityCounts& c = dxf.EntityCounts();
  nlohmann::ordered_json out;
  out["Entities"] = {{"LINE", c.Line}, {"CIRCLE", c.Circle}, {"ARC", c.Arc},
                     {"LWPOLYLINE", c.LwPolyline}, {"POLYLINE", c.Polyline}, {"INSERT", c.Insert}};
  out["Drawn"] = dxf.Entities().size();
  out["Texts"] = dxf.Texts().size();
  // Per kind as it stands in the ENTITIES section: how many were drawn, how many left out
  // (unsupported, on a hidden layer, in paper space).
  nlohmann::ordered_json kinds = nlohmann::ordered_json::object(), skipped = nlohmann::ordered_json::object();
  for (const TDxfKindCount& k : dxf.KindCounts()) {
    kinds[k.Name] = k.Count - k.Skipped;
    if (k.Skipped > 0) skipped[k.Name] = k.Skipped;
  }
  out["Kinds"] = kinds;
  out["Skipped"] = skipped;
  if (dxf.InsUnits() >= 0) out["Units"] = dxf.InsUnits();
  else out["Units"] = nullptr;
  // The extents in metres by the units; a drawing without units gives none.
  const double metres = dxf.UnitMetres();
  if (metres > 0)
    out["Metres"] = {(double(dxf.Max().X) - dxf.Min().X) * metres, (double(dxf.Max().Y) - dxf.Min().Y) * metres};
  else
    out["Metres"] = nullptr;
  out["Truncated"] = dxf.Truncated();
  out["Layers"] = nlohmann::json::array();
  for (const TDxfLayer& layer : dxf.Layers()) out["Layers"].push_back(layer.Name);
  out["Extents"] = dxf.ExtentsSource() == TDxfExtentsSource::Header ? "header" : "entities";
  out["Min"] = point(dxf.Min());
  out["Max"] = point(dxf.Max());
  out["Width"] = dxf.GetWidth();
  out["Height"] = dxf.GetHeight();
  std::cout << out.dump(2) << "\n";
  return 0;
}

[[maybe_unused]] const bool registered = registerCommand(&declareDxf, &runDxf);

} // namespace

} // namespace sonvela::cli
