// The element mode's selection and the select, move, copy and mirror tools.
#include "editor/tools/selection.h"

#include "core/errors.h"
#include "editor/tools/edit_step.h"
#include "editor/tools/shell.h"
#include "editor/tools/strings.h"
#include "graphic/const_view.h"
#include "graphic/construction.h"
#include "graphic/undo.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

namespace sonvela {

namespace {

// The one running selection. The constructor sets it, the destructor clears it, and selection()
// and RunningSelection() read it.
TSelection* gSelection = nullptr;

// Compared with EventKey in KeyPress; while a wait is open, this key ends it as a Delete input.
constexpr std::uint16_t KeyDelete = 0x2E;

// The tools read and edit whichever section is current at the moment of each call, so a call here
// never returns a section remembered from earlier.
TConstruction& section()
{
  SONVELA_ASSERT(CurrentConstruction != nullptr);
  return *CurrentConstruction;
}

TSelection& selection()
{
  // The selection tools run only inside the element mode, which owns the selection.
  SONVELA_ASSERT(gSelection != nullptr);
  return *gSelection;
}

void invalidateView()
{
  if (ConstView != nullptr) ConstView->Invalidate();
}

// True only when the current section has a source and that same address is among Elements. With no
// section or no source it is false, so copying and mirroring go ahead.
bool holdsSource(const std::vector<TElement*>& Elements)
{
  const TSound* source = CurrentConstruction != nullptr ? CurrentConstruction->FElements.FSound : nullptr;
  return source != nullptr && std::find(Elements.begin(), Elements.end(), source) != Elements.end();
}

// Corners (10,5) and (2,8) give {2,5,10,8}, so a window drawn in either direction is tested
// against the same rectangle.
TRect normalized(TPoint a, TPoint b)
{
  return {std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
}

} // namespace

// ---- the selection ----

TSelection::TSelection() : FSection(CurrentConstruction)
{
  // The selection paints itself when the paint event reaches it on the context stack, so its
  // outlines come back after every repaint.
  SetEvent(TCNTXEvent::Paint, &TSelection::Paint);
  // The newest selection becomes the running one.
  gSelection = this;
}

TSelection::~TSelection()
{
  // Clears only if it is still registered, so destroying an older selection after a newer one
  // exists leaves the newer one in place.
  if (gSelection == this) gSelection = nullptr;
}

TSelection* RunningSelection()
{
  return gSelection;
}

bool KeepsSelection(TAction Tool)
{
  return Tool == TAction::AcSelect || Tool == TAction::AcMoveSelection || Tool == TAction::AcCopySelection ||
         Tool == TAction::AcMirrorSelection;
}

// Walks the section's list and keeps entries found in FItems, so the order is list order, not
// selection order, and repeated entries in FItems collapse. For example, FItems {B, A, B} with
// list {A, X, B} gives {A, B}.
std::vector<TElement*> TSelection::Elements() const
{
  std::vector<TElement*> out;
  // A different current section, or none, means the stored addresses belong elsewhere, so nothing
  // is returned.
  if (FItems.empty() || CurrentConstruction == nullptr || CurrentConstruction != FSection) return out;
  const std::unordered_set<const TElement*> chosen(FItems.begin(), FItems.end());
  for (TElement* e : CurrentConstruction->FElements.Items())
    if (chosen.count(e) != 0) out.push_back(e);
  return out;
}

bool TSelection::Contains(const TElement* E) const
{
  const std::vector<TElement*> items = Elements();
  return std::find(items.begin(), items.end(), E) != items.end();
}

// Pruning uses the old FSection before rebinding. If the section has changed since, FItems empties
// instead of carrying foreign addresses over.
void TSelection::Changed()
{
  // What is no longer in the section goes for good.
  FItems = Elements();
  FSection = CurrentConstruction;
  invalidateView();
}

// Returns early so a selection with nothing stored causes no repaint.
void TSelection::Clear()
{
  if (FItems.empty()) return;
  FItems.clear();
  invalidateView();
}

// FSection is bound first, so Changed filters Items against the current section instead of
// discarding them as belonging to another.
void TSelection::Set(const std::vector<TElement*>& Items)
{
  FSection = CurrentConstruction;
  FItems = Items;
  Changed();
}

// Existing items are pruned against the section they were chosen in before rebinding. Entries
// already selected and added again collapse in Changed.
void TSelection::Add(const std::vector<TElement*>& Items)
{
  FItems = Elements();
  FSection = CurrentConstruction;
  FItems.insert(FItems.end(), Items.begin(), Items.end());
  Changed();
}

// Pruning first means the search sees only live entries, so a stale copy of E cannot be taken out
// in place of a live one.
void TSelection::Toggle(TElement* E)
{
  FItems = Elements();
  FSection = CurrentConstruction;
  const auto at = std::find(FItems.begin(), FItems.end(), E);
  if (at != FItems.end())
    FItems.erase(at);
  else
    FItems.push_back(E);
  Changed();
}

void TSelection::Paint()
{
  // The layers below paint first, so the dashed outlines lie on top of the section.
  PassDown();
  if (ConstView == nullptr) return;
  const std::vector<TElement*> items = Elements();
  if (items.empty()) return;
  TCanvas& c = ConstView->Canvas();
  const TPen pen = c.Pen;
  c.Pen = TPen{clBlue, TPenStyle::Dash, 2, TPenMode::Copy};
  // An empty shift leaves each element in place, so the outline is drawn where the element already
  // is.
  const TElementTransform same = TElementTransform::Shift({}, {});
  for (const TElement* e : items) DrawTransformedOutline(*ConstView, *e, same);
  // The saved pen is restored so whatever paints after this gets the canvas as it was.
  c.Pen = pen;
}

// ---- highlights ----

void PaintTransformPreview(TConstView& View, const std::vector<TElement*>& Elements, const TElementTransform& T)
{
  // With nothing to show, or a transform that cannot be built, no highlight is painted at all.
  if (Elements.empty() || !T.Valid()) return;
  View.PaintHighlight([&Elements, &T](TViewBase& v) {
    TCanvas& c = v.Canvas();
    TPenModeRestorer restore(c);
    c.Pen = TPen{clBlue, TPenStyle::Solid, 1, TPenMode::NotXor};
    for (const TElement* e : Elements) DrawTransformedOutline(v, *e, T);
  });
}

THilightTransformCNTX::THilightTransformCNTX(TPoint Anchor, std::vector<TElement*> Elements,
                                             TElementTransform::TKind Kind)
  : THilightTwoLinesCNTX(Anchor, Anchor), FElements(std::move(Elements)), FKind(Kind)
{
}

void THilightTransformCNTX::Draw()
{
  THilightTwoLinesCNTX::Draw();
  if (ConstView == nullptr || CurrentConstruction == nullptr) return;
  // The preview runs from the band's anchor to the pointer, so shift and mirror use the same two
  // points the tool later passes to its transform.
  PaintTransformPreview(*ConstView, FElements, TElementTransform{FKind, FAnchor1, FPoint});
}

THilightWindowCNTX::THilightWindowCNTX(TPoint Corner) : THilightPointCNTX(Corner), FCorner(Corner) {}

void THilightWindowCNTX::Draw()
{
  if (ConstView == nullptr || CurrentConstruction == nullptr) return;
  ConstView->DrawMark(FPoint);
  // With the pointer on the corner only the mark is drawn; there is no empty rectangle.
  if (FPoint == FCorner) return;
  const TPoint a = FCorner, b = FPoint;
  ConstView->PaintHighlight([a, b](TViewBase& v) {
    TCanvas& c = v.Canvas();
    TPenModeRestorer restore(c);
    // The same leftward test as SelectWindow, so the look (green dashed or blue solid) matches
    // which elements the window will take.
    const bool crossing = b.X < a.X;
    c.Pen = TPen{crossing ? clGreen : clBlue, crossing ? TPenStyle::Dash : TPenStyle::Solid, 1, TPenMode::NotXor};
    const TPoint p = v.PointToPixel(a), q = v.PointToPixel(b);
    // Four corners and back to the first close the rectangle in pixel space.
    c.Polyline({p, {q.X, p.Y}, q, {p.X, q.Y}, p});
  });
}

// ---- common steps ----

void TSelectionToolCNTX::Begin()
{
  SetEvent(TCNTXEvent::KeyPress, &TSelectionToolCNTX::KeyPress);
}

void TSelectionToolCNTX::KeyPress()
{
  // Delete counts only while Wait has a waiter open. Setting FDone ends that wait, and Wait then
  // reports Delete. Other keys go down the stack.
  if (EventKey == KeyDelete && FWaiter != nullptr) {
    FDeleteKey = true;
    FWaiter->FDone = true;
    EventKeyTaken = true;
    return;
  }
  PassDown();
}

// Pushes a point input above the tool and waits for it. TForget clears FWaiter on every exit,
// exceptions included, so KeyPress never reaches a destroyed waiter.
TSelectionToolCNTX::TInput TSelectionToolCNTX::Wait()
{
  TInputPointCNTX waiter;
  waiter.InsertAbove(this);
  struct TForget {
    TSelectionToolCNTX& Tool;
    ~TForget() { Tool.FWaiter = nullptr; }
  } forget{*this};
  FWaiter = &waiter;
  // Both are reset before waiting so a Delete or press point from an earlier wait cannot leak into
  // this one.
  FDeleteKey = false;
  FPressPoint.reset();
  const TCNTXEvent event = waiter.WaitInput();
  FPressPoint = waiter.FPressPoint;
  // Delete wins over the event kind that ended the wait.
  if (FDeleteKey) return TInput::Delete;
  return event == TCNTXEvent::Finish ? TInput::Finish : TInput::Point;
}

TSelectionToolCNTX::TInput TSelectionToolCNTX::SelectOnce(TSelection& S)
{
  TInput input;
  {
    // The element under the pointer is marked as a pick would take it.
    THilight<THilightNearestElementCNTX> hover(this);
    hover->Follow();
    // The hover highlight is scoped so it is gone before any selection change repaints.
    input = Wait();
  }
  if (input != TInput::Point) return input;
  const bool shift = (EventShift & ssShift) != 0;
  // This is a drag from empty space: a press point was recorded, it differs from the release
  // point, and nothing lies near it. For example, a press at (0,0) in empty space with release at
  // (50,40) selects that window at once.
  if (FPressPoint && *FPressPoint != EventPoint &&
      section().FElements.ElementNearest(*FPressPoint, {}, PickRadius()) == nullptr) {
    // A drag from empty space: the window is done when the button comes up.
    SelectWindow(S, *FPressPoint, EventPoint);
    return input;
  }
  // A drag from an element takes the element, as a click there would.
  const TPoint at = FPressPoint ? *FPressPoint : EventPoint;
  if (TElement* e = section().FElements.ElementNearest(at, {}, PickRadius())) {
    if (shift)
      S.Toggle(e);
    else
      S.Set({e});
    return input;
  }
  // Empty space: the corner of a window.
  const TPoint corner = at;
  TPoint other;
  {
    THilight<THilightWindowCNTX> window(this, corner);
    // The tool's own prompt is saved and put back once the corner is chosen.
    const std::string prompt = shell().PanelText(TPanel::PromptPanel);
    SetPrompt(strings::PromptWindowCorner);
    input = Wait();
    // Read while the highlight still exists, since it is destroyed at the end of the block.
    other = window->FPoint;
    SetPrompt(prompt);
  }
  // The right button drops the window, the selection stays.
  if (input == TInput::Finish) return TInput::Point;
  if (input == TInput::Delete) return input;
  SelectWindow(S, corner, other);
  return TInput::Point;
}

void TSelectionToolCNTX::SelectWindow(TSelection& S, TPoint Corner, TPoint Other)
{
  const TRect r = normalized(Corner, Other);
  // Corner (10,0) with Other (2,8) is leftwards, so elements touching {2,0,10,8} are taken.
  // Rightwards, only elements wholly inside are taken.
  const bool crossing = Other.X < Corner.X;
  std::vector<TElement*> taken;
  for (TElement* e : section().FElements.Items())
    if (crossing ? TouchesWindow(*e, r) : InsideWindow(*e, r)) taken.push_back(e);
  if ((EventShift & ssShift) != 0)
    S.Add(taken);
  else
    S.Set(taken);
}

bool TSelectionToolCNTX::EnsureSelection(TSelection& S)
{
  if (!S.Empty()) return true;
  // Selected as in the selecting tool, confirmed with the right button.
  for (;;) {
    SetPrompt(strings::PromptSelectFirst);
    const TInput input = SelectOnce(S);
    if (input == TInput::Delete) DeleteSelection(S);
    if (input != TInput::Finish) continue;
    if (!S.Empty()) return true;
    // No tool stays chosen when the user confirms with nothing selected.
    EditConstAction = TAction::AcNone;
    return false;
  }
}

void TSelectionToolCNTX::DeleteSelection(TSelection& S)
{
  const std::vector<TElement*> items = S.Elements();
  if (items.empty()) return;
  TConstruction& c = section();
  std::vector<int> indices;
  for (const TElement* e : items) indices.push_back(c.FElements.IndexOf(e));
  // Descending order keeps the indices still to delete valid. For indices {2,5}, 5 goes first,
  // then 2.
  std::sort(indices.rbegin(), indices.rend());
  // No name of a deleted element stays behind.
  S.Clear();
  // The undo snapshot is taken before the deletions and committed after them, so one undo brings
  // all of them back.
  TEditStep step(std::make_unique<TUndoAll>());
  for (int i : indices) c.FElements.Delete(i);
  step.Commit();
}

std::optional<TPoint> TSelectionToolCNTX::PickPoint(const char* Prompt)
{
  THilight<THilightPointCNTX> h(this, EventPoint);
  // "X;Y" puts the base point or the axis's first point there; a length or an offset has
  // nothing to go from yet and says so.
  h->FTakesTypedPoint = true;
  SetPrompt(Prompt);
  // The right button gives no point, which callers read as leaving the step.
  if (WaitPoint(this) == TCNTXEvent::Finish) return std::nullopt;
  return h->FPoint;
}

std::optional<TPoint> TSelectionToolCNTX::PickImage(TPoint Anchor, const std::vector<TElement*>& Elements,
                                                    TElementTransform::TKind Kind, const char* Prompt)
{
  THilight<THilightTransformCNTX> h(this, Anchor, Elements, Kind);
  SetPrompt(Prompt);
  if (WaitPoint(this) == TCNTXEvent::Finish) return std::nullopt;
  return h->FPoint;
}

bool TSelectionToolCNTX::TransformFits(const std::vector<TElement*>& Elements, const TElementTransform& T)
{
  switch (CheckTransform(Elements, T, section().FParametrs.FRegion)) {
  case TTransformCheck::Ok: return true;
  case TTransformCheck::OutOf32Bits: shell().ShowError(strings::ErrTransformRange); return false;
  case TTransformCheck::OutOfRegion: shell().ShowError(strings::ErrTransformRegion); return false;
  }
  // Reached only for a check result the switch does not list.
  return false;
}

void TSelectionToolCNTX::BackToSelecting()
{
  // Only the chosen action changes; the selection stays as it is.
  EditConstAction = TAction::AcSelect;
}

// ---- the tools ----

void TSelectCNTX::Execute()
{
  Begin();
  TSelection& s = selection();
  // The loop has no exit of its own. The right button clears the selection, and Delete removes
  // what is selected.
  for (;;) {
    SetPrompt(strings::PromptSelect);
    switch (SelectOnce(s)) {
    case TInput::Finish: s.Clear(); break;
    case TInput::Delete: DeleteSelection(s); break;
    case TInput::Point: break;
    }
  }
}

void TMoveSelectionCNTX::Execute()
{
  Begin();
  TSelection& s = selection();
  if (!EnsureSelection(s)) return;
  for (;;) {
    // Read again on each pass, so elements deleted meanwhile drop out. An empty list returns to
    // selecting.
    const std::vector<TElement*> items = s.Elements();
    const std::optional<TPoint> base = items.empty() ? std::nullopt : PickPoint(strings::PromptBasePoint);
    if (!base) return BackToSelecting();
    const std::optional<TPoint> target = PickImage(*base, items, TElementTransform::TKind::Shift, strings::PromptTargetPoint);
    // Without a target, the loop asks for a new base point.
    if (!target) continue;
    const TElementTransform t = TElementTransform::Shift(*base, *target);
    // A zero move or one that does not fit records no step.
    if (*base == *target || !TransformFits(items, t)) continue;
    TEditStep step(std::make_unique<TUndoAll>());
    TransformElements(items, t);
    step.Commit();
  }
}

void TCopySelectionCNTX::Execute()
{
  Begin();
  TSelection& s = selection();
  if (!EnsureSelection(s)) return;
  if (holdsSource(s.Elements())) {
    shell().ShowError(strings::ErrCopySource);
    return BackToSelecting();
  }
  // The copies are never added to the selection, so every target copies the same originals.
  const std::vector<TElement*> items = s.Elements();
  const std::optional<TPoint> base = items.empty() ? std::nullopt : PickPoint(strings::PromptBasePoint);
  if (!base) return BackToSelecting();
  // The copies of one run are one step: "Откат" takes them all back, as they were made with
  // one choice of what to copy and from where.
  std::optional<TEditStep> step;
  for (;;) {
    const std::optional<TPoint> target = PickImage(*base, items, TElementTransform::TKind::Shift, strings::PromptCopyTarget);
    if (!target) return BackToSelecting();
    const TElementTransform t = TElementTransform::Shift(*base, *target);
    if (*base == *target || !TransformFits(items, t)) continue;
    // Created only at the first accepted target, so a run that makes no copy records nothing.
    if (!step) step.emplace(std::make_unique<TUndoAll>());
    for (const TElement* e : items) CopyElement(*e, section(), t);
    step->Commit();
  }
}

void TMirrorSelectionCNTX::Execute()
{
  Begin();
  TSelection& s = selection();
  if (!EnsureSelection(s)) return;
  for (;;) {
    const std::vector<TElement*> items = s.Elements();
    const std::optional<TPoint> first = items.empty() ? std::nullopt : PickPoint(strings::PromptMirrorFirst);
    if (!first) return BackToSelecting();
    const std::optional<TPoint> second =
        PickImage(*first, items, TElementTransform::TKind::Mirror, strings::PromptMirrorSecond);
    if (!second) continue;
    const TElementTransform t = TElementTransform::Mirror(*first, *second);
    if (!t.Valid() || !TransformFits(items, t)) continue;
    // Asked only after the transform fits, so the user is not asked about an image that would be
    // refused.
    const bool keep = shell().AskYesNo(strings::AskKeepOriginals);
    // The source cannot be duplicated, so keeping originals is refused when it is selected, and
    // the axis is asked for again.
    if (keep && holdsSource(items)) {
      shell().ShowError(strings::ErrMirrorKeepSource);
      continue;
    }
    std::vector<TElement*> result;
    {
      TEditStep step(std::make_unique<TUndoAll>());
      if (keep) {
        for (const TElement* e : items) result.push_back(CopyElement(*e, section(), t));
      } else {
        TransformElements(items, t);
        // Without copies, the moved originals are the result.
        result = items;
      }
      step.Commit();
    }
    // The mirrored elements stay selected for the next edit.
    s.Set(result);
    return BackToSelecting();
  }
}

} // namespace sonvela
