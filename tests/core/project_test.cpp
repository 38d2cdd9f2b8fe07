// The project file: its layout, round trips, and failed reads and writes.
#include "core/project.h"

#include "core/errors.h"
#include "core/materials.h"
#include "core/project_extras.h"
#include "core/strings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <unistd.h>

using namespace sonvela;
namespace fs = std::filesystem;

namespace {

// Copies the eight bytes of v in host byte order, which must match how the saved file stores its
// doubles.
void appendDouble(Bytes& b, double v)
{
  std::uint8_t x[8];
  std::memcpy(x, &v, 8);
  b.insert(b.end(), x, x + 8);
}

// A project with two entries; the second names material 77, which a fresh base lacks.
std::unique_ptr<TRoom> sampleProject()
{
  auto room = std::make_unique<TRoom>();
  room->FName = "Зал";
  room->FHallType = 3;
  room->FVolume = 2500.25;
  room->FSeats = 321;
  room->FAlpha = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6};
  // Entry 0 gets zero coefficients and entry 77 gets 0.25. The round trip test relies on this to
  // tell which material each entry resolves to.
  for (std::int64_t id : {0, 77}) {
    auto e = std::make_unique<TPovPoglot>();
    e->FName = "Entry " + std::to_string(id);
    e->FMaterialName = "Бархат";
    e->FMaterialId = id;
    e->FAmount = 10;
    e->FCoef.fill(id == 0 ? 0.0 : 0.25);
    room->FSurfaces->Add(std::move(e));
  }
  return room;
}

fs::path tempDir()
{
  // Each process gets its own folder, so concurrent test runs do not share files; missing parent
  // folders are created.
  const fs::path d = fs::temp_directory_path() / ("sonvela_project_" + std::to_string(::getpid()));
  fs::create_directories(d);
  return d;
}

} // namespace

// The expected bytes are traced field by field: an int32 name length of 0 with no name bytes, one
// byte, three doubles, an int32 of 300, one double, six doubles, then two int32 counts of zero.
// That gives 4+1+24+4+8+48+8 = 97 bytes.
TEST(ProjectFile, NewProjectIs97Bytes)
{
  TRoom room;
  // FSaved is cleared first so the final check shows that saving sets it.
  room.FSaved = false;
  const Bytes b = saveProjectToBytes(room);
  Bytes expected = {0, 0, 0, 0, 6};
  for (double d : {1000.0, 20.0, 100.0}) appendDouble(expected, d);
  expected.insert(expected.end(), {0x2C, 0x01, 0, 0});  // 300
  appendDouble(expected, 4200);
  for (int i = 0; i < 6; ++i) appendDouble(expected, 0.5);
  expected.insert(expected.end(), 8, 0);  // no sections, no surfaces
  EXPECT_EQ(b.size(), 97u);
  EXPECT_EQ(b, expected);
  EXPECT_TRUE(room.FSaved);
}

TEST(ProjectFile, CyrillicNameIsStoredIn1251)
{
  TRoom room;
  room.FName = "Зал";
  const Bytes b = saveProjectToBytes(room);
  // The name is an int32 byte count followed by one code page 1251 byte per letter. Three letters
  // make the count 3 and add three bytes to the 97.
  EXPECT_EQ(Bytes(b.begin(), b.begin() + 7), (Bytes{3, 0, 0, 0, 0xC7, 0xE0, 0xEB}));
  EXPECT_EQ(b.size(), 100u);
}

