// The dimension mode's tools and their highlights.
#include "editor/tools/size_tools.h"

#include "core/errors.h"
#include "editor/tools/actions.h"
#include "editor/tools/edit_step.h"
#include "editor/tools/main_cntx.h"
#include "editor/tools/shell.h"
#include "editor/tools/strings.h"
#include "graphic/bounds_view.h"
#include "graphic/const_view.h"
#include "graphic/construction.h"
#include "graphic/dimensions.h"
#include "graphic/undo.h"

#include <algorithm>
#include <limits>

namespace sonvela {

namespace {

constexpr std::uint16_t SpaceKey = 32;

bool canHighlight()
{
  return ConstView != nullptr && CurrentConstruction != nullptr;
}

void invalidateView()
{
  if (ConstView != nullptr) ConstView->Invalidate();
}

TConstruction& section()
{
  // The dimension mode runs only while a section is current.
  SONVELA_ASSERT(CurrentConstruction != nullptr);
  return *CurrentConstruction;
}

// a - b per component, kept within 32 bits: a pointer far off a node near the coordinate
// limit must not wrap the offset round.
TPoint clampedDifference(TPoint a, TPoint b)
{
  auto diff = [](std::int32_t x, std::int32_t y) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t(x) - y, std::numeric_limits<std::int32_t>::min(),
                                                               std::numeric_limits<std::int32_t>::max()));
  };
  return {diff(a.X, b.X), diff(a.Y, b.Y)};
}

// The red NOT-XOR picture of a dimension being entered or placed, in the orientation the click
// will leave it in: nodes that share X or Y make it vertical or horizontal whatever was chosen.
// The choice itself stays, so that space goes on cycling from it.
void drawAsPlaced(TSize& S)
{
  auto* linear = dynamic_cast<TLinearSize*>(&S);
  const std::uint8_t kept = linear != nullptr ? linear->FKind : 0;
  if (linear != nullptr) linear->AdjustKind();
  struct TRestore {
    TLinearSize* Size;
    std::uint8_t Kind;
    ~TRestore()
    {
      if (Size != nullptr) Size->FKind = Kind;
    }
  } restore{linear, kept};
  ConstView->PaintHighlight([&S](TViewBase& v) { S.DrawXor(v); });
}

bool isLinear(const TSize* S)
{
  return dynamic_cast<const TLinearSize*>(S) != nullptr;
}

} // namespace

// ---- picking a dimension ----

THilightNearestSizeCNTX::THilightNearestSizeCNTX(TPickFilter<TSize> Filter) : FFilter(std::move(Filter)) {}

void THilightNearestSizeCNTX::Draw()
{
  if (FSize == nullptr || !canHighlight()) return;
  ConstView->PaintHighlight([this](TViewBase& v) { FSize->DrawSelected(v); });
}

void THilightNearestSizeCNTX::Erase()
{
  if (FSize == nullptr || !canHighlight()) return;
  FSize->DrawNormal(*ConstView);
  // The red picture may have covered a neighbour's; a repaint of its place brings that back.
  ConstView->Surface().InvalidateRect(PaintedRect(*ConstView, [this](TViewBase& v) { FSize->DrawNormal(v); }));
}

void THilightNearestSizeCNTX::Update()
{
  if (CurrentConstruction == nullptr) return;
  TSize* s = CurrentConstruction->FSizes.SizeNearest(EventPoint, FFilter, PickRadius());
  if (s == FSize) return;
  Erase();
  FSize = s;
  Locate();
  Draw();
}

TSize* PickSize(TCNTX* Context, TPickFilter<TSize> Filter)
{
  // The highlight follows the pointer from its next move: after a pick has acted, a click
  // without a move takes nothing new.
  THilight<THilightNearestSizeCNTX> h(Context, std::move(Filter));
  if (WaitPoint(Context) == TCNTXEvent::Finish) return nullptr;
  return h->FSize;
}

// ---- the second node of a new dimension ----

THilightFinishSizeCNTX::THilightFinishSizeCNTX(TLinearSize* Size) : FSize(Size)
{
  SetEvent(TCNTXEvent::KeyPress, &THilightFinishSizeCNTX::KeyPress);
}

THilightFinishSizeCNTX::~THilightFinishSizeCNTX()
{
  try {
    if (EditorShell != nullptr) ClearDelta();
  } catch (...) {
  }
}

