// Steps that drive the real editor window from inside its own loop, for the window tests.
#pragma once
#include <QApplication>
#include <QMouseEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>

namespace sonvela::testing {

// Steps run one after another inside the editor's own loop, each on a timer tick, so the event
// a step stores is raised by the waiting loop before the next step runs. While InDialog is set
// (by the step that opens a scripted dialog, cleared by the dialog's script) the next step
// waits, as a user cannot reach the editor behind a modal dialog.
class TSteps {
public:
  void Add(std::function<void()> Step) { FSteps.push_back(std::move(Step)); }
  void Start() { Next(); }
  bool Done() const { return FSteps.empty(); }
  bool InDialog = false;

private:
  void Next()
  {
    QTimer::singleShot(10, &FContext, [this] {
      if (FSteps.empty()) return;
      if (InDialog) return Next();
      auto step = std::move(FSteps.front());
      FSteps.pop_front();
      step();
      Next();
    });
  }
  std::deque<std::function<void()>> FSteps;
  QObject FContext;  // a timer still due when the steps go is dropped with them
};

// A mouse event at a pixel of Target, as the window system delivers it: a press holds its
// button, a move or a release holds none.
inline void sendMouse(QWidget* Target, QEvent::Type Type, QPointF At, Qt::MouseButton Button)
{
  const Qt::MouseButtons held = Type == QEvent::MouseButtonPress || Type == QEvent::MouseButtonDblClick
                                    ? Qt::MouseButtons(Button)
                                    : Qt::NoButton;
  QMouseEvent e(Type, At, Target->mapToGlobal(At), Button, held, Qt::NoModifier);
  QApplication::sendEvent(Target, &e);
}

} // namespace sonvela::testing
