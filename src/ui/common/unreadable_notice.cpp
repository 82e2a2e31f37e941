/*
 * Builds a fixed-width card with a heading, a wrapped body, an optional selectable reason and two
 * toned buttons. It paints its own rounded background and an error glyph in theme colours. All
 * three labels are plain text, and followTheme recolours them when the theme changes. setActions
 * resizes the card to whatever is left shown.
 */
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
    : QWidget(parent), m_reason(new QLabel(this)), m_copy(new ToneButton(Tone::flat, this)),
      m_startOver(new ToneButton(Tone::primary, this))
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
    // An empty reason hides its label, so the column closes up around it.
    setReason(reason);
    column->addWidget(m_reason);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_copy);
    buttons->addWidget(m_startOver);
    column->addSpacing(4);
    column->addLayout(buttons);
    m_copy->setText(QStringLiteral("원래 내용 복사"));
    m_startOver->setText(QStringLiteral("새로 시작"));
    // Both buttons share font, padding and radius. setPadding also refreshes their size hints.
    for (ToneButton* b : {m_copy, m_startOver}) {
        b->setFont(appFont(13, QFont::Medium));
        b->setPadding(QMargins(14, 8, 14, 8));
        b->setRadius(8);
    }
    // The width is fixed at 440, so the closing adjustSize only fits the height to the wrapped
    // text.
    setFixedWidth(440);
    followTheme(this, [this, heading, body](const AppTheme& theme) {
        for (QLabel* l : {heading, body, m_reason}) {
            QPalette p = l->palette();
            p.setColor(QPalette::WindowText, l == heading ? theme.primaryText : theme.secondaryText);
            l->setPalette(p);
        }
    });
    adjustSize();
}

void UnreadableNotice::setReason(const QString& reason)
{
    constexpr qsizetype kShown = 300;
    // A longer reason is cut to 300 characters plus an ellipsis: a 1000-character key shows its
    // first 300 and then "…".
    m_reason->setText(reason.size() > kShown ? reason.left(kShown) + QStringLiteral("…") : reason);
    m_reason->setVisible(!reason.isEmpty());
}

void UnreadableNotice::setActions(bool copy, bool startOver)
{
    m_copy->setVisible(copy);
    m_startOver->setVisible(startOver);
    // Hidden buttons give back their room, so the card shrinks to its content.
    adjustSize();
}

void UnreadableNotice::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme& theme = AppTheme::of(this);
    p.setPen(QPen(theme.panelBorder, 1));
    p.setBrush(theme.panelBg);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    // A 20 px glyph in the top-right corner, lined up with the layout's 28 px right margin and 24
    // px top margin.
    paintGlyph(p, Glyph::errorCircle, QPointF(width() - 28 - 20, 24), 20, theme.danger);
}

} // namespace ondrel
