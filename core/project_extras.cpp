// Project file extras: the registry of tagged records and the block's framing.
#include "core/project_extras.h"

#include "core/errors.h"
#include "core/strings.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>

namespace sonvela {

namespace {

// Four bytes that open the block; the reader compares them before it trusts anything else in the
// block.
constexpr std::array<std::uint8_t, 4> Signature{'S', 'N', 'V', 'X'};

// A function-local static is built on its first call, so registrations from anywhere find the map
// constructed. Keyed by tag, so iteration runs in ascending tag order.
std::map<std::int32_t, TProjectExtra>& registry()
{
  static std::map<std::int32_t, TProjectExtra> extras;
  return extras;
}

const std::array<std::uint32_t, 256>& crcTable()
{
  // Built once, on first use. Entry i is byte i run through eight one-bit reflected steps, so
  // crc32 can then take a whole byte per step.
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  return table;
}

struct TRecord {
  std::int32_t Tag;
  std::span<const std::uint8_t> Payload;
};

// The records of the block's body; nothing when the framing does not add up.
bool splitRecords(std::span<const std::uint8_t> body, std::vector<TRecord>& records)
{
  std::size_t at = 0;
  // Assembles four bytes lowest first, the file's little-endian order, whatever the host's byte
  // order.
  auto int32At = [&body](std::size_t i) {
    std::uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = (v << 8) | body[i + static_cast<std::size_t>(k)];
    return static_cast<std::int32_t>(v);
  };
  while (at < body.size()) {
    // Fewer than 8 bytes left cannot hold a tag and a length, so a trailing fragment fails the
    // whole body.
    if (body.size() - at < 8) return false;
    const std::int32_t tag = int32At(at);
    const std::int32_t n = int32At(at + 4);
    at += 8;
    // A negative length, or one running past the body, fails. Example: a 10-byte body whose length
    // field says 2 yields one 2-byte record and ends exactly at 10; a 3 would overrun.
    if (n < 0 || static_cast<std::size_t>(n) > body.size() - at) return false;
    records.push_back({tag, body.subspan(at, static_cast<std::size_t>(n))});
    at += static_cast<std::size_t>(n);
  }
  return true;
}

} // namespace

std::uint32_t crc32(std::span<const std::uint8_t> Bytes)
{
  const auto& table = crcTable();
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::uint8_t b : Bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

void registerProjectExtra(TProjectExtra Extra)
{
  const std::int32_t tag = Extra.Tag;
  registry()[tag] = std::move(Extra);
}

void writeProjectExtras(TRoom& Room, TBinaryWriter& W)
{
  TBinaryWriter body;
  for (auto& [tag, extra] : registry()) {
    if (!extra.Write) continue;
    TBinaryWriter payload;
    extra.Write(Room, payload);
    // An empty payload means the project has no such data, so no record is written, not even its
    // header.
    if (payload.Size() == 0) continue;
    // Lengths are stored as signed 32-bit integers, so a larger payload or body cannot be framed
    // and the save throws.
    if (payload.Size() > static_cast<std::size_t>(INT32_MAX)) throw EWriteError(str::ExtrasBadRecord);
    body.WriteInt32(tag);
    body.WriteInt32(static_cast<std::int32_t>(payload.Size()));
    body.WriteBytes(payload.Data());
  }
  // With no records the block is omitted, and the file is exactly what the base layout writes.
  if (body.Size() == 0) return;
  if (body.Size() > static_cast<std::size_t>(INT32_MAX)) throw EWriteError(str::ExtrasBadRecord);
  W.WriteBytes(Signature);
  W.WriteInt32(ExtrasVersion);
  W.WriteInt32(static_cast<std::int32_t>(body.Size()));
  W.WriteInt32(static_cast<std::int32_t>(crc32(body.Data())));
  W.WriteBytes(body.Data());
}

void readProjectExtras(TRoom& Room, TBinaryReader& R, std::vector<std::string>& Warnings)
{
  if (R.AtEnd()) return;
  auto damaged = [&Warnings](const std::string& why) { Warnings.push_back(str::ExtrasDamaged + why); };
  Bytes body;
  try {
    // Fewer than 16 bytes cannot hold the header; this is reported as a bad signature.
    if (R.Remaining() < ExtrasHeaderSize) return damaged(str::ExtrasBadSignature);
    const auto sig = R.ReadBytes(Signature.size());
    if (!std::equal(sig.begin(), sig.end(), Signature.begin())) return damaged(str::ExtrasBadSignature);
    const std::int32_t version = R.ReadInt32();
    if (version != ExtrasVersion) return damaged(str::ExtrasNewerVersion + std::to_string(version));
    const std::int32_t length = R.ReadInt32();
    const auto checksum = static_cast<std::uint32_t>(R.ReadInt32());
    // The block must end the file: its length has to equal exactly what remains.
    if (length < 0 || static_cast<std::size_t>(length) != R.Remaining()) return damaged(str::ExtrasBadLength);
    const auto bytes = R.ReadBytes(static_cast<std::size_t>(length));
    if (crc32(bytes) != checksum) return damaged(str::ExtrasBadChecksum);
    body.assign(bytes.begin(), bytes.end());
  } catch (const EReadError& e) {
    return damaged(e.what());
  }
  std::vector<TRecord> records;
  if (!splitRecords(body, records)) return damaged(str::ExtrasBadRecord);
  for (const TRecord& record : records) {
    const auto found = registry().find(record.Tag);
    // Unknown tags and records without a reader are skipped without a warning.
    if (found == registry().end() || !found->second.Read) continue;
    try {
      TBinaryReader payload(record.Payload);
      found->second.Read(Room, payload);
    } catch (const EError& e) {
      Warnings.push_back(std::string(str::ExtrasRecordSkipped) + " (" + std::to_string(record.Tag) + "): " + e.what());
    }
  }
}

} // namespace sonvela
