/*
 * Holds the app's light and dark colour sets. Both are built once, on first use, from a table
 * pairing each AppTheme colour role with a light and a dark value, and are handed out by
 * reference. forSetting maps a stored theme choice to one of the two; any other choice is passed
 * to `of` with the system's preference. The remaining functions turn a theme into a QPalette,
 * style sheet text and fonts for the block kinds, format colours for style sheets, and decide from
 * the application palette whether the platform looks dark.
 */
#include "app_theme.h"

#include "role_table.h"

#include <QGuiApplication>

namespace ondrel {

namespace {

using Row = RoleRow<AppTheme>;

// Built on first use rather than at start-up, so no other static can ask for a theme too early.
std::array<AppTheme, 2> buildThemes()
{
    // Every shared role with its light and dark value. A feature's own roles live in its own set.
    const std::array kRows{
        Row{&AppTheme::windowBg, QColor(0xFFFFFFFF), QColor(0xFF1E1E1E)},
        Row{&AppTheme::primaryText, QColor(0xFF1A1A1A), QColor(0xFFE5E7EB)},
        Row{&AppTheme::secondaryText, QColor(0xFF6B7280), QColor(0xFF9CA3AF)},
        Row{&AppTheme::divider, QColor(0xFFEEEEEE), QColor(0xFF2D2D2D)},
        Row{&AppTheme::icon, QColor(0xFF6B7280), QColor(0xFF9CA3AF)},
        Row{&AppTheme::card, QColor(0xFFF9FAFB), QColor(0xFF252525)},
        Row{&AppTheme::hint, QColor(0xFFBDBDBD), QColor(0xFF6B7280)},
        Row{&AppTheme::checkOutline, QColor(0xFF9CA3AF), QColor(0xFF6B7280)},
        Row{&AppTheme::accent, QColor(kAccent), QColor(kAccent)},
        Row{&AppTheme::accentHover, QColor(0xFF2A73D5), QColor(0xFF2A73D5)},
        Row{&AppTheme::accentOutline, withAlpha(QColor(kAccent), 0.5f), withAlpha(QColor(kAccent), 0.5f)},
        Row{&AppTheme::onAccent, QColor(0xFFFFFFFF), QColor(0xFFFFFFFF)},
        Row{&AppTheme::selectedBg, QColor(0xFFEAF2FD), QColor(0xFF1F3550)},
        Row{&AppTheme::danger, QColor(0xFFE5484D), QColor(0xFFE5484D)},
        Row{&AppTheme::favorite, QColor(0xFFF59E0B), QColor(0xFFF59E0B)},
        Row{&AppTheme::hoverBg, QColor(0xFFF0F0EE), QColor(0xFF2D2D2D)},
        Row{&AppTheme::buttonHoverBg, QColor(0xFFF3F4F6), QColor(0xFF2D2D2D)},
        Row{&AppTheme::rowHighlightBg, QColor(0xFFF5F5F3), QColor(0xFF2D2D2D)},
        Row{&AppTheme::optionHoverBg, QColor(0xFFF7F7F5), QColor(0xFF2D2D2D)},
        Row{&AppTheme::panelBg, QColor(0xFFFFFFFF), QColor(0xFF252525)},
        Row{&AppTheme::panelBorder, QColor(0xFFE5E7EB), QColor(0xFF333333)},
        Row{&AppTheme::controlBorder, QColor(0xFFE5E7EB), QColor(0xFF3A3A3A)},
        Row{&AppTheme::controlBg, QColor(0xFFF9FAFB), QColor(0xFF2A2A2A)},
        Row{&AppTheme::contentBorder, QColor(0xFFE5E5E2), QColor(0xFF3A3A3A)},
        Row{&AppTheme::optionBorder, QColor(0xFFEEEEEA), QColor(0xFF3A3A3A)},
        Row{&AppTheme::inputBg, QColor(0xFFFFFFFF), QColor(0xFF1E1E1E)},
        Row{&AppTheme::tooltipBg, QColor(0xFF37352F), QColor(0xFF2D2D2D)},
        Row{&AppTheme::tooltipText, QColor(0xFFFFFFFF), QColor(0xFFFFFFFF)},
        Row{&AppTheme::barrier, QColor(0, 0, 0, 77), QColor(0, 0, 0, 77)},
        Row{&AppTheme::shadow, QColor(0, 0, 0, 10), QColor(0, 0, 0, 10)},
        Row{&AppTheme::checkedText, QColor(0xFF9B9B97), QColor(0xFF6B7280)},
        Row{&AppTheme::quoteBar, QColor(0xFFD1D5DB), QColor(0xFF4B5563)},
        Row{&AppTheme::calloutBg, QColor(0xFFF1F1EF), QColor(0xFF252525)},
        Row{&AppTheme::codeBg, QColor(0xFFF6F8FA), QColor(0xFF1A1A2E)},
        Row{&AppTheme::codeBorder, QColor(0xFFE1E4E8), QColor(0xFF2D2D44)},
        Row{&AppTheme::codeText, QColor(0xFF24292E), QColor(0xFFABB2BF)},
        Row{&AppTheme::logoFrom, QColor(kAccent), QColor(kAccent)},
        Row{&AppTheme::logoTo, QColor(0xFF56CCF2), QColor(0xFF56CCF2)},
        Row{&AppTheme::toastSuccessBg, QColor(0xFFDFF2E1), QColor(0xFFDFF2E1)},
        Row{&AppTheme::toastSuccess, QColor(0xFF27AE60), QColor(0xFF27AE60)},
        Row{&AppTheme::toastErrorBg, QColor(0xFFFDE4E4), QColor(0xFFFDE4E4)},
        Row{&AppTheme::toastError, QColor(0xFFD93B3B), QColor(0xFFD93B3B)},
        Row{&AppTheme::toastText, QColor(0xFF444444), QColor(0xFF444444)},
        // The toast is light in both themes; its × reads at better than 6:1 on either tint.
        Row{&AppTheme::toastClose, QColor(0xFF4E4E4E), QColor(0xFF4E4E4E)},
    };

    // A role added to AppTheme without a row here would stay an invalid colour in both themes.
    static_assert(sizeof(AppTheme) == alignof(QColor) + std::tuple_size_v<decltype(kRows)> * sizeof(QColor),
                  "every colour role of AppTheme needs a row in kRows");

    // The two starting sets differ only in the `dark` flag: a default AppTheme for light and this
    // one for dark. buildColorSets gets the rows to fill their colours.
    AppTheme dark;
    dark.dark = true;
    // The static_assert above holds only while AppTheme is the flag, padded to a QColor's
    // alignment, plus exactly one QColor per row.
    return buildColorSets(kRows, AppTheme{}, dark);
}

const std::array<AppTheme, 2>& themes()
{
    // A function-local static: C++ runs its initialisation once, on the first call, even if first
    // calls race. Index 0 is light, 1 is dark.
    static const std::array<AppTheme, 2> built = buildThemes();
    return built;
}

} // namespace

const AppTheme& AppTheme::light()
{
    return themes()[0];
}

const AppTheme& AppTheme::darkTheme()
{
    return themes()[1];
}

const AppTheme& AppTheme::forSetting(const QString& theme, bool systemDark)
{
    // Only the exact strings "dark" and "light" pick a fixed theme; any other value follows
    // systemDark through `of`.
    if (theme == QLatin1String("dark"))
        return darkTheme();
    if (theme == QLatin1String("light"))
        return light();
    return of(systemDark);
}

QPalette AppTheme::palette() const
{
    // Starts from a default QPalette, so roles not set below keep Qt's values.
    QPalette p;
    const QColor base = windowBg;
    const QColor alt = card;
    // The same colours go into all three groups, so the window looks the same focused and
    // unfocused.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Window, base);
        p.setColor(group, QPalette::Base, base);
        p.setColor(group, QPalette::AlternateBase, alt);
        p.setColor(group, QPalette::Button, alt);
        p.setColor(group, QPalette::WindowText, primaryText);
        p.setColor(group, QPalette::Text, primaryText);
        p.setColor(group, QPalette::ButtonText, primaryText);
        p.setColor(group, QPalette::ToolTipBase, tooltipBg);
        p.setColor(group, QPalette::ToolTipText, tooltipText);
        p.setColor(group, QPalette::PlaceholderText, hint);
        p.setColor(group, QPalette::Highlight, accent);
        p.setColor(group, QPalette::HighlightedText, onAccent);
        p.setColor(group, QPalette::Link, accent);
        p.setColor(group, QPalette::Mid, divider);
    }
    // These disabled text roles override the primaryText the loop just set, so they must come
    // after it.
    p.setColor(QPalette::Disabled, QPalette::Text, secondaryText);
    p.setColor(QPalette::Disabled, QPalette::WindowText, secondaryText);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, secondaryText);
    return p;
}

