// Start-up: paths, the materials base lifecycle, the starter base and the example project.
#include "app/startup.h"
#include "app/example_section.h"
#include "app/starter_base.h"
#include "graphic/construction.h"
#include "core/binary.h"
#include "core/errors.h"
#include "core/materials.h"
#include "core/project.h"
#include "core/room.h"
#include "core/surfaces.h"
#include "ui/help.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cmath>
#include <set>
#include <unistd.h>

using namespace sonvela;

namespace {

std::string sourceFile(const char* relative)
{
  const Bytes bytes = readFileBytes(std::string(SONVELA_SOURCE_DIR) + "/" + relative);
  return std::string(bytes.begin(), bytes.end());
}

TEST(Startup, PathsAndTheCoefficientMaskFollowTheApplicationFolderAndLocale)
{
  SetupPaths("/opt/sonvela/");
  EXPECT_EQ(AppPaths().AppDir, "/opt/sonvela/");
  EXPECT_EQ(AppPaths().BaseFile, "/opt/sonvela/base.dat");
  EXPECT_EQ(AppPaths().CoefMask, "0,000;_");
}

TEST(Startup, AnUnreadableBaseIsToldOnceAndKeptAsBakBeforeItIsOverwritten)
{
  QTemporaryDir dir;
  const QString file = dir.path() + "/base.dat";
  {
    TMaterialBase missing(file.toStdU16String());
    EXPECT_TRUE(LoadMaterialBase(missing).isEmpty()); // a missing base is no error
  }
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QByteArray("\x05\0\0\0\x01\0\0\0", 8)); // five items announced, the file ends
  f.close();

  TMaterialBase base(file.toStdU16String());
  const QString told = LoadMaterialBase(base);
  EXPECT_TRUE(told.contains(QDir::toNativeSeparators(file)));
  EXPECT_TRUE(told.contains("base.dat.bak"));
  EXPECT_EQ(base.FSurfaceMaterials.Root()->FName, "Поверхности"); // the roots are there to work on

  EXPECT_TRUE(SaveMaterialBase(base).isEmpty());
  QFile bak(file + ".bak");
  ASSERT_TRUE(bak.open(QIODevice::ReadOnly));
  EXPECT_EQ(bak.readAll(), QByteArray("\x05\0\0\0\x01\0\0\0", 8));
  TMaterialBase again(file.toStdU16String());
  EXPECT_TRUE(LoadMaterialBase(again).isEmpty());

  // A save that cannot be written is told, with the file.
  TMaterialBase nowhere((dir.path() + "/no/such/folder/base.dat").toStdU16String());
  EXPECT_TRUE(SaveMaterialBase(nowhere).contains("base.dat"));
}

