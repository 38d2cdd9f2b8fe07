// A section's underlay: a scanned plan or a DXF drawing placed under the section at its true
// size, kept with the section.
#pragma once
#include "graphic/dxf.h"
#include "graphic/resample.h"

#include <cstdint>
#include <string>

namespace sonvela {

class TConstParametrs;
class TSectionMapping;

// Where an underlay lies in its section: the model point of its lower-left corner (a
// drawing's extents minimum, a picture's lower-left pixel corner) and how many model units
// one drawing unit or one picture pixel takes. One scale serves both axes, so circles stay
// round whatever the section's region is.
struct TUnderlayPlacement {
  double X = 0;
  double Y = 0;
  double Scale = 1;
  friend bool operator==(const TUnderlayPlacement&, const TUnderlayPlacement&) = default;
};

class TUnderlay {
public:
  // The file it was read from (as the user chose it) and what it holds.
  std::string FFileName;
  bool FIsDxf = false;
  TDxf FDxf;
  // The picture; its rendering follows the view's scale at every paint.
  TSubstrate FPicture;
  TUnderlayPlacement FPlacement;

  // The underlay's size in its own units: a drawing's extents, a picture's pixels.
  double SourceWidth() const;
  double SourceHeight() const;
  // Its size in model units.
  double Width() const { return SourceWidth() * FPlacement.Scale; }
  double Height() const { return SourceHeight() * FPlacement.Scale; }

  // Places the underlay with its lower-left corner at the region's lower-left corner (a
  // region sized to the underlay then holds it exactly), at Scale model units per drawing
  // unit or pixel.
  void PlaceAtRegion(const TConstParametrs& p, double Scale);

  // Paints the part within the canvas's clip through the section's mapping (paint-box
  // pixels PixelWidth x PixelHeight for the region of p). A picture is re-rendered when the
  // scale changed since the last paint, whatever changed it.
  void Paint(TCanvas& canvas, const TConstParametrs& p, const TSectionMapping& m, int PixelWidth,
             int PixelHeight);
};

} // namespace sonvela
