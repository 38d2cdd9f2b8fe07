// A section's underlay: its placement and painting.
#include "graphic/underlay.h"

#include "core/errors.h"
#include "core/project_extras.h"
#include "core/room.h"
#include "graphic/construction.h"
#include "graphic/section_mapping.h"
#include "graphic/strings.h"
#include "graphic/units.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <system_error>
#include <vector>

namespace sonvela {

double TUnderlay::SourceWidth() const
{
  if (FIsDxf) return FDxf.GetEmpty() ? 0.0 : double(FDxf.Max().X) - FDxf.Min().X;
  return FPicture.FSource.Width;
}

double TUnderlay::SourceHeight() const
{
  if (FIsDxf) return FDxf.GetEmpty() ? 0.0 : double(FDxf.Max().Y) - FDxf.Min().Y;
  return FPicture.FSource.Height;
}

void TUnderlay::PlaceAtRegion(const TConstParametrs& p, double Scale)
{
  FPlacement.Scale = Scale;
  FPlacement.X = p.FRegion.Left;
  FPlacement.Y = p.FRegion.Top;
  // The picture's pixels per section unit, which its rendering works with.
  FPicture.FRatio = Scale > 0 ? 1000.0 / Scale : -100;
}

void TUnderlay::ConvertUnit(std::uint8_t from, std::uint8_t to)
{
  FPlacement.X = convertLength(FPlacement.X, from, to);
  FPlacement.Y = convertLength(FPlacement.Y, from, to);
  FPlacement.Scale = convertLength(FPlacement.Scale, from, to);
  if (FPlacement.Scale > 0) FPicture.FRatio = 1000.0 / FPlacement.Scale;
}

// Draws nothing unless the underlay is loaded and its scale is positive and finite. A DXF is drawn
// with the placement that TracePlacementOf gives, composed with the section mapping, so traced
// nodes fall on the painted lines. For example, with k = 10 a drawing point at MinX lands on the
// column of FPlacement.X.
void TUnderlay::Paint(TCanvas& canvas, const TConstParametrs& p, const TSectionMapping& m, int PixelWidth,
                      int PixelHeight)
{
  if (!FLoaded || !(FPlacement.Scale > 0) || !std::isfinite(FPlacement.Scale)) return;
  // Pixels per model unit on either axis (Y downward on the screen).
  const double sx = m.Column(1) - m.Column(0), sy = m.Row(1) - m.Row(0);
  const double left = m.Column(FPlacement.X), bottom = m.Row(FPlacement.Y);
  if (FIsDxf) {
    const double k = FPlacement.Scale;
    FDxf.DrawMapped(canvas, sx * k, sy * k, left - sx * k * FDxf.Min().X, bottom - sy * k * FDxf.Min().Y);
    return;
  }
  if (FPicture.FSource.Width <= 0 || FPicture.FSource.Height <= 0) return;
  // The ratio is set again on every paint, so a placement changed since the last paint takes
  // effect here.
  FPicture.FRatio = 1000.0 / FPlacement.Scale;
  // The rendering's size follows the scale of this paint.
  const double w = FPicture.FSource.Width / FPicture.FRatio * PixelWidth / (p.FRegionWidth / 1000.0);
  const double h = FPicture.FSource.Height / FPicture.FRatio * PixelHeight / (p.FRegionHeight / 1000.0);
  // The negated comparison also refuses NaN. A size beyond int range is never rescaled to.
  if (!(std::fabs(w) < 2147483647.0 && std::fabs(h) < 2147483647.0)) return;
  // Rescale is costly, so it runs only before the first rendering or when the rounded size
  // changes.
  if (!FPicture.FRendered || FPicture.FImageWidth != int(std::nearbyint(w)) ||
      FPicture.FImageHeight != int(std::nearbyint(h)))
    FPicture.Rescale(p.FRegionWidth, p.FRegionHeight, PixelWidth, PixelHeight);
  // The rendering's top-left corner on the paint box.
  const double top = bottom - FPicture.FImageHeight;
  // Keeps lround within int and the clip offsets within 32 bits.
  if (!(std::fabs(left) < 1e9 && std::fabs(top) < 1e9)) return;
  const int ox = int(std::lround(left)), oy = int(std::lround(top));
  TRect clip = canvas.ClipRect();
  // The clip rectangle is moved into the rendering's own coordinates, so only the visible part is
  // rendered.
  const TRect visible{clip.Left - ox, clip.Top - oy, clip.Right - ox, clip.Bottom - oy};
  const TPixelBuffer& part = FPicture.Render(visible);
  canvas.DrawPixels(FPicture.FImageRect.Left + ox, FPicture.FImageRect.Top + oy, part);
}

namespace {

// Paths are kept in UTF-8 with "/" between names, whatever the system.
std::string storedPath(const std::filesystem::path& p)
{
  const std::u8string s = p.generic_u8string();
  return std::string(s.begin(), s.end());
}

std::filesystem::path pathOf(const std::string& s)
{
  return std::filesystem::path(std::u8string(s.begin(), s.end()));
}

// A string is written as an Int32 byte count followed by its raw bytes, with no terminator.
void writeText(TBinaryWriter& W, const std::string& s)
{
  W.WriteInt32(static_cast<std::int32_t>(s.size()));
  W.WriteBytes({reinterpret_cast<const std::uint8_t*>(s.data()), s.size()});
}

std::string readText(TBinaryReader& R)
{
  const std::size_t at = R.Offset();
  const std::int32_t n = R.ReadInt32();
  // A negative length or one longer than the bytes left is refused. The failure is reported at the
  // offset of the length field.
  if (n < 0 || static_cast<std::size_t>(n) > R.Remaining()) R.FailAt(strings::ErrUnderlayPath, at);
  const auto bytes = R.ReadBytes(static_cast<std::size_t>(n));
  return std::string(bytes.begin(), bytes.end());
}

// Coordinates are finite and at most 2^32 in size. The scale is positive and at most 1e12, so 1000
// / scale can never divide by zero.
bool validPlacement(double x, double y, double scale)
{
  const double limit = 4294967296.0;
  return std::isfinite(x) && std::isfinite(y) && std::isfinite(scale) && std::fabs(x) <= limit &&
         std::fabs(y) <= limit && scale > 0 && scale <= 1e12;
}

} // namespace

void writeUnderlays(const TConstructionList& Sections, const std::filesystem::path& Project, TBinaryWriter& W)
{
  std::vector<int> listed;
  for (int i = 0; i < Sections.Count(); ++i)
    if (Sections[i]->FUnderlay && !Sections[i]->FUnderlay->FFileName.empty()) listed.push_back(i);
  // With no listed underlay nothing is written, not even a zero count.
  if (listed.empty()) return;
  W.WriteInt32(static_cast<std::int32_t>(listed.size()));
  const std::filesystem::path folder = Project.empty() ? std::filesystem::path() : Project.parent_path();
  for (int i : listed) {
    const TUnderlay& u = *Sections[i]->FUnderlay;
    const std::filesystem::path file = pathOf(u.FFileName);
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(file, ec).lexically_normal();
    std::filesystem::path relative;
    // The relative path stays empty for an unsaved project or when either absolute path fails. The
    // reader then falls back to the absolute one.
    if (!folder.empty() && !ec) {
      const std::filesystem::path base = std::filesystem::absolute(folder, ec).lexically_normal();
      if (!ec) relative = absolute.lexically_relative(base);
    }
    W.WriteInt32(i);
    W.WriteBoolean(u.FIsDxf);
    // An underlay that was never loaded keeps the paths it was read with. Saving a project whose
    // drawing is missing therefore does not overwrite them.
    if (!u.FLoaded && !(u.FStoredRelative.empty() && u.FStoredAbsolute.empty())) {
      writeText(W, u.FStoredRelative);
      writeText(W, u.FStoredAbsolute);
    } else {
      writeText(W, storedPath(relative));
      // When absolute() failed, the file name is stored exactly as given.
      writeText(W, storedPath(ec ? file : absolute));
    }
    W.WriteDouble(u.FPlacement.X);
    W.WriteDouble(u.FPlacement.Y);
    W.WriteDouble(u.FPlacement.Scale);
  }
}

void readUnderlays(TConstructionList& Sections, const std::filesystem::path& Project, TBinaryReader& R)
{
  struct TEntry {
    int Section;
    std::shared_ptr<TUnderlay> Underlay;
  };
  std::vector<TEntry> entries;
  std::set<std::int32_t> seen;
  // Index, kind, two empty paths and the placement.
  const std::size_t count = R.CheckCount(R.ReadInt32(), 4 + 1 + 4 + 4 + 24, strings::WhatUnderlays);
  const std::filesystem::path folder = Project.empty() ? std::filesystem::path() : Project.parent_path();
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = R.Offset();
    const std::int32_t index = R.ReadInt32();
    // An index outside the sections or seen twice is refused, so each section gets at most one
    // underlay.
    if (index < 0 || index >= Sections.Count() || !seen.insert(index).second)
      R.FailAt(strings::ErrUnderlaySection + std::to_string(index), at);
    const std::size_t kindAt = R.Offset();
    const std::uint8_t kind = R.ReadByte();
    // Kind 1 marks a DXF drawing and 0 a picture; any other byte is refused.
    if (kind > 1) R.FailAt(strings::ErrUnderlayKind + std::to_string(kind), kindAt);
    const std::string relative = readText(R), absolute = readText(R);
    const std::size_t placementAt = R.Offset();
    const double x = R.ReadDouble(), y = R.ReadDouble(), scale = R.ReadDouble();
    if (!validPlacement(x, y, scale)) R.FailAt(strings::ErrUnderlayPlacement, placementAt);
    if (relative.empty() && absolute.empty()) R.FailAt(strings::ErrUnderlayPath, placementAt);
    auto u = std::make_shared<TUnderlay>();
    u->FIsDxf = kind == 1;
    u->FLoaded = false;
    u->FPlacement = {x, y, scale};
    u->FPicture.FRatio = 1000.0 / scale;
    // Beside the project first: a project moved with its drawings finds them there.
    std::filesystem::path file = pathOf(absolute);
    // The path beside the project wins when it exists or when no absolute path was stored.
    if (!relative.empty() && !folder.empty()) {
      const std::filesystem::path beside = (folder / pathOf(relative)).lexically_normal();
      std::error_code ec;
      if (std::filesystem::exists(beside, ec) || absolute.empty()) file = beside;
    }
    // The file name uses the system's separators, while the stored paths keep "/".
    u->FFileName = storedPath(file.make_preferred());
    u->FStoredRelative = relative;
    u->FStoredAbsolute = absolute;
    entries.push_back({index, std::move(u)});
  }
  // Checked as a whole first: a refused record changes nothing.
  for (TEntry& e : entries) Sections[e.Section]->FUnderlay = std::move(e.Underlay);
}

