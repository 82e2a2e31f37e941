/*
 * Builds the quote row, the field in the quote font and colour, and paints a 3 px bar along the
 * row's left edge.
 */
#include "note/blocks/quote_block_view.h"

#include "note/block_text_edit.h"
#include "theme/app_theme.h"

#include <QHBoxLayout>
#include <QPainter>

namespace ondrel {

QuoteBlockView::QuoteBlockView(const BlockModel& block, QTextDocument* document, const BlockViewCallbacks& callbacks,
                               QWidget* parent)
    : BlockView(block, callbacks, parent)
{
    const AppTheme& theme = this->theme();
    // The left margin is the 3 px bar plus a 14 px gap, so the text starts 17 px in.
    row()->setContentsMargins(14 + 3, 4 + 6, 14, 4 + 6);
    row()->addWidget(makeField(document, theme.blockQuote(), theme.blockQuoteColor(), true));
    setHint(QStringLiteral("인용문..."), theme.primaryText);
}

void QuoteBlockView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The bar leaves 4 px at the top and bottom; a 40 px high row gets a 32 px bar starting at y
    // 4.
    p.fillRect(QRectF(0, 4, 3, height() - 8), AppTheme::of(this).quoteBar);
}

} // namespace ondrel
