// Live reflections: the seat lines in their colours while the element and dimension modes
// run, recomputed when the drawing changes (every editing step, undo, each pointer move of a
// vertex drag), from the results cache of graphic/live_results.
#pragma once
#include "graphic/context.h"

namespace sonvela {

class TNode;

// The option "Отражения при редактировании"; the window keeps it between runs.
extern bool LiveReflections;
// Turns the option on or off and repaints.
void SetLiveReflections(bool On);

// Paints the computed seat lines over the section while the option is on; a section that
// cannot be computed shows no colours and says why in the prompt, once.
class TLiveFieldsCNTX : public TCNTX {
public:
  TLiveFieldsCNTX();

private:
  void Paint();
};

// While the option is on and a vertex is dragged: the node follows the pointer, so the
// drawing and its results follow it; the node is back where it was when this goes (the step
// that moves it for good is recorded from there).
class TLiveDragCNTX : public TCNTX {
public:
  TLiveDragCNTX(TCNTX* Above, TNode* Node);
  ~TLiveDragCNTX() override;

private:
  void PointMove();
  TNode* FNode;
  TPoint FStart;
};

// The results the calculation mode shows: the cache's, when the option is on and they are
// still valid; otherwise the calculation of the mode's entry (each line painted as it is done).
void CalculateForCalcMode();

} // namespace sonvela
