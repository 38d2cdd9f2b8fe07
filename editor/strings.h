// Texts of the editor window and its dialogs (UTF-8).
#pragma once
#include "ui/strings.h"

namespace sonvela::edstr {

inline constexpr const char* CaptionMiddle = " - Графический редактор - ";

// Tool panel.
inline constexpr const char* ScaleLabel = "Масштаб 1:";
inline constexpr const char* ScaleAuto = "Авто";
inline constexpr const char* ShowAll = "Показать всё";
inline constexpr const char* ShowAllHint = "Показать всё (Home): крупнейший масштаб, в котором видны все элементы";

// Section list.
inline constexpr const char* SectionAdd = "Добавить";
inline constexpr const char* SectionDelete = "Удалить";
inline constexpr const char* SectionChange = "Изменить";
inline constexpr const char* SectionCaption = "Название сечения";
inline constexpr const char* SectionNewPrompt = "Введите название нового сечения";
inline constexpr const char* SectionPrompt = "Введите название сечения";

// Menus.
inline constexpr const char* MenuFile = uistr::MenuFile;
inline constexpr const char* MenuExit = uistr::MenuExit;
inline constexpr const char* MenuEdit = "Правка";
inline constexpr const char* MenuView = "Вид";
inline constexpr const char* MenuSizes = "Размеры";
inline constexpr const char* MenuHelp = uistr::MenuHelp;
inline constexpr const char* HelpUsing = "Использование справки";
inline constexpr const char* HelpFacility = "Последовательность действий";
inline constexpr const char* HelpTutorial = "Учебник-демонстрация";
inline constexpr const char* HelpSnip = uistr::MenuSnip;
inline constexpr const char* HelpSp = uistr::MenuSp;
inline constexpr const char* HelpGuide = uistr::MenuGuide;
inline constexpr const char* HelpAbout = "О программе ...";

// Dimension value dialog.
inline constexpr const char* ValueCaption = "Ввод значения размера";
inline constexpr const char* ValueLabel = "Значение размера";
inline constexpr const char* ValueAccept = "Принять";
inline constexpr const char* ValueCancel = "Отказаться";
// The name the number reader gives the value in its messages.
inline constexpr const char* ValueName = "Размер";

// Region size dialog.
inline constexpr const char* RegionCaption = "Размер области";
inline constexpr const char* RegionUnit = "Единица измерения всех размеров";
inline constexpr const char* RegionWidth = "Ширина области";
inline constexpr const char* RegionHeight = "Высота области";
// The label the height's messages name.
inline constexpr const char* RegionHeightRead = "Толщина области";
inline constexpr const char* RegionAccept = "Принять";
inline constexpr const char* RegionCancel = "Отказаться";
inline constexpr const char* RegionAuto = "Авто";
inline constexpr const char* RegionHelp = "Справка";
inline constexpr const char* UnitMm = "мм";
inline constexpr const char* UnitCm = "см";
inline constexpr const char* UnitM = "м";

// Sound type dialog.
inline constexpr const char* SoundCaption = "Выбор типа источника звука";
inline constexpr const char* SoundKind = "Тип источника звука:";
inline constexpr const char* SoundSpeech = "Речь";
inline constexpr const char* SoundMusic = "Музыка";
inline constexpr const char* SoundRange = "Радиус действия прямого звука:";
inline constexpr const char* SoundRangeSpeech = "8";
inline constexpr const char* SoundRangeMusic = "13";
inline constexpr const char* SoundOk = "ОК";

// Underlay dialog.
inline constexpr const char* SubstrateCaption = "Ввод графической подосновы";
// The underlay button's hint.
inline constexpr const char* SubstrateHint = "Графическая подоснова: рисунок или чертеж DXF под разрезом";
inline constexpr const char* SubstrateExplanation =
    "Для привязки графической подосновы откройте графический файл (*.bmp, *.png, *.jpg, *.tif, *.dxf) (нажмите на кнопку "
    "открыть) и введите реальную ширину и длину изображаемой подосновы. Для DXF формата будет "
    "отображена вычисленная ширина и длина подосновы.";
inline constexpr const char* SubstrateOpen = "Открыть...";
inline constexpr const char* SubstrateWidth = "Ширина подосновы (м):";
inline constexpr const char* SubstrateHeight = "Высота подосновы (м):";
// The names the number readers give the two sizes in their messages.
inline constexpr const char* SubstrateWidthName = "Ширина подосновы (м)";
inline constexpr const char* SubstrateHeightName = "Высота подосновы (м)";
inline constexpr const char* SubstrateWidthInitial = "150";
inline constexpr const char* SubstrateHeightInitial = "100";
inline constexpr const char* SubstrateRegion = "Текущие размеры территории";
inline constexpr const char* SubstrateRegionWidth = "Ширина (м)";
inline constexpr const char* SubstrateRegionHeight = "Высота (м)";
inline constexpr const char* SubstrateResize =
    "Изменить размеры редактируемой территории в соответствии с размерами подосновы";
inline constexpr const char* SubstrateOk = "OK";
inline constexpr const char* SubstrateCancel = "Отмена";
// Pictures as scanned plans come, and DXF drawings (Qt's file dialog filter).
inline constexpr const char* SubstrateFilter =
    "Подоснова (*.bmp *.png *.jpg *.jpeg *.tif *.tiff *.dxf);;Рисунки (*.bmp *.png *.jpg *.jpeg *.tif *.tiff);;"
    "DXF (*.dxf)";
// What the proposal of a drawing's size assumed. %1 is the unit's name, %2 the $INSUNITS code.
inline constexpr const char* SubstrateUnits = "Единицы чертежа: %1 ($INSUNITS %2)";
inline constexpr const char* SubstrateNoUnits =
    "Единицы чертежа не указаны: предложена десятая часть размеров чертежа";
// The units the user tells a drawing is in when its own are missing or wrong: the first item
// keeps what the drawing says; %1 of the next is the unit's name.
inline constexpr const char* SubstrateUnitsChoice = "Единицы чертежа:";
inline constexpr const char* SubstrateUnitsAsDrawing = "как указано в чертеже";
inline constexpr const char* SubstrateUnitsOverridden = "Единицы чертежа заданы вручную: %1";
// A length the user knows, to tell whether the units are right: %1 in metres.
inline constexpr const char* SubstrateLongestLine = "Самая длинная линия чертежа: %1 м";
// An underlay kept with the project whose file cannot be read when the project opens. %1 is
// the section, %2 the file, %3 the reason.
inline constexpr const char* SubstrateMissing = "Подоснова раздела «%1» не показана: файл %2 не удалось прочитать (%3)";
inline constexpr const char* SubstrateFileMissing = "файл не найден";
// Reading a large drawing.
inline constexpr const char* SubstrateReading = "Чтение чертежа...";
// %1 is the file.
inline constexpr const char* SubstrateTruncatedDxf = "Чертеж из файла\n%1\n%2";
// %1 is the file.
inline constexpr const char* SubstrateTruncatedPicture =
    "Рисунок в файле\n%1\nобрезан: файл кончается раньше, чем рисунок; недостающая часть показана серой";
// %1 is the file; %2 and %3 the width and height its header claims.
inline constexpr const char* SubstratePictureAbsurd =
    "Рисунок в файле\n%1\nповрежден: заголовок заявляет %2 × %3 точек, которые не могут уместиться в файле такой "
    "длины";
inline constexpr const char* SubstrateUnsupported = "Неподдерживаемый формат подложки!";
inline constexpr const char* SubstrateSizeMissing = "Необходимо задать высоту и ширину области";
// %1 is the file, %2 the reason the picture reader gives.
inline constexpr const char* SubstrateBadPicture = "Не удалось прочитать рисунок из файла\n%1\n%2";
// %1 is the file; %2 and %3 the picture's width and height in pixels.
inline constexpr const char* SubstratePictureTooLarge =
    "Рисунок в файле\n%1\nслишком велик (%2 × %3 точек) для подосновы";
// %1 is the file, %2 the reader's message.
inline constexpr const char* SubstrateBadDxf = "Не удалось прочитать чертеж из файла\n%1\n%2";

// The reflector tilt finder's dialog. %1 is the element's number, %2 the node's.
inline constexpr const char* TiltCaption = "Подбор наклона отражателя";
inline constexpr const char* TiltAboutNode = "Поворот элемента %1 вокруг его узла %2";
inline constexpr const char* TiltAboutMiddle = "Поворот элемента %1 вокруг середины его хорды";
inline constexpr const char* TiltAboutCentroid = "Поворот элемента %1 вокруг центра его замкнутого контура";
// %2 the point as "X;Y", %3 the section's unit.
inline constexpr const char* TiltAboutPoint = "Поворот элемента %1 вокруг точки %2 %3";
// The pivot row: %1 the section's unit.
inline constexpr const char* TiltPivotLabel = "Точка поворота X;Y, %1:";
inline constexpr const char* TiltPivotButton = "Пересчитать";
inline constexpr const char* TiltPivotForm = "Точку поворота нужно задать как X;Y, например 12,5;3";
inline constexpr const char* TiltProgress = "Расчет отражений при разных углах наклона...";
inline constexpr const char* TiltCancel = "Отмена";
inline constexpr const char* TiltApply = "Применить";
inline constexpr const char* TiltClose = "Закрыть";
// %1 the angle, %2 green, %3 yellow, %4 red points.
inline constexpr const char* TiltCurrent = "Текущий угол %1°: зеленых точек %2, желтых %3, красных %4";
inline constexpr const char* TiltBest = "Лучший угол %1°: зеленых точек %2, желтых %3, красных %4";
inline constexpr const char* TiltChosen = "Выбранный угол %1°: зеленых точек %2, желтых %3, красных %4";
inline constexpr const char* TiltNoUsable = "Нет допустимых углов: отражатель выходит из области или пересекает стены";
inline constexpr const char* TiltLegend =
  "Зеленый — запаздывание <25 мс, желтый — 25-35 мс, красный — >35 мс или нет отражений; "
  "серым отмечены недопустимые углы (выход из области или пересечение стены). "
  "Щелчок по графику выбирает угол.";
inline constexpr const char* TiltAxisAngle = "угол, °";
inline constexpr const char* TiltAxisPoints = "точек";
// Exchange: DXF export, the results table, tracing the underlay.
inline constexpr const char* DxfExportCommand = "Экспорт в DXF…";
inline constexpr const char* DxfExportHint = "Записать разрез в чертеж DXF для программ САПР";
inline constexpr const char* DxfExportFilter = "Чертеж DXF (*.dxf)";
inline constexpr const char* ResultsSaveCommand = "Сохранить результаты…";
inline constexpr const char* ResultsSaveHint = "Записать результаты расчета в таблицу CSV";
inline constexpr const char* ResultsFilter = "Таблица CSV (*.csv)";
inline constexpr const char* ResultsNone = "Результаты расчета есть только в режиме \"Расчет\"";
inline constexpr const char* TraceCommand = "Перенести подложку в разрез…";
inline constexpr const char* TraceHint = "Перенести стены, пол и линии мест со слоев подложки DXF в разрез";
inline constexpr const char* TraceCaption = "Перенести подложку в разрез";
inline constexpr const char* TracePrompt =
  "Укажите роль каждого слоя чертежа. Линии, полилинии и дуги слоев стен и пола соединяются в элементы, "
  "каждый прямой отрезок слоя мест становится линией зрительских мест.";
inline constexpr const char* TraceColumnLayer = "Слой";
inline constexpr const char* TraceColumnColor = "Цвет";
inline constexpr const char* TraceColumnCount = "Объектов";
inline constexpr const char* TraceColumnRole = "Роль";
inline constexpr const char* TraceRoleNone = "не переносить";
inline constexpr const char* TraceRoleWalls = "Стены и потолок";
inline constexpr const char* TraceRoleFloor = "Поглощающий пол";
inline constexpr const char* TraceRoleSeats = "Линии зрительских мест";
inline constexpr const char* TraceTolerance = "Допуск стыковки концов, мм:";
inline constexpr const char* TraceReplace = "заменить предыдущий перенос";
inline constexpr const char* TraceCancel = "Отмена";
inline constexpr const char* TraceNoUnderlay = "Сначала задайте подложку в формате DXF";
inline constexpr const char* TraceDone =
  "Перенесено в разрез: стен и потолков — %1, поглощающих полов — %2, линий зрительских мест — %3.\n"
  "Пропущено: текстов — %4, окружностей — %5, дуг на слоях мест — %6, слишком коротких линий — %7.";

// What the seat lines show in the calculation mode.
inline constexpr const char* SeatViewHint =
  "Что показывают линии зрительских мест: первые отражения или показатели мест";
inline constexpr const char* SeatBandHint = "Октавная полоса показателя";

} // namespace sonvela::edstr
