/*
 * Paints its own rounded card, with a one-pixel border and theme colours taken at each paint,
 * instead of a styled background.
 */
#include "panel.h"

#include "theme/app_theme.h"

#include <QPainter>

namespace ondrel {

Panel::Panel(QWidget* parent, int radius) : QFrame(parent), m_radius(radius)
{
    setAttribute(Qt::WA_StyledBackground, false);
}

void Panel::paintEvent(QPaintEvent*)
{
    const AppTheme theme = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The rectangle is inset by half a pixel so the 1 px antialiased pen lands on whole pixels
    // instead of blurring across two.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(theme.dark ? QColor(0xFF333333) : QColor(0xFFE5E7EB), 1));
    p.setBrush(theme.dark ? QColor(0xFF252525) : QColor(0xFFFFFFFF));
    p.drawRoundedRect(r, m_radius, m_radius);
}

} // namespace ondrel
