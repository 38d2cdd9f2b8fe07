// Live reflections in the element and dimension modes.
#include "editor/tools/live_tools.h"

#include "core/errors.h"
#include "editor/tools/shell.h"
#include "editor/tools/strings.h"
#include "graphic/const_view.h"
#include "graphic/construction.h"
#include "graphic/live_results.h"
#include "graphic/reflections.h"
#include "graphic/seat_layer.h"

#include <string>

namespace sonvela {

bool LiveReflections = false;

namespace {

// The reason last told, so that a section that cannot be computed says so once, not at
// every paint.
std::string gToldReason;

void invalidateView()
{
  if (ConstView != nullptr) ConstView->Invalidate();
}

bool hasSpectatorLine(const TConstruction& c)
{
  for (const TElement* e : c.FElements.Items())
    if (dynamic_cast<const TSpectatorLine*>(e)) return true;
  return false;
}

void tell(const std::string& reason)
{
  // An empty reason is stored too, so after a paint that succeeds, the next failure is told again,
  // even if it is the same one.
  if (reason == gToldReason) return;
  gToldReason = reason;
  if (!reason.empty()) SetPrompt(reason);
}

} // namespace

void SetLiveReflections(bool On)
{
  LiveReflections = On;
  // Forgetting the last reason makes the prompt repeat it after the option is switched back on.
  gToldReason.clear();
  invalidateView();
}

TLiveFieldsCNTX::TLiveFieldsCNTX()
{
  SetEvent(TCNTXEvent::Paint, &TLiveFieldsCNTX::Paint);
}

void TLiveFieldsCNTX::Paint()
{
  PassDown();
  TConstruction* c = CurrentConstruction;
  if (!LiveReflections || c == nullptr || ConstView == nullptr) return;
  if (CalculationSource(*c) == nullptr) return tell(strings::LiveNoSource);
  if (!hasSpectatorLine(*c)) return tell(strings::LiveNoSeats);
  try {
    // A failed calculation marks the cache stale, so the next paint tries again; its message is
    // shown only once while it stays the same.
    resultsCache().Ensure(*c);
  } catch (const EError& e) {
    resultsCache().MarkStale();
    return tell(std::string(strings::LiveFailed) + e.what());
  }
  tell("");
  PaintSeatFields(*c, *ConstView, seatLayer());
}

TLiveDragCNTX::TLiveDragCNTX(TCNTX* Above, TNode* Node) : FNode(Node), FStart(Node->FPoint)
{
  SetEvent(TCNTXEvent::PointMove, &TLiveDragCNTX::PointMove);
  InsertAbove(Above);
}

TLiveDragCNTX::~TLiveDragCNTX()
{
  // The results were computed for the dragged position, so they are marked stale once the node is
  // back at its start.
  if (FNode->FPoint != FStart) {
    FNode->FPoint = FStart;
    resultsCache().MarkStale();
    invalidateView();
  }
}

void TLiveDragCNTX::PointMove()
{
  if (LiveReflections && FNode->FPoint != EventPoint) {
    FNode->FPoint = EventPoint;
    invalidateView();
  }
  // The contexts below still get the move, so the rubber band follows the pointer whether or not
  // the option is on.
  PassDown();
}

void CalculateForCalcMode()
{
  TConstruction* c = CurrentConstruction;
  if (c == nullptr) return;
  // With fresh live results the mode's own calculation is skipped; otherwise they are computed and
  // remembered for later reuse.
  if (LiveReflections && c->CanCalculate() && resultsCache().Fresh(*c)) return;
  c->FElements.CalcReflections(ConstView);
  resultsCache().Remember(*c);
}

} // namespace sonvela
