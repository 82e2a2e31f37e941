/*
 * Builds a numbered list row: a number label aligned to the top, an 8 px gap, then the field in
 * the body style.
 */
#include "note/blocks/numbered_block_view.h"

#include "note/block_text_edit.h"
#include "theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>

namespace ondrel {

NumberedBlockView::NumberedBlockView(const BlockModel& block, QTextDocument* document,
                                     const BlockViewCallbacks& callbacks, QWidget* parent)
    : BlockView(block, callbacks, parent)
{
    const AppTheme& theme = this->theme();
    row()->setContentsMargins(0, 2, 0, 2);
    auto* number = new QLabel(QStringLiteral("1."), this);
    number->setObjectName(QStringLiteral("numberMarker"));
    number->setFont(appFont(13));
    // The 4 px top margin moves the number down toward the baseline of the field's first line.
    number->setContentsMargins(0, 4, 0, 0);
    // The number's colour goes through the palette's WindowText role, the role QLabel draws its
    // text with.
    QPalette np = number->palette();
    np.setColor(QPalette::WindowText, theme.primaryText);
    number->setPalette(np);
    row()->addWidget(number, 0, Qt::AlignTop);
    row()->addSpacing(8);
    row()->addWidget(makeField(document, theme.blockBody(), theme.primaryText, true));
    setHint(QStringLiteral("번호 목록..."), theme.primaryText);
}

} // namespace ondrel
