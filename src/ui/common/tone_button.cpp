/*
 * Maps each tone to theme colours, paints a button's face, border, icon, label and focus ring from
 * them, and sizes the button to match. The size hint and the painting pick colours the same way, a
 * look's own function before its tone. Both measure the icon and label with a 4 px gap, so the
 * hint and the painting agree.
 */
#include "tone_button.h"

#include "theme/app_theme.h"

#include <QPainter>

namespace ondrel {

ToneColors toneColors(Tone tone, const AppTheme& theme)
{
    const QColor none(Qt::transparent);
    switch (tone) {
    case Tone::primary:
        // The order is face, hover, pressed, disabled, text, border. Primary is the only tone
        // whose face and disabled colours are visible.
        return {theme.accent, theme.accentHover, theme.accentHover, theme.accentOutline, theme.onAccent, {}};
    case Tone::ghost: return {none, theme.hoverBg, theme.hoverBg, none, theme.primaryText, {}};
    case Tone::flat: return {none, theme.buttonHoverBg, theme.buttonHoverBg, none, theme.primaryText, {}};
    // Only outline has a border of its own, which adds 2 px to its size hint.
    case Tone::outline: return {none, theme.hoverBg, theme.hoverBg, none, theme.primaryText, theme.controlBorder};
    case Tone::menuRow: return {none, theme.rowHighlightBg, theme.rowHighlightBg, none, theme.primaryText, {}};
    case Tone::plain: return {none, none, none, none, theme.primaryText, {}};
    }
    return {};
}

namespace {

// The icon and text side by side, as Qt lays out a push button's label: the icon first, 4 px apart.
// A tool button shows its icon alone and is as big as its icon size.
QSize contentSize(const QAbstractButton* button, bool toolButton)
{
    const QFontMetrics fm = button->fontMetrics();
    const bool hasIcon = !button->icon().isNull();
    const QSize icon = button->iconSize();
    if (toolButton)
        return icon;
    int w = hasIcon ? icon.width() + 4 : 0;
    int h = hasIcon ? icon.height() : 0;
    const QString text = button->text();
    // An empty label is measured as four X's. A button with neither icon nor text gets that width
    // and height, while an icon-only one keeps the icon's size plus the 4 px gap.
    const QSize textSize = fm.size(Qt::TextShowMnemonic, text.isEmpty() ? QStringLiteral("XXXX") : text);
    if (!text.isEmpty() || w == 0)
        w += textSize.width();
    if (!text.isEmpty() || h == 0)
        h = qMax(h, textSize.height());
    return {w, h};
}

} // namespace

QSize toneSizeHint(const QAbstractButton* button, const ToneLook& look, bool toolButton)
{
    QSize size = contentSize(button, toolButton);
    // A tool button keeps the three pixels Qt's styled tool buttons add around their content.
    if (toolButton)
        size += QSize(3, 3);
    size += QSize(look.padding.left() + look.padding.right(), look.padding.top() + look.padding.bottom());
    const AppTheme& theme = AppTheme::of(button);
    const ToneColors colors = look.own ? look.own(theme) : toneColors(look.tone, theme);
    if (colors.border.isValid())
        size += QSize(2, 2);
    return size;
}

void paintToneButton(QAbstractButton* button, const ToneLook& look, bool toolButton)
{
    const AppTheme& theme = AppTheme::of(button);
    const ToneColors colors = look.own ? look.own(theme) : toneColors(look.tone, theme);
    QColor face = colors.face;
    // Disabled beats pressed, and pressed beats hover, so a pressed button under the pointer shows
    // the pressed colour.
    if (!button->isEnabled())
        face = colors.disabled;
    else if (button->isDown())
        face = colors.pressed;
    else if (button->underMouse())
        face = colors.hover;

    QPainter p(button);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF box = QRectF(button->rect());
    QColor border = colors.border;
    if (look.focusBorder && button->hasFocus())
        border = theme.accent;
    if (border.isValid())
        box.adjust(0.5, 0.5, -0.5, -0.5);
    if (face.alpha() > 0 || border.isValid()) {
        p.setPen(border.isValid() ? QPen(border, 1) : Qt::NoPen);
        p.setBrush(face.alpha() > 0 ? QBrush(face) : Qt::NoBrush);
        p.drawRoundedRect(box, look.radius, look.radius);
    }

    QRect inside = button->rect().marginsRemoved(look.padding);
    // Content moves 1 px inward for either the tone's border or a focus border, so it stays clear
    // of the line.
    if (border.isValid() || colors.border.isValid())
        inside.adjust(1, 1, -1, -1);
    const QColor text = look.textRole ? theme.*look.textRole : colors.text;
    const QIcon::Mode mode = button->isEnabled() ? QIcon::Normal : QIcon::Disabled;
    const QSize iconSize = button->icon().isNull() ? QSize() : button->iconSize();
    // A tool button with an icon drops its text, as contentSize assumes.
    const QString label = toolButton && !iconSize.isEmpty() ? QString() : button->text();
    const int textWidth = label.isEmpty() ? 0 : button->fontMetrics().horizontalAdvance(label);
    const int gap = !iconSize.isEmpty() && !label.isEmpty() ? 4 : 0;
    const int width = iconSize.width() + gap + textWidth;
    int x = inside.left();
    // Centred, a box 100 wide holding 40 px of content gives x = left + 30. Right-aligned content
    // ends at right() + 1, since QRect::right is one less than left + width.
    if (look.alignment & Qt::AlignHCenter)
        x = inside.left() + (inside.width() - width) / 2;
    else if (look.alignment & Qt::AlignRight)
        x = inside.right() + 1 - width;
    if (!iconSize.isEmpty()) {
        const QRect iconRect(QPoint(x, inside.top() + (inside.height() - iconSize.height()) / 2), iconSize);
        button->icon().paint(&p, iconRect, Qt::AlignCenter, mode, button->isChecked() ? QIcon::On : QIcon::Off);
        x += iconSize.width() + gap;
    }
    if (!label.isEmpty()) {
        p.setPen(text);
        p.setFont(button->font());
        p.drawText(QRect(x, inside.top(), inside.right() + 1 - x, inside.height()),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, label);
    }
    // The keyboard's place, in both themes: a 2 px accent ring, and on a face of the accent itself a
    // ring of the colour drawn on it, inside. A button that asked for an accent border has it already.
    if (!look.focusBorder && button->hasFocus() && (button->focusPolicy() & Qt::TabFocus)) {
        const QRectF ring = QRectF(button->rect()).adjusted(1, 1, -1, -1);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(theme.accent, 2));
        p.drawRoundedRect(ring, look.radius, look.radius);
        // For a face near the accent in hue (within 0.05) and value (within 0.2), a second 1.5 px
        // ring in onAccent is drawn 2 px inside the first.
        if (face.alpha() > 0 && qAbs(face.hueF() - theme.accent.hueF()) < 0.05 &&
            qAbs(face.valueF() - theme.accent.valueF()) < 0.2) {
            p.setPen(QPen(theme.onAccent, 1.5));
            // The radius shrinks by the 2 px inset, never below 0, so the inner ring follows the
            // outer one.
            const qreal r = std::max<qreal>(0, look.radius - 2);
            p.drawRoundedRect(ring.adjusted(2, 2, -2, -2), r, r);
        }
    }
}

} // namespace ondrel