QFont appFont(int pixelSize, int weight)
{
    QFont f;
    // QFont tries families in order, so characters the first lacks fall back to the later ones.
    f.setFamilies({QStringLiteral("Inter"), QStringLiteral("Noto Sans CJK KR"), QStringLiteral("Noto Color Emoji")});
    f.setPixelSize(pixelSize);
    // The int is cast to QFont::Weight; callers here pass QFont constants such as QFont::Bold.
    f.setWeight(static_cast<QFont::Weight>(weight));
    return f;
}

QFont emojiFont(int pixelSize)
{
    QFont f;
    // The same families, with the emoji one first.
    f.setFamilies({QStringLiteral("Noto Color Emoji"), QStringLiteral("Inter"), QStringLiteral("Noto Sans CJK KR")});
    f.setPixelSize(pixelSize);
    return f;
}

QFont AppTheme::blockBody() const
{
    return appFont(15);
}
QFont AppTheme::blockHeading1() const
{
    return appFont(28, QFont::Bold);
}
QFont AppTheme::blockHeading2() const
{
    return appFont(22, QFont::Bold);
}
QFont AppTheme::blockHeading3() const
{
    return appFont(18, QFont::DemiBold);
}
QFont AppTheme::blockQuote() const
{
    QFont f = appFont(15);
    f.setItalic(true);
    return f;
}
QColor AppTheme::blockQuoteColor() const
{
    QColor c = primaryText;
    // Quotes use primaryText at 70 % opacity, so they follow the theme's text colour.
    c.setAlphaF(0.7f);
    return c;
}