bool THilightFinishSizeCNTX::Accept(const TNode* Candidate) const
{
  return Candidate != FSize->FNode;
}

void THilightFinishSizeCNTX::Locate()
{
  FSize->FNode2 = FNode;
  // Without a second node there is no distance to show.
  if (FNode != nullptr) ShowDelta(FSize->FNode->FPoint, FNode->FPoint);
  else ClearDelta();
  FPoint = EventPoint;
}

void THilightFinishSizeCNTX::Draw()
{
  if (!canHighlight() || FSize->FNode2 == nullptr) return;
  drawAsPlaced(*FSize);
  ConstView->DrawMark(FSize->FNode2->FPoint);
}

void THilightFinishSizeCNTX::KeyPress()
{
  // Esc cancels; not taken here, it ends the wait as the right button does.
  if (EventKey == KeyEscape) FCancelled = true;
  if (EventKey != SpaceKey) return;  // the key is not passed down
  Draw();
  FSize->SwitchKind();
  Draw();
  EventKeyTaken = true;
}

// ---- placing a dimension line ----

TSizeLook TSizeLook::Of(const TSize& S)
{
  TSizeLook look{S.FOffset};
  if (auto* l = dynamic_cast<const TLinearSize*>(&S)) look.Kind = l->FKind;
  if (auto* c = dynamic_cast<const TCircleSize*>(&S)) look.Diameter = c->FDiameter;
  return look;
}

void TSizeLook::ApplyTo(TSize& S) const
{
  S.FOffset = Offset;
  if (auto* l = dynamic_cast<TLinearSize*>(&S)) l->FKind = Kind;
  if (auto* c = dynamic_cast<TCircleSize*>(&S)) c->FDiameter = Diameter;
}

THilightDragSizeCNTX::THilightDragSizeCNTX(TSize* Size) : FSize(Size), FKept(TSizeLook::Of(*Size))
{
  SetEvent(TCNTXEvent::KeyPress, &THilightDragSizeCNTX::KeyPress);
  SetEvent(TCNTXEvent::Paint, &THilightDragSizeCNTX::Paint);
  FTakesTypedPoint = true;
}

std::optional<TPoint> THilightDragSizeCNTX::TypedAnchor() const
{
  if (FSize->FNode == nullptr) return std::nullopt;
  return FSize->FNode->FPoint;
}

void THilightDragSizeCNTX::Locate()
{
  FSize->FOffset = clampedDifference(EventPoint, FSize->FNode->FPoint);
}

void THilightDragSizeCNTX::Draw()
{
  if (!canHighlight() || !FSize->IsCorrect()) return;
  drawAsPlaced(*FSize);
}

void THilightDragSizeCNTX::KeyPress()
{
  // Esc with no typed text cancels (with a text it clears the text).
  if (EventKey == KeyEscape && FTyped.Empty()) FCancelled = true;
  if (EventKey != SpaceKey) return THilightPointCNTX::KeyPress();  // typed points
  Draw();
  FSize->SwitchKind();
  Draw();
  EventKeyTaken = true;
  PassDown();
}

void THilightDragSizeCNTX::Paint()
{
  // A dimension of the section is painted below as it looked when placing began, so a
  // repaint shows the same picture under the moving line as before it.
  struct TSwap {
    TSize& S;
    TSizeLook Now;
    ~TSwap() { Now.ApplyTo(S); }
  } swap{*FSize, TSizeLook::Of(*FSize)};
  FKept.ApplyTo(*FSize);
  PassDown();
  swap.Now.ApplyTo(*FSize);
  Draw();
}

bool PlaceSize(TSize* Size, TCNTX* Context)
{
  const TPoint kept = Size->FOffset;
  const TSizeLook look = TSizeLook::Of(*Size);
  TCNTXEvent event;
  bool cancelled = false;
  try {
    THilight<THilightDragSizeCNTX> h(Context, Size);
    SetPrompt(strings::PromptPlaceSize);
    event = WaitPoint(Context);
    cancelled = h->FCancelled;
  } catch (...) {
    // Left for another tool or mode: the line stays where it was moved to, and the picture
    // below, which still shows it where it was, is painted again.
    invalidateView();
    throw;
  }
  // The line moves or turns only once its moving picture is gone. Esc leaves the dimension
  // as it was before placing began, turned back too; the right button only puts the line
  // back. A kept dimension takes the orientation its nodes impose, so that space on a
  // vertical pair never leaves a horizontal one measuring nothing.
  if (cancelled) {
    look.ApplyTo(*Size);
    return false;
  }
  if (event == TCNTXEvent::Finish) Size->FOffset = kept;
  if (auto* linear = dynamic_cast<TLinearSize*>(Size)) linear->AdjustKind();
  return true;
}

