#include "note/blocks/todo_block_view.h"

#include "note/block_text_edit.h"
#include "theme/app_theme.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>

namespace ondrel {

namespace {

// The to-do check box: 16 px, outlined when open, filled with the accent and a tick when done. A click,
// or Space or Enter while it has the keyboard, asks for the block to be toggled.
class TodoCheck final : public QAbstractButton
{
public:
    TodoCheck(bool checked, QWidget* parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("todoCheck"));
        setFixedSize(20, 24);
        setCursor(Qt::PointingHandCursor);
        // Tab reaches it; a click does not put the keyboard on it.
        setFocusPolicy(Qt::TabFocus);
        setCheckable(true);
        setChecked(checked);
        setAccessibleName(QStringLiteral("완료"));
    }

protected:
    // The block says whether it is done: a click only asks, and the view is made again once it changed.
    void nextCheckState() override {}
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
            click();
        else
            QAbstractButton::keyPressEvent(e);
    }
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& theme = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(2, 6, 16, 16);
        if (isChecked()) {
            p.setPen(Qt::NoPen);
            p.setBrush(theme.accent);
            p.drawRoundedRect(box, 3, 3);
            p.setPen(QPen(theme.onAccent, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(QList<QPointF>{{6, 14}, {9, 17}, {14.5, 10.5}});
        } else {
            p.setPen(QPen(theme.checkOutline, 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), 3, 3);
        }
        if (hasFocus()) {
            p.setPen(QPen(theme.accentOutline, 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(box.adjusted(-1.75, -1.75, 1.75, 1.75), 4.5, 4.5);
        }
    }
};

} // namespace

TodoBlockView::TodoBlockView(const BlockModel& block, QTextDocument* document, const BlockViewCallbacks& callbacks,
                             QWidget* parent)
    : BlockView(block, callbacks, parent)
{
    const AppTheme& theme = this->theme();
    row()->setContentsMargins(0, 2, 0, 2);
    auto* box = new TodoCheck(block.checked, this);
    connect(box, &QAbstractButton::clicked, this, [this] {
        if (this->callbacks().onToggleTodo)
            this->callbacks().onToggleTodo();
    });
    row()->addWidget(box, 0, Qt::AlignTop);
    row()->addSpacing(8);
    QFont font = theme.blockBody();
    font.setStrikeOut(block.checked);
    const QColor color = block.checked ? theme.checkedText : theme.primaryText;
    row()->addWidget(makeField(document, font, color, true));
    setHint(QStringLiteral("할 일 항목..."), theme.primaryText);
}

} // namespace ondrel
