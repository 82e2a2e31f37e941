/*
 * Builds the notice a canvas shows when its source cannot read what is stored, together with the
 * shared wording for it. makeCanvasNotice picks the text and the offered actions from the source's
 * state. It wires copying to the clipboard, and starting over through a confirm dialog. A
 * NoticePlacer is attached to keep the notice placed over its parent as the parent resizes.
 * Guarded pointers keep the handlers from reaching a source or notice that no longer exists.
 */
#include "canvas/canvas_notice.h"

#include "canvas/canvas_source.h"
#include "common/confirm_dialog.h"
#include "common/unreadable_notice.h"
#include "overlay/overlay_host.h"
#include "utils/error_text.h"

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
    // The placer is a child of the notice, so it goes away with it. It watches the notice's
    // parent, which must exist.
    explicit NoticePlacer(QWidget* notice) : QObject(notice), m_notice(notice)
    {
        notice->parentWidget()->installEventFilter(this);
        place();
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_notice->parentWidget() && event->type() == QEvent::Resize)
            place();
        // Returns false so the resize still reaches the parent itself.
        return false;
    }

private:
    void place()
    {
        const QWidget* over = m_notice->parentWidget();
        m_notice->adjustSize();
        // With a parent of 800×600 and a notice of 300×120, the notice lands at x 250 and y
        // max(24, 160) = 160. In a short parent, y never goes above 24.
        m_notice->move((over->width() - m_notice->width()) / 2,
                       std::max(24, (over->height() - m_notice->height()) / 3));
        m_notice->raise();
    }
    QWidget* m_notice;
};

} // namespace

// The fields are filled in declaration order. In the last text, both %1 markers are replaced by
// the noun.
CanvasNoticeText CanvasNoticeText::of(const QString& name, const QString& noun)
{
    return {name,
            QStringLiteral("저장된 %1을 읽을 수 없습니다").arg(noun),
            QStringLiteral("이 페이지에 저장된 %1 데이터가 손상되어 열 수 없습니다. 저장된 내용은 그대로 "
                           "두었으며, 새로 시작하기 전에는 아무것도 덮어쓰지 않습니다.")
                .arg(noun),
            QStringLiteral("이 페이지의 %1 블록이 손상되어 열 수 없습니다. 저장된 내용은 그대로 두었으며, 이 "
                           "페이지에서는 바꿀 수 없습니다.")
                .arg(noun),
            QStringLiteral("저장된 %1 데이터를 클립보드에 복사했습니다.").arg(noun),
            QStringLiteral("새로 시작할까요?"),
            QStringLiteral("읽을 수 없는 %1 데이터를 지우고 빈 %1으로 시작합니다. 필요하면 먼저 \"원래 내용 "
                           "복사\"로 복사해 두세요.")
                .arg(noun)};
}

UnreadableNotice* makeCanvasNotice(const CanvasSource& source, QWidget* over, const CanvasNoticeText& text,
                                   std::function<void()> startOver)
{
    // Only a wholly unreadable source offers copying and starting over, with the damaged wording.
    // Any other state gets the block wording and both actions turned off.
    const bool canStartOver = source.state() == CanvasSource::State::unreadable;
    auto* notice = new UnreadableNotice(text.name, text.title, canStartOver ? text.damaged : text.blockDamaged,
                                        documentReason(source.reason()), over);
    notice->setActions(canStartOver, canStartOver);
    // If the source object is destroyed, the guarded pointer becomes null and the copy button does
    // nothing.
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
            // Guards against the notice being gone by the time the dialog answers; startOver runs
            // only when it still exists and the user confirmed.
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
