// Pointing contexts: observers, section painter, point waiter, highlights, idle modes.
#include "editor/tools/pointing.h"

#include "core/errors.h"
#include "core/numeric.h"
#include "editor/tools/actions.h"
#include "editor/tools/shell.h"
#include "editor/tools/strings.h"
#include "graphic/bounds_view.h"
#include "graphic/const_view.h"
#include "graphic/construction.h"
#include "graphic/element_transform.h"

#include <cmath>

namespace sonvela {

std::optional<TPoint> EventPressPoint;

namespace {

// A highlight paints only while there is a section and a view to paint on.
bool canHighlight()
{
  return ConstView != nullptr && CurrentConstruction != nullptr;
}

// Where the grid projector, the first to see each move, found the pointer; and the prompt a
// refused click replaced, shown again when the pointer comes back.
bool gOffRegion = false;
bool gPromptReplaced = false;
std::string gReplacedPrompt;
// The pointer as the grid projector left it, and Shift then: a typed length goes towards it.
TPoint gPointer;
bool gPointerShift = false;
// A click handed down for a typed point: its place was checked against the region already.
bool gTypedClick = false;
// The pointer as the toolkit gave it, before any snap; and whether a typed point has been
// taken since it last moved. The pointer then lies elsewhere than the point just placed, and
// the next highlight must not wait for a move to reach it.
TPoint gRawPointer;
bool gFollowAfterTyped = false;

bool inRegion(TPoint P, const TRect& R)
{
  return R.Left <= P.X && P.X <= R.Right && R.Top <= P.Y && P.Y <= R.Bottom;
}

// A click beyond the region: the prompt panel says why.
void refuseOffRegion()
{
  if (EditorShell == nullptr) return;
  if (!gPromptReplaced) {
    gReplacedPrompt = EditorShell->PanelText(TPanel::PromptPanel);
    gPromptReplaced = true;
  }
  SetPrompt(strings::PromptOffRegion);
}

// Back in the region: the prompt the refusal replaced, unless a tool has set another since.
void restorePrompt()
{
  if (!gPromptReplaced) return;
  gPromptReplaced = false;
  if (EditorShell != nullptr && EditorShell->PanelText(TPanel::PromptPanel) == strings::PromptOffRegion)
    SetPrompt(gReplacedPrompt);
}

} // namespace

bool PointerOffRegion()
{
  return gOffRegion;
}

namespace {

// Where the snaps take the pointer at P (the pointer itself when there is nothing to snap to).
TSnap FindPointerSnap(TPoint P)
{
  if (ConstView == nullptr || CurrentConstruction == nullptr) return TSnap{TSnapKind::None, P};
  TSnapSettings settings;
  // Objects are snapped to where elements and dimensions are drawn: the modes with a grid.
  settings.Objects = ObjectSnapsOn && ConstView->FGridVisible && ConstView->FPixelWidth > 0;
  if (settings.Objects) settings.Radius = ConstView->PickRadius();
  settings.Grid = ConstView->FSnapToGrid;
  settings.GridStep = ConstView->FGridStep;
  const TRect& region = CurrentConstruction->FParametrs.FRegion;
  settings.GridOrigin = {region.Left, region.Top};
  return FindSnap(*CurrentConstruction, P, settings);
}

// The snap as its mark shows it: none for the grid, which has no mark.
TSnap MarkedSnap(const TSnap& S)
{
  return S.Kind != TSnapKind::None && S.Kind != TSnapKind::Grid ? S : TSnap{};
}

} // namespace

double PickRadius()
{
  return ConstView != nullptr ? ConstView->PickRadius() : 0.0;
}

// ---- observers and the section painter ----

TDrawCoordCNTX::TDrawCoordCNTX()
{
  SetEvent(TCNTXEvent::PointMove, &TDrawCoordCNTX::PointMove);
}

void TDrawCoordCNTX::PointMove()
{
  if (EditorShell != nullptr && ConstView != nullptr && CurrentConstruction != nullptr) {
    EditorShell->SetPanelText(TPanel::XPanel, ConstView->XText(EventPoint.X));
    EditorShell->SetPanelText(TPanel::YPanel, ConstView->YText(EventPoint.Y));
  }
  PassDown();
}

TNetProectorCNTX::TNetProectorCNTX()
{
  // A new run of the editor knows nothing of where an earlier one left the pointer.
  gOffRegion = false;
  gPromptReplaced = false;
  gPointer = EventPoint;
  gRawPointer = EventPoint;
  gPointerShift = false;
  gFollowAfterTyped = false;
  SetEvent(TCNTXEvent::PointMove, &TNetProectorCNTX::PointMove);
  SetEvent(TCNTXEvent::Paint, &TNetProectorCNTX::Paint);
  SetEvent(TCNTXEvent::KeyPress, &TNetProectorCNTX::KeyPress);
}

TNetProectorCNTX::~TNetProectorCNTX()
{
  // The mark leaves the screen with the observer.
  if (FMark.Kind != TSnapKind::None && ConstView != nullptr) {
    try {
      const TSnap mark = FMark;
      ConstView->PaintHighlight([&mark](TViewBase& v) { DrawSnapMark(v, mark); });
    } catch (...) {
    }
  }
}

void TNetProectorCNTX::PointMove()
{
  gRawPointer = EventPoint;
  gFollowAfterTyped = false;
  gOffRegion = CurrentConstruction != nullptr && !inRegion(EventPoint, CurrentConstruction->FParametrs.FRegion);
  if (!gOffRegion) restorePrompt();
  const TSnap snap = FindPointerSnap(EventPoint);
  EventPoint = snap.Point;
  gPointer = EventPoint;
  gPointerShift = (EventShift & ssShift) != 0;
  const bool marked = MarkedSnap(snap).Kind != TSnapKind::None;
  if ((FMark.Kind != TSnapKind::None || marked) && ConstView != nullptr
      && !(FMark.Kind == snap.Kind && FMark.Point == snap.Point)) {
    const TSnap old = FMark;
    FMark = MarkedSnap(snap);
    const TSnap now = FMark;
    ConstView->PaintHighlight([&old, &now](TViewBase& v) {
      DrawSnapMark(v, old);
      DrawSnapMark(v, now);
    });
  }
  if (ConstView != nullptr && ConstView->FGridVisible) {
    const std::string name = SnapName(snap.Kind);
    shell().SetPanelText(TPanel::SnapPanel, (name.empty() ? std::string() : name + "  ") +
                                                (ConstView->FSnapToGrid ? strings::SnapGridOn : strings::SnapGridOff) +
                                                "  " + (ObjectSnapsOn ? strings::SnapObjectsOn : strings::SnapObjectsOff));
  }
  PassDown();
}

void TNetProectorCNTX::Paint()
{
  PassDown();
  if (ConstView != nullptr && CurrentConstruction != nullptr) {
    ConstView->PaintGrid();
    // The drawing may have changed under the mark (Delete, undo, another section): the mark
    // is that of the drawing now. Where it was, outside the part repainted, it goes too.
    const TSnap now = MarkedSnap(FindPointerSnap(gRawPointer));
    if (!(now.Kind == FMark.Kind && now.Point == FMark.Point)) {
      if (FMark.Kind != TSnapKind::None) {
        const TSnap old = FMark;
        ConstView->Surface().InvalidateRect(PaintedRect(*ConstView, [&old](TViewBase& v) { DrawSnapMark(v, old); }));
      }
      FMark = now;
    }
    DrawSnapMark(*ConstView, FMark);
  }
}

void TNetProectorCNTX::KeyPress()
{
  constexpr std::uint16_t F3 = 0x72, F9 = 0x78;
  if (ConstView == nullptr || !ConstView->FGridVisible || (EventKey != F3 && EventKey != F9)) return PassDown();
  if (EventKey == F9)
    ConstView->FSnapToGrid = !ConstView->FSnapToGrid;
  else
    ObjectSnapsOn = !ObjectSnapsOn;
  ShowSnapState();
  EventKeyTaken = true;
}

void TNetProectorCNTX::ShowSnapState()
{
  ShowSnapSwitches();
}

void ShowSnapSwitches()
{
  if (ConstView == nullptr || EditorShell == nullptr) return;
  shell().SetPanelText(TPanel::SnapPanel, std::string(ConstView->FSnapToGrid ? strings::SnapGridOn : strings::SnapGridOff) +
                                              "  " + (ObjectSnapsOn ? strings::SnapObjectsOn : strings::SnapObjectsOff));
}

TDrawConstCNTX::TDrawConstCNTX()
{
  SetEvent(TCNTXEvent::Paint, &TDrawConstCNTX::Paint);
}

void TDrawConstCNTX::Paint()
{
  PassDown();
  // A deleted last section leaves nothing to paint but the white background.
  if (ConstView == nullptr || CurrentConstruction == nullptr) return;
  ConstView->PaintUnderlay();
  TConstruction& c = *CurrentConstruction;
  if (RezimAction == TAction::AcCalc) {
    // A computed seat line shows as its coloured results: its own thin line under the thick
    // one would peek out beside it. The order is DrawAll's: plane elements, then points.
    auto shown = [](const TElement* e) {
      const auto* line = dynamic_cast<const TSpectatorLine*>(e);
      return line == nullptr || !line->FCalculated;
    };
    for (TElement* e : c.FElements.Items())
      if (dynamic_cast<TPlaneElement*>(e) != nullptr && shown(e)) e->Draw(*ConstView);
    for (TElement* e : c.FElements.Items())
      if (dynamic_cast<TPointElement*>(e) != nullptr) e->Draw(*ConstView);
  } else {
    c.FElements.DrawAll(*ConstView);
  }
  c.FSizes.DrawAll(*ConstView);
  if (RezimAction == TAction::AcCalc) {
    // The results over the markers' sound paths, the flags over both.
    PaintResultsAndMarkers(c, *ConstView);
  }
}

// ---- waiting for a point ----

TInputPointCNTX::TInputPointCNTX()
{
  SetEvent(TCNTXEvent::Click, &TInputPointCNTX::Input);
  SetEvent(TCNTXEvent::Finish, &TInputPointCNTX::Input);
  // A double click reaches the view as a click and then a double click at the same place: the
  // click has taken the point, so the double click is no second input and passes on.
}

void TInputPointCNTX::Input()
{
  if (CurrentEvent == TCNTXEvent::Click && !gTypedClick && PointerOffRegion()) {
    refuseOffRegion();
    return;
  }
  FDone = true;
  FEvent = CurrentEvent;
  FPressPoint.reset();
  if (CurrentEvent == TCNTXEvent::Click && !gTypedClick) FPressPoint = EventPressPoint;
}

TCNTXEvent TInputPointCNTX::WaitInput()
{
  FDone = false;
  if (gFollowAfterTyped) {
    // After a typed point the tool's next highlight starts where that point went; it goes to
    // the pointer now, as a move of the pointer would take it there.
    gFollowAfterTyped = false;
    EventShift &= ssShift;
    deliverPointMove(gRawPointer);
    RaisePendingEvent();
  }
  while (!FDone) WaitEvent();
  return FEvent;
}

TCNTXEvent WaitPoint(TCNTX* Context)
{
  TInputPointCNTX waiter;
  waiter.InsertAbove(Context);
  return waiter.WaitInput();  // the waiter leaves the stack with its destructor
}

// ---- highlights ----

THilightPointCNTX::THilightPointCNTX(TPoint Point) : FPoint(Point)
{
  SetEvent(TCNTXEvent::PointMove, &THilightPointCNTX::PointMove);
  SetEvent(TCNTXEvent::Paint, &THilightPointCNTX::Paint);
  SetEvent(TCNTXEvent::KeyPress, &THilightPointCNTX::KeyPress);
}

THilightPointCNTX::~THilightPointCNTX()
{
  try {
    HideTyped();
  } catch (...) {
  }
}

void THilightPointCNTX::KeyPress()
{
  // Ctrl and Alt make commands and menu keys, not text.
  if (!FTakesTypedPoint || (EventShift & (ssCtrl | ssAlt)) != 0) return PassDown();
  switch (FTyped.Key(EventKey, EventText)) {
  case TTypedInput::TKey::Ignored: return PassDown();
  case TTypedInput::TKey::Edited:
    if (FTyped.Empty()) HideTyped();
    else ShowTyped();
    break;
  case TTypedInput::TKey::Cleared: HideTyped(); break;
  case TTypedInput::TKey::Enter:
    if (EnterTyped()) {
      FTyped.Clear();
      HideTyped();
      // The tool takes the point as it takes a click there.
      CurrentEvent = TCNTXEvent::Click;
      EventPoint = FPoint;
      gTypedClick = true;
      struct TReset {
        ~TReset() { gTypedClick = false; }
      } reset;
      PassDown();
      gFollowAfterTyped = true;
    }
    break;
  }
  EventKeyTaken = true;
}

void THilightPointCNTX::ShowTyped(const std::string& Message)
{
  if (EditorShell == nullptr) return;
  const std::string now = EditorShell->PanelText(TPanel::PromptPanel);
  if (FTypedShown.empty() || now != FTypedShown) FPromptBeforeTyping = now;
  FTypedShown = strings::TypedPrefix + FTyped.Text() + (Message.empty() ? std::string() : "  \u2014 " + Message);
  EditorShell->SetPanelText(TPanel::PromptPanel, FTypedShown);
}

void THilightPointCNTX::HideTyped()
{
  if (FTypedShown.empty()) return;
  // The tool's prompt comes back unless something has put another text there since.
  if (EditorShell != nullptr && EditorShell->PanelText(TPanel::PromptPanel) == FTypedShown)
    EditorShell->SetPanelText(TPanel::PromptPanel, FPromptBeforeTyping);
  FTypedShown.clear();
}

bool THilightPointCNTX::EnterTyped()
{
  if (CurrentConstruction == nullptr || ConstView == nullptr) return false;
  // A refused text stays shown with its message; the next character starts a new one.
  const auto refuse = [this](const std::string& Message) {
    FTyped.Refuse();
    ShowTyped(Message);
    return false;
  };
  const std::optional<TPoint> anchor = TypedAnchor();
  // An offset says first that it has nothing to go from, whatever follows the '@'.
  if (!anchor && FTyped.Text().find_first_not_of(" \t") != std::string::npos &&
      FTyped.Text()[FTyped.Text().find_first_not_of(" \t")] == '@')
    return refuse(strings::TypedNoPrevious);
  const std::string separator = ConstView->DecimalSeparator();
  const TTypedRead read = ReadTypedPoint(FTyped.Text(), separator.size() == 1 ? separator.front() : '.');
  if (!read.Point) return refuse(read.Message);
  // Towards the pointer, turned as the band is while Shift is held.
  TPoint toward = gPointer;
  if (anchor && gPointerShift) toward = LockAngle(*anchor, toward);
  TTypedPlace place;
  try {
    place = PlaceTypedPoint(*read.Point, anchor, toward);
  } catch (const ERangeError&) {
    // Beyond 32-bit coordinates is beyond any drawing region.
    return refuse(strings::PromptOffRegion);
  }
  if (!place.Point) return refuse(place.Message);
  if (!inRegion(*place.Point, CurrentConstruction->FParametrs.FRegion)) return refuse(strings::PromptOffRegion);
  // The highlight goes there as it would follow the pointer to it, the angle lock aside: the
  // typed point is exact.
  if (!FHidden) Erase();
  EventPoint = *place.Point;
  const TShiftState shift = EventShift;
  EventShift &= static_cast<TShiftState>(~ssShift);
  try {
    Locate();
  } catch (...) {
    EventShift = shift;
    FPoint = *place.Point;
    if (!FHidden) Draw();
    throw;
  }
  EventShift = shift;
  FPoint = *place.Point;
  if (!FHidden) Draw();
  return true;
}

void THilightPointCNTX::Draw()
{
  if (canHighlight()) ConstView->DrawMark(FPoint);
}

void THilightPointCNTX::Locate()
{
  FPoint = EventPoint;
}

void THilightPointCNTX::Update()
{
  Erase();
  Locate();
  Draw();
}

void THilightPointCNTX::ShowIn()
{
  FHidden = PointerOffRegion();
  if (!FHidden) Draw();
}

void THilightPointCNTX::Remove()
{
  if (!FHidden) Erase();
}

void THilightPointCNTX::Follow()
{
  if (PointerOffRegion()) {
    if (!FHidden) Erase();
    FHidden = true;
    return;
  }
  if (FHidden) {
    // What it held is drawn again first, so that the update erases it in pairs.
    FHidden = false;
    Draw();
  }
  Update();
}

void THilightPointCNTX::PointMove()
{
  Follow();
  PassDown();
}

void THilightPointCNTX::Paint()
{
  PassDown();
  if (!FHidden) Draw();
}

void eraseHighlight(THilightPointCNTX& H) noexcept
{
  try {
    H.Remove();
  } catch (...) {
    // The picture may keep a trace until the next repaint; the stack must not keep the
    // highlight. Ask for that repaint.
    if (ConstView != nullptr) {
      try {
        ConstView->Invalidate();
      } catch (...) {
      }
    }
  }
}

void THilightNearestNodeCNTX::Draw()
{
  if (FNode != nullptr && canHighlight()) ConstView->DrawMark(FNode->FPoint);
}

bool THilightNearestNodeCNTX::Accept(const TNode*) const
{
  return true;
}

void THilightNearestNodeCNTX::Update()
{
  if (CurrentConstruction == nullptr) return;
  TNode* n = CurrentConstruction->FNodes.NodeNearest(
      EventPoint, [this](const TNode* candidate) { return Accept(candidate); });
  if (n != FNode) {
    Erase();
    FNode = n;
    Locate();
    Draw();
  }
  if (FNode != nullptr) EventPoint = FNode->FPoint;
}

void THilightNearestElementCNTX::Draw()
{
  if (FElement != nullptr && canHighlight()) ConstView->PaintHighlight([this](TViewBase& v) { FElement->DrawSelected(v); });
}

bool THilightNearestElementCNTX::Accept(const TElement*) const
{
  return true;
}

TElement* THilightNearestElementCNTX::NearestAccepted() const
{
  return CurrentConstruction->FElements.ElementNearest(
      EventPoint, [this](const TElement* candidate) { return Accept(candidate); }, PickRadius());
}

void THilightNearestElementCNTX::Update()
{
  if (CurrentConstruction == nullptr) return;
  TElement* e = NearestAccepted();
  if (e != FElement) {
    Erase();
    FElement = e;
    Draw();
  }
}

void THilightSourceCNTX::Draw()
{
  if (FElement != nullptr && FEdgeNode != nullptr && canHighlight())
    ConstView->PaintHighlight([this](TViewBase& v) { FElement->DrawSelectedEdge(v, FEdgeNode); });
}

void THilightSourceCNTX::Erase()
{
  Draw();
}

bool THilightSourceCNTX::Accept(const TElement* Candidate) const
{
  return dynamic_cast<const TPlaneElement*>(Candidate) != nullptr;
}

void THilightSourceCNTX::Update()
{
  if (CurrentConstruction == nullptr) return;
  TElement* e = NearestAccepted();
  // A shape taken because the pointer lies inside it offers no edge unless one is in reach.
  if (e != nullptr && e->DistanceTo(EventPoint) > PickRadius()) e = nullptr;
  TNode* n = e != nullptr ? e->NearestEdgeNode(EventPoint) : nullptr;
  if (n == FEdgeNode && e == FElement) return;
  Erase();
  FElement = e;
  FEdgeNode = n;
  Draw();
}

bool THilightRibbonCNTX::Accept(const TElement* Candidate) const
{
  return dynamic_cast<const TPolygon*>(Candidate) != nullptr &&
         dynamic_cast<const TSpectatorLine*>(Candidate) == nullptr;
}

THilightTwoLinesCNTX::THilightTwoLinesCNTX(TPoint Point) : THilightPointCNTX(Point)
{
  FTakesTypedPoint = true;
}

THilightTwoLinesCNTX::THilightTwoLinesCNTX(TPoint Point, TPoint Anchor1)
  : THilightPointCNTX(Point), FAnchor1(Anchor1), FShowFirst(true)
{
  FTakesTypedPoint = true;
}

THilightTwoLinesCNTX::THilightTwoLinesCNTX(TPoint Point, TPoint Anchor2, TPoint Anchor1)
  : THilightPointCNTX(Point), FAnchor1(Anchor1), FAnchor2(Anchor2), FShowFirst(true), FShowSecond(true)
{
  FTakesTypedPoint = true;
}

std::optional<TPoint> THilightTwoLinesCNTX::TypedAnchor() const
{
  if (!FShowFirst) return std::nullopt;
  return FAnchor1;
}

THilightTwoLinesCNTX::~THilightTwoLinesCNTX()
{
  if (EditorShell != nullptr) ClearDelta();
}

void THilightTwoLinesCNTX::Draw()
{
  if (!canHighlight()) return;
  ConstView->DrawMark(FPoint);
  for (TPoint s : FStretch) ConstView->DrawLine(s, FPoint, clRed);
  if (FShowFirst) {
    if (FStretch.empty()) ConstView->DrawLine(FAnchor1, FPoint, clRed);
    if (FShowSecond) ConstView->DrawLine(FPoint, FAnchor2, clRed);
  }
}

// ---- the nodes of the element under the pointer ----

THilightElementNodesCNTX::THilightElementNodesCNTX()
{
  SetEvent(TCNTXEvent::Paint, &THilightElementNodesCNTX::Paint);
}

void THilightElementNodesCNTX::Paint()
{
  PassDown();
  // The picture is new: the marks are those of the drawing now (a tool may have moved or
  // deleted the element since the pointer last moved).
  FMarks = NodesUnderPointer();
  if (!Hidden()) Draw();
}

std::vector<TPoint> THilightElementNodesCNTX::NodesUnderPointer() const
{
  std::vector<TPoint> out;
  if (CurrentConstruction == nullptr || ConstView == nullptr) return out;
  const double radius = PickRadius();
  const TPoint at = gPointer;
  const TElement* e = CurrentConstruction->FElements.ElementNearest(at, [](const TElement*) { return true; }, radius);
  // A shape taken because the pointer lies inside it is not under the pointer.
  if (e == nullptr || e->DistanceTo(at) > radius) return out;
  for (const TNode* n : ElementNodes(*e)) out.push_back(n->FPoint);
  return out;
}

void THilightElementNodesCNTX::Draw()
{
  if (FMarks.empty() || !canHighlight()) return;
  ConstView->PaintHighlight([this](TViewBase& v) {
    TCanvas& c = v.Canvas();
    TPenModeRestorer restore(c);
    c.Pen = {clBlue, TPenStyle::Solid, 1, TPenMode::NotXor};
    c.Brush.Style = TBrushStyle::Clear;
    const int r = v.Detail(3);
    for (TPoint p : FMarks) {
      const TPoint s = v.PointToPixel(p);
      c.Rectangle({s.X - r, s.Y - r, s.X + r + 1, s.Y + r + 1});
    }
  });
}

void THilightElementNodesCNTX::Update()
{
  std::vector<TPoint> now = NodesUnderPointer();
  if (now == FMarks) return;
  Erase();
  FMarks = std::move(now);
  Draw();
}

void THilightTwoLinesCNTX::Locate()
{
  // Shift held: the band from the previous point turns in steps of 15 degrees, the pointer
  // projected onto that direction.
  if (FShowFirst && (EventShift & ssShift) != 0) EventPoint = LockAngle(FAnchor1, EventPoint);
  FPoint = EventPoint;
  if (FShowFirst && EditorShell != nullptr && ConstView != nullptr && CurrentConstruction != nullptr)
    ShowDelta(FPoint, FAnchor1);
}

// ---- idle modes ----

void TEmptyCNTX::Execute()
{
  SetPrompt(strings::PromptChooseRezim);
  for (;;) WaitEvent();
}

void TEditEmptyCNTX::Execute()
{
  if (ConstView != nullptr) ConstView->Invalidate();
  shell().ShowHotHelp("");
  TDrawConstCNTX painter;
  painter.InsertAbove(this);
  SetPrompt(strings::PromptChooseRezim);
  for (;;) WaitEvent();
}

} // namespace sonvela