void writeUnderlayPlacement(const TConstruction& Section, TBinaryWriter& W)
{
  const TUnderlay* u = Section.FUnderlay.get();
  W.WriteBoolean(u != nullptr);
  if (u == nullptr) return;
  W.WriteDouble(u->FPlacement.X);
  W.WriteDouble(u->FPlacement.Y);
  W.WriteDouble(u->FPlacement.Scale);
}

// The three doubles are read even without an underlay, so the stream stays aligned. They are
// applied only to an existing underlay, and without the checks of validPlacement.
void readUnderlayPlacement(TConstruction& Section, TBinaryReader& R)
{
  if (!R.ReadBoolean()) return;
  TUnderlayPlacement placement;
  placement.X = R.ReadDouble();
  placement.Y = R.ReadDouble();
  placement.Scale = R.ReadDouble();
  if (TUnderlay* u = Section.FUnderlay.get()) {
    u->FPlacement = placement;
    // A non-positive scale leaves the previous ratio in place.
    if (placement.Scale > 0) u->FPicture.FRatio = 1000.0 / placement.Scale;
  }
}

// Both handlers act only when the room's sections are a TConstructionList. Relative paths resolve
// against projectExtrasPath().
void registerUnderlays()
{
  TProjectExtra extra;
  extra.Tag = ExtraTagUnderlays;
  extra.Write = [](TRoom& room, TBinaryWriter& w) {
    if (auto* sections = dynamic_cast<const TConstructionList*>(room.FSections.get()))
      writeUnderlays(*sections, projectExtrasPath(), w);
  };
  extra.Read = [](TRoom& room, TBinaryReader& r) {
    if (auto* sections = dynamic_cast<TConstructionList*>(room.FSections.get()))
      readUnderlays(*sections, projectExtrasPath(), r);
  };
  registerProjectExtra(std::move(extra));
}

} // namespace sonvela
