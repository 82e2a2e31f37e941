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

#include "utils/shown_text.h"

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QTextDocument>
#include <algorithm>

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

namespace {

// What a field does to a document before it shows it, done by whoever shows it first.
void prepareDocument(QTextDocument* document, const QFont& font, qreal lineHeight)
{
    if (document->documentMargin() != 0)
        document->setDocumentMargin(0);
    if (document->defaultFont() != font)
        document->setDefaultFont(font);
    // The line height is on the text before it is laid out: one layout instead of two.
    BlockTextEdit::setLineHeight(document, lineHeight);
}

} // namespace

// A block's text as its field would show it, painted from the document's own layout (kept by the
// document for the editor's life), as tall as the field would be. A press makes the field in its
// place and hands it the press and the moves and release that follow, so the caret lands where
// clicked and a drag selects as in the field.
class BlockTextPainter final : public QWidget
{
public:
    BlockTextPainter(BlockView* view) : QWidget(view), m_view(view)
    {
        setObjectName(QStringLiteral("blockText"));
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        setCursor(Qt::IBeamCursor);
        setFont(rowSpec().font);
        m_connections = {connect(rowSpec().document, &QTextDocument::contentsChanged, this, [this] {
            fitNote();
            update();
        })};
        fitNote();
    }
    // The field took over: the document is no longer this one's to lay out or paint.
    void retire()
    {
        for (const QMetaObject::Connection& c : std::as_const(m_connections))
            disconnect(c);
        m_retired = true;
        if (!m_forwarding) {
            hide();
            deleteLater();
        }
    }

    // Lays out nothing: the rows are measured by height for width, at the width they get, and a
    // layout at a width the text is never shown at would be thrown away.
    QSize sizeHint() const override
    {
        const QMargins m = margins();
        const QTextDocument* doc = rowSpec().document;
        const int h = !m_retired && doc->textWidth() > 0 ? qCeil(doc->size().height()) : 0;
        return {width() > 50 ? width() : 400, std::max(h, fontMetrics().height()) + m.top() + m.bottom()};
    }
    QSize minimumSizeHint() const override
    {
        const QMargins m = margins();
        return {40, fontMetrics().height() + m.top() + m.bottom()};
    }
    bool hasHeightForWidth() const override { return true; }
    // The field's own measure (text, one line at least, padding and the note under a held text).
    int heightForWidth(int width) const override
    {
        const QMargins m = margins();
        if (m_retired)
            return fontMetrics().height() + m.top() + m.bottom();
        const int h = textHeight(std::max(1, width - m.left() - m.right()));
        return std::max(h, fontMetrics().height()) + m.top() + m.bottom();
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (m_retired)
            return;
        const QMargins m = margins();
        const QRect text = rect().marginsRemoved(m);
        QTextDocument* doc = rowSpec().document;
        textHeight(text.width());
        QPainter p(this);
        p.save();
        p.setClipRect(text & event->rect());
        p.translate(text.topLeft());
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette = palette();
        context.palette.setColor(QPalette::Text, rowSpec().color);
        context.clip = QRectF(event->rect().translated(-text.topLeft()));
        doc->documentLayout()->draw(&p, context);
        p.restore();
        if (!rowSpec().hint.isEmpty() && doc->isEmpty()) {
            p.setPen(rowSpec().hintColor.isValid() ? rowSpec().hintColor : palette().color(QPalette::PlaceholderText));
            p.drawText(text, Qt::AlignTop | Qt::TextWordWrap, rowSpec().hint);
        }
        if (m_noteHeight > 0) {
            p.setPen(AppTheme::of(this).secondaryText);
            const QRect r(rowSpec().padding.left(), height() - rowSpec().padding.bottom() - m_noteHeight,
                          width() - rowSpec().padding.left() - rowSpec().padding.right(), m_noteHeight);
            p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
                       elidedLine(fontMetrics(), BlockTextEdit::tailNote(doc), r.width()));
        }
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (m_retired && !m_forwarding)
            return;
        m_forwarding = true;
        BlockTextEdit* field = m_view->field();
        if (!field)
            return;
        field->setFocus(Qt::MouseFocusReason);
        forward(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override { forward(event); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        forward(event);
        m_forwarding = false;
        if (m_retired) {
            hide();
            deleteLater();
        }
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override { forward(event); }
    // The menu follows the press that made the field: it is the field's own (copy, paste, …).
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        BlockTextEdit* field = m_view->field();
        if (!field)
            return;
        QWidget* target = field->viewport();
        QContextMenuEvent copy(event->reason(), target->mapFromGlobal(event->globalPos()), event->globalPos(),
                               event->modifiers());
        QCoreApplication::sendEvent(target, &copy);
        // The menu takes the rest of the press: its release does not come here.
        m_forwarding = false;
        hide();
        deleteLater();
    }

private:
    const BlockView::FieldSpec& rowSpec() const { return m_view->m_spec; }
    QMargins margins() const { return rowSpec().padding + QMargins(0, 0, 0, m_noteHeight); }
    // Lays the text out at `width` (the document keeps the layout) and returns its height. A document
    // never shown has no layout yet: it is made here, after the width, so the text is laid out once.
    int textHeight(int width) const
    {
        QTextDocument* doc = rowSpec().document;
        if (!qFuzzyCompare(doc->textWidth(), qreal(width))) {
            const QSignalBlocker quiet(m_following ? doc->documentLayout() : nullptr);
            doc->setTextWidth(width);
        }
        if (!m_following) {
            m_following = true;
            auto* self = const_cast<BlockTextPainter*>(this);
            QAbstractTextDocumentLayout* layout = doc->documentLayout();
            m_connections << connect(layout, &QAbstractTextDocumentLayout::documentSizeChanged, self, [self] {
                self->updateGeometry();
            }) << connect(layout, &QAbstractTextDocumentLayout::update, self, [self] { self->update(); });
        }
        return qCeil(doc->size().height());
    }
    void fitNote()
    {
        const int note = BlockTextEdit::tailNote(rowSpec().document).isEmpty() ? 0 : fontMetrics().height() + 4;
        if (note != m_noteHeight) {
            m_noteHeight = note;
            updateGeometry();
        }
    }
    void forward(QMouseEvent* event)
    {
        BlockTextEdit* field = m_forwarding ? m_view->field() : nullptr;
        if (!field)
            return;
        QWidget* target = field->viewport();
        QMouseEvent copy(event->type(), target->mapFromGlobal(event->globalPosition()), event->scenePosition(),
                         event->globalPosition(), event->button(), event->buttons(), event->modifiers(),
                         event->pointingDevice());
        QCoreApplication::sendEvent(target, &copy);
    }

    BlockView* m_view;
    mutable QList<QMetaObject::Connection> m_connections;
    mutable bool m_following = false; // of the document's layout, made on the first measure
    int m_noteHeight = 0;
    bool m_retired = false;
    bool m_forwarding = false;
};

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

QWidget* BlockView::makeField(QTextDocument* document, const QFont& font, const QColor& color, bool blockKeys,
                              qreal lineHeight)
{
    m_spec.document = document;
    m_spec.font = font;
    m_spec.color = color;
    m_spec.blockKeys = blockKeys;
    m_spec.lineHeight = font.pixelSize() * lineHeight;
    prepareDocument(document, font, m_spec.lineHeight);
    m_painter = new BlockTextPainter(this);
    return m_painter;
}

BlockTextEdit* BlockView::field()
{
    if (m_field || !m_painter)
        return m_field;
    auto* field = new BlockTextEdit(m_spec.blockKeys ? BlockTextEdit::Keys::Block : BlockTextEdit::Keys::Plain, this);
    field->setObjectName(QStringLiteral("blockField"));
    field->setFont(m_spec.font);
    m_field = field;
    prepareDocument(m_spec.document, m_spec.font, m_spec.lineHeight);
    field->bindDocument(m_spec.document);
    field->setLineHeight(m_spec.lineHeight);
    QPalette p = field->palette();
    p.setColor(QPalette::Text, m_spec.color);
    p.setColor(QPalette::Base, Qt::transparent);
    if (m_spec.hintColor.isValid())
        p.setColor(QPalette::PlaceholderText, m_spec.hintColor);
    field->setPalette(p);
    field->setPlaceholderText(m_spec.hint);
    if (!m_spec.padding.isNull())
        field->setPadding(m_spec.padding.left(), m_spec.padding.top(), m_spec.padding.right(), m_spec.padding.bottom());
    field->setTabChangesFocus(m_spec.tabChangesFocus);
    connect(field, &BlockTextEdit::focusedByUser, this, [this] {
        if (m_callbacks.onFocus)
            m_callbacks.onFocus();
    });
    field->markdownOf = m_callbacks.markdownOf;
    if (m_spec.blockKeys)
        field->pasteBlocks = m_callbacks.onPasteBlocks;
    if (m_spec.blockKeys) {
        connect(field, &BlockTextEdit::enterPressed, this, [this] {
            if (m_callbacks.onEnter)
                m_callbacks.onEnter();
        });
        connect(field, &BlockTextEdit::backspaceOnEmpty, this, [this] {
            if (m_callbacks.onBackspaceOnEmpty)
                m_callbacks.onBackspaceOnEmpty();
        });
    }
    // The field takes the painted text's place, where it is now, before a press is handed to it.
    auto* painter = static_cast<BlockTextPainter*>(std::exchange(m_painter, nullptr));
    delete layout()->replaceWidget(painter, field);
    field->setGeometry(painter->geometry());
    field->show();
    painter->retire();
    return field;
}

void BlockView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressedText = m_painter;
    if (m_field) {
        m_pressedText = m_field->viewport();
        m_field->setFocus(Qt::MouseFocusReason);
    }
    handToText(event);
}