TEST(ProjectFile, SaveAndLoadRoundTrip)
{
  const fs::path dir = tempDir();
  const fs::path file = dir / "hall.snv";
  auto room = sampleProject();
  room->FSaved = false;
  saveProject(*room, file);
  EXPECT_TRUE(room->FSaved);
  // Saving leaves FFileName alone, while loading sets it to the path it read.
  EXPECT_TRUE(room->FFileName.empty());  // the caller names the project

  TMaterialBase base;
  auto back = loadProject(file, base);
  EXPECT_EQ(back->FFileName, file.string());
  EXPECT_TRUE(back->FSaved);
  EXPECT_EQ(back->FName, "Зал");
  EXPECT_EQ(back->FHallType, 3);
  EXPECT_EQ(back->FVolume, 2500.25);
  EXPECT_EQ(back->FSeats, 321);
  EXPECT_EQ(back->FAlpha, room->FAlpha);
  ASSERT_EQ(back->FSurfaces->Count(), 2);
  // Stored id 0 resolves to the root of the surface list, while the unknown id 77 is added to the
  // base as item 1.
  EXPECT_EQ(back->FSurfaces->Items(0)->Material(), base.FSurfaceMaterials.Root());  // id 0, zero values
  EXPECT_EQ(back->FSurfaces->Items(1)->Material(), base.FSurfaceMaterials.Items(1));
  // Re-saving the loaded project gives the file's exact bytes, so nothing read is lost or changed.
  EXPECT_EQ(saveProjectToBytes(*back), readFileBytes(file));

  // Reading again adds a second copy: the stored id 77 is still unknown to the base.
  loadProject(file, base);
  // The root plus one added copy for each of the two loads.
  EXPECT_EQ(base.FSurfaceMaterials.Count(), 3);
  fs::remove_all(dir);
}

// fixtures/hall.snv and fixtures/base.dat were written byte by byte from the layouts: the
// hall "Зал" (type 3, V 2500, L 15, S_П 150, N 400, S_огр 1000, α 0.3), the wall surface
// "Стены" (material id 5, 200 m², 0.1 … 0.6) and two chairs "Кресла" (piece id 3, 0.3 m²).
TEST(ProjectFile, HandBuiltFixtureReadsAndResavesIdentically)
{
  // SONVELA_TEST_DIR has to be defined by the build for this test to compile.
  const fs::path dir = fs::path(SONVELA_TEST_DIR) / "fixtures";
  TMaterialBase base(dir / "base.dat");
  base.Load();
  ASSERT_EQ(base.FPieceAbsorbers.Count(), 2);
  auto room = loadProject(dir / "hall.snv", base);
  EXPECT_EQ(room->FName, "Зал");
  EXPECT_EQ(room->FHallType, 3);
  EXPECT_EQ(room->FVolume, 2500);
  EXPECT_EQ(room->FLength, 15);
  EXPECT_EQ(room->FFloorArea, 150);
  EXPECT_EQ(room->FSeats, 400);
  EXPECT_EQ(room->FEnclosingArea, 1000);
  EXPECT_EQ(room->FAlpha[5], 0.3);
  ASSERT_EQ(room->FSurfaces->Count(), 2);
  const TPovPoglot* walls = room->FSurfaces->Items(0);
  const TPovPoglot* chairs = room->FSurfaces->Items(1);
  EXPECT_EQ(walls->FName, "Стены");
  EXPECT_EQ(walls->FMaterialFullName, "Штукатурка полн");
  EXPECT_TRUE(walls->FIsSurface);
  EXPECT_FALSE(chairs->FIsSurface);
  EXPECT_EQ(chairs->Material(), base.FPieceAbsorbers.Items(1));  // id 3 with the same values
  // The project names material id 5, which the base lacks, so the material is appended. It gets
  // the base's next id, 14, while the entry keeps id 5, and that is why the re-save still matches
  // the file byte for byte.
  ASSERT_EQ(base.FSurfaceMaterials.Count(), 5);                  // id 5 was missing: added
  EXPECT_EQ(walls->Material(), base.FSurfaceMaterials.Items(4));
  EXPECT_EQ(base.FSurfaceMaterials.Items(4)->FId, 14);  // the counter after loading 4 items
  EXPECT_EQ(walls->FMaterialId, 5);
  EXPECT_EQ(saveProjectToBytes(*room), readFileBytes(dir / "hall.snv"));
  room->CalcAverageAlpha();
  // The tolerance of 1e-15 checks the average of the hand-built entries almost exactly.
  EXPECT_NEAR(room->FAlpha[0], 0.0206, 1e-15);
}

