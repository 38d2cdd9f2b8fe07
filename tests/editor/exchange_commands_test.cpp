// The editor's exchange commands in the real window: tracing the DXF underlay by layers (one
// step that "Откат" takes back), the DXF export in any mode, the results table in the
// calculation mode.
#include "app/mainform.h"
#include "core/room.h"
#include "editor/mainform.h"
#include "editor/exchange_commands.h"
#include "editor/start_editor.h"
#include "editor/substrate_form.h"
#include "editor/trace_form.h"
#include "editor/tools/actions.h"
#include "graphic/const_view.h"
#include "graphic/construction.h"
#include "graphic/dxf.h"
#include "graphic/dxf_writer.h"
#include "graphic/section_generator.h"
#include "graphic/underlay.h"
#include "ui/help.h"
#include "ui/scripted_ui.h"
#include "view/qt_pump.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "editor_steps.h"

namespace sonvela {
namespace {

using testing::TSteps;

TMainForm* editorWindow()
{
  return dynamic_cast<TMainForm*>(EditorShell);
}

QAction* command(const char* name)
{
  return editorWindow()->findChild<QAction*>(QString::fromLatin1(name));
}

class ExchangeCommandsTest : public ::testing::Test {
protected:
  ExchangeCommandsTest()
  {
    useGraphicSections();
    ResetActions();
    SetupHelp(QString(SONVELA_SOURCE_DIR) + "/resources/");
    // The dialog remembers the layers' roles in the user's settings: these go to the test's folder.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Dir.path());
  }
  ~ExchangeCommandsTest() override
  {
    CloseHelp();
    CurrentConstruction = nullptr;
  }

