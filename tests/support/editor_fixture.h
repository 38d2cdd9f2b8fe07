// A window-free editor for the context tests: a recording shell, a surface over the recording
// canvas, and a fixture that runs the editor on a script.
#pragma once
#include "core/binary.h"
#include "editor/tools/actions.h"
#include "editor/tools/main_cntx.h"
#include "editor/tools/shell.h"
#include "graphic/const_view.h"
#include "graphic/construction.h"
#include "support/recording_canvas.h"
#include "support/scripted_pump.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <typeinfo>
#include <vector>

namespace sonvela::testing {

// The drawing area: 96 pixels per inch, a fixed client area, the recording canvas.
class TFakeSurface : public TViewSurface {
public:
  TRecordingCanvas Recorder;
  // Paints go here instead of the recorder when set (a pixel canvas).
  TCanvas* Target = nullptr;
  int Ppi = 96;
  int ClientW = 632;
  int ClientH = 350;
  int BoxW = 0, BoxH = 0;
  int HPos = 0, VPos = 0;
  int Invalidations = 0;
  int ScaleIndex = -1;

  int PixelsPerInch() const override { return Ppi; }
  TCanvas& Canvas() override { return Target != nullptr ? *Target : Recorder; }
  int ClientWidth() const override { return ClientW; }
  int ClientHeight() const override { return ClientH; }
  void SetPaintBoxSize(int Width, int Height) override { BoxW = Width, BoxH = Height; }
  int HorzRange() const override { return BoxW; }
  int VertRange() const override { return BoxH; }
  int HorzPosition() const override { return HPos; }
  int VertPosition() const override { return VPos; }
  void SetHorzPosition(int P) override { HPos = P; }
  void SetVertPosition(int P) override { VPos = P; }
  void Invalidate() override { ++Invalidations; }
  void InvalidateRect(const TRect&) override { ++Invalidations; }
  void ShowScaleIndex(int Index) override { ScaleIndex = Index; }
};

// What the window was told, kept after the window has gone.
struct TShellLog {
  std::map<TPanel, std::string> Panels;
  std::map<TToolBar, bool> BarVisible;
  std::map<TToolBar, bool> BarEnabled;
  std::map<TAction, bool> Checked;
  std::vector<std::string> HotHelp;
  std::vector<std::string> Errors;
  std::vector<std::string> ListItems;
  int Selected = -1;
  bool ListEnabled = true;
  bool SizeMenu = false;
  bool Shown = false;
  bool Destroyed = false;
  int HelpClosed = 0;
  // The region dialog: what it does (the test's script) and what it answers.
  std::function<bool()> RegionDialog;
  int RegionDialogs = 0;
  // The sound dialog likewise: the script sets the source up (nothing: closed at once).
  std::function<void(TSound&)> SoundDialog;
  int SoundDialogs = 0;
  // The dialog on an existing source: changes it and answers whether it was accepted.
  std::function<bool(TSound&)> SoundEdit;
  int SoundEdits = 0;
  // Yes/No questions asked, and the answers given in turn (No when none is left).
  std::vector<std::string> Questions;
  std::vector<bool> Answers;
  // The dimension value dialog: the script's answer (nothing: cancelled).
  std::function<bool(std::int32_t&)> ValueDialog;
  std::vector<std::int32_t> ValuesShown;
};

class TFakeShell : public TEditorShell {
public:
  TFakeShell(TShellLog& Log, TConstructionList& Sections) : FLog(Log), FSections(Sections) {}
  ~TFakeShell() override { FLog.Destroyed = true; }

  TFakeSurface Surface;

