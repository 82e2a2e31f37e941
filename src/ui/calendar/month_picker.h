#pragma once

#include "calendar_model.h"

#include <functional>

class QWidget;

namespace ondrel {

// The month picker over the window: a year with its twelve months, or twelve years to choose a year
// from. `chosen` is called with the month picked; closing the picker any other way calls nothing.
void showMonthPicker(QWidget* anchor, CalendarMonth focused, std::function<void(CalendarMonth)> chosen);

} // namespace ondrel
