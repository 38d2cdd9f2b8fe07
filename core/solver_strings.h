// User-visible texts of the norm's table and the absorber solver (core layer).
#pragma once

namespace sonvela::str {

inline constexpr const char* NormCurvesBadLine = "Ошибка в таблице кривых оптимального времени реверберации, строка";
inline constexpr const char* SolverCoverNotSurface = "Закрываемая поверхность должна быть поверхностью проекта, а не штучным поглотителем";
inline constexpr const char* SolverCoverMissing = "В проекте нет поверхности с таким номером";
inline constexpr const char* SolverCoverPieces = "Штучный звукопоглотитель не закрывает поверхность";

} // namespace sonvela::str
