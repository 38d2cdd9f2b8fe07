// Pointing contexts: the coordinate and grid observers, the section painter, the point waiter,
// the highlights that follow the pointer and the idle modes.
#pragma once
#include "editor/tools/snap.h"
#include "graphic/context.h"
#include "graphic/types.h"

#include <memory>
#include <utility>

namespace sonvela {

class TElement;
class TNode;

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
class TInputPointCNTX : public TCNTX {
public:
  TInputPointCNTX();
  TCNTXEvent WaitInput();

  bool FDone = false;
  TCNTXEvent FEvent = TCNTXEvent::Click;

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
class THilightPointCNTX : public TCNTX {
public:
  THilightPointCNTX() : THilightPointCNTX(TPoint{}) {}
  explicit THilightPointCNTX(TPoint Point);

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

  TPoint FPoint;

protected:
  void PointMove();
  void Paint();

private:
  bool FHidden = false;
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

// The rubber band: the mark, and lines from one or two anchors to the pointer. Shows the
// distance to the first anchor in the DX and DY panels.
class THilightTwoLinesCNTX : public THilightPointCNTX {
public:
  explicit THilightTwoLinesCNTX(TPoint Point);
  THilightTwoLinesCNTX(TPoint Point, TPoint Anchor1);
  THilightTwoLinesCNTX(TPoint Point, TPoint Anchor2, TPoint Anchor1);
  ~THilightTwoLinesCNTX() override;

  void Draw() override;
  void Locate() override;

  TPoint FAnchor1;
  TPoint FAnchor2;
  bool FShowFirst = false;
  bool FShowSecond = false;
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
