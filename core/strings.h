// The user-visible texts of the Qt-free core, in one place (UTF-8).
#pragma once

namespace sonvela::str {

// Hall types, in the order of the check window's type list.
inline constexpr const char* HallTypes[8] = {
  "Зал драматического театра, аудитории, конференц-зал",
  "Зал музыкально-драматического театра (оперетта)",
  "Зал театра оперы и балета",
  "Концертный зал камерной музыки",
  "Концертный зал симфонической музыки",
  "Зал хоровых и органных концертов",
  "Многоцелевой зал",
  "Концертный зал современной эстрадной музыки (киноконцертный зал)",
};

// Norm ranges as the report prints them, by hall type.
inline constexpr const char* VolumePerSeatNorms[8] = {"4-5", "5-7", "6-8", "6-8", "8-10", "10-12", "4-6", "4-6"};
inline constexpr const char* MaxLengthNorms[8] = {"24-25", "28-29", "30-32", "20-22", "42-46", "42-46", "30-34", "48-50"};

// Verdicts of the check: the first text when the verdict holds, the second when it does not.
inline constexpr const char* VolumePerSeatOk = "Удельный воздушный объем на одно зрительское место удовлетворяет требованиям СНиП";
inline constexpr const char* VolumePerSeatBad = "Удельный воздушный объем на одно зрительское место НЕудовлетворяет требованиям СНиП";
inline constexpr const char* LengthOk = "условие выполняется";
inline constexpr const char* LengthBad = "условие НЕвыполняется";
inline constexpr const char* LengthToWidthOk = "соответствует требованию СНиП: 1 < L/B < 2";
inline constexpr const char* LengthToWidthBad = "НЕсоответствует требованию СНиП: 1 < L/B < 2";
inline constexpr const char* WidthToHeightOk = "соответствует требованию СНиП: 1 < B/H < 2";
inline constexpr const char* WidthToHeightBad = "НЕсоответствует требованию СНиП: 1 < B/H < 2";
inline constexpr const char* CritFreqBelow = "т.к. Fкр < 125, то определяем время реверберации в зале";
inline constexpr const char* CritFreqAbove = "т.к. Fкр > 125, то дальнейший расчет носит ориентировочный характер";
inline constexpr const char* ReverbBandOk = "Соответствует допустимым пределам";
inline constexpr const char* ReverbBandBad = "НЕ соответствует допустимым пределам";
inline constexpr const char* SpacePlanningOk = "В данном зале выдержаны основные требования к его объемно-планировочному решению";
inline constexpr const char* SpacePlanningBad = "В данном зале НЕ выдержаны основные требования к его объемно-планировочному решению";
inline constexpr const char* ReverbApproximateOk = "";
inline constexpr const char* ReverbApproximate = "Расчет реверберации носит ориентировочный характер";
inline constexpr const char* ReverbAllOk = "Во всех областях частот время реверберации зала соответствует СНиП";
inline constexpr const char* ReverbAllBad = "Время реверберации зала по некоторым частотам не укладывается в допустимые пределы";

// Timbre verdicts on the bass ratio K_Н and the treble ratio K_В.
inline constexpr const char* BassInNorm = "Баланс низких частот в норме";
inline constexpr const char* BassLow = "Недостаток низких частот (звучание сухое)";
inline constexpr const char* BassHigh = "Избыток низких частот (звучание гулкое)";
inline constexpr const char* TrebleInNorm = "Баланс высоких частот в норме";
inline constexpr const char* TrebleLow = "Недостаток высоких частот (звучание глухое)";
inline constexpr const char* TrebleHigh = "Избыток высоких частот (звучание резкое)";
// A ratio that needs a band without a reverberation time has no value.
inline constexpr const char* RatioUndefined = "не определено";

// Number readers; %s is the field's label, %8.3f and %d the bounds.
inline constexpr const char* NumberMalformed = "Число \"%s\" записано неверно";
inline constexpr const char* FloatOutOfRange = "Число \"%s\" должно быть больше, чем %8.3f и меньше, чем %8.3f";
inline constexpr const char* IntegerOutOfRange = "Число \"%s\" должно быть больше, чем %d и меньше, чем %d";
// A whole number whose bounds are both accepted (a number in a list, a hall type), as the
// command line names them; the second when there is no upper bound.
inline constexpr const char* IntegerOutOfBounds = "Число \"%s\" должно быть не меньше %d и не больше %d";
inline constexpr const char* IntegerBelowBound = "Число \"%s\" должно быть не меньше %d";

// Labels of the check's inputs in the readers' messages.
inline constexpr const char* LabelHallType = "Тип зала";
inline constexpr const char* LabelLength = "Длина зала по его центральной оси, м";
inline constexpr const char* LabelVolume = "Общий воздушный объем зала, м куб";
inline constexpr const char* LabelFloorArea = "Площадь пола зала, м кв";
inline constexpr const char* LabelEnclosingArea = "Площадь ограждающих конструкций в зале, м кв";
inline constexpr const char* LabelAlpha[6] = {
  "Средний коэффициент звукопоглощения в зале на частоте 125Гц",
  "Средний коэффициент звукопоглощения в зале на частоте 250Гц",
  "Средний коэффициент звукопоглощения в зале на частоте 500Гц",
  "Средний коэффициент звукопоглощения в зале на частоте 1000Гц",
  "Средний коэффициент звукопоглощения в зале на частоте 2000Гц",
  "Средний коэффициент звукопоглощения в зале на частоте 4000Гц",
};
inline constexpr const char* LabelSeats = "Количество зрительских мест";

// Category roots of the materials base.
inline constexpr const char* SurfaceMaterialsRoot = "Поверхности";
inline constexpr const char* PieceAbsorbersRoot = "Штучные звукопоглотители";

// Reading errors of the base file, the surface list and the project file.
inline constexpr const char* BadParentIndex = "Неверная ссылка на родительский элемент базы материалов";
inline constexpr const char* ParentCycle = "Элементы базы материалов ссылаются друг на друга по кругу";
inline constexpr const char* MaterialItems = "элементов базы материалов";
inline constexpr const char* SurfaceEntries = "звукопоглотителей";
inline constexpr const char* NoSuchEntry = "Нет звукопоглотителя с названием";
inline constexpr const char* UnknownHallType = "неизвестный тип зала: ";
inline constexpr const char* ProjectUnreadable = "Не удается прочитать файл проекта";
// The optional block of extras after the surface list (core/project_extras.h).
inline constexpr const char* ExtrasDamaged =
  "Дополнительные данные в конце файла проекта повреждены, проект открыт без них (тип и радиус источников звука и т. п. приняты по умолчанию): ";
inline constexpr const char* ExtrasRecordSkipped = "Запись дополнительных данных проекта не прочитана";
inline constexpr const char* ExtrasBadSignature = "неизвестные данные после списка поверхностей";
inline constexpr const char* ExtrasNewerVersion = "блок записан более новой версией программы, версия ";
inline constexpr const char* ExtrasBadLength = "длина блока не совпадает с длиной файла";
inline constexpr const char* ExtrasBadChecksum = "контрольная сумма не совпадает";
inline constexpr const char* ExtrasBadRecord = "запись выходит за пределы блока";
inline constexpr const char* BaseUnreadable = "Не удается прочитать базу материалов";

// Files as a whole: opening, reading, writing; %-free, the path follows the text.
inline constexpr const char* CannotOpenFile = "Не удается открыть файл";
inline constexpr const char* CannotReadFile = "Не удается прочитать файл";
inline constexpr const char* CannotWriteFile = "Не удается записать файл";
inline constexpr const char* CannotCreateTemporary = "Не удается создать временный файл в папке";
inline constexpr const char* CannotKeepCopy = "Не удается сохранить копию файла";
inline constexpr const char* NotARegularFile = "это не обычный файл";
inline constexpr const char* FolderNotWritable = "нет права записи в папку";
inline constexpr const char* FileWriteProtected = "файл защищен от записи";
inline constexpr const char* FileTooLarge = "слишком велик";
inline constexpr const char* FileSizeLimit = "читаются файлы не больше 1 ГиБ";
inline constexpr const char* ByteUnit = "байт";
inline constexpr const char* FileChangedWhileReading = "Файл изменился во время чтения";
inline constexpr const char* NoMemoryToRead = "Недостаточно памяти, чтобы прочитать файл";
inline constexpr const char* NoMemoryToWrite = "Недостаточно памяти, чтобы записать файл";

// Arithmetic of the model: a Russian lead-in before the technical name.
inline constexpr const char* IntegerOverflow = "Переполнение: результат вычисления с координатами слишком велик";
inline constexpr const char* RangeCheck = "Значение вне допустимого диапазона";

// System errors, as the lead-in of the system's own text.
inline constexpr const char* ErrnoAccess = "нет доступа";
inline constexpr const char* ErrnoNoEntry = "файл или папка не существует";
inline constexpr const char* ErrnoNotDir = "часть пути не является папкой";
inline constexpr const char* ErrnoIsDir = "это папка, а не файл";
inline constexpr const char* ErrnoNoSpace = "нет места на диске";
inline constexpr const char* ErrnoQuota = "превышена дисковая квота";
inline constexpr const char* ErrnoReadOnlyFs = "диск доступен только для чтения";
inline constexpr const char* ErrnoTooBig = "файл слишком велик";
inline constexpr const char* ErrnoNameTooLong = "слишком длинное имя файла";
inline constexpr const char* ErrnoLoop = "слишком много символических ссылок";
inline constexpr const char* ErrnoIo = "ошибка ввода-вывода";
inline constexpr const char* ErrnoNoMemory = "недостаточно памяти";
inline constexpr const char* ErrnoTooManyFiles = "открыто слишком много файлов";
inline constexpr const char* ErrnoBusy = "файл занят";
inline constexpr const char* ErrnoExists = "файл уже существует";
inline constexpr const char* ErrnoOtherDevice = "файл находится на другом диске";
inline constexpr const char* ErrnoAgain = "ресурс временно недоступен";
inline constexpr const char* ErrnoNoDevice = "устройство недоступно";
inline constexpr const char* ErrnoStale = "сетевой файл больше недоступен";
inline constexpr const char* ErrnoOther = "системная ошибка";

// Command-line tool.
inline constexpr const char* CliUnknownOption = "Неизвестный параметр";
inline constexpr const char* CliMissingValue = "Не задано значение параметра";
inline constexpr const char* CliAlphaCount = "Нужно шесть коэффициентов звукопоглощения через запятую (125 ... 4000 Гц)";
inline constexpr const char* CliExtraArgument = "Лишний параметр";
inline constexpr const char* CliWriteFailed = "Не удается записать файл проекта";

// The norm's table of optimal reverberation times and the absorber solver.
inline constexpr const char* NormCurvesBadLine = "Ошибка в таблице кривых оптимального времени реверберации, строка";
inline constexpr const char* SolverCoverNotSurface = "Закрываемая поверхность должна быть поверхностью проекта, а не штучным поглотителем";
inline constexpr const char* SolverCoverMissing = "В проекте нет поверхности с таким номером";
inline constexpr const char* SolverCoverPieces = "Штучный звукопоглотитель не закрывает поверхность";

} // namespace sonvela::str
