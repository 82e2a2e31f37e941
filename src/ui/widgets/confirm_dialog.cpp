/*
 * Builds a fixed-width panel with a heading, wrapped body text and two flat text buttons, then
 * shows it modally on the anchor's overlay host. Each way out goes through `finish`: the cancel
 * and confirm buttons close the panel and answer, and the host's dismiss callback answers false.
 * `finish` drops the answer once the anchor widget has been destroyed.
 */
#include "confirm_dialog.h"

#include "overlay/overlay_host.h"
#include "panel.h"
#include "theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ondrel {

void showConfirmDialog(QWidget* anchor, const QString& title, const QString& text, const QString& cancelLabel,
                       const QString& confirmLabel, std::function<void(bool)> done)
{
    OverlayHost* host = OverlayHost::of(anchor);
    // With no host nothing can be shown, so the caller gets false at once instead of never hearing
    // back.
    if (!host)
        return done(false);
    // QPointer becomes null when the anchor is deleted. A panel that outlives its anchor then
    // answers no one.
    QPointer<QWidget> alive(anchor);
    auto finish = [alive, done](bool yes) {
        if (alive)
            done(yes);
    };
    const AppTheme theme = AppTheme::of(anchor);

    // The panel is parented to the host's window and stays hidden until showModal places and shows
    // it.
    auto* panel = new Panel(host->window());
    panel->hide();
    panel->setObjectName(QStringLiteral("confirmDialog"));
    panel->setFixedWidth(380);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(24, 22, 16, 14);
    column->setSpacing(12);
    auto* heading = new QLabel(title, panel);
    heading->setFont(appFont(18, QFont::DemiBold));
    column->addWidget(heading);
    auto* body = new QLabel(text, panel);
    body->setObjectName(QStringLiteral("confirmText"));
    body->setFont(appFont(14));
    body->setWordWrap(true);
    body->setStyleSheet(QStringLiteral("color: %1;").arg(theme.secondaryText.name()));
    column->addWidget(body);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // Both buttons share one look and differ only in text colour. The hover background follows the
    // theme's dark flag.
    auto textButton = [&](const QString& label, const QColor& color, const char* name) {
        auto* b = new QPushButton(label, panel);
        b->setObjectName(QString::fromLatin1(name));
        b->setCursor(Qt::PointingHandCursor);
        b->setFlat(true);
        b->setFont(appFont(14, QFont::Medium));
        b->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 8px 14px; border-radius: 8px; }"
                                        "QPushButton:hover { background: %2; }")
                             .arg(color.name(), theme.dark ? QStringLiteral("#2D2D2D") : QStringLiteral("#F3F4F6")));
        buttons->addWidget(b);
        return b;
    };
    auto* cancel = textButton(cancelLabel, theme.secondaryText, "confirmCancel");
    auto* confirm = textButton(confirmLabel, QColor(kAccent), "confirmAccept");
    column->addLayout(buttons);

    // With `panel` as the context object, the connection ends with the panel. The panel is closed
    // before the answer, so `done` runs with this overlay already gone.
    QObject::connect(cancel, &QPushButton::clicked, panel, [host, panel, finish] {
        host->close(panel);
        finish(false);
    });
    QObject::connect(confirm, &QPushButton::clicked, panel, [host, panel, finish] {
        host->close(panel);
        finish(true);
    });
    // The callback covers every dismissal other than the two buttons and answers false.
    host->showModal(panel, [finish] { finish(false); });
    // Focus is set after showModal, so the keyboard starts on the confirm button.
    confirm->setFocus();
}

} // namespace ondrel
