#include "note/block_views.h"

#include "note/block_text_edit.h"
#include "note/blocks/bullet_block_view.h"
#include "note/blocks/callout_block_view.h"
#include "note/blocks/code_block_view.h"
#include "note/blocks/divider_block_view.h"
#include "note/blocks/heading_block_view.h"
#include "note/blocks/numbered_block_view.h"
#include "note/blocks/quote_block_view.h"
#include "note/blocks/text_block_view.h"
#include "note/blocks/todo_block_view.h"
#include "theme/app_theme.h"

#include <QHBoxLayout>
#include <QTextDocument>

namespace ondrel {

namespace {

using BlockViewMaker = BlockView* (*)(const BlockModel&, QTextDocument*, const BlockViewCallbacks&, QWidget*);

template <typename View>
BlockView* make(const BlockModel& block, QTextDocument* document, const BlockViewCallbacks& callbacks, QWidget* parent)
{
    return new View(block, document, callbacks, parent);
}

// The kinds with a view of their own; every other kind (text, toggle, image, the board's column and
// card titles) is a plain text field.
struct MakerEntry
{
    BlockType type;
    BlockViewMaker make;
};
constexpr MakerEntry kMakers[] = {
    {BlockType::heading1, &make<HeadingBlockView>}, {BlockType::heading2, &make<HeadingBlockView>},
    {BlockType::heading3, &make<HeadingBlockView>}, {BlockType::todo, &make<TodoBlockView>},
    {BlockType::bullet, &make<BulletBlockView>},    {BlockType::numbered, &make<NumberedBlockView>},
    {BlockType::quote, &make<QuoteBlockView>},      {BlockType::callout, &make<CalloutBlockView>},
    {BlockType::code, &make<CodeBlockView>},        {BlockType::divider, &make<DividerBlockView>},
};

} // namespace

BlockView* makeBlockView(const BlockModel& block, QTextDocument* document, const BlockViewCallbacks& callbacks,
                         QWidget* parent)
{
    for (const MakerEntry& entry : kMakers)
        if (entry.type == block.type)
            return entry.make(block, document, callbacks, parent);
    return make<TextBlockView>(block, document, callbacks, parent);
}

BlockView::BlockView(const BlockModel& block, const BlockViewCallbacks& callbacks, QWidget* parent)
    : QWidget(parent), m_type(block.type), m_checked(block.checked), m_row(new QHBoxLayout(this)),
      m_callbacks(callbacks)
{
    setObjectName(QStringLiteral("blockView_") + blockTypeName(block.type));
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);
}

const AppTheme& BlockView::theme() const
{
    const QWidget* parent = parentWidget();
    return AppTheme::of(parent ? parent : this);
}

BlockTextEdit* BlockView::makeField(QTextDocument* document, const QFont& font, const QColor& color, bool blockKeys,
                                    qreal lineHeight)
{
    auto* field = new BlockTextEdit(blockKeys ? BlockTextEdit::Keys::Block : BlockTextEdit::Keys::Plain, this);
    field->setObjectName(QStringLiteral("blockField"));
    field->setFont(font);
    m_field = field;
    m_lineHeight = font.pixelSize() * lineHeight;
    bindField(document);
    QPalette p = field->palette();
    p.setColor(QPalette::Text, color);
    p.setColor(QPalette::Base, Qt::transparent);
    field->setPalette(p);
    connect(field, &BlockTextEdit::focusedByUser, this, [this] {
        if (m_callbacks.onFocus)
            m_callbacks.onFocus();
    });
    field->markdownOf = m_callbacks.markdownOf;
    if (blockKeys)
        field->pasteBlocks = m_callbacks.onPasteBlocks;
    if (blockKeys) {
        connect(field, &BlockTextEdit::enterPressed, this, [this] {
            if (m_callbacks.onEnter)
                m_callbacks.onEnter();
        });
        connect(field, &BlockTextEdit::backspaceOnEmpty, this, [this] {
            if (m_callbacks.onBackspaceOnEmpty)
                m_callbacks.onBackspaceOnEmpty();
        });
    }
    return field;
}

void BlockView::bindField(QTextDocument* document)
{
    document->setDocumentMargin(0);
    document->setDefaultFont(m_field->font());
    // The line height is on the text before the field lays it out: one layout instead of two.
    BlockTextEdit::setLineHeight(document, m_lineHeight);
    m_field->bindDocument(document);
    m_field->setLineHeight(m_lineHeight);
}

void BlockView::setHint(const QString& text, QColor textColor, qreal opacity)
{
    m_field->setPlaceholderText(text);
    textColor.setAlphaF(opacity);
    QPalette p = m_field->palette();
    p.setColor(QPalette::PlaceholderText, textColor);
    m_field->setPalette(p);
}

} // namespace ondrel
