#pragma once

#include "note/block_views.h"

namespace ondrel {

// A bulleted list item: a dot, then the field.
class BulletBlockView final : public BlockView
{
    Q_OBJECT
public:
    BulletBlockView(const BlockModel& block, QTextDocument* document, const BlockViewCallbacks& callbacks,
                    QWidget* parent);
};

} // namespace ondrel
