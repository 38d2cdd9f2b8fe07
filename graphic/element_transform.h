// Whole-element edits: shifting, copying and mirroring elements with exact coordinates, and
// which elements a selection window takes.
#pragma once
#include "graphic/types.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace sonvela {

class TConstruction;
class TElement;
class TNode;
class TViewBase;

__extension__ using TInt128 = __int128;

// N / D rounded to the nearest integer, exact halves to the even neighbour; D > 0.
TInt128 RoundQuotient(TInt128 N, TInt128 D);

// A map of model points applied to whole elements: a shift by the vector From -> To, or the
// mirror image in the line through A and B. Images are computed exactly (integer arithmetic
// in 128 bits) and rounded once, halves to even.
struct TElementTransform {
  enum class TKind : std::uint8_t { Shift, Mirror };
  TKind Kind = TKind::Shift;
  TPoint A;  // Shift: from; Mirror: the first point of the axis
  TPoint B;  // Shift: to; Mirror: the second point of the axis (distinct from A)

  static TElementTransform Shift(TPoint From, TPoint To) { return {TKind::Shift, From, To}; }
  static TElementTransform Mirror(TPoint A, TPoint B) { return {TKind::Mirror, A, B}; }
  // A mirror needs an axis: two distinct points.
  bool Valid() const { return Kind == TKind::Shift || A != B; }
  // The image of P; none when it leaves 32 bits (or the mirror has no axis).
  std::optional<TPoint> Apply(TPoint P) const;
};

// The nodes an element owns: the outline of a line or polygon, a circle's centre, the node of
// a point element.
std::vector<TNode*> ElementNodes(const TElement& E);

// Why a transform of elements cannot be made.
enum class TTransformCheck : std::uint8_t { Ok, OutOf32Bits, OutOfRegion };
// Whether every node of the elements has an image within 32 bits and within Region (Left and
// Top the minimum, the edges included). Nothing changes.
TTransformCheck CheckTransform(const std::vector<TElement*>& Elements, const TElementTransform& T, const TRect& Region);

// Moves every node of the elements to its image; checked with CheckTransform first (an image
// beyond 32 bits is a range error, and then nothing has moved).
void TransformElements(const std::vector<TElement*>& Elements, const TElementTransform& T);

// A new element like Original (kind, pen, opacity, radius) at the images of its nodes,
// appended to Section's element list; no results are copied. The section's sound source is
// not copied by this: the copy of a source is a plain element, never the section's source.
TElement* CopyElement(const TElement& Original, TConstruction& Section, const TElementTransform& T);

// A selection window: the element lies wholly inside Window (its bounds) or it touches it
// (a node or a segment within the window, or a circle reaching it). Window edges count as
// inside; Left and Top are the minimum.
bool InsideWindow(const TElement& E, const TRect& Window);
bool TouchesWindow(const TElement& E, const TRect& Window);

// The outline of the image of E under T with the canvas's present pen and no fill: a
// polyline (closed for a polygon), a circle, or a square of 5 screen pixels around a point
// element. An image beyond 32 bits or beyond the pixel range is not drawn, so a second drawing
// in NOT-XOR still erases the first exactly.
void DrawTransformedOutline(TViewBase& View, const TElement& E, const TElementTransform& T);

} // namespace sonvela
