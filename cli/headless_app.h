// The Qt application the report commands paint with, on a machine with or without a display.
#pragma once
#include <QGuiApplication>

#include <cstdlib>
#include <memory>

namespace sonvela::cli {

// Makes the application unless one runs already (then returns none); without a display the
// offscreen platform is chosen, so PDF and PNG files are written anywhere.
inline std::unique_ptr<QGuiApplication> startHeadlessApplication()
{
  if (QCoreApplication::instance()) return nullptr;
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char name[] = "sonvela-cli";
  static char* argv[] = {name, nullptr};
  return std::make_unique<QGuiApplication>(argc, argv);
}

} // namespace sonvela::cli
