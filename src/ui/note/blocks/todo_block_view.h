#pragma once

#include "note/block_views.h"

namespace ondrel {

// A to-do: a check box, then the field, struck through and faded once done.
class TodoBlockView final : public BlockView
{
    Q_OBJECT
public:
    TodoBlockView(const BlockModel& block, QTextDocument* document, const BlockViewCallbacks& callbacks,
                  QWidget* parent);
};

} // namespace ondrel
