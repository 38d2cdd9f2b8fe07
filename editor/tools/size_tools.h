// The dimension mode's tools: new linear dimensions, deleting, moving dimension lines, typing
// a value that reshapes the drawing; and the highlights they pick and place with.
#pragma once
#include "editor/tools/pointing.h"
#include "graphic/elements.h"

#include <cstdint>
#include <memory>

namespace sonvela {

class TSize;
class TLinearSize;

// What placing a dimension line changes of its picture: the line's offset and, through space,
// the orientation or the diameter/radius choice.
struct TSizeLook {
  TPoint Offset;
  std::uint8_t Kind = 0;
  bool Diameter = false;

  static TSizeLook Of(const TSize& S);
  void ApplyTo(TSize& S) const;
};

// Shows the dimension nearest to the pointer (by its text point, at any distance) among those
// the filter admits, in red over the drawing.
class THilightNearestSizeCNTX : public THilightPointCNTX {
public:
  explicit THilightNearestSizeCNTX(TPickFilter<TSize> Filter = {});

  void Draw() override;
  void Erase() override;
  void Update() override;

  TSize* FSize = nullptr;
  TPickFilter<TSize> FFilter;
};

// The second node of a new dimension: the nearest node other than the first, with the
// dimension drawn to it in red; space turns the dimension to the next orientation.
class THilightFinishSizeCNTX : public THilightNearestNodeCNTX {
public:
  explicit THilightFinishSizeCNTX(TLinearSize* Size);
  ~THilightFinishSizeCNTX() override;

  void Draw() override;
  void Locate() override;
  bool Accept(const TNode* Candidate) const override;

  TLinearSize* FSize;
  // Esc ended the wait: the dimension is dropped and the tool ends.
  bool FCancelled = false;

private:
  void KeyPress();
};

// The dimension line follows the pointer; space turns the dimension to the next orientation.
// A typed point places the line through it; an offset or a length goes from the first node.
class THilightDragSizeCNTX : public THilightPointCNTX {
public:
  explicit THilightDragSizeCNTX(TSize* Size);

  void Draw() override;
  void Locate() override;
  std::optional<TPoint> TypedAnchor() const override;

  TSize* FSize;
  // Esc (with no typed text) ended the wait.
  bool FCancelled = false;

private:
  void KeyPress();
  void Paint();
  // How the dimension looked when placing began: the picture under the highlight keeps it so.
  TSizeLook FKept;
};

// Lets the user place the dimension line of Size directly above Context. The right button
// puts the line back; either way a linear dimension then takes the orientation its nodes
// impose. Esc puts the dimension back as it was and answers false: the caller cancels.
bool PlaceSize(TSize* Size, TCNTX* Context);
// The dimension picked with a click among those Filter admits; none after the right button.
TSize* PickSize(TCNTX* Context, TPickFilter<TSize> Filter = {});

// Linear dimensions between two picked nodes, one after another.
class TInputSizeCNTX : public TExecuteCNTX {
public:
  void Execute() override;

  // The dimension being entered; it joins the section once its line is placed.
  std::unique_ptr<TLinearSize> FSize;
  std::uint8_t FLastKind = 0;
};

// Deletes picked linear dimensions; ends when the section has none left.
class TDelSizeCNTX : public TExecuteCNTX {
public:
  void Execute() override;
};

// Moves the line of a picked dimension.
class TDragSizeCNTX : public TExecuteCNTX {
public:
  void Execute() override;
};

// Sets a picked dimension to a typed value, reshaping the drawing.
class TValueSizeCNTX : public TExecuteCNTX {
public:
  void Execute() override;
};

} // namespace sonvela
