// The element mode's tools.
#include "editor/tools/const_tools.h"

#include "core/errors.h"
#include "editor/tools/actions.h"
#include "editor/tools/edit_step.h"
#include "editor/tools/live_tools.h"
#include "editor/tools/pointing.h"
#include "editor/tools/shell.h"
#include "editor/tools/strings.h"
#include "graphic/const_view.h"
#include "graphic/construction.h"
#include "graphic/geometry.h"
#include "graphic/undo.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace sonvela {

namespace {

// Closer clicks than this (Manhattan distance, model units) to the previous point of a line
// are taken for a shaky hand and ignored.
constexpr std::int32_t MinPointDistance = 25;
// A double click this close to the source (screen pixels) opens its dialog.
constexpr int SourcePickRadius = 8;

void invalidateView()
{
  if (ConstView != nullptr) ConstView->Invalidate();
}

TConstruction& section()
{
  // The element mode runs only while a section is current.
  SONVELA_ASSERT(CurrentConstruction != nullptr);
  return *CurrentConstruction;
}

// Half of a + b, rounded down also for negative sums.
std::int32_t midCoordinate(std::int32_t a, std::int32_t b)
{
  const std::int64_t s = std::int64_t(a) + std::int64_t(b);
  return static_cast<std::int32_t>(s >= 0 ? s / 2 : -((-s + 1) / 2));
}

// The vertices an edge of its outline joins to the node: the lines the node drags along.
std::vector<TPoint> neighbours(const TNode* Node)
{
  std::vector<TPoint> out;
  const auto* owner = dynamic_cast<const TPolygon*>(Node->FOwner);
  if (owner == nullptr) return out;
  const auto& nodes = owner->FNodes;
  const auto at = std::find(nodes.begin(), nodes.end(), Node);
  if (at == nodes.end()) return out;
  const std::size_t i = static_cast<std::size_t>(at - nodes.begin()), n = nodes.size();
  // A closed outline joins its last vertex to its first; an open line does not.
  const bool closed = dynamic_cast<const TPolyLine*>(owner) == nullptr && n > 2;
  if (i > 0) out.push_back(nodes[i - 1]->FPoint);
  else if (closed) out.push_back(nodes[n - 1]->FPoint);
  if (i + 1 < n) out.push_back(nodes[i + 1]->FPoint);
  else if (closed) out.push_back(nodes[0]->FPoint);
  return out;
}

template <class T>
std::unique_ptr<TPolyLine> makeLine()
{
  return std::make_unique<T>();
}

} // namespace

TElement* PickElement(TCNTX* Context)
{
  THilight<THilightNearestElementCNTX> h(Context);
  if (WaitPoint(Context) == TCNTXEvent::Finish) return nullptr;
  return h->FElement;
}

// The node nearest to the pointer, picked with a click: none after the right button or when
// the section has no node.
TNode* PickNode(TCNTX* Context, const char* Prompt)
{
  THilight<THilightNearestNodeCNTX> h(Context);
  SetPrompt(Prompt);
  if (WaitPoint(Context) == TCNTXEvent::Finish) return nullptr;
  return h->FNode;
}

// ---- line input ----

TInputPolylineCNTX::TInputPolylineCNTX() : TLineInputCNTX(&makeLine<TWallPolyLine>, false) {}
TInputPoglotWallCNTX::TInputPoglotWallCNTX() : TLineInputCNTX(&makeLine<TPoglotWall>, false) {}
TInputSpectatorLine::TInputSpectatorLine() : TLineInputCNTX(&makeLine<TSpectatorLine>, true) {}

void TLineInputCNTX::Paint()
{
  PassDown();
  if (FLine != nullptr && ConstView != nullptr) FLine->Draw(*ConstView);
}

