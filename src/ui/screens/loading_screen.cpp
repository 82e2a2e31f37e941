/*
 * Paints the logo tile and the spinner by hand and stacks a logo, the product name and a spinner
 * into the loading screen. LogoTile fills a rounded rectangle with the theme's logo gradient and
 * centres a letter on it. Spinner redraws a 270° arc on every timer tick and runs that timer only
 * while it is shown. Both read their colours from AppTheme::of at each paint, while the name label
 * gets its colour from applyTheme.
 */
#include "loading_screen.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace ondrel {

LogoTile::LogoTile(int size, QWidget* parent) : QWidget(parent)
{
    setFixedSize(size, size);
}

void LogoTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    const AppTheme& theme = AppTheme::of(this);
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, theme.logoFrom);
    g.setColorAt(1, theme.logoTo);
    QPainterPath path;
    // The corner radius is a quarter of the width, so a 72 px tile gets 18 px corners.
    const qreal radius = r.width() * 0.25;
    path.addRoundedRect(r, radius, radius);
    p.fillPath(path, g);
    QFont f = appFont(10, QFont::Bold);
    // The pixel size replaces the point size from appFont: a 72 px tile draws a 36 px letter.
    f.setPixelSize(qRound(r.height() * 0.5));
    p.setFont(f);
    p.setPen(theme.onAccent);
    p.drawText(r, Qt::AlignCenter, QStringLiteral("O"));
}

Spinner::Spinner(int size, QWidget* parent) : QWidget(parent)
{
    setFixedSize(size, size);
}

void Spinner::showEvent(QShowEvent*)
{
    // The guard keeps a repeated show from starting a second timer.
    if (!m_timer)
        m_timer = startTimer(16);
}

void Spinner::hideEvent(QHideEvent*)
{
    if (m_timer)
        killTimer(m_timer);
    // Zeroing the id lets the next showEvent start a fresh timer.
    m_timer = 0;
}

void Spinner::timerEvent(QTimerEvent*)
{
    // At 8° per tick, one turn takes 45 ticks, about 0.72 s at 16 ms per tick; the modulo keeps
    // the angle within 0–359.
    m_angle = (m_angle + 8) % 360;
    update();
}

void Spinner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The stroke is a tenth of the width but at least 2 px: a 24 px spinner gets 2.4.
    const qreal stroke = qMax(2.0, width() / 10.0);
    QPen pen(AppTheme::of(this).accent, stroke, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    // Insetting by the stroke keeps the pen's width and its round caps inside the widget.
    const QRectF r = QRectF(rect()).adjusted(stroke, stroke, -stroke, -stroke);
    // drawArc takes sixteenths of a degree. The negative start makes the arc turn clockwise as
    // m_angle grows, and the 270° span leaves a 90° gap.
    p.drawArc(r, -m_angle * 16, 270 * 16);
}

LoadingScreen::LoadingScreen(QWidget* parent) : QWidget(parent), m_name(new QLabel(QStringLiteral("Ondrel"), this))
{
    setObjectName(QStringLiteral("loadingScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    auto* logo = new LogoTile(72, this);
    layout->addWidget(logo, 0, Qt::AlignHCenter);
    layout->addSpacing(20);
    m_name->setFont(appFont(34, QFont::Bold));
    layout->addWidget(m_name, 0, Qt::AlignHCenter);
    layout->addSpacing(28);
    layout->addWidget(new Spinner(24, this), 0, Qt::AlignHCenter);
    layout->addStretch();
    followTheme(this, [this](const AppTheme& theme) { applyTheme(theme); });
}

void LoadingScreen::applyTheme(const AppTheme& theme)
{
    QPalette p = m_name->palette();
    p.setColor(QPalette::WindowText, theme.primaryText);
    m_name->setPalette(p);
}

} // namespace ondrel
