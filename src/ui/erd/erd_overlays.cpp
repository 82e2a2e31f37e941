/*
 * Builds the floating controls of the ERD canvas: three ErdToolButtons in a rounded ErdToolbar,
 * and the RelateBanner pill. Each widget paints itself with QPainter from its AppTheme and
 * ErdColors. A tool button's hover tint follows one QVariantAnimation, run forward on enter and
 * backward on leave; each new value triggers a repaint. setActive, called through
 * ErdToolbar::setRelateMode, switches the relate button between its two looks and labels.
 */
#include "erd_overlays.h"

#include "erd_colors.h"
#include "theme/app_theme.h"
#include "theme/icons.h"
#include "utils/shown_text.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace ondrel {

ErdToolButton::ErdToolButton(int glyph, const QString& label, QWidget* parent) : QAbstractButton(parent), m_glyph(glyph)
{
    // The 17-unit glyph is centred with (34 − 17) / 2 = 8.5 on each side.
    setFixedSize(34, 34);
    setToolTip(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    // TabFocus lets the keyboard reach the button, but a mouse click does not give it focus, so
    // the focus ring appears only after tabbing.
    setFocusPolicy(Qt::TabFocus);
    m_hover.setDuration(100);
    m_hover.setStartValue(0.0);
    m_hover.setEndValue(1.0);
    // qOverload selects the parameterless update(), so each animation step schedules a repaint.
    connect(&m_hover, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void ErdToolButton::setActive(bool active)
{
    // Setting the same state again causes no repaint.
    if (active == m_active)
        return;
    m_active = active;
    update();
}

void ErdToolButton::enterEvent(QEnterEvent* event)
{
    // A running animation that changes direction turns back from its current value, so a quick
    // enter and leave does not jump. start() begins it only when it is stopped.
    m_hover.setDirection(QAbstractAnimation::Forward);
    m_hover.start();
    QAbstractButton::enterEvent(event);
}

void ErdToolButton::leaveEvent(QEvent* event)
{
    m_hover.setDirection(QAbstractAnimation::Backward);
    m_hover.start();
    QAbstractButton::leaveEvent(event);
}

void ErdToolButton::keyPressEvent(QKeyEvent* event)
{
    // Return and Enter also click the button; other keys, including Space, go to the base class.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        click();
    else
        QAbstractButton::keyPressEvent(event);
}

void ErdToolButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme& theme = AppTheme::of(this);
    QColor bg;
    if (m_active) {
        bg = ErdColors::of(theme).toolActiveBg;
    } else {
        bg = ErdColors::of(theme).toolHoverBg;
        // The hover colour's alpha is scaled by the animation's 0 to 1 value, so at rest an
        // inactive button shows no background.
        bg.setAlphaF(bg.alphaF() * m_hover.currentValue().toFloat());
    }
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawRoundedRect(QRectF(rect()), 8, 8);
    if (hasFocus()) {
        p.setPen(QPen(theme.accent, 1.5));
        p.setBrush(Qt::NoBrush);
        // The ring is inset 1 unit with radius 7, so it stays inside the fill's 8-unit corners.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 7, 7);
    }
    const double s = 17;
    paintGlyph(p, static_cast<Glyph>(m_glyph), QPointF((width() - s) / 2, (height() - s) / 2), s,
               m_active ? theme.accent : ErdColors::of(theme).toolIcon);
}

ErdToolbar::ErdToolbar(QWidget* parent)
    : QWidget(parent), m_add(new ErdToolButton(static_cast<int>(Glyph::addBox), QStringLiteral("엔티티 추가"), this)),
      m_relate(new ErdToolButton(static_cast<int>(Glyph::accountTree), QStringLiteral("관계 연결"), this)),
      m_reset(new ErdToolButton(static_cast<int>(Glyph::centerFocus), QStringLiteral("뷰 초기화"), this))
{
    setObjectName(QStringLiteral("erdToolbar"));
    m_add->setObjectName(QStringLiteral("erdAddEntity"));
    m_relate->setObjectName(QStringLiteral("erdRelate"));
    m_reset->setObjectName(QStringLiteral("erdResetView"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 6, 6, 6);
    row->setSpacing(2);
    row->addWidget(m_add);
    row->addWidget(m_relate);
    row->addWidget(m_reset);
    // The size comes from the layout: 3 × 34 buttons, 2 × 2 spacing and 12 of margins give 118 ×
    // 46.
    setFixedSize(sizeHint());
}

void ErdToolbar::setRelateMode(bool on)
{
    m_relate->setActive(on);
    // In relate mode the label names Esc as the way to cancel; both the tooltip and the accessible
    // name follow the label.
    const QString label = on ? QStringLiteral("관계 연결 취소 (Esc)") : QStringLiteral("관계 연결");
    m_relate->setToolTip(label);
    m_relate->setAccessibleName(label);
}

void ErdToolbar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme& theme = AppTheme::of(this);
    // Insets of 2 on the sides, 1 at the top and 3 at the bottom leave room for the shadow drawn
    // below the panel.
    const QRectF r = QRectF(rect()).adjusted(2, 1, -2, -3);
    p.setPen(Qt::NoPen);
    p.setBrush(theme.shadow);
    p.drawRoundedRect(r.translated(0, 2), 12, 12);
    p.drawRoundedRect(r.adjusted(-1, 0, 1, 2), 13, 13);
    p.setBrush(theme.panelBg);
    p.setPen(QPen(theme.panelBorder, 1));
    // The half-unit inset places the 1-unit border on pixel centres so it draws crisp.
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

RelateBanner::RelateBanner(QWidget* parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("erdBanner"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setFont(appFont(13, QFont::Medium));
}

QSize RelateBanner::sizeHint() const
{
    // The sum matches the offsets in paintEvent: 16 of padding, an 18 glyph, an 8 gap and 18 on
    // the right. A 100-unit text gives a width of 160.
    return {fontMetrics().horizontalAdvance(text()) + 16 + 18 + 8 + 18, 36};
}

void RelateBanner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme& theme = AppTheme::of(this);
    p.setPen(Qt::NoPen);
    p.setBrush(theme.shadow);
    p.drawRoundedRect(QRectF(rect()).adjusted(0, 2, 0, 0), height() / 2.0, height() / 2.0);
    p.setBrush(underMouse() ? theme.accentHover : theme.accent);
    // The body is 2 units shorter than the shadow, and its radius of half its height makes it a
    // pill.
    p.drawRoundedRect(QRectF(rect()).adjusted(0, 0, 0, -2), (height() - 2) / 2.0, (height() - 2) / 2.0);
    paintGlyph(p, Glyph::link, QPointF(16, (height() - 2 - 18) / 2.0), 18, theme.onAccent);
    p.setPen(theme.onAccent);
    // The text starts at 42, after the glyph, and drops the bottom 2 units so it centres on the
    // body, not the shadow.
    p.drawText(rect().adjusted(16 + 18 + 8, 0, 0, -2), Qt::AlignVCenter | Qt::AlignLeft, text());
}

} // namespace ondrel