void TLineInputCNTX::Execute()
{
  // The unfinished line goes with its nodes however the input ends, and its picture with it.
  struct TDiscard {
    TLineInputCNTX& Tool;
    ~TDiscard()
    {
      PendingInputPoints = 0;
      if (Tool.FLine == nullptr) return;
      Tool.FLine.reset();
      try {
        invalidateView();
      } catch (...) {
      }
    }
  } discard{*this};

  SetEvent(TCNTXEvent::Paint, &TLineInputCNTX::Paint);
  invalidateView();
  FLine = FMake();
  bool done = false;
  while (!done) {
    const std::int32_t n = FLine->NodeCount();
    PendingInputPoints = n;
    std::optional<THilight<THilightTwoLinesCNTX>> band;
    TPoint last;
    if (n == 0) {
      SetPrompt(strings::PromptFirstPoint);
      // The mark starts where the pointer was last seen, not at the model's origin.
      band.emplace(this, EventPoint);
    } else {
      last = FLine->NodePoint(n - 1);
      SetPrompt(strings::PromptSecondPoint);
      band.emplace(this, last, last);
    }
    TCNTXEvent event;
    try {
      event = WaitPoint(this);
    } catch (const EUndo&) {
      // Undo takes back the last point; before the first point it is the previous step's.
      if (n == 0) throw;
      FLine->DeleteLastNode();
      invalidateView();
      continue;
    }
    if (event == TCNTXEvent::Finish) {
      done = true;
    } else {
      const TPoint q = (*band)->FPoint;
      if (n > 0 && ManhattanDistance(q, last) < MinPointDistance) continue;
      section().FParametrs.SetModified(true);
      FLine->AddNode(q);
    }
    invalidateView();
    band.reset();
    if (FTwoPoints && FLine->NodeCount() >= 2) done = true;
  }
  if (!FLine->IsCorrect()) return;  // fewer than two points: discarded silently
  TConstruction& c = section();
  c.FElements.Add(FLine.get());
  FLine.release();
  RecordStep(std::make_unique<TUndoInputElem>(c.FElements.Count() - 1));
}

// ---- the sound source ----

void EditSoundSettings(TSound& Source)
{
  // Taken back unless the dialog was accepted with a change (a refused radius may have set
  // the type already).
  TEditStep step(std::make_unique<TUndoSoundSettings>());
  const bool music = Source.FMusic;
  const double range = Source.FRange;
  if (shell().EditSoundDialog(Source) && (Source.FMusic != music || Source.FRange != range)) step.Commit();
}

bool PointerOnSource(TPoint Point)
{
  const TSound* source = CurrentConstruction != nullptr ? CurrentConstruction->FElements.FSound : nullptr;
  if (source == nullptr || source->FNode == nullptr || ConstView == nullptr) return false;
  const TPoint a = ConstView->PointToPixel(source->FNode->FPoint);
  const TPoint b = ConstView->PointToPixel(Point);
  const double dx = double(a.X) - b.X, dy = double(a.Y) - b.Y;
  return dx * dx + dy * dy <= double(SourcePickRadius) * SourcePickRadius;
}

void TInputSoundCNTX::Execute()
{
  if (TSound* existing = section().FElements.FSound) {
    // One source per section: the tool on a section that has one edits it.
    EditConstAction = TAction::AcNone;
    EditSoundSettings(*existing);
    return;
  }
  THilight<THilightPointCNTX> h(this, EventPoint);
  h->FTakesTypedPoint = true;  // "X;Y" places the source there
  SetPrompt(strings::PromptSoundPosition);
  TConstruction& c = section();
  while (c.FElements.FSound == nullptr) {
    // The right button or Esc ends the tool without a source, as it ends every pick.
    if (WaitPoint(this) == TCNTXEvent::Finish) break;
    auto owned = std::make_unique<TSound>();
    TSound* source = owned.get();
    source->CreateNode(h->FPoint);
    c.FElements.Add(owned.release());
    c.FElements.FSound = source;
    try {
      shell().ShowSoundDialog(*source);
    } catch (...) {
      // No source stays behind without its undo entry.
      c.FElements.Delete(c.FElements.IndexOf(source));
      invalidateView();
      throw;
    }
    RecordStep(std::make_unique<TUndoInputElem>(c.FElements.IndexOf(source)));
  }
  EditConstAction = TAction::AcNone;
}

// ---- deleting elements ----

void TDelElementCNTX::Execute()
{
  invalidateView();
  TConstruction& c = section();
  for (;;) {
    SetPrompt(strings::PromptDelElement);
    TElement* e = PickElement(this);
    if (e == nullptr) continue;
    const int index = c.FElements.IndexOf(e);
    if (index < 0) continue;
    {
      TEditStep step(std::make_unique<TUndoAll>());
      c.FElements.Delete(index);
      step.Commit();
    }
    if (c.FElements.Count() == 0) {
      EditConstAction = TAction::AcNone;
      return;
    }
  }
}

// ---- moving a vertex ----

