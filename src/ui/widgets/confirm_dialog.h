#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace ondrel {

// A small question with "cancel" and "confirm" text buttons. `done(true)` only for confirm; cancel,
// Esc and a click outside answer false. Not called if `anchor` is gone by then.
void showConfirmDialog(QWidget* anchor, const QString& title, const QString& text, const QString& cancelLabel,
                       const QString& confirmLabel, std::function<void(bool)> done);

} // namespace ondrel
