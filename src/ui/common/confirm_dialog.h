#pragma once

#include <QString>

#include <functional>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace ondrel {

class Panel;

// The parts of a small dialog: a heading, a wrapped text in the secondary colour, and a row of text
// buttons at the bottom right. The panel is made hidden, for OverlayHost::showModal.
struct DialogParts
{
    Panel* panel;
    QLabel* text;
    QHBoxLayout* buttons;
    // The text colour of a button: the primary text, the secondary text, or the accent.
    enum class Tone { plain, muted, accent, danger };
    // A flat text button added to the row.
    QPushButton* addButton(const QString& label, const char* name, Tone tone = Tone::plain) const;
};
DialogParts makeDialogPanel(QWidget* window, const QString& name, int width, const QString& title, const QString& text);

// A small question with "cancel" and "confirm" text buttons. `done(true)` only for confirm; cancel,
// Esc and a click outside answer false. Not called if `anchor` is gone by then. The confirm button is
// in the accent colour unless `confirmTone` says otherwise (danger for what cannot be undone).
void showConfirmDialog(QWidget* anchor, const QString& title, const QString& text, const QString& cancelLabel,
                       const QString& confirmLabel, std::function<void(bool)> done,
                       DialogParts::Tone confirmTone = DialogParts::Tone::accent);

} // namespace ondrel
