/*
 * Runs the calendar file export and import and reports how each went as a toast placed on an
 * anchor widget. Each operation is started inside guarded, which turns a thrown std::exception
 * into an error toast. The result arrives through a callback that first checks, through a
 * QPointer, that the anchor still exists. Export reports a refusal, a file error, a cancel, or
 * success with its count and notes, while import reports a refusal or its message.
 */
#include "shell/calendar_transfer.h"

#include "core/providers/workspace_provider.h"
#include "core/transfer/calendar_files.h"
#include "overlay/toast.h"
#include "utils/error_text.h"

#include <QPointer>
#include <QWidget>

namespace ondrel {

namespace {

// Long enough to read what an import left out.
constexpr int kLongToastMs = 6000;

// A failure nobody foresaw (memory) is told, not thrown into the event loop.
template <typename Start> void guarded(QWidget* anchor, const QString& title, Start start)
{
    try {
        start();
    } catch (const std::exception& e) {
        // The exception's what() is read as UTF-8 and shown as the toast's details.
        showErrorToast(anchor, QStringLiteral("작업을 마치지 못했습니다. 내용은 그대로입니다."), title,
                       QString::fromUtf8(e.what()));
    }
}

} // namespace

void exportCalendarFile(QWidget* anchor, WorkspaceProvider& provider)
{
    QPointer<QWidget> self(anchor);
    // The reference captures hold because guarded calls start before it returns.
    guarded(anchor, QStringLiteral("내보내기 실패"), [&] {
        exportCalendarToFile(provider, [self](CalendarExportResult result) {
            if (!self)
                return;
            // A refusal is checked first, then a file error, then a missing path, which means the
            // dialog was cancelled.
            if (result.refusal)
                return showErrorToast(self, *result.refusal, QStringLiteral("내보내기 실패"));
            if (result.file.error) {
                const UserError e = exportError(*result.file.error);
                return showErrorToast(self, e.message, QStringLiteral("내보내기 실패"), e.details);
            }
            if (!result.file.path)
                return; // the dialog was cancelled
            // The notes are appended after the count and path, joined by spaces. Without notes the
            // toast lasts 3000 ms, and with any it lasts 6000 ms.
            QStringList message{
                QStringLiteral("일정 %1개를 내보냈습니다: %2").arg(result.events).arg(*result.file.path)};
            message << result.notes;
            showTopRightToast(self, message.join(QLatin1Char(' ')), QStringLiteral("내보내기 완료"),
                              result.notes.isEmpty() ? 3000 : kLongToastMs);
        });
    });
}

void importCalendarFile(QWidget* anchor, WorkspaceProvider& provider)
{
    QPointer<QWidget> self(anchor);
    guarded(anchor, QStringLiteral("가져오기 실패"), [&] {
        importCalendarFromFile(provider, [self](CalendarImportResult result) {
            if (!self)
                return;
            // A result with neither a refusal nor a message shows no toast.
            if (result.refusal)
                showErrorToast(self, *result.refusal, QStringLiteral("가져오기 실패"));
            else if (!result.message.isEmpty())
                showTopRightToast(self, result.message, QStringLiteral("가져오기 완료"), kLongToastMs);
        });
    });
}

} // namespace ondrel
