#pragma once

#include "core/models/block_model.h"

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

// The view of one block: its marker or frame and a field bound to the editor's document for the
// block. Each kind has its own view under blocks/; `makeBlockView` picks it. `field()` is null for
// a divider.
class BlockView : public QWidget
{
    Q_OBJECT
public:
    BlockTextEdit* field() const { return m_field; }
    BlockType type() const { return m_type; }
    bool checked() const { return m_checked; }

protected:
    // Lays out an empty row; the kind's view fills it.
    BlockView(const BlockModel& block, const BlockViewCallbacks& callbacks, QWidget* parent);

    // The theme of the editor the view is made for (it is made before it is shown there).
    const AppTheme& theme() const;
    QHBoxLayout* row() const { return m_row; }
    const BlockViewCallbacks& callbacks() const { return m_callbacks; }
    // Makes the view's field on `document`. `blockKeys`: Enter and Backspace-on-empty go to the
    // editor. `lineHeight` is a multiple of the font size, as the text styles give it.
    BlockTextEdit* makeField(QTextDocument* document, const QFont& font, const QColor& color, bool blockKeys,
                             qreal lineHeight = kBodyLineHeight);
    void bindField(QTextDocument* document);
    // The hint shown while the field is empty, in `textColor` at `opacity`.
    void setHint(const QString& text, QColor textColor, qreal opacity = 0.3);

private:
    BlockType m_type;
    bool m_checked;
    BlockTextEdit* m_field = nullptr;
    qreal m_lineHeight = 0; // of the field, in pixels
    QHBoxLayout* m_row;
    BlockViewCallbacks m_callbacks;
};

// The view of `block`'s kind, its field bound to `document`.
BlockView* makeBlockView(const BlockModel& block, QTextDocument* document, const BlockViewCallbacks& callbacks,
                         QWidget* parent);

} // namespace ondrel
