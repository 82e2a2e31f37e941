/*
 * Builds the bulleted list row: a small dot widget, an 8 px gap, then the block's field in the
 * body style with the list hint.
 */
#include "note/blocks/bullet_block_view.h"

#include "note/block_text_edit.h"
#include "theme/app_theme.h"

#include <QHBoxLayout>
#include <QPainter>

namespace ondrel {

namespace {

// The bullet marker: a 5 px dot at 60 % of the text colour.
class Dot final : public QWidget
{
public:
    Dot(QColor color, QWidget* parent) : QWidget(parent), m_color(color) { setFixedSize(16, 24); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        // The 5 px dot spans x 5.5 to 10.5, so it is centred across the 16 px width (5.5 + 2.5 =
        // 8).
        p.drawEllipse(QRectF(5.5, 10, 5, 5));
    }

private:
    QColor m_color;
};

} // namespace

BulletBlockView::BulletBlockView(const BlockModel& block, QTextDocument* document, const BlockViewCallbacks& callbacks,
                                 QWidget* parent)
    : BlockView(block, callbacks, parent)
{
    const AppTheme& theme = this->theme();
    row()->setContentsMargins(0, 2, 0, 2);
    QColor dot = theme.primaryText;
    // At 60 % alpha the dot reads lighter than the text it marks.
    dot.setAlphaF(0.6);
    // AlignTop keeps the dot beside the first line when the text wraps onto several lines.
    row()->addWidget(new Dot(dot, this), 0, Qt::AlignTop);
    row()->addSpacing(8);
    row()->addWidget(makeField(document, theme.blockBody(), theme.primaryText, true));
    setHint(QStringLiteral("목록 항목..."), theme.primaryText);
}

} // namespace ondrel
