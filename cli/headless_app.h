// The Qt application the report commands paint with, on a machine with or without a display.
#pragma once
#include <QGuiApplication>
#include <QtGlobal>

#include <cstdio>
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
  // Standard error is for our own messages: Qt's note that it chose a runtime folder of its
  // own (no XDG_RUNTIME_DIR, as under cron or ssh) tells the user nothing.
  static const QtMessageHandler previous = qInstallMessageHandler(
      [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (type == QtWarningMsg && text.contains(QLatin1String("XDG_RUNTIME_DIR"))) return;
        if (previous)
          previous(type, context, text);
        else
          std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
      });
  static int argc = 1;
  static char name[] = "sonvela-cli";
  static char* argv[] = {name, nullptr};
  return std::make_unique<QGuiApplication>(argc, argv);
}

} // namespace sonvela::cli