// Where the base of a run lives. A scratch tree holds the program's folder, an installed
// prefix and the user's data folder; XDG_DATA_HOME points into it, so no real user's base is
// touched.
class BaseLocation : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(dir.isValid());
    root = dir.path() + "/";
    hadXdg = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    oldXdg = qgetenv("XDG_DATA_HOME");
    setUserData(root + "xdg");
  }
  void TearDown() override
  {
    if (hadXdg)
      qputenv("XDG_DATA_HOME", oldXdg);
    else
      qunsetenv("XDG_DATA_HOME");
    CloseHelp();
  }
  static void setUserData(const QString& folder) { qputenv("XDG_DATA_HOME", QFile::encodeName(folder)); }
  // A base of one surface material called name.
  static void writeBase(const QString& file, const char* name)
  {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    TMaterialBase base(file.toStdU16String());
    auto m = std::make_unique<TMaterial>();
    m->FName = name;
    m->FParent = base.FSurfaceMaterials.Root();
    m->ComposeFullName();
    base.FSurfaceMaterials.AddMaterial(std::move(m));
    base.Save();
  }
  static std::set<std::string> names(const TMaterialBase& base)
  {
    std::set<std::string> all;
    for (int i = 1; i < base.FSurfaceMaterials.Count(); ++i) all.insert(base.FSurfaceMaterials.Items(i)->FName);
    return all;
  }
  static QByteArray bytes(const QString& file)
  {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // An installed program: an empty bin/ and the data in share/sonvela/, read-only as a
  // package leaves them.
  QString install(const QString& prefix)
  {
    const QString data = prefix + "share/sonvela/";
    EXPECT_TRUE(QDir().mkpath(prefix + "bin") && QDir().mkpath(data + "HELP/html"));
    writeBase(data + "base.dat", "Из начальной базы");
    QFile::setPermissions(data + "base.dat", QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    QFile page(data + "HELP/html/contents.htm");
    EXPECT_TRUE(page.open(QIODevice::WriteOnly));
    return prefix + "bin/";
  }
  QString userBase() const { return root + "xdg/sonvela/base.dat"; }

  QTemporaryDir dir;
  QString root;
  bool hadXdg = false;
  QByteArray oldXdg;
};

TEST_F(BaseLocation, AnInstalledProgramCopiesTheStarterToTheUserDataFolderOnceAndFindsItsHelp)
{
  const QString bin = install(root + "usr/");
  const QString data = root + "usr/share/sonvela/";
  SetupProgramPaths(bin);
  EXPECT_EQ(AppPaths().DataDir, data);
  EXPECT_EQ(AppPaths().BaseFile, userBase());
  EXPECT_TRUE(AppPaths().BaseSeed.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(bin + "base.dat"));
  EXPECT_EQ(bytes(userBase()), bytes(data + "base.dat"));
  EXPECT_TRUE(QFileInfo(userBase()).permissions() & QFileDevice::WriteOwner); // the starter was read-only

  {
    TMaterialBase base(AppPaths().BaseFile.toStdU16String());
    EXPECT_TRUE(LoadMaterialBase(base).isEmpty());
    EXPECT_EQ(names(base), std::set<std::string>{"Из начальной базы"});
    base.FSurfaceMaterials.Items(1)->FName = "Изменено пользователем";
    EXPECT_TRUE(SaveMaterialBase(base).isEmpty());
  }
  // The next run keeps the user's edits rather than copying the starter again.
  SetupProgramPaths(bin);
  TMaterialBase again(AppPaths().BaseFile.toStdU16String());
  EXPECT_TRUE(LoadMaterialBase(again).isEmpty());
  EXPECT_EQ(names(again), std::set<std::string>{"Изменено пользователем"});

  SetupHelp(AppPaths().AppDir, AppPaths().DataDir);
  EXPECT_EQ(HelpPaths().HelpDir, data + "HELP/");
  EXPECT_TRUE(QFileInfo::exists(QUrl(HelpPaths().HelpBase + "contents.htm").toLocalFile()));
}

TEST_F(BaseLocation, AProgramWhereItWasBuiltKeepsItsBaseAndHelpBesideItself)
{
  // The build tree: base and help beside the program. An installed copy of the data under
  // the same prefix does not take over.
  install(root + "build/");
  const QString bin = root + "build/bin/";
  writeBase(bin + "base.dat", "Рядом с программой");
  ASSERT_TRUE(QDir().mkpath(bin + "HELP"));
  // A program folder without a base yet (a fresh build, an unpacked copy) makes it there.
  const QString bare = root + "bare/";
  ASSERT_TRUE(QDir().mkpath(bare));
  for (const QString& folder : {bin, bare}) {
    SCOPED_TRACE(folder.toStdString());
    SetupProgramPaths(folder);
    EXPECT_EQ(AppPaths().BaseFile, folder + "base.dat");
    EXPECT_TRUE(AppPaths().BaseSeed.isEmpty());
    TMaterialBase base(AppPaths().BaseFile.toStdU16String());
    EXPECT_TRUE(LoadMaterialBase(base).isEmpty());
    EXPECT_TRUE(SaveMaterialBase(base).isEmpty());
  }
  EXPECT_FALSE(QFileInfo::exists(root + "xdg"));
  SetupProgramPaths(bin);
  SetupHelp(AppPaths().AppDir, AppPaths().DataDir);
  EXPECT_EQ(HelpPaths().HelpDir, bin + "HELP/");
}

TEST_F(BaseLocation, AReadOnlyBaseBesideTheProgramSeedsTheUsersBase)
{
  if (::geteuid() == 0) GTEST_SKIP() << "root may write any folder";
  const QString bin = root + "opt/sonvela/";
  writeBase(bin + "base.dat", "Рядом с программой");
  const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
  QFile::setPermissions(bin + "base.dat", readOnly);
  QFile::setPermissions(bin, readOnly | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther);
  SetupProgramPaths(bin);
  QFile::setPermissions(bin, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  EXPECT_EQ(AppPaths().BaseFile, userBase());
  EXPECT_EQ(bytes(userBase()), bytes(bin + "base.dat"));
}

TEST_F(BaseLocation, AFailedCopyIsToldOnceAndTheStarterIsWorkedOnInMemory)
{
  const QString bin = install(root + "usr/");
  const QString starter = root + "usr/share/sonvela/base.dat";
  // A user data folder under a plain file cannot be made, whoever runs the program.
  QFile blocker(root + "file");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  setUserData(root + "file/xdg");
  SetupProgramPaths(bin);
  const QString file = root + "file/xdg/sonvela/base.dat";
  EXPECT_EQ(AppPaths().BaseFile, file);
  EXPECT_EQ(AppPaths().BaseSeed, starter);

  TMaterialBase base(AppPaths().BaseFile.toStdU16String());
  const QString told = LoadMaterialBase(base);
  EXPECT_TRUE(told.startsWith("Не удалось скопировать начальную базу материалов")) << told.toStdString();
  EXPECT_TRUE(told.contains(starter) && told.contains(file)) << told.toStdString();
  EXPECT_EQ(names(base), std::set<std::string>{"Из начальной базы"});
  EXPECT_EQ(base.FFileName, file.toStdU16String()); // the save still goes to the user's file
  TMaterialBase second(AppPaths().BaseFile.toStdU16String());
  EXPECT_TRUE(LoadMaterialBase(second).isEmpty());
  // The save cannot succeed either: it is told, and the starter stays as installed.
  const QByteArray installed = bytes(starter);
  EXPECT_FALSE(SaveMaterialBase(base).isEmpty());
  EXPECT_EQ(bytes(starter), installed);
}

class StarterBase : public ::testing::Test {
protected:
  void SetUp() override { buildStarterBase(sourceFile("resources/materials.tsv"), base); }
  // Materials with values, as opposed to the group nodes of the tree.
  static int materials(const TAlphaList& list)
  {
    int n = 0;
    for (int i = 1; i < list.Count(); ++i)
      n += list.Items(i)->FCoef != std::array<double, 6>{};
    return n;
  }
  TMaterialBase base;
};

TEST_F(StarterBase, HoldsEnoughMaterialsInATreeWithSensibleValues)
{
  EXPECT_GE(materials(base.FSurfaceMaterials), 40);
  EXPECT_GE(materials(base.FPieceAbsorbers), 10);
  for (TAlphaList* list : {&base.FSurfaceMaterials, &base.FPieceAbsorbers}) {
    std::set<std::int64_t> ids;
    for (int i = 1; i < list->Count(); ++i) {
      const TMaterial* m = list->Items(i);
      EXPECT_NE(m->FParent, nullptr) << m->FName;
      EXPECT_TRUE(ids.insert(m->FId).second) << m->FName;
      for (double v : m->FCoef) {
        // Within the window's soft bounds, with at most the three decimals it shows.
        EXPECT_GE(v, 0) << m->FName;
        EXPECT_LT(v, 1) << m->FName;
        EXPECT_DOUBLE_EQ(v, std::round(v * 1000) / 1000) << m->FName;
      }
    }
  }
  // Piece values are per piece: coefficient × the seat's area.
  TMaterial* seat = nullptr;
  for (int i = 0; i < base.FPieceAbsorbers.Count(); ++i)
    if (base.FPieceAbsorbers.Items(i)->FFullName == "Кресло с тканевой обивкой, занятое")
      seat = base.FPieceAbsorbers.Items(i);
  ASSERT_NE(seat, nullptr);
  EXPECT_DOUBLE_EQ(seat->FCoef[0], 0.324); // 0.60 × 0.54 m²
  EXPECT_EQ(seat->FParent->FName, "Кресла");
}

TEST_F(StarterBase, SurvivesTheBaseFileUnchanged)
{
  const Bytes saved = base.SaveToBytes();
  TMaterialBase reread;
  reread.LoadFromBytes(saved);
  ASSERT_EQ(reread.FSurfaceMaterials.Count(), base.FSurfaceMaterials.Count());
  for (int i = 0; i < base.FSurfaceMaterials.Count(); ++i) {
    EXPECT_EQ(reread.FSurfaceMaterials.Items(i)->FFullName, base.FSurfaceMaterials.Items(i)->FFullName);
    EXPECT_EQ(reread.FSurfaceMaterials.Items(i)->FCoef, base.FSurfaceMaterials.Items(i)->FCoef);
  }
}

TEST_F(StarterBase, MalformedLinesNameTheirLine)
{
  TMaterialBase other;
  try {
    buildStarterBase("# comment\nS\tGroup\tName\tFull\t0.1\t0.2\n", other);
    FAIL();
  } catch (const EError& e) {
    EXPECT_NE(std::string(e.what()).find("line 2"), std::string::npos);
  }
  EXPECT_THROW(buildStarterBase("P\tG\tN\tF\t0.1\t0.2\t0.3\tx\t0.5\t0.6\t\t1\n", other), EError);
  // The base file stores Windows-1251: a name it cannot hold is refused, not mangled.
  EXPECT_THROW(buildStarterBase("S\tG\tN\tна 1 м²\t0.1\t0.2\t0.3\t0.4\t0.5\t0.6\t\t1\n", other), EError);
}

TEST_F(StarterBase, ExampleHallReadsBackLinkedToTheStarterBase)
{
  useGraphicSections();  // the example carries its drawn section
  const std::string shipped = sourceFile("resources/examples/hall.snv");
  const std::size_t materialsBefore = base.FSurfaceMaterials.Count() + base.FPieceAbsorbers.Count();
  auto room = loadProjectFromBytes(Bytes(shipped.begin(), shipped.end()), base);
  ASSERT_EQ(room->FSurfaces->Count(), 5);
  int surfaces = 0;
  for (int i = 0; i < room->FSurfaces->Count(); ++i) {
    const TPovPoglot& e = *room->FSurfaces->Items(i);
    surfaces += e.FIsSurface;
    EXPECT_NE(e.Material(), nullptr) << e.FName; // same identifiers and values as the base
  }
  EXPECT_EQ(surfaces, 3);
  EXPECT_EQ(std::size_t(base.FSurfaceMaterials.Count() + base.FPieceAbsorbers.Count()), materialsBefore);
  // The file is what the example builder makes today.
  auto built = buildExampleHall(base);
  addExampleSection(*built);
  EXPECT_EQ(saveProjectToBytes(*built), Bytes(shipped.begin(), shipped.end()));
}

} // namespace
