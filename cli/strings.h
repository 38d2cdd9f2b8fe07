// User-visible texts of sonvela-cli: what each command does, its options' help and the
// refusals of its command line.
#pragma once

namespace sonvela::str {

// Usage and version of the tool itself.
inline constexpr const char* CliUsage = "Использование: sonvela-cli КОМАНДА [ПАРАМЕТРЫ]";
// printUsage writes this right after CliUsage; its two lines are one literal joined by "\n".
inline constexpr const char* CliUsageHelp =
  "       sonvela-cli --help | --version\n"
  "       sonvela-cli КОМАНДА --help";
// printUsage sets it between blank lines, ahead of the list of commands.
inline constexpr const char* CliAbout =
  "Проверка зала по разделу 13 СНиП 23-03-2003 без экрана; результаты в виде JSON на стандартном выводе.";
// Heads the list where printUsage writes each registered command's Usage(), indented two spaces,
// in the order of the map's names.
inline constexpr const char* CliCommands = "Команды:";
// Closes the top-level usage, after the last command's line.
inline constexpr const char* CliMoreHelp = "Подробнее: man sonvela-cli";

// The command line of one command.
inline constexpr const char* CliUsagePrefix = "Использование:";
// MissingMessage adds a space and the row's name, and only for rows given no `missing` text of
// their own.
inline constexpr const char* CliNotGiven = "Не задан параметр";
// EOutputFailed adds ": " and the system's text of the error number, or of EIO when none was
// recorded.
inline constexpr const char* CliOutputFailed = "Не удается записать стандартный вывод";

// What each command does.
inline constexpr const char* CliAboutAverages = "эквивалентная площадь и средние коэффициенты звукопоглощения";
// As an `about` text it must stay one line: PrintHelp prints it under the synopsis, and the
// top-level list prints it after the synopsis and two spaces.
inline constexpr const char* CliAboutBase = "материалы и штучные звукопоглотители базы в виде JSON";
inline constexpr const char* CliAboutCheck = "проверка объемно-планировочного решения и реверберации";
inline constexpr const char* CliAboutDxf = "объекты, слои и размеры чертежа DXF";
inline constexpr const char* CliAboutExport =
  "разрез в чертеж DXF (мм) со слоями по ролям и результатами расчета";
inline constexpr const char* CliAboutGeometry = "лист геометрии разреза в файл PDF или рисунок разреза в файл PNG";
inline constexpr const char* CliAboutIndicators =
  "показатели зрительских мест (G, C80, C50, D50, %ALcons, STI) и поздние отражения на линиях мест разреза";
// Names the --csv option in its own words, so it has to follow that option's name.
inline constexpr const char* CliAboutReflections =
  "первые отражения на линиях зрительских мест разреза (--csv: таблица для электронных таблиц)";
inline constexpr const char* CliAboutReport = "отчет о проверке зала в файл PDF";
inline constexpr const char* CliAboutResave = "прочитать проект и записать его заново";
inline constexpr const char* CliAboutSolve = "подбор количества материала до оптимального времени реверберации";
inline constexpr const char* CliAboutTilt = "подбор наклона отражателя";
inline constexpr const char* CliAboutTrace = "стены, пол и линии мест со слоев чертежа в разрез";

// Help of the arguments and options.
inline constexpr const char* CliHelpProject = "файл проекта";
// Shown in PrintHelp's help column, aligned after the widest row text.
inline constexpr const char* CliHelpBase = "база материалов (по умолчанию та, с которой работает программа)";
inline constexpr const char* CliHelpAveragesBase =
  "база материалов, с которой связываются записи проекта (без нее — значения, записанные в проекте)";
// Defaults stated in help texts are not applied by any reader: Parse leaves the fields of rows not
// given untouched, so the field's initial value must match the text.
inline constexpr const char* CliHelpSection = "номер разреза, считая с 0 (по умолчанию 0)";
// "больше 0 и меньше 1000" matches numberBetweenReader's strict test: 0 and 1000 themselves are
// refused.
inline constexpr const char* CliHelpRange = "радиус действия прямого звука источника, м (больше 0 и меньше 1000)";
// The default is localeDecimalMark(), which falls back to '.' for a mark it cannot use.
inline constexpr const char* CliHelpDecimal = "разделитель дробной части (по умолчанию принятый в системе)";
inline constexpr const char* CliHelpCheckProject = "файл проекта (без него — значения нового проекта)";
// "от 0 до 7" includes both ends, as integerReader does.
inline constexpr const char* CliHelpType = "тип зала, от 0 до 7";
inline constexpr const char* CliHelpVolume = "общий воздушный объем зала, м куб";
inline constexpr const char* CliHelpLength = "длина зала, м";
inline constexpr const char* CliHelpFloor = "площадь пола, м кв";
inline constexpr const char* CliHelpSeats = "число мест";
inline constexpr const char* CliHelpEnclosing = "площадь ограждающих поверхностей, м кв";
// With the comma as decimal mark, the six values are separated by ";" because the comma sits
// inside the numbers.
inline constexpr const char* CliHelpAlpha =
  "средние коэффициенты звукопоглощения шести октав (при --decimal , — через точку с запятой)";
inline constexpr const char* CliHelpVars = "и переменные отчета о проверке";
inline constexpr const char* CliHelpCheckDecimal = "разделитель дробной части чисел и текстов отчета";
inline constexpr const char* CliHelpDxfFile = "чертеж DXF";
inline constexpr const char* CliHelpExportDxf = "чертеж DXF, в который записывается разрез";
// The default has two steps: the section's scale, and 1:100 when the section has none.
inline constexpr const char* CliHelpExportScale = "масштаб 1:N, по которому задается размер стрелок, флажков маркеров и текстов (по умолчанию масштаб разреза, без него 1:100)";
inline constexpr const char* CliHelpSheet = "лист геометрии в файл PDF";
inline constexpr const char* CliHelpPicture = "рисунок разреза в файл PNG";
inline constexpr const char* CliHelpScale = "масштаб 1:N (по умолчанию масштаб разреза)";
inline constexpr const char* CliHelpCsv = "таблица для электронных таблиц вместо JSON";
inline constexpr const char* CliHelpIndicatorsCsv = "таблица для электронных таблиц вместо JSON, последняя строка — точка источника";
inline constexpr const char* CliHelpCsvDecimal = "разделитель дробной части в таблице (по умолчанию принятый в системе)";
inline constexpr const char* CliHelpReportOut = "файл отчета";
inline constexpr const char* CliHelpResaveIn = "проект, который читается";
inline constexpr const char* CliHelpResaveOut = "файл, в который он записывается";
inline constexpr const char* CliHelpMaterial = "добавляемый материал базы";
inline constexpr const char* CliHelpAbsorber = "добавляемый штучный звукопоглотитель базы";
inline constexpr const char* CliHelpCovers = "материал укладывается поверх поверхности проекта с этим номером (с 0)";
inline constexpr const char* CliHelpApply = "записать проект с добавленным материалом";
inline constexpr const char* CliHelpElement = "номер стены в разрезе, считая с 0";
// The stated default 0 must be the field's initial value, as for the angles below.
inline constexpr const char* CliHelpPivot = "номер узла, вокруг которого поворачивается стена (по умолчанию 0)";
inline constexpr const char* CliHelpPivotMiddle = "поворот вокруг середины хорды стены";
inline constexpr const char* CliHelpPivotAt = "точка поворота X;Y в единицах разреза";
inline constexpr const char* CliHelpFrom = "начальный угол, градусы (по умолчанию -30)";
inline constexpr const char* CliHelpTo = "конечный угол, градусы (по умолчанию 30)";
inline constexpr const char* CliHelpStep = "шаг угла, градусы (по умолчанию 0.5)";
inline constexpr const char* CliHelpDrawing = "чертеж DXF";
inline constexpr const char* CliHelpWalls = "слои стен";
inline constexpr const char* CliHelpFloorLayers = "слои поглощающего пола";
inline constexpr const char* CliHelpSeatLayers = "слои линий зрительских мест";
// Strict bounds as in numberBetweenReader: 0 and 1000 mm are refused; the stated default is 5 mm.
inline constexpr const char* CliHelpTolerance = "допуск стыковки концов, мм (больше 0 и меньше 1000; по умолчанию 5)";
// The listed unit names are what the user types, so any change to the accepted names must be made
// here too.
inline constexpr const char* CliHelpUnits =
  "единицы чертежа, если в нем они не указаны или указаны неверно (mm, cm, m, in, ft)";
inline constexpr const char* CliHelpTraceProject = "проект, в который добавляется разрез (по умолчанию новый)";
inline constexpr const char* CliHelpSectionName =
  "имя разреза (по умолчанию имя файла чертежа); разрез с этим именем заменяется";
// Without a type and radius the source is speech with 8 m; the form is the one CliBadSource spells
// out.
inline constexpr const char* CliHelpSource =
  "источник звука в точке X;Y, м; тип speech (речь) или music (музыка) и радиус действия прямого звука, м "
  "(без них речь, 8 м)";
inline constexpr const char* CliHelpTraceOut = "файл проекта, который записывается";

// Refusals of the base and solve commands.
inline constexpr const char* CliBadId = "Номер должен быть целым числом";
inline constexpr const char* CliNoMaterial = "В базе нет материала с номером";
inline constexpr const char* CliNoAbsorber = "В базе нет штучного звукопоглотителя с номером";
inline constexpr const char* CliSolveNothingToAdd = "Добавлять нечего: наилучшее количество равно нулю";
// Its wording asks for exactly one of the two, the rule OneOf keeps when it is given a `missing`
// text.
inline constexpr const char* CliMaterialOrAbsorber = "Нужен ровно один из параметров --material и --absorber";

// Refusals of the reflections, tilt and trace commands.
inline constexpr const char* CliEmptySectionName = "Имя разреза не может быть пустым";
// Spells out both accepted forms, X;Y and X;Y;ТИП;РАДИУС, with the two type names, so it must
// change along with the parsing of a source.
inline constexpr const char* CliBadSource =
  "Источник задается как X;Y или X;Y;ТИП;РАДИУС: координаты и радиус в метрах, тип speech или music";
inline constexpr const char* LabelSourceX = "X источника, м";
inline constexpr const char* LabelSourceY = "Y источника, м";

} // namespace sonvela::str
