// A section's underlay: a scanned plan or a DXF drawing placed under the section at its true
// size, kept with the section.
#pragma once
#include "graphic/dxf.h"
#include "graphic/resample.h"

#include "core/binary.h"

#include <cstdint>
#include <filesystem>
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
  // False for an underlay read from a project file whose picture or drawing is still to be
  // read from FFileName (or could not be read: a file gone missing); it is not painted until
  // then, and the project keeps its link.
  bool FLoaded = true;
  // The two paths the project file held, written back as they were while the underlay is not
  // loaded: a link to a drawing that is missing for now is not rewritten from where it was
  // looked for.
  std::string FStoredRelative;
  std::string FStoredAbsolute;
  // The user has been told that the file could not be read.
  bool FMissingTold = false;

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

  // Keeps the underlay where it lies when its section takes another unit: the placement
  // in model units of `to` instead of `from`.
  void ConvertUnit(std::uint8_t from, std::uint8_t to);

  // Paints the part within the canvas's clip through the section's mapping (paint-box
  // pixels PixelWidth x PixelHeight for the region of p). A picture is re-rendered when the
  // scale changed since the last paint, whatever changed it.
  void Paint(TCanvas& canvas, const TConstParametrs& p, const TSectionMapping& m, int PixelWidth,
             int PixelHeight);
};

class TConstruction;
class TConstructionList;

// The placement of a section's underlay in an undo snapshot (memory only): a step that
// converts the section's unit is taken back with its underlay. Reading places the underlay
// the section has now, if any.
void writeUnderlayPlacement(const TConstruction& Section, TBinaryWriter& W);
void readUnderlayPlacement(TConstruction& Section, TBinaryReader& R);

// Record ExtraTagUnderlays of the project file's extras (core/project_extras.h): the
// underlay of every section that has one, as the file it comes from and its placement.
// Payload (integers signed 32-bit little-endian):
//
//   Int32 count; then count entries of
//     Int32   index of the section in the project's section list
//     Byte    0 picture, 1 DXF drawing
//     Int32 n, n bytes   the file's path relative to the project's folder, UTF-8, "/" between
//                        names (empty when the project had no file when it was written)
//     Int32 n, n bytes   the file's absolute path, UTF-8
//     Double  X, Double Y, Double Scale   the placement (model units; scale above 0)
//
// A project without underlays writes no record. A section appears at most once; anything
// else refuses the whole record. Reading leaves the underlays unloaded (FLoaded false), with
// FFileName the file found beside the project by the relative path, else the absolute path;
// an underlay still unloaded when written keeps the two paths it was read with.
void writeUnderlays(const TConstructionList& Sections, const std::filesystem::path& Project, TBinaryWriter& W);
void readUnderlays(TConstructionList& Sections, const std::filesystem::path& Project, TBinaryReader& R);

// Registers the record; useGraphicSections does it.
void registerUnderlays();

} // namespace sonvela
