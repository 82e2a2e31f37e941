#pragma once

#include "core/models/calendar_schedule.h"

#include <functional>

class QWidget;

namespace ondrel {

// A small time picker over the window: the time as text to type ("14:15"), the hours and the minutes
// in steps of five to click, arrow keys to step, "취소" and "확인". `picked` is called only on 확인
// (or Enter) with a valid time; cancelling, Esc or a click outside change nothing.
QWidget* showTimePicker(QWidget* anchor, const QString& title, TimeOfDay initial,
                        std::function<void(TimeOfDay)> picked);

} // namespace ondrel
