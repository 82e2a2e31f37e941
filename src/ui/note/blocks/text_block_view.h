#pragma once

#include "note/block_views.h"

namespace ondrel {

// A text block, and every kind shown as a plain text field (toggle, image, a board's column and card
// titles): the field alone, with the kind's hint.
class TextBlockView final : public BlockView
{
    Q_OBJECT
public:
    TextBlockView(const BlockModel& block, QTextDocument* document, const BlockViewCallbacks& callbacks,
                  QWidget* parent);
};

} // namespace ondrel
