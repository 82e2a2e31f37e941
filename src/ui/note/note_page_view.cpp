/*
 * Lays out a note page as a column: the block editor, then a tall button that appends a block when
 * it is clicked. The button paints only its text, in the hint colour and indented in line with the
 * block texts, and Return or Enter on it clicks it just as Space does. Switching pages keeps the
 * same widgets and hands the new page id to the editor.
 */
#include "note/note_page_view.h"

#include "core/providers/workspace_provider.h"
#include "note/block_editor_widget.h"
#include "theme/app_theme.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace ondrel {

ContinueWritingButton::ContinueWritingButton(QWidget* parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("continueWriting"));
    setText(QStringLiteral("클릭하여 계속 작성..."));
    setFixedHeight(80);
    // The I-beam cursor presents the area as a place to type; TabFocus lets Tab reach it without a
    // click taking the keyboard.
    setCursor(Qt::IBeamCursor);
    setFocusPolicy(Qt::TabFocus);
}

void ContinueWritingButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(appFont(15));
    p.setPen(AppTheme::of(this).hint);
    // The text goes in a 30 px band 8 px from the top, from m_indent to the right edge; with the
    // default 48 on a 600 px wide button, the band is 552 px wide.
    p.drawText(QRect(m_indent, 8, width() - m_indent, 30), Qt::AlignLeft | Qt::AlignTop, text());
}

void ContinueWritingButton::keyPressEvent(QKeyEvent* e)
{
    // QAbstractButton already clicks on Space; Return and Enter are added here, and every other
    // key goes to the base class.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        click();
    else
        QAbstractButton::keyPressEvent(e);
}

NotePageView::NotePageView(WorkspaceProvider& provider, const QString& pageId, QWidget* parent)
    : PageView(provider, pageId, parent), m_blocks(new BlockEditorWidget(provider, pageId, this))
{
    setObjectName(QStringLiteral("notePageView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(m_blocks);
    auto* more = new ContinueWritingButton(this);
    column->addWidget(more);
    // The new block takes the keyboard: what is typed right after the click goes into it.
    connect(more, &QAbstractButton::clicked, m_blocks, &BlockEditorWidget::appendBlock);
}

bool NotePageView::showPage(const QString& pageId)
{
    m_pageId = pageId;
    m_blocks->setPageId(pageId);
    // Always returns true, because the one editor is reused for any page id.
    return true;
}

} // namespace ondrel