// ---- the tools ----

void TInputSizeCNTX::Execute()
{
  // A dimension not yet placed goes whatever way the tool ends.
  struct TDiscard {
    TInputSizeCNTX& Tool;
    ~TDiscard() { Tool.FSize.reset(); }
  } discard{*this};
  FLastKind = skHorizontal;
  shell().ShowHotHelp(strings::HotHelpInputSize);
  TConstruction& c = section();
  for (;;) {
    FSize = std::make_unique<TLinearSize>();
    FSize->FKind = FLastKind;
    {
      THilight<THilightNearestNodeCNTX> h(this);
      SetPrompt(strings::PromptSizeFirstPoint);
      const bool picked = WaitPoint(this) != TCNTXEvent::Finish && h->FNode != nullptr;
      FSize->FNode = picked ? h->FNode : nullptr;
    }
    if (FSize->FNode == nullptr) continue;
    {
      // The second node shows once the pointer moves on from the first.
      THilight<THilightFinishSizeCNTX> h(this, FSize.get());
      SetPrompt(strings::PromptSizeSecondPoint);
      const bool picked = WaitPoint(this) != TCNTXEvent::Finish && h->FNode != nullptr;
      const bool cancelled = h->FCancelled;
      h.Reset();
      if (cancelled) break;
      if (!picked) continue;
    }
    const bool sizesModified = c.FParametrs.FSizesModified;
    c.FParametrs.FSizesModified = true;
    if (!PlaceSize(FSize.get(), this)) {
      c.FParametrs.FSizesModified = sizesModified;
      break;
    }
    c.FSizes.Add(FSize.get());
    TLinearSize* added = FSize.release();
    RecordStep(std::make_unique<TUndoInputSize>(c.FSizes.IndexOf(added)), TStepKind::Sizes);
    FLastKind = added->FKind;
  }
  // Esc: the dimension being entered is dropped and the tool ends with nothing added.
  FSize.reset();
  invalidateView();
  ResetSizeTool();
}

void TDelSizeCNTX::Execute()
{
  invalidateView();
  shell().ShowHotHelp(strings::HotHelpDelSize);
  TConstruction& c = section();
  for (;;) {
    SetPrompt(strings::PromptDelSize);
    TSize* s = PickSize(this, isLinear);
    if (s == nullptr) continue;
    const int index = c.FSizes.IndexOf(s);
    if (index < 0) continue;
    {
      TEditStep step(std::make_unique<TUndoAll>(), TStepKind::Sizes);
      c.FSizes.Delete(index);
      step.Commit();
    }
    if (c.FSizes.Count() == 0) break;
  }
  ResetSizeTool();
}

void TDragSizeCNTX::Execute()
{
  shell().ShowHotHelp(strings::HotHelpDragSize);
  TConstruction& c = section();
  for (;;) {
    invalidateView();
    SetPrompt(strings::PromptPickSize);
    TSize* s = PickSize(this);
    if (s == nullptr) continue;
    // The entry stands even when the line is put back with the right button: the move was
    // begun. Esc puts it back and ends the tool with no step.
    TEditStep step(std::make_unique<TUndoSizePosition>(c.FSizes.IndexOf(s)), TStepKind::Sizes);
    if (!PlaceSize(s, this)) break;
    step.Commit();
  }
  ResetSizeTool();
}

void TValueSizeCNTX::Execute()
{
  shell().ShowHotHelp(strings::HotHelpValueSize);
  for (;;) {
    invalidateView();
    SetPrompt(strings::PromptPickSize);
    TSize* s = PickSize(this);
    if (s == nullptr) continue;
    std::int32_t value = s->GetValue();
    if (!shell().InputSizeValue(value)) continue;
    TEditStep step(std::make_unique<TUndoAll>());
    s->SetValue(value);
    step.Commit();
  }
}

} // namespace sonvela
