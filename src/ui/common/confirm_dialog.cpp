/*
 * Builds small modal dialogs and shows a yes/no question with them. makeDialogPanel lays out a
 * hidden panel with a heading, a body and an empty button row, and addButton fills that row.
 * showConfirmDialog makes such a panel on the anchor's overlay host, adds cancel then confirm, and
 * hands it to the host as a modal. Every way out (either button, or the host's dismissal) closes
 * or leaves the panel and answers through one guard, which drops the answer once the anchor is
 * gone.
 */
#include "common/confirm_dialog.h"

#include "common/panel.h"
#include "common/tone_button.h"
#include "overlay/overlay_host.h"
#include "theme/app_theme.h"
#include "utils/shown_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ondrel {

QPushButton* DialogParts::addButton(const QString& label, const char* name, Tone tone) const
{
    // Every button is the same flat text button; only its text role differs by tone, and any tone
    // not named in the chain falls back to the primary text.
    auto* b = new ToneButton(ondrel::Tone::flat, panel);
    b->setText(label);
    b->setObjectName(QString::fromLatin1(name));
    b->setFlat(true);
    b->setFont(appFont(14, QFont::Medium));
    b->setPadding(QMargins(14, 8, 14, 8));
    b->setRadius(8);
    b->setTextRole(tone == Tone::accent   ? &AppTheme::accent
                   : tone == Tone::danger ? &AppTheme::danger
                   : tone == Tone::muted  ? &AppTheme::secondaryText
                                          : &AppTheme::primaryText);
    // Buttons land after the row's leading stretch, so they sit at the right in the order added.
    buttons->addWidget(b);
    return b;
}

DialogParts makeDialogPanel(QWidget* window, const QString& name, int width, const QString& title, const QString& text)
{
    auto* panel = new Panel(window);
    // Made hidden so that nothing appears until OverlayHost::showModal shows it.
    panel->hide();
    panel->setObjectName(name);
    panel->setFixedWidth(width);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(24, 22, 16, 14);
    column->setSpacing(12);
    auto* heading = makePlain(new QLabel(title, panel));
    heading->setFont(appFont(18, QFont::DemiBold));
    heading->setWordWrap(true);
    column->addWidget(heading);
    auto* body = makePlain(new QLabel(text, panel));
    body->setFont(appFont(14));
    body->setWordWrap(true);
    // Reapplied on each theme change, so the body keeps the secondary text colour in either theme.
    followTheme(body, [body](const AppTheme& theme) {
        QPalette p = body->palette();
        p.setColor(QPalette::WindowText, theme.secondaryText);
        body->setPalette(p);
    });
    column->addWidget(body);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    column->addLayout(buttons);
    return {panel, body, buttons};
}

void showConfirmDialog(QWidget* anchor, const QString& title, const QString& text, const QString& cancelLabel,
                       const QString& confirmLabel, std::function<void(bool)> done, DialogParts::Tone confirmTone)
{
    OverlayHost* host = OverlayHost::of(anchor);
    // Without an overlay host no dialog can show, so the question is answered false at once.
    if (!host)
        return done(false);
    QPointer<QWidget> alive(anchor);
    // Every answer passes through here, so `done` is never called once the anchor is destroyed.
    auto finish = [alive, done](bool yes) {
        if (alive)
            done(yes);
    };
    const DialogParts dialog = makeDialogPanel(host->window(), QStringLiteral("confirmDialog"), 380, title, text);
    dialog.text->setObjectName(QStringLiteral("confirmText"));
    auto* cancel = dialog.addButton(cancelLabel, "confirmCancel", DialogParts::Tone::muted);
    auto* confirm = dialog.addButton(confirmLabel, "confirmAccept", confirmTone);
    Panel* panel = dialog.panel;
    // The panel is closed before answering, so `done` may open another dialog on the same host.
    QObject::connect(cancel, &QPushButton::clicked, panel, [host, panel, finish] {
        host->close(panel);
        finish(false);
    });
    QObject::connect(confirm, &QPushButton::clicked, panel, [host, panel, finish] {
        host->close(panel);
        finish(true);
    });
    // Esc or a click outside, as handled by the host, answers false.
    host->showModal(panel, [finish] { finish(false); });
    confirm->setFocus();
}

} // namespace ondrel