  void SetPanelText(TPanel P, const std::string& T) override { FLog.Panels[P] = T; }
  std::string PanelText(TPanel P) const override { return FLog.Panels[P]; }
  void ShowToolBar(TToolBar B, bool V) override { FLog.BarVisible[B] = V; }
  void EnableToolBar(TToolBar B, bool E) override { FLog.BarEnabled[B] = E; }
  void ReleaseButtons(TToolBar) override {}
  void SetActionChecked(TAction A, bool C) override { FLog.Checked[A] = C; }
  void ShowSizeMenu(bool V) override { FLog.SizeMenu = V; }
  void ShowEditor() override { FLog.Shown = true; }
  void LayoutPanels() override {}
  void RefreshSectionList() override
  {
    FLog.ListItems.clear();
    for (int i = 0; i < FSections.Count(); ++i) FLog.ListItems.push_back(FSections[i]->FName);
    FLog.Selected = -1;
    const bool any = FSections.Count() > 0;
    for (TToolBar b : {TToolBar::EditComplexBar, TToolBar::EditConstBar, TToolBar::EditSizeBar})
      FLog.BarEnabled[b] = any;
  }
  void SelectSection(int Index) override { FLog.Selected = Index; }
  void EnableSectionList(bool E) override { FLog.ListEnabled = E; }
  void ShowHotHelp(const std::string& Key) override { FLog.HotHelp.push_back(Key); }
  void CloseHelpWindows() override { ++FLog.HelpClosed; }
  bool ShowRegionSizeDialog() override
  {
    ++FLog.RegionDialogs;
    return FLog.RegionDialog ? FLog.RegionDialog() : false;
  }
  void ShowSoundDialog(TSound& Source) override
  {
    ++FLog.SoundDialogs;
    if (FLog.SoundDialog) FLog.SoundDialog(Source);
  }
  bool EditSoundDialog(TSound& Source) override
  {
    ++FLog.SoundEdits;
    return FLog.SoundEdit ? FLog.SoundEdit(Source) : false;
  }
  void ShowError(const std::string& Text) override { FLog.Errors.push_back(Text); }
  bool InputSizeValue(std::int32_t& Value) override
  {
    FLog.ValuesShown.push_back(Value);
    return FLog.ValueDialog ? FLog.ValueDialog(Value) : false;
  }
  bool AskYesNo(const std::string& Text) override
  {
    const std::size_t n = FLog.Questions.size();
    FLog.Questions.push_back(Text);
    return n < FLog.Answers.size() && FLog.Answers[n];
  }

private:
  TShellLog& FLog;
  TConstructionList& FSections;
};

// The running window and its recording canvas, during a script step.
inline TFakeShell& fakeShell() { return static_cast<TFakeShell&>(shell()); }
inline TRecordingCanvas& recorder() { return fakeShell().Surface.Recorder; }

// The type names of the contexts on the stack, bottom first.
std::vector<std::string> stackTypes();
// True when a context of type T is on the stack.
template <class T>
bool onStack()
{
  for (TCNTX* c : CNTXList.Items())
    if (dynamic_cast<T*>(c) != nullptr) return true;
  return false;
}

// A project of sections and the editor run on a script.
class EditorTest : public ::testing::Test {
protected:
  EditorTest();
  ~EditorTest() override;

  // Runs the editor until the script quits it (the script must end with Quit()).
  void RunEditor();
  TScriptedPump& Quit() { return Pump.Raise<EQuit>(); }
  // A check inside the script, while the editor runs.
  TScriptedPump& Check(std::function<void()> F) { return Pump.Command(std::move(F)); }

  TConstruction& AddSection(const std::string& Name);
  // Called on the surface of each window the editor makes, before its view exists.
  std::function<void(TFakeSurface&)> SetUpSurface;

  TConstructionList Sections;
  TShellLog Log;
  TScriptedPump Pump;
  TMessagePumpScope PumpScope{Pump};
};

// The section's record as the project file holds it.
Bytes sectionRecord(TConstruction& Section);

// The element mode on one section of 50 × 20 m centred on the origin, where the scripts draw
// (points are taken only within the region).
class ElementModeTest : public EditorTest {
protected:
  ElementModeTest();

  // The element mode, with points taken exactly where the script puts them; the section's
  // record and the history depth as the script starts.
  void Enter();
  void Tool(TAction A);
  // No tool (the mode starts again without one), every step taken back, the record
  // compared, no error shown; then the editor is left.
  void UndoAllAndQuit();
  // Steps recorded since Enter.
  int Steps() const;
  std::string Prompt() { return Log.Panels[TPanel::PromptPanel]; }

  TConstruction* S;
  Bytes Start;
  int Depth = 0;
  // UndoAllAndQuit checks that the script showed no error.
  bool ExpectNoErrors = true;
};

} // namespace sonvela::testing
