// The materials base: category trees, the base file record and its hostile variants.
#include "core/materials.h"

#include "core/errors.h"
#include "core/strings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <unistd.h>

using namespace sonvela;
namespace fs = std::filesystem;

namespace {

// Builds records byte by byte from the layout, independently of the writer under test.
struct TRecord {
  Bytes b;
  // raw copies a value's bytes as they lie in memory, so records use the host's byte order: 4
  // bytes for i32, 8 for i64 and f64, and 1 for u8.
  TRecord& i32(std::int32_t v) { return raw(&v, 4); }
  TRecord& i64(std::int64_t v) { return raw(&v, 8); }
  TRecord& u8(std::uint8_t v) { return raw(&v, 1); }
  TRecord& f64(double v) { return raw(&v, 8); }
  // A 4-byte length followed by the bytes as given, with no terminator and no conversion.
  TRecord& str1251(const std::string& s) { i32(static_cast<std::int32_t>(s.size())); return raw(s.data(), s.size()); }
  // An item is its name, its full name, one zero byte, an 8-byte id, a flag byte and six doubles.
  // The loop writes c0/1 through c0/5, so for c0 = 0.05 the doubles are 0.05, 0.05, 0.025, about
  // 0.0167, 0.0125 and 0.01.
  TRecord& item(const std::string& name, const std::string& full, std::int64_t id, bool quick, double c0 = 0)
  {
    str1251(name).str1251(full).u8(0).i64(id).u8(quick ? 1 : 0);
    f64(c0);
    for (int i = 1; i < 6; ++i) f64(c0 / i);
    return *this;
  }
  TRecord& raw(const void* p, std::size_t n)
  {
    const auto* c = static_cast<const std::uint8_t*>(p);
    b.insert(b.end(), c, c + n);
    return *this;
  }
};

// "Поверхности" and "Штучные звукопоглотители" in Windows-1251.
const std::string Surfaces1251 = "\xCF\xEE\xE2\xE5\xF0\xF5\xED\xEE\xF1\xF2\xE8";
const std::string Pieces1251 =
  "\xD8\xF2\xF3\xF7\xED\xFB\xE5 \xE7\xE2\xF3\xEA\xEE\xEF\xEE\xE3\xEB\xEE\xF2\xE8\xF2\xE5\xEB\xE8";

// Each of the two lists is a count of 1, a counter of 1, its root item and a parent index of -1:
// the layout a fresh base saves.
TRecord defaultBase()
{
  TRecord r;
  r.i32(1).i64(1).item(Surfaces1251, "", 0, false).i32(-1);
  r.i32(1).i64(1).item(Pieces1251, "", 0, false).i32(-1);
  return r;
}

// Surfaces: counter 10, four items (root; Plaster under the root; Gypsum under Plaster; an
// orphan). Pieces: counter 3, root and one chair.
TRecord sampleBase(std::int64_t surfaceCounter = 10, std::int64_t pieceCounter = 3)
{
  TRecord r;
  r.i32(4).i64(surfaceCounter);
  r.item(Surfaces1251, "", 0, false).item("Plaster", "Plaster", 3, true, 0.02);
  r.item("Gypsum", "Plaster Gypsum", 7, false, 0.05).item("Orphan", "", 9, true, 0.5);
  // One parent index per item, in item order: the root and the orphan have -1, Plaster points to
  // item 0, and Gypsum to item 1.
  r.i32(-1).i32(0).i32(1).i32(-1);
  r.i32(2).i64(pieceCounter);
  r.item(Pieces1251, "", 0, false).item("Chair", "Chair", 1, true, 0.4);
  r.i32(-1).i32(0);
  return r;
}

// The folder is named after the process id and is not cleared first; the test that uses it removes
// it at its end.
fs::path tempDir()
{
  const fs::path d = fs::temp_directory_path() / ("sonvela_materials_" + std::to_string(::getpid()));
  fs::create_directories(d);
  return d;
}

// Writes the file directly, without writeFileAtomic, so damaged files can be laid down exactly as
// given.
void writeBytes(const fs::path& p, const Bytes& b)
{
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

void expectRoots(const TMaterialBase& base)
{
  // Because this helper returns void, a failing ASSERT here ends only the helper, not the calling
  // test.
  ASSERT_GE(base.FSurfaceMaterials.Count(), 1);
  ASSERT_GE(base.FPieceAbsorbers.Count(), 1);
  EXPECT_EQ(base.FSurfaceMaterials.Items(0)->FName, "Поверхности");
  EXPECT_EQ(base.FPieceAbsorbers.Items(0)->FName, "Штучные звукопоглотители");
  EXPECT_EQ(base.FSurfaceMaterials.Items(0)->FParent, nullptr);
  EXPECT_EQ(base.FPieceAbsorbers.Items(0)->FParent, nullptr);
}

} // namespace

TEST(MaterialBase, StartsWithTheTwoRoots)
{
  TMaterialBase base;
  for (const TAlphaList* list : {&base.FSurfaceMaterials, &base.FPieceAbsorbers}) {
    ASSERT_EQ(list->Count(), 1);
    EXPECT_EQ(list->Items(0)->FId, 0);
    EXPECT_FALSE(list->Items(0)->FInQuickName);
    EXPECT_EQ(list->Items(0)->FOwner, list);
    EXPECT_EQ(list->FNextId, 1);
  }
  expectRoots(base);
  // A fresh base must serialize byte for byte to the hand-built default record.
  EXPECT_EQ(base.SaveToBytes(), defaultBase().b);
}

TEST(MaterialBase, ReloadIsByteExactExceptTheCounterThatGrowsByTheItemCount)
{
  const Bytes file = sampleBase().b;
  TMaterialBase base;
  base.LoadFromBytes(file);
  const TAlphaList& s = base.FSurfaceMaterials;
  ASSERT_EQ(s.Count(), 4);
  EXPECT_EQ(s.Items(1)->FParent, s.Items(0));
  EXPECT_EQ(s.Items(2)->FParent, s.Items(1));
  EXPECT_EQ(s.Items(3)->FParent, nullptr);  // the orphan is not below the root
  EXPECT_EQ(s.Items(2)->FId, 7);            // stored identifiers are kept
  EXPECT_EQ(s.Items(2)->FCoef[0], 0.05);
  EXPECT_EQ(s.FindById(9), s.Items(3));
  EXPECT_EQ(s.FindById(4), nullptr);
  // RefreshHasChildren is called before FHasChildren is read. The root and Plaster each have a
  // child; Gypsum and the orphan have none.
  base.FSurfaceMaterials.RefreshHasChildren();
  EXPECT_TRUE(s.Items(0)->FHasChildren);
  EXPECT_TRUE(s.Items(1)->FHasChildren);
  EXPECT_FALSE(s.Items(2)->FHasChildren);
  EXPECT_FALSE(s.Items(3)->FHasChildren);

  // A load adds each list's item count to its counter: surfaces 10 + 4 = 14 and pieces 3 + 2 = 5,
  // then 18 and 7 after a second round trip. Everything else stays byte-exact.
  EXPECT_EQ(base.SaveToBytes(), sampleBase(14, 5).b);
  TMaterialBase again;
  again.LoadFromBytes(base.SaveToBytes());
  EXPECT_EQ(again.SaveToBytes(), sampleBase(18, 7).b);
}

TEST(MaterialBase, FullNameComesFromFlaggedAncestorsOnly)
{
  TAlphaList list("Поверхности");
  auto add = [&](const char* name, TMaterial* parent, bool quick) {
    auto m = std::make_unique<TMaterial>();
    m->FName = name;
    m->FParent = parent;
    m->FInQuickName = quick;
    // AddMaterial takes the id from FNextId, which starts at 1, so A, B and C get ids 1, 2 and 3,
    // leaving FNextId at 4.
    return list.AddMaterial(std::move(m));
  };
  TMaterial* a = add("A", list.Root(), true);
  TMaterial* b = add("B", a, false);
  TMaterial* c = add("C", b, true);
  // B's flag is false, so its name is left out. Only the flagged ancestor A and C itself make up
  // the full name "A C".
  c->ComposeFullName();
  EXPECT_EQ(c->FFullName, "A C");
  EXPECT_EQ(c->FId, 3);
  EXPECT_EQ(list.FNextId, 4);
}

TEST(MaterialBase, DeleteRefusesTheRootAndParents)
{
  TMaterialBase base;
  base.LoadFromBytes(sampleBase().b);
  TAlphaList& s = base.FSurfaceMaterials;
  EXPECT_FALSE(s.Delete(s.Items(0)));
  // Plaster still has Gypsum under it. Once Gypsum is deleted, the items shift down and Plaster,
  // now at index 1, can be deleted.
  EXPECT_FALSE(s.Delete(s.Items(1)));  // has a child
  TMaterial* gypsum = s.Items(2);
  EXPECT_TRUE(s.Delete(gypsum));
  EXPECT_EQ(s.Count(), 3);
  EXPECT_TRUE(s.Delete(s.Items(1)));
  EXPECT_FALSE(s.Delete(nullptr));
  // After two deletions only 2 items remain, so index 5 is out of range and throws EError.
  EXPECT_THROW(s.Items(5), EError);
}

TEST(MaterialBase, TruncatedFilesFailWithTheirOffsetAndKeepTheRoots)
{
  const Bytes file = sampleBase().b;
  std::size_t firstListSize = 0;
  {
    TMaterialBase b;
    b.LoadFromBytes(file);
    TBinaryWriter w;
    b.FSurfaceMaterials.SaveToStream(w);
    firstListSize = w.Size();
  }
  // Every prefix of the file, from empty up to one byte short, must throw an EReadError at an
  // offset no later than the cut, while the roots stay in place.
  for (std::size_t len = 0; len < file.size(); ++len) {
    SCOPED_TRACE(len);
    TMaterialBase base;
    try {
      base.LoadFromBytes(std::span(file.data(), len));
      ADD_FAILURE() << "read a truncated file";
    } catch (const EReadError& e) {
      EXPECT_LE(e.offset(), len);
    }
    expectRoots(base);
    // A cut past the surface list keeps its 4 items. A shorter cut fails before the pieces list is
    // read, so that list keeps only its root.
    if (len >= firstListSize) {
      EXPECT_EQ(base.FSurfaceMaterials.Count(), 4);
    } else {
      EXPECT_EQ(base.FPieceAbsorbers.Count(), 1);
    }
  }
}

TEST(MaterialBase, HostileRecordsFailAtTheirOffset)
{
  struct Case { const char* what; Bytes bytes; std::size_t offset; };
  auto withParents = [](std::int32_t p1, std::int32_t p2, std::int32_t p0 = -1) {
    TRecord r;
    r.i32(3).i64(3).item(Surfaces1251, "", 0, false).item("A", "", 1, true).item("B", "", 2, true);
    r.i32(p0).i32(p1).i32(p2);
    return r.b;
  };
  // The last 12 bytes of a withParents record are its three 4-byte parent indexes, so this is the
  // offset of the parent table.
  const std::size_t parents = withParents(0, 0).size() - 12;
  std::vector<Case> cases = {
    {"huge count", TRecord().i32(0x7fffffff).i64(1).b, 0},
    {"negative count", TRecord().i32(-1).i64(1).b, 0},
    {"huge string", TRecord().i32(1).i64(1).i32(0x7ffffff0).raw(std::string(100, '\0').data(), 100).b, 12},
    {"parent past the end", withParents(0, 3), parents + 8},
    {"parent below -1", withParents(-2, 0), parents + 4},
    {"root and an item in a circle", withParents(0, 0, 1), parents + 4},
    {"item its own parent", withParents(1, 0), parents + 4},
    {"two items in a circle", withParents(2, 1), parents + 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TMaterialBase base;
    try {
      base.LoadFromBytes(c.bytes);
      ADD_FAILURE() << "accepted";
    } catch (const EReadError& e) {
      EXPECT_EQ(e.offset(), c.offset) << e.what();
    }
    expectRoots(base);
  }
}

TEST(MaterialBase, ARootUnderAnotherItemWithoutACircleIsLinked)
{
  // The category root filed under item B, which has no parent itself: no circle, so the
  // base reads and keeps the link as stored.
  TRecord r;
  r.i32(3).i64(3).item(Surfaces1251, "", 0, false).item("A", "", 1, true).item("B", "", 2, true);
  // The root's entry, 2, points at B. A and B have -1, so following the links from the root ends
  // at once and no circle forms.
  r.i32(2).i32(-1).i32(-1);
  r.i32(1).i64(1).item(Pieces1251, "", 0, false).i32(-1);
  TMaterialBase base;
  base.LoadFromBytes(r.b);
  ASSERT_EQ(base.FSurfaceMaterials.Count(), 3);
  EXPECT_EQ(base.FSurfaceMaterials.Items(0)->FParent, base.FSurfaceMaterials.Items(2));
  EXPECT_EQ(base.FSurfaceMaterials.Items(2)->FParent, nullptr);
  TMaterialBase again;
  again.LoadFromBytes(base.SaveToBytes());
  EXPECT_EQ(again.FSurfaceMaterials.Items(0)->FParent, again.FSurfaceMaterials.Items(2)) << "and saved as it was read";
}

TEST(MaterialBase, TheLinkThatClosesACircleIsRefusedWhereverItIs)
{
  // Random parent tables, and long chains: the link refused is the first one that closes a
  // circle, as a walk up the links read so far finds it.
  auto record = [](const std::vector<std::int32_t>& parents) {
    TRecord r;
    r.i32(static_cast<std::int32_t>(parents.size())).i64(1).item(Surfaces1251, "", 0, false);
    for (std::size_t i = 1; i < parents.size(); ++i) r.item("M" + std::to_string(i), "", std::int64_t(i), true);
    for (std::int32_t p : parents) r.i32(p);
    r.i32(1).i64(1).item(Pieces1251, "", 0, false).i32(-1);
    return r.b;
  };
  // Mirrors the rule expected of the loader. Going through items in order, from each item's stored
  // parent it follows only the links accepted so far; if the walk comes back to the item itself,
  // that item's link closes the circle and its index is returned. The root's entry is not checked.
  auto firstCircle = [](const std::vector<std::int32_t>& parents) -> int {
    std::vector<std::int32_t> linked(parents.size(), -1);
    for (std::size_t i = 1; i < parents.size(); ++i) {
      if (parents[i] < 0) continue;
      for (std::int32_t a = parents[i]; a >= 0; a = linked[static_cast<std::size_t>(a)])
        if (a == static_cast<std::int32_t>(i)) return static_cast<int>(i);
      linked[i] = parents[i];
    }
    return -1;
  };
  std::vector<std::vector<std::int32_t>> tables;
  std::uint32_t seed = 1;
  for (int t = 0; t < 300; ++t) {
    std::vector<std::int32_t> parents{-1};
    for (int i = 1; i < 12; ++i) {
      // A linear congruential step. The value on the next line lies in -1..11, and every index
      // from 0 to 11 exists among the 12 items, so no index is ever past the end.
      seed = seed * 1103515245 + 12345;
      parents.push_back(static_cast<std::int32_t>((seed >> 16) % 13) - 1);
    }
    tables.push_back(parents);
  }
  const int n = 20000;
  std::vector<std::int32_t> chain(n);
  for (int i = 0; i < n; ++i) chain[i] = i + 1;
  chain[0] = -1;
  chain[n - 1] = 0;
  tables.push_back(chain);  // 1 -> 2 -> ... -> n-1 -> root: no circle
  // With the last link pointing to item 1, the walk from item n-1 goes 1, 2, ... up to n-1 through
  // nearly 20000 links and finds the circle there, so firstCircle returns n-1.
  chain[n - 1] = 1;
  tables.push_back(chain);  // the last link closes a circle through every item

  int circles = 0;
  for (const auto& parents : tables) {
    const Bytes bytes = record(parents);
    // The pieces list: a 4-byte count, an 8-byte counter, the root item (name length, name, empty
    // full name, zero byte, id, flag, 48 bytes of doubles) and one 4-byte parent index.
    const std::size_t pieces = 4 + 8 + 4 + Pieces1251.size() + 4 + 1 + 8 + 1 + 48 + 4;
    // Subtracting the pieces list and 4 bytes per parent entry from the total leaves the offset of
    // the surface parent table.
    const std::size_t table = bytes.size() - pieces - 4 * parents.size();
    const int expected = firstCircle(parents);
    TMaterialBase base;
    try {
      base.LoadFromBytes(bytes);
      EXPECT_EQ(expected, -1);
      const TAlphaList& list = base.FSurfaceMaterials;
      for (std::size_t i = 1; i < parents.size(); ++i)
        EXPECT_EQ(list.Items(int(i))->FParent, parents[i] < 0 ? nullptr : list.Items(parents[i]));
    } catch (const EReadError& e) {
      ASSERT_NE(expected, -1) << e.what();
      EXPECT_EQ(e.offset(), table + 4 * std::size_t(expected)) << e.what();
      ++circles;
    }
  }
  // At least 50 of the 302 tables must hit a circle, so the error branch is really exercised.
  EXPECT_GT(circles, 50);
}

TEST(MaterialBase, EmptyListAndExtremeCounterStaySound)
{
  TRecord r;
  // An empty surface list with counter 42. The next line gives the pieces list the largest int64
  // counter.
  r.i32(0).i64(42);
  r.i32(1).i64(std::numeric_limits<std::int64_t>::max()).item(Pieces1251, "", 5, false).i32(-1);
  TMaterialBase base;
  base.LoadFromBytes(r.b);
  expectRoots(base);
  EXPECT_EQ(base.FSurfaceMaterials.Count(), 1);  // the root is restored
  // with the stored counter, so identifiers old projects hold are never given out again
  EXPECT_EQ(base.FSurfaceMaterials.FNextId, 42);
  const Bytes saved = base.SaveToBytes();
  TBinaryReader back(saved);
  EXPECT_EQ(back.ReadInt32(), 1);
  // The surface list is saved with its restored root as a count of 1, with the counter still at
  // 42.
  EXPECT_EQ(back.ReadInt64(), 42);
  // The stored maximum plus the one item read gives the int64 minimum, so the counter is expected
  // to wrap.
  EXPECT_EQ(base.FPieceAbsorbers.FNextId, std::numeric_limits<std::int64_t>::min());
}

TEST(MaterialBase, FileLoadAndSave)
{
  const fs::path dir = tempDir();
  TMaterialBase missing(dir / "none.dat");
  // A missing file is not a failure: the base keeps its roots and LoadFailed stays false.
  missing.Load();
  EXPECT_FALSE(missing.LoadFailed());
  expectRoots(missing);
  EXPECT_FALSE(fs::exists(dir / "none.dat"));  // loading never writes

  const fs::path good = dir / "base.dat";
  writeBytes(good, sampleBase().b);
  TMaterialBase base(good);
  base.Load();
  EXPECT_EQ(base.FSurfaceMaterials.Count(), 4);
  base.Save();
  EXPECT_EQ(readFileBytes(good), sampleBase(14, 5).b);
  // A load that succeeded leaves no .bak behind when the base is saved.
  EXPECT_FALSE(fs::exists(dir / "base.dat.bak"));

  // A damaged file: reported, kept as .bak before the first save replaces it.
  Bytes damaged = sampleBase().b;
  // Cutting 3 bytes damages the chair's 4-byte parent index, the last field in the file.
  damaged.resize(damaged.size() - 3);
  writeBytes(good, damaged);
  TMaterialBase broken(good);
  EXPECT_THROW(broken.Load(), EReadError);
  EXPECT_TRUE(broken.LoadFailed());
  EXPECT_EQ(readFileBytes(good), damaged);
  // Items read before the error are kept in the base: the 4 surfaces here, and the chair, as the
  // reread below shows.
  EXPECT_EQ(broken.FSurfaceMaterials.Count(), 4);
  broken.Save();
  // The first save after a failed load keeps the damaged file as base.dat.bak before replacing it.
  EXPECT_EQ(readFileBytes(dir / "base.dat.bak"), damaged);
  TMaterialBase reread(good);
  reread.Load();
  EXPECT_EQ(reread.FSurfaceMaterials.Count(), 4);
  ASSERT_EQ(reread.FPieceAbsorbers.Count(), 2);  // the chair, whose parent index was cut off
  // The chair was kept after its parent index was cut off, so it was saved with no parent and
  // reads back with none.
  EXPECT_EQ(reread.FPieceAbsorbers.Items(1)->FParent, nullptr);

  TMaterialBase nowhere(dir / "no_such_folder" / "base.dat");
  EXPECT_THROW(nowhere.Save(), EWriteError);
  fs::remove_all(dir);
}

// A chain of 60 000 items, each the parent of the next: the full name, a save and a load
// take time linear in the chain, without recursion; links made into a circle in memory
// still end.
TEST(MaterialBase, DeepChainComposesSavesAndLoads)
{
  constexpr int Depth = 60000;
  TMaterialBase base;
  TAlphaList& list = base.FSurfaceMaterials;
  TMaterial* parent = list.Root();
  for (int i = 0; i < Depth; ++i) {
    auto m = std::make_unique<TMaterial>();
    m->FName = "x";
    m->FParent = parent;
    parent = list.AddMaterial(std::move(m));
  }
  parent->ComposeFullName();
  std::string expected = "x";
  for (int i = 1; i < Depth; ++i) expected += " x";
  // The root's name is not part of the result: the expected value is the 60000 "x" names joined by
  // spaces.
  EXPECT_EQ(parent->FFullName, expected);

  TMaterialBase back;
  back.LoadFromBytes(base.SaveToBytes());
  ASSERT_EQ(back.FSurfaceMaterials.Count(), Depth + 1);
  int depth = 0;
  // Counting links upward from the last item ends at the root, whose parent is null, after exactly
  // Depth steps.
  for (const TMaterial* m = back.FSurfaceMaterials.Items(Depth); m->FParent; m = m->FParent) ++depth;
  EXPECT_EQ(depth, Depth);

  TMaterial* a = list.Items(1);
  // Item 1 now points back to the deepest item, so every link in the chain is part of one circle;
  // composing the name must still end, and only a non-empty result is checked.
  a->FParent = parent;  // a circle through the whole chain
  a->ComposeFullName();
  EXPECT_FALSE(a->FFullName.empty());
}