TEST(ProjectFile, TrailingBytesAreLeftOutWithAWarning)
{
  TMaterialBase base;
  Bytes b = saveProjectToBytes(*sampleProject());
  // A single byte after the surface list is left out with a warning, so the load still succeeds.
  b.push_back(0xAB);
  std::vector<std::string> warnings;
  EXPECT_EQ(loadProjectFromBytes(b, base, &warnings)->FSurfaces->Count(), 2);
  EXPECT_EQ(warnings.size(), 1u);
}

TEST(ProjectFile, EveryTruncationFailsWithAnOffsetAndChangesNothing)
{
  const Bytes file = saveProjectToBytes(*sampleProject());
  // Every strict prefix of the file is tried, from zero bytes up to one byte short of the full
  // file.
  for (std::size_t len = 0; len < file.size(); ++len) {
    SCOPED_TRACE(len);
    TMaterialBase base;
    try {
      // The span covers the first len bytes of the saved file without copying them.
      loadProjectFromBytes(std::span(file.data(), len), base);
      ADD_FAILURE() << "read a truncated file";
    } catch (const EReadError& e) {
      // The reported offset never points past the bytes that were given.
      EXPECT_LE(e.offset(), len);
    }
    // Only the root remains, so the unknown id 77 is never added by a read that fails, even when
    // the cut comes after the surfaces begin.
    EXPECT_EQ(base.FSurfaceMaterials.Count(), 1);  // no material was added
  }
}

