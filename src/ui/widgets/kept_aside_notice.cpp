/*
 * Shows a modal notice after the stored workspace was unreadable and set aside, with close and
 * save-to-file buttons. The save button asks the provider to export the kept-aside text and
 * reports the outcome on the panel, but only while the panel still exists.
 */
#include "kept_aside_notice.h"

#include "confirm_dialog.h"
#include "core/providers/workspace_provider.h"
#include "overlay/overlay_host.h"
#include "panel.h"
#include "utils/error_text.h"
#include "utils/shown_text.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace ondrel {

void showKeptAsideNotice(WorkspaceProvider& provider, QWidget* anchor)
{
    OverlayHost* host = OverlayHost::of(anchor);
    // An empty key means nothing was set aside, so there is nothing to tell.
    if (!host || provider.keptAsideKey().isEmpty())
        return;
    const DialogParts dialog = makeDialogPanel(
        host->window(), QStringLiteral("keptAsideNotice"), 460, QStringLiteral("저장된 작업 공간을 읽지 못했습니다"),
        QStringLiteral("저장된 작업 공간이 손상되어 기본 작업 공간으로 시작했습니다. "
                       "원래 내용은 지우지 않고 따로 보관해 두었습니다.\n\n"
                       "파일로 저장하면 내용을 고친 뒤 \"불러오기\"로 되살릴 수 있습니다."));
    dialog.text->setObjectName(QStringLiteral("keptAsideText"));
    // The technical reason goes to the tooltip, so the body text stays short.
    dialog.text->setToolTip(plainToolTip(provider.keptAsideReason()));
    auto* close = dialog.addButton(QStringLiteral("닫기"), "keptAsideClose");
    auto* save = dialog.addButton(QStringLiteral("파일로 저장"), "keptAsideSave", DialogParts::Tone::accent);
    Panel* panel = dialog.panel;
    // The host may be destroyed before the click, so close is called only while the guard still
    // holds it.
    QPointer<OverlayHost> hostGuard(host);
    QObject::connect(close, &QPushButton::clicked, panel, [hostGuard, panel] {
        if (hostGuard)
            hostGuard->close(panel);
    });
    // The notice stays while the file is written, so a cancelled dialog can be tried again.
    QObject::connect(save, &QPushButton::clicked, panel, [&provider, panel] {
        // The export answers later through a callback, so the panel may already be closed; the
        // report is dropped then.
        QPointer<QWidget> alive(panel);
        provider.exportKeptAside([alive](FileResult result) {
            if (alive)
                reportExport(alive, result);
        });
    });
    // An empty dismiss callback: closing needs no follow-up.
    host->showModal(panel, {});
    save->setFocus();
}

} // namespace ondrel
