// The selection of the element mode and the tools on it: selecting, moving, copying and
// mirroring whole elements.
#pragma once
#include "editor/tools/actions.h"
#include "editor/tools/pointing.h"
#include "graphic/context.h"
#include "graphic/element_transform.h"

#include <optional>
#include <vector>

namespace sonvela {

class TConstView;
class TConstruction;
class TElement;
class TInputPointCNTX;

// The elements the user has selected. The element mode owns it while it runs; it lies below
// the mode on the stack and paints the selected elements in their own look (a blue dashed
// outline) over the section, so the look survives every repaint, scroll and zoom. It never
// follows an address it is not sure of: every read keeps only the elements still in the
// section's element list (compared as addresses), so an element deleted meanwhile drops out.
class TSelection : public TCNTX {
public:
  TSelection();
  ~TSelection() override;

  // The selected elements still in the current section, in list order.
  std::vector<TElement*> Elements() const;
  bool Empty() const { return Elements().empty(); }
  bool Contains(const TElement* E) const;
  // Every change repaints the view.
  void Clear();
  void Set(const std::vector<TElement*>& Items);
  void Add(const std::vector<TElement*>& Items);
  // Adds the element, or takes it out when it is selected.
  void Toggle(TElement* E);

private:
  void Paint();
  void Changed();

  TConstruction* FSection;
  std::vector<TElement*> FItems;
};

// The element mode's selection while the mode runs; none otherwise.
TSelection* RunningSelection();
// The tools that work on the selection; every other tool (and none) starts without one.
bool KeepsSelection(TAction Tool);

// The outlines of Elements under T in NOT-XOR on the view (blue, one pixel); a second call
// with the same arguments erases them. The preview of a move, copy or mirror.
void PaintTransformPreview(TConstView& View, const std::vector<TElement*>& Elements, const TElementTransform& T);

// The rubber band from an anchor (snaps, the Shift angle lock and typed input apply as to
// every band) with the elements' images following the pointer: shifted by anchor -> pointer,
// or mirrored in the axis anchor - pointer.
class THilightTransformCNTX : public THilightTwoLinesCNTX {
public:
  THilightTransformCNTX(TPoint Anchor, std::vector<TElement*> Elements, TElementTransform::TKind Kind);
  void Draw() override;

private:
  std::vector<TElement*> FElements;
  TElementTransform::TKind FKind;
};

// A selection window from a fixed corner to the pointer: solid while it runs rightwards
// (elements wholly inside), dashed leftwards (elements it touches).
class THilightWindowCNTX : public THilightPointCNTX {
public:
  explicit THilightWindowCNTX(TPoint Corner);
  void Draw() override;

  TPoint FCorner;
};

// Common steps of the selection tools: the selecting input (a click, Shift+click, a window of
// two clicks), the Delete key, and selecting first when a tool starts with nothing selected.
class TSelectionToolCNTX : public TExecuteCNTX {
protected:
  enum class TInput { Point, Finish, Delete };

  // Sets up the Delete key; the first call of Execute.
  void Begin();
  // One input of selecting: a click on an element selects it alone (with Shift: adds or takes
  // it out); a click on empty space starts a window that the next click closes (the right
  // button drops it); a drag of the left button from empty space is that window at once,
  // from where the button went down to where it came up. Finish for the right button or Esc, Delete for the Delete key.
  TInput SelectOnce(TSelection& S);
  // With nothing selected, lets the user select and confirm with the right button; false
  // (and no tool chosen) when the right button comes with nothing selected.
  bool EnsureSelection(TSelection& S);
  // The selected elements deleted as one step.
  void DeleteSelection(TSelection& S);
  // A point picked with a mark; none after the right button.
  std::optional<TPoint> PickPoint(const char* Prompt);
  // A point picked with the band from Anchor and the images of Elements following it.
  std::optional<TPoint> PickImage(TPoint Anchor, const std::vector<TElement*>& Elements, TElementTransform::TKind Kind,
                                  const char* Prompt);
  // Whether the transform fits (32 bits, the region); the user is told why not.
  bool TransformFits(const std::vector<TElement*>& Elements, const TElementTransform& T);
  // Ends the tool for the selecting tool, the selection kept.
  void BackToSelecting();

private:
  TInput Wait();
  void KeyPress();

  // Applies the window from Corner to Other to S: rightwards what lies inside, leftwards what
  // it touches; Shift adds.
  void SelectWindow(TSelection& S, TPoint Corner, TPoint Other);

  TInputPointCNTX* FWaiter = nullptr;
  bool FDeleteKey = false;
  std::optional<TPoint> FPressPoint;
};

// "Выделить".
class TSelectCNTX : public TSelectionToolCNTX {
public:
  void Execute() override;
};

// "Переместить": base point, target point; the selection moves as one step, again and again
// until the right button.
class TMoveSelectionCNTX : public TSelectionToolCNTX {
public:
  void Execute() override;
};

// "Копировать": base point, then a copy at each target point (one step each) until the right
// button. A selection holding the section's source is refused.
class TCopySelectionCNTX : public TSelectionToolCNTX {
public:
  void Execute() override;
};

// "Зеркально": two points of the axis, then whether to keep the originals; one step.
class TMirrorSelectionCNTX : public TSelectionToolCNTX {
public:
  void Execute() override;
};

} // namespace sonvela
