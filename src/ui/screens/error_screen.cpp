#include "error_screen.h"

#include "loading_screen.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ondrel {

ErrorScreen::ErrorScreen(QWidget* parent) : QWidget(parent), m_title(new QLabel(this)), m_reason(new QLabel(this))
{
    setObjectName(QStringLiteral("errorScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(new LogoTile(56, this), 0, Qt::AlignHCenter);
    layout->addSpacing(20);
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
    // Without an alignment the label gets the row's width and the height its wrapped text needs;
    // aligned, it would be laid out at its one-line size hint and cut off.
    layout->addWidget(m_reason);
    layout->addSpacing(24);
    auto* quit = new QPushButton(QStringLiteral("닫기"), this);
    quit->setObjectName(QStringLiteral("errorQuit"));
    quit->setCursor(Qt::PointingHandCursor);
    quit->setDefault(true);
    connect(quit, &QPushButton::clicked, this, &ErrorScreen::quitRequested);
    setFocusProxy(quit);
    layout->addWidget(quit, 0, Qt::AlignHCenter);
    layout->addStretch();
}

void ErrorScreen::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit quitRequested();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void ErrorScreen::setFailure(const QString& title, const QString& reason)
{
    m_title->setText(title);
    m_reason->setText(reason);
}

void ErrorScreen::applyTheme(const AppTheme& theme)
{
    QPalette p = m_reason->palette();
    p.setColor(QPalette::WindowText, theme.secondaryText);
    m_reason->setPalette(p);
}

} // namespace ondrel
