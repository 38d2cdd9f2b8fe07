// What made each result, in the calculation mode: the pointer over a seat line tells the
// point's delay and class and shows the segment and paths of its reflection; the reflectors
// shorter than 2 m that were used are drawn apart and counted in a status panel.
#pragma once
#include "editor/tools/field_tools.h"

#include <functional>
#include <string>

namespace sonvela {

class TConstruction;
class TSpectatorLine;

// The number of a seat line among the section's seat lines, from 1 in drawing order.
int SeatLineNumber(const TConstruction& Section, const TSpectatorLine* Line);

// Over a computed point (within a few pixels of it): the marker tool's mark and paths, the
// reflecting segment in a thick line, and the point's result in the prompt panel. Farther
// from every line: nothing, and the mode's prompt.
class THilightResultCNTX : public THilightNodeOnSpectatorLineCNTX {
public:
  using THilightNodeOnSpectatorLineCNTX::THilightNodeOnSpectatorLineCNTX;

  void Draw() override;
  void Locate() override;

  bool FNear = false;
};

// The calculation mode with no tool chosen: the result under the pointer, no clicks.
class TResultHoverCNTX : public TEmptyCNTX {
public:
  void Execute() override;
};

// Draws the used segments under 2 m over the section in the calculation mode.
class TShortReflectorsCNTX : public TCNTX {
public:
  TShortReflectorsCNTX();

private:
  void Paint();
};

// The status panel of the short reflectors: its text ("" hides it). The editor window
// installs it and lists the segments when the panel is clicked.
extern std::function<void(const std::string&)> ShowReflectorNote;

// Tells the panel what the current section's last calculation found.
void UpdateReflectorNote();

} // namespace sonvela