  TQtPump Pump;
  TMessagePumpScope PumpScope{Pump};
  test::TScriptedUi Ui;
  TSteps Steps;
  QTemporaryDir Dir;
};

TEST_F(ExchangeCommandsTest, TraceExportAndSaveResults)
{
  TMainF start;
  auto& list = dynamic_cast<TConstructionList&>(*start.Room().FSections);
  TConstruction* s = list.AddSection("Разрез");
  s->FParametrs.FRegionWidth = 20001;
  s->FParametrs.FRegionHeight = 10001;
  s->FParametrs.FRegion = {0, 0, 20000, 10000};
  testing::TSectionBuilder b(*s);
  b.Spectators({3000, 1000}, {18000, 2000});
  b.Source({1000, 1500}, 3000);

  // The underlay: the drawing's extents are the region's, so it lies in real size.
  TDxfWriter drawing;
  drawing.AddLayer("WALLS", 7);
  drawing.AddLayer("NOTES", 2);
  drawing.Line("WALLS", {0, 10000}, {20000, 10000});
  drawing.Line("WALLS", {20000, 10000}, {20000, 0});
  drawing.Line("NOTES", {0, 0}, {1, 0});
  drawing.Text("NOTES", {100, 100}, 250, 1000, "Разрез 1-1");

  Ui.modals.push_back([&](QDialog& d) {
    struct TLeave {
      TSteps& S;
      ~TLeave() { S.InDialog = false; }
    } leave{Steps};
    auto& form = dynamic_cast<TTraceForm&>(d);
    EXPECT_EQ(form.Layers()->rowCount(), 3);
    EXPECT_EQ(form.Layers()->item(1, 0)->text(), "WALLS");
    EXPECT_EQ(form.Layers()->item(1, 2)->text(), "2");
    EXPECT_EQ(form.Layers()->item(2, 2)->text(), "2");  // a line and a text
    form.OkClick();  // nothing chosen: told, still open
    static_cast<QComboBox*>(form.Layers()->cellWidget(1, 3))->setCurrentIndex(1);
    form.OkClick();
    return form.result();
  });
  Ui.files.push_back(Dir.filePath("section.dxf"));
  Ui.files.push_back(Dir.filePath("results.csv"));

  Steps.Add([&] {
    auto underlay = std::make_shared<TUnderlay>();
    std::istringstream in(drawing.Finish());
    underlay->FDxf.LoadFromStream(in);
    underlay->FIsDxf = true;
    underlay->PlaceAtRegion(s->FParametrs, 1);  // real size: the drawing's extents are the region's
    s->FUnderlay = underlay;
  });
  Steps.Add([&] {
    editorWindow()->AcSaveUpdate();
    UpdateExchangeCommands(*editorWindow());
    EXPECT_TRUE(command("AcTraceUnderlay")->isEnabled());
    Steps.InDialog = true;
    command("AcTraceUnderlay")->trigger();
  });
  Steps.Add([&] {
    ASSERT_EQ(s->FElements.Count(), 3);
    auto* wall = dynamic_cast<TWallPolyLine*>(s->FElements[2]);
    ASSERT_NE(wall, nullptr);
    ASSERT_EQ(wall->NodeCount(), 3);
    EXPECT_EQ(wall->NodePoint(0), (TPoint{0, 10000}));
    EXPECT_EQ(wall->NodePoint(2), (TPoint{20000, 0}));
    editorWindow()->Action(TAction::AcUndo)->trigger();
  });
  Steps.Add([&] {
    EXPECT_EQ(s->FElements.Count(), 2) << "one step takes the whole transfer back";
    command("AcExportDxf")->trigger();  // no mode: the drawing without results
    editorWindow()->Action(TAction::AcCalc)->trigger();
  });
  Steps.Add([&] { command("AcSaveResults")->trigger(); });
  Steps.Add([] { editorWindow()->close(); });
  Steps.Start();
  StartEditor(start.Room(), [] { return true; });

  ASSERT_GE(Ui.messages.size(), 2);
  EXPECT_TRUE(Ui.messages[0].contains("Не выбран ни один слой")) << Ui.messages[0].toStdString();
  EXPECT_TRUE(Ui.messages[1].contains("стен и потолков — 1")) << Ui.messages[1].toStdString();
  EXPECT_TRUE(Ui.messages[1].contains("текстов — 0")) << Ui.messages[1].toStdString();
  // The role is remembered by the layer's name for the next drawing.
  const QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("sonvela"), QStringLiteral("sonvela"));
  EXPECT_EQ(settings.value(QStringLiteral("TraceRoles/") + QString::fromLatin1(QByteArray("WALLS").toHex())).toInt(), 1);
  QFile dxf(Dir.filePath("section.dxf"));
  ASSERT_TRUE(dxf.open(QIODevice::ReadOnly));
  const QByteArray dxfBytes = dxf.readAll();
  EXPECT_TRUE(dxfBytes.contains("AC1009"));
  EXPECT_FALSE(dxfBytes.contains(QByteArray::fromStdString("\r\n\xCE\xF2\xF0\xE0\xE6\xE5\xED\xE8\xFF\r\n")))
      << "no results outside the calculation mode";
  QFile csv(Dir.filePath("results.csv"));
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  const QList<QByteArray> rows = csv.readAll().split('\n');
  EXPECT_TRUE(rows[0].startsWith("\xEF\xBB\xBF"));
  EXPECT_EQ(rows.size(), 1 + 200 + 1);  // the last line ends too
}

// Segments of the lines on a layer of a drawing, each as an unordered pair of ends.
std::multiset<std::pair<std::pair<float, float>, std::pair<float, float>>> segments(const TDxf& Dxf,
                                                                                  const std::string& Layer)
{
  std::multiset<std::pair<std::pair<float, float>, std::pair<float, float>>> out;
  for (const TDxfEntity& e : Dxf.Entities()) {
    if (e.Kind != TDxfEntityKind::Line || Dxf.Layers()[std::size_t(e.Layer)].Name != Layer) continue;
    const std::pair<float, float> a{e.X1, e.Y1}, b{e.X2, e.Y2};
    out.insert(a < b ? std::pair{a, b} : std::pair{b, a});
  }
  return out;
}

// An architect's drawing whose texts lie outside its walls, put under the section by the
// underlay dialog, traced twice (the second time replacing the first) and exported: the
// section holds the nodes the command line's trace makes, one transfer's worth, and the
// exported drawing lands on the original's lines.
TEST_F(ExchangeCommandsTest, TracedTwiceWithReplaceAndExportedBack)
{
  TMainF start;
  auto& list = dynamic_cast<TConstructionList&>(*start.Room().FSections);
  TConstruction* s = list.AddSection("Разрез");
  const QString drawing = QString(SONVELA_SOURCE_DIR) + "/tests/cli/fixtures/offset_plan_mm.dxf";
  TDxf original;
  original.LoadFromFile(drawing.toStdString());
  auto window = [] { return editorWindow(); };

  // The underlay dialog: the drawing opened and taken at its proposed (real) size.
  Ui.files.push_back(drawing);
  Ui.modals.push_back([&](QDialog& d) {
    Steps.InDialog = false;
    auto& form = dynamic_cast<TSubstrateForm&>(d);
    form.Open()->click();
    EXPECT_EQ(form.KnownSize()->text(), "Самая длинная линия чертежа: 24,08 м");
    form.okBtn()->click();
    return form.result();
  });
  // The trace dialog, twice: roles by layer name; the second time the previous transfer is
  // offered for replacing, and replaced.
  for (int run = 0; run < 2; ++run)
    Ui.modals.push_back([&, run](QDialog& d) {
      Steps.InDialog = false;
      auto& form = dynamic_cast<TTraceForm&>(d);
      EXPECT_EQ(form.Replace()->text(), "заменить предыдущий перенос");
      EXPECT_EQ(form.Replace()->isEnabled(), run == 1);
      EXPECT_EQ(form.Replace()->isChecked(), run == 1);
      for (int row = 0; row < form.Layers()->rowCount(); ++row) {
        const QString name = form.Layers()->item(row, 0)->text();
        const int role = name == "A-WALL" ? 1 : name == "A-FLOR" ? 2 : name == "A-SEAT" ? 3 : 0;
        static_cast<QComboBox*>(form.Layers()->cellWidget(row, 3))->setCurrentIndex(role);
      }
      form.OkClick();
      return form.result();
    });
  Ui.files.push_back(Dir.filePath("back.dxf"));

  // What the command line makes of the drawing.
  TTraceOptions cli;
  for (const TDxfLayer& l : original.Layers())
    cli.LayerRoles.push_back(l.Name == "A-WALL"   ? TTraceRole::Walls
                             : l.Name == "A-FLOR" ? TTraceRole::Floor
                             : l.Name == "A-SEAT" ? TTraceRole::Seats
                                                  : TTraceRole::None);
  cli.Placement = RealSizePlacement(original, luMetre);
  const TTraceResult expected = TraceUnderlay(original, cli);
  auto sectionHoldsExpected = [&] {
    ASSERT_EQ(s->FElements.Count(), int(expected.Elements.size()));
    for (std::size_t i = 0; i < expected.Elements.size(); ++i) {
      const auto* e = static_cast<const TPolyLine*>(s->FElements[int(i)]);
      std::vector<TPoint> nodes;
      for (int j = 0; j < e->NodeCount(); ++j) nodes.push_back(e->NodePoint(j));
      EXPECT_EQ(nodes, expected.Elements[i].Nodes) << i;
    }
  };

  Steps.Add([&] {
    Steps.InDialog = true;
    window()->findChild<QToolButton*>("AcBase")->click();
  });
  Steps.Add([&] {
    ASSERT_TRUE(s->FUnderlay);
    // The extents are those of what is drawn, the texts below the walls included (as ezdxf
    // measures them: x from -2200, y from -4110.36).
    EXPECT_EQ(s->FUnderlay->FPlacement, (TUnderlayPlacement{original.Min().X, original.Min().Y, 1}))
        << "at the drawing's own coordinates";
    EXPECT_NEAR(original.Min().Y, -4110.36, 0.05);
    EXPECT_EQ(s->FParametrs.FRegion, (TRect{-2200, -4111, 24000, 12000})) << "the region over the drawing";
    UpdateExchangeCommands(*window());
    Steps.InDialog = true;
    command("AcTraceUnderlay")->trigger();
  });
  Steps.Add([&] {
    sectionHoldsExpected();
    Steps.InDialog = true;
    command("AcTraceUnderlay")->trigger();
  });
  Steps.Add([&] {
    sectionHoldsExpected();
    command("AcExportDxf")->trigger();
    window()->Action(TAction::AcUndo)->trigger();
  });
  Steps.Add([&] {
    sectionHoldsExpected();  // the first transfer, as it was before the second
    window()->close();
  });
  Steps.Start();
  StartEditor(start.Room(), [] { return true; });
  EXPECT_TRUE(Steps.Done());

  TDxf back;
  back.LoadFromFile(Dir.filePath("back.dxf").toStdString());
  EXPECT_EQ(segments(back, "Стены"), segments(original, "A-WALL"));
  EXPECT_EQ(segments(back, "Пол"), segments(original, "A-FLOR"));
  EXPECT_EQ(segments(back, "Зрители"), segments(original, "A-SEAT"));
  EXPECT_EQ(segments(original, "A-WALL").size(), 4u);
}

} // namespace
} // namespace sonvela
