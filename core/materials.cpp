// The materials base: two category trees of absorbing materials, and the base file.
#include "core/materials.h"

#include "core/errors.h"
#include "core/strings.h"

#include <algorithm>
#include <new>
#include <numeric>
#include <system_error>
#include <unordered_map>

namespace sonvela {

TMaterialBase* MaterialBase = nullptr;

namespace {

// The smallest item record: two empty strings, reserved byte, id, flag, six doubles.
constexpr std::size_t MinItemRecord = 4 + 4 + 1 + 8 + 1 + 6 * 8;
// Each item also has a 4-byte parent index after the records.
constexpr std::size_t MinItemBytes = MinItemRecord + 4;

} // namespace

void TMaterial::ComposeFullName()
{
  // The flagged names are gathered first and joined once: prepending each to the growing
  // name would copy it once per level of a deep chain.
  std::vector<const std::string*> names{&FName};
  std::size_t length = FName.size();
  // A well-formed tree has no cycles (the reader refuses them); the bound is a safety net
  // for links made in memory.
  std::size_t guard = FOwner ? static_cast<std::size_t>(FOwner->Count()) : 1000000;
  for (const TMaterial* p = FParent; p && guard > 0; p = p->FParent, --guard)
    if (p->FInQuickName) {
      names.push_back(&p->FName);
      length += p->FName.size() + 1;
    }
  std::string name;
  name.reserve(length);
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    if (!name.empty() || it != names.rbegin()) name += ' ';
    name += **it;
  }
  FFullName = std::move(name);
}

void TMaterial::SaveToStream(TBinaryWriter& w) const
{
  w.WriteString(FName);
  w.WriteString(FFullName);
  w.WriteByte(FReserved);
  w.WriteInt64(FId);
  w.WriteBoolean(FInQuickName);
  for (double c : FCoef) w.WriteDouble(c);
}

void TMaterial::LoadFromStream(TBinaryReader& r)
{
  FName = r.ReadString();
  FFullName = r.ReadString();
  FReserved = r.ReadByte();
  FId = r.ReadInt64();
  FInQuickName = r.ReadBoolean();
  for (double& c : FCoef) c = r.ReadDouble();
}

TAlphaList::TAlphaList(std::string rootName) : FRootName(std::move(rootName))
{
  if (!FRootName.empty()) ResetToRoot();
}

TMaterial* TAlphaList::Items(int index) const
{
  if (index < 0 || index >= Count())
    throw EError("List index out of bounds (" + std::to_string(index) + ")");
  return FItems[static_cast<std::size_t>(index)].get();
}

int TAlphaList::IndexOf(const TMaterial* item) const
{
  for (std::size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].get() == item) return static_cast<int>(i);
  return -1;
}

TMaterial* TAlphaList::AddMaterial(std::unique_ptr<TMaterial> item)
{
  SONVELA_ASSERT(item);
  item->FOwner = this;
  if (item->FId == -1) item->FId = FNextId;
  // The stored counter may be anything; it wraps like the 64-bit counter it is.
  FNextId = static_cast<std::int64_t>(static_cast<std::uint64_t>(FNextId) + 1);
  FItems.push_back(std::shared_ptr<TMaterial>(std::move(item)));
  return FItems.back().get();
}

TMaterial* TAlphaList::FindById(std::int64_t id) const
{
  for (const auto& m : FItems)
    if (m->FId == id) return m.get();
  return nullptr;
}

void TAlphaList::RefreshHasChildren()
{
  for (const auto& m : FItems) m->FHasChildren = false;
  for (const auto& m : FItems)
    if (m->FParent) m->FParent->FHasChildren = true;
}

bool TAlphaList::Delete(TMaterial* item)
{
  const int index = IndexOf(item);
  if (index <= 0) return false;
  for (const auto& m : FItems)
    if (m->FParent == item) return false;
  FItems.erase(FItems.begin() + index);
  return true;
}

void TAlphaList::Clear()
{
  FItems.clear();
}

void TAlphaList::TruncateTo(int count, std::int64_t nextId)
{
  if (count >= 0 && static_cast<std::size_t>(count) < FItems.size()) FItems.resize(static_cast<std::size_t>(count));
  FNextId = nextId;
}

void TAlphaList::ResetToRoot()
{
  Clear();
  FNextId = 0;
  auto root = std::make_unique<TMaterial>();
  root->FName = FRootName;
  root->FInQuickName = false;
  AddMaterial(std::move(root));
}

void TAlphaList::SaveToStream(TBinaryWriter& w) const
{
  w.WriteInt32(static_cast<std::int32_t>(FItems.size()));
  w.WriteInt64(FNextId);
  for (const auto& m : FItems) m->SaveToStream(w);
  // Positions by a table, not a search per item: a large base saves in linear time.
  std::unordered_map<const TMaterial*, std::int32_t> position;
  position.reserve(FItems.size());
  for (std::size_t i = 0; i < FItems.size(); ++i) position.emplace(FItems[i].get(), static_cast<std::int32_t>(i));
  for (const auto& m : FItems) {
    const auto it = m->FParent ? position.find(m->FParent) : position.end();
    w.WriteInt32(it == position.end() ? -1 : it->second);
  }
}

