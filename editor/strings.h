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
    "Для привязки графической подосновы откройте графический файл (*.bmp, *.dxf) (нажмите на кнопку "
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
    "Подоснова (*.bmp *.png *.jpg *.jpeg *.tif *.tiff);;DXF (*.dxf)";
inline constexpr const char* SubstrateUnsupported = "Неподдерживаемый формат подложки!";
inline constexpr const char* SubstrateSizeMissing = "Необходимо задать высоту и ширину области";
// %1 is the file, %2 the reason the picture reader gives.
inline constexpr const char* SubstrateBadPicture = "Не удалось прочитать рисунок из файла\n%1\n%2";
// %1 is the file; %2 and %3 the picture's width and height in pixels.
inline constexpr const char* SubstratePictureTooLarge =
    "Рисунок в файле\n%1\nслишком велик (%2 × %3 точек) для подосновы";
// %1 is the file, %2 the reader's message.
inline constexpr const char* SubstrateBadDxf = "Не удалось прочитать чертеж из файла\n%1\n%2";

} // namespace sonvela::edstr
