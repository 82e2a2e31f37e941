#pragma once

#include <QTextEdit>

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

private:
    // Moves a syllable still being composed into the text; true when there was one.
    bool commitPreedit();

    Keys m_keys;
    QString m_preedit;
    int m_lastHeight = -1;
    bool m_fitting = false;
};

// Sets a block's text into `document`. A text with a run of thousands of characters that cannot be
// broken at a space (one long word, a pasted hash) wraps anywhere instead: word wrapping measures such
// a run again for every line it makes, which takes minutes for a word of 100,000 characters.
void setBlockText(QTextDocument* document, const QString& text);

} // namespace ondrel
