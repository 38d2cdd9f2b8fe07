// Texts as a CAD program lays them out: the characters' widths in the face standing in for
// SHX fonts, TEXT justification (aligned, fitted, mirrored), and MTEXT markup, wrapping,
// attachment and columns.
#pragma once
#include "graphic/dxf/parsers.h"

#include <string_view>

namespace sonvela::dxf {

// Depth of the descenders below the baseline, and the distance of baselines in a
// paragraph, in capital heights.
inline constexpr double Descender = 0.3207;
inline constexpr double LineAdvance = 5.0 / 3.0;

// The width of a line of UTF-8 text whose capitals are 1 tall, from the left of its first
// character to the ink of its last.
double textWidth(std::string_view text);

// A TEXT or ATTRIB complete: its one line placed by its justification, the entity's point
// and turn made those of the line's frame.
void layoutText(TParseContext& c, TSourceEntity& e);
// An MTEXT complete: its markup read, its paragraphs wrapped at its width and flowed into
// its columns, the block attached at its point.
void layoutMText(TParseContext& c, TSourceEntity& e);

} // namespace sonvela::dxf
