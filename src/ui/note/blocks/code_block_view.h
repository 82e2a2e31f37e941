#pragma once

#include "note/block_views.h"

namespace ondrel {

// A code block: a header with the language and a copy button above a monospace field in a framed box.
// Enter and Backspace stay in the field.
class CodeBlockView final : public BlockView
{
    Q_OBJECT
public:
    CodeBlockView(const BlockModel& block, QTextDocument* document, const BlockViewCallbacks& callbacks,
                  QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace ondrel
