// The type and radius of the sections' sound sources in the project file's extras.
#include "graphic/source_settings.h"

#include "core/errors.h"
#include "core/project_extras.h"
#include "core/room.h"
#include "graphic/construction.h"
#include "graphic/strings.h"
#include "graphic/units.h"

#include <cmath>
#include <set>
#include <vector>

namespace sonvela {

namespace {

// Bytes per entry: a 32-bit section index, a type byte and a double radius. Passed to CheckCount
// with the count.
constexpr std::size_t EntrySize = 4 + 1 + 8;
constexpr double MaxRange = 2147483647.0;

bool validRange(double v)
{
  // Refuses NaN, infinities, negatives and radii beyond the 32-bit range.
  return std::isfinite(v) && v >= 0 && v <= MaxRange;
}

} // namespace

double defaultSourceRange(std::uint8_t unit)
{
  // TSound::DefaultRange is the radius in model units of "м".
  return convertLength(TSound::DefaultRange, luMetre, unit);
}

void writeSourceSettings(const TConstructionList& Sections, TBinaryWriter& W)
{
  std::vector<int> listed;
  for (int i = 0; i < Sections.Count(); ++i) {
    const TSound* s = Sections[i]->FElements.FSound;
    // Only sources that differ from the defaults are listed, by exact comparison with the default
    // radius for the section's unit.
    if (s != nullptr && (s->FMusic || s->FRange != defaultSourceRange(Sections[i]->FParametrs.FUnit)))
      listed.push_back(i);
  }
  // With no listed source, nothing at all is written.
  if (listed.empty()) return;
  W.WriteInt32(static_cast<std::int32_t>(listed.size()));
  for (int i : listed) {
    const TSound* s = Sections[i]->FElements.FSound;
    W.WriteInt32(i);
    W.WriteBoolean(s->FMusic);
    W.WriteDouble(s->FRange);
  }
}

void readSourceSettings(TConstructionList& Sections, TBinaryReader& R)
{
  struct TEntry {
    TSound* Source;
    bool Music;
    double Range;
  };
  std::vector<TEntry> entries;
  std::set<std::int32_t> seen;
  const std::size_t count = R.CheckCount(R.ReadInt32(), EntrySize, strings::WhatSources);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = R.Offset();
    const std::int32_t index = R.ReadInt32();
    // A repeated section index is refused, as is one out of range.
    if (index < 0 || index >= Sections.Count() || !seen.insert(index).second)
      R.FailAt(strings::ErrSourceSection + std::to_string(index), at);
    TSound* source = Sections[index]->FElements.FSound;
    if (source == nullptr) R.FailAt(strings::ErrSourceSection + std::to_string(index), at);
    const std::size_t musicAt = R.Offset();
    const std::uint8_t music = R.ReadByte();
    if (music > 1) R.FailAt(strings::ErrSourceType + std::to_string(music), musicAt);
    const std::size_t rangeAt = R.Offset();
    const double range = R.ReadDouble();
    if (!validRange(range)) R.FailAt(strings::ErrSourceRange, rangeAt);
    // Entries are only collected here; nothing is changed until every entry has passed.
    entries.push_back({source, music != 0, range});
  }
  // Checked as a whole first: a refused record changes nothing.
  for (const TEntry& e : entries) {
    e.Source->FMusic = e.Music;
    e.Source->FRange = e.Range;
  }
}

void writeSectionSourceSettings(const TConstruction& Section, TBinaryWriter& W)
{
  const TSound* s = Section.FElements.FSound;
  W.WriteBoolean(s != nullptr);
  if (s == nullptr) return;
  W.WriteBoolean(s->FMusic);
  W.WriteDouble(s->FRange);
}

void readSectionSourceSettings(TConstruction& Section, TBinaryReader& R)
{
  // The flag tells whether a sound source follows.
  if (!R.ReadBoolean()) return;
  const bool music = R.ReadBoolean();
  // The values are read even when the section has no source, so the stream stays aligned. They are
  // not range-checked here.
  const double range = R.ReadDouble();
  // Without a source in the section, the values read are dropped.
  if (TSound* s = Section.FElements.FSound) {
    s->FMusic = music;
    s->FRange = range;
  }
}

void registerSourceSettings()
{
  TProjectExtra extra;
  extra.Tag = ExtraTagSourceSettings;
  extra.Write = [](TRoom& room, TBinaryWriter& w) {
    // Writes only when the room's sections are a TConstructionList.
    if (auto* sections = dynamic_cast<const TConstructionList*>(room.FSections.get())) writeSourceSettings(*sections, w);
  };
  extra.Read = [](TRoom& room, TBinaryReader& r) {
    if (auto* sections = dynamic_cast<TConstructionList*>(room.FSections.get())) readSourceSettings(*sections, r);
  };
  registerProjectExtra(std::move(extra));
}

} // namespace sonvela
