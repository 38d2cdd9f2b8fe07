// The calculation mode's tools: marker input and deletion with their highlights.
#include "editor/tools/field_tools.h"

#include "editor/tools/edit_step.h"

#include "editor/tools/actions.h"
#include "editor/tools/shell.h"
#include "editor/tools/strings.h"
#include "graphic/const_view.h"
#include "graphic/construction.h"
#include "graphic/geometry.h"
#include "graphic/markers.h"
#include "graphic/reflections.h"

#include <memory>

namespace sonvela {

namespace {

bool canHighlight()
{
  return ConstView != nullptr && CurrentConstruction != nullptr;
}

// A line whose points were never computed has no positions to jump along.
TSpectatorLine* calculatedLineNearest(TPoint P)
{
  if (CurrentConstruction == nullptr) return nullptr;
  TSpectatorLine* line = CurrentConstruction->FElements.SpectatorLineNearest(P);
  return line != nullptr && line->FCalculated ? line : nullptr;
}

} // namespace

// ---- the marker tool's pointer ----

void THilightNodeOnSpectatorLineCNTX::Locate()
{
  FLine = calculatedLineNearest(EventPoint);
  if (FLine == nullptr) {
    FPoint = EventPoint;
    return;
  }
  FIndex = FLine->NearestPointIndex(EventPoint);
  FPoint = RealToPoint(FLine->FPoints[static_cast<std::size_t>(FIndex)].Pos);
}

void THilightNodeOnSpectatorLineCNTX::Draw()
{
  if (!canHighlight()) return;
  ConstView->DrawMark(FPoint);
  if (FLine == nullptr) return;
  // The paths start at the source; a section whose source went after the calculation shows
  // the point alone.
  const TSound* source = CalculationSource(*CurrentConstruction);
  if (source == nullptr) return;
  const TSpectatorPoint& p = FLine->FPoints[static_cast<std::size_t>(FIndex)];
  const TPoint s = source->FNode->FPoint;
  const TFieldClass row = ClassifyFieldPoint(p);
  switch (row) {
  case TFieldClass::Obstructed:
  case TFieldClass::DirectZone: ConstView->DrawLine(s, FPoint, FieldClassColor(row)); break;
  case TFieldClass::NoReflection: break;
  default: ConstView->DrawTriangle(s, FPoint, p.Reflection, FieldClassColor(row)); break;
  }
}

// ---- the marker deletion's pointer ----

void THilightNearestMarkerCNTX::Locate()
{
  FPoint = EventPoint;
  FMarker = CurrentConstruction != nullptr ? CurrentConstruction->FMarkers.MarkerNearest(FPoint, PickRadius()) : nullptr;
  if (FMarker != nullptr || !canHighlight()) return;
  // A marker is also taken by its flag, which stands above its point; the one drawn last is
  // on top.
  const TPoint at = ConstView->PointToPixel(FPoint);
  for (TMarker* m : CurrentConstruction->FMarkers.Items()) {
    const TRect r = m->FlagRect(*ConstView);
    if (r.Left <= at.X && at.X < r.Right && r.Top <= at.Y && at.Y < r.Bottom) FMarker = m;
  }
}

void THilightNearestMarkerCNTX::Update()
{
  TMarker* const shown = FMarker;
  Locate();
  TMarker* const nearest = FMarker;
  if (nearest == shown) return;
  FMarker = shown;
  Erase();
  FMarker = nearest;
  Draw();
}

void THilightNearestMarkerCNTX::Draw()
{
  if (FMarker == nullptr || !canHighlight()) return;
  FMarker->DrawSelected(*ConstView);
  ConstView->Surface().Flush(FMarker->FlagRect(*ConstView));
}

void THilightNearestMarkerCNTX::Erase()
{
  if (FMarker == nullptr || !canHighlight()) return;
  FMarker->Draw(*ConstView);
  // The red flag may have covered a neighbour's; a repaint of its place brings that back.
  ConstView->Surface().InvalidateRect(FMarker->FlagRect(*ConstView));
}

// ---- the tools ----

void TInputMarkerCNTX::Execute()
{
  // The pointer starts where it was last seen, on the seat point nearest to it.
  THilight<THilightNodeOnSpectatorLineCNTX> h(this, EventPoint);
  h->Follow();
  SetPrompt(strings::PromptInputMarker);
  shell().ShowHotHelp(strings::HotHelpInputMarker);
  while (WaitPoint(this) != TCNTXEvent::Finish) {
    TConstruction* c = CurrentConstruction;
    if (c == nullptr || !c->CanCalculate()) continue;
    auto marker = std::make_unique<TMarker>();
    marker->FPos = h->FPoint;
    marker->FLine = c->FElements.SpectatorLineNearest(marker->FPos);
    // The line exists (CanCalculate); one never computed keeps the marker unlabelled until it is.
    if (marker->FLine == nullptr) continue;
    marker->FIndex = marker->FLine->NearestPointIndex(marker->FPos);
    // A step like a deletion: "Откат" takes back the newest marker and nothing before it.
    TEditStep step(std::make_unique<TUndoMarkers>());
    c->FMarkers.Add(marker.release());
    step.Commit();
  }
  FieldAction = TAction::AcNone;
}

void TDelMarkerCNTX::Execute()
{
  SetPrompt(strings::PromptDelMarker);
  shell().ShowHotHelp(strings::HotHelpDelMarker);
  for (;;) {
    TMarker* m = nullptr;
    TCNTXEvent event;
    {
      // The next marker shows once the pointer moves: a second click without a move (the
      // second half of a double click) deletes nothing more.
      THilight<THilightNearestMarkerCNTX> h(this);
      event = WaitPoint(this);
      m = h->FMarker;
    }
    if (event == TCNTXEvent::Finish || m == nullptr || CurrentConstruction == nullptr) continue;
    // Markers are saved with the section: deleting one is an editing step.
    TEditStep step(std::make_unique<TUndoMarkers>());
    CurrentConstruction->FMarkers.Delete(m);
    step.Commit();
  }
}

} // namespace sonvela
