// Pointing contexts: the coordinate and grid observers, the section painter, the point waiter,
// the highlights that follow the pointer and the idle modes.
#pragma once
#include "editor/tools/snap.h"
#include "editor/tools/typed_input.h"
#include "graphic/context.h"
#include "graphic/types.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sonvela {

class TElement;
class TNode;

// The snap panel's switches (grid snap, object snaps) as they stand, with no snap named.
void ShowSnapSwitches();

// Shows the pointer in the X and Y panels. Lies below every other context of the editor, so
// it shows the pointer after grid and node snapping.
class TDrawCoordCNTX : public TCNTX {
public:
  TDrawCoordCNTX();

private:
  void PointMove();
};

// Snaps the pointer to the grid while the view asks for it, and paints the grid over
// everything else. The top of the editor's stack.
class TNetProectorCNTX : public TCNTX {
public:
  TNetProectorCNTX();
  ~TNetProectorCNTX() override;

private:
  void PointMove();
  void Paint();
  // F9 switches the grid snap, F3 the object snaps; other keys pass down.
  void KeyPress();
  void ShowSnapState();
  // The snap mark on the screen now (none: Kind None).
  TSnap FMark;
};

// The section painter of a mode: underlay, elements, dimensions and, in the calculation
// mode, the results and the control markers.
class TDrawConstCNTX : public TCNTX {
public:
  TDrawConstCNTX();

private:
  void Paint();
};

// Waits for one click or right-button release. The double click that follows the click of a
// double click is not a further input: one double click acts once.
// For a Click that ends a drag of the left button: where the button went down, in section
// units (EventPoint is where it came up). The window sets it for that click only; none for a
// plain click.
extern std::optional<TPoint> EventPressPoint;

class TInputPointCNTX : public TCNTX {
public:
  TInputPointCNTX();
  TCNTXEvent WaitInput();

  bool FDone = false;
  TCNTXEvent FEvent = TCNTXEvent::Click;
  // Where the left button went down when the click ended a drag (EventPressPoint); none for
  // a plain or a typed click.
  std::optional<TPoint> FPressPoint;

private:
  void Input();
};

// The distance in model units within which a click takes an element, an edge, a dimension
// or a marker: a few screen pixels at the present scale.
double PickRadius();

// The pointer (as the window reports it, before any snapping) lies beyond the current
// section's drawing region, on the desk around it. Points are taken only within the region.
bool PointerOffRegion();

// Waits directly above Context for a click or a right-button release and returns which one
// came. Event exceptions raised meanwhile pass through.
TCNTXEvent WaitPoint(TCNTX* Context);

// Base of the highlights: a red mark at the pointer. Highlights draw in NOT-XOR, so a second
// drawing erases the first. They are placed and removed through THilight, which draws a
// highlight when it is placed and erases it when it goes, whatever way the scope ends.
// While the pointer is beyond the drawing region a highlight is hidden: erased once, then
// neither drawn nor erased until the pointer comes back.
//
// A highlight that marks the point being input (FTakesTypedPoint) also takes typed points:
// a length along the pointer's direction from the previous point, "X;Y" or "@dx;dy", shown
// in the prompt panel as typed. Enter moves the mark to the typed point and hands a click
// down to the waiting WaitPoint, so the tool takes it as a click there: without snapping,
// refused beyond the region. Esc clears the text (and only the text).
class THilightPointCNTX : public TCNTX {
public:
  THilightPointCNTX() : THilightPointCNTX(TPoint{}) {}
  explicit THilightPointCNTX(TPoint Point);
  ~THilightPointCNTX() override;

  virtual void Draw();
  virtual void Erase() { Draw(); }
  virtual void Locate();
  virtual void Update();

  // Shown unless the pointer is off the region; ShowIn draws it then, Remove erases it if shown.
  void ShowIn();
  void Remove();
  // Follows the pointer of the last move: hides, shows again or updates.
  void Follow();
  bool Hidden() const { return FHidden; }
  // The point a typed length or offset starts from: none for a lone mark.
  virtual std::optional<TPoint> TypedAnchor() const { return std::nullopt; }

  TPoint FPoint;
  bool FTakesTypedPoint = false;
  TTypedInput FTyped;

protected:
  void PointMove();
  void Paint();
  void KeyPress();

private:
  // The typed text (and a message on it) in the prompt panel; the tool's prompt back when
  // the text is gone.
  void ShowTyped(const std::string& Message = std::string());
  void HideTyped();
  // Reads the typed text; true when the point was placed.
  bool EnterTyped();

