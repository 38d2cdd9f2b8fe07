// User-visible texts of the base and solve commands of sonvela-cli.
#pragma once

namespace sonvela::str {

inline constexpr const char* CliUsageBase =
  "base [--base BASE.dat]  материалы и штучные звукопоглотители базы в виде JSON";
inline constexpr const char* CliUsageSolve =
  "solve ПРОЕКТ.snv (--material ID | --absorber ID) [--covers N] [--base BASE.dat] [--apply ВЫХОД.snv]  "
  "подбор количества материала до оптимального времени реверберации";
inline constexpr const char* CliBadId = "Номер должен быть целым числом";
inline constexpr const char* CliNoMaterial = "В базе нет материала с номером";
inline constexpr const char* CliNoAbsorber = "В базе нет штучного звукопоглотителя с номером";
inline constexpr const char* CliSolveNothingToAdd = "Добавлять нечего: наилучшее количество равно нулю";
inline constexpr const char* CliMaterialOrAbsorber = "Нужен ровно один из параметров --material и --absorber";

// Usage and version of the tool itself.
inline constexpr const char* CliUsage = "Использование: sonvela-cli КОМАНДА [ПАРАМЕТРЫ]";
inline constexpr const char* CliUsageHelp =
  "       sonvela-cli --help | --version\n"
  "       sonvela-cli КОМАНДА --help";
inline constexpr const char* CliAbout =
  "Проверка зала по разделу 13 СНиП 23-03-2003 без экрана; результаты в виде JSON на стандартном выводе.";
inline constexpr const char* CliCommands = "Команды:";
inline constexpr const char* CliMoreHelp = "Подробнее: man sonvela-cli";

} // namespace sonvela::str
