#pragma once

#include "core/models/block_model.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QTextDocument;

namespace ondrel {

struct AppTheme;
class BlockTextEdit;

// Line heights of the block text styles, as multiples of the font size.
constexpr qreal kBodyLineHeight = 1.65;
constexpr qreal kHeadingLineHeight = 1.3;
constexpr qreal kCodeLineHeight = 1.6;

// What every block view reports to the block editor.
struct BlockViewCallbacks
{
    std::function<void()> onFocus;
    std::function<void()> onEnter;
    std::function<void()> onBackspaceOnEmpty;
    std::function<void()> onToggleTodo;
    std::function<void(const QString&)> onCopy;
    // Pasted text that reads as blocks (true: made into blocks), and a text of the block as Markdown.
    std::function<bool(const QString&)> onPasteBlocks;
    std::function<QString(const QString&)> markdownOf;
};

// The view of one block: its marker or frame and the block's text from the editor's document for the
// block. Until the text is edited the view paints it itself; the field is made when the text is
// pressed or `field()` is asked for (to give it the keyboard), so scrolling a long page makes no
// fields. Each kind has its own view under blocks/; `makeBlockView` picks it. `field()` is null for
// a divider.
class BlockView : public QWidget
{
    Q_OBJECT
public:
    // The block's field, made now if the text is only painted so far.
    BlockTextEdit* field();
    bool hasField() const { return m_field != nullptr; }
    BlockType type() const { return m_type; }
    bool checked() const { return m_checked; }

protected:
    // Lays out an empty row; the kind's view fills it.
    BlockView(const BlockModel& block, const BlockViewCallbacks& callbacks, QWidget* parent);

    // The theme of the editor the view is made for (it is made before it is shown there).
    const AppTheme& theme() const;
    QHBoxLayout* row() const { return m_row; }
    const BlockViewCallbacks& callbacks() const { return m_callbacks; }
    // Shows `document` as the view's text, painted until the field is made; returns the widget to put
    // in the row. `blockKeys`: Enter and Backspace-on-empty go to the editor. `lineHeight` is a
    // multiple of the font size, as the text styles give it.
    QWidget* makeField(QTextDocument* document, const QFont& font, const QColor& color, bool blockKeys,
                       qreal lineHeight = kBodyLineHeight);
    // The hint shown while the text is empty, in `textColor` at `opacity` (the palette's placeholder
    // colour when none is given).
    void setHint(const QString& text, QColor textColor, qreal opacity = 0.3);
    void setHint(const QString& text);
    // Room around the text inside the field.
    void setFieldPadding(int left, int top, int right, int bottom);
    // Tab is typed into the text instead of moving the keyboard on.
    void keepTabInField();
    // A press in the row outside its text (the padding around it, a marker that takes no clicks) is
    // the text's, at the nearest place: the caret goes into this block and what is typed lands there.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // How the field is to be made, and the painted text until it is.
    struct FieldSpec
    {
        QTextDocument* document = nullptr;
        QFont font;
        QColor color;
        bool blockKeys = true;
        qreal lineHeight = 0; // in pixels
        QString hint;
        QColor hintColor; // invalid: the palette's
        QMargins padding;
        bool tabChangesFocus = true;
    };
    friend class BlockTextPainter;
    // Sends `event` to the text the press went to, moved onto its nearest point.
    void handToText(QMouseEvent* event);

    BlockType m_type;
    bool m_checked;
    BlockTextEdit* m_field = nullptr;
    QWidget* m_painter = nullptr;    // stands in for the field until it is made
    QPointer<QWidget> m_pressedText; // what a press outside the text went to, until its release
    FieldSpec m_spec;
    QHBoxLayout* m_row;
    BlockViewCallbacks m_callbacks;
};

// The view of `block`'s kind, its field bound to `document`.
BlockView* makeBlockView(const BlockModel& block, QTextDocument* document, const BlockViewCallbacks& callbacks,
                         QWidget* parent);

} // namespace ondrel
