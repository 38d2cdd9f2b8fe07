// The project file (*.snv): the record's stream operations and whole-file save and load.
#include "core/project.h"

#include "core/errors.h"
#include "core/materials.h"
#include "core/project_extras.h"
#include "core/strings.h"

#include <new>

namespace sonvela {

void TRoom::SaveToStream(TBinaryWriter& w)
{
  w.WriteString(FName);
  w.WriteByte(FHallType);
  w.WriteDouble(FVolume);
  w.WriteDouble(FLength);
  w.WriteDouble(FFloorArea);
  w.WriteInt32(FSeats);
  w.WriteDouble(FEnclosingArea);
  for (double a : FAlpha) w.WriteDouble(a);
  FSaved = true;
  FSections->SaveToStream(w);
  FSurfaces->SaveToStream(w);
  writeProjectExtras(*this, w);
}

void TRoom::LoadFromStream(TBinaryReader& r, TMaterialBase& base, std::vector<std::string>* warnings)
{
  Reset();
  FName = r.ReadString();
  FHallType = r.ReadByte();
  FVolume = r.ReadDouble();
  FLength = r.ReadDouble();
  FFloorArea = r.ReadDouble();
  FSeats = r.ReadInt32();
  FEnclosingArea = r.ReadDouble();
  for (double& a : FAlpha) a = r.ReadDouble();
  FSections->LoadFromStream(r);
  FSurfaces->LoadFromStream(r);
  std::vector<std::string> extrasWarnings;
  readProjectExtras(*this, r, extrasWarnings);
  if (warnings) warnings->insert(warnings->end(), extrasWarnings.begin(), extrasWarnings.end());
  // Only a record read to its end may add materials to the base.
  FSurfaces->RelinkMaterials(base);
}

Bytes saveProjectToBytes(TRoom& room)
{
  TBinaryWriter w;
  room.SaveToStream(w);
  return std::move(w.Data());
}

void saveProject(TRoom& room, const std::filesystem::path& path)
{
  const bool wasSaved = room.FSaved;
  try {
    // Straight to the file in pieces: a large project is never held twice.
    writeFileAtomic(path, [&room](TBinaryWriter& w) { room.SaveToStream(w); });
  } catch (const std::bad_alloc&) {
    room.FSaved = wasSaved;
    throw EWriteError(std::string(str::NoMemoryToWrite) + " " + path.string());
  } catch (...) {
    room.FSaved = wasSaved;
    throw;
  }
}

std::unique_ptr<TRoom> loadProjectFromBytes(std::span<const std::uint8_t> bytes, TMaterialBase& base,
                                            std::vector<std::string>* warnings)
{
  auto room = std::make_unique<TRoom>();
  TBinaryReader r(bytes);
  room->LoadFromStream(r, base, warnings);
  room->FSaved = true;
  return room;
}

std::unique_ptr<TRoom> loadProject(const std::filesystem::path& path, TMaterialBase& base,
                                   std::vector<std::string>* warnings)
{
  try {
    // Read through a window: the peak is the project's objects, not its bytes as well.
    TFileSource file(path);
    TBinaryReader r(file);
    auto room = std::make_unique<TRoom>();
    std::string name = path.string();
    // The base is changed last, by the reading's own last step; nothing after it may fail.
    room->LoadFromStream(r, base, warnings);
    room->FSaved = true;
    room->FFileName = std::move(name);
    return room;
  } catch (const std::bad_alloc&) {
    throw EReadError(std::string(str::NoMemoryToRead) + " " + path.string());
  }
}

} // namespace sonvela