void TMoveNodeCNTX::Execute()
{
  TConstruction& c = section();
  for (;;) {
    TNode* node = PickNode(this, strings::PromptMovePoint);
    if (node == nullptr) continue;
    TPoint target;
    {
      const TPoint p = node->FPoint;
      // The edges at the node follow the pointer; distances, a typed length or offset go from
      // where the node was.
      THilight<THilightTwoLinesCNTX> band(this, p, p);
      band->Remove();
      band->FStretch = neighbours(node);
      band->ShowIn();
      // With live reflections the node follows the pointer until the click.
      TLiveDragCNTX live(this, node);
      SetPrompt(strings::PromptNewPosition);
      if (WaitPoint(this) == TCNTXEvent::Finish) continue;
      target = band->FPoint;
    }
    const int index = c.FNodes.IndexOf(node);
    if (index < 0) continue;
    // The move and its check are one step: an element it leaves incorrect gets the node back.
    TEditStep step(std::make_unique<TUndoNodePosition>(index));
    node->FPoint = target;
    if (node->FOwner == nullptr || node->FOwner->IsCorrect()) step.Commit();
  }
}

// ---- inserting a vertex ----

void TNewNodeCNTX::Execute()
{
  TConstruction& c = section();
  for (;;) {
    TNode* e0 = nullptr;
    {
      THilight<THilightRibbonCNTX> h(this);
      SetPrompt(strings::PromptChooseEdge);
      const TCNTXEvent event = WaitPoint(this);
      e0 = event == TCNTXEvent::Finish ? nullptr : h->FEdgeNode;
    }
    SetPrompt("");
    if (e0 == nullptr) continue;
    auto* owner = dynamic_cast<TPolygon*>(e0->FOwner);
    if (owner == nullptr) continue;
    const auto at = std::find(owner->FNodes.begin(), owner->FNodes.end(), e0);
    if (at == owner->FNodes.end()) continue;
    const std::size_t i = static_cast<std::size_t>(at - owner->FNodes.begin());

    // The snapshot is taken back unless the new vertex ends up where its outline stays
    // correct; an interrupted placement keeps the vertex at the middle of its edge if the
    // outline is correct with it there. Only the final place is checked: the middle of a short
    // edge may lie too near its ends while a place off the edge does not.
    TEditStep step(std::make_unique<TUndoAll>());
    auto* node = new TNode(owner);
    c.FNodes.Add(node);
    TNode* e1 = nullptr;
    if (i + 1 == owner->FNodes.size()) {
      e1 = owner->FNodes.front();
      owner->FNodes.push_back(node);
    } else {
      e1 = owner->FNodes[i + 1];
      owner->FNodes.insert(owner->FNodes.begin() + static_cast<std::ptrdiff_t>(i + 1), node);
    }
    node->FPoint = {midCoordinate(e0->FPoint.X, e1->FPoint.X), midCoordinate(e0->FPoint.Y, e1->FPoint.Y)};
    invalidateView();
    TCNTXEvent event;
    TPoint target;
    {
      THilight<THilightTwoLinesCNTX> band(this, node->FPoint, e1->FPoint, e0->FPoint);
      SetPrompt(strings::PromptNewPosition);
      try {
        event = WaitPoint(this);
      } catch (...) {
        if (owner->IsCorrect()) step.Commit();
        throw;
      }
      target = band->FPoint;
    }
    if (event != TCNTXEvent::Finish) node->FPoint = target;
    if (owner->IsCorrect()) step.Commit();
    SetPrompt("");
  }
}

// ---- removing a vertex ----

void TRemoveNodeCNTX::Execute()
{
  TConstruction& c = section();
  for (;;) {
    TNode* node = PickNode(this, strings::PromptRemovePoint);
    if (node == nullptr) continue;
    {
      TEditStep step(std::make_unique<TUndoAll>());
      // The node of a point element (or a circle's centre) stays: the element needs it.
      if (auto* owner = dynamic_cast<TPolygon*>(node->FOwner)) {
        owner->DeleteNode(node);
        const int index = c.FElements.IndexOf(owner);
        if (!owner->IsCorrect() && index >= 0) c.FElements.Delete(index);
      }
      // The snapshot cleared the section's mark although the drawing now differs from it.
      step.Commit();
    }
    if (c.FElements.Count() == 0) {
      EditConstAction = TAction::AcNone;
      return;
    }
  }
}

} // namespace sonvela