QString menuStyleSheet(const AppTheme& theme)
{
    // %1 is the panel background, %2 the text, %3 the border and separator, %4 the selected item
    // and %5 disabled items.
    return QStringLiteral("QMenu { background: %1; color: %2; border: 1px solid %3; border-radius: 8px; padding: 4px; }"
                          " QMenu::item { padding: 6px 16px 6px 8px; border-radius: 6px; }"
                          " QMenu::item:selected { background: %4; }"
                          " QMenu::item:disabled { color: %5; }"
                          " QMenu::icon { padding-left: 8px; }"
                          " QMenu::separator { height: 1px; background: %3; margin: 4px 6px; }")
        .arg(cssColor(theme.panelBg), cssColor(theme.primaryText), cssColor(theme.panelBorder),
             cssColor(theme.rowHighlightBg), cssColor(theme.hint));
}

QString cssColor(const QColor& color)
{
    // Opaque colours become #rrggbb. Others become rgba() with alpha as a fraction to three
    // significant digits: black at alpha 77 gives rgba(0,0,0,0.302).
    if (color.alpha() == 255)
        return color.name();
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(QString::number(color.alphaF(), 'g', 3));
}

bool systemPrefersDark()
{
    // The application palette is the platform's: our theme is set on the window, not the application.
    const QPalette p = QGuiApplication::palette();
    // Counts as dark when the window background is less light than the window text; a palette with
    // a light background and dark text gives false.
    return p.color(QPalette::Window).lightness() < p.color(QPalette::WindowText).lightness();
}

} // namespace ondrel
