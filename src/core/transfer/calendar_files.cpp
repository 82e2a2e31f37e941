#include "calendar_files.h"

#include "../providers/workspace_provider.h"
#include "calendar_ics.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QPromise>
#include <QThreadPool>

#include <algorithm>
#include <memory>
#include <variant>

namespace ondrel {

namespace {
const QString kExportTitle = QStringLiteral("일정 내보내기");
const QString kImportTitle = QStringLiteral("일정 가져오기");
const QString kExtension = QStringLiteral("ics");
const QString kNoDialogs = QStringLiteral("파일 대화상자를 열 수 없습니다.");

// The calendar a worker read from a file, or why it was refused.
using ReadCalendar = std::variant<IcsCalendar, QString>;

// Runs `work` on a worker thread and hands its result to `done` on the thread of `context`. The
// watcher goes with `context`, so a result that arrives after it is dropped.
template <typename Result>
void onWorker(QObject* context, std::function<Result()> work, std::function<void(Result)> done)
{
    auto promise = std::make_shared<QPromise<Result>>();
    auto* watcher = new QFutureWatcher<Result>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, done] {
        watcher->deleteLater();
        done(watcher->future().takeResult());
    });
    watcher->setFuture(promise->future());
    promise->start();
    QThreadPool::globalInstance()->start([promise, work] {
        promise->addResult(work());
        promise->finish();
    });
}

} // namespace

void exportCalendarToFile(WorkspaceProvider& provider, std::function<void(CalendarExportResult)> done)
{
    FileAccess* files = provider.fileAccess();
    if (!files)
        return done({.refusal = kNoDialogs});
    // What the file is made of, copied now: the document may change while the worker writes.
    auto snapshot = std::make_shared<WorkspaceStore>(WorkspaceStore::create());
    const WorkspaceStore& store = provider.store();
    snapshot->workspaceId = store.workspaceId;
    snapshot->workspaceName = store.workspaceName;
    snapshot->settings = store.settings;
    snapshot->calendarSchedules = store.calendarSchedules;
    const bool any = std::any_of(snapshot->calendarSchedules.begin(), snapshot->calendarSchedules.end(),
                                 [](const auto& day) { return !day.second.empty(); });
    if (!any)
        return done({.refusal = QStringLiteral("내보낼 일정이 없습니다.")});

    QPointer<WorkspaceProvider> self(&provider);
    const QString name = calendarExportFileName(LocalDateTime::now());
    chooseSaveTarget(*files, kExportTitle, name, kExtension, [self, snapshot, done](std::optional<QString> path) {
        if (!self)
            return;
        if (!path)
            return done({});
        // Twenty thousand schedules take libical half a second: written on a worker thread, and
        // answered here.
        onWorker<CalendarExportResult>(
            self,
            [snapshot, path = *path] {
                CalendarExportResult result;
                try {
                    const IcsExport ics = exportCalendarIcs(*snapshot, QDateTime::currentDateTimeUtc());
                    result.events = ics.events;
                    result.notes = ics.notes();
                    if (ics.events == 0)
                        result.refusal = QStringLiteral("내보낼 일정이 없습니다.");
                    else if (auto error = writeWholeFile(path, ics.text))
                        result.file.error = error;
                    else
                        result.file.path = path;
                } catch (const std::exception& e) {
                    result.file.error = QString::fromUtf8(e.what());
                }
                return result;
            },
            done);
    });
}

void importCalendarFromFile(WorkspaceProvider& provider, std::function<void(CalendarImportResult)> done)
{
    FileAccess* files = provider.fileAccess();
    if (!files)
        return done({.refusal = kNoDialogs});
    QPointer<WorkspaceProvider> self(&provider);
    pickFile(*files, kImportTitle, kExtension, [self, done](std::optional<QString> path) {
        if (!self)
            return;
        if (!path)
            return done({});
        // Reading a large calendar takes a while: it runs on a worker thread, and only adding the
        // schedules comes back here.
        onWorker<ReadCalendar>(
            self,
            [path = *path, zone = self->store().settings.timezone] {
                try {
                    return ReadCalendar(readCalendarIcsFile(path, zone));
                } catch (const IcsRefusal& e) {
                    return ReadCalendar(e.reason());
                } catch (const std::exception& e) {
                    return ReadCalendar(
                        QStringLiteral("iCalendar 파일을 읽지 못했습니다: %1").arg(QString::fromUtf8(e.what())));
                }
            },
            [self, done](ReadCalendar read) {
                if (const QString* refusal = std::get_if<QString>(&read))
                    return done({.refusal = *refusal});
                const IcsCalendar& calendar = std::get<IcsCalendar>(read);
                ScheduleImportCount count;
                try {
                    count = addCalendarSchedules(*self, calendar.schedules);
                } catch (const std::exception& e) {
                    // Nothing leaves this slot: what went wrong is said instead.
                    return done(
                        {.refusal = QStringLiteral("일정을 넣지 못했습니다: %1").arg(QString::fromUtf8(e.what()))});
                }
                if (count.added == 0)
                    return done({.refusal = icsNothingToImport(calendar, count)});
                done({.message = icsImportSummary(calendar, count)});
            });
    });
}

} // namespace ondrel