TEST(ProjectFile, HostileCountsFailAtTheirOffset)
{
  // This is the offset of the section count: name length, one byte, three doubles, an int32, one
  // double and six doubles make 89. The surface count follows at 93.
  const std::size_t sections = 4 + 1 + 24 + 4 + 8 + 48;
  struct Case { const char* what; std::size_t at; std::int32_t value; std::size_t offset; };
  const Case cases[] = {
    {"name longer than the file", 0, 0x7fffffff, 0},
    {"sections without a drawing model", sections, 1, sections},
    {"surface count beyond the bytes", sections + 4, 0x10000000, sections + 4},
    {"negative surface count", sections + 4, -3, sections + 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TRoom room;
    Bytes b = saveProjectToBytes(room);
    // The count is overwritten in host byte order on a project saved with an empty name and no
    // entries.
    std::memcpy(b.data() + c.at, &c.value, 4);
    TMaterialBase base;
    try {
      loadProjectFromBytes(b, base);
      ADD_FAILURE() << "accepted";
    } catch (const EReadError& e) {
      // The error points at the start of the offending count, not at where reading ran out.
      EXPECT_EQ(e.offset(), c.offset) << e.what();
    }
  }
}

TEST(ProjectFile, FailedSaveIsReportedAndKeepsTheUnsavedMark)
{
  const fs::path dir = tempDir();
  const fs::path blocker = dir / "taken.snv";
  // A folder with content stands at the target path, so writing the file there must fail.
  fs::create_directories(blocker / "inside");  // a folder where the file should go
  TRoom room;
  room.FSaved = false;
  EXPECT_THROW(saveProject(room, blocker), EWriteError);
  EXPECT_FALSE(room.FSaved);
  // The failed save leaves what was at the path untouched.
  EXPECT_TRUE(fs::is_directory(blocker / "inside"));
  EXPECT_THROW(saveProject(room, dir / "missing" / "a.snv"), EWriteError);
  // A missing file gives EReadError, not EWriteError.
  EXPECT_THROW(loadProject(dir / "missing.snv", *std::make_unique<TMaterialBase>()), EReadError);
  fs::remove_all(dir);
}

// ---- the block of extras after the surface list ----

namespace {

// Two records of a test layer: what the next save writes, and what the last load read.
struct TTestExtras {
  Bytes Out;        // payload tag 901 writes (nothing: no record)
  Bytes Out2;       // payload tag 902 writes
  Bytes In, In2;    // what the readers saw
  // When set, reader 901 refuses its record through r.Fail, and the loader turns the refusal into
  // one warning.
  bool Refuse = false;
};
// The registered lambdas capture nothing, so writers and readers share their data through this
// global. Each registration resets it.
TTestExtras gExtras;

void registerTestExtras()
{
  gExtras = {};
  registerProjectExtra({901, [](TRoom&, TBinaryWriter& w) { w.WriteBytes(gExtras.Out); },
                        [](TRoom& room, TBinaryReader& r) {
                          if (gExtras.Refuse) r.Fail("отказ");
                          // The reader takes all remaining bytes, yet 902 still gets only its own,
                          // so each reader sees its record's payload alone.
                          const auto b = r.ReadBytes(r.Remaining());
                          gExtras.In.assign(b.begin(), b.end());
                          // A changed name shows that reader 901 ran to completion; the name
                          // staying "Зал" shows it did not.
                          room.FName += "+901";
                        }});
  registerProjectExtra({902, [](TRoom&, TBinaryWriter& w) { w.WriteBytes(gExtras.Out2); },
                        [](TRoom&, TBinaryReader& r) {
                          const auto b = r.ReadBytes(r.Remaining());
                          gExtras.In2.assign(b.begin(), b.end());
                        }});
}

void putInt32(Bytes& b, std::size_t at, std::uint32_t v)
{
  // Writes v little-endian at offset at, the order of the block's header and record fields.
  for (int k = 0; k < 4; ++k) b[at + k] = static_cast<std::uint8_t>(v >> (8 * k));
}

} // namespace

TEST(ProjectExtras, WrittenOnlyWhenARecordHasDataAndReadBack)
{
  registerTestExtras();
  auto room = sampleProject();
  // Both payloads are empty here, so no block is written.
  const Bytes plain = saveProjectToBytes(*room);
  // No record has data: `plain` is the base layout alone (the project and one block of 11
  // bytes of records make `with`).
  gExtras.Out2 = {7, 8, 9};
  const Bytes with = saveProjectToBytes(*room);
  // The block has a 16-byte header, then one record: a 4-byte tag, a 4-byte length and the
  // payload, so 8 + 3 = 11.
  ASSERT_EQ(with.size(), plain.size() + ExtrasHeaderSize + 8 + 3);
  EXPECT_TRUE(std::equal(plain.begin(), plain.end(), with.begin()));
  // Signature, version, length, checksum, then tag 902 with its three bytes.
  const Bytes body = {0x86, 0x03, 0, 0, 3, 0, 0, 0, 7, 8, 9};
  // The signature, version 1, and the body length 11. The four zero bytes at offset 12 are
  // replaced by the body's checksum.
  Bytes header = {'S', 'N', 'V', 'X', 1, 0, 0, 0, 11, 0, 0, 0, 0, 0, 0, 0};
  putInt32(header, 12, crc32(body));
  EXPECT_TRUE(std::equal(header.begin(), header.end(), with.begin() + plain.size()));
  EXPECT_TRUE(std::equal(body.begin(), body.end(), with.begin() + plain.size() + 16));

  TMaterialBase base;
  std::vector<std::string> warnings;
  auto loaded = loadProjectFromBytes(with, base, &warnings);
  EXPECT_TRUE(warnings.empty());
  EXPECT_EQ(gExtras.In2, (Bytes{7, 8, 9}));
  EXPECT_TRUE(gExtras.In.empty());
  EXPECT_EQ(saveProjectToBytes(*loaded), with);
  // This is the standard CRC-32 check value, so crc32 computes that common checksum.
  EXPECT_EQ(crc32(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>("123456789"), 9)), 0xCBF43926u);
}

