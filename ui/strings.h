// User-visible texts shared by every window: the caption of the dialogs, the error box, hot help.
#pragma once

// The core's texts (the readers' labels and messages) live in core/strings.h; each window's own
// texts in its layer's table (app/strings.h, editor/strings.h).
namespace sonvela::uistr {

// Caption of the message boxes and questions of every window
inline constexpr const char* AppCaption = "Sonvela '2011";
inline constexpr const char* UnexpectedError = "Ошибка: %1";

// Hot help panel, help viewer and reference documents
inline constexpr const char* HelpBack = "Назад";
inline constexpr const char* HelpForward = "Вперед";
inline constexpr const char* HelpContents = "Содержание";
inline constexpr const char* HotHelpCaption = "Горячая справка";
inline constexpr const char* HelpViewerCaption = "Справка Sonvela '2011";
inline constexpr const char* ContentsPage = "contents.htm";
// Shown in the browser in place of a help page that is missing; %1 is the file, HTML-escaped.
inline constexpr const char* HelpPageMissing =
    "<html><body><p>Страница справки не найдена:</p><p>%1</p></body></html>";
inline constexpr const char* DocumentMissing = "Документ не найден. Программа искала файл:\n%1";
inline constexpr const char* DocumentOpenFailed = "Не удалось открыть документ\n%1\nНет программы для просмотра файлов этого типа.";
inline constexpr const char* TutorialMissing =
    "Учебник-демонстрация написан для другой операционной системы и в этой версии программы не поставляется.";

// Menus every window shares
inline constexpr const char* MenuFile = "Файл";
inline constexpr const char* MenuExit = "Выход";
inline constexpr const char* MenuHelp = "Справка";
inline constexpr const char* MenuSnip = "СНИП 23-03-2003";
inline constexpr const char* MenuSp = "СП 23-103-2003";
inline constexpr const char* MenuGuide = "Рук-во по акустическому проектированию залов";

// The columns of the file dialogs, whatever language the system speaks
inline constexpr const char* FileColumnName = "Имя";
inline constexpr const char* FileColumnSize = "Размер";
inline constexpr const char* FileColumnType = "Тип";
inline constexpr const char* FileColumnDate = "Дата изменения";
inline constexpr const char* FileTypeFolder = "Папка";
inline constexpr const char* FileTypeFile = "Файл";
inline constexpr const char* FileSizeBytes = "байт";
inline constexpr const char* FileSizeUnits[] = {"КБ", "МБ", "ГБ", "ТБ"};

} // namespace sonvela::uistr
