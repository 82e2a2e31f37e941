#pragma once

#include "note/block_views.h"

namespace ondrel {

// A heading of level 1, 2 or 3: a larger font and more space above the larger levels.
class HeadingBlockView final : public BlockView
{
    Q_OBJECT
public:
    HeadingBlockView(const BlockModel& block, QTextDocument* document, const BlockViewCallbacks& callbacks,
                     QWidget* parent);
};

} // namespace ondrel
