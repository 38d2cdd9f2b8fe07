// The window-free editor of the context tests.
#include "support/editor_fixture.h"

#include "editor/tools/actions.h"
#include "graphic/undo.h"

#include <cxxabi.h>
#include <cstdlib>
#include <memory>

namespace sonvela::testing {

// Demangles each context's dynamic type, falling back to the raw typeid name when demangling
// fails, and strips a leading "sonvela::" (9 characters), so "sonvela::TMainCNTX" becomes
// "TMainCNTX".
std::vector<std::string> stackTypes()
{
  std::vector<std::string> names;
  for (TCNTX* c : CNTXList.Items()) {
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, so std::free releases it.
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(typeid(*c).name(), nullptr, nullptr, &status), std::free);
    std::string s = status == 0 ? name.get() : typeid(*c).name();
    if (s.rfind("sonvela::", 0) == 0) s = s.substr(9);
    names.push_back(s);
  }
  return names;
}

// Actions, undo history and the pending event are shared state, reset so each test starts without
// leftovers.
EditorTest::EditorTest()
{
  ResetActions();
  undoHistory().Clear();
  PendingEvent.reset();
}

EditorTest::~EditorTest()
{
  // Cleared so the global does not point into Sections, which is destroyed after this body.
  CurrentConstruction = nullptr;
  undoHistory().Clear();
  PendingEvent.reset();
}

TConstruction& EditorTest::AddSection(const std::string& Name)
{
  return *Sections.AddSection(Name);
}

void EditorTest::RunEditor()
{
  StartEditor(Sections, [this] {
    auto window = std::make_unique<TFakeShell>(Log, Sections);
    // Runs before the view is built over the surface.
    if (SetUpSurface) SetUpSurface(window->Surface);
    auto view = std::make_unique<TConstView>(window->Surface);
    return TEditorParts{std::move(window), std::move(view)};
  });
  EXPECT_EQ(Pump.Remaining(), 0u) << "the editor ended before the script did";
  EXPECT_EQ(CNTXList.Count(), 0u) << "the editor left contexts on the stack";
}

Bytes sectionRecord(TConstruction& Section)
{
  TBinaryWriter w;
  Section.WriteBody(w);
  return w.Data();
}

ElementModeTest::ElementModeTest()
{
  S = &AddSection("Разрез");
  S->FParametrs.SetRegionSize(50000, 20000);
  // -25000..24999 spans exactly 50000 by 20000, as set above.
  S->FParametrs.FRegion = {-25000, -10000, 24999, 9999};
}

void ElementModeTest::Enter()
{
  Pump.Command([] { AcRezimExecute(TAction::AcEditConst); });
  Check([this] {
    constView().FSnapToGrid = false;
    // Taken inside the script after the mode is entered, so Steps and the final comparison cover
    // only later steps.
    Depth = undoHistory().Count();
    Start = sectionRecord(*S);
  });
}

void ElementModeTest::Tool(TAction A)
{
  Pump.Command([A] { AcEditConstExecute(A); });
}

void ElementModeTest::UndoAllAndQuit()
{
  Pump.Command([] {
    EditConstAction = TAction::AcNone;
    CNTXExceptionHook(ERezim());
  });
  Check([this] {
    while (undoHistory().CanUndo()) UndoStep();
    EXPECT_TRUE(sectionRecord(*S) == Start) << "the steps taken back leave another section";
    if (ExpectNoErrors) {
      // gtest streams the message only on failure, so front() is never read on an empty list.
      EXPECT_TRUE(Log.Errors.empty()) << Log.Errors.front();
    }
  });
  Quit();
  // The queued steps above run only here.
  RunEditor();
}

int ElementModeTest::Steps() const
{
  return undoHistory().Count() - Depth;
}

} // namespace sonvela::testing
