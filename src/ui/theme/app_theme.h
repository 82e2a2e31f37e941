#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

#include <functional>

class QWidget;

namespace ondrel {

inline constexpr QRgb kAccent = 0xFF2F80ED;
// A thin scroll bar without arrows, for panels that scroll.
inline constexpr char kThinScrollBarStyle[] =
    "QScrollBar:vertical { width: 6px; background: transparent; margin: 0; }"
    "QScrollBar::handle:vertical { background: rgba(128,128,128,0.35); border-radius: 3px; min-height: 24px; }"
    "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
    "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }";
// The property of a top-level window that holds whether its theme is dark.
inline constexpr char kDarkProperty[] = "ondrelDark";

// The light and dark themes of the app and the text styles of content blocks.
struct AppTheme
{
    bool dark = false;
    QColor windowBg;
    QColor primaryText;
    QColor secondaryText;
    QColor divider;
    QColor icon;
    QColor card;
    QColor hint;
    QColor checkOutline;
    QColor accent{kAccent};

    static AppTheme light();
    static AppTheme darkTheme();
    // "dark" and "light" choose; anything else follows the system.
    static AppTheme forSetting(const QString& theme, bool systemDark);
    // The theme in force for a widget: its window's.
    static AppTheme of(const QWidget* widget);

    QPalette palette() const;
    QFont blockBody() const;
    QFont blockHeading1() const;
    QFont blockHeading2() const;
    QFont blockHeading3() const;
    QFont blockQuote() const;
    QColor blockQuoteColor() const;
};

// The sidebar's colours for the current theme.
struct SidebarTheme
{
    QColor bg;
    QColor text;
    QColor secondaryText;
    QColor hoverBg;
    QColor activeBg;

    static SidebarTheme of(const AppTheme& theme);
};

// Calls `apply` with the theme in force for `widget` now, again whenever its window's theme changes,
// and when the widget is shown in a window of another theme than it last took, for as long as the
// widget lives. Widgets restyle themselves this way; nobody passes the theme down to them.
// With `applyNow` false, the widget is taken to have been built in the theme in force already.
void followTheme(QWidget* widget, std::function<void(const AppTheme&)> apply, bool applyNow = true);
// Tells every widget of `window` that follows the theme to take it again.
void announceThemeChange(QWidget* window);

// Whether the desktop asks for dark colours, read from the platform palette.
bool systemPrefersDark();

// The font families the app asks for, with Korean and emoji fallbacks. Sizes are logical pixels.
QFont appFont(int pixelSize = 14, int weight = QFont::Normal);
// For an emoji shown on its own (a page or card icon): the colour emoji font first, so emoji that
// also exist as text symbols in the Korean font (❤️, ⭐, ✅) are drawn in colour.
QFont emojiFont(int pixelSize);

} // namespace ondrel
