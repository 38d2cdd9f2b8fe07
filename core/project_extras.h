// Project file extras: the optional block after the surface list, with tagged records that
// any layer registers (source settings, underlays).
#pragma once
#include "core/binary.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sonvela {

class TRoom;

// The block holds what the base layout of the project file cannot. It is written only when
// some registered record has data, so a project without such data is byte for byte what the
// base layout gives, and a reader that stops after the surface list never sees it.
//
// Layout (integers signed 32-bit little-endian), ending the file:
//
//   offset  size  field
//   0       4     signature, the bytes "SNVX"
//   4       4     version of the framing, 1
//   8       4     length L of the records that follow (the rest of the file)
//   12      4     CRC-32 (IEEE, as zip and PNG use it) of those L bytes
//   16      L     records, each: Int32 tag, Int32 length n, n bytes of payload
//
// The version changes only if this framing changes; new data takes a new tag. A record whose
// tag no registration knows is skipped. Records are written in ascending tag order.
//
// Tags in use (one place, so that no two layers take the same one):
constexpr std::int32_t ExtraTagSourceSettings = 1;  // graphic/: type and radius of sources
constexpr std::int32_t ExtraTagUnderlays = 2;       // underlay per section

constexpr std::int32_t ExtrasVersion = 1;
constexpr std::size_t ExtrasHeaderSize = 16;

// What a layer stores in a record of the block.
struct TProjectExtra {
  std::int32_t Tag = 0;
  // Writes the record's payload for the project; writing nothing means the project has no
  // such data, and no record is written.
  std::function<void(TRoom&, TBinaryWriter&)> Write;
  // Reads the payload; the reader holds exactly the record's bytes (bytes it leaves unread
  // at the end are ignored, so a record may grow at its end). It checks everything before it
  // changes the project: a refusal (EError, with the reason) leaves the project as it was,
  // and the record is left out with a warning.
  std::function<void(TRoom&, TBinaryReader&)> Read;
};

// Registers a record; a later registration of the same tag replaces the earlier one.
void registerProjectExtra(TProjectExtra Extra);

// The block, when some record has data; nothing otherwise. Part of TRoom::SaveToStream.
void writeProjectExtras(TRoom& Room, TBinaryWriter& W);

// Reads the block if the file goes on after the surface list (part of TRoom::LoadFromStream).
// A damaged block (bad signature, framing, length or checksum, a later framing version) is
// left out as a whole, a record its reader refuses is left out alone; each adds a warning
// in Russian for the user, and the project loads without what was left out. Never throws
// for the block's contents.
void readProjectExtras(TRoom& Room, TBinaryReader& R, std::vector<std::string>& Warnings);

// CRC-32 of bytes.
std::uint32_t crc32(std::span<const std::uint8_t> Bytes);

} // namespace sonvela
