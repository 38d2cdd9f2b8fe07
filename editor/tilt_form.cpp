// The reflector tilt finder's dialog and its chart.
#include "editor/tilt_form.h"

#include "editor/strings.h"
#include "editor/tools/tilt_tool.h"
#include "core/numreaders.h"
#include "graphic/construction.h"
#include "graphic/strings.h"
#include "graphic/units.h"
#include "ui/numreaders.h"
#include "ui/uihooks.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace sonvela {

namespace {

QString u8(const char* s)
{
  return QString::fromUtf8(s);
}

// Formats an angle in the user's locale with at most six significant digits, so a half-degree step
// such as -2.5 reads as "-2,5" where the locale uses a decimal comma.
QString angleText(double a)
{
  return QLocale().toString(a, 'g', 6);
}

// A point of the section in model units as "X;Y" in its unit, decimals as the locale writes them.
QString pointText(TTiltPoint p)
{
  // The value is rounded to whole model units before it is divided into section units: with 1000
  // model units per unit, 1234.6 becomes 1235 and then 1.235.
  auto number = [](double v) {
    const double units = std::nearbyint(v) / ModelUnitsPerUnit;
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // A negative zero compares equal to zero, so this prints "0" rather than "-0". Group
    // separators are off so that the text can be read back by PivotClick.
    return locale.toString(units == 0 ? 0.0 : units, 'g', 12);
  };
  return number(p.X) + ";" + number(p.Y);
}

// The colour code, with the yellow darkened enough to read on white.
const QColor GreenLine(0, 128, 0);
const QColor YellowLine(210, 170, 0);
const QColor RedLine(255, 0, 0);
const QColor UnusableShade(215, 215, 215);

// The left margin holds the count labels and the bottom margin holds the angle labels and the axis
// title. Plot, ColumnOf and RowOf all depend on these margins.
constexpr int LeftMargin = 44;
constexpr int RightMargin = 12;
constexpr int TopMargin = 10;
constexpr int BottomMargin = 34;

// The format takes the angle as %1 and the green, yellow and red counts as %2, %3 and %4, in that
// order.
QString countsText(const char* format, const TTiltAngle& a)
{
  return u8(format)
    .arg(angleText(a.Angle))
    .arg(a.Counts.Green)
    .arg(a.Counts.Yellow)
    .arg(a.Counts.Red);
}

// Round steps for the axes: 1, 2 or 5 times a power of ten, at least `least` wide.
double niceStep(double least)
{
  // A zero or negative width gives a step of 1. For the sweep -30..30, least is 60/8 = 7.5: power
  // is 1, then 1, 2 and 5 all fall short and 10 is returned, so ticks fall every 10 degrees.
  if (least <= 0) return 1;
  const double power = std::pow(10.0, std::floor(std::log10(least)));
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (m * power >= least) return m * power;
  // This is reached only if rounding makes 10 × power still fall short of least.
  return 10 * power;
}

} // namespace

// ---- the chart ----

TTiltChart::TTiltChart(const TTiltSweep& Sweep, QWidget* Parent) : QWidget(Parent), FSweep(Sweep)
{
  setObjectName("TiltChart");
  setFocusPolicy(Qt::StrongFocus);
  setMinimumSize(360, 200);
  // FMaxCount starts at 1, so RowOf never divides by zero, even when every count is zero.
  for (const TTiltAngle& a : FSweep.Angles)
    FMaxCount = std::max({FMaxCount, a.Counts.Green, a.Counts.Yellow, a.Counts.Red});
  // The chosen angle starts at the sweep's best one, and stays empty when the sweep has no usable
  // angle.
  FChosen = FSweep.Best;
}

void TTiltChart::Choose(std::size_t Index)
{
  // Out-of-range, unusable and already-chosen indexes are ignored, so chosenChanged fires only on
  // a real change of choice.
  if (Index >= FSweep.Angles.size() || !FSweep.Angles[Index].Usable || FChosen == Index) return;
  FChosen = Index;
  update();
  emit chosenChanged();
}

