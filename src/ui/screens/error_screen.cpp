#include "error_screen.h"

#include "loading_screen.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ondrel {

ErrorScreen::ErrorScreen(QWidget* parent)
    : QWidget(parent), m_title(new QLabel(this)), m_reason(new QLabel(this))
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
    layout->addWidget(m_reason, 0, Qt::AlignHCenter);
    layout->addSpacing(24);
    auto* quit = new QPushButton(QStringLiteral("닫기"), this);
    quit->setObjectName(QStringLiteral("errorQuit"));
    quit->setCursor(Qt::PointingHandCursor);
    connect(quit, &QPushButton::clicked, this, &ErrorScreen::quitRequested);
    layout->addWidget(quit, 0, Qt::AlignHCenter);
    layout->addStretch();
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
