// Texts of the section model shown to the user (UTF-8; stored files hold Windows-1251).
#pragma once

namespace sonvela::strings {

// Name of the section the editor adds to a project without sections.
inline constexpr const char* UntitledSection = "БезНазвания";

// Length units of a section, by FUnit.
inline constexpr const char* UnitNames[] = {"мм", "см", "м", "inch"};

// Control marker labels.
inline constexpr const char* MarkerObstructed = "ОПЗ";
// "ЗПЗ" marks a point within reach of the direct sound. countFieldClasses counts such points as
// Direct, apart from the green, yellow and red ones.
inline constexpr const char* MarkerDirectZone = "ЗПЗ";
// "НО" marks a point without single reflections. The tilt counts add these points to Red, together
// with the late ones.
inline constexpr const char* MarkerNoReflection = "НО";

// Reading a section record.
inline constexpr const char* ErrUnknownElementTag = "Неизвестный тип элемента разреза: ";
// Like every text here that ends in a colon and a space, the rejected value is appended after it.
inline constexpr const char* ErrUnknownSizeTag = "Неизвестный тип размера: ";
inline constexpr const char* ErrUnknownSizeKind = "Неизвестный вид линейного размера: ";
inline constexpr const char* ErrUnknownUnit = "Неизвестная единица длины разреза: ";
inline constexpr const char* ErrNodeIndex = "Номер узла вне списка узлов разреза: ";
// A node of a section record must belong to exactly one element. This text and the next refuse a
// node claimed by several elements or by none.
inline constexpr const char* ErrNodeShared = "Узел разреза принадлежит нескольким элементам: ";
inline constexpr const char* ErrNodeOrphan = "Узел разреза не принадлежит ни одному элементу: ";
inline constexpr const char* ErrElementIndex = "Номер элемента вне списка элементов разреза: ";
inline constexpr const char* ErrNotSound = "Источник звука разреза указывает не на источник: ";
inline constexpr const char* ErrNotCircle = "Размер окружности указывает не на окружность: ";
inline constexpr const char* ErrCircleCentre = "Размер окружности не в центре окружности";
inline constexpr const char* ErrNotSpectatorLine = "Маркер указывает не на линию зрительских мест: ";
inline constexpr const char* ErrMarkerIndex = "Номер точки маркера вне линии: ";
// A marker's text is refused when it is longer than ten characters.
inline constexpr const char* ErrMarkerText = "Длина надписи маркера больше 10: ";
inline constexpr const char* ErrNodesNotEmpty = "Список узлов разреза не пуст";
// "Единица измерения разреза «имя» не изменена: ... в единицах «см» ..."
inline constexpr const char* ErrUnitOutOfRangeStart = "Единица измерения разреза «";
// Closes ErrUnitOutOfRangeStart. The section's unit name goes between the two pieces, and the
// units in which the drawing does not fit follow this text. The range named is the signed 32-bit
// limit counted in thousandths of a unit.
inline constexpr const char* ErrUnitOutOfRangeEnd =
  "» не изменена: размеры чертежа не помещаются в допустимый диапазон координат (±2 147 483 647 тысячных единицы) в единицах ";
// The type and radius of sound sources in the project file's extras.
inline constexpr const char* ErrSourceSection = "Тип источника звука указан для разреза без источника: ";
// Refuses a source type byte that is neither 0, speech, nor 1, music, the two values the extras
// record defines.
inline constexpr const char* ErrSourceType = "Неизвестный тип источника звука: ";
// Refuses a radius outside the record's range of 0 to 2^31 - 1 model units.
inline constexpr const char* ErrSourceRange = "Радиус действия прямого звука вне допустимых пределов";

// Counted items of a section record, for the reader's count check.
inline constexpr const char* WhatSections = "разрезы";
// The What texts name the kind of item whose count failed the reader's check.
inline constexpr const char* WhatNodes = "узлы разреза";
inline constexpr const char* WhatElements = "элементы разреза";
inline constexpr const char* WhatElementNodes = "узлы элемента";
inline constexpr const char* WhatSizes = "размеры";
inline constexpr const char* WhatMarkers = "маркеры";
inline constexpr const char* WhatSources = "источники звука";
inline constexpr const char* WhatUnderlays = "подосновы";
// Refuses an underlay whose section number names no section of the project.
inline constexpr const char* ErrUnderlaySection = "Подоснова указана для несуществующего разреза: ";
inline constexpr const char* ErrUnderlayKind = "Неизвестный вид подосновы: ";
inline constexpr const char* ErrUnderlayPlacement = "Положение подосновы вне допустимых пределов";
inline constexpr const char* ErrUnderlayPath = "Путь к файлу подосновы записан неверно";

// Undo history.
inline constexpr const char* ErrListIndex = "Индекс списка вне границ: ";
// Undo is refused when the change being undone was made in another section.
inline constexpr const char* ErrUndoOtherSection = "Откат невозможен: изменение сделано в другом разрезе";

// The DXF underlay. The first texts are the reader's historical messages.
inline constexpr const char* DxfInvalidFile = "Invalid DXF file";
inline constexpr const char* DxfAssignOnlyDxf = "TDxf.Assign can only assign from other TDxf's";
inline constexpr const char* DxfNoSaveToStream = "TDxf does not yet support saving to a stream";
inline constexpr const char* DxfNoSaveToClipboard = "TDxf does not yet support saving to clipboard format";
inline constexpr const char* DxfNoLoadFromClipboard = "TDxf does not support loading from clipboard format";
// File extension and description under which the picture class knows the format.
inline constexpr const char* DxfExtension = "dxf";
inline constexpr const char* DxfDescription = "Dxf files";
inline constexpr const char* DxfNumberOutOfRange = "Число в файле DXF вне допустимого диапазона";
inline constexpr const char* DxfTooManyObjects = "Файл DXF содержит слишком много объектов";
inline constexpr const char* DxfFileTooLarge = "Файл DXF слишком велик";
inline constexpr const char* DxfCannotOpen = "Не удается открыть файл";
inline constexpr const char* DxfCannotRead = "Не удается прочитать файл DXF";
// Only text DXF is read. The message asks the user to save the drawing again in that form.
inline constexpr const char* DxfBinary =
  "двоичный DXF не поддерживается — сохраните чертеж как текстовый DXF";
// A broken file is not refused outright: the drawing keeps what was read before the break.
inline constexpr const char* DxfTruncated =
  "файл DXF обрезан: показано только то, что удалось прочитать до обрыва";
// Short names of the drawing units of a DXF header ($INSUNITS 0..24).
inline constexpr const char* DxfUnitNames[25] = {
  "", "дюйм", "фут", "миля", "мм", "см", "м", "км", "микродюйм", "мил", "ярд", "ангстрем", "нм", "мкм", "дм",
  "дам", "гм", "Гм", "а. е.", "св. год", "пк", "амер. фут", "амер. дюйм", "амер. ярд", "амер. миля"};

// The command line's first reflections.
// The calculation mode and the command line on a section that has no source.
inline constexpr const char* NoSoundSource = "в разрезе нет источника звука";
// The section number given on the command line names no section of the project.
inline constexpr const char* CliNoSuchSection = "В проекте нет разреза с номером";
inline constexpr const char* CliCalculationFailed = "Не удается рассчитать отражения разреза";
// The calculation left the 32-bit range: "Расчет отражений невозможен: координаты элемента
// № 3 (стена) разреза «Продольный» слишком велики ..."
inline constexpr const char* CalcOutOfRangeStart = "Расчет отражений невозможен: координаты элемента № ";
// Sits between the element's number and kind and the section's name. CalcOutOfRangeEnd follows the
// name, as the example above shows.
inline constexpr const char* CalcOutOfRangeSection = " разреза «";
inline constexpr const char* CalcOutOfRangeEnd =
  "» слишком велики: пути звука выходят за допустимый диапазон координат. Уменьшите чертеж или "
  "переместите элемент ближе к остальным.";
// Element kinds by their record tag, as the messages name them.
inline constexpr const char* ElementKindNames[] = {"контур", "окружность", "источник звука", "стена",
                                                   "зрительское место", "линия зрительских мест",
                                                   "поглощающая поверхность (пол)"};
inline constexpr const char* LabelSectionNumber = "Номер разреза";
// The label of the source type dialog, whose radius the option sets.
inline constexpr const char* LabelSoundRange = "Радиус действия прямого звука:";

// The bitmap underlay.
inline constexpr const char* SubstrateTooLarge = "Подоснова слишком велика для выбранного масштаба";

// The section view.
inline constexpr const char* AutoScaleRegionTooLarge =
  "Область конструкции слишком велика: она не помещается в окне даже в масштабе 1:100000";

// The reflector tilt finder (graphic/tilt.*, the command line's tilt).
inline constexpr const char* TiltNoElement = "В разрезе нет элемента с номером";
// tiltRefusal builds TiltElementWord, a space, the element index, a space and this text. It does
// so for an element that is a TPoglotWall, is not a TWallPolyLine, or has fewer than two nodes.
inline constexpr const char* TiltNotWall = "не является отражающей стеной или потолком";
inline constexpr const char* TiltElementWord = "Элемент";
// Followed by a space and the node number. It is used only when the pivot is neither a given point
// nor the middle and the number lies outside 0 to NodeCount - 1.
inline constexpr const char* TiltNoNode = "У элемента нет узла с номером";
// tiltAngles checks this only after both bounds have passed the angle check.
inline constexpr const char* TiltBadRange = "Начальный угол не может быть больше конечного";
// Given for a step that is not finite or is not above zero.
inline constexpr const char* TiltBadStep = "Шаг угла должен быть больше нуля";
// Given when either bound is not finite or lies beyond TiltAngleLimit. It is checked first, so
// from 200 to 10 gets this text, not the range message.
inline constexpr const char* TiltBadAngle = "Угол должен лежать в пределах от -180 до 180 градусов";
// Followed by a space and the angle count. For example, -30 to 30 by 0.03125 gives floor(1920 +
// 1e-9) + 1 = 1921, which is above TiltMaxAngles of 1000, so the text ends "…: 1921".
inline constexpr const char* TiltTooManyAngles = "Слишком много углов (не более 1000):";
inline constexpr const char* LabelTiltFrom = "Начальный угол";
inline constexpr const char* LabelTiltTo = "Конечный угол";
inline constexpr const char* LabelTiltStep = "Шаг угла";
inline constexpr const char* LabelTiltElement = "Номер элемента";
inline constexpr const char* LabelTiltPivot = "Номер узла";
// The two pivot options exclude each other: a node and the chord's middle cannot both be the
// pivot.
inline constexpr const char* CliPivotTwice = "Нужен только один из параметров --pivot и --pivot-middle";
inline constexpr const char* CliPivotAtTwice = "Параметр --pivot-at не сочетается с --pivot и --pivot-middle";
// The point is read in the section's own unit. sweepTilt converts it to the calculation unit
// before turning the element.
inline constexpr const char* CliPivotAtForm = "Точка поворота задается в единицах разреза как X;Y, например 12.5;3:";
inline constexpr const char* LabelTiltPivotX = "Координата X точки поворота";
inline constexpr const char* LabelTiltPivotY = "Координата Y точки поворота";
// tiltRefusal gives this for a pivot point with a coordinate that is not finite or whose magnitude
// exceeds INT32_MAX. The check is made before any unit conversion.
inline constexpr const char* TiltBadPivotPoint = "Точка поворота лежит за пределами допустимых координат";
inline constexpr const char* CliElementRequired = "Не задан параметр --element";

// What made each result (graphic/result_causes.*). Pieces of one status line.
inline constexpr const char* CausePoint = "Точка";
// CauseMs and the three bracketed delay bands below are pieces joined into one status line,
// together with CausePoint.
inline constexpr const char* CauseMs = "мс";
inline constexpr const char* CauseGood = "(<25 мс)";
inline constexpr const char* CauseFair = "(25-35 мс)";
inline constexpr const char* CauseLate = "(>35 мс)";
// The three marker explanations repeat the labels MarkerObstructed, MarkerDirectZone and
// MarkerNoReflection in front of their meaning.
inline constexpr const char* CauseObstructed = "ОПЗ: между источником и точкой находится преграда";
inline constexpr const char* CauseDirectZone = "ЗПЗ: в пределах действия прямого звука";
inline constexpr const char* CauseNoReflection = "НО: однократных отражений нет";
// CauseFrom, CauseSegment and CauseLength introduce the reflecting element, its segment and the
// path length, which is given in CauseMetres.
inline constexpr const char* CauseFrom = "отражение: элемент";
inline constexpr const char* CauseSegment = "участок";
inline constexpr const char* CauseLength = "длина";
inline constexpr const char* CauseMetres = "м";
// The short note and the longer header below both concern reflectors shorter than 2 m that gave
// first reflections.
inline constexpr const char* ShortReflectorsNote = "Отражатели < 2 м:";
inline constexpr const char* ShortReflectorsHeader =
  "Отражатели короче 2 м, давшие первые отражения (расчет носит ориентировочный характер, п.13.4 СНиП 23-03-2003):";
inline constexpr const char* ElementWord = "Элемент";
// Layers of an exported section.
inline constexpr const char* DxfLayerWalls = "Стены";
// Layer names under which an exported section's walls, floor, seats, source, sizes, markers and
// reflections are written.
inline constexpr const char* DxfLayerFloor = "Пол";
inline constexpr const char* DxfLayerSeats = "Зрители";
inline constexpr const char* DxfLayerSource = "Источник";
inline constexpr const char* DxfLayerSizes = "Размеры";
inline constexpr const char* DxfLayerMarkers = "Маркеры";
inline constexpr const char* DxfLayerReflections = "Отражения";
// Printed by the command line once an export has been written.
inline constexpr const char* CliExportWritten = "Чертеж записан:";

// The results table.
inline constexpr const char* ClassGood = "<25";
// The table's classes match the tilt counts: "<25" is Green, "25-35" is Yellow and ">35" is Red.
inline constexpr const char* ClassFair = "25-35";
inline constexpr const char* ClassLate = ">35";
inline constexpr const char* ColumnSection = "Разрез";
inline constexpr const char* ColumnSeatLine = "Линия мест";
inline constexpr const char* ColumnPoint = "Точка";
inline constexpr const char* ColumnX = "X, м";
inline constexpr const char* ColumnY = "Y, м";
inline constexpr const char* ColumnDelay = "Запаздывание, мс";
inline constexpr const char* ColumnClass = "Класс";
inline constexpr const char* ColumnReflector = "Отражающий элемент";
inline constexpr const char* ColumnSegment = "Сегмент";

// Tracing an underlay.
inline constexpr const char* LabelTraceTolerance = "Допуск стыковки, мм";
// The tracing refusals cover no layer chosen, a layer the drawing lacks, unknown units, and
// nothing that can be transferred.
inline constexpr const char* TraceNothingChosen = "Не выбран ни один слой для переноса";
inline constexpr const char* TraceNoSuchLayer = "В чертеже нет слоя";
inline constexpr const char* TraceBadUnits = "Неизвестные единицы чертежа (допустимы mm, cm, m, in, ft)";
inline constexpr const char* TraceNothingFound = "На выбранных слоях нет линий, которые можно перенести в разрез";
inline constexpr const char* TraceOutOfRange =
  "Перенесенные линии выходят за пределы допустимых координат разреза";
// Unlike TraceOutOfRange, this text concerns the section's drawing region rather than the
// coordinate range.
inline constexpr const char* TraceOutOfRegion =
  "Перенесенные линии выходят за пределы области разреза. Увеличьте область или разместите подоснову иначе";

// Whole-element edits.
inline constexpr const char* ErrRangeCoordinate = "Координата узла вышла бы за пределы допустимого диапазона";

// Seat indicators and late reflections.
inline constexpr const char* SearchOutOfRange =
  "Поздние отражения не рассчитаны: координаты разреза слишком велики";
// Ends with "в проекте " so that one of the three missing-data reasons below can follow it.
inline constexpr const char* SeatNoIndicators = "Показатели зрительских мест не рассчитаны: в проекте ";
inline constexpr const char* SeatNoVolume = "не задан объем зала";
inline constexpr const char* SeatNoEnclosingArea = "не задана площадь ограждающих поверхностей";
// Followed by the frequencies that lack an average absorption coefficient, each closed with
// SeatHz.
inline constexpr const char* SeatNoAverages = "не заданы средние коэффициенты звукопоглощения на частотах ";
inline constexpr const char* SeatHz = " Гц";
inline constexpr const char* ColumnDistance = "R, м";
inline constexpr const char* ColumnG = "G, дБ";
inline constexpr const char* ColumnC80 = "C80, дБ";
inline constexpr const char* ColumnC50 = "C50, дБ";
inline constexpr const char* ColumnD50 = "D50";
inline constexpr const char* ColumnALcons = "%ALcons";
inline constexpr const char* ColumnSti = "STI";
inline constexpr const char* ColumnLateDelay = "Позднее отражение, мс";
inline constexpr const char* ColumnLateElement = "Элемент позднего отражения";
inline constexpr const char* ColumnLateSegment = "Сегмент позднего отражения";
inline constexpr const char* ColumnLateToDirect = "К прямому звуку, дБ";
inline constexpr const char* ColumnLateToReverberation = "К реверберации, дБ";
inline constexpr const char* ColumnStage = "Источник";
// Seven names for the views of the seat indicators, from first reflections through to late
// reflections.
inline constexpr const char* SeatViewNames[7] = {"Первые отражения", "G", "C80", "C50", "D50", "STI",
                                                 "Поздние отражения"};
inline constexpr const char* SeatStiBand = " (по T 2000 Гц)";
// The late-reflection limits appear as 50 ms and 80 ms texts beside the speech-hall and music-hall
// names.
inline constexpr const char* SeatLateSpeech = "позже 50 мс";
inline constexpr const char* SeatLateMusic = "позже 80 мс";
inline constexpr const char* SeatSpeechHall = "речевой зал";
inline constexpr const char* SeatMusicHall = "музыкальный зал";
// The three late-reflection colours split the level relative to the reverberation: at least 0 dB
// is red, 0 to 5 dB weaker is yellow, and more than 5 dB weaker, or no late reflection at all, is
// green.
inline constexpr const char* SeatLateRed = "Позднее отражение не слабее реверберации (≥ 0 дБ): риск эха";
inline constexpr const char* SeatLateYellow = "Позднее отражение слабее реверберации на 0 … 5 дБ";
inline constexpr const char* SeatLateGreen = "Позднее отражение слабее реверберации более чем на 5 дБ или его нет";
inline constexpr const char* SeatOr = " или ";
inline constexpr const char* SeatOutside = "вне ";
inline constexpr const char* SeatObstructed = "Между источником звука и исследуемой точкой находится преграда.";
// The readout is built from the late delay, its level relative to the direct sound and its level
// relative to the reverberation. SeatReadoutNoLate replaces it when there is no late reflection.
inline constexpr const char* SeatReadoutLate = "позднее отражение ";
inline constexpr const char* SeatReadoutToDirect = " дБ к прямому звуку, ";
inline constexpr const char* SeatReadoutToReverberation = " дБ к реверберации";
inline constexpr const char* SeatReadoutNoLate = "поздних отражений нет";
// Six band labels in hertz, written as text for the columns and messages that name frequencies.
inline constexpr const char* SeatBands[6] = {"125", "250", "500", "1000", "2000", "4000"};

} // namespace sonvela::strings
