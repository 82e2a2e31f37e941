#pragma once

#include "core/models/block_model.h"

#include <QWidget>

class QTextDocument;

namespace ondrel {

class BlockTextEdit;

// What every block view reports to the block editor.
// Line heights of the block text styles, as multiples of the font size.
constexpr qreal kBodyLineHeight = 1.65;
constexpr qreal kHeadingLineHeight = 1.3;
constexpr qreal kCodeLineHeight = 1.6;

struct BlockViewCallbacks
{
    std::function<void()> onFocus;
    std::function<void()> onEnter;
    std::function<void()> onBackspaceOnEmpty;
    std::function<void()> onToggleTodo;
    std::function<void(const QString&)> onCopy;
};

// The view of one block: its marker or frame and a field bound to the editor's document for the
// block. `field()` is null for a divider.
class BlockView : public QWidget
{
    Q_OBJECT
public:
    BlockView(const BlockModel& block, QTextDocument* document, const BlockViewCallbacks& callbacks,
              QWidget* parent = nullptr);
    BlockTextEdit* field() const { return m_field; }
    BlockType type() const { return m_type; }
    bool checked() const { return m_checked; }

    // The hint shown while a block of this type is empty ("" for none).
    static QString hintFor(BlockType type);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // `lineHeight` is a multiple of the font size, as the text styles give it.
    BlockTextEdit* makeField(QTextDocument* document, const QFont& font, const QColor& color, bool blockKeys,
                             qreal lineHeight = kBodyLineHeight);

    BlockType m_type;
    bool m_checked;
    BlockTextEdit* m_field = nullptr;
    BlockViewCallbacks m_callbacks;
};

} // namespace ondrel
