/*
 * Builds a plain text row: the field alone in the body style, with a hint chosen by the block's
 * type.
 */
#include "note/blocks/text_block_view.h"

#include "note/block_text_edit.h"
#include "theme/app_theme.h"

#include <QHBoxLayout>

namespace ondrel {

namespace {

// Text, toggle, board column and board card each get their own hint; every other type gets an
// empty QString.
QString hintFor(BlockType type)
{
    switch (type) {
    case BlockType::text: return QStringLiteral("내용을 입력하세요...");
    case BlockType::toggle: return QStringLiteral("토글 제목...");
    case BlockType::boardColumn: return QStringLiteral("컬럼 이름...");
    case BlockType::boardCard: return QStringLiteral("카드 제목...");
    default: return QString();
    }
}

} // namespace

TextBlockView::TextBlockView(const BlockModel& block, QTextDocument* document, const BlockViewCallbacks& callbacks,
                             QWidget* parent)
    : BlockView(block, callbacks, parent)
{
    const AppTheme& theme = this->theme();
    // Only 2 px above and below, since there is no marker or frame to make room for.
    row()->setContentsMargins(0, 2, 0, 2);
    row()->addWidget(makeField(document, theme.blockBody(), theme.primaryText, true));
    setHint(hintFor(block.type), theme.primaryText);
}

} // namespace ondrel
