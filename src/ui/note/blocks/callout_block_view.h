#pragma once

#include "note/block_views.h"

namespace ondrel {

// A callout: the block's emoji and the field in a tinted rounded box.
class CalloutBlockView final : public BlockView
{
    Q_OBJECT
public:
    CalloutBlockView(const BlockModel& block, QTextDocument* document, const BlockViewCallbacks& callbacks,
                     QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace ondrel
