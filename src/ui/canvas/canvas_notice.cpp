#include "canvas/canvas_notice.h"

#include "canvas/canvas_source.h"
#include "common/confirm_dialog.h"
#include "common/unreadable_notice.h"
#include "overlay/overlay_host.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>

namespace ondrel {

namespace {

// Keeps the notice centred over its parent (a third of the way down) as the parent resizes.
class NoticePlacer final : public QObject
{
public:
    explicit NoticePlacer(QWidget* notice) : QObject(notice), m_notice(notice)
    {
        notice->parentWidget()->installEventFilter(this);
        place();
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_notice->parentWidget() && event->type() == QEvent::Resize)
            place();
        return false;
    }

private:
    void place()
    {
        const QWidget* over = m_notice->parentWidget();
        m_notice->adjustSize();
        m_notice->move((over->width() - m_notice->width()) / 2,
                       std::max(24, (over->height() - m_notice->height()) / 3));
        m_notice->raise();
    }
    QWidget* m_notice;
};

} // namespace

UnreadableNotice* makeCanvasNotice(const CanvasSource& source, QWidget* over, const CanvasNoticeText& text,
                                   std::function<void()> startOver)
{
    const bool canStartOver = source.state() == CanvasSource::State::unreadable;
    auto* notice = new UnreadableNotice(text.name, text.title, canStartOver ? text.damaged : text.blockDamaged,
                                        source.reason(), over);
    notice->setActions(canStartOver, canStartOver);
    QPointer<const CanvasSource> from(&source);
    QObject::connect(notice->copyButton(), &QPushButton::clicked, notice, [notice, from, copied = text.copied] {
        // The stored text as it is, so it can be kept or mended elsewhere.
        const std::optional<QString> stored = from ? from->storedText() : std::nullopt;
        if (!stored)
            return;
        QGuiApplication::clipboard()->setText(*stored);
        if (OverlayHost* host = OverlayHost::of(notice))
            host->showToast(copied, QStringLiteral("복사됨"));
    });
    QObject::connect(
        notice->startOverButton(), &QPushButton::clicked, notice, [notice, text, startOver = std::move(startOver)] {
            QPointer<UnreadableNotice> asked(notice);
            showConfirmDialog(
                notice, text.confirmTitle, text.confirmText, QStringLiteral("취소"), QStringLiteral("새로 시작"),
                [asked, startOver](bool yes) {
                    // The notice goes with the view, or once another text was loaded.
                    if (asked && yes)
                        startOver();
                },
                DialogParts::Tone::danger);
        });
    new NoticePlacer(notice);
    notice->show();
    return notice;
}

} // namespace ondrel
