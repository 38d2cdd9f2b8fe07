// The type and radius of the sections' sound sources, kept in the project file's extras.
#pragma once
#include "core/binary.h"

#include <cstdint>

namespace sonvela {

class TConstruction;
class TConstructionList;

// Record ExtraTagSourceSettings of the extras block (core/project_extras.h). Payload
// (integers signed 32-bit little-endian):
//
//   Int32 count; then count entries of
//     Int32   index of the section in the project's section list
//     Byte    0 speech, 1 music
//     Double  radius of action of the direct sound, model units (0 .. 2^31 - 1)
//
// One entry for every section whose source differs from speech at 9 m; a project
// without such a source writes no record. Each section appears at most once and must have a
// source; anything else refuses the whole record.
void writeSourceSettings(const TConstructionList& Sections, TBinaryWriter& W);
void readSourceSettings(TConstructionList& Sections, TBinaryReader& R);

// The same settings of one section's source, for a snapshot of the section (undo): a byte
// telling whether the section has a source, then its type and radius.
void writeSectionSourceSettings(const TConstruction& Section, TBinaryWriter& W);
void readSectionSourceSettings(TConstruction& Section, TBinaryReader& R);

// The radius of a source that was given none (9 m), in model units of `unit`: what a source
// read from a section record, or placed without its dialog's "ОК", has.
double defaultSourceRange(std::uint8_t unit);

// Registers the record; useGraphicSections does it.
void registerSourceSettings();

} // namespace sonvela
