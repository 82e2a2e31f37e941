#include "note/block_text_edit.h"

#include "common/ime_line_edit.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>

namespace ondrel {

BlockTextEdit::BlockTextEdit(Keys keys, QWidget* parent) : QTextEdit(parent), m_keys(keys)
{
    setFrameShape(QFrame::NoFrame);
    setAcceptRichText(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setTabChangesFocus(true);
    // Transparent through the palette, not a style sheet: style sheets cost milliseconds per widget,
    // and a long page has a field per block.
    viewport()->setAutoFillBackground(false);
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::transparent);
    setPalette(p);
    document()->setDocumentMargin(0);
    connect(this, &QTextEdit::textChanged, this, &BlockTextEdit::fitHeight);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &BlockTextEdit::fitHeight);
    fitHeight();
}

namespace {

// Longer unbroken runs wrap anywhere; a line is never this long, so nothing else changes.
constexpr qsizetype kLongestWrappedRun = 1000;

bool hasLongRun(const QString& text)
{
    qsizetype run = 0;
    for (const QChar c : text) {
        run = c.isSpace() ? 0 : run + 1;
        if (run > kLongestWrappedRun)
            return true;
    }
    return false;
}

} // namespace

void setBlockText(QTextDocument* document, const QString& text)
{
    QTextOption option = document->defaultTextOption();
    const auto wrap = hasLongRun(text) ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
    if (option.wrapMode() != wrap) {
        option.setWrapMode(wrap);
        document->setDefaultTextOption(option);
    }
    document->setPlainText(text);
}

void BlockTextEdit::bindDocument(QTextDocument* document)
{
    // The field puts its own wrap mode on a document it is given: the document's is taken first.
    const QTextOption::WrapMode wrap = document->defaultTextOption().wrapMode();
    setDocument(document);
    setWordWrapMode(wrap);
    connect(document->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &BlockTextEdit::fitHeight);
    fitHeight();
}

void BlockTextEdit::setLineHeight(qreal pixels)
{
    QTextDocument* doc = document();
    bool already = true;
    for (QTextBlock b = doc->begin(); b.isValid() && already; b = b.next())
        already = b.blockFormat().lineHeightType() == QTextBlockFormat::FixedHeight &&
                  qFuzzyCompare(b.blockFormat().lineHeight(), pixels);
    if (already)
        return;
    // A format change is no edit of the user's: it must neither become a step of the text's undo
    // nor look like a change of the text to those who store it.
    const QSignalBlocker quiet(doc);
    const bool undo = doc->isUndoRedoEnabled();
    doc->setUndoRedoEnabled(false);
    QTextCursor all(doc);
    all.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setLineHeight(pixels, QTextBlockFormat::FixedHeight);
    all.mergeBlockFormat(format);
    doc->setUndoRedoEnabled(undo);
    fitHeight();
}

void BlockTextEdit::setPadding(int left, int top, int right, int bottom)
{
    setViewportMargins(left, top, right, bottom);
    fitHeight();
}

int BlockTextEdit::heightForWidth(int width) const
{
    const QMargins m = viewportMargins();
    QTextDocument* doc = document();
    // Measuring at another width must not look like a change of the document's size.
    const QSignalBlocker quiet(doc->documentLayout());
    const qreal previous = doc->textWidth();
    doc->setTextWidth(std::max(1, width - m.left() - m.right()));
    const int h = qCeil(doc->size().height());
    doc->setTextWidth(previous);
    return std::max(h, fontMetrics().height()) + m.top() + m.bottom();
}

QSize BlockTextEdit::sizeHint() const
{
    const int w = width() > 50 ? width() : 400;
    return {w, heightForWidth(w)};
}

QSize BlockTextEdit::minimumSizeHint() const
{
    return {40, fontMetrics().height() + viewportMargins().top() + viewportMargins().bottom()};
}

void BlockTextEdit::fitHeight()
{
    // Only a change of the height the text needs asks the layouts to run again; a page of a
    // thousand blocks would otherwise lay itself out once per block.
    if (m_fitting)
        return;
    m_fitting = true;
    const int needed = heightForWidth(width());
    m_fitting = false;
    if (needed != m_lastHeight) {
        m_lastHeight = needed;
        updateGeometry();
    }
}

void BlockTextEdit::resizeEvent(QResizeEvent* event)
{
    QTextEdit::resizeEvent(event);
    // A new width may wrap the text differently; a new height alone changes nothing.
    if (event->size().width() != event->oldSize().width())
        fitHeight();
}

void BlockTextEdit::focusInEvent(QFocusEvent* event)
{
    QTextEdit::focusInEvent(event);
    if (event->reason() == Qt::MouseFocusReason || event->reason() == Qt::TabFocusReason)
        emit focusedByUser();
}

void BlockTextEdit::focusOutEvent(QFocusEvent* event)
{
    // Leaving the field while a syllable is being composed keeps the syllable.
    commitPreedit();
    QTextEdit::focusOutEvent(event);
}

void BlockTextEdit::inputMethodEvent(QInputMethodEvent* event)
{
    m_preedit = event->preeditString();
    QTextEdit::inputMethodEvent(event);
}

bool BlockTextEdit::commitPreedit()
{
    return commitPendingComposition(this, m_preedit);
}

void BlockTextEdit::keyPressEvent(QKeyEvent* event)
{
    // Enter or Backspace while a Hangul syllable is being composed finishes the syllable, and only that.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Backspace) &&
        commitPreedit()) {
        event->accept();
        return;
    }
    if (m_keys == Keys::Block) {
        // The main Enter key without Shift makes a new block; a held key does it once.
        if (event->key() == Qt::Key_Return && !(event->modifiers() & Qt::ShiftModifier)) {
            if (!event->isAutoRepeat())
                emit enterPressed();
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Backspace && document()->isEmpty()) {
            if (!event->isAutoRepeat())
                emit backspaceOnEmpty();
            event->accept();
            return;
        }
    }
    QTextEdit::keyPressEvent(event);
}

} // namespace ondrel
