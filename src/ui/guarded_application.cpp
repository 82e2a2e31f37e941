#include "guarded_application.h"

#include "overlay/overlay_host.h"
#include "overlay/toast.h"

#include <QWidget>
#include <QtDebug>

namespace ondrel {

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    QString details;
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        details = QString::fromUtf8(e.what());
    } catch (...) {
        details = QStringLiteral("unknown exception");
    }
    emit exceptionCaught(details);
    // A report that itself fails is not reported again: the guard must never throw or recurse.
    static bool reporting = false;
    if (reporting) {
        qWarning("Ondrel: %s", qUtf8Printable(details));
        return false;
    }
    reporting = true;
    try {
        reportFailure(receiver && receiver->isWidgetType() ? static_cast<QWidget*>(receiver) : nullptr,
                      QStringLiteral("예기치 않은 오류로 이 작업을 마치지 못했습니다. 창은 계속 쓸 수 있습니다."),
                      details);
    } catch (...) {
        qWarning("Ondrel: %s", qUtf8Printable(details));
    }
    reporting = false;
    return false;
}

void reportFailure(const QWidget* anchor, const QString& message, const QString& details)
{
    // The anchor's window, else the active one, else any shown window with an overlay host (a popup
    // menu has none).
    const QWidget* where = OverlayHost::of(anchor) ? anchor : nullptr;
    if (!where && OverlayHost::of(QApplication::activeWindow()))
        where = QApplication::activeWindow();
    if (!where) {
        for (const QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && OverlayHost::of(top)) {
                where = top;
                break;
            }
    }
    if (where) {
        showErrorToast(where, message, QStringLiteral("작업하지 못했습니다"), details);
        return;
    }
    qWarning("Ondrel: %s (%s)", qUtf8Printable(message), qUtf8Printable(details));
}

} // namespace ondrel