void TAlphaList::LoadFromStream(TBinaryReader& r)
{
  Clear();
  FNextId = 0;
  try {
    LoadItems(r);
  } catch (...) {
    // The rest of the program relies on item 0 being the category root.
    if (FItems.empty()) ResetToRoot();
    throw;
  }
  if (FItems.empty()) {
    // A list stored empty keeps its counter: old projects hold identifiers below it, and a
    // new material must never take one of them. The restored root needs one identifier.
    const std::int64_t stored = FNextId;
    ResetToRoot();
    FNextId = std::max(FNextId, stored);
  }
}

void TAlphaList::LoadItems(TBinaryReader& r)
{
  const std::size_t n = r.CheckCount(r.ReadInt32(), MinItemBytes, str::MaterialItems);
  FNextId = r.ReadInt64();
  for (std::size_t i = 0; i < n; ++i) {
    auto m = std::make_unique<TMaterial>();
    m->LoadFromStream(r);
    AddMaterial(std::move(m));
  }
  // The links read so far form a forest, and each item is still a root when its own link
  // is read; the link closes a circle exactly when the item is the root of its parent's
  // tree. The roots are kept in a union-find table (halving paths), so a deep chain is
  // checked in linear time, not by walking it for every link.
  // The links are set only once all of them passed, so a refused table leaves none behind.
  std::vector<std::size_t> root(n);
  std::iota(root.begin(), root.end(), std::size_t(0));
  auto findRoot = [&root](std::size_t x) {
    while (root[x] != x) x = root[x] = root[root[x]];
    return x;
  };
  std::vector<std::int32_t> parent(n, -1);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t at = r.Offset();
    const std::int32_t p = r.ReadInt32();
    if (p == -1) continue;
    if (p < 0 || static_cast<std::size_t>(p) >= n) r.FailAt(str::BadParentIndex, at);
    const std::size_t top = findRoot(static_cast<std::size_t>(p));
    if (top == i) r.FailAt(str::ParentCycle, at);
    root[i] = top;
    parent[i] = p;
  }
  for (std::size_t i = 0; i < n; ++i)
    if (parent[i] != -1) FItems[i]->FParent = FItems[static_cast<std::size_t>(parent[i])].get();
}

TMaterialBase::TMaterialBase()
  : FSurfaceMaterials(str::SurfaceMaterialsRoot), FPieceAbsorbers(str::PieceAbsorbersRoot)
{
}

TMaterialBase::TMaterialBase(std::filesystem::path fileName) : TMaterialBase()
{
  FFileName = std::move(fileName);
}

void TMaterialBase::LoadFromBytes(std::span<const std::uint8_t> bytes)
{
  TBinaryReader r(bytes);
  LoadFrom(r);
}

void TMaterialBase::LoadFrom(TBinaryReader& r)
{
  try {
    FSurfaceMaterials.LoadFromStream(r);
  } catch (...) {
    // The second category was never reached: it keeps its default root.
    FPieceAbsorbers.ResetToRoot();
    throw;
  }
  FPieceAbsorbers.LoadFromStream(r);
}

void TMaterialBase::SaveTo(TBinaryWriter& w) const
{
  FSurfaceMaterials.SaveToStream(w);
  FPieceAbsorbers.SaveToStream(w);
}

Bytes TMaterialBase::SaveToBytes() const
{
  TBinaryWriter w;
  SaveTo(w);
  return std::move(w.Data());
}

void TMaterialBase::Load()
{
  std::error_code ec;
  if (!std::filesystem::exists(FFileName, ec)) return;
  FLoadFailed = true;
  try {
    TFileSource file(FFileName);
    TBinaryReader r(file);
    LoadFrom(r);
  } catch (const std::bad_alloc&) {
    throw EReadError(std::string(str::NoMemoryToRead) + " " + FFileName.string());
  }
  FLoadFailed = false;
}

void TMaterialBase::Save()
{
  if (FLoadFailed) {
    // Keep the file that could not be read before the base replaces it.
    std::filesystem::path backup = FFileName;
    backup += ".bak";
    std::error_code ec;
    if (std::filesystem::exists(FFileName, ec)) {
      std::filesystem::copy_file(FFileName, backup, std::filesystem::copy_options::overwrite_existing, ec);
      if (ec)
        throw EWriteError(std::string(str::CannotKeepCopy) + " " + FFileName.string() + ": " + systemErrorText(ec.value()),
                          systemErrorText(ec.value()));
    }
    FLoadFailed = false;
  }
  try {
    writeFileAtomic(FFileName, [this](TBinaryWriter& w) { SaveTo(w); });
  } catch (const std::bad_alloc&) {
    throw EWriteError(std::string(str::NoMemoryToWrite) + " " + FFileName.string());
  }
}

} // namespace sonvela
