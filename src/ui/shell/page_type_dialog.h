#pragma once

#include "core/models/page_model.h"

#include <functional>
#include <optional>

class QWidget;

namespace ondrel {

// Asks which kind of page to make. `done` gets the kind, or nothing when the dialog was dismissed.
// `anchor` is any widget of the window; `done` is not called if `anchor` is gone by then.
void showPageTypeDialog(QWidget* anchor, std::function<void(std::optional<PageType>)> done);

} // namespace ondrel
