// The reflector tilt finder's tool in the calculation mode.
#include "editor/tools/tilt_tool.h"

#include "editor/tools/actions.h"
#include "editor/tools/edit_step.h"
#include "editor/tools/result_tools.h"
#include "editor/tools/shell.h"
#include "editor/tools/strings.h"
#include "graphic/const_view.h"
#include "graphic/construction.h"
#include "graphic/live_results.h"
#include "graphic/undo.h"

#include <memory>

namespace sonvela {

// Empty until the editor window or a test installs it; Execute checks it before asking.
TTiltDialog TiltDialog;

namespace {

bool isReflector(const TElement* e)
{
  const auto* wall = dynamic_cast<const TWallPolyLine*>(e);
  // Absorbing walls (TPoglotWall) and walls with fewer than two nodes are not reflectors.
  return wall != nullptr && dynamic_cast<const TPoglotWall*>(e) == nullptr && wall->NodeCount() >= 2;
}

// The picked wall stays marked while its pivot is picked.
class TMarkedWallCNTX : public THilightPointCNTX {
public:
  explicit TMarkedWallCNTX(TWallPolyLine* Wall) : FWall(Wall) {}
  void Draw() override
  {
    // The wall is drawn selected only while a view and a section exist.
    if (ConstView != nullptr && CurrentConstruction != nullptr) FWall->DrawSelected(*ConstView);
  }
  // Locate and Update do nothing, so the mark stays on the wall and never follows the pointer.
  void Locate() override {}
  void Update() override {}

private:
  TWallPolyLine* FWall;
};

} // namespace

bool THilightReflectorCNTX::Accept(const TElement* Candidate) const
{
  return isReflector(Candidate);
}

bool THilightWallNodeCNTX::Accept(const TNode* Candidate) const
{
  // Only nodes owned by the picked wall can be chosen as the pivot.
  return Candidate->FOwner == FWall;
}

void ApplyTiltStep(TConstruction& Section, int Element, TTiltPivot Pivot, double Angle)
{
  {
    // The inner block ends the editing step once the tilt is committed, before the section is
    // calculated again.
    TEditStep step(std::make_unique<TUndoAll>());
    applyTilt(Section, Element, Pivot, Angle);
    step.Commit();
  }
  // The reflections are calculated, remembered in the results cache, then the reflector note and
  // the view are refreshed.
  Section.FElements.CalcReflections();
  resultsCache().Remember(Section);
  UpdateReflectorNote();
  if (ConstView != nullptr) ConstView->Invalidate();
}

void TTiltReflectorCNTX::Execute()
{
  shell().ShowHotHelp(strings::HotHelpTiltReflector);
  for (;;) {
    TConstruction* c = CurrentConstruction;
    TWallPolyLine* wall = nullptr;
    {
      SetPrompt(strings::PromptTiltElement);
      THilight<THilightReflectorCNTX> h(this);
      // The right button at the wall prompt ends the tool.
      if (WaitPoint(this) == TCNTXEvent::Finish) break;
      wall = dynamic_cast<TWallPolyLine*>(h->FElement);
    }
    // Nothing usable was picked, so the wall is asked for again.
    if (c == nullptr || wall == nullptr || !isReflector(wall)) continue;
    TTiltPivot pivot;
    {
      THilight<TMarkedWallCNTX> marked(this, wall);
      // The node highlight sits above the wall's mark, so the wall stays drawn selected while its
      // node is picked.
      THilight<THilightWallNodeCNTX> h(marked.get(), wall);
      SetPrompt(strings::PromptTiltPivot);
      if (WaitPoint(this) == TCNTXEvent::Finish || h->FNode == nullptr) {
        pivot.Middle = true;
      } else {
        // The pivot is the picked node's index in the wall's node list.
        for (std::int32_t i = 0; i < wall->NodeCount(); ++i)
          if (wall->FNodes[static_cast<std::size_t>(i)] == h->FNode) pivot.Node = i;
      }
    }
    const int element = c->FElements.IndexOf(wall);
    // The index is -1 if the wall is no longer in the section; without a dialog, the tool only
    // picks.
    if (element < 0 || !TiltDialog) continue;
    TTiltRequest request{c, element, pivot};
    const std::optional<double> angle = TiltDialog(request);
    // request.Pivot is used rather than pivot because the dialog may change it; no answer or a
    // zero angle leaves the drawing as it is.
    if (angle && *angle != 0) ApplyTiltStep(*c, element, request.Pivot, *angle);
  }
  FieldAction = TAction::AcNone;
}

} // namespace sonvela
