#include "note/block_text_edit.h"

#include "common/ime_line_edit.h"
#include "theme/app_theme.h"
#include "utils/shown_text.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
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
    followDocument(document());
    connect(this, &QTextEdit::textChanged, this, &BlockTextEdit::fitHeight);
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

BlockDocument::BlockDocument(QObject* parent) : QTextDocument(parent)
{
    setDocumentMargin(0);
}

void BlockDocument::setBlockText(const QString& text)
{
    const bool longRun = hasLongRun(text);
    EditedText parts = splitForEditing(text, longRun ? kHeldCharsOfLongRuns : kHeldChars);
    QTextOption option = defaultTextOption();
    const auto wrap = longRun ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
    if (option.wrapMode() != wrap) {
        option.setWrapMode(wrap);
        setDefaultTextOption(option);
    }
    // The tail is in place before the text changes: whoever reads the change reads the whole text.
    m_tail = std::move(parts.tail);
    setPlainText(parts.head);
}

void BlockDocument::refit()
{
    // characterCount() counts the closing paragraph separator too.
    const qsizetype held = characterCount() - 1;
    if (held <= kHeldCharsOfLongRuns || (held <= kHeldChars && !hasLongRun(toPlainText())))
        return;
    setBlockText(blockText());
}

QString BlockDocument::blockText() const
{
    return m_tail.isEmpty() ? toPlainText() : toPlainText() + m_tail;
}

bool BlockDocument::holds(const QString& stored) const
{
    return holdsText(toPlainText(), m_tail, stored);
}

void BlockTextEdit::bindDocument(QTextDocument* document)
{
    // The field puts its own wrap mode on a document it is given: the document's is taken first.
    const QTextOption::WrapMode wrap = document->defaultTextOption().wrapMode();
    setDocument(document);
    setWordWrapMode(wrap);
    followDocument(document);
    fitTailNote();
}

void BlockTextEdit::setLineHeight(qreal pixels)
{
    if (setLineHeight(document(), pixels))
        fitHeight();
}

bool BlockTextEdit::setLineHeight(QTextDocument* doc, qreal pixels)
{
    bool already = true;
    for (QTextBlock b = doc->begin(); b.isValid() && already; b = b.next())
        already = b.blockFormat().lineHeightType() == QTextBlockFormat::FixedHeight &&
                  qFuzzyCompare(b.blockFormat().lineHeight(), pixels);
    if (already)
        return false;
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
    return true;
}

void BlockTextEdit::setPadding(int left, int top, int right, int bottom)
{
    m_padding = QMargins(left, top, right, bottom);
    fitTailNote();
}

QString BlockTextEdit::tailNote(const QTextDocument* document)
{
    const auto* doc = qobject_cast<const BlockDocument*>(document);
    if (!doc || doc->tail().isEmpty())
        return QString();
    return QStringLiteral("… 뒤의 %L1자는 저장된 그대로 있습니다").arg(doc->tail().size());
}

void BlockTextEdit::fitTailNote()
{
    // The note takes a line of its own under the text, in the field's bottom margin.
    m_noteHeight = tailNote().isEmpty() ? 0 : fontMetrics().height() + 4;
    setViewportMargins(m_padding.left(), m_padding.top(), m_padding.right(), m_padding.bottom() + m_noteHeight);
    forgetMeasure();
    fitHeight();
}

bool BlockTextEdit::event(QEvent* event)
{
    const bool handled = QTextEdit::event(event);
    if (event->type() != QEvent::Paint || m_noteHeight == 0)
        return handled;
    // The viewport paints the text; the note is drawn in the margin under it, on the field itself.
    QPainter p(this);
    p.setFont(font());
    p.setPen(AppTheme::of(this).secondaryText);
    const QRect r(m_padding.left(), height() - m_padding.bottom() - m_noteHeight,
                  width() - m_padding.left() - m_padding.right(), m_noteHeight);
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, elidedLine(fontMetrics(), tailNote(), r.width()));
    return handled;
}

