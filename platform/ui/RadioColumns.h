#pragma once
// The items of a radio group in columns, filled column by column: as many rows as the items
// need, the first column full before the next begins. Call it once the group's items are
// set; items set afterwards stand again in one column until it is called once more.
namespace platform::ui {

class RadioGroup;

void arrangeRadioColumns(RadioGroup& group, int columns);

} // namespace platform::ui
