/*
 * Paints the frame as one rounded rectangle in the panel colours of the current theme, which are
 * read anew on each paint.
 */
#include "common/panel.h"

#include "theme/app_theme.h"

#include <QPainter>

namespace ondrel {

Panel::Panel(QWidget* parent, int radius) : QFrame(parent), m_radius(radius)
{
    setAttribute(Qt::WA_StyledBackground, false);
}

void Panel::paintEvent(QPaintEvent*)
{
    const AppTheme& theme = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, so the 1 px border falls on whole pixels.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(theme.panelBorder, 1));
    p.setBrush(theme.panelBg);
    p.drawRoundedRect(r, m_radius, m_radius);
}

} // namespace ondrel
