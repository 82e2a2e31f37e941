/*
 * A divider block: a fixed 25 px row with no field that paints a 1 px line in the content border
 * colour.
 */
#include "note/blocks/divider_block_view.h"

#include "theme/app_theme.h"

#include <QPainter>

namespace ondrel {

DividerBlockView::DividerBlockView(const BlockModel& block, QTextDocument*, const BlockViewCallbacks& callbacks,
                                   QWidget* parent)
    : BlockView(block, callbacks, parent)
{
    setFixedHeight(25);
    // NoFocus keeps Tab and clicks from landing on a row with no text.
    setFocusPolicy(Qt::NoFocus);
}

void DividerBlockView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // y 12 places the line in the middle of the 25 px height.
    p.fillRect(QRectF(0, 12, width(), 1), AppTheme::of(this).contentBorder);
}

} // namespace ondrel