TEST(ProjectExtras, UnknownTagsAreSkippedAndARefusedRecordIsLeftOutAlone)
{
  registerTestExtras();
  auto room = sampleProject();
  gExtras.Out = {1};
  gExtras.Out2 = {2, 2};
  Bytes file = saveProjectToBytes(*room);
  // Retag record 901 as 77, which nobody knows: skipped without a word.
  registerTestExtras();
  Bytes unknown = file;
  // Records are laid out 901 then 902, so going back over 902 (8+2 bytes) and 901 (8+1 bytes)
  // lands on 901's tag, the start of the body.
  const std::size_t body = unknown.size() - (8 + 1) - (8 + 2);
  putInt32(unknown, body, 77);
  // The checksum is recomputed so the block stays valid and only the tag is unknown; the checksum
  // field sits just before the body.
  putInt32(unknown, body - 4, crc32(std::span(unknown).subspan(body)));
  TMaterialBase base;
  std::vector<std::string> warnings;
  auto loaded = loadProjectFromBytes(unknown, base, &warnings);
  EXPECT_TRUE(warnings.empty());
  EXPECT_EQ(loaded->FName, "Зал");
  EXPECT_EQ(gExtras.In2, (Bytes{2, 2}));

  // A record its reader refuses: a warning, the project as read, the other record kept.
  registerTestExtras();
  gExtras.Refuse = true;
  warnings.clear();
  // This reads the original file, in which record 901 still has its own tag.
  loaded = loadProjectFromBytes(file, base, &warnings);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("(901)"), std::string::npos) << warnings[0];
  EXPECT_EQ(loaded->FName, "Зал");
  EXPECT_EQ(gExtras.In2, (Bytes{2, 2}));
}

TEST(ProjectExtras, ADamagedBlockLoadsTheProjectWithoutItAndSaysSo)
{
  registerTestExtras();
  const Bytes plain = saveProjectToBytes(*sampleProject());
  gExtras.Out = {5, 6};
  const Bytes file = saveProjectToBytes(*sampleProject());
  // The extras block starts right where the base layout ends.
  const std::size_t at = plain.size();
  struct Case {
    const char* what;
    std::function<void(Bytes&)> spoil;
  };
  const Case cases[] = {
      {"junk after the surface list", [](Bytes& b) { b.resize(b.size() - 10); }},
      {"one stray byte", [at](Bytes& b) { b.resize(at + 1); }},
      {"bad signature", [at](Bytes& b) { b[at] = 'X'; }},
      {"later framing", [at](Bytes& b) { b[at + 4] = 2; }},
      {"cut short", [](Bytes& b) { b.pop_back(); }},
      {"bytes after the block", [](Bytes& b) { b.push_back(0); }},
      {"negative length", [at](Bytes& b) { putInt32(b, at + 8, 0xFFFFFFFF); }},
      {"flipped payload bit", [](Bytes& b) { b.back() ^= 1; }},
      {"record longer than the block",
       [at](Bytes& b) {
         // Offset at+20 is the first record's length field. The checksum is recomputed afterwards
         // so that only the oversized record length is wrong.
         putInt32(b, at + 20, 1000);
         putInt32(b, at + 12, crc32(std::span(b).subspan(at + 16)));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes b = file;
    c.spoil(b);
    registerTestExtras();
    TMaterialBase base;
    std::vector<std::string> warnings;
    std::unique_ptr<TRoom> loaded;
    ASSERT_NO_THROW(loaded = loadProjectFromBytes(b, base, &warnings));
    ASSERT_EQ(warnings.size(), 1u);
    // Every kind of damage gives the same single warning, whose text starts with
    // str::ExtrasDamaged.
    EXPECT_EQ(warnings[0].rfind(str::ExtrasDamaged, 0), 0u) << warnings[0];
    // Reader 901 never sees data, so the damaged block is dropped whole and never partly read.
    EXPECT_TRUE(gExtras.In.empty());
    EXPECT_EQ(loaded->FName, "Зал");
    EXPECT_EQ(loaded->FSurfaces->Count(), 2);
    // Saved again, the project is what the base layout holds.
    EXPECT_EQ(saveProjectToBytes(*loaded), plain);
  }
}
