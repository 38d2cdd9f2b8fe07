// The live reflections option between runs.
#include "editor/live_option.h"

#include "editor/tools/live_tools.h"

#include <QSettings>

namespace sonvela {

namespace {

constexpr const char* LiveReflectionsKey = "Editor/LiveReflections";
bool gKept = false;

QSettings userSettings()
{
  return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("sonvela"), QStringLiteral("sonvela"));
}

} // namespace

void KeepLiveReflectionsAcrossRuns()
{
  gKept = true;
  // A missing key reads as off.
  LiveReflections = userSettings().value(QLatin1String(LiveReflectionsKey), false).toBool();
}

void RememberLiveReflections(bool On)
{
  // Nothing is written until KeepLiveReflectionsAcrossRuns has set gKept.
  if (gKept) userSettings().setValue(QLatin1String(LiveReflectionsKey), On);
}

} // namespace sonvela
