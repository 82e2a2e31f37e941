#include "app_window.h"

#include "common/confirm_dialog.h"
#include "common/panel.h"
#include "core/providers/workspace_provider.h"
#include "overlay/overlay_host.h"
#include "overlay/toast.h"
#include "screens/error_screen.h"
#include "screens/loading_screen.h"
#include "screens/main_screen.h"
#include "shell/start_notices.h"
#include "utils/error_text.h"
#include "utils/shown_text.h"

#include <QCloseEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace ondrel {

AppWindow::AppWindow(WorkspaceProvider& provider, QWidget* parent)
    : QWidget(parent), m_provider(provider), m_stack(new QStackedLayout(this)), m_loading(new LoadingScreen(this)),
      m_error(new ErrorScreen(this))
{
    setObjectName(QStringLiteral("appWindow"));
    setWindowTitle(QStringLiteral("Ondrel"));
    setAutoFillBackground(true);
    setMinimumSize(720, 480);
    // The start size, within the screen's free area: on a small screen the window's right part (the
    // page's buttons and menu) would otherwise stand off the screen, out of reach.
    QSize start(1200, 780);
    if (const QScreen* shown = screen())
        start = start.boundedTo(shown->availableGeometry().size());
    resize(start.expandedTo(minimumSize()));
    new OverlayHost(this);
    m_stack->addWidget(m_loading);
    m_stack->addWidget(m_error);
    connect(m_error, &ErrorScreen::quitRequested, this, &QWidget::close);
    for (auto signal :
         {&WorkspaceProvider::reset, &WorkspaceProvider::settingsChanged, &WorkspaceProvider::saveStateChanged})
        connect(&m_provider, signal, this, &AppWindow::refresh);
    refresh();
}

void AppWindow::changeEvent(QEvent* event)
{
    // The desktop switched between light and dark: follow it when the setting says "system".
    if (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::ThemeChange)
        applyTheme();
    QWidget::changeEvent(event);
}

void AppWindow::applyTheme()
{
    const AppTheme& next = AppTheme::forSetting(m_provider.store().settings.theme, systemPrefersDark());
    if (m_themeApplied && next.dark == m_theme->dark)
        return;
    m_themeApplied = true;
    m_theme = &next;
    setProperty(kDarkProperty, m_theme->dark);
    setPalette(m_theme->palette());
    // Widgets that style themselves by theme follow it (followTheme); nothing is handed down here.
    announceThemeChange(this);
}

void AppWindow::closeEvent(QCloseEvent* event)
{
    // A change not yet saved is saved first; the window closes when it lands, or asks when it fails
    // (a store that cannot be written, or is no longer there), so no edit goes without a word.
    if (!m_closeAnyway && m_provider.hasPendingAutoSave()) {
        event->ignore();
        m_closeAfterSave = true;
        m_provider.saveNow();
        return;
    }
    if (m_closeAnyway || !m_provider.saveFailed()) {
        QWidget::closeEvent(event);
        return;
    }
    event->ignore();
    askBeforeClosing();
}

void AppWindow::askBeforeClosing()
{
    OverlayHost* host = OverlayHost::of(this);
    if (!host || findChild<QWidget*>(QStringLiteral("closeQuestion")))
        return;
    const UserError failure = saveError(m_provider.lastSaveError());
    const DialogParts dialog = makeDialogPanel(
        this, QStringLiteral("closeQuestion"), 440, QStringLiteral("저장하지 못한 변경 사항이 있습니다"),
        QStringLiteral("지금 닫으면 마지막 변경 사항이 사라집니다.\n%1").arg(failure.message));
    dialog.text->setToolTip(plainToolTip(failure.details));
    Panel* panel = dialog.panel;
    auto button = [&](const QString& label, const char* name, auto chosen) {
        QPushButton* b = dialog.addButton(label, name);
        connect(b, &QPushButton::clicked, this, [host, panel, chosen] {
            panel->setObjectName(QString()); // going: the question may be asked again at once
            host->close(panel);
            chosen();
        });
        return b;
    };
    button(QStringLiteral("저장하지 않고 닫기"), "closeDiscard", [this] {
        m_closeAnyway = true;
        close();
    });
    button(QStringLiteral("파일로 내보내기"), "closeExport", [this] {
        QPointer<AppWindow> self(this);
        m_provider.exportToJsonFile([self](FileResult result) {
            if (!self)
                return;
            if (result.path) {
                self->m_closeAnyway = true;
                self->close();
                return;
            }
            reportExport(self, result);
            self->askBeforeClosing();
        });
    });
    button(QStringLiteral("다시 시도"), "closeRetry", [this] {
        m_closeAfterSave = true;
        m_provider.saveNow();
    })->setDefault(true);
    host->showModal(panel); // Esc or a click outside keeps the window open
}

void AppWindow::refresh()
{
    applyTheme();
    if (m_closeAfterSave && !m_provider.isSaving()) {
        m_closeAfterSave = false;
        if (m_provider.saveFailed()) {
            askBeforeClosing();
        } else {
            m_closeAnyway = true;
            close();
        }
    }
    if (m_provider.isLoading()) {
        m_stack->setCurrentWidget(m_loading);
        return;
    }
    if (const auto& failure = m_provider.startFailure()) {
        if (failure->locked)
            m_error->setFailure(
                QStringLiteral("Ondrel이 이미 실행 중입니다"),
                QStringLiteral("다른 Ondrel 창이 이 작업 공간을 열어 두고 있습니다. 그 창을 사용하세요."));
        else
            m_error->setFailure(QStringLiteral("작업 공간을 열 수 없습니다"), storeOpenError(failure->message).message);
        m_stack->setCurrentWidget(m_error);
        m_error->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!m_main) {
        m_main = new MainScreen(m_provider, this);
        m_stack->addWidget(m_main);
        m_stack->setCurrentWidget(m_main);
        // Focus given to the window (an overlay closing over a vanished field) lands in the main
        // screen, where the shortcuts live.
        setFocusProxy(m_main);
        m_main->setFocus(Qt::OtherFocusReason);
        showKeptAsideNotice(m_provider, m_main);
        showReadOnlyNotice(m_provider, m_main);
    }
}

} // namespace ondrel
