#pragma once

#include "note/block_views.h"

namespace ondrel {

// A quote: the field in the quote style beside a bar.
class QuoteBlockView final : public BlockView
{
    Q_OBJECT
public:
    QuoteBlockView(const BlockModel& block, QTextDocument* document, const BlockViewCallbacks& callbacks,
                   QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace ondrel
