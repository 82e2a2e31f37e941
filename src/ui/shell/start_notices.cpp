/*
 * Shows two start-up notices, one for a workspace kept aside after a failed read and one for a
 * store that can only be read. Both go through one helper that builds a dialog panel on the
 * window's overlay host. Each public function returns early when the anchor has no overlay host or
 * its own condition does not hold. Otherwise it hands the helper a NoticeText with the names and
 * wording, plus an Export callable that starts writing the file. The helper wires "닫기" to close
 * the panel through the host, and the export button to report its result only while the panel
 * still exists.
 */
#include "shell/start_notices.h"

#include "common/confirm_dialog.h"
#include "common/panel.h"
#include "core/providers/workspace_provider.h"
#include "overlay/overlay_host.h"
#include "utils/error_text.h"
#include "utils/shown_text.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <functional>

namespace ondrel {

namespace {

using Export = std::function<void(std::function<void(FileResult)>)>;

// Wording and object names for one notice. `name` also prefixes the names of the panel's parts:
// "keptAside" gives "keptAsideNotice", "keptAsideText" and "keptAsideClose".
struct NoticeText
{
    const char* name; // the object name of the panel; its parts are named after it
    const char* exportName;
    QString title;
    QString text;
    QString exportLabel;
    // Whether the export button, rather than the close button, takes keyboard focus once the
    // notice is shown.
    bool focusExport;
};

// A notice over the window with "닫기" and a button that writes a file through `exportFile`. The
// notice stays while the file is written, so a cancelled dialog can be tried again.
DialogParts showExportNotice(OverlayHost* host, const NoticeText& notice, Export exportFile)
{
    const QString name = QString::fromLatin1(notice.name);
    const DialogParts dialog =
        makeDialogPanel(host->window(), name + QStringLiteral("Notice"), 460, notice.title, notice.text);
    dialog.text->setObjectName(name + QStringLiteral("Text"));
    auto* close = dialog.addButton(QStringLiteral("닫기"), (notice.name + std::string("Close")).c_str());
    auto* save = dialog.addButton(notice.exportLabel, notice.exportName, DialogParts::Tone::accent);
    Panel* panel = dialog.panel;
    // The close lambda may run after the host is gone, so it holds a QPointer and asks only a live
    // host to close the panel.
    QPointer<OverlayHost> hostGuard(host);
    QObject::connect(close, &QPushButton::clicked, panel, [hostGuard, panel] {
        if (hostGuard)
            hostGuard->close(panel);
    });
    QObject::connect(save, &QPushButton::clicked, panel, [exportFile, panel] {
        // The export finishes through a callback, possibly after the panel was closed; this guard
        // drops the report in that case.
        QPointer<QWidget> alive(panel);
        exportFile([alive](FileResult result) {
            if (alive)
                reportExport(alive, result);
        });
    });
    host->showModal(panel, {});
    (notice.focusExport ? save : close)->setFocus();
    return dialog;
}

} // namespace

void showKeptAsideNotice(WorkspaceProvider& provider, QWidget* anchor)
{
    OverlayHost* host = OverlayHost::of(anchor);
    // An empty kept-aside key means nothing was set aside at start, so there is nothing to offer.
    if (!host || provider.keptAsideKey().isEmpty())
        return;
    const DialogParts dialog =
        showExportNotice(host,
                         {"keptAside", "keptAsideSave", QStringLiteral("저장된 작업 공간을 읽지 못했습니다"),
                          QStringLiteral("저장된 작업 공간이 손상되어 기본 작업 공간으로 시작했습니다. "
                                         "원래 내용은 지우지 않고 따로 보관해 두었습니다.\n\n"
                                         "파일로 저장하면 내용을 고친 뒤 \"불러오기\"로 되살릴 수 있습니다."),
                          QStringLiteral("파일로 저장"), true},
                         [&provider](auto done) { provider.exportKeptAside(std::move(done)); });
    // The reason the stored workspace could not be read stays out of the main text and shows only
    // as the text's tooltip.
    dialog.text->setToolTip(plainToolTip(provider.keptAsideReason()));
}

void showReadOnlyNotice(WorkspaceProvider& provider, QWidget* anchor)
{
    OverlayHost* host = OverlayHost::of(anchor);
    if (!host || !provider.isReadOnly())
        return;
    showExportNotice(host,
                     {"readOnly", "readOnlyExport", QStringLiteral("읽기 전용으로 열었습니다"),
                      QStringLiteral("저장소를 쓸 수 없어 변경 내용을 저장할 수 없습니다. "
                                     "내보내기로 사본을 남길 수 있습니다."),
                      QStringLiteral("파일로 내보내기"), false},
                     [&provider](auto done) { provider.exportToJsonFile(std::move(done)); });
}

} // namespace ondrel
