/*
 * Draws the square toggle: three lines, plus a left arrow while the sidebar shows. The button's
 * opacity fades over 150 ms between 0.4, away from the pointer, and 1.0, under it. The animation's
 * valueChanged writes m_opacity and repaints, so paintEvent always draws at the current point of
 * the fade. setSidebarVisible() picks the glyph and the tooltip.
 */
#include "shell/sidebar_toggle_button.h"

#include "sidebar_theme.h"
#include "theme/app_theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace ondrel {

SidebarToggleButton::SidebarToggleButton(QWidget* parent) : QAbstractButton(parent), m_fade(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("sidebarToggle"));
    setFixedSize(28, 28);
    setCursor(Qt::PointingHandCursor);
    // A click never takes the keyboard from the editor.
    setFocusPolicy(Qt::NoFocus);
    m_fade->setDuration(150);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_opacity = v.toReal();
        update();
    });
    // Sets the first tooltip through the same path as any later change.
    setSidebarVisible(true);
}

void SidebarToggleButton::setSidebarVisible(bool visible)
{
    m_sidebarVisible = visible;
    setToolTip(visible ? QStringLiteral("사이드바 숨기기 (Ctrl+\\)") : QStringLiteral("사이드바 보이기 (Ctrl+\\)"));
    update();
}

void SidebarToggleButton::fadeTo(qreal opacity)
{
    // Restarts from the present opacity, so reversing halfway through a fade goes on from where it
    // is, with no jump.
    m_fade->stop();
    m_fade->setStartValue(m_opacity);
    m_fade->setEndValue(opacity);
    m_fade->start();
}

void SidebarToggleButton::enterEvent(QEnterEvent* event)
{
    fadeTo(1.0);
    QAbstractButton::enterEvent(event);
}

void SidebarToggleButton::leaveEvent(QEvent* event)
{
    fadeTo(0.4);
    QAbstractButton::leaveEvent(event);
}

void SidebarToggleButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_opacity);
    // A half-pixel inset puts the 1 px border on pixel centres, so it draws sharp.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const AppTheme& theme = AppTheme::of(this);
    p.setPen(QPen(theme.controlBorder, 1));
    p.setBrush(theme.controlBg);
    p.drawRoundedRect(r, 6, 6);

    const QColor ink = SidebarTheme::of(theme).text;
    p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The lines stop at 16 while the arrow shows, leaving its room from 18.5 to 22; otherwise they
    // run to 20.
    const qreal left = 8, right = m_sidebarVisible ? 16 : 20, mid = height() / 2.0;
    for (const qreal y : {mid - 5, mid, mid + 5})
        p.drawLine(QPointF(left, y), QPointF(right, y));
    if (m_sidebarVisible) {
        // An arrow pointing left: the sidebar will slide away.
        QPainterPath arrow;
        arrow.moveTo(22, mid - 3.5);
        arrow.lineTo(18.5, mid);
        arrow.lineTo(22, mid + 3.5);
        p.setBrush(Qt::NoBrush);
        p.drawPath(arrow);
    }
}

} // namespace ondrel