QRect TTiltChart::Plot() const
{
  return rect().adjusted(LeftMargin, TopMargin, -RightMargin, -BottomMargin);
}

int TTiltChart::ColumnOf(double Angle) const
{
  const QRect plot = Plot();
  // The first and last angles map to the plot's left and right edges. For -30..30 on a plot 500
  // pixels wide, angle 0 lands 250 pixels in. A sweep of one angle maps to the centre.
  const double from = FSweep.Angles.front().Angle, to = FSweep.Angles.back().Angle;
  if (to <= from) return plot.center().x();
  return plot.left() + static_cast<int>(std::lround((Angle - from) / (to - from) * plot.width()));
}

int TTiltChart::RowOf(double Count) const
{
  const QRect plot = Plot();
  // Zero sits on the plot's bottom edge and FMaxCount on its top edge; larger counts rise.
  return plot.bottom() - static_cast<int>(std::lround(Count / FMaxCount * plot.height()));
}

std::optional<std::size_t> TTiltChart::UsableNear(int X) const
{
  std::optional<std::size_t> best;
  // bestDistance is read only once a candidate exists. The strict comparison keeps the earlier
  // angle when two are equally near.
  int bestDistance = 0;
  for (std::size_t i = 0; i < FSweep.Angles.size(); ++i) {
    if (!FSweep.Angles[i].Usable) continue;
    const int d = std::abs(ColumnOf(FSweep.Angles[i].Angle) - X);
    if (!best || d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

void TTiltChart::Step(int Direction)
{
  // Nothing happens without a current choice. Otherwise the walk skips unusable angles in the
  // given direction and stops at either end without wrapping round.
  if (!FChosen) return;
  for (auto i = static_cast<long>(*FChosen) + Direction; i >= 0 && i < static_cast<long>(FSweep.Angles.size());
       i += Direction)
    if (FSweep.Angles[static_cast<std::size_t>(i)].Usable) {
      Choose(static_cast<std::size_t>(i));
      return;
    }
}

void TTiltChart::mousePressEvent(QMouseEvent* Event)
{
  if (Event->button() != Qt::LeftButton) return;
  if (const auto i = UsableNear(Event->position().toPoint().x())) Choose(*i);
}

void TTiltChart::keyPressEvent(QKeyEvent* Event)
{
  // Only the arrow keys are taken; any other key goes to QWidget, so focus keys such as Tab keep
  // working.
  if (Event->key() == Qt::Key_Left)
    Step(-1);
  else if (Event->key() == Qt::Key_Right)
    Step(1);
  else
    QWidget::keyPressEvent(Event);
}

void TTiltChart::paintEvent(QPaintEvent*)
{
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  // An empty sweep gets only the white background: everything below reads the first and last
  // angles.
  if (FSweep.Angles.empty()) return;
  const QRect plot = Plot();
  const auto& angles = FSweep.Angles;

  // Unusable angles: a grey band half a step to each side.
  for (std::size_t i = 0; i < angles.size(); ++i) {
    if (angles[i].Usable) continue;
    // Each band spans the midpoints to its neighbours, and the end bands reach the plot border.
    // For angles at columns 240, 250 and 260, the middle band covers 245 to 255.
    const int left = i == 0 ? plot.left() : (ColumnOf(angles[i - 1].Angle) + ColumnOf(angles[i].Angle)) / 2;
    const int right =
      i + 1 == angles.size() ? plot.right() : (ColumnOf(angles[i].Angle) + ColumnOf(angles[i + 1].Angle)) / 2;
    p.fillRect(QRect(QPoint(left, plot.top()), QPoint(right, plot.bottom())), UnusableShade);
  }

  // Axes with round ticks.
  p.setPen(QPen(Qt::black, 1));
  p.drawRect(plot);
  const QFontMetrics fm = p.fontMetrics();
  const double from = angles.front().Angle, to = angles.back().Angle;
  const double xStep = niceStep((to - from) / 8);
  // Ticks start at the first multiple of the step at or above the first angle. The 1e-9 tolerance
  // keeps the last tick from being lost to rounding: -30..30 by 10 gives seven ticks.
  for (double a = std::ceil(from / xStep) * xStep; a <= to + 1e-9; a += xStep) {
    const int x = ColumnOf(a);
    p.drawLine(x, plot.bottom(), x, plot.bottom() + 4);
    // A tick that rounding left a hair off zero is labelled 0, not a tiny exponent.
    const QString t = angleText(std::fabs(a) < 1e-9 ? 0 : a);
    p.drawText(x - fm.horizontalAdvance(t) / 2, plot.bottom() + 6 + fm.ascent(), t);
  }
  // For a largest count of 37 the step is niceStep(7.4) = 10, giving ticks 0, 10, 20 and 30.
  const double yStep = niceStep(FMaxCount / 5.0);
  for (double c = 0; c <= FMaxCount + 1e-9; c += yStep) {
    const int y = RowOf(c);
    p.drawLine(plot.left() - 4, y, plot.left(), y);
    const QString t = QString::number(static_cast<int>(c));
    p.drawText(plot.left() - 6 - fm.horizontalAdvance(t), y + fm.ascent() / 2, t);
  }
  p.drawText(plot.right() - fm.horizontalAdvance(u8(edstr::TiltAxisAngle)), height() - 2, u8(edstr::TiltAxisAngle));
  p.drawText(2, TopMargin + fm.ascent(), u8(edstr::TiltAxisPoints));

  // The current angle (the drawing as it stands) dashed, the chosen one in blue.
  if (from <= 0 && 0 <= to) {
    p.setPen(QPen(Qt::black, 1, Qt::DashLine));
    p.drawLine(ColumnOf(0), plot.top(), ColumnOf(0), plot.bottom());
  }
  if (FSweep.Best) {
    p.setPen(QPen(GreenLine, 1, Qt::DotLine));
    const int x = ColumnOf(angles[*FSweep.Best].Angle);
    p.drawLine(x, plot.top(), x, plot.bottom());
  }

  // Antialiasing smooths the curves; it is switched off again below so the chosen line stays a
  // sharp two-pixel vertical.
  p.setRenderHint(QPainter::Antialiasing);
  // count picks one class out of an angle's counts, so one path builder serves all three colours.
  auto series = [&](const QColor& colour, auto count) {
    QPainterPath path;
    for (std::size_t i = 0; i < angles.size(); ++i) {
      const QPointF at(ColumnOf(angles[i].Angle), RowOf(count(angles[i].Counts)));
      if (i == 0)
        path.moveTo(at);
      else
        path.lineTo(at);
    }
    p.setPen(QPen(colour, 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
  };
  // Red is drawn first and green last, so green lies on top where the curves overlap.
  series(RedLine, [](const TTiltCounts& c) { return c.Red; });
  series(YellowLine, [](const TTiltCounts& c) { return c.Yellow; });
  series(GreenLine, [](const TTiltCounts& c) { return c.Green; });

  if (FChosen) {
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(0, 0, 255), 2));
    const int x = ColumnOf(angles[*FChosen].Angle);
    p.drawLine(x, plot.top(), x, plot.bottom());
  }
  // A dotted frame shows when the chart has keyboard focus, since only then do the arrow keys move
  // the choice.
  if (hasFocus()) {
    p.setPen(QPen(Qt::gray, 1, Qt::DotLine));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}

// ---- the dialog ----

TTiltForm::TTiltForm(const TTiltSweep& Sweep, const QString& What, QWidget* Parent)
    : QDialog(Parent), FSweep(Sweep)
{
  setWindowTitle(u8(edstr::TiltCaption));
  setObjectName("TiltForm");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(What, this));
  FChart = new TTiltChart(Sweep, this);
  layout->addWidget(FChart, 1);
  auto* legend = new QLabel(u8(edstr::TiltLegend), this);
  legend->setWordWrap(true);
  layout->addWidget(legend);
  FCurrent = new QLabel(this);
  FCurrent->setObjectName("CurrentLabel");
  FBest = new QLabel(this);
  FBest->setObjectName("BestLabel");
  FChosenLabel = new QLabel(this);
  FChosenLabel->setObjectName("ChosenLabel");
  for (QLabel* l : {FCurrent, FBest, FChosenLabel}) layout->addWidget(l);

  auto* pivotRow = new QHBoxLayout;
  FPivotLabel = new QLabel(u8(edstr::TiltPivotLabel).arg(u8(lengthUnit(luMetre).Name)), this);
  FPivotEdit = new QLineEdit(this);
  FPivotEdit->setObjectName("PivotEdit");
  FPivotButton = new QPushButton(u8(edstr::TiltPivotButton), this);
  FPivotButton->setObjectName("PivotButton");
  pivotRow->addWidget(FPivotLabel);
  pivotRow->addWidget(FPivotEdit, 1);
  pivotRow->addWidget(FPivotButton);
  layout->addLayout(pivotRow);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  FApply = new QPushButton(u8(edstr::TiltApply), this);
  FApply->setObjectName("ApplyButton");
  FApply->setDefault(true);
  auto* close = new QPushButton(u8(edstr::TiltClose), this);
  close->setObjectName("CloseButton");
  buttons->addWidget(FApply);
  buttons->addWidget(close);
  layout->addLayout(buttons);

  // The current-angle label is filled only if the sweep holds an angle exactly 0; otherwise it
  // stays empty.
  for (const TTiltAngle& a : Sweep.Angles)
    if (a.Angle == 0) FCurrent->setText(countsText(edstr::TiltCurrent, a));
  FBest->setText(Sweep.Best ? countsText(edstr::TiltBest, Sweep.Angles[*Sweep.Best]) : u8(edstr::TiltNoUsable));
  ShowChosen();
  // Every change of choice on the chart refreshes the chosen label and the Apply button.
  connect(FChart, &TTiltChart::chosenChanged, this, [this] { ShowChosen(); });
  connect(FApply, &QPushButton::clicked, this, [this] {
    // Pressing Apply without a choice does nothing. With a choice, the angle is stored before
    // accept(), so Answer is set whenever the dialog is accepted.
    if (const auto chosen = FChart->Chosen()) {
      FAnswer = FSweep.Angles[*chosen].Angle;
      accept();
    }
  });
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  connect(FPivotButton, &QPushButton::clicked, this, [this] { guarded(this, [this] { PivotClick(); }); });
  // Focus goes to the chart so that the arrow keys move the choice at once.
  FChart->setFocus();
  resize(640, 460);
}

void TTiltForm::ShowChosen()
{
  const auto chosen = FChart->Chosen();
  // Apply stays disabled while there is no chosen angle.
  FApply->setEnabled(chosen.has_value());
  FChosenLabel->setText(chosen ? countsText(edstr::TiltChosen, FSweep.Angles[*chosen]) : QString());
}

void TTiltForm::SetPivot(TTiltPoint Point, const QString& UnitName)
{
  FPivotLabel->setText(u8(edstr::TiltPivotLabel).arg(UnitName));
  FPivotEdit->setText(pointText(Point));
}

void TTiltForm::PivotClick()
{
  QString text = FPivotEdit->text().trimmed();
  // Exactly one semicolon must separate X from Y. Empty text, "1;2;3" or a missing semicolon is
  // reported, and the form stays open.
  const qsizetype semicolon = text.indexOf(';');
  if (semicolon < 0 || text.indexOf(';', semicolon + 1) >= 0) {
    showMessage(this, u8(edstr::TiltPivotForm), TMessageKind::Error);
    return;
  }
  // A comma or a point, as typed points take them.
  text.replace(',', '.');
  // The bound keeps each coordinate, once scaled to model units, within the 32-bit integer range.
  const double limit = INT32_MAX / ModelUnitsPerUnit;
  const auto x = parseFloat(text.left(semicolon).trimmed().toStdString(), strings::LabelTiltPivotX, -limit, limit, '.');
  const auto y = parseFloat(text.mid(semicolon + 1).trimmed().toStdString(), strings::LabelTiltPivotY, -limit, limit, '.');
  // The first coordinate that fails is reported and the form stays open with the text as typed.
  for (const auto* read : {&x, &y})
    if (!read->Ok()) {
      showMessage(this, QString::fromStdString(read->Message), TMessageKind::Error);
      return;
    }
  FNewPivot = TTiltPoint{x.Value * ModelUnitsPerUnit, y.Value * ModelUnitsPerUnit};
  // Closing as Rejected means the result is never Accepted here; the caller tells this case apart
  // by NewPivot being set.
  done(QDialog::Rejected);
}

namespace {

// One sweep about the request's pivot and its dialog: the pivot typed there, if the user
// asked for another sweep; else none, with Answer the angle to apply, if any.
std::optional<TTiltPoint> runTiltSweep(const TTiltRequest& Request, QWidget* Parent, std::optional<double>& Answer)
{
  std::string refusal;
  const std::vector<double> angles = tiltAngles(TiltDefaultFrom, TiltDefaultTo, TiltDefaultStep, refusal);
  // The progress range is the number of angles, and the sweep reports how many are done.
  QProgressDialog progress(u8(edstr::TiltProgress), u8(edstr::TiltCancel), 0, static_cast<int>(angles.size()), Parent);
  progress.setWindowTitle(u8(edstr::TiltCaption));
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(300);
  // Without this, reaching the maximum would reset the dialog before the sweep returns; reset()
  // below closes it explicitly.
  progress.setAutoReset(false);
  progress.setValue(0);
  // Returning false once Cancel is pressed tells sweepTilt to stop.
  const TTiltSweep sweep = sweepTilt(*Request.Section, Request.Element, Request.Pivot, angles, [&](int done, int) {
    progress.setValue(done);
    return !progress.wasCanceled();
  });
  progress.reset();
  // On cancel Answer is left untouched, so the caller applies nothing and sweeps no more.
  if (sweep.Cancelled) return std::nullopt;

  // The request's element is taken to be a wall polyline; its pivot point fills both the heading
  // and the pivot row.
  const auto& wall = static_cast<const TWallPolyLine&>(*Request.Section->FElements[Request.Element]);
  const TTiltPoint pivot = tiltPivotPoint(wall, Request.Pivot);
  const QString unit = QString::fromUtf8(Request.Section->FParametrs.UnitName().c_str());
  QString what;
  // The heading names the pivot: a typed point with its coordinates, the middle (the centroid for
  // a closed outline) or a node number.
  if (Request.Pivot.At)
    what = u8(edstr::TiltAboutPoint).arg(Request.Element).arg(pointText(pivot)).arg(unit);
  else if (Request.Pivot.Middle)
    what = u8(tiltClosedOutline(wall) ? edstr::TiltAboutCentroid : edstr::TiltAboutMiddle).arg(Request.Element);
  else
    what = u8(edstr::TiltAboutNode).arg(Request.Element).arg(Request.Pivot.Node);
  TTiltForm form(sweep, what, Parent);
  form.SetPivot(pivot, unit);
  const int result = runModal(form);
  // A typed pivot takes precedence. Answer is set only when Apply closed the form.
  if (form.NewPivot()) return form.NewPivot();
  if (result == QDialog::Accepted) Answer = form.Answer();
  return std::nullopt;
}

} // namespace

std::optional<double> RunTiltFinder(const TTiltRequest& Request, QWidget* Parent, TTiltPivot* Pivot)
{
  TTiltRequest request = Request;
  // Each typed pivot replaces the whole pivot with that single point and sweeps again. The loop
  // ends when a dialog closes without a new pivot or a sweep is cancelled.
  for (;;) {
    std::optional<double> answer;
    const std::optional<TTiltPoint> typed = runTiltSweep(request, Parent, answer);
    if (!typed) {
      // The pivot is reported only together with an angle to apply.
      if (answer && Pivot != nullptr) *Pivot = request.Pivot;
      return answer;
    }
    request.Pivot = TTiltPivot{};
    request.Pivot.At = *typed;
  }
}

} // namespace sonvela
