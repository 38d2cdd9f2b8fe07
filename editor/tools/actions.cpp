// The editor's action table and choice variables.
#include "editor/tools/actions.h"

#include "core/errors.h"

namespace sonvela {

// Captions and hints exactly as the window shows them (typos included: users know them so).
const std::array<TActionInfo, ActionCount> ActionTable = {{
    {TAction::AcNone, "AcNone", "Не выбран режим", "Служебное действие", -1},
    {TAction::AcUndo, "AcUndo", "Откат", "Отказ от последнего выполненого действия", 4},
    {TAction::AcRegionSize, "AcRegionSize", "Размер области ...", "Установка размеров области конструкции", 14},
    {TAction::AcEditConst, "AcEditConst", "Конструкция", "Ввод конструкции", 0},
    {TAction::AcEditSize, "AcEditSize", "Размеры", "Ввод и редактирвоание размеров", 1},
    {TAction::AcCalc, "AcCalc", "Расчет", "выполнение расчетов", 22},
    {TAction::AcInputSound, "AcInputSound", "Источник звука", "Точечный источник звука", 18},
    {TAction::AcInputPolyline, "AcInputPolyline", "Стена", "Стена", 38},
    {TAction::AcInputPoglot, "AcInputPoglot", "Поглощающая поверхность (пол)", "Поглощающая поверхность (пол)", 38},
    {TAction::AcInputSpectatorLine, "AcInputSpectatorLine", "Зрительские места", "Зрительские места", 39},
    {TAction::AcDelElem, "AcDelElem", "Удалить элемент", "Удалить элемент конструкции", 5},
    {TAction::AcNewNode, "AcNewNode", "Добавить вершину", "Вставить в ребро новую вершину", 36},
    {TAction::AcMoveNode, "AcMoveNode", "Двигать вершину", "Переместить вершину ", 12},
    {TAction::AcRemoveNode, "AcRemoveNode", "Удалить вершину", "Удалить вершину", 37},
    {TAction::AcInputLinearSize, "AcInputLinearSize", "Новый", "Ввести новый размер", 2},
    {TAction::AcDelSize, "AcDelSize", "Удалить", "Удалить размер", 6},
    {TAction::AcDragSize, "AcDragSize", "Передвинуть", "Установить положение размера", 7},
    {TAction::AcValueSize, "AcValueSize", "Значение", "Установить значение размера", 8},
    {TAction::AcInputMarker, "AcInputMarker", "Добавиьт маркер", "Добавить маркер", 26},
    {TAction::AcDelMarker, "AcDelMarker", "Удалить маркер", "Удалить маркер", 27},
    {TAction::AcDelAllMarker, "AcDelAllMarker", "Удалить все маркеры", "Удалить все маркеры", 29},
    {TAction::AcPrintField, "AcPrintField", "Печать", "Просмотр и печать результатов расчета", 33},
    {TAction::AcSave, "AcSave", "Сохранить ...", "Сохранить конструкцию", 11},
    {TAction::AcQuit, "AcQuit", "Выход", "Выход из программы", -1},
    {TAction::AcHotHelp, "AcHotHelp", "Горячая справка", "Включение/ выключение горячей справки", -1},
    {TAction::AcHelpContent, "AcHelpContent", "Содержание", "Содержание", 45},
    {TAction::AcAdd, "AcAdd", "Добавить", "", -1},
    {TAction::AcDel, "AcDel", "Удалить", "", -1},
    {TAction::AcChange, "AcChange", "Изменить", "", -1},
    {TAction::AcTiltReflector, "AcTiltReflector", "Подбор наклона отражателя",
     "Подбор наклона отражателя: поворот стены вокруг узла с подсчетом точек каждого цвета", 48},
    {TAction::AcLiveReflections, "AcLiveReflections", "Отражения при редактировании",
     "Показывать цвета первых отражений в режимах конструкции и размеров (F5)", 49},
    {TAction::AcRedo, "AcRedo", "Повтор", "Повторить отмененное действие", 50},
    {TAction::AcSelect, "AcSelect", "Выделить",
     "Выделить элементы: щелчок - элемент, Shift+щелчок - добавить или убрать, щелчок на пустом месте - рамка; "
     "Delete - удалить выделенное, Esc - снять выделение", 51},
    {TAction::AcMoveSelection, "AcMoveSelection", "Переместить", "Переместить выделенные элементы", 52},
    {TAction::AcCopySelection, "AcCopySelection", "Копировать", "Копировать выделенные элементы", 53},
    {TAction::AcMirrorSelection, "AcMirrorSelection", "Зеркально", "Зеркально отразить выделенные элементы", 54},
}};

// The action's enum value is used as the table index, so the table must list every action in enum
// order with no gaps: AcUndo, value 1, must be row 1.
const TActionInfo& actionInfo(TAction A)
{
  // at() checks the range, so a value at or beyond ActionCount throws std::out_of_range rather
  // than reading past the table.
  const TActionInfo& info = ActionTable.at(static_cast<std::size_t>(A));
  // This catches rows out of enum order, for instance a new action appended to the enum but
  // inserted elsewhere in the table. Without it, the row found would describe another action.
  SONVELA_ASSERT(info.Action == A);
  return info;
}

// All four choice variables start at AcNone, the table's first row. Its caption says no mode is
// chosen, and its image of -1 means it has no picture.
TAction RezimAction = TAction::AcNone;
TAction EditConstAction = TAction::AcNone;
TAction EditSizeAction = TAction::AcNone;
TAction FieldAction = TAction::AcNone;

// This returns every choice to its start-up state in one call, so a loop that runs a choice
// afterwards finds nothing left over from before.
void ResetActions()
{
  RezimAction = TAction::AcNone;
  EditConstAction = TAction::AcNone;
  EditSizeAction = TAction::AcNone;
  FieldAction = TAction::AcNone;
}

} // namespace sonvela
