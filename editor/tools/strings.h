// Texts of the editor's contexts and actions shown to the user (UTF-8).
#pragma once

namespace sonvela::strings {

// Prompts.
inline constexpr const char* PromptChooseRezim = "Выберите режим работы";

// Snaps in the status line.
inline constexpr const char* SnapNode = "Узел";
// SnapName returns this one and the next two for the middle, nearest and grid snaps.
inline constexpr const char* SnapMiddle = "Середина";
inline constexpr const char* SnapNearest = "Ближайшая";
inline constexpr const char* SnapGrid = "Сетка";
// The on/off pairs for the grid (F9) and the object snaps (F3) start with their key, so the status
// line names the key that switches each.
inline constexpr const char* SnapGridOn = "F9 сетка: вкл";
inline constexpr const char* SnapGridOff = "F9 сетка: выкл";
inline constexpr const char* SnapObjectsOn = "F3 объекты: вкл";
inline constexpr const char* SnapObjectsOff = "F3 объекты: выкл";
inline constexpr const char* PromptSoundPosition = "Укажите положение источника звука";
inline constexpr const char* PromptFirstPoint = "Введите первую точку линии";
inline constexpr const char* PromptSecondPoint = "Введите вторую точку линии";
inline constexpr const char* PromptDelElement = "Укажите удаляемый элемент конструкции";
inline constexpr const char* PromptChooseEdge = "Выберите ребро для вставки новой вершины";
inline constexpr const char* PromptNewPosition = "Введите новое положение точки";
inline constexpr const char* PromptMovePoint = "Укажите перемещаемую точку";
inline constexpr const char* PromptRemovePoint = "Укажите точку для удаления";
// The three waits of a new linear dimension, in order: its first node, its second node, then where
// its line goes.
inline constexpr const char* PromptSizeFirstPoint = "Укажите начальную точку размера";
inline constexpr const char* PromptSizeSecondPoint = "Укажите конечную точку размера";
inline constexpr const char* PromptPlaceSize = "Укажите положение размера";
inline constexpr const char* PromptDelSize = "Укажите удалямый размер";
inline constexpr const char* PromptPickSize = "Укажите размер";
inline constexpr const char* PromptInputMarker = "Укажите точку устанавливаемого маркера";
inline constexpr const char* PromptDelMarker = "Укажите удаляемый маркер";
// Asks again for a point when the one given falls outside the drawing's area.
inline constexpr const char* PromptOffRegion = "Точка вне области чертежа: укажите точку внутри области";

// Questions.
inline constexpr const char* AskDelAllMarkers = "Удалить все маркеры ?";
// "Удалить разрез «имя»?"
inline constexpr const char* AskDelSectionStart = "Удалить разрез «";
// The section-deletion question is AskDelSectionStart, then the section's name, then this, which
// closes the quotes.
inline constexpr const char* AskDelSectionEnd = "»?";

// Status-line prefixes.
inline constexpr const char* PanelX = "X=";
inline constexpr const char* PanelY = "Y=";
inline constexpr const char* PanelDX = "DX=";
inline constexpr const char* PanelDY = "DY=";

// Hot-help topic keys.
inline constexpr const char* HotHelpChooseEditConstRezim = "HotHelpChooseEditConstRezim";
// Each hot-help key's text equals its constant's name.
inline constexpr const char* HotHelpChooseEditSizeRezim = "HotHelpChooseEditSizeRezim";
inline constexpr const char* HotHelpResult = "HotHelpResult";
inline constexpr const char* HotHelpRegionSize = "HotHelpRegionSize";
inline constexpr const char* HotHelpConsecution = "HotHelpConsecution";
inline constexpr const char* HotHelpSoundSrc = "HotHelpSoundSrc";
inline constexpr const char* HotHelpBuilding = "HotHelpBuilding";
inline constexpr const char* HotHelpSelection = "HotHelpSelection";
inline constexpr const char* HotHelpPoglot = "HotHelpPoglot";
inline constexpr const char* HotHelpChear = "HotHelpChear";
inline constexpr const char* HotHelpDelElem = "HotHelpDelElem";
inline constexpr const char* HotHelpInsVertex = "HotHelpInsVertex";
inline constexpr const char* HotHelpMovVertex = "HotHelpMovVertex";
inline constexpr const char* HotHelpDelVertex = "HotHelpDelVertex";
inline constexpr const char* HotHelpInputSize = "HotHelpInputSize";
inline constexpr const char* HotHelpDelSize = "HotHelpDelSize";
inline constexpr const char* HotHelpDragSize = "HotHelpDragSize";
inline constexpr const char* HotHelpValueSize = "HotHelpValueSize";
inline constexpr const char* HotHelpInputMarker = "HotHelpInputMarker";
inline constexpr const char* HotHelpDelMarker = "HotHelpDelMarker";

// The reflector tilt finder.
inline constexpr const char* HotHelpTiltReflector = "HotHelpTiltReflector";
// TTiltReflectorCNTX shows this while THilightReflectorCNTX marks the nearest wall or ceiling.
inline constexpr const char* PromptTiltElement = "Укажите отражатель (стену или потолок)";
// Shown while the pivot node is picked; the parenthesis tells the user that the right button takes
// the middle of the chord, which the tool turns into pivot.Middle.
inline constexpr const char* PromptTiltPivot =
  "Укажите узел, вокруг которого поворачивается отражатель (правая кнопка - середина хорды)";

// Live reflections: why a section shows no colours.
inline constexpr const char* LiveNoSource = "Отражения не рассчитываются: в разрезе нет источника звука";
// Like LiveNoSource, this says why a section shows no colours; LiveFailed is only a start, with
// the failure's own text after it.
inline constexpr const char* LiveNoSeats = "Отражения не рассчитываются: в разрезе нет линий зрительских мест";
inline constexpr const char* LiveFailed = "Отражения не рассчитываются: ";

// A step that cannot be taken back.
inline constexpr const char* ErrUndoFailed = "Не удалось отменить действие: ";

// Typed point input: the labels the number reader's message names, and what the status line says.
inline constexpr const char* TypedLength = "Длина";
// These labels go to readThousandths so that the reader's message names the part that failed: the
// length for one number, X and Y for x;y, DX and DY for @dx;dy, and DY also for an "@5" that lacks
// its second number.
inline constexpr const char* TypedX = "X";
inline constexpr const char* TypedY = "Y";
inline constexpr const char* TypedDX = "DX";
inline constexpr const char* TypedDY = "DY";
inline constexpr const char* TypedPrefix = "Ввод: ";
// PlaceTypedPoint answers this for an offset or a length when there is no previous point; an
// absolute X;Y point needs none.
inline constexpr const char* TypedNoPrevious = "Нет предыдущей точки: введите координаты X;Y";
// Answered for a length typed while the pointer sits exactly on the previous point, which leaves
// no direction to measure along.
inline constexpr const char* TypedNoDirection = "Нет направления: отведите указатель от предыдущей точки";
// The calculation mode's hover: "Линия 3, точка 100: ..." (the line counted among the seat
// lines in drawing order, the point as the result's own text names it).
inline constexpr const char* HoverLine = "Линия";
// The capitalised word starts a hover text; the lower-case one follows the line's number, as in
// the example above.
inline constexpr const char* HoverPointWord = "Точка";
inline constexpr const char* HoverPointWordInLine = "точка";
// The name proposed for a new section, followed by the first number no section has.
inline constexpr const char* SectionNameProposed = "Разрез";
// ReadTypedPoint answers this when a single length reads as zero, below zero, or not a number,
// because its not-greater-than-zero test also catches NaN.
inline constexpr const char* TypedLengthNotPositive = "Длина должна быть больше нуля";

// The selection and the whole-element edits.
inline constexpr const char* PromptSelect =
  "Щелчок - выделить элемент (Shift - добавить/убрать), на пустом месте - рамка; Delete - удалить, Esc - снять";
// Whether the frame is dragged right or left decides between elements inside it and elements
// touching it.
inline constexpr const char* PromptWindowCorner =
  "Укажите второй угол рамки: вправо - элементы внутри рамки, влево - касающиеся рамки";
inline constexpr const char* PromptSelectFirst = "Выделите элементы и нажмите правую кнопку мыши";
// The base point and then the target point: the two picks of a whole-element edit.
inline constexpr const char* PromptBasePoint = "Укажите базовую точку";
inline constexpr const char* PromptTargetPoint = "Укажите точку назначения";
// The copy's target is asked again after each copy until the right button ends it.
inline constexpr const char* PromptCopyTarget = "Укажите точку назначения копии (правая кнопка - закончить)";
inline constexpr const char* PromptMirrorFirst = "Укажите первую точку оси отражения";
inline constexpr const char* PromptMirrorSecond = "Укажите вторую точку оси отражения";
// A yes/no question; ErrMirrorKeepSource is the answer when keeping the originals would leave two
// sound sources.
inline constexpr const char* AskKeepOriginals = "Оставить исходные элементы?";
// Copying is refused while a sound source is selected, because a section holds only one; the text
// tells the user to deselect it with Shift+click.
inline constexpr const char* ErrCopySource =
  "Источник звука не копируется: в разрезе может быть только один источник. "
  "Снимите с него выделение (Shift+щелчок) и повторите";
inline constexpr const char* ErrMirrorKeepSource =
  "Источник звука нельзя отразить, оставив исходный: в разрезе может быть только один источник. "
  "Снимите с него выделение (Shift+щелчок) или не оставляйте исходные элементы";
// The edit is refused when any node would leave the coordinate range; the next text is for nodes
// that would leave the drawing's area.
inline constexpr const char* ErrTransformRange =
  "Узлы элементов вышли бы за пределы допустимых координат: действие не выполнено";
inline constexpr const char* ErrTransformRegion =
  "Узлы элементов вышли бы за область чертежа: действие не выполнено. Укажите другую точку или увеличьте область";

} // namespace sonvela::strings
