#pragma once

#include <QTextEdit>

#include <functional>

class QTextDocument;

namespace ondrel {

// A borderless multi-line field as tall as its text at the width it gets (height-for-width), so the
// layouts around it grow and shrink with what is typed. Blocks and the page
// title use it; the document (its text, caret and undo history) may be handed from view to view.
class BlockTextEdit : public QTextEdit
{
    Q_OBJECT
public:
    enum class Keys { Block, Plain }; // Block: Enter and Backspace-on-empty are the editor's
    explicit BlockTextEdit(Keys keys, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setPadding(int left, int top, int right, int bottom);
    // Uses `document` (kept by its owner) and grows with it.
    void bindDocument(QTextDocument* document);
    void fitHeight();
    // Every paragraph of the text takes `pixels` per line (new paragraphs inherit it).
    void setLineHeight(qreal pixels);
    // The same on a document not shown by a field; returns whether it changed anything.
    static bool setLineHeight(QTextDocument* document, qreal pixels);
    // The line under a text whose tail the field does not hold, saying how much more there is; empty
    // for every other text.
    static QString tailNote(const QTextDocument* document);

    // Pasted text of several lines is offered here first: true when it was taken as blocks of its
    // own, so the field leaves it out.
    std::function<bool(const QString& text)> pasteBlocks;
    // A text of this field's block as Markdown, put on the clipboard beside the plain text. Copying
    // with nothing selected copies the whole block.
    std::function<QString(const QString& text)> markdownOf;

signals:
    void enterPressed();
    void backspaceOnEmpty();
    void focusedByUser();

protected:
    void inputMethodEvent(QInputMethodEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;

private:
    void followDocument(QTextDocument* document);
    QString tailNote() const { return tailNote(document()); }
    void fitTailNote();
    void forgetMeasure();
    // Moves a syllable still being composed into the text; true when there was one.
    bool commitPreedit();

    Keys m_keys;
    QString m_preedit;
    QList<QMetaObject::Connection> m_documentConnections;
    int m_lastHeight = -1;
    bool m_fitting = false;
    QMargins m_padding;
    int m_noteHeight = 0;
    // The last height measured at a width other than the one the text is laid out at.
    mutable int m_measuredWidth = -1;
    mutable int m_measuredHeight = 0;
};

// A block's text as the editor holds it. The fields lay out its head; the tail of a text longer than
// any field should lay out (a pasted book, a 100,000-character hash) stays here as stored, and goes
// back after the head whenever the block is saved. A run of thousands of characters that cannot be
// broken at a space wraps anywhere: word wrapping measures such a run again for every line it makes.
class BlockDocument final : public QTextDocument
{
    Q_OBJECT
public:
    // The most a field holds of a block, and of one whose text has such a long unbroken run.
    static constexpr qsizetype kHeldChars = 10'000;
    static constexpr qsizetype kHeldCharsOfLongRuns = 2'000;

    explicit BlockDocument(QObject* parent = nullptr);
    void setBlockText(const QString& text);
    // The whole text: what the field holds, then the tail.
    QString blockText() const;
    bool holds(const QString& stored) const;
    const QString& tail() const { return m_tail; }
    // Splits the text again when editing (a paste) left the field holding more than it should lay
    // out; for a document no field shows at the moment, as its caret and undo steps start over.
    void refit();

private:
    QString m_tail;
};

} // namespace ondrel
