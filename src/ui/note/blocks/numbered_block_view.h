#pragma once

#include "note/block_views.h"

namespace ondrel {

// A numbered list item: its number, then the field.
class NumberedBlockView final : public BlockView
{
    Q_OBJECT
public:
    NumberedBlockView(const BlockModel& block, QTextDocument* document, const BlockViewCallbacks& callbacks,
                      QWidget* parent);
};

} // namespace ondrel
