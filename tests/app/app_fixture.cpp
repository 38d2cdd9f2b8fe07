// A throw-away application folder, a small materials base and scripted dialogs for window tests.
#include "app_fixture.h"

#include "app/startup.h"
#include "ui/help.h"

namespace sonvela::test {

// The application paths and help are pointed at the temporary folder first, and the base is then
// created from AppPaths().BaseFile.
void AppFixture::SetUp()
{
  // If the temporary folder could not be made, the test stops here, before any path points into
  // it.
  ASSERT_TRUE(dir.isValid());
  // The trailing slash lets path() and the other joins add a bare file name.
  appDir = dir.path() + "/";
  SetupPaths(appDir);
  SetupHelp(appDir);
  base = std::make_unique<TMaterialBase>(AppPaths().BaseFile.toStdU16String());
  // The global MaterialBase points into base, which the fixture owns, so TearDown clears it.
  MaterialBase = base.get();
  TAlphaList& s = base->FSurfaceMaterials;
  // The group gets an empty coefficient list, which value-initialises the std::array to six zeros.
  walls = addMaterial(s, s.Root(), "Стены", {});
  brick = addMaterial(s, walls, "Кирпич", {0.03, 0.03, 0.03, 0.04, 0.05, 0.07});
  plaster = addMaterial(s, walls, "Штукатурка", {0.01, 0.02, 0.02, 0.03, 0.04, 0.05});
  parquet = addMaterial(s, s.Root(), "Паркет", {0.04, 0.04, 0.07, 0.06, 0.06, 0.07});
  TAlphaList& p = base->FPieceAbsorbers;
  seat = addMaterial(p, p.Root(), "Кресло мягкое", {0.15, 0.25, 0.3, 0.3, 0.3, 0.3});
  ui = std::make_unique<TScriptedUi>();
}

void AppFixture::TearDown()
{
  ui.reset();
  // Cleared so that no later test reaches the base that is destroyed with this fixture.
  MaterialBase = nullptr;
  CloseHelp();
}

// FName and FParent are set before ComposeFullName runs, and the list then takes ownership and
// returns the stored material.
TMaterial* AppFixture::addMaterial(TAlphaList& list, TMaterial* parent, const char* name,
                                   std::array<double, 6> coef, bool inQuickName)
{
  auto m = std::make_unique<TMaterial>();
  m->FName = name;
  m->FParent = parent;
  m->FCoef = coef;
  m->FInQuickName = inQuickName;
  m->ComposeFullName();
  return list.AddMaterial(std::move(m));
}

} // namespace sonvela::test
