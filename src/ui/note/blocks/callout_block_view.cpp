/*
 * Builds the callout row, the block's emoji then its field, and paints the tinted rounded box with
 * a border behind both.
 */
#include "note/blocks/callout_block_view.h"

#include "note/block_text_edit.h"
#include "theme/app_theme.h"
#include "utils/shown_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace ondrel {

CalloutBlockView::CalloutBlockView(const BlockModel& block, QTextDocument* document,
                                   const BlockViewCallbacks& callbacks, QWidget* parent)
    : BlockView(block, callbacks, parent)
{
    const AppTheme& theme = this->theme();
    // Each 14 px vertical margin is the 4 px gap kept outside the painted box plus 10 px of room
    // inside it, matching the 4.5 px inset in paintEvent.
    row()->setContentsMargins(14, 4 + 10, 14, 4 + 10);
    auto* emoji = makePlain(new QLabel(shownIcon(block.emoji), this));
    emoji->setObjectName(QStringLiteral("calloutEmoji"));
    emoji->setFont(appFont(18));
    row()->addWidget(emoji, 0, Qt::AlignTop);
    row()->addSpacing(10);
    row()->addWidget(makeField(document, theme.blockBody(), theme.primaryText, true));
    setHint(QStringLiteral("콜아웃 내용..."), theme.primaryText);
}

void CalloutBlockView::paintEvent(QPaintEvent*)
{
    const AppTheme& theme = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(theme.contentBorder, 1));
    p.setBrush(theme.calloutBg);
    // Half-pixel insets put the 1 px border on pixel centres so it draws sharp; the extra 4 px top
    // and bottom leave the gap between blocks outside the box.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 4.5, -0.5, -4.5), 6, 6);
}

} // namespace ondrel