int BlockTextEdit::heightForWidth(int width) const
{
    const QMargins m = viewportMargins();
    const int textWidth = std::max(1, width - m.left() - m.right());
    QTextDocument* doc = document();
    int h = 0;
    if (qFuzzyCompare(doc->textWidth(), qreal(textWidth))) {
        // The width the text is laid out at already: its layout answers without shaping anything.
        h = qCeil(doc->size().height());
    } else if (doc->textWidth() <= 0) {
        // Not laid out at any width yet (a new row being measured): laid out at this one for good,
        // since the field is about to be given it.
        const QSignalBlocker quiet(doc->documentLayout());
        doc->setTextWidth(textWidth);
        h = qCeil(doc->size().height());
    } else if (m_measuredWidth == textWidth) {
        h = m_measuredHeight;
    } else {
        // Measuring at another width must not look like a change of the document's size. Each new width
        // lays the whole text out twice (there and back), so the answer is kept until the text changes.
        const QSignalBlocker quiet(doc->documentLayout());
        const qreal previous = doc->textWidth();
        doc->setTextWidth(textWidth);
        h = qCeil(doc->size().height());
        doc->setTextWidth(previous);
        m_measuredWidth = textWidth;
        m_measuredHeight = h;
    }
    return std::max(h, fontMetrics().height()) + m.top() + m.bottom();
}

void BlockTextEdit::forgetMeasure()
{
    m_measuredWidth = -1;
}

void BlockTextEdit::followDocument(QTextDocument* document)
{
    // A field given another document (its row shows another block now) no longer follows the last.
    for (const QMetaObject::Connection& c : std::as_const(m_documentConnections))
        disconnect(c);
    m_preedit.clear();
    m_lastHeight = -1;
    forgetMeasure();
    // Any edit, of the text or of a format, may change the height at every width.
    m_documentConnections = {connect(document, &QTextDocument::contentsChange, this, &BlockTextEdit::forgetMeasure),
                             connect(document->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged,
                                     this, &BlockTextEdit::fitHeight)};
}

void BlockTextEdit::changeEvent(QEvent* event)
{
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitTailNote();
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
    // A field not yet given a width is asked its height by the layout that gives it one: measuring it
    // at the width it happens to have would lay the text out at a width it never shows.
    if (!testAttribute(Qt::WA_Resized)) {
        updateGeometry();
        return;
    }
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
    if (event->matches(QKeySequence::Copy) && !textCursor().hasSelection() && markdownOf) {
        const auto* held = qobject_cast<const BlockDocument*>(document());
        const QString whole = held ? held->blockText() : toPlainText();
        auto* data = new QMimeData;
        data->setText(whole);
        data->setData(QStringLiteral("text/markdown"), markdownOf(whole).toUtf8());
        QGuiApplication::clipboard()->setMimeData(data);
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

void BlockTextEdit::insertFromMimeData(const QMimeData* source)
{
    // Qt 6.4 reads the first format without looking whether there is one: an empty clipboard would crash it.
    if (!source || source->formats().isEmpty())
        return;
    if (pasteBlocks) {
        const QString markdown = source->hasFormat(QStringLiteral("text/markdown"))
                                     ? QString::fromUtf8(source->data(QStringLiteral("text/markdown")))
                                     : source->text();
        if (markdown.contains(u'\n') && pasteBlocks(markdown))
            return;
    }
    QTextEdit::insertFromMimeData(source);
}

QMimeData* BlockTextEdit::createMimeDataFromSelection() const
{
    if (!markdownOf)
        return QTextEdit::createMimeDataFromSelection();
    // Our own data: Qt's would answer text/markdown itself, from the field's rich text.
    QString selected = textCursor().selectedText();
    selected.replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
    auto* data = new QMimeData;
    data->setText(selected);
    data->setData(QStringLiteral("text/markdown"), markdownOf(selected).toUtf8());
    return data;
}

} // namespace ondrel
