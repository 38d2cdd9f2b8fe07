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

} // namespace sonvela::str
