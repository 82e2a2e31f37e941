/*
 * Builds a heading row: the field alone, with the font, spacing and hint of its level.
 */
#include "note/blocks/heading_block_view.h"

#include "note/block_text_edit.h"
#include "theme/app_theme.h"

#include <QHBoxLayout>

namespace ondrel {

HeadingBlockView::HeadingBlockView(const BlockModel& block, QTextDocument* document,
                                   const BlockViewCallbacks& callbacks, QWidget* parent)
    : BlockView(block, callbacks, parent)
{
    const AppTheme& theme = this->theme();
    // Any type other than heading1 or heading2 is treated as level 3.
    const int level = block.type == BlockType::heading1 ? 1 : block.type == BlockType::heading2 ? 2 : 3;
    const QFont font = level == 1 ? theme.blockHeading1() : level == 2 ? theme.blockHeading2() : theme.blockHeading3();
    // Space above shrinks with the level, at 20, 14 or 10 px, and space below is 4 px for level 1
    // and 2 px otherwise; a heading2 gets 14 above and 2 below.
    row()->setContentsMargins(0, level == 1 ? 20 : level == 2 ? 14 : 10, 0, level == 1 ? 4 : 2);
    row()->addWidget(makeField(document, font, theme.primaryText, true, kHeadingLineHeight));
    // The hint carries the level number, at 0.25 opacity instead of the default 0.3.
    setHint(QStringLiteral("제목 %1").arg(level), theme.primaryText, 0.25);
}

} // namespace ondrel
