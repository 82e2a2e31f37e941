/*
 * Shows the workspace name and a save indicator, and reads both from the provider again on each
 * `changed` signal. applyTheme stores the sidebar colours that paintEvent fills with and that
 * refresh uses for the indicator's normal colour.
 */
#include "sidebar_widget.h"

#include "core/providers/workspace_provider.h"
#include "screens/loading_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace ondrel {

SidebarWidget::SidebarWidget(WorkspaceProvider& provider, QWidget* parent)
    : QWidget(parent), m_provider(provider), m_name(new QLabel(this)), m_saveState(new QLabel(this))
{
    setObjectName(QStringLiteral("sidebar"));
    setFixedWidth(kWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 14, 12, 10);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new LogoTile(24, this));
    m_name->setObjectName(QStringLiteral("workspaceName"));
    m_name->setFont(appFont(14, QFont::DemiBold));
    header->addWidget(m_name, 1);
    layout->addLayout(header);
    layout->addStretch();

    m_saveState->setObjectName(QStringLiteral("saveIndicator"));
    m_saveState->setFont(appFont(12));
    layout->addWidget(m_saveState);

    // The first refresh fills the labels before any change arrives. Until applyTheme runs,
    // `m_colors` keeps its default value.
    connect(&m_provider, &WorkspaceProvider::changed, this, &SidebarWidget::refresh);
    refresh();
}

void SidebarWidget::applyTheme(const AppTheme& theme)
{
    m_colors = SidebarTheme::of(theme);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, m_colors.text);
    m_name->setPalette(p);
    p.setColor(QPalette::WindowText, m_colors.secondaryText);
    m_saveState->setPalette(p);
    // refresh runs after the palettes are set, because it sets the save label's colour again and
    // would otherwise be overwritten.
    refresh();
    update();
}

void SidebarWidget::refresh()
{
    m_name->setText(m_provider.store().workspaceName);
    // Saving is checked first, so a save in progress shows "saving" even while the previous one
    // failed.
    if (m_provider.isSaving()) {
        m_saveState->setText(QStringLiteral("저장 중..."));
    } else if (m_provider.saveFailed()) {
        m_saveState->setText(QStringLiteral("⚠ 저장 실패"));
        m_saveState->setToolTip(m_provider.lastSaveError());
    } else {
        m_saveState->setText(QStringLiteral("✓ 저장됨"));
        m_saveState->setToolTip(QString());
    }
    QPalette p = m_saveState->palette();
    // Red uses the same condition as the failure branch above, so the colour matches the text
    // shown.
    p.setColor(QPalette::WindowText, m_provider.saveFailed() && !m_provider.isSaving() ? QColor(0xFFE5484D)
                                                                                     : m_colors.secondaryText);
    m_saveState->setPalette(p);
}

void SidebarWidget::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), m_colors.bg);
}

} // namespace ondrel
