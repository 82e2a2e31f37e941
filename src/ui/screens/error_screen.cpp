/*
 * Builds the screen that reports a failure: a logo, a title, a wrapped and selectable reason, and
 * one button, stacked and centred vertically between two stretches. setFailure fills the two
 * labels. The button and the Esc, Return and Enter keys all emit quitRequested. The screen hands
 * its focus to the button, and applyTheme, registered through followTheme, sets the reason label's
 * colour.
 */
#include "error_screen.h"

#include "loading_screen.h"
#include "utils/shown_text.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ondrel {

// Both labels are created with the screen as their parent, so Qt deletes them along with it.
ErrorScreen::ErrorScreen(QWidget* parent) : QWidget(parent), m_title(new QLabel(this)), m_reason(new QLabel(this))
{
    setObjectName(QStringLiteral("errorScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(new LogoTile(56, this), 0, Qt::AlignHCenter);
    layout->addSpacing(20);
    // The reason may quote what the store or a file held.
    m_title->setTextFormat(Qt::PlainText);
    m_reason->setTextFormat(Qt::PlainText);
    m_title->setObjectName(QStringLiteral("errorTitle"));
    m_title->setFont(appFont(20, QFont::DemiBold));
    m_title->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_title, 0, Qt::AlignHCenter);
    layout->addSpacing(8);
    m_reason->setObjectName(QStringLiteral("errorReason"));
    m_reason->setFont(appFont(14));
    m_reason->setWordWrap(true);
    m_reason->setAlignment(Qt::AlignCenter);
    m_reason->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_reason->setMaximumWidth(520);
    // Centred by stretches, not by an alignment flag: an aligned label is laid out at its one-line
    // size hint and cut off, while this one gets the height its wrapped text needs.
    auto* reasonRow = new QHBoxLayout;
    reasonRow->addStretch(1);
    reasonRow->addWidget(m_reason, 100);
    reasonRow->addStretch(1);
    layout->addLayout(reasonRow);
    layout->addSpacing(24);
    auto* quit = new QPushButton(QStringLiteral("닫기"), this);
    quit->setObjectName(QStringLiteral("errorQuit"));
    quit->setCursor(Qt::PointingHandCursor);
    // Making the button the default lets Return and Enter press it while the dialog-like screen
    // has focus.
    quit->setDefault(true);
    connect(quit, &QPushButton::clicked, this, &ErrorScreen::quitRequested);
    // Focus given to the screen lands on the button, so the keyboard reaches it without a click.
    setFocusProxy(quit);
    layout->addWidget(quit, 0, Qt::AlignHCenter);
    layout->addStretch();
    // Only the reason label's colour follows the theme; the title keeps the palette it inherits.
    followTheme(this, [this](const AppTheme& theme) { applyTheme(theme); });
}

void ErrorScreen::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter: emit quitRequested(); return;
    // Any other key goes to the base class, which passes it on to the parent widget.
    default: QWidget::keyPressEvent(event);
    }
}

void ErrorScreen::setFailure(const QString& title, const QString& reason)
{
    m_title->setText(title);
    m_reason->setText(reason);
}

void ErrorScreen::applyTheme(const AppTheme& theme)
{
    // The label's own palette is copied, changed in WindowText only, and set back, so its other
    // roles stay inherited.
    QPalette p = m_reason->palette();
    p.setColor(QPalette::WindowText, theme.secondaryText);
    m_reason->setPalette(p);
}

} // namespace ondrel
