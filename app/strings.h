// The user-visible texts of the application's own windows (start, check, calculators, absorption, base).
#pragma once

#include "ui/strings.h"

// The core's texts (hall types, the readers' labels and messages) live in core/strings.h; the
// caption, the error box and the hot-help texts every window shares in ui/strings.h.
namespace sonvela::appstr {

// Application
inline constexpr const char* SaveChanges = "Сохранить изменения?";
// File-dialog filter for projects. The pattern in brackets must agree with ProjectExt below, or
// saved files will not show in the dialog.
inline constexpr const char* ProjectFilter = "Файл Sonvela 2006 (*.snv)";
// The extension without its dot: the same letters as the pattern in ProjectFilter.
inline constexpr const char* ProjectExt = "snv";
// Two markers: %1 stands where the target file is named, and %2 follows a blank line for the
// reason. The closing sentence tells the user the old file content is unchanged, so the text fits
// only a save that leaves the file as it was.
inline constexpr const char* SaveFailed = "Не удалось сохранить проект в файл\n%1\n\n%2\n\nПрежнее содержимое файла не изменено.";
// Same layout as SaveFailed, with %1 the file and %2 the reason. Its last sentence tells the user
// the current project is left as it was.
inline constexpr const char* OpenFailed = "Не удалось открыть файл проекта\n%1\n\n%2\n\nТекущий проект не изменен.";
// The project opened, but something of its optional extras was left out: %1 the file, %2 why.
inline constexpr const char* OpenedWithWarnings = "Проект открыт из файла\n%1\n\n%2";
// Three markers: %1 the base file, %2 what went wrong, and %3 the name under which the original
// file is kept before the base is first written. The two adjacent literals join into one string at
// compile time.
inline constexpr const char* BaseReadFailed = "База материалов прочитана не полностью:\n%1\n\n%2\n\nПрочитанная часть доступна. Перед первой записью базы "
                                              "исходный файл будет сохранен как\n%3";
// %1 the base file and %2 the reason, each on its own line after a line break.
inline constexpr const char* BaseSaveFailed = "Не удалось сохранить базу материалов в файл\n%1\n\n%2";
// An installed program's first run could not copy the starter base to the user's data folder:
// %1 the starter, %2 the user's file, %3 why.
inline constexpr const char* BaseSeedFailed =
    "Не удалось скопировать начальную базу материалов\n%1\nв файл\n%2\n\n%3\n\n"
    "Открыта начальная база; при выходе программа попробует записать ее в этот файл.";

// Start window: tool bar hints and menus
inline constexpr const char* HintNew = "Новый расчет";
// HintOpen holds the same text as MenuOpen below. They are separate constants, and changing one
// does not change the other.
inline constexpr const char* HintOpen = "Открыть...";
inline constexpr const char* HintSave = "Сохранить...";
inline constexpr const char* HintHelp = "Справка...";
// These are aliases of the shared texts in ui/strings.h, so the start window's File, Exit and Help
// menus read the same as every other window's.
inline constexpr const char* MenuFile = uistr::MenuFile;
inline constexpr const char* MenuNew = "Новый...";
inline constexpr const char* MenuOpen = "Открыть...";
// Unlike HintSave, MenuSave has no ellipsis; MenuSaveAs, which goes on to a dialog, keeps one.
inline constexpr const char* MenuSave = "Сохранить";
inline constexpr const char* MenuSaveAs = "Сохранить как...";
inline constexpr const char* MenuExit = uistr::MenuExit;
inline constexpr const char* MenuHelp = uistr::MenuHelp;
inline constexpr const char* MenuContents = "Содержание";
inline constexpr const char* MenuSnip = uistr::MenuSnip;
inline constexpr const char* MenuSp = uistr::MenuSp;
inline constexpr const char* MenuGuide = uistr::MenuGuide;
inline constexpr const char* MenuAbout = "О программе...";
// The two check modes of the start window. ModeGabarit has the same text as CheckCaption below but
// is a separate constant.
inline constexpr const char* ModeGabarit = "Проверка объемно-планировочного решения";
inline constexpr const char* ModeGraphic = "Проверка равномерности поступления первых отражений";

// Start frames
inline constexpr const char* FrameAllows = "Позволяет проверить:";
// Numbered lines of the first start frame, shown under FrameAllows. The numbers are part of the
// text, so inserting a line means renumbering the others by hand.
inline constexpr const char* Gabarit1 = "1. Правильность выбора габаритов и формы помещения;";
inline constexpr const char* Gabarit2 = "2. Достоверность глобальной оценки акустики зала по статистической теории;";
inline constexpr const char* Gabarit3 = "3. Расчет по частотной характеристике времени реверберации зала;";
inline constexpr const char* GabaritButton = "Выполнить расчет";
inline constexpr const char* Graphic1 = "1. равномерность поступления в зоны слушательских мест первых отражений от стен и потолка.";
// Two literals joined at compile time into one sentence, with no line break between them.
inline constexpr const char* GraphicNote = "Примечание: Достаточно ранние интенсивные звуковые отражения дополняют прямой звук источника, "
                                           "улучшая слышимость и разборчивость.";
inline constexpr const char* GraphicButton = "Запустить графический редактор и выполнить расчет";

// About box
inline constexpr const char* AboutCaption = "О программе Sonvela '2011 ...";
inline constexpr const char* AboutVersion = "Версия от 11.07.2011";
inline constexpr const char* AboutTitle = "Расчет акустики залов";
inline constexpr const char* AboutPurposeGroup = " Назначение ";
// The leading four spaces indent the first line of the paragraph, as in AboutNorms; the three
// literals form one paragraph.
inline constexpr const char* AboutPurpose =
    "    Программа Sonvela ' 2011 предназначена для проверки габаритов и формы помещения на соблюдение общих "
    "требований к объемно- планировочному решению залов, проверки достоверности глобальной оценки акустики "
    "зала по статистической теории и расчета равномерности поступления первых отражений.";
inline constexpr const char* AboutNorms = "    Расчеты выполняются согласно требованиям: ";
// The inner quotes are escaped, so the norm's title shows in double quotes.
inline constexpr const char* AboutSnip = "СНиП 23-03-2003 \"ЗАЩИТА ОТ ШУМА\".";
inline constexpr const char* AboutGuide =
    "\"Руководство по акустическому проектированию залов многоцелевого назначения средней вместимости\"";
inline constexpr const char* AboutAuthorGroup = " Авторство ";
inline constexpr const char* AboutContact = "С вопросами и предложениями обращаться:";
inline constexpr const char* AboutPhoneCaption = "тел./факс: ";
inline constexpr const char* AboutMailCaption = "e-mail: ";
// Placeholders of this project: the maker's real contacts are not ours to print.
inline constexpr const char* AboutPhone = "+7 (000) 000-00-00 (пример)";
inline constexpr const char* AboutMail = "support@example.org";
inline constexpr const char* AboutSite = "www.example.org";
inline constexpr const char* AboutSiteUrl = "https://www.example.org/";
inline constexpr const char* AboutStartGroup = " С чего начать ";
inline constexpr const char* AboutStartText = "Нажмите эту кнопку и прочитайте справку";
inline constexpr const char* AboutStartButton = "Последовательность действий";
inline constexpr const char* Close = "Закрыть";

// Topic keys of the start window (the others are used as constants where they are shown)
inline constexpr const char* HotHelpConsecution = "HotHelpConsecution";
inline constexpr const char* HotHelpGabaritStart = "HotHelpGabaritStart";
inline constexpr const char* HotHelpGraphicStart = "HotHelpGraphicStart";

// Check window
inline constexpr const char* CheckCaption = "Проверка объемно-планировочного решения";
inline constexpr const char* LabelObject = "Объект";
inline constexpr const char* LabelType = "Тип зала:";
inline constexpr const char* LabelLength = "Длина зала по его центральной оси, м:";
inline constexpr const char* LabelFloor = "Площадь пола зала, кв м:";
inline constexpr const char* LabelVolume = "Общий воздушный объем зала, куб м:";
inline constexpr const char* LabelEnclosing = "Площадь ограждающих конструкций в зале (пол, стены, потолок), кв м:";
inline constexpr const char* LabelSeats = "Количество зрительских мест, шт:";
inline constexpr const char* CalcHint = "Калькулятор";
inline constexpr const char* BtnCalcCoef = "Расчет коэффициента звукопоглощения...";
// Six octave bands from 125 to 4000 Hz, each twice the one before. BandLabels, BandCaptions and
// BandNames hold the same band at the same index: with a space before the unit, without it, and as
// bare numbers.
inline constexpr const char* BandLabels[6] = {"125 Гц", "250 Гц", "500 Гц", "1000 Гц", "2000 Гц", "4000 Гц"};
inline constexpr const char* InputGroup = "Исходные данные для проверки объемно-планировочного решения ";
inline constexpr const char* InputGroupLine = "и расчета частотной характеристики времени реверберации зала:";
inline constexpr const char* AlphaGroup = "Средний коэффициент звукопоглощения в зале в октавных полосах:";
inline constexpr const char* RunCheck = "Выполнить расчет";
// Shown after a check when no report module is built in: the check itself runs, and only the
// report is left out.
inline constexpr const char* ReportNotReady = "Проверка выполнена. Модуль отчета в этой сборке отсутствует, отчет не показан.";

// Calculators
inline constexpr const char* AreaCaption = "Вычисление площади пола зала";
inline constexpr const char* VolumeCaption = "Вычисление объема зала";
inline constexpr const char* CalcWidth = "Ширина зала, м:";
inline constexpr const char* CalcLength = "Длина зала, м:";
inline constexpr const char* CalcHeight = "Высота зала, м:";
// Short field names for messages about the calculators' inputs: CalcWidth, CalcLength and
// CalcHeight without the colon and unit.
inline constexpr const char* MsgWidth = "Ширина зала";
inline constexpr const char* MsgCalcLength = "Длина зала";
inline constexpr const char* MsgHeight = "Высота зала";
inline constexpr const char* Ok = "OK";

// Absorption window
inline constexpr const char* AbsorptionCaption = "Расчет среднего коэффициента звукопоглощения в зале ";
inline constexpr const char* FormulaLine = "Расчет выполняется по формулам 3, 4 п.7.4 СНиП 23-03-2003";
inline constexpr const char* PageInput = "Исходные данные";
inline constexpr const char* PageResults = "Результаты расчета";
inline constexpr const char* Add = "Добавить";
inline constexpr const char* Delete = "Удалить";
inline constexpr const char* Change = "Изменить";
inline constexpr const char* Help = "Справка";
// The same six bands as BandLabels, with no space between number and unit.
inline constexpr const char* BandCaptions[6] = {"125Гц", "250Гц", "500Гц", "1000Гц", "2000Гц", "4000Гц"};
// The bands as bare numbers, index for index with BandCaptions, for example index 2 is "500".
inline constexpr const char* BandNames[6] = {"125", "250", "500", "1000", "2000", "4000"};
inline constexpr const char* MaterialCaption = "Материал:";
inline constexpr const char* MaterialNotChosen = "не выбран";
// Messages naming the missing part of an entry: no absorber chosen, no amount, no surface chosen.
inline constexpr const char* NoEntry = "Не выбран звукопоглотитель";
inline constexpr const char* NoEntryAmount = "Площадь";
inline constexpr const char* NoEntryKind = "Не выбрана поверхность";
// Surfaces are given by a sound absorption coefficient, while piece absorbers (PieceValues) are
// given by an equivalent absorption area.
inline constexpr const char* SurfaceValues = "Коэффициент звукопоглощения поверхности";
inline constexpr const char* NoMaterial = "Не выбран материал";
// Each prefix ends in a space, so a name can follow it directly.
inline constexpr const char* SurfacePrefix = "Поверхность: ";
inline constexpr const char* SurfaceAmount = "Площадь:";
inline constexpr const char* SurfaceMaterial = "Материал";
inline constexpr const char* PiecePrefix = "Штучный звукопоглотитель: ";
inline constexpr const char* PieceAmount = "Количество:";
inline constexpr const char* PieceMaterial = "Объект";
inline constexpr const char* PieceValues = "Эквивалентная площадь звукопоглощения";
inline constexpr const char* ColFrequency = "Частота (Гц)";
inline constexpr const char* ColEquivArea = "Эквивалентная площадь звукопоглощения";
inline constexpr const char* ColAverage = "Средний коэффициент звукопоглощения";
inline constexpr const char* TotalArea = "Суммарная площадь ограждающей поверхности, м кв:";
inline constexpr const char* NewEntryCaption = "Новый объект";
inline constexpr const char* NewEntryPrompt = "Введите название нового звукопоглотителя";
inline constexpr const char* DuplicateName = "Ошибка! Такое название уже есть в базе, попробуйте ввести другое название";
// The question is built as DeletePrefix, the item's name, then DeleteSuffix, for example "Удалить
// Материал 1 ?" with a space before the mark.
inline constexpr const char* DeletePrefix = "Удалить ";
inline constexpr const char* DeleteSuffix = " ?";
inline constexpr const char* NothingToChange = "Не выбран объект для изменения";

// Materials base window
inline constexpr const char* BaseCaption = "База материалов и штучных звукопоглотителей";
// The two kinds of base item. Surfaces are measured by area in square metres (SurfaceAmountLabel)
// and pieces by count (PieceAmountLabel).
inline constexpr const char* KindPieces = "Штучные звукопоглотители";
inline constexpr const char* KindSurfaces = "Поверхности";
inline constexpr const char* FullName = "Полное название:";
inline constexpr const char* NoQuickName = "Не использовать данный элемент базы при создании быстрого названия";
inline constexpr const char* SurfaceAmountLabel = "Площадь поверхности, м кв";
// For a piece absorber the values are areas in square metres per piece, unlike the coefficients of
// surfaces.
inline constexpr const char* PieceGroup = "Эквивалентная площадь звукопоглощения, м кв";
inline constexpr const char* PieceAmountLabel = "Количество штучных поглотителей, шт.";
inline constexpr const char* PieceAmountMsg = "Количество штучных поглотителей";
inline constexpr const char* Choose = "Выбрать";
inline constexpr const char* NewPieceCaption = "Штучный звукопоглотитель";
inline constexpr const char* NewPiecePrompt = "Введите название нового штучного звукопоглотителя";
inline constexpr const char* NewMaterialCaption = "Материал";
inline constexpr const char* NewMaterialPrompt = "Введите название нового материала";

// The absorber solver ("Подбор материала...") of the absorption window.
inline constexpr const char* SolverButton = "Подбор материала...";
inline constexpr const char* SolverCaption = "Подбор материала";
// Two literals joined into one sentence: the solver looks for the amount at which the
// reverberation time at 500 and 1000 Hz comes closest to the optimum.
inline constexpr const char* SolverIntro =
    "Количество материала или штучных звукопоглотителей, при котором время реверберации на 500 и 1000 Гц ближе всего к оптимальному";
inline constexpr const char* SolverKind = "Что добавить:";
inline constexpr const char* SolverMaterial = "Материал:";
inline constexpr const char* SolverCovers = "Закрывает поверхность:";
// The choice in the covers list when the new material lies on top of the room's surfaces instead
// of replacing one of them.
inline constexpr const char* SolverCoversNone = "(не закрывает, добавляется)";
inline constexpr const char* SolverArea = "Площадь, м кв:";
inline constexpr const char* SolverCount = "Количество, шт:";
inline constexpr const char* SolverColBand = "Частота (Гц)";
inline constexpr const char* SolverColTime = "Время реверберации, с";
inline constexpr const char* SolverColVerdict = "Оценка";
// The verdict when the best amount brings both bands within the allowed limits; SolverNotReached
// below covers the other case.
inline constexpr const char* SolverReached = "Время реверберации на 500 и 1000 Гц укладывается в допустимые пределы.";
// %1 the departure from T_опт in percent.
inline constexpr const char* SolverNotReached =
    "Ни при каком количестве время реверберации на 500 и 1000 Гц не укладывается в допустимые пределы: "
    "наилучшее количество отличается от оптимального на %1 %.";
// The counterpart of SolverNotReached for the case where no amount yields a reverberation time at
// all; it has no marker.
inline constexpr const char* SolverNoTime =
    "Ни при каком количестве время реверберации на 500 и 1000 Гц не определено.";
// Shown in the solver when the base has no item of the chosen kind, surfaces or pieces.
inline constexpr const char* SolverEmptyBase = "В базе нет материалов этого вида";
inline constexpr const char* SolverApply = "Добавить в проект";
// Shown when the best amount found is zero, so applying would add nothing to the project.
inline constexpr const char* SolverZero = "Добавлять нечего: наилучшее количество равно нулю";

} // namespace sonvela::appstr