  bool FHidden = false;
  std::string FPromptBeforeTyping;
  std::string FTypedShown;  // what ShowTyped put in the prompt panel
};

// Marks the node nearest to the pointer (at any distance) and snaps the pointer onto it.
class THilightNearestNodeCNTX : public THilightPointCNTX {
public:
  using THilightPointCNTX::THilightPointCNTX;

  void Draw() override;
  void Update() override;
  virtual bool Accept(const TNode* Candidate) const;

  TNode* FNode = nullptr;
};

// Marks the element nearest to the pointer within the pick radius (or the shape it lies in);
// the pointer is not snapped.
class THilightNearestElementCNTX : public THilightPointCNTX {
public:
  using THilightPointCNTX::THilightPointCNTX;

  void Draw() override;
  void Update() override;
  virtual bool Accept(const TElement* Candidate) const;

  TElement* FElement = nullptr;

protected:
  // The element nearest to EventPoint among those Accept admits; the section must exist.
  TElement* NearestAccepted() const;
};

// Marks the nearest edge of the nearest plane element, within the pick radius.
class THilightSourceCNTX : public THilightNearestElementCNTX {
public:
  using THilightNearestElementCNTX::THilightNearestElementCNTX;

  void Draw() override;
  void Erase() override;
  void Update() override;
  bool Accept(const TElement* Candidate) const override;

  TNode* FEdgeNode = nullptr;
};

// Marks the nearest edge of a polygon or line other than a spectator line.
class THilightRibbonCNTX : public THilightSourceCNTX {
public:
  using THilightSourceCNTX::THilightSourceCNTX;

  bool Accept(const TElement* Candidate) const override;
};

// Shows the nodes of the element under the pointer (within the pick radius) as small marks,
// in every tool of the element mode, so that the vertices one may join, move or remove are
// seen. Keeps the marked points, not the element: a tool may delete the element meanwhile.
class THilightElementNodesCNTX : public THilightPointCNTX {
public:
  THilightElementNodesCNTX();

  void Draw() override;
  void Update() override;

  std::vector<TPoint> FMarks;

private:
  void Paint();
  std::vector<TPoint> NodesUnderPointer() const;
};

// The rubber band: the mark, and lines from one or two anchors to the pointer. Shows the
// distance to the first anchor in the DX and DY panels. Takes typed points, a length or an
// offset going from the first anchor.
class THilightTwoLinesCNTX : public THilightPointCNTX {
public:
  explicit THilightTwoLinesCNTX(TPoint Point);
  THilightTwoLinesCNTX(TPoint Point, TPoint Anchor1);
  THilightTwoLinesCNTX(TPoint Point, TPoint Anchor2, TPoint Anchor1);
  ~THilightTwoLinesCNTX() override;

  void Draw() override;
  void Locate() override;
  std::optional<TPoint> TypedAnchor() const override;

  TPoint FAnchor1;
  TPoint FAnchor2;
  bool FShowFirst = false;
  bool FShowSecond = false;
  // A vertex being moved: its neighbours in the outline. Lines from them to the pointer show
  // the element stretching with the vertex, in place of the line from the first anchor.
  std::vector<TPoint> FStretch;
};

// Owns a highlight for one pick: makes it, puts it directly above a context and draws it;
// erases it and takes it off the stack when the scope ends, also by an exception.
template <class T>
class THilight {
public:
  template <class... A>
  explicit THilight(TCNTX* Above, A&&... Args) : FHighlight(std::make_unique<T>(std::forward<A>(Args)...))
  {
    FHighlight->InsertAbove(Above);
    FHighlight->ShowIn();
  }
  ~THilight() { Reset(); }
  THilight(const THilight&) = delete;
  THilight& operator=(const THilight&) = delete;

  T* operator->() const { return FHighlight.get(); }
  T& operator*() const { return *FHighlight; }
  T* get() const { return FHighlight.get(); }

  // Erases and destroys the highlight now.
  void Reset() noexcept;

private:
  std::unique_ptr<T> FHighlight;
};

// Erasing paints; a failing paint must not stop the highlight from leaving the stack.
void eraseHighlight(THilightPointCNTX& H) noexcept;

template <class T>
void THilight<T>::Reset() noexcept
{
  if (!FHighlight) return;
  eraseHighlight(*FHighlight);
  FHighlight.reset();
}

// Waits while a mode has no tool chosen.
class TEmptyCNTX : public TExecuteCNTX {
public:
  void Execute() override;
};

// The editor with no mode chosen: the section painter and the contents of the hot help.
class TEditEmptyCNTX : public TExecuteCNTX {
public:
  void Execute() override;
};

} // namespace sonvela
