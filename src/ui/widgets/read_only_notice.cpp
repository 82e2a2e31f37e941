/*
 * Shows a modal notice when the provider opened the store read-only, with close and export
 * buttons. The export writes the workspace through the provider and reports the result only while
 * the panel lives.
 */
#include "read_only_notice.h"

#include "confirm_dialog.h"
#include "core/providers/workspace_provider.h"
#include "overlay/overlay_host.h"
#include "panel.h"
#include "utils/error_text.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace ondrel {

void showReadOnlyNotice(WorkspaceProvider& provider, QWidget* anchor)
{
    OverlayHost* host = OverlayHost::of(anchor);
    // A writable store gets no notice.
    if (!host || !provider.isReadOnly())
        return;
    const DialogParts dialog = makeDialogPanel(host->window(), QStringLiteral("readOnlyNotice"), 460,
                                               QStringLiteral("읽기 전용으로 열었습니다"),
                                               QStringLiteral("저장소를 쓸 수 없어 변경 내용을 저장할 수 없습니다. "
                                                              "내보내기로 사본을 남길 수 있습니다."));
    dialog.text->setObjectName(QStringLiteral("readOnlyText"));
    auto* close = dialog.addButton(QStringLiteral("닫기"), "readOnlyClose");
    auto* save = dialog.addButton(QStringLiteral("파일로 내보내기"), "readOnlyExport", DialogParts::Tone::accent);
    Panel* panel = dialog.panel;
    // The host may be gone by the time close is clicked; the guard skips the call then.
    QPointer<OverlayHost> hostGuard(host);
    QObject::connect(close, &QPushButton::clicked, panel, [hostGuard, panel] {
        if (hostGuard)
            hostGuard->close(panel);
    });
    QObject::connect(save, &QPushButton::clicked, panel, [&provider, panel] {
        // The export's callback can arrive after the panel is closed, so it reports only if the
        // panel still exists.
        QPointer<QWidget> alive(panel);
        provider.exportToJsonFile([alive](FileResult result) {
            if (alive)
                reportExport(alive, result);
        });
    });
    host->showModal(panel, {});
    // Focus starts on close here, while the kept-aside notice starts on its save button.
    close->setFocus();
}

} // namespace ondrel
