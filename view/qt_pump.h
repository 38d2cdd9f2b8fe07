// The message pump of the running program: one turn of Qt's event processing for WaitEvent.
#pragma once
#include "graphic/context.h"

#include <functional>

namespace sonvela {

// Processes the pending Qt events; if there are none, waits until one arrives and processes it.
class TQtPump : public TMessagePump {
public:
  void ProcessOneMessage() override;

  // Called before every wait, as a window toolkit's idle handler: windows bring the enabled
  // state of their commands up to date there. None by default.
  static inline std::function<void()> OnIdle;
};

} // namespace sonvela
