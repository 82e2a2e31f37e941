#include "common/unreadable_notice.h"

#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace ondrel {

UnreadableNotice::UnreadableNotice(const QString& name, const QString& title, const QString& text,
                                   const QString& reason, QWidget* parent)
    : QWidget(parent), m_reason(new QLabel(this)), m_copy(new QPushButton(QStringLiteral("원래 내용 복사"), this)),
      m_startOver(new QPushButton(QStringLiteral("새로 시작"), this))
{
    setObjectName(name + QStringLiteral("UnreadableNotice"));
    m_copy->setObjectName(name + QStringLiteral("CopyUnreadable"));
    m_startOver->setObjectName(name + QStringLiteral("StartOver"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 24, 28, 20);
    column->setSpacing(10);
    auto* heading = new QLabel(title, this);
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(appFont(16, QFont::DemiBold));
    column->addWidget(heading);
    auto* body = new QLabel(text, this);
    body->setObjectName(name + QStringLiteral("UnreadableText"));
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);
    body->setFont(appFont(13));
    column->addWidget(body);
    // The reason quotes the stored text (a key, an id): plain text, and only its start.
    m_reason->setObjectName(name + QStringLiteral("UnreadableReason"));
    m_reason->setTextFormat(Qt::PlainText);
    m_reason->setWordWrap(true);
    m_reason->setFont(appFont(12));
    m_reason->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setReason(reason);
    column->addWidget(m_reason);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_copy);
    buttons->addWidget(m_startOver);
    column->addSpacing(4);
    column->addLayout(buttons);
    for (QPushButton* b : {m_copy, m_startOver}) {
        b->setCursor(Qt::PointingHandCursor);
        b->setFont(appFont(13, QFont::Medium));
    }
    setFixedWidth(440);
    followTheme(this, [this, heading, body](const AppTheme& theme) {
        for (QLabel* l : {heading, body, m_reason}) {
            QPalette p = l->palette();
            p.setColor(QPalette::WindowText, l == heading ? theme.primaryText : theme.secondaryText);
            l->setPalette(p);
        }
        m_copy->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 8px 14px; "
                                             "border-radius: 8px; } QPushButton:hover { background: %2; }")
                                  .arg(cssColor(theme.primaryText), cssColor(theme.buttonHoverBg)));
        m_startOver->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; background: %2; border: none; padding: "
                           "8px 14px; border-radius: 8px; } QPushButton:hover { background: "
                           "%3; }")
                .arg(cssColor(theme.onAccent), cssColor(theme.accent), cssColor(theme.accentHover)));
    });
    adjustSize();
}

void UnreadableNotice::setReason(const QString& reason)
{
    constexpr qsizetype kShown = 300;
    m_reason->setText(reason.size() > kShown ? reason.left(kShown) + QStringLiteral("…") : reason);
    m_reason->setVisible(!reason.isEmpty());
}

void UnreadableNotice::setActions(bool copy, bool startOver)
{
    m_copy->setVisible(copy);
    m_startOver->setVisible(startOver);
    adjustSize();
}

void UnreadableNotice::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme theme = AppTheme::of(this);
    p.setPen(QPen(theme.panelBorder, 1));
    p.setBrush(theme.panelBg);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    paintGlyph(p, Glyph::errorCircle, QPointF(width() - 28 - 20, 24), 20, theme.danger);
}

} // namespace ondrel
