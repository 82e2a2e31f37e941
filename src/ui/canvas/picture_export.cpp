#include "canvas/picture_export.h"

#include "core/providers/workspace_provider.h"
#include "core/services/file_access.h"
#include "erd/erd_painting.h"
#include "overlay/overlay_host.h"
#include "overlay/toast.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <cmath>
#include <memory>

namespace ondrel {

namespace {

// An export that takes longer than this shows its progress.
constexpr int kProgressAfterMs = 300;
constexpr int kProgressEveryMs = 150;

QString formatName(const PictureOptions& o)
{
    if (o.format == PictureFormat::svg)
        return QStringLiteral("SVG");
    return o.scale > 1 ? QStringLiteral("PNG (2×)") : QStringLiteral("PNG (1×)");
}

// What the painting thread and the window share while an export runs.
struct ExportRun
{
    std::atomic<int> permille{0};
    std::atomic<bool> finished{false};
};

void report(const QPointer<QWidget>& window, const PictureOptions& o, const QString& path, const QString& failure)
{
    if (!window)
        return;
    if (failure.isEmpty())
        showTopRightToast(window, QStringLiteral("%1 그림을 저장했습니다: %2").arg(formatName(o), path),
                          QStringLiteral("내보내기 완료"));
    else
        showErrorToast(window, failure, QStringLiteral("내보내기 실패"));
}

// Paints and writes the picture; the outcome's refusal, or empty when written.
QString paintAndWrite(const PictureSource& source, const PictureOptions& o, const QString& path,
                      const PictureProgress& progress)
{
    try {
        const PictureOutcome outcome = paintPicture(source, o, progress);
        if (!outcome.picture)
            return outcome.refusal;
        const QByteArray& bytes = outcome.picture->bytes;
        if (const auto error = writeWholeFile(path, std::string(bytes.constData(), bytes.size())))
            return QStringLiteral("파일을 쓰지 못했습니다: %1").arg(*error);
        return {};
    } catch (const std::exception& e) {
        return QStringLiteral("그림을 만들지 못했습니다: %1").arg(QString::fromUtf8(e.what()));
    }
}

// Shows the share done on a toast once the export has run a while, until it is done.
void followProgress(const QPointer<QWidget>& window, const std::shared_ptr<ExportRun>& run, const PictureOptions& o)
{
    auto* timer = new QTimer(window.data());
    timer->setInterval(kProgressEveryMs);
    auto shown = std::make_shared<QPointer<Toast>>();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, window, run, o, shown] {
        if (run->finished || !window) {
            timer->deleteLater();
            return;
        }
        const QString text = QStringLiteral("%1 그림을 만드는 중입니다… %2%")
                                 .arg(formatName(o))
                                 .arg(static_cast<int>(std::lround(run->permille / 10.0)));
        if (*shown) {
            (*shown)->setMessage(text);
        } else if (OverlayHost* host = OverlayHost::of(window)) {
            host->showToast(text, QStringLiteral("내보내는 중"), OverlayHost::ToastKind::success, 600'000);
            *shown = host->activeToast();
        }
    });
    QTimer::singleShot(kProgressAfterMs, timer, [timer, run] {
        if (!run->finished)
            timer->start();
    });
}

void paintTo(const PictureSource& source, const PictureOptions& o, const QString& path, QWidget* context)
{
    QPointer<QWidget> window(context->window());
    if (source.kind == PageType::erd)
        prepareErdPainting(); // the cards' emoji come from pixmaps, which only this thread may make
    auto run = std::make_shared<ExportRun>();
    followProgress(window, run, o);
    // The pool is waited for when the application ends, so the thread never outlives what it uses.
    QThreadPool::globalInstance()->start([source, o, path, window, run] {
        // A PNG is still to be encoded once painted: the painting counts as nine tenths of it.
        const double painting = o.format == PictureFormat::png ? 900 : 1000;
        const QString failure = paintAndWrite(source, o, path, [run, painting](double share) {
            run->permille = static_cast<int>(std::clamp(share, 0.0, 1.0) * painting);
            return true;
        });
        run->finished = true;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [window, o, path, failure] { report(window, o, path, failure); },
            Qt::QueuedConnection);
    });
}

} // namespace

void exportPagePicture(WorkspaceProvider& provider, const QString& pageId, const PictureOptions& options,
                       QWidget* context)
{
    QString refusal;
    auto source = pictureSource(provider.store(), pageId, &refusal);
    if (!source) {
        showErrorToast(context, refusal, QStringLiteral("내보낼 수 없음"));
        return;
    }
    // Checked before the dialog, so nobody picks a file for a picture that cannot be made.
    if (const QString why = pictureRefusal(*source, options); !why.isEmpty()) {
        showErrorToast(context, why, QStringLiteral("내보낼 수 없음"));
        return;
    }
    FileAccess* files = provider.fileAccess();
    if (!files) {
        showErrorToast(context, QStringLiteral("파일을 고를 수 없어 내보내지 못했습니다."),
                       QStringLiteral("내보내기 실패"));
        return;
    }
    const QString name = pictureFileName(source->title, options);
    QPointer<QWidget> guard(context);
    auto chosen = [guard, source = std::move(*source), options](std::optional<QString> path) {
        if (!guard || !path || path->isEmpty())
            return;
        paintTo(source, options, *path, guard);
    };
    if (!files->hasSaveDialog())
        return chosen(fallbackExportPath(name));
    files->chooseSavePath(QStringLiteral("그림 내보내기"), name,
                          options.format == PictureFormat::svg ? QStringLiteral("svg") : QStringLiteral("png"),
                          std::move(chosen));
}

} // namespace ondrel
