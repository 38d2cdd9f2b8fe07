// Steps that drive the real editor window from inside its own loop, for the window tests.
#pragma once
#include <QObject>
#include <QTimer>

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

} // namespace sonvela::testing
