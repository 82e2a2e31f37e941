#include "kept_aside_notice.h"

#include "core/providers/workspace_provider.h"
#include "overlay/overlay_host.h"
#include "overlay/toast.h"
#include "panel.h"
#include "theme/app_theme.h"
#include "utils/error_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ondrel {

void showKeptAsideNotice(WorkspaceProvider& provider, QWidget* anchor)
{
    OverlayHost* host = OverlayHost::of(anchor);
    if (!host || provider.keptAsideKey().isEmpty())
        return;
    const AppTheme theme = AppTheme::of(anchor);
    auto* panel = new Panel(host->window());
    panel->hide();
    panel->setObjectName(QStringLiteral("keptAsideNotice"));
    panel->setFixedWidth(460);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(24, 22, 16, 14);
    column->setSpacing(12);
    auto* heading = new QLabel(QStringLiteral("저장된 작업 공간을 읽지 못했습니다"), panel);
    heading->setFont(appFont(18, QFont::DemiBold));
    heading->setWordWrap(true);
    column->addWidget(heading);
    auto* body = new QLabel(QStringLiteral("저장된 작업 공간이 손상되어 기본 작업 공간으로 시작했습니다. "
                                           "원래 내용은 지우지 않고 따로 보관해 두었습니다.\n\n"
                                           "파일로 저장하면 내용을 고친 뒤 \"불러오기\"로 되살릴 수 있습니다."),
                            panel);
    body->setObjectName(QStringLiteral("keptAsideText"));
    body->setFont(appFont(14));
    body->setWordWrap(true);
    body->setToolTip(provider.keptAsideReason());
    QPalette p = body->palette();
    p.setColor(QPalette::WindowText, theme.secondaryText);
    body->setPalette(p);
    column->addWidget(body);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* close = new QPushButton(QStringLiteral("닫기"), panel);
    close->setObjectName(QStringLiteral("keptAsideClose"));
    auto* save = new QPushButton(QStringLiteral("파일로 저장"), panel);
    save->setObjectName(QStringLiteral("keptAsideSave"));
    for (QPushButton* b : {close, save}) {
        b->setCursor(Qt::PointingHandCursor);
        b->setFont(appFont(14, QFont::Medium));
        buttons->addWidget(b);
    }
    save->setDefault(true);
    column->addLayout(buttons);

    QPointer<OverlayHost> hostGuard(host);
    QObject::connect(close, &QPushButton::clicked, panel, [hostGuard, panel] {
        if (hostGuard)
            hostGuard->close(panel);
    });
    // The notice stays while the file is written, so a cancelled dialog can be tried again.
    QObject::connect(save, &QPushButton::clicked, panel, [&provider, panel] {
        QPointer<QWidget> alive(panel);
        provider.exportKeptAside([alive](FileResult result) {
            if (!alive)
                return;
            if (result.error) {
                const UserError e = exportError(*result.error);
                showErrorToast(alive, e.message, QStringLiteral("내보내기 실패"), e.details);
            } else if (result.path) {
                showTopRightToast(alive, QStringLiteral("저장됐습니다: ") + *result.path, QStringLiteral("저장 완료"));
            }
        });
    });
    host->showModal(panel, {});
    save->setFocus();
}

} // namespace ondrel