void BlockView::mouseMoveEvent(QMouseEvent* event)
{
    handToText(event);
}

void BlockView::mouseReleaseEvent(QMouseEvent* event)
{
    handToText(event);
    m_pressedText = nullptr;
}

void BlockView::mouseDoubleClickEvent(QMouseEvent* event)
{
    handToText(event);
}

void BlockView::handToText(QMouseEvent* event)
{
    QWidget* text = m_pressedText;
    if (!text) {
        event->ignore();
        return;
    }
    const QPoint local = text->mapFromGlobal(event->globalPosition().toPoint());
    const QPoint at(std::clamp(local.x(), 0, std::max(0, text->width() - 1)),
                    std::clamp(local.y(), 0, std::max(0, text->height() - 1)));
    QMouseEvent copy(event->type(), QPointF(at), event->scenePosition(), QPointF(text->mapToGlobal(at)),
                     event->button(), event->buttons(), event->modifiers(), event->pointingDevice());
    QCoreApplication::sendEvent(text, &copy);
}

void BlockView::setHint(const QString& text, QColor textColor, qreal opacity)
{
    textColor.setAlphaF(opacity);
    m_spec.hint = text;
    m_spec.hintColor = textColor;
}

void BlockView::setHint(const QString& text)
{
    m_spec.hint = text;
}

void BlockView::setFieldPadding(int left, int top, int right, int bottom)
{
    m_spec.padding = QMargins(left, top, right, bottom);
}

void BlockView::keepTabInField()
{
    m_spec.tabChangesFocus = false;
}

} // namespace ondrel
