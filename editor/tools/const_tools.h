// The tools of the element mode: line input, the sound source, deleting elements, inserting,
// moving and removing vertices.
#pragma once
#include "graphic/context.h"

#include <memory>

namespace sonvela {

class TElement;
class TNode;
class TPolyLine;
class TSound;

// Line input: one algorithm for walls, floors and spectator lines. The line being entered
// belongs to the tool (its nodes are in the section's node list from the first click) and
// joins the section's element list only when it is finished; whatever way the tool ends
// before that, the line goes with its nodes and the view is repainted.
class TLineInputCNTX : public TExecuteCNTX {
public:
  void Execute() override;

  // The line being entered; none outside Execute.
  std::unique_ptr<TPolyLine> FLine;

protected:
  using TLineFactory = std::unique_ptr<TPolyLine> (*)();
  TLineInputCNTX(TLineFactory Make, bool TwoPoints) : FMake(Make), FTwoPoints(TwoPoints) {}

private:
  void Paint();

  TLineFactory FMake;
  bool FTwoPoints;  // the input ends at the second point
};

// A wall or ceiling line: any number of points, the right button ends it.
class TInputPolylineCNTX : public TLineInputCNTX {
public:
  TInputPolylineCNTX();
};

// The absorbing floor, entered as a wall.
class TInputPoglotWallCNTX : public TLineInputCNTX {
public:
  TInputPoglotWallCNTX();
};

// A line of spectator places: exactly two points.
class TInputSpectatorLine : public TLineInputCNTX {
public:
  TInputSpectatorLine();
};

// Places the section's one sound source and asks for its type; with a source present it
// edits that source's type and radius instead. Always leaves the element mode without a tool.
class TInputSoundCNTX : public TExecuteCNTX {
public:
  void Execute() override;
};

// Deletes picked elements; ends when the section has none left.
class TDelElementCNTX : public TExecuteCNTX {
public:
  void Execute() override;
};

// Moves a picked node; a move that leaves its element incorrect is taken back at once.
class TMoveNodeCNTX : public TExecuteCNTX {
public:
  void Execute() override;
};

// Inserts a vertex into a picked edge, at its middle, then lets the user place it.
class TNewNodeCNTX : public TExecuteCNTX {
public:
  void Execute() override;
};

// Removes a picked vertex; a line left with one node goes as a whole. Ends when the section
// has no element left.
class TRemoveNodeCNTX : public TExecuteCNTX {
public:
  void Execute() override;
};

// The dialog on the section's source; a change of its type or radius is one editing step.
void EditSoundSettings(TSound& Source);
// Whether the pointer lies within the pick radius of the section's source, on screen.
bool PointerOnSource(TPoint Point);

// Highlights the element nearest to the pointer directly above Context and waits for a pick:
// the element, or none after the right button or when there is no element.
TElement* PickElement(TCNTX* Context);
// The same for a node, with the prompt shown while waiting.
TNode* PickNode(TCNTX* Context, const char* Prompt);

} // namespace sonvela
