#pragma once

#include "note/block_views.h"

namespace ondrel {

// A divider: a thin line, with no field.
class DividerBlockView final : public BlockView
{
    Q_OBJECT
public:
    DividerBlockView(const BlockModel& block, QTextDocument* document, const BlockViewCallbacks& callbacks,
                     QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace ondrel
