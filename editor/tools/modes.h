// The mode contexts the mode loop runs: elements, dimensions and the calculation.
#pragma once
#include "graphic/context.h"

namespace sonvela {

// The element mode: grid on and snapping while it runs, its tool bar shown.
class TEditConstCNTX : public TExecuteCNTX {
public:
  void Execute() override;
};

// The dimension mode: single arrowheads, grid and snapping, its tool bar and menu shown.
class TEditSizeCNTX : public TExecuteCNTX {
public:
  void Execute() override;
};

// The calculation mode: computes every spectator line, paints the results and the markers,
// locks the section list.
class TCalcConstCNTX : public TExecuteCNTX {
public:
  void Execute() override;
};

} // namespace sonvela
