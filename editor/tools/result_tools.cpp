// What made each result: the hover of the calculation mode and the short reflectors.
#include "editor/tools/result_tools.h"

#include "editor/tools/shell.h"
#include "editor/tools/strings.h"
#include "graphic/const_view.h"
#include "graphic/construction.h"
#include "graphic/geometry.h"
#include "graphic/reflections.h"
#include "graphic/result_causes.h"
#include "graphic/seat_layer.h"
#include "graphic/strings.h"

#include <algorithm>
#include <cmath>

namespace sonvela {

std::function<void(const std::string&)> ShowReflectorNote;

namespace {

// How near the pointer must come to a computed point, pixels.
constexpr double HoverRadius = 10;
// The reflecting segment's highlight and the short reflectors' mark, pixels.
constexpr int SegmentPenWidth = 5;
// Orange (0x00BBGGRR): apart from every colour of the results.
constexpr TColor ShortReflectorColor = 0x0080FF;

TRect around(TPoint a, TPoint b, int margin)
{
  return {std::min(a.X, b.X) - margin, std::min(a.Y, b.Y) - margin, std::max(a.X, b.X) + margin,
          std::max(a.Y, b.Y) + margin};
}

// What the mode says while the pointer is on no result: a section without a source has none
// to show, and says why rather than showing an empty drawing.
const char* idlePrompt()
{
  if (CurrentConstruction != nullptr && CalculationSource(*CurrentConstruction) == nullptr) return strings::NoSoundSource;
  return strings::PromptChooseRezim;
}

} // namespace

void THilightResultCNTX::Locate()
{
  THilightNodeOnSpectatorLineCNTX::Locate();
  FNear = false;
  if (FLine != nullptr && ConstView != nullptr) {
    const TPoint a = ConstView->PointToPixel(FPoint), b = ConstView->PointToPixel(EventPoint);
    FNear = std::hypot(double(a.X) - b.X, double(a.Y) - b.Y) <= HoverRadius;
  }
  if (!FNear || CurrentConstruction == nullptr) {
    SetPrompt(idlePrompt());
    return;
  }
  const TSpectatorPoint& p = FLine->FPoints[static_cast<std::size_t>(FIndex)];
  // "Линия 3, точка 100: ...": with several seat lines the point's number alone names none.
  std::string text = describeFieldPoint(*CurrentConstruction, FIndex, p, ConstView->DecimalSeparator());
  const std::string point = strings::HoverPointWord;
  if (text.starts_with(point)) text.replace(0, point.size(), strings::HoverPointWordInLine);
  const std::string line = std::string(strings::HoverLine) + " " +
                           std::to_string(SeatLineNumber(*CurrentConstruction, FLine)) + ", ";
  text = line + text;
  // With the hall's acoustics known, every indicator of the point follows.
  const std::string seats = SeatReadout(*CurrentConstruction, seatLayer(), CurrentConstruction->FElements.IndexOf(FLine),
                                        FIndex, ConstView->DecimalSeparator());
  // The indicator on show comes first, where the status line has room for it.
  if (!seats.empty()) text = seatLayer().Shows() ? seats + ". " + text : text + ". " + seats;
  SetPrompt(text);
}

int SeatLineNumber(const TConstruction& Section, const TSpectatorLine* Line)
{
  int n = 0;
  for (const TElement* e : Section.FElements.Items())
    if (const auto* l = dynamic_cast<const TSpectatorLine*>(e)) {
      ++n;
      if (l == Line) return n;
    }
  return 0;
}

void THilightResultCNTX::Draw()
{
  if (!FNear || ConstView == nullptr || CurrentConstruction == nullptr) return;
  THilightNodeOnSpectatorLineCNTX::Draw();
  const auto segment = reflectingSegment(*CurrentConstruction, FLine->FPoints[static_cast<std::size_t>(FIndex)]);
  if (!segment) return;
  const TSpectatorPoint& p = FLine->FPoints[static_cast<std::size_t>(FIndex)];
  TCanvas& c = ConstView->Canvas();
  TPenModeRestorer restore(c);
  c.Pen.Color = FieldClassColor(ClassifyFieldPoint(p));
  c.Pen.Style = TPenStyle::Solid;
  c.Pen.Mode = TPenMode::NotXor;
  c.Pen.Width = SegmentPenWidth;
  const TPoint a = ConstView->PointToPixel(segment->A), b = ConstView->PointToPixel(segment->B);
  c.Line(a, b);
  c.Pen.Width = 1;
  ConstView->Surface().Flush(around(a, b, SegmentPenWidth));
}

void TResultHoverCNTX::Execute()
{
  SetPrompt(idlePrompt());
  THilight<THilightResultCNTX> h(this, TPoint{0, 0});
  for (;;) WaitEvent();
}

TShortReflectorsCNTX::TShortReflectorsCNTX()
{
  SetEvent(TCNTXEvent::Paint, &TShortReflectorsCNTX::Paint);
}

void TShortReflectorsCNTX::Paint()
{
  PassDown();
  if (ConstView == nullptr || CurrentConstruction == nullptr) return;
  TCanvas& c = ConstView->Canvas();
  for (const TReflectingSegment& s : shortUsedReflectors(*CurrentConstruction)) {
    c.Pen.Color = ShortReflectorColor;
    c.Pen.Style = TPenStyle::Solid;
    c.Pen.Mode = TPenMode::Copy;
    c.Pen.Width = SegmentPenWidth;
    c.Line(ConstView->PointToPixel(s.A), ConstView->PointToPixel(s.B));
  }
  c.Pen.Width = 1;
  c.Pen.Color = clBlack;
}

void UpdateReflectorNote()
{
  if (!ShowReflectorNote) return;
  std::size_t count = 0;
  if (CurrentConstruction != nullptr) count = shortUsedReflectors(*CurrentConstruction).size();
  ShowReflectorNote(count == 0 ? std::string() : std::string(strings::ShortReflectorsNote) + " " + std::to_string(count));
}

} // namespace sonvela
