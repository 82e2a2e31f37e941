/*
 * Shows a modal grid of emoji tiles on the anchor's overlay host and passes the tapped one to a
 * callback. The emoji list is a single static list, shared with anything that needs the same
 * choices, and its order is the grid's order. Each tile carries its own copy of its emoji, so a
 * click does not depend on the list or the loop. Dismissing the panel calls nothing.
 */
#include "common/icon_picker.h"

#include "common/panel.h"
#include "common/tone_button.h"
#include "overlay/overlay_host.h"
#include "theme/app_theme.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ondrel {

const QStringList& iconPickerEmoji()
{
    // Built once, on the first call, and returned by reference for the program's life.
    static const QStringList emoji = {
        QStringLiteral("📄"), QStringLiteral("📝"),       QStringLiteral("📋"),      QStringLiteral("📁"),
        QStringLiteral("📂"), QStringLiteral("🗂️"), QStringLiteral("📊"),      QStringLiteral("📈"),
        QStringLiteral("📌"), QStringLiteral("📍"),       QStringLiteral("🎯"),      QStringLiteral("💡"),
        QStringLiteral("🔥"), QStringLiteral("⭐"),       QStringLiteral("🌟"),      QStringLiteral("💎"),
        QStringLiteral("🚀"), QStringLiteral("✅"),       QStringLiteral("❤️"), QStringLiteral("🎨"),
        QStringLiteral("🎵"), QStringLiteral("🎬"),       QStringLiteral("📷"),      QStringLiteral("🌍"),
        QStringLiteral("🏠"), QStringLiteral("🌱"),       QStringLiteral("💪"),      QStringLiteral("🧠"),
        QStringLiteral("👋"), QStringLiteral("🎉"),
    };
    return emoji;
}

void showIconPicker(QWidget* anchor, std::function<void(const QString&)> chosen)
{
    OverlayHost* host = OverlayHost::of(anchor);
    // With no overlay host the picker is never shown and `chosen` is never called.
    if (!host)
        return;
    QPointer<QWidget> alive(anchor);
    auto* panel = new Panel(host->window());
    panel->hide();
    panel->setObjectName(QStringLiteral("iconPicker"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(20, 18, 20, 20);
    column->setSpacing(14);
    auto* title = new QLabel(QStringLiteral("아이콘 선택"), panel);
    title->setFont(appFont(16, QFont::DemiBold));
    column->addWidget(title);
    // Six 44 px tiles with 8 px between them make rows 300 px wide.
    auto* grid = new QGridLayout;
    grid->setSpacing(8);
    const QStringList& all = iconPickerEmoji();
    for (int i = 0; i < all.size(); ++i) {
        auto* tile = new ToneButton(Tone::flat, panel);
        tile->setText(all[i]);
        tile->setRadius(8);
        tile->setObjectName(QStringLiteral("iconTile"));
        tile->setFixedSize(44, 44);
        tile->setFont(emojiFont(22));
        // Copied for the lambda, which outlives this loop.
        const QString emoji = all[i];
        QObject::connect(tile, &QPushButton::clicked, panel, [host, panel, alive, chosen, emoji] {
            // The anchor may be gone while the picker is open; then the choice is dropped, but the
            // panel still closes.
            if (alive)
                chosen(emoji);
            host->close(panel);
        });
        // Six columns: index 13 lands in row 2, column 1, and the 30 emoji fill five rows.
        grid->addWidget(tile, i / 6, i % 6);
    }
    column->addLayout(grid);
    // No dismissal handler: closing without a tap leaves everything as it was.
    host->showModal(panel, {});
}

} // namespace ondrel
