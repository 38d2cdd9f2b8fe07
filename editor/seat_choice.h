// The calculation mode's choice of what the seat lines show, with its band and legend, on the
// mode's tool bar.
#pragma once

namespace sonvela {

class TMainForm;
class TRoom;

// Adds the choice, the band and the legend to the calculation mode's tool bar.
void AddSeatChoice(TMainForm& Form);
// The project's hall for the indicators, and the choice shown as the layer holds it.
void SetSeatHall(TMainForm& Form, TRoom& Room);

} // namespace sonvela
